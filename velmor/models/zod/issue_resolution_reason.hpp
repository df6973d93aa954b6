// Why an issue is accepted.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "velmor/models/mapping/named_enum.hpp"

namespace velmor::zod {

enum class IssueResolutionReason : uint8_t { BuildToolIssue, CantFixIssue, ScannerIssue };

}  // namespace velmor::zod

template <>
struct velmor::EnumInfo<velmor::zod::IssueResolutionReason> {
    static constexpr std::string_view name = "IssueResolutionReason";
    static constexpr std::array<std::string_view, 3> names{"BUILD_TOOL_ISSUE", "CANT_FIX_ISSUE", "SCANNER_ISSUE"};
};
