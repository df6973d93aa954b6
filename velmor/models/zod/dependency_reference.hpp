// A root of a dependency graph's trees, or a dependency below one: a
// package and fragment by integer, with the references it depends on.
#pragma once

#include <cstdint>
#include <vector>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/issue.hpp"
#include "velmor/models/zod/package_linkage.hpp"

namespace velmor::zod {

struct DependencyReference {
    int64_t pkg = 0;
    int64_t fragment = 0;
    Set<DependencyReference> dependencies;  // one reference per (pkg, fragment) in each set
    PackageLinkage linkage = PackageLinkage::Dynamic;
    std::vector<Issue> issues;  // required, unlike a node's
};

}  // namespace velmor::zod

// References are told apart by (pkg, fragment) alone: a later one with the
// same pair is dropped with its whole subtree.
template <>
struct velmor::Identity<velmor::zod::DependencyReference>
    : IdentityBy<&velmor::zod::DependencyReference::pkg, &velmor::zod::DependencyReference::fragment> {};

template <>
struct velmor::Mapping<velmor::zod::DependencyReference> {
    using T = zod::DependencyReference;
    static constexpr std::string_view name = "DependencyReference";
    static constexpr auto fields = std::tuple{
        required<&T::pkg>("pkg"),
        defaulted<&T::fragment>("fragment"),
        defaulted<&T::dependencies>("dependencies"),
        defaulted<&T::linkage>("linkage"),
        required<&T::issues>("issues"),
    };
};
