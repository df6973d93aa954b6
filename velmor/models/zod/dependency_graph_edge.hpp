// A directed edge of a dependency graph, between two integers that nothing
// checks against the graph's nodes.
#pragma once

#include <cstdint>

#include "velmor/models/mapping/record.hpp"

namespace velmor::zod {

struct DependencyGraphEdge {
    int64_t from = 0;
    int64_t to = 0;
};

}  // namespace velmor::zod

// (from, to) and (to, from) are two edges.
template <>
struct velmor::Identity<velmor::zod::DependencyGraphEdge>
    : IdentityBy<&velmor::zod::DependencyGraphEdge::from, &velmor::zod::DependencyGraphEdge::to> {};

template <>
struct velmor::Mapping<velmor::zod::DependencyGraphEdge> {
    using T = zod::DependencyGraphEdge;
    static constexpr std::string_view name = "DependencyGraphEdge";
    static constexpr auto fields = std::tuple{
        required<&T::from>("from"),
        required<&T::to>("to"),
    };
};
