// One dependency in a project's scope tree: the package it names, how it is
// linked, and the dependencies of that package in turn.
#pragma once

#include <string>
#include <vector>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/issue.hpp"
#include "velmor/models/zod/package_linkage.hpp"

namespace velmor::zod {

struct PackageReference {
    std::string id;  // as written: never parsed as an identifier
    PackageLinkage linkage = PackageLinkage::Dynamic;
    Set<PackageReference> dependencies;  // one reference per id in each set
    std::vector<Issue> issues;
};

}  // namespace velmor::zod

// References are told apart by their id alone: a later reference with the
// same id is dropped with its whole subtree.
template <>
struct velmor::Identity<velmor::zod::PackageReference> : IdentityBy<&velmor::zod::PackageReference::id> {};

template <>
struct velmor::Mapping<velmor::zod::PackageReference> {
    using T = zod::PackageReference;
    static constexpr std::string_view name = "PackageReference";
    static constexpr auto fields = std::tuple{
        required<&T::id>("id"),
        required<&T::linkage>("linkage"),
        defaulted<&T::dependencies>("dependencies"),
        defaulted<&T::issues>("issues"),
    };
};
