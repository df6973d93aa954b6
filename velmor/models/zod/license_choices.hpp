// The licences a repository picks where a licence expression offers a
// choice: for the whole repository and per package. Expressions stay text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/identifier.hpp"

namespace velmor::zod {

struct SpdxLicenseChoice {
    std::optional<std::string> given;  // the expression offering the choice
    std::string choice;
};

struct PackageLicenseChoice {
    Identifier package_id;
    std::vector<SpdxLicenseChoice> license_choices;
};

struct LicenseChoices {
    std::vector<SpdxLicenseChoice> repository_license_choices;
    std::vector<PackageLicenseChoice> package_license_choices;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::SpdxLicenseChoice> {
    using T = zod::SpdxLicenseChoice;
    static constexpr std::string_view name = "SpdxLicenseChoice";
    static constexpr auto fields = std::tuple{
        optional<&T::given>("given"),
        required<&T::choice>("choice"),
    };
};

template <>
struct velmor::Mapping<velmor::zod::PackageLicenseChoice> {
    using T = zod::PackageLicenseChoice;
    static constexpr std::string_view name = "PackageLicenseChoice";
    static constexpr auto fields = std::tuple{
        required<&T::package_id>("package_id"),
        defaulted<&T::license_choices>("license_choices"),
    };
};

template <>
struct velmor::Mapping<velmor::zod::LicenseChoices> {
    using T = zod::LicenseChoices;
    static constexpr std::string_view name = "LicenseChoices";
    static constexpr auto fields = std::tuple{
        defaulted<&T::repository_license_choices>("repository_license_choices"),
        defaulted<&T::package_license_choices>("package_license_choices"),
    };
};
