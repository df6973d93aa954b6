// An accepted rule violation: the message that identifies it, why, and a
// comment.
#pragma once

#include <string>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/rule_violation_reason.hpp"

namespace velmor::zod {

struct RuleViolationResolution {
    std::string message;  // as written; never compiled or matched
    RuleViolationResolutionReason reason = RuleViolationResolutionReason::CantFixException;
    std::string comment;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::RuleViolationResolution> {
    using T = zod::RuleViolationResolution;
    static constexpr std::string_view name = "RuleViolationResolution";
    static constexpr auto fields = std::tuple{
        required<&T::message>("message"),
        required<&T::reason>("reason"),
        required<&T::comment>("comment"),
    };
};
