// How a dependency is linked.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "velmor/models/mapping/named_enum.hpp"

namespace velmor::zod {

enum class PackageLinkage : uint8_t { Dynamic, Static, ProjectDynamic, ProjectStatic };

}  // namespace velmor::zod

template <>
struct velmor::EnumInfo<velmor::zod::PackageLinkage> {
    static constexpr std::string_view name = "PackageLinkage";
    static constexpr std::array<std::string_view, 4> names{"DYNAMIC", "STATIC", "PROJECT_DYNAMIC", "PROJECT_STATIC"};
};
