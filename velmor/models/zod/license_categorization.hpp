// The categories of one licence.
#pragma once

#include <string>

#include "velmor/models/mapping/record.hpp"

namespace velmor::zod {

struct LicenseCategorization {
    std::string id;                // the licence as written, never parsed
    Set<std::string> categories;  // names of categories
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::LicenseCategorization> {
    using T = zod::LicenseCategorization;
    static constexpr std::string_view name = "LicenseCategorization";
    static constexpr auto fields = std::tuple{
        required<&T::id>("id"),
        defaulted<&T::categories>("categories"),
    };
};
