// The advisor's settings as the result records them. Each advisor's own
// settings are free-form and kept as written.
#pragma once

#include <optional>
#include <string>

#include "velmor/models/mapping/json_value.hpp"
#include "velmor/models/mapping/record.hpp"

namespace velmor::zod {

struct AdvisorConfiguration {
    bool skip_excluded = false;
    std::optional<Map<std::string, JsonValue>> advisors;  // absent differs from empty
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::AdvisorConfiguration> {
    using T = zod::AdvisorConfiguration;
    static constexpr std::string_view name = "AdvisorConfiguration";
    static constexpr auto fields = std::tuple{
        defaulted<&T::skip_excluded>("skip_excluded"),
        optional<&T::advisors>("advisors"),
    };
};
