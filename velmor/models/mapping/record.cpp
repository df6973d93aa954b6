#include "velmor/models/mapping/record.hpp"

namespace velmor {

std::string accepted_keys_text(const std::vector<FieldInfo>& fields) {
    std::string out;
    if (fields.size() >= 3) out = "one of ";
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out += fields.size() == 2 ? " or " : ", ";
        out += '`';
        out += fields[i].key;
        out += '`';
    }
    return out;
}

static std::string missing(std::string_view key) { return "missing field `" + std::string(key) + "`"; }
static std::string duplicate(std::string_view key) {
    return "duplicate field `" + std::string(key) + "`";
}

// The first required field not seen, or -1.
static int first_missing(const RecordInfo& info, uint64_t seen) {
    for (size_t i = 0; i < info.fields.size(); ++i)
        if (info.fields[i].presence == Presence::Required && !(seen & (uint64_t(1) << i)))
            return int(i);
    return -1;
}

static bool unknown_key(Reader& r, const RecordInfo& info, const Mark& at, std::string_view key) {
    std::string msg = "unknown field `" + std::string(key) + "`, ";
    if (info.fields.empty()) msg += "there are no fields";
    else msg += "expected " + info.accepted;
    return r.fail(at, std::move(msg));
}

static bool read_entries(Reader& r, const RecordInfo& info, void* record, const Mark& start,
                         uint64_t& seen, KeptEntries* kept) {
    for (;;) {
        const Event* k = r.peek();
        if (k == nullptr) return false;
        if (k->kind == EventKind::MapEnd) {
            r.advance();
            return true;
        }
        if (k->kind != EventKind::Scalar) return r.fail_type(*k, "field identifier");
        int idx = info.find(k->text);
        if (idx < 0) {
            if (kept != nullptr) {
                // A run keeps every other entry, buffered, for its header.
                std::string key(k->text);
                r.advance();
                Value v;
                r.push_key(key);
                bool ok = read_value(r, v, ValueMode::Buffered);
                r.pop_path();
                if (!ok) return false;
                kept->emplace_back(std::move(key), std::move(v));
                continue;
            }
            if (!info.ignore_unknown) return unknown_key(r, info, k->mark, k->text);
            r.advance();
            if (!r.skip()) return false;
            continue;
        }
        uint64_t bit = uint64_t(1) << idx;
        if (seen & bit) return r.fail(start, duplicate(info.fields[idx].key));
        seen |= bit;
        r.advance();
        const FieldInfo& f = info.fields[idx];
        if (f.read == nullptr) return r.fail(start, "field `" + std::string(f.key) + "` cannot be read here");
        r.push_key(f.key);
        bool ok = f.read(r, record);
        r.pop_path();
        if (!ok) return false;
    }
}

bool read_record(Reader& r, const RecordInfo& info, void* record) {
    const Event* e = r.peek();
    if (e == nullptr) return false;
    const Mark start = e->mark;
    uint64_t seen = 0;
    KeptEntries kept;
    KeptEntries* keep = info.read_header != nullptr ? &kept : nullptr;
    if (e->kind == EventKind::MapStart) {
        if (!r.enter(start)) return false;
        r.advance();
        if (!read_entries(r, info, record, start, seen, keep)) {
            r.fill(start);
            return false;
        }
        r.leave();
    } else if (e->kind == EventKind::Void || e->is_empty_plain()) {
        // Nothing after the key's colon reads as an empty mapping.
        r.advance();
    } else {
        return r.fail_type(*e, info.expected);
    }
    int m = first_missing(info, seen);
    if (m >= 0) return r.fail(start, missing(info.fields[m].key));
    if (keep != nullptr) {
        std::string err;
        if (!info.read_header(kept, record, err)) return r.fail(start, std::move(err));
    }
    return true;
}

static bool read_buffered_field(const RecordInfo& info, size_t i, const Value& v, void* record,
                                std::string& err) {
    const FieldInfo& f = info.fields[i];
    if (f.read_buffered == nullptr) {
        err = "field `" + std::string(f.key) + "` cannot be read here";
        return false;
    }
    return f.read_buffered(v, record, err);
}

