// The advisor's run: its header, its settings, the issues of the advisor
// providers and each package's advisor results.
#pragma once

#include <vector>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/advisor_configuration.hpp"
#include "velmor/models/zod/advisor_result.hpp"
#include "velmor/models/zod/base_run.hpp"
#include "velmor/models/zod/identifier.hpp"
#include "velmor/models/zod/issue.hpp"

namespace velmor::zod {

struct AdvisorRun {
    BaseRun base;
    AdvisorConfiguration config;
    std::vector<Issue> provider_issues;  // repeats kept, in document order
    Map<Identifier, std::vector<AdvisorResult>> results;  // a repeated package keeps its last list
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::AdvisorRun> {
    using T = zod::AdvisorRun;
    static constexpr std::string_view name = "AdvisorRun";
    static constexpr auto header = &T::base;
    static constexpr auto fields = std::tuple{
        required<&T::config>("config"),
        defaulted<&T::provider_issues>("provider_issues"),
        defaulted<&T::results>("results"),
    };
};
