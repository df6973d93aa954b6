#include "velmor/models/mapping/json_value.hpp"

#include <cmath>

namespace velmor {

bool buffered_to_json(const Value& v, JsonValue& out, std::string& err) {
    switch (v.kind) {
        case Value::Null: out = nullptr; return true;
        case Value::Bool: out = v.b; return true;
        case Value::U64: out = v.u; return true;
        case Value::I64: out = v.i; return true;
        case Value::F64:
            if (std::isfinite(v.f)) out = v.f;
            else out = nullptr;
            return true;
        case Value::Str: out = v.s; return true;
        case Value::Seq:
            out = JsonValue::array();
            for (const Value& item : v.items) {
                JsonValue j;
                if (!buffered_to_json(item, j, err)) return false;
                out.push_back(std::move(j));
            }
            return true;
        case Value::Map:
            out = JsonValue::object();
            for (size_t i = 0; i + 1 < v.items.size(); i += 2) {
                const Value& k = v.items[i];
                if (k.kind != Value::Str) {
                    err = buffered_type_error(k, i == 0 ? "a string key" : "a string");
                    return false;
                }
                JsonValue j;
                if (!buffered_to_json(v.items[i + 1], j, err)) return false;
                out[k.s] = std::move(j);
            }
            return true;
        case Value::Tagged: break;
    }
    err = "untagged and internally tagged enums do not support enum input";
    return false;
}

bool write_json_value(const JsonValue& v, Writer& w) {
    switch (v.type()) {
        case JsonValue::value_t::null: return w.null();
        case JsonValue::value_t::boolean: return w.boolean(v.get<bool>());
        case JsonValue::value_t::number_integer: return w.i64(v.get<int64_t>());
        case JsonValue::value_t::number_unsigned: return w.u64(v.get<uint64_t>());
        case JsonValue::value_t::number_float: return w.f64(v.get<double>());
        case JsonValue::value_t::string: return w.str(v.get_ref<const std::string&>());
        case JsonValue::value_t::array: {
            if (!w.begin_seq(v.size())) return false;
            for (const JsonValue& item : v)
                if (!write_json_value(item, w)) return false;
            return w.end_seq();
        }
        case JsonValue::value_t::object: {
            if (!w.begin_map(v.size(), nullptr)) return false;
            for (auto it = v.begin(); it != v.end(); ++it)
                if (!w.key(it.key()) || !write_json_value(it.value(), w)) return false;
            return w.end_map();
        }
        default: return w.null();
    }
}

bool FlattenedPart<JsonValue>::read(KeptEntries& kept, JsonValue& out, std::string& err) {
    out = JsonValue::object();
    for (auto& [key, value] : kept) {
        JsonValue j;
        if (!buffered_to_json(value, j, err)) return false;
        out[key] = std::move(j);
    }
    return true;
}

bool FlattenedPart<JsonValue>::write(const JsonValue& v, Writer& w) {
    const char* got = nullptr;
    switch (v.type()) {
        case JsonValue::value_t::object:
            for (auto it = v.begin(); it != v.end(); ++it)
                if (!w.key(it.key()) || !write_json_value(it.value(), w)) return false;
            return true;
        case JsonValue::value_t::null: return true;
        case JsonValue::value_t::boolean: got = "a boolean"; break;
        case JsonValue::value_t::number_integer:
        case JsonValue::value_t::number_unsigned: got = "an integer"; break;
        case JsonValue::value_t::number_float: got = "a float"; break;
        case JsonValue::value_t::string: got = "a string"; break;
        default: got = "a sequence"; break;
    }
    return w.custom_error(std::string("can only flatten structs and maps (got ") + got + ")");
}

}  // namespace velmor
