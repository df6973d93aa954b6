// The settings of the scanner's file archiver.
#pragma once

#include <optional>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/file_storage_configuration.hpp"
#include "velmor/models/zod/scan_storage_configuration.hpp"

namespace velmor::zod {

struct FileArchiverConfiguration {
    bool enabled = true;  // on unless turned off
    std::optional<FileStorageConfiguration> file_storage;
    std::optional<PostgresStorageConfiguration> postgres_storage;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::FileArchiverConfiguration> {
    using T = zod::FileArchiverConfiguration;
    static constexpr std::string_view name = "FileArchiverConfiguration";
    static constexpr auto fields = std::tuple{
        defaulted<&T::enabled>("enabled"),
        optional<&T::file_storage>("file_storage"),
        optional<&T::postgres_storage>("postgres_storage"),
    };
};
