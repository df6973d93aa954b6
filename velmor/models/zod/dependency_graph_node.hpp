// A node of a dependency graph. Its integers are held, never resolved.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/issue.hpp"
#include "velmor/models/zod/package_linkage.hpp"

namespace velmor::zod {

struct DependencyGraphNode {
    std::optional<int64_t> pkg;
    int64_t fragment = 0;
    PackageLinkage linkage = PackageLinkage::Dynamic;
    std::vector<Issue> issues;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::DependencyGraphNode> {
    using T = zod::DependencyGraphNode;
    static constexpr std::string_view name = "DependencyGraphNode";
    static constexpr auto fields = std::tuple{
        optional<&T::pkg>("pkg"),
        defaulted<&T::fragment>("fragment"),
        defaulted<&T::linkage>("linkage"),
        defaulted<&T::issues>("issues"),
    };
};
