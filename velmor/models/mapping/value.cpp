#include "velmor/models/mapping/value.hpp"

#include <cmath>

#include "velmor/models/mapping/json_value.hpp"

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

namespace {

// Where a node read whole goes: a Value tree, a JSON value (read in the JSON
// mode, whose keys are texts and whose values are never tagged), or nowhere,
// for a value that is only checked.
struct ValueSink {
    Value& v;
    bool scalar(Reader& r, const Event& e, ValueMode mode) { return scalar_value(r, e, v, mode); }
    void begin_seq() { v.kind = Value::Seq; }
    ValueSink element() { return ValueSink{v.items.emplace_back()}; }
    void begin_map() { v.kind = Value::Map; }
    ValueSink key() { return ValueSink{v.items.emplace_back()}; }
    void text_key(std::string&& text) {
        Value& k = v.items.emplace_back();
        k.kind = Value::Str;
        k.s = std::move(text);
    }
    ValueSink value(const std::string&) { return ValueSink{v.items.emplace_back()}; }
    ValueSink tagged(std::string_view tag) {
        v.kind = Value::Tagged;
        v.s.assign(tag);
        return ValueSink{v.items.emplace_back()};
    }
};

struct JsonSink {
    JsonValue& j;
    bool scalar(Reader& r, const Event& e, ValueMode mode) {
        Value v;
        if (!scalar_value(r, e, v, mode)) return false;
        switch (v.kind) {
            case Value::Bool: j = v.b; break;
            case Value::U64: j = v.u; break;
            case Value::I64: j = v.i; break;
            case Value::F64:
                if (std::isfinite(v.f)) j = v.f;
                else j = nullptr;
                break;
            case Value::Str: j = std::move(v.s); break;
            default: j = nullptr; break;
        }
        return true;
    }
    void begin_seq() { j = JsonValue::array(); }
    JsonSink element() { return JsonSink{j.emplace_back()}; }
    void begin_map() { j = JsonValue::object(); }
    void text_key(std::string&&) {}
    // A repeated key keeps the value read last.
    JsonSink value(const std::string& key) {
        JsonValue& slot = j[key];
        slot = nullptr;
        return JsonSink{slot};
    }
};

struct DiscardSink {
    bool scalar(Reader& r, const Event& e, ValueMode mode) {
        Value v;
        return scalar_value(r, e, v, mode);
    }
    void begin_seq() {}
    DiscardSink element() { return {}; }
    void begin_map() {}
    DiscardSink key() { return {}; }
    void text_key(std::string&&) {}
    DiscardSink value(const std::string&) { return {}; }
    DiscardSink tagged(std::string_view) { return {}; }
};

template <class Sink>
bool read_node(Reader& r, Sink out, ValueMode mode, bool tag_seen);

template <class Sink>
bool read_untagged(Reader& r, const Event& e, Sink out, ValueMode mode) {
    switch (e.kind) {
        case EventKind::Scalar:
            if (!out.scalar(r, e, mode)) return false;
            r.advance();
            return true;
        case EventKind::SeqStart:
            out.begin_seq();
            return r.read_elements(e.mark, [&] { return read_node(r, out.element(), mode, false); });
        case EventKind::MapStart: {
            out.begin_map();
            bool first = true;
            return r.read_entries(e.mark, [&] {
                // The value's path names its key when the key is a scalar.
                const Event* k = r.peek();
                if (k == nullptr) return false;
                bool scalar_key = k->kind == EventKind::Scalar;
                std::string key_text(scalar_key ? k->text : std::string_view{});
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
                    r.advance();
                    out.text_key(std::string(key_text));
                } else if constexpr (requires { out.key(); }) {
                    r.push_unknown_key();
                    ok = read_node(r, out.key(), mode, false);
                    r.pop_path();
                    if (!ok) return false;
                }
                if (scalar_key) r.push_key(key_text);
                else r.push_unknown_key();
                ok = read_node(r, out.value(key_text), mode, false);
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

template <class Sink>
bool read_node(Reader& r, Sink out, ValueMode mode, bool tag_seen) {
    const Event* e = r.peek();
    if (e == nullptr) return false;
    if (e->tag == Tag::Local && !tag_seen) {
        if (mode == ValueMode::Buffered)
            return r.fail(e->mark, "untagged and internally tagged enums do not support enum input");
        if (mode == ValueMode::Json) return r.fail(e->mark, "invalid type: enum, expected any valid JSON value");
        if constexpr (requires { out.tagged(std::string_view{}); }) {
            Event copy = *e;
            return read_untagged(r, copy, out.tagged(copy.tag_text.substr(1)), mode);
        }
    }
    Event copy = *e;
    return read_untagged(r, copy, out, mode);
}

}  // namespace

bool read_value(Reader& r, Value& out, ValueMode mode) { return read_node(r, ValueSink{out}, mode, false); }

bool read_json_value(Reader& r, JsonValue& out) { return read_node(r, JsonSink{out}, ValueMode::Json, false); }

bool check_value(Reader& r, ValueMode mode) { return read_node(r, DiscardSink{}, mode, false); }

bool read_scalar_value(Reader& r, Value& out, ValueMode mode) {
    const Event* e = r.peek();
    if (e == nullptr) return false;
    if (e->kind != EventKind::SeqStart && e->kind != EventKind::MapStart) return read_value(r, out, mode);
    const bool tagged = e->tag == Tag::Local && mode == ValueMode::Any;
    out.kind = tagged ? Value::Tagged : e->kind == EventKind::SeqStart ? Value::Seq : Value::Map;
    return check_value(r, mode);
}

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
