// The corrected metadata of a package curation. Every correction is
// optional; the two flags have three states (absent, true, false).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "velmor/models/mapping/json_value.hpp"
#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/remote_artifact.hpp"
#include "velmor/models/zod/source_code_origin.hpp"
#include "velmor/models/zod/vcsinfo_curation_data.hpp"

namespace velmor::zod {

struct PackageCurationData {
    std::optional<std::string> comment;
    std::optional<std::string> purl;
    std::optional<std::string> cpe;
    std::optional<std::vector<std::string>> authors;  // absent differs from empty
    std::optional<std::string> concluded_license;
    std::optional<std::string> description;
    std::optional<std::string> homepage_url;
    std::optional<RemoteArtifact> binary_artifact;
    std::optional<RemoteArtifact> source_artifact;
    std::optional<VcsInfoCurationData> vcs;
    std::optional<bool> is_metadata_only;
    std::optional<bool> is_modified;
    Map<std::string, JsonValue> declared_license_mapping;  // values are free-form
    std::optional<std::vector<SourceCodeOrigin>> source_code_origins;
    Map<std::string, std::string> labels;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::PackageCurationData> {
    using T = zod::PackageCurationData;
    static constexpr std::string_view name = "PackageCurationData";
    static constexpr auto fields = std::tuple{
        optional<&T::comment>("comment"),
        optional<&T::purl>("purl"),
        optional<&T::cpe>("cpe"),
        optional<&T::authors>("authors"),
        optional<&T::concluded_license>("concluded_license"),
        optional<&T::description>("description"),
        optional<&T::homepage_url>("homepage_url"),
        optional<&T::binary_artifact>("binary_artifact"),
        optional<&T::source_artifact>("source_artifact"),
        optional<&T::vcs>("vcs"),
        optional<&T::is_metadata_only>("is_metadata_only"),
        optional<&T::is_modified>("is_modified"),
        defaulted<&T::declared_license_mapping>("declared_license_mapping"),
        optional<&T::source_code_origins>("source_code_origins"),
        defaulted<&T::labels>("labels"),
    };
};
