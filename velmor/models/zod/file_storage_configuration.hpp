// A file storage of the scanner: any of an HTTP, a local and an S3 back-end,
// none checked against the others.
#pragma once

#include <optional>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/http_file_storage_configuration.hpp"
#include "velmor/models/zod/local_file_storage_configuration.hpp"
#include "velmor/models/zod/s3_file_storage_configuration.hpp"

namespace velmor::zod {

struct FileStorageConfiguration {
    std::optional<HttpFileStorageConfiguration> http_file_storage;
    std::optional<LocalFileStorageConfiguration> local_file_storage;
    std::optional<S3FileStorageConfiguration> s3_file_storage;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::FileStorageConfiguration> {
    using T = zod::FileStorageConfiguration;
    static constexpr std::string_view name = "FileStorageConfiguration";
    static constexpr auto fields = std::tuple{
        optional<&T::http_file_storage>("http_file_storage"),
        optional<&T::local_file_storage>("local_file_storage"),
        optional<&T::s3_file_storage>("s3_file_storage"),
    };
};
