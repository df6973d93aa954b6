// A curated VCS location: each part optional, unlike `VcsInfo`. Keys it
// does not declare are skipped with their whole value.
#pragma once

#include <optional>
#include <string>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/vcs_type.hpp"

namespace velmor::zod {

struct VcsInfoCurationData {
    std::optional<VcsType> type;  // an unknown name is present and empty
    std::optional<std::string> url;
    std::optional<std::string> revision;
    std::optional<std::string> path;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::VcsInfoCurationData> {
    using T = zod::VcsInfoCurationData;
    static constexpr std::string_view name = "VcsInfoCurationData";
    static constexpr bool ignore_unknown = true;
    static constexpr auto fields = std::tuple{
        optional<&T::type>("type"),
        optional<&T::url>("url"),
        optional<&T::revision>("revision"),
        optional<&T::path>("path"),
    };
};