bool read_record_buffered(const Value& v, const RecordInfo& info, void* record, std::string& err) {
    const size_t n = info.fields.size();
    if (v.kind == Value::Map) {
        uint64_t seen = 0;
        for (size_t i = 0; i + 1 < v.items.size(); i += 2) {
            const Value& k = v.items[i];
            int idx = -1;
            if (k.kind == Value::Str) {
                idx = info.find(k.s);
            } else if (k.kind == Value::U64) {
                if (k.u < n) idx = int(k.u);
            } else {
                err = buffered_type_error(k, "field identifier");
                return false;
            }
            if (idx < 0) continue;
            uint64_t bit = uint64_t(1) << idx;
            if (seen & bit) {
                err = duplicate(info.fields[idx].key);
                return false;
            }
            seen |= bit;
            if (!read_buffered_field(info, size_t(idx), v.items[i + 1], record, err)) return false;
        }
        int m = first_missing(info, seen);
        if (m >= 0) {
            err = missing(info.fields[m].key);
            return false;
        }
        return true;
    }
    if (v.kind == Value::Seq) {
        const size_t count = v.items.size();
        for (size_t i = 0; i < n; ++i) {
            if (i < count) {
                if (!read_buffered_field(info, i, v.items[i], record, err)) return false;
            } else if (info.fields[i].presence == Presence::Required) {
                err = "invalid length " + std::to_string(i) + ", expected struct " +
                      std::string(info.name) + " with " + std::to_string(n) +
                      (n == 1 ? " element" : " elements");
                return false;
            }
        }
        if (count > n) {
            err = "invalid length " + std::to_string(count) + ", expected " + std::to_string(n) +
                  (n == 1 ? " element in sequence" : " elements in sequence");
            return false;
        }
        return true;
    }
    err = buffered_type_error(v, info.expected);
    return false;
}

// --- containers -------------------------------------------------------------

bool read_sequence(Reader& r, bool (*element)(Reader&, void*), void* ctx) {
    const Event* e = r.peek();
    if (e == nullptr) return false;
    const Mark start = e->mark;
    if (e->kind == EventKind::Void || e->is_empty_plain()) {
        r.advance();
        return true;
    }
    if (e->kind != EventKind::SeqStart) return r.fail_type(*e, "a sequence");
    if (!r.enter(start)) return false;
    r.advance();
    for (size_t i = 0;; ++i) {
        const Event* n = r.peek();
        if (n == nullptr) return false;
        if (n->kind == EventKind::SeqEnd) {
            r.advance();
            break;
        }
        r.push_index(i);
        bool ok = element(r, ctx);
        r.pop_path();
        if (!ok) {
            r.fill(start);
            return false;
        }
    }
    r.leave();
    return true;
}

bool read_mapping(Reader& r, bool (*entry)(Reader&, void*), void* ctx) {
    const Event* e = r.peek();
    if (e == nullptr) return false;
    const Mark start = e->mark;
    if (e->kind == EventKind::Void || e->is_empty_plain()) {
        r.advance();
        return true;
    }
    if (e->kind != EventKind::MapStart) return r.fail_type(*e, "a map");
    if (!r.enter(start)) return false;
    r.advance();
    for (;;) {
        const Event* n = r.peek();
        if (n == nullptr) return false;
        if (n->kind == EventKind::MapEnd) {
            r.advance();
            break;
        }
        if (!entry(r, ctx)) {
            r.fill(start);
            return false;
        }
    }
    r.leave();
    return true;
}

std::string describe_value(const Value& v) {
    switch (v.kind) {
        case Value::Null: return "unit value";
        case Value::Bool: return v.b ? "boolean `true`" : "boolean `false`";
        case Value::U64: return "integer `" + std::to_string(v.u) + "`";
        case Value::I64: return "integer `" + std::to_string(v.i) + "`";
        case Value::F64: return "floating point `" + fixed_float_text(v.f) + "`";
        case Value::Str: {
            std::string s = "string ";
            append_quoted_debug(s, v.s);
            return s;
        }
        case Value::Seq: return "sequence";
        case Value::Map: return "map";
        case Value::Tagged: return "enum";
    }
    return {};
}

std::string buffered_type_error(const Value& v, std::string_view expected) {
    return "invalid type: " + describe_value(v) + ", expected " + std::string(expected);
}

}  // namespace velmor
