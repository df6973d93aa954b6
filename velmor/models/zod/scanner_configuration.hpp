// The settings the scanner ran with, kept as read and interpreted nowhere.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "velmor/models/mapping/json_value.hpp"
#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/file_archiver_configuration.hpp"
#include "velmor/models/zod/file_list_storage_configuration.hpp"
#include "velmor/models/zod/provenance_storage_configuration.hpp"
#include "velmor/models/zod/scan_storage_configuration.hpp"

namespace velmor::zod {

struct ScannerConfiguration {
    bool skip_concluded = false;
    bool skip_excluded = false;
    bool include_files_without_findings = false;
    std::optional<FileArchiverConfiguration> archive;
    Map<std::string, std::string> detected_license_mapping;
    std::optional<FileListStorageConfiguration> file_list_storage;
    std::optional<Map<std::string, JsonValue>> scanners;  // free-form, per scanner name
    std::optional<Map<std::string, ScanStorageConfiguration>> storages;
    std::optional<std::vector<std::string>> storage_readers;
    std::optional<std::vector<std::string>> storage_writers;
    std::vector<std::string> ignore_patterns;
    std::optional<ProvenanceStorageConfiguration> provenance_storage;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::ScannerConfiguration> {
    using T = zod::ScannerConfiguration;
    static constexpr std::string_view name = "ScannerConfiguration";
    static constexpr auto fields = std::tuple{
        defaulted<&T::skip_concluded>("skip_concluded"),
        defaulted<&T::skip_excluded>("skip_excluded"),
        defaulted<&T::include_files_without_findings>("include_files_without_findings"),
        optional<&T::archive>("archive"),
        defaulted<&T::detected_license_mapping>("detected_license_mapping"),
        optional<&T::file_list_storage>("file_list_storage"),
        optional<&T::scanners>("scanners"),
        optional<&T::storages>("storages"),
        optional<&T::storage_readers>("storage_readers"),
        optional<&T::storage_writers>("storage_writers"),
        defaulted<&T::ignore_patterns>("ignore_patterns"),
        optional<&T::provenance_storage>("provenance_storage"),
    };
};
