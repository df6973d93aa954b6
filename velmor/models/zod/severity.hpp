// How grave an issue or a rule violation is.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "velmor/models/mapping/named_enum.hpp"

namespace velmor::zod {

enum class Severity : uint8_t { Hint, Warning, Error };

}  // namespace velmor::zod

template <>
struct velmor::EnumInfo<velmor::zod::Severity> {
    static constexpr std::string_view name = "Severity";
    static constexpr std::array<std::string_view, 3> names{"HINT", "WARNING", "ERROR"};
};
