// The machine that produced a run.
#pragma once

#include <cstdint>
#include <string>

#include "velmor/models/mapping/record.hpp"

namespace velmor::zod {

struct Environment {
    std::string zod_version;
    std::string build_jdk;
    std::string java_version;
    std::string os;
    uint32_t processors = 0;
    uint64_t max_memory = 0;
    Map<std::string, std::string> variables;
};

}  // namespace velmor::zod

// Read only from buffered values, as part of a run's header.
template <>
struct velmor::Mapping<velmor::zod::Environment> {
    using T = zod::Environment;
    static constexpr std::string_view name = "Environment";
    static constexpr bool ignore_unknown = true;
    static constexpr auto fields = std::tuple{
        required<&T::zod_version>("zod_version"),
        required<&T::build_jdk>("build_jdk"),
        required<&T::java_version>("java_version"),
        required<&T::os>("os"),
        required<&T::processors>("processors"),
        required<&T::max_memory>("max_memory"),
        defaulted<&T::variables>("variables"),
    };
};
