// One root of a scope in a dependency graph. Keys it does not declare are
// skipped: this is the one record of a graph that allows them.
#pragma once

#include <cstdint>

#include "velmor/models/mapping/record.hpp"

namespace velmor::zod {

struct RootDependencyIndex {
    int64_t root = 0;
    int64_t fragment = 0;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::RootDependencyIndex> {
    using T = zod::RootDependencyIndex;
    static constexpr std::string_view name = "RootDependencyIndex";
    static constexpr bool ignore_unknown = true;
    static constexpr auto fields = std::tuple{
        required<&T::root>("root"),
        defaulted<&T::fragment>("fragment"),
    };
};
