// Path excludes and licence finding curations for one package's source
// tree, optionally narrowed to a source artifact, a VCS location and a
// source code origin.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/identifier.hpp"
#include "velmor/models/zod/license_finding_curation.hpp"
#include "velmor/models/zod/path_exclude.hpp"
#include "velmor/models/zod/source_code_origin.hpp"
#include "velmor/models/zod/vcsmatcher.hpp"

namespace velmor::zod {

struct PackageConfiguration {
    Identifier id;
    std::optional<std::string> source_artifact_url;
    std::optional<VcsMatcher> vcs;
    std::optional<SourceCodeOrigin> source_code_origin;
    std::vector<PathExclude> path_excludes;
    std::vector<LicenseFindingCuration> license_finding_curations;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::PackageConfiguration> {
    using T = zod::PackageConfiguration;
    static constexpr std::string_view name = "PackageConfiguration";
    static constexpr auto fields = std::tuple{
        required<&T::id>("id"),
        optional<&T::source_artifact_url>("source_artifact_url"),
        optional<&T::vcs>("vcs"),
        optional<&T::source_code_origin>("source_code_origin"),
        defaulted<&T::path_excludes>("path_excludes"),
        defaulted<&T::license_finding_curations>("license_finding_curations"),
    };
};
