// The settings of one package manager, held as written: the order of
// `must_run_after` is not resolved and options are not interpreted.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/coerce.hpp"

namespace velmor::zod {

struct PackageManagerConfiguration {
    std::optional<std::vector<std::string>> must_run_after;
    std::optional<coerce::StringMap> options;  // any scalar value, kept as text
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::PackageManagerConfiguration> {
    using T = zod::PackageManagerConfiguration;
    static constexpr std::string_view name = "PackageManagerConfiguration";
    static constexpr auto fields = std::tuple{
        optional<&T::must_run_after>("must_run_after"),
        optional<&T::options, zod::coerce::OptionalStringMapFromScalars>("options"),
    };
};
