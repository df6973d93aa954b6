// A scope name pattern excluded from the repository's review, with its
// reason.
#pragma once

#include <string>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/scope_exclude_reason.hpp"

namespace velmor::zod {

struct ScopeExclude {
    std::string pattern;  // as written; never compiled or matched
    ScopeExcludeReason reason = ScopeExcludeReason::BuildToolOf;
    std::string comment;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::ScopeExclude> {
    using T = zod::ScopeExclude;
    static constexpr std::string_view name = "ScopeExclude";
    static constexpr auto fields = std::tuple{
        required<&T::pattern>("pattern"),
        required<&T::reason>("reason"),
        defaulted<&T::comment>("comment"),
    };
};
