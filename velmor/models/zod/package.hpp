// A package found by the analyzer, apart from the repository's own projects.
// Nothing here parses its purl or CPE or checks its licences.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/identifier.hpp"
#include "velmor/models/zod/processed_declared_license.hpp"
#include "velmor/models/zod/remote_artifact.hpp"
#include "velmor/models/zod/source_code_origin.hpp"
#include "velmor/models/zod/vcs_info.hpp"

namespace velmor::zod {

struct Package {
    Identifier id;
    std::string purl;
    std::optional<std::string> cpe;
    Set<std::string> authors;
    Set<std::string> declared_licenses;  // as written
    ProcessedDeclaredLicense declared_licenses_processed;
    std::optional<std::string> concluded_license;
    std::string description;  // required, unlike a project's
    std::string homepage_url;
    RemoteArtifact binary_artifact;
    RemoteArtifact source_artifact;
    VcsInfo vcs;
    VcsInfo vcs_processed;
    bool is_metadata_only = false;
    bool is_modified = false;
    std::optional<std::vector<SourceCodeOrigin>> source_code_origins;  // repeats kept
    Map<std::string, std::string> labels;
};

}  // namespace velmor::zod

// One package per identifier: the first one read stays.
template <>
struct velmor::Identity<velmor::zod::Package> : IdentityBy<&velmor::zod::Package::id> {};

template <>
struct velmor::Mapping<velmor::zod::Package> {
    using T = zod::Package;
    static constexpr std::string_view name = "Package";
    static constexpr auto fields = std::tuple{
        required<&T::id>("id"),
        required<&T::purl>("purl"),
        optional<&T::cpe>("cpe"),
        defaulted<&T::authors>("authors"),
        required<&T::declared_licenses>("declared_licenses"),
        required<&T::declared_licenses_processed>("declared_licenses_processed"),
        optional<&T::concluded_license>("concluded_license"),
        required<&T::description>("description"),
        required<&T::homepage_url>("homepage_url"),
        required<&T::binary_artifact>("binary_artifact"),
        required<&T::source_artifact>("source_artifact"),
        required<&T::vcs>("vcs"),
        required<&T::vcs_processed>("vcs_processed"),
        defaulted<&T::is_metadata_only>("is_metadata_only"),
        defaulted<&T::is_modified>("is_modified"),
        optional<&T::source_code_origins>("source_code_origins"),
        defaulted<&T::labels>("labels"),
    };
};
