// A digest with the name of its algorithm, stored under its canonical name.
#pragma once

#include <string>
#include <string_view>

#include "velmor/models/mapping/record.hpp"

namespace velmor::zod {

struct Hash {
    std::string value;
    std::string algorithm;  // canonical: MD5, SHA1, SHA256, SHA384, SHA512, SHA1GIT or UNKNOWN

    bool operator==(const Hash&) const = default;
};

namespace hash {
// The canonical spelling of an algorithm name, or "UNKNOWN".
std::string_view canonical_algorithm(std::string_view name);
}

// `algorithm` is read as text and replaced by its canonical name.
struct CanonicalAlgorithm {
    static constexpr const char* hint = nullptr;
    static bool read(Reader& r, std::string& out);
    static bool read_buffered(const Value& v, std::string& out, std::string& err);
    static bool write(const std::string& v, Writer& w, const char*) { return w.str(v); }
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::Hash> {
    using T = zod::Hash;
    static constexpr std::string_view name = "Hash";
    static constexpr bool ignore_unknown = true;
    static constexpr auto fields = std::tuple{
        required<&T::value>("value"),
        required<&T::algorithm, zod::CanonicalAlgorithm>("algorithm"),
    };
};
