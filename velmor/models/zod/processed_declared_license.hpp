// Declared licences after mapping; never interpreted.
#pragma once

#include <optional>
#include <string>

#include "velmor/models/mapping/record.hpp"

namespace velmor::zod {

struct ProcessedDeclaredLicense {
    std::optional<std::string> spdx_expression;
    Map<std::string, std::string> mapped;
    Set<std::string> unmapped;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::ProcessedDeclaredLicense> {
    using T = zod::ProcessedDeclaredLicense;
    static constexpr std::string_view name = "ProcessedDeclaredLicense";
    static constexpr auto fields = std::tuple{
        optional<&T::spdx_expression>("spdx_expression"),
        defaulted<&T::mapped>("mapped"),
        defaulted<&T::unmapped>("unmapped"),
    };
};
