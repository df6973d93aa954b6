// A path pattern included in the repository's review, with its reason.
#pragma once

#include <string>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/path_include_reason.hpp"

namespace velmor::zod {

struct PathInclude {
    std::string pattern;  // as written; never compiled or matched
    PathIncludeReason reason = PathIncludeReason::SourceOf;
    std::string comment;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::PathInclude> {
    using T = zod::PathInclude;
    static constexpr std::string_view name = "PathInclude";
    static constexpr auto fields = std::tuple{
        required<&T::pattern>("pattern"),
        required<&T::reason>("reason"),
        defaulted<&T::comment>("comment"),
    };
};
