// How each kind of value is read and written: `Codec<T>` for every field
// type of the model. A codec offers
//   static bool read(Reader&, T&);                    // from the YAML events
//   static bool write(const T&, Writer&, const char* hint);
//   static constexpr const char* hint;                // the type hint of T
// and, for the types that occur inside buffered values,
//   static bool read_buffered(const Value&, T&, std::string& error);
//
// Records, enumerations and the model's own value types add their codecs in
// record.hpp, named_enum.hpp and their own headers.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "velmor/models/mapping/collections.hpp"
#include "velmor/models/mapping/reader.hpp"
#include "velmor/models/mapping/value.hpp"
#include "velmor/models/mapping/writer.hpp"

namespace velmor {

template <class T, class = void>
struct Codec;

// Whether T can be read from a buffered value.
template <class T>
concept BufferedReadable = requires(const Value& v, T& t, std::string& e) { Codec<T>::read_buffered(v, t, e); };

// "invalid type: {}, expected {}" for a buffered node.
std::string buffered_type_error(const Value& v, std::string_view expected);
// The unexpected part that describes a buffered node.
std::string describe_value(const Value& v);

// The container steps share these loops; `element` reads one element or one
// entry's value into the container.
bool read_sequence(Reader& r, bool (*element)(Reader&, void*), void* ctx);
// `key` reads the key text (with the path at "?"), `value` the value (with
// the path at the key); a non-scalar key is the key reader's concern.
bool read_mapping(Reader& r, bool (*entry)(Reader&, void*), void* ctx);

template <>
struct Codec<std::string> {
    static constexpr const char* hint = nullptr;
    static bool read(Reader& r, std::string& v) { return r.read_text(v); }
    static bool write(const std::string& v, Writer& w, const char*) { return w.str(v); }
    static bool read_buffered(const Value& b, std::string& v, std::string& err) {
        if (b.kind != Value::Str) {
            err = buffered_type_error(b, "a string");
            return false;
        }
        v = b.s;
        return true;
    }
};

template <>
struct Codec<bool> {
    static constexpr const char* hint = nullptr;
    static bool read(Reader& r, bool& v) { return r.read_bool(v); }
    static bool write(bool v, Writer& w, const char*) { return w.boolean(v); }
};

template <>
struct Codec<int32_t> {
    static constexpr const char* hint = nullptr;
    static bool read(Reader& r, int32_t& v) { return r.read_i32(v); }
    static bool write(int32_t v, Writer& w, const char*) { return w.i64(v); }
};

template <>
struct Codec<int64_t> {
    static constexpr const char* hint = nullptr;
    static bool read(Reader& r, int64_t& v) { return r.read_i64(v); }
    static bool write(int64_t v, Writer& w, const char*) { return w.i64(v); }
};

template <>
struct Codec<double> {
    static constexpr const char* hint = nullptr;
    static bool read(Reader& r, double& v) { return r.read_f64(v); }
    static bool write(double v, Writer& w, const char*) { return w.f64(v); }
};

// Unsigned integers occur only inside buffered values.
template <class U>
bool read_buffered_unsigned(const Value& b, U& v, std::string& err, const char* expected) {
    if (b.kind == Value::U64 && b.u <= std::numeric_limits<U>::max()) {
        v = U(b.u);
        return true;
    }
    if (b.kind == Value::U64 || b.kind == Value::I64) {
        err = "invalid value: integer `" + value_number_text(b) + "`, expected " + expected;
        return false;
    }
    err = buffered_type_error(b, expected);
    return false;
}

template <>
struct Codec<uint32_t> {
    static constexpr const char* hint = nullptr;
    static bool write(uint32_t v, Writer& w, const char*) { return w.u64(v); }
    static bool read_buffered(const Value& b, uint32_t& v, std::string& err) {
        return read_buffered_unsigned(b, v, err, "u32");
    }
};

template <>
struct Codec<uint64_t> {
    static constexpr const char* hint = nullptr;
    static bool write(uint64_t v, Writer& w, const char*) { return w.u64(v); }
    static bool read_buffered(const Value& b, uint64_t& v, std::string& err) {
        return read_buffered_unsigned(b, v, err, "u64");
    }
};

// An optional value: absent for an empty value, ~ and the null words.
template <class T>
struct Codec<std::optional<T>> {
    static constexpr const char* hint = nullptr;
    static bool read(Reader& r, std::optional<T>& v) {
        int absent = r.read_absent();
        if (absent < 0) return false;
        if (absent == 1) {
            v.reset();
            return true;
        }
        v.emplace();
        return Codec<T>::read(r, *v);
    }
    static bool write(const std::optional<T>& v, Writer& w, const char*) {
        if (!v) return w.null();
        return Codec<T>::write(*v, w, Codec<T>::hint);
    }
    static bool read_buffered(const Value& b, std::optional<T>& v, std::string& err)
        requires BufferedReadable<T>
    {
        if (b.kind == Value::Null) {
            v.reset();
            return true;
        }
        v.emplace();
        return Codec<T>::read_buffered(b, *v, err);
    }
};

template <class T>
struct Codec<std::vector<T>> {
    static constexpr const char* hint = nullptr;
    static bool read(Reader& r, std::vector<T>& v) {
        v.clear();  // a list read replaces a non-empty default, never extends it
        return read_sequence(
            r,
            [](Reader& rr, void* ctx) {
                auto& out = *static_cast<std::vector<T>*>(ctx);
                out.emplace_back();
                return Codec<T>::read(rr, out.back());
            },
            &v);
    }
    static bool write(const std::vector<T>& v, Writer& w, const char*) {
        if (!w.begin_seq(v.size())) return false;
        for (const T& e : v)
            if (!Codec<T>::write(e, w, nullptr)) return false;
        return w.end_seq();
    }
};

template <class T>
struct Codec<Set<T>> {
    static constexpr const char* hint = nullptr;
    static bool read(Reader& r, Set<T>& v) {
        return read_sequence(
            r,
            [](Reader& rr, void* ctx) {
                T e{};
                if (!Codec<T>::read(rr, e)) return false;
                static_cast<Set<T>*>(ctx)->insert(std::move(e));
                return true;
            },
            &v);
    }
    static bool write(const Set<T>& v, Writer& w, const char*) {
        if (!w.begin_seq(v.size())) return false;
        for (const T& e : v)
            if (!Codec<T>::write(e, w, nullptr)) return false;
        return w.end_seq();
    }
};

// Map keys are written as text: `KeyText<K>::text(key)`.
template <class K>
struct KeyText;
template <>
struct KeyText<std::string> {
    static const std::string& text(const std::string& k) { return k; }
};

template <class K, class V>
struct Codec<Map<K, V>> {
    static constexpr const char* hint = nullptr;
    struct Pending {
        Map<K, V>* map;
        K key{};
    };
    static bool read(Reader& r, Map<K, V>& m) {
        return read_mapping(
            r,
            [](Reader& rr, void* ctx) {
                auto& out = *static_cast<Map<K, V>*>(ctx);
                // The key's path is "?", the value's is the key's text.
                std::string key_text;
                rr.push_unknown_key();
                bool ok = rr.read_text(key_text);
                rr.pop_path();
                if (!ok) return false;
                K key{};
                if (!KeyCodec<K>::from_text(rr, key_text, key)) return false;
                V value{};
                rr.push_key(key_text);
                ok = Codec<V>::read(rr, value);
                rr.pop_path();
                if (!ok) return false;
                out.assign(std::move(key), std::move(value));
                return true;
            },
            &m);
    }
    static bool write(const Map<K, V>& m, Writer& w, const char*) {
        if (!w.begin_map(m.size(), nullptr)) return false;
        for (const auto& [k, v] : m)
            if (!w.key(KeyText<K>::text(k)) || !Codec<V>::write(v, w, nullptr)) return false;
        return w.end_map();
    }
    // A buffered map of strings to strings (an environment's variables).
    static bool read_buffered(const Value& b, Map<K, V>& m, std::string& err)
        requires BufferedReadable<K> && BufferedReadable<V>
    {
        if (b.kind != Value::Map) {
            err = buffered_type_error(b, "a map");
            return false;
        }
        for (size_t i = 0; i + 1 < b.items.size(); i += 2) {
            K k{};
            V v{};
            if (!Codec<K>::read_buffered(b.items[i], k, err) ||
                !Codec<V>::read_buffered(b.items[i + 1], v, err))
                return false;
            m.assign(std::move(k), std::move(v));
        }
        return true;
    }

    // Turns a key's text into the key type (identifiers parse it).
    template <class KK, class = void>
    struct KeyCodec {
        static bool from_text(Reader&, const std::string& text, KK& out) {
            out = text;
            return true;
        }
    };
    template <class KK>
    struct KeyCodec<KK, std::void_t<decltype(Codec<KK>::from_key_text)>> {
        static bool from_text(Reader& r, const std::string& text, KK& out) {
            return Codec<KK>::from_key_text(r, text, out);
        }
    };
};

}  // namespace velmor
