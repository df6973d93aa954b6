// A file storage in a local directory.
#pragma once

#include <string>

#include "velmor/models/mapping/record.hpp"

namespace velmor::zod {

struct LocalFileStorageConfiguration {
    std::string directory;
    bool compression = true;  // on unless turned off, unlike in S3
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::LocalFileStorageConfiguration> {
    using T = zod::LocalFileStorageConfiguration;
    static constexpr std::string_view name = "LocalFileStorageConfiguration";
    static constexpr auto fields = std::tuple{
        required<&T::directory>("directory"),
        defaulted<&T::compression>("compression"),
    };
};
