// Records: each model record declares its mapping once, in a specialisation
// of `Mapping<T>` next to the struct:
//
//   template <> struct Mapping<Issue> {
//       static constexpr std::string_view name = "Issue";
//       static constexpr bool ignore_unknown = false;   // optional, default false
//       static constexpr auto fields = std::tuple{
//           required<&Issue::timestamp>("timestamp"),
//           optional<&Issue::affected_path>("affected_path"),
//           defaulted<&Issue::labels>("labels"),
//       };
//   };
//
// A defaulted field's default is the struct member's own initial value. A
// field whose type has a special reading rule names its codec:
// `required<&Hash::algorithm, CanonicalAlgorithm>("algorithm")`.
//
// From that declaration the generic code here reads the record from YAML
// events and from buffered values, derives the texts of its errors, and
// writes it into any Writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "velmor/models/mapping/codec.hpp"

namespace velmor {

enum class Presence : uint8_t { Required, Optional, Defaulted };

template <class T>
struct Mapping;

struct UseTypeCodec {};

template <class P>
struct member_of;
template <class C, class T>
struct member_of<T C::*> {
    using owner = C;
    using type = T;
};
template <class P>
struct member_of<const P> : member_of<P> {};

template <auto Member, class C = UseTypeCodec>
struct Field {
    using owner = typename member_of<decltype(Member)>::owner;
    using type = typename member_of<decltype(Member)>::type;
    using codec = std::conditional_t<std::is_same_v<C, UseTypeCodec>, Codec<type>, C>;
    static constexpr auto member = Member;

    std::string_view key;
    Presence presence;
};

template <auto Member, class C = UseTypeCodec>
constexpr Field<Member, C> required(std::string_view key) {
    return {key, Presence::Required};
}
template <auto Member, class C = UseTypeCodec>
constexpr Field<Member, C> optional(std::string_view key) {
    return {key, Presence::Optional};
}
template <auto Member, class C = UseTypeCodec>
constexpr Field<Member, C> defaulted(std::string_view key) {
    return {key, Presence::Defaulted};
}

template <class T>
concept Record = requires {
    Mapping<T>::name;
    Mapping<T>::fields;
};

// A run: a record whose header (`Mapping<T>::header`, a `BaseRun` member) is
// flattened into its own mapping, read from the entries the run does not
// declare and written as the first entries of the run, which is written as
// a map.
template <class T>
concept Run = Record<T> && requires { Mapping<T>::header; };

// A record with a flattened part (`Mapping<T>::flatten`, a member whose type
// specialises `FlattenedPart`): every entry the record does not declare is
// kept, buffered, and handed to the part once the mapping has ended; the
// record is written as a map of its declared fields followed by the part's
// entries.
template <class T>
concept Flattened = Record<T> && requires { Mapping<T>::flatten; };

// The entries a record keeps: a run's for its header, a flattened record's for
// its flattened part.
template <class T>
concept KeepsEntries = Run<T> || Flattened<T>;

template <class T>
constexpr bool ignores_unknown() {
    if constexpr (requires { Mapping<T>::ignore_unknown; }) return Mapping<T>::ignore_unknown;
    else return false;
}

// --- the runtime description the generic reading loops work from ----------

// The entries of a record that it does not declare, kept (see KeepsEntries).
using KeptEntries = std::vector<std::pair<std::string, Value>>;

struct FieldInfo {
    std::string_view key;
    Presence presence;
    bool (*read)(Reader&, void* record);                                  // null: never read directly
    bool (*read_buffered)(const Value&, void* record, std::string& err);  // null: never buffered
};

struct RecordInfo {
    std::string_view name;
    std::string expected;  // "struct Name"
    std::string accepted;  // "one of `a`, `b`, `c`"
    bool ignore_unknown = false;
    std::vector<FieldInfo> fields;
    // Runs and flattened records: reads the header or the flattened part from
    // the kept entries.
    bool (*read_kept)(KeptEntries&, void* record, std::string& err) = nullptr;
    // Which undeclared keys are kept (null: all); the values of the others
    // are checked as if kept, and dropped.
    bool (*keeps)(std::string_view key) = nullptr;

    int find(std::string_view key) const {
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].key == key) return int(i);
        return -1;
    }
};

std::string accepted_keys_text(const std::vector<FieldInfo>& fields);

bool read_record(Reader& r, const RecordInfo& info, void* record);
bool read_record_buffered(const Value& v, const RecordInfo& info, void* record, std::string& err);

// Reads a run's header; specialised by the header type (`BaseRun`).
template <class H>
struct HeaderReader;

// The flattened part of a record, specialised by the part's type:
//   static bool read(KeptEntries&, P&, std::string& err);
//   static size_t entries(const P&);   // the number of entries it writes
//   static bool write(const P&, Writer&);
template <class P>
struct FlattenedPart;

