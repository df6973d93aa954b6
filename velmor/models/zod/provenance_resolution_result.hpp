// For one package: the provenance found for its code, its sub-repositories
// and the problems met while resolving them.
#pragma once

#include <optional>
#include <string>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/identifier.hpp"
#include "velmor/models/zod/issue.hpp"
#include "velmor/models/zod/provenance.hpp"
#include "velmor/models/zod/vcs_info.hpp"

namespace velmor::zod {

struct ProvenanceResolutionResult {
    Identifier id;
    // Absent when none was found: null here is no provenance, not the
    // unknown one.
    std::optional<Provenance> package_provenance;
    Map<std::string, VcsInfo> sub_repositories;
    std::optional<Issue> package_provenance_resolution_issue;
    std::optional<Issue> nested_provenance_resolution_issue;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::ProvenanceResolutionResult> {
    using T = zod::ProvenanceResolutionResult;
    static constexpr std::string_view name = "ProvenanceResolutionResult";
    static constexpr auto fields = std::tuple{
        required<&T::id>("id"),
        optional<&T::package_provenance>("package_provenance"),
        defaulted<&T::sub_repositories>("sub_repositories"),
        optional<&T::package_provenance_resolution_issue>("package_provenance_resolution_issue"),
        optional<&T::nested_provenance_resolution_issue>("nested_provenance_resolution_issue"),
    };
};

// One result per package.
template <>
struct velmor::Identity<velmor::zod::ProvenanceResolutionResult>
    : IdentityBy<&velmor::zod::ProvenanceResolutionResult::id> {};
