// A location in version control.
#pragma once

#include <string>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/vcs_type.hpp"

namespace velmor::zod {

struct VcsInfo {
    VcsType type;
    std::string url;
    std::string revision;
    std::string path;  // inside the repository

    bool operator==(const VcsInfo&) const = default;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::VcsInfo> {
    using T = zod::VcsInfo;
    static constexpr std::string_view name = "VcsInfo";
    static constexpr bool ignore_unknown = true;
    static constexpr auto fields = std::tuple{
        defaulted<&T::type>("type"),
        defaulted<&T::url>("url"),
        required<&T::revision>("revision"),
        defaulted<&T::path>("path"),
    };
};
