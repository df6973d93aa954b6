// A line range in a file.
#pragma once

#include <cstdint>
#include <string>

#include "velmor/models/mapping/record.hpp"

namespace velmor::zod {

struct TextLocation {
    std::string path;
    int32_t start_line = 0;
    int32_t end_line = 0;  // not checked against start_line

    bool operator==(const TextLocation&) const = default;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::TextLocation> {
    using T = zod::TextLocation;
    static constexpr std::string_view name = "TextLocation";
    static constexpr auto fields = std::tuple{
        required<&T::path>("path"),
        required<&T::start_line>("start_line"),
        required<&T::end_line>("end_line"),
    };
};

template <>
struct velmor::Identity<velmor::zod::TextLocation>
    : IdentityBy<&velmor::zod::TextLocation::path, &velmor::zod::TextLocation::start_line,
                 &velmor::zod::TextLocation::end_line> {};
