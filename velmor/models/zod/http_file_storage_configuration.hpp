// A file storage reached over HTTP.
#pragma once

#include <string>

#include "velmor/models/mapping/record.hpp"

namespace velmor::zod {

struct HttpFileStorageConfiguration {
    std::string url;
    std::string query;  // empty, never absent
    Map<std::string, std::string> headers;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::HttpFileStorageConfiguration> {
    using T = zod::HttpFileStorageConfiguration;
    static constexpr std::string_view name = "HttpFileStorageConfiguration";
    static constexpr auto fields = std::tuple{
        required<&T::url>("url"),
        defaulted<&T::query>("query"),
        defaulted<&T::headers>("headers"),
    };
};
