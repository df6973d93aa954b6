// An accepted issue: the message that identifies it, why, and a comment.
#pragma once

#include <string>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/issue_resolution_reason.hpp"

namespace velmor::zod {

struct IssueResolution {
    std::string message;  // as written; never compiled or matched
    IssueResolutionReason reason = IssueResolutionReason::BuildToolIssue;
    std::string comment;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::IssueResolution> {
    using T = zod::IssueResolution;
    static constexpr std::string_view name = "IssueResolution";
    static constexpr auto fields = std::tuple{
        required<&T::message>("message"),
        required<&T::reason>("reason"),
        required<&T::comment>("comment"),
    };
};
