// Why a scope of the repository's dependencies is excluded. The order, and
// so each value's number, is ZOD's own and not alphabetical.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "velmor/models/mapping/named_enum.hpp"

namespace velmor::zod {

enum class ScopeExcludeReason : uint8_t {
    BuildToolOf,
    BuildDependencyOf,
    DevDependencyOf,
    DocumentationDependencyOf,
    ProvidedBy,
    ProvidedDependencyOf,
    TestToolOf,
    TestDependencyOf,
    RuntimeDependencyOf,
};

}  // namespace velmor::zod

template <>
struct velmor::EnumInfo<velmor::zod::ScopeExcludeReason> {
    static constexpr std::string_view name = "ScopeExcludeReason";
    static constexpr std::array<std::string_view, 9> names{
        "BUILD_TOOL_OF",
        "BUILD_DEPENDENCY_OF",
        "DEV_DEPENDENCY_OF",
        "DOCUMENTATION_DEPENDENCY_OF",
        "PROVIDED_BY",
        "PROVIDED_DEPENDENCY_OF",
        "TEST_TOOL_OF",
        "TEST_DEPENDENCY_OF",
        "RUNTIME_DEPENDENCY_OF",
    };
};
