// Why a path of the repository is included.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "velmor/models/mapping/named_enum.hpp"

namespace velmor::zod {

enum class PathIncludeReason : uint8_t { SourceOf, Other };

}  // namespace velmor::zod

template <>
struct velmor::EnumInfo<velmor::zod::PathIncludeReason> {
    static constexpr std::string_view name = "PathIncludeReason";
    static constexpr std::array<std::string_view, 2> names{"SOURCE_OF", "OTHER"};
};
