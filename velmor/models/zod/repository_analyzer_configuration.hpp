// The analyzer settings a repository sets for itself. Every key is
// optional with no default: an absent flag is not false, and an absent list
// is not an empty one. The analyzer run's own configuration shares the keys
// but has defaults, so it is a record of its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/package_manager_configuration.hpp"

namespace velmor::zod {

struct RepositoryAnalyzerConfiguration {
    std::optional<bool> allow_dynamic_versions;
    std::optional<std::vector<std::string>> enabled_package_managers;
    std::optional<std::vector<std::string>> disabled_package_managers;
    std::optional<Map<std::string, PackageManagerConfiguration>> package_managers;
    std::optional<bool> skip_excluded;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::RepositoryAnalyzerConfiguration> {
    using T = zod::RepositoryAnalyzerConfiguration;
    static constexpr std::string_view name = "RepositoryAnalyzerConfiguration";
    static constexpr auto fields = std::tuple{
        optional<&T::allow_dynamic_versions>("allow_dynamic_versions"),
        optional<&T::enabled_package_managers>("enabled_package_managers"),
        optional<&T::disabled_package_managers>("disabled_package_managers"),
        optional<&T::package_managers>("package_managers"),
        optional<&T::skip_excluded>("skip_excluded"),
    };
};
