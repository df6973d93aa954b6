// The kinds of finding an advisor can report.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "velmor/models/mapping/named_enum.hpp"

namespace velmor::zod {

enum class AdvisorCapability : uint8_t { Defects, Vulnerabilities };

}  // namespace velmor::zod

template <>
struct velmor::EnumInfo<velmor::zod::AdvisorCapability> {
    static constexpr std::string_view name = "AdvisorCapability";
    static constexpr std::array<std::string_view, 2> names{"DEFECTS", "VULNERABILITIES"};
};
