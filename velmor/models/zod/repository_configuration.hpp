// The repository configuration document.
#pragma once

#include "velmor/models/mapping/record.hpp"

namespace velmor::zod {

struct RepositoryConfiguration {};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::RepositoryConfiguration> {
    static constexpr std::string_view name = "RepositoryConfiguration";
    static constexpr auto fields = std::tuple{};
};
