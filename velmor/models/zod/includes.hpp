// The paths a repository includes in its review.
#pragma once

#include <vector>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/path_include.hpp"

namespace velmor::zod {

struct Includes {
    std::vector<PathInclude> paths;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::Includes> {
    using T = zod::Includes;
    static constexpr std::string_view name = "Includes";
    static constexpr auto fields = std::tuple{
        defaulted<&T::paths>("paths"),
    };
};