template <class F>
bool read_field(Reader& r, void* record) {
    using Owner = typename F::owner;
    return F::codec::read(r, static_cast<Owner*>(record)->*F::member);
}

template <class F>
bool read_field_buffered(const Value& v, void* record, std::string& err) {
    using Owner = typename F::owner;
    return F::codec::read_buffered(v, static_cast<Owner*>(record)->*F::member, err);
}

// Records read only from buffered values (an environment) have fields
// without a direct reader, and most records are never buffered.
template <class F>
constexpr auto direct_reader() -> bool (*)(Reader&, void*) {
    if constexpr (requires(Reader& r, typename F::type& t) { F::codec::read(r, t); })
        return &read_field<F>;
    else
        return nullptr;
}

template <class F>
constexpr auto buffered_reader() -> bool (*)(const Value&, void*, std::string&) {
    if constexpr (requires(const Value& v, typename F::type& t, std::string& e) {
                      F::codec::read_buffered(v, t, e);
                  })
        return &read_field_buffered<F>;
    else
        return nullptr;
}

template <class T>
RecordInfo make_record_info() {
    using M = Mapping<T>;
    static_assert(std::tuple_size_v<std::decay_t<decltype(M::fields)>> <= 64,
                  "the reading loop tracks seen keys in 64 bits");
    RecordInfo info;
    info.name = M::name;
    info.expected = "struct " + std::string(M::name);
    info.ignore_unknown = ignores_unknown<T>();
    std::apply(
        [&](const auto&... f) {
            (info.fields.push_back(FieldInfo{f.key, f.presence, direct_reader<std::decay_t<decltype(f)>>(),
                                             buffered_reader<std::decay_t<decltype(f)>>()}),
             ...);
        },
        M::fields);
    info.accepted = accepted_keys_text(info.fields);
    if constexpr (Run<T>) {
        info.read_kept = [](KeptEntries& kept, void* record, std::string& err) {
            using H = typename member_of<decltype(Mapping<T>::header)>::type;
            return HeaderReader<H>::read(kept, static_cast<T*>(record)->*Mapping<T>::header, err);
        };
        info.keeps = [](std::string_view key) {
            using H = typename member_of<decltype(Mapping<T>::header)>::type;
            return HeaderReader<H>::keeps(key);
        };
    } else if constexpr (Flattened<T>) {
        info.read_kept = [](KeptEntries& kept, void* record, std::string& err) {
            using P = typename member_of<decltype(Mapping<T>::flatten)>::type;
            return FlattenedPart<P>::read(kept, static_cast<T*>(record)->*Mapping<T>::flatten, err);
        };
    }
    return info;
}

template <class T>
const RecordInfo& record_info() {
    static const RecordInfo info = make_record_info<T>();
    return info;
}

template <class T>
bool write_fields(const T& v, Writer& w, bool as_map) {
    return std::apply(
        [&](const auto&... f) {
            [[maybe_unused]] auto one = [&](const auto& fd) {
                using F = std::decay_t<decltype(fd)>;
                using C = typename F::codec;
                bool k = as_map ? w.key(fd.key) : w.field(fd.key);
                return k && C::write(v.*F::member, w, C::hint);
            };
            return (one(f) && ...);
        },
        Mapping<T>::fields);
}

// Writes a run's header entries; specialised by the header type.
template <class H>
struct HeaderWriter;

template <Record T>
struct Codec<T> {
    static constexpr const char* hint = Mapping<T>::name.data();

    static bool read(Reader& r, T& v) { return read_record(r, record_info<T>(), &v); }

    static bool write(const T& v, Writer& w, const char* given_hint) {
        constexpr size_t n = std::tuple_size_v<std::decay_t<decltype(Mapping<T>::fields)>>;
        if constexpr (Run<T>) {
            using H = typename member_of<decltype(Mapping<T>::header)>::type;
            if (!w.begin_map(HeaderWriter<H>::entries + n, given_hint)) return false;
            return HeaderWriter<H>::write(v.*Mapping<T>::header, w) && write_fields(v, w, true) &&
                   w.end_map();
        } else if constexpr (Flattened<T>) {
            using P = typename member_of<decltype(Mapping<T>::flatten)>::type;
            const P& part = v.*Mapping<T>::flatten;
            if (!w.begin_map(n + FlattenedPart<P>::entries(part), given_hint)) return false;
            return write_fields(v, w, true) && FlattenedPart<P>::write(part, w) && w.end_map();
        } else {
            if (!w.begin_record(Mapping<T>::name, n)) return false;
            return write_fields(v, w, false) && w.end_record();
        }
    }

    static bool read_buffered(const Value& b, T& v, std::string& err)
        requires(!KeepsEntries<T>)
    {
        return read_record_buffered(b, record_info<T>(), &v, err);
    }
};

}  // namespace velmor
