// The contract every model value writes itself into. Three writers implement
// it: the JSON writer, the YAML writer and the Python serializer; a model
// type never knows which one it feeds.
//
// A value is one call of null/boolean/integer/f64/str, or a record, map or
// sequence: begin, then per field `field(key)` / per entry `key(text)` / per
// element nothing, each followed by exactly one value, then the end.
// Every call returns false once the write has failed; the writer keeps the
// reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmor {

class Writer {
public:
    virtual ~Writer() = default;

    virtual bool null() = 0;
    virtual bool boolean(bool v) = 0;
    virtual bool i64(int64_t v) = 0;
    virtual bool u64(uint64_t v) = 0;
    virtual bool f64(double v) = 0;
    virtual bool str(std::string_view v) = 0;

    // A record: its type name (static text) and field count.
    virtual bool begin_record(std::string_view type_name, size_t fields) = 0;
    // The key of the next field: static text that outlives the write.
    virtual bool field(std::string_view key) = 0;
    virtual bool end_record() = 0;

    // A map; `type_hint` names the model type of a record written as a map
    // (a run) when its position gives one, else nullptr.
    virtual bool begin_map(size_t entries, const char* type_hint) = 0;
    virtual bool key(std::string_view key) = 0;
    virtual bool end_map() = 0;

    virtual bool begin_seq(size_t elements) = 0;
    virtual bool end_seq() = 0;

    // A model type's own refusal to be written.
    virtual bool custom_error(std::string message) = 0;
};

}  // namespace velmor
