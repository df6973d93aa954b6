// A correction of what a licence scan found in a file: the licence to
// conclude for a path, optionally narrowed to start lines, a line count and
// the licence that was detected.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/coerce.hpp"
#include "velmor/models/zod/license_finding_curation_reason.hpp"

namespace velmor::zod {

struct LicenseFindingCuration {
    std::string path;
    std::optional<std::string> start_lines;  // any scalar, kept as text; never split
    std::optional<int64_t> line_count;       // zero and negative counts are kept
    std::optional<std::string> detected_license;
    std::string concluded_license;
    LicenseFindingCurationReason reason = LicenseFindingCurationReason::Code;
    std::optional<std::string> comment;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::LicenseFindingCuration> {
    using T = zod::LicenseFindingCuration;
    static constexpr std::string_view name = "LicenseFindingCuration";
    static constexpr auto fields = std::tuple{
        required<&T::path>("path"),
        optional<&T::start_lines, zod::coerce::OptionalStringFromScalar>("start_lines"),
        optional<&T::line_count>("line_count"),
        optional<&T::detected_license>("detected_license"),
        required<&T::concluded_license>("concluded_license"),
        required<&T::reason>("reason"),
        optional<&T::comment>("comment"),
    };
};
