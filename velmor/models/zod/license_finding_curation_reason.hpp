// Why a licence finding is curated.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "velmor/models/mapping/named_enum.hpp"

namespace velmor::zod {

enum class LicenseFindingCurationReason : uint8_t {
    Code,
    DataOf,
    DocumentationOf,
    Incorrect,
    NotDetected,
    Reference,
};

}  // namespace velmor::zod

template <>
struct velmor::EnumInfo<velmor::zod::LicenseFindingCurationReason> {
    static constexpr std::string_view name = "LicenseFindingCurationReason";
    static constexpr std::array<std::string_view, 6> names{
        "CODE",
        "DATA_OF",
        "DOCUMENTATION_OF",
        "INCORRECT",
        "NOT_DETECTED",
        "REFERENCE",
    };
};
