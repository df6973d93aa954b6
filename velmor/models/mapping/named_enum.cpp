#include "velmor/models/mapping/named_enum.hpp"

namespace velmor {

bool read_named_enum(Reader& r, std::string_view type_name, const std::string_view* names,
                     size_t count, size_t& index) {
    const Event* e = r.peek();
    if (e == nullptr) return false;
    Value v;
    if (e->kind == EventKind::Scalar && e->tag != Tag::Local) {
        // The common case, without building a tree.
        Event copy = *e;
        if (!scalar_value(r, copy, v, ValueMode::Any)) return false;
        r.advance();
    } else if (!read_value(r, v, ValueMode::Any)) {
        return false;
    }
    if (v.kind == Value::U64 && v.u >= 1 && v.u <= count) {
        index = size_t(v.u - 1);
        return true;
    }
    if (v.kind == Value::Str) {
        for (size_t i = 0; i < count; ++i) {
            if (names[i] == v.s) {
                index = i;
                return true;
            }
        }
    }
    std::string msg = "invalid ";
    msg += type_name;
    msg += " value: ";
    msg += value_placeholder(v);
    return r.fail_custom(std::move(msg));
}

}  // namespace velmor
