// The ZOD result document.
#pragma once

#include <string>

#include "velmor/models/mapping/record.hpp"

namespace velmor::zod {

struct VovArivaz {
    Map<std::string, std::string> labels;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::VovArivaz> {
    using T = zod::VovArivaz;
    static constexpr std::string_view name = "VovArivaz";
    static constexpr bool ignore_unknown = true;
    static constexpr auto fields = std::tuple{
        defaulted<&T::labels>("labels"),
    };
};
