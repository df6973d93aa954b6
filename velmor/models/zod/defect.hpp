// A defect an advisor reported for a package. Nothing in it is parsed: the
// times, state and severity stay free text.
#pragma once

#include <optional>
#include <string>

#include "velmor/models/mapping/record.hpp"

namespace velmor::zod {

struct Defect {
    std::string id;
    std::string url;
    std::optional<std::string> title;
    std::optional<std::string> state;
    std::optional<std::string> severity;
    std::optional<std::string> description;
    std::optional<std::string> creation_time;
    std::optional<std::string> modification_time;
    std::optional<std::string> closing_time;
    std::optional<std::string> fix_release_version;
    std::optional<std::string> fix_release_url;
    Map<std::string, std::string> labels;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::Defect> {
    using T = zod::Defect;
    static constexpr std::string_view name = "Defect";
    static constexpr auto fields = std::tuple{
        required<&T::id>("id"),
        required<&T::url>("url"),
        optional<&T::title>("title"),
        optional<&T::state>("state"),
        optional<&T::severity>("severity"),
        optional<&T::description>("description"),
        optional<&T::creation_time>("creation_time"),
        optional<&T::modification_time>("modification_time"),
        optional<&T::closing_time>("closing_time"),
        optional<&T::fix_release_version>("fix_release_version"),
        optional<&T::fix_release_url>("fix_release_url"),
        defaulted<&T::labels>("labels"),
    };
};
