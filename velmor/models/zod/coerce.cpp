#include "velmor/models/zod/coerce.hpp"

namespace velmor::zod::coerce {

std::optional<std::string> scalar_to_string(const Value& v) {
    switch (v.kind) {
        case Value::Bool: return std::string(v.b ? "true" : "false");
        case Value::U64:
        case Value::I64:
        case Value::F64: return value_number_text(v);
        case Value::Str: return v.s;
        default: return std::nullopt;
    }
}

bool OptionalStringFromScalar::read(Reader& r, std::optional<std::string>& out) {
    out.reset();
    int absent = r.read_absent();
    if (absent < 0) return false;
    if (absent == 1) return true;
    Value v;
    if (!read_scalar_value(r, v, ValueMode::Any)) return false;
    if (v.kind == Value::Null) return true;
    std::optional<std::string> text = scalar_to_string(v);
    if (!text) return r.fail_custom("expected a string or an integer scalar");
    if (!text->empty()) out = std::move(text);
    return true;
}

bool OptionalStringMapFromScalars::read(Reader& r, std::optional<StringMap>& out) {
    out.reset();
    int absent = r.read_absent();
    if (absent < 0) return false;
    if (absent == 1) return true;
    // The whole map is read first; its values are turned into text after, so
    // a value without text is reported at the enclosing record.
    Map<std::string, Value> raw;
    bool ok = read_mapping(
        r,
        [](Reader& rr, void* ctx) {
            std::string key;
            rr.push_unknown_key();
            bool ok = rr.read_text(key);
            rr.pop_path();
            if (!ok) return false;
            Value v;
            rr.push_key(key);
            ok = read_scalar_value(rr, v, ValueMode::Any);
            rr.pop_path();
            if (!ok) return false;
            static_cast<Map<std::string, Value>*>(ctx)->assign(std::move(key), std::move(v));
            return true;
        },
        &raw);
    if (!ok) return false;
    StringMap result;
    for (const auto& [key, value] : raw) {
        std::optional<std::string> text = scalar_to_string(value);
        if (!text) return r.fail_custom("option '" + shown_text(key) + "' is not a scalar");
        std::string k = key;
        result.assign(std::move(k), std::move(*text));
    }
    out = std::move(result);
    return true;
}

}  // namespace velmor::zod::coerce
