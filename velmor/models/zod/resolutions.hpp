// The findings a repository's maintainers have accepted.
#pragma once

#include <vector>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/issue_resolution.hpp"
#include "velmor/models/zod/rule_violation_resolution.hpp"
#include "velmor/models/zod/vulnerability_resolution.hpp"

namespace velmor::zod {

struct Resolutions {
    std::vector<IssueResolution> issues;
    std::vector<RuleViolationResolution> rule_violations;
    std::vector<VulnerabilityResolution> vulnerabilities;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::Resolutions> {
    using T = zod::Resolutions;
    static constexpr std::string_view name = "Resolutions";
    static constexpr auto fields = std::tuple{
        defaulted<&T::issues>("issues"),
        defaulted<&T::rule_violations>("rule_violations"),
        defaulted<&T::vulnerabilities>("vulnerabilities"),
    };
};
