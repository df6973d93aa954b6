// The free-form JSON value of the fields whose content ZOD leaves open.
// Objects keep their keys in ascending byte order (nlohmann's std::map).
#pragma once

#include <nlohmann/json.hpp>

#include "velmor/models/mapping/codec.hpp"
#include "velmor/models/mapping/record.hpp"

namespace velmor {

using JsonValue = nlohmann::json;

// Reads a JSON value directly from the document: a value of the JSON mode
// (value.hpp), whose mappings have text keys and whose numbers fit 64 bits.
bool read_json_value(Reader& r, JsonValue& out);
// Maps a buffered value to a JSON value (the buffered conversion).
bool buffered_to_json(const Value& v, JsonValue& out, std::string& err);
bool write_json_value(const JsonValue& v, Writer& w);

template <>
struct Codec<JsonValue> {
    static constexpr const char* hint = nullptr;
    static bool read(Reader& r, JsonValue& v) { return read_json_value(r, v); }
    static bool write(const JsonValue& v, Writer& w, const char*) { return write_json_value(v, w); }
};

// A JSON value as a record's flattened part: the record's undeclared entries
// become the members of one object, a repeated key keeping the value read
// last; written back as the object's members.
template <>
struct FlattenedPart<JsonValue> {
    static bool read(KeptEntries& kept, JsonValue& out, std::string& err);
    static size_t entries(const JsonValue& v) { return v.is_object() ? v.size() : 0; }
    static bool write(const JsonValue& v, Writer& w);
};

}  // namespace velmor
