// The ZOD result document: the repository under review, the runs of ZOD's
// tools and free labels. Keys it does not declare are skipped.
#pragma once

#include <optional>
#include <string>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/advisor_run.hpp"
#include "velmor/models/zod/analyzer_run.hpp"
#include "velmor/models/zod/evaluator_run.hpp"
#include "velmor/models/zod/repository.hpp"
#include "velmor/models/zod/scanner_run.hpp"

namespace velmor::zod {

struct VovArivaz {
    Repository repository;
    std::optional<AnalyzerRun> analyzer;
    std::optional<ScannerRun> scanner;
    std::optional<AdvisorRun> advisor;
    std::optional<EvaluatorRun> evaluator;
    Map<std::string, std::string> labels;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::VovArivaz> {
    using T = zod::VovArivaz;
    static constexpr std::string_view name = "VovArivaz";
    static constexpr bool ignore_unknown = true;
    static constexpr auto fields = std::tuple{
        required<&T::repository>("repository"),
        optional<&T::analyzer>("analyzer"),
        optional<&T::scanner>("scanner"),
        optional<&T::advisor>("advisor"),
        optional<&T::evaluator>("evaluator"),
        defaulted<&T::labels>("labels"),
    };
};
