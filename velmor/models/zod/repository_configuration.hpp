// The configuration a repository keeps for ZOD: the root of its own
// document and the `config` of a result's repository. Holds the sections
// only; nothing applies or checks them.
#pragma once

#include <optional>
#include <vector>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/curations.hpp"
#include "velmor/models/zod/excludes.hpp"
#include "velmor/models/zod/includes.hpp"
#include "velmor/models/zod/license_choices.hpp"
#include "velmor/models/zod/package_configuration.hpp"
#include "velmor/models/zod/repository_analyzer_configuration.hpp"
#include "velmor/models/zod/resolutions.hpp"
#include "velmor/models/zod/snippet_choices.hpp"

namespace velmor::zod {

struct RepositoryConfiguration {
    std::optional<RepositoryAnalyzerConfiguration> analyzer;
    std::optional<Includes> includes;
    std::optional<Excludes> excludes;
    std::optional<Resolutions> resolutions;
    std::optional<Curations> curations;
    std::vector<PackageConfiguration> package_configurations;
    std::optional<LicenseChoices> license_choices;
    std::vector<SnippetChoices> snippet_choices;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::RepositoryConfiguration> {
    using T = zod::RepositoryConfiguration;
    static constexpr std::string_view name = "RepositoryConfiguration";
    static constexpr auto fields = std::tuple{
        optional<&T::analyzer>("analyzer"),
        optional<&T::includes>("includes"),
        optional<&T::excludes>("excludes"),
        optional<&T::resolutions>("resolutions"),
        optional<&T::curations>("curations"),
        defaulted<&T::package_configurations>("package_configurations"),
        optional<&T::license_choices>("license_choices"),
        defaulted<&T::snippet_choices>("snippet_choices"),
    };
};
