// Corrected metadata for one package, named by its id as written.
#pragma once

#include <string>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/package_curation_data.hpp"

namespace velmor::zod {

struct PackageCuration {
    std::string id;  // plain text, never parsed as an `Identifier`
    PackageCurationData curations;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::PackageCuration> {
    using T = zod::PackageCuration;
    static constexpr std::string_view name = "PackageCuration";
    static constexpr auto fields = std::tuple{
        required<&T::id>("id"),
        required<&T::curations>("curations"),
    };
};
