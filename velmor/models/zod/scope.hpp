// A named group of a project's dependencies, each the root of a tree of
// package references.
#pragma once

#include <string>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/package_reference.hpp"

namespace velmor::zod {

struct Scope {
    std::string name;
    Set<PackageReference> dependencies;
};

}  // namespace velmor::zod

// Scopes are told apart by their name alone; the dependencies of a later
// scope of the same name are dropped, not merged.
template <>
struct velmor::Identity<velmor::zod::Scope> : IdentityBy<&velmor::zod::Scope::name> {};

template <>
struct velmor::Mapping<velmor::zod::Scope> {
    using T = zod::Scope;
    static constexpr std::string_view name = "Scope";
    static constexpr auto fields = std::tuple{
        required<&T::name>("name"),
        defaulted<&T::dependencies>("dependencies"),
    };
};
