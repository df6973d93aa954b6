// Storage settings of the scanner: a named scan storage's free-form settings
// and a storage kept in PostgreSQL.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "velmor/models/mapping/json_value.hpp"
#include "velmor/models/mapping/named_enum.hpp"
#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/postgres_connection.hpp"

namespace velmor::zod {

// The settings of one scan storage, whatever keys they have. The storage's
// mapping is the settings object itself: always an object, keys sorted.
struct ScanStorageConfiguration {
    JsonValue settings = JsonValue::object();
};

enum class StorageType : uint8_t { PackageBased, ProvenanceBased };

struct PostgresStorageConfiguration {
    PostgresConnection connection;
    StorageType type = StorageType::ProvenanceBased;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::ScanStorageConfiguration> {
    using T = zod::ScanStorageConfiguration;
    static constexpr std::string_view name = "ScanStorageConfiguration";
    static constexpr auto flatten = &T::settings;
    static constexpr auto fields = std::tuple{};
};

template <>
struct velmor::EnumInfo<velmor::zod::StorageType> {
    static constexpr std::string_view name = "StorageType";
    static constexpr std::array<std::string_view, 2> names{"PACKAGE_BASED", "PROVENANCE_BASED"};
};

template <>
struct velmor::Mapping<velmor::zod::PostgresStorageConfiguration> {
    using T = zod::PostgresStorageConfiguration;
    static constexpr std::string_view name = "PostgresStorageConfiguration";
    static constexpr auto fields = std::tuple{
        required<&T::connection>("connection"),
        defaulted<&T::type>("type"),
    };
};
