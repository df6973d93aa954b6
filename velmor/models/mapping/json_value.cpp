#include "velmor/models/mapping/json_value.hpp"

#include <cmath>

namespace velmor {

static bool read_json_node(Reader& r, JsonValue& out) {
    const Event* e = r.peek();
    if (e == nullptr) return false;
    const Event ev = *e;
    if (ev.tag == Tag::Local) return r.fail(ev.mark, "invalid type: enum, expected any valid JSON value");
    switch (ev.kind) {
        case EventKind::Scalar: {
            Typed t;
            if (!r.type_scalar(ev, t)) return false;
            switch (t.kind) {
                case Typed::Null: out = nullptr; break;
                case Typed::Bool: out = t.b; break;
                case Typed::U64: out = t.u; break;
                case Typed::I64: out = t.i; break;
                case Typed::U128:
                case Typed::I128: return r.fail(ev.mark, "JSON number out of range");
                case Typed::F64:
                    if (std::isfinite(t.f)) out = t.f;
                    else out = nullptr;
                    break;
                case Typed::Str: out = std::string(ev.text); break;
            }
            r.advance();
            return true;
        }
        case EventKind::SeqStart:
            out = JsonValue::array();
            return r.read_elements(ev.mark, [&] {
                JsonValue item;
                if (!read_json_node(r, item)) return false;
                out.push_back(std::move(item));
                return true;
            });
        case EventKind::MapStart: {
            out = JsonValue::object();
            bool first = true;
            return r.read_entries(ev.mark, [&] {
                const Event* k = r.peek();
                if (k == nullptr) return false;
                const char* expected = first ? "a string key" : "a string";
                first = false;
                if (k->kind != EventKind::Scalar) {
                    r.push_unknown_key();
                    r.fail_type(*k, expected);
                    r.pop_path();
                    return false;
                }
                std::string key(k->text);
                r.advance();
                JsonValue value;
                r.push_key(key);
                bool ok = read_json_node(r, value);
                r.pop_path();
                if (ok) out[key] = std::move(value);
                return ok;
            });
        }
        default: {
            r.err = ReadError{};
            r.err.kind = ReadError::Kind::Eof;
            return false;
        }
    }
}

bool read_json_value(Reader& r, JsonValue& out) { return read_json_node(r, out); }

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
