// The curations a repository applies: to package metadata and to licence
// findings.
#pragma once

#include <vector>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/license_finding_curation.hpp"
#include "velmor/models/zod/package_curation.hpp"

namespace velmor::zod {

struct Curations {
    std::vector<PackageCuration> packages;
    std::vector<LicenseFindingCuration> license_findings;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::Curations> {
    using T = zod::Curations;
    static constexpr std::string_view name = "Curations";
    static constexpr auto fields = std::tuple{
        defaulted<&T::packages>("packages"),
        defaulted<&T::license_findings>("license_findings"),
    };
};
