// Which advisor produced a result, and what it can report.
#pragma once

#include <optional>
#include <string>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/advisor_capability.hpp"

namespace velmor::zod {

struct AdvisorDetails {
    std::string name;
    std::optional<Set<AdvisorCapability>> capabilities;  // absent differs from empty
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::AdvisorDetails> {
    using T = zod::AdvisorDetails;
    static constexpr std::string_view name = "AdvisorDetails";
    static constexpr auto fields = std::tuple{
        required<&T::name>("name"),
        optional<&T::capabilities>("capabilities"),
    };
};
