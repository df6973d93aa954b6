// The scanner's run: its header and settings, the provenance resolved for
// each package, the scan results and file lists per provenance, and the
// scanners and issues per package.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/base_run.hpp"
#include "velmor/models/zod/file_list.hpp"
#include "velmor/models/zod/identifier.hpp"
#include "velmor/models/zod/issue.hpp"
#include "velmor/models/zod/provenance_resolution_result.hpp"
#include "velmor/models/zod/scan_result.hpp"
#include "velmor/models/zod/scanner_configuration.hpp"

namespace velmor::zod {

struct ScannerRun {
    BaseRun base;
    ScannerConfiguration config;
    Set<ProvenanceResolutionResult> provenances;
    std::optional<Set<ScanResult>> scan_results;
    Map<Identifier, std::vector<Issue>> issues;
    Map<Identifier, Set<std::string>> scanners;  // scanner names per package
    Set<FileList> files;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::ScannerRun> {
    using T = zod::ScannerRun;
    static constexpr std::string_view name = "ScannerRun";
    static constexpr auto header = &T::base;
    static constexpr auto fields = std::tuple{
        required<&T::config>("config"),
        required<&T::provenances>("provenances"),
        optional<&T::scan_results>("scan_results"),
        defaulted<&T::issues>("issues"),
        required<&T::scanners>("scanners"),
        required<&T::files>("files"),
    };
};
