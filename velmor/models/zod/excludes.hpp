// The paths and scopes a repository excludes from its review.
#pragma once

#include <vector>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/path_exclude.hpp"
#include "velmor/models/zod/scope_exclude.hpp"

namespace velmor::zod {

struct Excludes {
    std::vector<PathExclude> paths;
    std::vector<ScopeExclude> scopes;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::Excludes> {
    using T = zod::Excludes;
    static constexpr std::string_view name = "Excludes";
    static constexpr auto fields = std::tuple{
        defaulted<&T::paths>("paths"),
        defaulted<&T::scopes>("scopes"),
    };
};
