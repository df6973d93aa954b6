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
    std::string msg = "unknown field `";
    append_shown_text(msg, key);
    msg += "`, ";
    if (info.fields.empty()) msg += "there are no fields";
    else msg += "expected " + info.accepted;
    return r.fail(at, std::move(msg));
}

// One entry of a record's mapping.
static bool read_entry(Reader& r, const RecordInfo& info, void* record, const Mark& start, uint64_t& seen,
                       KeptEntries* kept) {
    const Event* k = r.peek();
    if (k == nullptr) return false;
    if (k->kind != EventKind::Scalar) return r.fail_type(*k, "field identifier");
    int idx = info.find(k->text);
    if (idx < 0) {
        if (kept != nullptr) {
            // A run keeps the entries of its header, buffered; a flattened
            // record every other entry, for its flattened part. The entries
            // a run drops are checked all the same.
            std::string key(k->text);
            r.advance();
            r.push_key(key);
            Value v;
            const bool keep = info.keeps == nullptr || info.keeps(key);
            const bool ok = keep ? read_value(r, v, ValueMode::Buffered) : check_value(r, ValueMode::Buffered);
            r.pop_path();
            if (ok && keep) kept->emplace_back(std::move(key), std::move(v));
            return ok;
        }
        if (!info.ignore_unknown) return unknown_key(r, info, k->mark, k->text);
        r.advance();
        return r.skip();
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
    return ok;
}

bool read_record(Reader& r, const RecordInfo& info, void* record) {
    const Event* e = r.peek();
    if (e == nullptr) return false;
    const Mark start = e->mark;
    uint64_t seen = 0;
    KeptEntries kept;
    KeptEntries* keep = info.read_kept != nullptr ? &kept : nullptr;
    if (e->kind == EventKind::MapStart) {
        if (!r.read_entries(start, [&] { return read_entry(r, info, record, start, seen, keep); })) return false;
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
        if (!info.read_kept(kept, record, err)) return r.fail(start, std::move(err));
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

// The start of a list, set or map: -1 on error, 0 for nothing after the
// key's colon (an empty collection, consumed), 1 for a collection to read.
static int collection_start(Reader& r, EventKind kind, const char* expected, Mark& start) {
    const Event* e = r.peek();
    if (e == nullptr) return -1;
    start = e->mark;
    if (e->kind == EventKind::Void || e->is_empty_plain()) {
        r.advance();
        return 0;
    }
    if (e->kind != kind) {
        r.fail_type(*e, expected);
        return -1;
    }
    return 1;
}

bool read_sequence(Reader& r, bool (*element)(Reader&, void*), void* ctx) {
    Mark start;
    int found = collection_start(r, EventKind::SeqStart, "a sequence", start);
    if (found <= 0) return found == 0;
    return r.read_elements(start, [&] { return element(r, ctx); });
}

bool read_mapping(Reader& r, bool (*entry)(Reader&, void*), void* ctx) {
    Mark start;
    int found = collection_start(r, EventKind::MapStart, "a map", start);
    if (found <= 0) return found == 0;
    return r.read_entries(start, [&] { return entry(r, ctx); });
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
