// A project of the analyzed repository with its dependency scopes. The
// scope names beside the scopes are held as written, not compared with them.
#pragma once

#include <optional>
#include <string>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/identifier.hpp"
#include "velmor/models/zod/processed_declared_license.hpp"
#include "velmor/models/zod/scope.hpp"
#include "velmor/models/zod/vcs_info.hpp"

namespace velmor::zod {

struct Project {
    Identifier id;
    std::optional<std::string> cpe;
    std::string definition_file_path;
    Set<std::string> authors;
    Set<std::string> declared_licenses;  // as written
    ProcessedDeclaredLicense declared_licenses_processed;
    VcsInfo vcs;
    VcsInfo vcs_processed;
    std::string description;  // empty when missing, unlike a package's
    std::string homepage_url;
    Set<Scope> scopes;                            // absent: empty
    std::optional<Set<std::string>> scope_names;  // absent: none
};

}  // namespace velmor::zod

// One project per identifier: the first one read stays, with its scopes.
template <>
struct velmor::Identity<velmor::zod::Project> : IdentityBy<&velmor::zod::Project::id> {};

template <>
struct velmor::Mapping<velmor::zod::Project> {
    using T = zod::Project;
    static constexpr std::string_view name = "Project";
    static constexpr auto fields = std::tuple{
        required<&T::id>("id"),
        optional<&T::cpe>("cpe"),
        required<&T::definition_file_path>("definition_file_path"),
        defaulted<&T::authors>("authors"),
        required<&T::declared_licenses>("declared_licenses"),
        required<&T::declared_licenses_processed>("declared_licenses_processed"),
        required<&T::vcs>("vcs"),
        required<&T::vcs_processed>("vcs_processed"),
        defaulted<&T::description>("description"),
        required<&T::homepage_url>("homepage_url"),
        defaulted<&T::scopes>("scopes"),
        optional<&T::scope_names>("scope_names"),
    };
};
