#include "velmor/models/zod/license_classifications.hpp"

#include <string_view>
#include <unordered_set>

namespace velmor::models {

std::optional<ValidationError> Model<zod::LicenseClassifications>::validate(
    const zod::LicenseClassifications& doc) {
    std::unordered_set<std::string_view, TableHash<std::string_view>> names;
    for (const auto& c : doc.categories)
        if (!names.insert(c.name).second)
            return ValidationError::invalid_field("categories",
                                                  "duplicate license category name: " + shown_text(c.name));
    std::unordered_set<std::string_view, TableHash<std::string_view>> ids;
    for (const auto& c : doc.categorizations)
        if (!ids.insert(c.id).second)
            return ValidationError::invalid_field("categorizations",
                                                  "duplicate license categorization id: " + shown_text(c.id));
    for (const auto& c : doc.categorizations)
        for (const auto& name : c.categories)
            if (!names.count(name))
                return ValidationError::invalid_field(
                    "categorizations",
                    "categorization '" + shown_text(c.id) + "' references unknown category '" +
                        shown_text(name) + "'");
    return std::nullopt;
}

}  // namespace velmor::models
