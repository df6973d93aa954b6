// A downloadable artifact with an optional digest.
#pragma once

#include <optional>
#include <string>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/hash.hpp"

namespace velmor::zod {

struct RemoteArtifact {
    std::string url;
    std::optional<Hash> hash;

    bool operator==(const RemoteArtifact&) const = default;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::RemoteArtifact> {
    using T = zod::RemoteArtifact;
    static constexpr std::string_view name = "RemoteArtifact";
    static constexpr bool ignore_unknown = true;
    static constexpr auto fields = std::tuple{
        defaulted<&T::url>("url"),
        optional<&T::hash>("hash"),
    };
};
