// The VCS location a package configuration is narrowed to. Unlike `VcsInfo`
// it has no path, requires `type` and `url`, and rejects unknown keys.
#pragma once

#include <optional>
#include <string>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/vcs_type.hpp"

namespace velmor::zod {

struct VcsMatcher {
    VcsType type;  // an unknown name is kept as the empty type
    std::string url;
    std::optional<std::string> revision;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::VcsMatcher> {
    using T = zod::VcsMatcher;
    static constexpr std::string_view name = "VcsMatcher";
    static constexpr auto fields = std::tuple{
        required<&T::type>("type"),
        required<&T::url>("url"),
        optional<&T::revision>("revision"),
    };
};
