// A problem report attached to runs, packages, dependencies and summaries.
#pragma once

#include <optional>
#include <string>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/severity.hpp"

namespace velmor::zod {

struct Issue {
    std::string timestamp;  // as written, never parsed
    std::string source;
    std::string message;
    Severity severity = Severity::Hint;
    std::optional<std::string> affected_path;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::Issue> {
    using T = zod::Issue;
    static constexpr std::string_view name = "Issue";
    static constexpr auto fields = std::tuple{
        required<&T::timestamp>("timestamp"),
        required<&T::source>("source"),
        required<&T::message>("message"),
        required<&T::severity>("severity"),
        optional<&T::affected_path>("affected_path"),
    };
};
