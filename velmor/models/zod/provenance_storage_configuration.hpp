// Where the scanner keeps its provenances: a file storage, a PostgreSQL storage,
// both or neither.
#pragma once

#include <optional>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/file_storage_configuration.hpp"
#include "velmor/models/zod/scan_storage_configuration.hpp"

namespace velmor::zod {

struct ProvenanceStorageConfiguration {
    std::optional<FileStorageConfiguration> file_storage;
    std::optional<PostgresStorageConfiguration> postgres_storage;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::ProvenanceStorageConfiguration> {
    using T = zod::ProvenanceStorageConfiguration;
    static constexpr std::string_view name = "ProvenanceStorageConfiguration";
    static constexpr auto fields = std::tuple{
        optional<&T::file_storage>("file_storage"),
        optional<&T::postgres_storage>("postgres_storage"),
    };
};
