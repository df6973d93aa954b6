// Fields that take whatever scalar a document author wrote and hold it as
// text: `scalar_to_string` and the two reading rules built on it, used as
// field codecs:
//   optional<&X::start_lines, coerce::OptionalStringFromScalar>("start_lines")
//   optional<&X::options, coerce::OptionalStringMapFromScalars>("options")
#pragma once

#include <optional>
#include <string>

#include "velmor/models/mapping/codec.hpp"

namespace velmor::zod::coerce {

// Booleans as "true"/"false", numbers as their number text, strings as
// themselves; null, sequences, mappings and tagged values give no text.
std::optional<std::string> scalar_to_string(const Value& v);

struct OptionalStringFromScalar {
    static constexpr const char* hint = nullptr;
    static bool read(Reader& r, std::optional<std::string>& out);
    static bool write(const std::optional<std::string>& v, Writer& w, const char* hint) {
        return Codec<std::optional<std::string>>::write(v, w, hint);
    }
};

using StringMap = Map<std::string, std::string>;

struct OptionalStringMapFromScalars {
    static constexpr const char* hint = nullptr;
    static bool read(Reader& r, std::optional<StringMap>& out);
    static bool write(const std::optional<StringMap>& v, Writer& w, const char* hint) {
        return Codec<std::optional<StringMap>>::write(v, w, hint);
    }
};

}  // namespace velmor::zod::coerce
