// A path pattern excluded from the repository's review, with its reason.
// Also the element of a package configuration's path excludes.
#pragma once

#include <string>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/path_exclude_reason.hpp"

namespace velmor::zod {

struct PathExclude {
    std::string pattern;  // as written; never compiled or matched
    PathExcludeReason reason = PathExcludeReason::BuildToolOf;
    std::string comment;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::PathExclude> {
    using T = zod::PathExclude;
    static constexpr std::string_view name = "PathExclude";
    static constexpr auto fields = std::tuple{
        required<&T::pattern>("pattern"),
        required<&T::reason>("reason"),
        defaulted<&T::comment>("comment"),
    };
};
