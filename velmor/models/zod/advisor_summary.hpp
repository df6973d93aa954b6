// When an advisor ran for one package, and the problems it met. The times
// are read directly, so any scalar's text is taken (unlike a run's header).
#pragma once

#include <string>
#include <vector>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/issue.hpp"

namespace velmor::zod {

struct AdvisorSummary {
    std::string start_time;  // timestamps stay text
    std::string end_time;
    std::vector<Issue> issues;  // repeats kept, in document order
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::AdvisorSummary> {
    using T = zod::AdvisorSummary;
    static constexpr std::string_view name = "AdvisorSummary";
    static constexpr auto fields = std::tuple{
        required<&T::start_time>("start_time"),
        required<&T::end_time>("end_time"),
        defaulted<&T::issues>("issues"),
    };
};
