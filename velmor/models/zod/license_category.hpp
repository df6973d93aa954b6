// A licence category of the licence classifications document.
#pragma once

#include <string>

#include "velmor/models/mapping/record.hpp"

namespace velmor::zod {

struct LicenseCategory {
    std::string name;
    std::string description;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::LicenseCategory> {
    using T = zod::LicenseCategory;
    static constexpr std::string_view name = "LicenseCategory";
    static constexpr auto fields = std::tuple{
        required<&T::name>("name"),
        defaulted<&T::description>("description"),
    };
};
