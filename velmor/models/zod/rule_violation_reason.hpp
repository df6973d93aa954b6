// Why a rule violation is accepted.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "velmor/models/mapping/named_enum.hpp"

namespace velmor::zod {

enum class RuleViolationResolutionReason : uint8_t {
    CantFixException,
    DynamicLinkageException,
    ExampleOfException,
    LicenseAcquiredException,
    NotModifiedException,
    PatentGrantException,
};

}  // namespace velmor::zod

template <>
struct velmor::EnumInfo<velmor::zod::RuleViolationResolutionReason> {
    static constexpr std::string_view name = "RuleViolationResolutionReason";
    static constexpr std::array<std::string_view, 6> names{
        "CANT_FIX_EXCEPTION",
        "DYNAMIC_LINKAGE_EXCEPTION",
        "EXAMPLE_OF_EXCEPTION",
        "LICENSE_ACQUIRED_EXCEPTION",
        "NOT_MODIFIED_EXCEPTION",
        "PATENT_GRANT_EXCEPTION",
    };
};
