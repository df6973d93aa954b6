// The repository under review.
#pragma once

#include <string>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/repository_configuration.hpp"
#include "velmor/models/zod/vcs_info.hpp"

namespace velmor::zod {

struct Repository {
    VcsInfo vcs;
    VcsInfo vcs_processed;
    Map<std::string, VcsInfo> nested_repositories;
    RepositoryConfiguration config;  // the configuration in force
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::Repository> {
    using T = zod::Repository;
    static constexpr std::string_view name = "Repository";
    static constexpr auto fields = std::tuple{
        required<&T::vcs>("vcs"),
        required<&T::vcs_processed>("vcs_processed"),
        defaulted<&T::nested_repositories>("nested_repositories"),
        required<&T::config>("config"),
    };
};
