// Where a licence named by a rule violation was found.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "velmor/models/mapping/named_enum.hpp"

namespace velmor::zod {

enum class LicenseSource : uint8_t { Concluded, Declared, Detected };

}  // namespace velmor::zod

template <>
struct velmor::EnumInfo<velmor::zod::LicenseSource> {
    static constexpr std::string_view name = "LicenseSource";
    static constexpr std::array<std::string_view, 3> names{"CONCLUDED", "DECLARED", "DETECTED"};
};
