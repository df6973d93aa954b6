// The evaluator's run: its header and the rule violations it found.
#pragma once

#include <vector>

#include "velmor/models/zod/base_run.hpp"
#include "velmor/models/zod/rule_violation.hpp"

namespace velmor::zod {

struct EvaluatorRun {
    BaseRun base;
    std::vector<RuleViolation> violations;  // repeats kept, in document order
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::EvaluatorRun> {
    using T = zod::EvaluatorRun;
    static constexpr std::string_view name = "EvaluatorRun";
    static constexpr auto header = &T::base;
    static constexpr auto fields = std::tuple{
        defaulted<&T::violations>("violations"),
    };
};
