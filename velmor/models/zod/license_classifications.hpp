// The licence classifications document: categories and the categorisation
// of licences into them. The only document that checks itself after reading.
#pragma once

#include <vector>

#include "velmor/models/model.hpp"
#include "velmor/models/zod/license_categorization.hpp"
#include "velmor/models/zod/license_category.hpp"

namespace velmor::zod {

struct LicenseClassifications {
    std::vector<LicenseCategory> categories;
    std::vector<LicenseCategorization> categorizations;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::LicenseClassifications> {
    using T = zod::LicenseClassifications;
    static constexpr std::string_view name = "LicenseClassifications";
    static constexpr auto fields = std::tuple{
        defaulted<&T::categories>("categories"),
        defaulted<&T::categorizations>("categorizations"),
    };
};

// Category names and categorization ids are unique, and every category a
// categorization names exists.
template <>
struct velmor::models::Model<velmor::zod::LicenseClassifications> {
    static std::optional<ValidationError> validate(const zod::LicenseClassifications& doc);
};
