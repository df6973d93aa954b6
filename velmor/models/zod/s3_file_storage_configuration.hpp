// A file storage in an S3 bucket. The credentials are ordinary texts: read,
// shown and written in full.
#pragma once

#include <optional>
#include <string>

#include "velmor/models/mapping/record.hpp"

namespace velmor::zod {

struct S3FileStorageConfiguration {
    std::optional<std::string> access_key_id;
    std::optional<std::string> aws_region;
    std::string bucket_name;
    bool compression = false;
    std::optional<std::string> custom_endpoint;
    bool path_style_access = false;
    std::optional<std::string> secret_access_key;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::S3FileStorageConfiguration> {
    using T = zod::S3FileStorageConfiguration;
    static constexpr std::string_view name = "S3FileStorageConfiguration";
    static constexpr auto fields = std::tuple{
        optional<&T::access_key_id>("access_key_id"),
        optional<&T::aws_region>("aws_region"),
        required<&T::bucket_name>("bucket_name"),
        defaulted<&T::compression>("compression"),
        optional<&T::custom_endpoint>("custom_endpoint"),
        defaulted<&T::path_style_access>("path_style_access"),
        optional<&T::secret_access_key>("secret_access_key"),
    };
};
