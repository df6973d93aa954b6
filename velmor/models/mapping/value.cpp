#include "velmor/models/mapping/value.hpp"

namespace velmor {

// What a scalar the value cannot hold fails with: a number beyond 64 bits.
static std::string beyond_64_bits(const Typed& t, const Event& e, ValueMode mode) {
    switch (mode) {
        case ValueMode::Any: return "invalid type: " + describe_typed(t, e.text) + ", expected any YAML value";
        case ValueMode::Buffered: return "invalid type: " + describe_typed(t, e.text) + ", expected any value";
        case ValueMode::Json: break;
    }
    return "JSON number out of range";
}

bool scalar_value(Reader& r, const Event& e, Value& out, ValueMode mode) {
    Typed t;
    if (!r.type_scalar(e, t)) return false;
    switch (t.kind) {
        case Typed::Null: out.kind = Value::Null; break;
        case Typed::Bool:
            out.kind = Value::Bool;
            out.b = t.b;
            break;
        case Typed::U64:
            out.kind = Value::U64;
            out.u = t.u;
            break;
        case Typed::I64:
            out.kind = Value::I64;
            out.i = t.i;
            break;
        case Typed::U128:
        case Typed::I128: return r.fail(e.mark, beyond_64_bits(t, e, mode));
        case Typed::F64:
            out.kind = Value::F64;
            out.f = t.f;
            break;
        case Typed::Str:
            out.kind = Value::Str;
            out.s.assign(e.text);
            break;
    }
    return true;
}

static bool read_node(Reader& r, Value& out, ValueMode mode, bool tag_seen);

static bool read_untagged(Reader& r, const Event& e, Value& out, ValueMode mode) {
    switch (e.kind) {
        case EventKind::Scalar:
            if (!scalar_value(r, e, out, mode)) return false;
            r.advance();
            return true;
        case EventKind::SeqStart:
            out.kind = Value::Seq;
            return r.read_elements(e.mark, [&] {
                out.items.emplace_back();
                return read_node(r, out.items.back(), mode, false);
            });
        case EventKind::MapStart: {
            out.kind = Value::Map;
            bool first = true;
            return r.read_entries(e.mark, [&] {
                // The value's path names its key when the key is a scalar.
                const Event* k = r.peek();
                if (k == nullptr) return false;
                bool scalar_key = k->kind == EventKind::Scalar;
                std::string key_text(scalar_key ? k->text : std::string_view{});
                out.items.emplace_back();
                bool ok;
                if (mode == ValueMode::Json) {
                    // A JSON object's keys are texts: any scalar, as written.
                    const char* expected = first ? "a string key" : "a string";
                    first = false;
                    if (!scalar_key) {
                        r.push_unknown_key();
                        r.fail_type(*k, expected);
                        r.pop_path();
                        return false;
                    }
                    out.items.back().kind = Value::Str;
                    out.items.back().s = key_text;
                    r.advance();
                } else {
                    r.push_unknown_key();
                    ok = read_node(r, out.items.back(), mode, false);
                    r.pop_path();
                    if (!ok) return false;
                }
                if (scalar_key) r.push_key(key_text);
                else r.push_unknown_key();
                out.items.emplace_back();
                ok = read_node(r, out.items.back(), mode, false);
                r.pop_path();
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

static bool read_node(Reader& r, Value& out, ValueMode mode, bool tag_seen) {
    const Event* e = r.peek();
    if (e == nullptr) return false;
    if (e->tag == Tag::Local && !tag_seen) {
        if (mode == ValueMode::Buffered)
            return r.fail(e->mark, "untagged and internally tagged enums do not support enum input");
        if (mode == ValueMode::Json) return r.fail(e->mark, "invalid type: enum, expected any valid JSON value");
        out.kind = Value::Tagged;
        out.s.assign(e->tag_text.substr(1));
        out.items.emplace_back();
        Event copy = *e;
        return read_untagged(r, copy, out.items.back(), mode);
    }
    Event copy = *e;
    return read_untagged(r, copy, out, mode);
}

bool read_value(Reader& r, Value& out, ValueMode mode) { return read_node(r, out, mode, false); }

std::string value_number_text(const Value& v) {
    switch (v.kind) {
        case Value::U64: return std::to_string(v.u);
        case Value::I64: return std::to_string(v.i);
        case Value::F64: return number_text(v.f);
        default: return {};
    }
}

static void append_nested(std::string& out, const Value& v);

static void append_collection(std::string& out, const Value& v) {
    if (v.kind == Value::Seq) {
        out += "Sequence [";
        for (size_t i = 0; i < v.items.size(); ++i) {
            if (i) out += ", ";
            append_nested(out, v.items[i]);
        }
        out += "]";
    } else if (v.kind == Value::Map) {
        out += "Mapping {";
        for (size_t i = 0; i + 1 < v.items.size(); i += 2) {
            if (i) out += ", ";
            const Value& k = v.items[i];
            switch (k.kind) {
                case Value::Bool: out += k.b ? "true" : "false"; break;
                case Value::U64:
                case Value::I64:
                case Value::F64: out += value_number_text(k); break;
                case Value::Str: append_quoted_debug(out, k.s); break;
                default: append_nested(out, k); break;
            }
            out += ": ";
            append_nested(out, v.items[i + 1]);
        }
        out += "}";
    } else {  // Tagged
        out += "TaggedValue { tag: !";
        append_shown_text(out, v.s);
        out += ", value: ";
        append_nested(out, v.items[0]);
        out += " }";
    }
}

static void append_nested(std::string& out, const Value& v) {
    switch (v.kind) {
        case Value::Null: out += "Null"; break;
        case Value::Bool: out += v.b ? "Bool(true)" : "Bool(false)"; break;
        case Value::U64:
        case Value::I64:
        case Value::F64:
            out += "Number(";
            out += value_number_text(v);
            out += ")";
            break;
        case Value::Str:
            out += "String(";
            append_quoted_debug(out, v.s);
            out += ")";
            break;
        default: append_collection(out, v); break;
    }
}

std::string value_debug(const Value& v) {
    std::string out;
    append_nested(out, v);
    return out;
}

std::string value_placeholder(const Value& v) {
    switch (v.kind) {
        case Value::U64:
        case Value::I64:
        case Value::F64: return value_number_text(v);
        case Value::Str: {
            std::string out;
            append_shown_text(out, v.s);
            return out;
        }
        case Value::Null: return "Null";
        case Value::Bool: return v.b ? "Bool(true)" : "Bool(false)";
        default: {
            std::string out;
            append_collection(out, v);
            return out;
        }
    }
}

}  // namespace velmor
