// A node read whole, without a declared type: "any value" (used by the
// named enumerations and the scalar coercions), the buffered value (used by
// the run header and the provenance types) and the free-form JSON value
// (whose reader, read_json_value, builds the JSON value directly).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "velmor/models/mapping/reader.hpp"

namespace velmor {

struct Value {
    enum Kind : uint8_t { Null, Bool, U64, I64, F64, Str, Seq, Map, Tagged };
    Kind kind = Null;
    bool b = false;
    uint64_t u = 0;
    int64_t i = 0;
    double f = 0;
    std::string s;              // Str: the text; Tagged: the tag without its "!"
    std::vector<Value> items;   // Seq: elements; Map: key, value, key, value, ...; Tagged: the node

    bool is_number() const { return kind == U64 || kind == I64 || kind == F64; }
    size_t map_size() const { return items.size() / 2; }
};

enum class ValueMode : uint8_t {
    Any,       // local tags give tagged values
    Buffered,  // local tags fail; every scalar is typed
    Json,      // local tags fail; mapping keys are scalars, taken as their text
};

// Reads the next node whole. Errors carry the offending node's position.
bool read_value(Reader& r, Value& out, ValueMode mode);
// Reads the next node as read_value would, keeping nothing of it: a value
// that is dropped but must still be valid.
bool check_value(Reader& r, ValueMode mode);
// Reads the next node as read_value would, but keeps only the kind of a
// sequence or mapping, without its content: for readers that take scalars
// alone and only reject anything else.
bool read_scalar_value(Reader& r, Value& out, ValueMode mode);

// A scalar node as a value, without building a tree (the common case of the
// enumerations): false with the error set, as read_value.
bool scalar_value(Reader& r, const Event& e, Value& out, ValueMode mode);

// The text of a number value ("5", "-1", "2.0", ".nan").
std::string value_number_text(const Value& v);
// The placeholder of an enumeration's message for a value it cannot take:
// numbers as their text, strings as themselves, anything else its debug form.
std::string value_placeholder(const Value& v);
// "Null", "Bool(true)", "Number(1)", "String(\"x\")", "Sequence [...]", ...
std::string value_debug(const Value& v);

}  // namespace velmor
