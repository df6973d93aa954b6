// Where source code is taken from.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "velmor/models/mapping/named_enum.hpp"

namespace velmor::zod {

enum class SourceCodeOrigin : uint8_t { Vcs, Artifact };

}  // namespace velmor::zod

template <>
struct velmor::EnumInfo<velmor::zod::SourceCodeOrigin> {
    static constexpr std::string_view name = "SourceCodeOrigin";
    static constexpr std::array<std::string_view, 2> names{"VCS", "ARTIFACT"};
};
