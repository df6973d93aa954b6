// What one scan found: its times, the licences, copyrights and snippets
// found, and the problems met.
#pragma once

#include <string>
#include <vector>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/copyright_finding.hpp"
#include "velmor/models/zod/issue.hpp"
#include "velmor/models/zod/license_finding.hpp"
#include "velmor/models/zod/snippet_finding.hpp"

namespace velmor::zod {

struct ScanSummary {
    std::string start_time;  // timestamps stay text
    std::string end_time;
    Set<LicenseFinding> licenses;
    Set<CopyrightFinding> copyrights;
    Set<SnippetFinding> snippets;
    std::vector<Issue> issues;  // repeats kept, in document order
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::ScanSummary> {
    using T = zod::ScanSummary;
    static constexpr std::string_view name = "ScanSummary";
    static constexpr auto fields = std::tuple{
        required<&T::start_time>("start_time"),
        required<&T::end_time>("end_time"),
        defaulted<&T::licenses>("licenses"),
        defaulted<&T::copyrights>("copyrights"),
        defaulted<&T::snippets>("snippets"),
        defaulted<&T::issues>("issues"),
    };
};
