// The analyzer's run: its header, the settings it ran with and what it found.
#pragma once

#include <optional>

#include "velmor/models/zod/analyzer_configuration.hpp"
#include "velmor/models/zod/analyzer_result.hpp"
#include "velmor/models/zod/base_run.hpp"

namespace velmor::zod {

struct AnalyzerRun {
    BaseRun base;
    AnalyzerConfiguration config;
    std::optional<AnalyzerResult> result;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::AnalyzerRun> {
    using T = zod::AnalyzerRun;
    static constexpr std::string_view name = "AnalyzerRun";
    static constexpr auto header = &T::base;
    static constexpr auto fields = std::tuple{
        required<&T::config>("config"),
        optional<&T::result>("result"),
    };
};
