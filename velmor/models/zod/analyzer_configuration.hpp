// The settings the analyzer ran with. Unlike the repository's own analyzer
// settings, the flags and the enabled package managers always have a value.
// Package-manager names are held as written, never checked.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/package_manager_configuration.hpp"

namespace velmor::zod {

// The package managers enabled when a configuration names none: a new list
// on every call, so each configuration owns its own.
std::vector<std::string> default_enabled_package_managers();

struct AnalyzerConfiguration {
    bool allow_dynamic_versions = false;
    std::vector<std::string> enabled_package_managers = default_enabled_package_managers();
    std::optional<std::vector<std::string>> disabled_package_managers;
    std::optional<Map<std::string, PackageManagerConfiguration>> package_managers;
    bool skip_excluded = false;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::AnalyzerConfiguration> {
    using T = zod::AnalyzerConfiguration;
    static constexpr std::string_view name = "AnalyzerConfiguration";
    static constexpr auto fields = std::tuple{
        defaulted<&T::allow_dynamic_versions>("allow_dynamic_versions"),
        defaulted<&T::enabled_package_managers>("enabled_package_managers"),
        optional<&T::disabled_package_managers>("disabled_package_managers"),
        optional<&T::package_managers>("package_managers"),
        defaulted<&T::skip_excluded>("skip_excluded"),
    };
};
