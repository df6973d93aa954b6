// What was decided about a snippet finding.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "velmor/models/mapping/named_enum.hpp"

namespace velmor::zod {

enum class SnippetChoiceReason : uint8_t { NoRelevantFinding, OriginalFinding, Other };

}  // namespace velmor::zod

template <>
struct velmor::EnumInfo<velmor::zod::SnippetChoiceReason> {
    static constexpr std::string_view name = "SnippetChoiceReason";
    static constexpr std::array<std::string_view, 3> names{"NO_RELEVANT_FINDING", "ORIGINAL_FINDING", "OTHER"};
};
