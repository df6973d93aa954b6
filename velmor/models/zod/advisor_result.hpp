// What one advisor reported for one package. A result has no identity: a
// package's list keeps every result, repeats included.
#pragma once

#include <vector>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/advisor_details.hpp"
#include "velmor/models/zod/advisor_summary.hpp"
#include "velmor/models/zod/defect.hpp"
#include "velmor/models/zod/vulnerability.hpp"

namespace velmor::zod {

struct AdvisorResult {
    AdvisorDetails advisor;
    AdvisorSummary summary;
    std::vector<Vulnerability> vulnerabilities;
    std::vector<Defect> defects;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::AdvisorResult> {
    using T = zod::AdvisorResult;
    static constexpr std::string_view name = "AdvisorResult";
    static constexpr auto fields = std::tuple{
        required<&T::advisor>("advisor"),
        required<&T::summary>("summary"),
        defaulted<&T::vulnerabilities>("vulnerabilities"),
        defaulted<&T::defects>("defects"),
    };
};
