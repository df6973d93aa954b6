// Why a path of the repository is excluded.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "velmor/models/mapping/named_enum.hpp"

namespace velmor::zod {

enum class PathExcludeReason : uint8_t {
    BuildToolOf,
    DataFileOf,
    DocumentationOf,
    ExampleOf,
    OptionalComponentOf,
    Other,
    ProvidedBy,
    TestOf,
    TestToolOf,
};

}  // namespace velmor::zod

template <>
struct velmor::EnumInfo<velmor::zod::PathExcludeReason> {
    static constexpr std::string_view name = "PathExcludeReason";
    static constexpr std::array<std::string_view, 9> names{
        "BUILD_TOOL_OF",
        "DATA_FILE_OF",
        "DOCUMENTATION_OF",
        "EXAMPLE_OF",
        "OPTIONAL_COMPONENT_OF",
        "OTHER",
        "PROVIDED_BY",
        "TEST_OF",
        "TEST_TOOL_OF",
    };
};
