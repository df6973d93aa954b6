// One violation of a policy rule found by ZOD's evaluator.
#pragma once

#include <optional>
#include <string>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/identifier.hpp"
#include "velmor/models/zod/license_source.hpp"
#include "velmor/models/zod/severity.hpp"

namespace velmor::zod {

struct RuleViolation {
    std::string rule;
    std::optional<Identifier> pkg;
    std::optional<std::string> license;  // as written, not parsed
    Set<LicenseSource> license_sources;
    Severity severity = Severity::Hint;
    std::string message;
    std::string how_to_fix;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::RuleViolation> {
    using T = zod::RuleViolation;
    static constexpr std::string_view name = "RuleViolation";
    static constexpr auto fields = std::tuple{
        required<&T::rule>("rule"),
        optional<&T::pkg>("pkg"),
        optional<&T::license>("license"),
        defaulted<&T::license_sources>("license_sources"),
        required<&T::severity>("severity"),
        required<&T::message>("message"),
        required<&T::how_to_fix>("how_to_fix"),
    };
};
