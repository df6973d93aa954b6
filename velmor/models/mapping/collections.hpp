// The model's sets and maps: each element or key is held once, compared by
// its identity. Iteration follows insertion order: the first element of a
// set is kept over later equal ones, and a map keeps the value assigned last
// at the place of the key's first appearance.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "velmor/models/mapping/hashing.hpp"

namespace velmor {

// How elements and keys are compared: `hash` writes what tells a value apart
// into a table's hasher, `equal` compares two values. Specialise for records
// with an identity made of some of their fields.
template <class T, class = void>
struct Identity;

// Texts byte for byte.
template <class T>
struct Identity<T, std::enable_if_t<std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>>> {
    static void hash(SipHasher& h, std::string_view v) { h.write_text(v); }
    static bool equal(const T& a, const T& b) { return a == b; }
};

// Integers and enumerations by their value.
template <class T>
struct Identity<T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>>> {
    static void hash(SipHasher& h, T v) {
        if constexpr (std::is_enum_v<T>)
            h.write_u64(uint64_t(std::underlying_type_t<T>(v)));
        else
            h.write_u64(uint64_t(v));
    }
    static bool equal(T a, T b) { return a == b; }
};

// Numbers compare as numbers (0.0 equals -0.0) and every NaN equals every
// other, so that a repeated element holding a NaN is still recognised.
template <>
struct Identity<double> {
    static void hash(SipHasher& h, double v) {
        h.write_u64(v != v ? 0x7FF8000000000000ull : v == 0 ? 0 : std::bit_cast<uint64_t>(v));
    }
    static bool equal(double a, double b) { return a == b || (a != a && b != b); }
};

// An absent value equals only another absent one.
template <class T>
struct Identity<std::optional<T>> {
    static void hash(SipHasher& h, const std::optional<T>& v) {
        h.write_u8(v.has_value());
        if (v) Identity<T>::hash(h, *v);
    }
    static bool equal(const std::optional<T>& a, const std::optional<T>& b) {
        return a.has_value() == b.has_value() && (!a || Identity<T>::equal(*a, *b));
    }
};

// The identity of a record that is told apart by some of its fields alone:
//   template <> struct Identity<Package> : IdentityBy<&Package::id> {};
template <auto... Keys>
struct IdentityBy {
    template <class T>
    static void hash(SipHasher& h, const T& v) {
        (Identity<std::remove_cvref_t<decltype(v.*Keys)>>::hash(h, v.*Keys), ...);
    }
    template <class T>
    static bool equal(const T& a, const T& b) {
        return (Identity<std::remove_cvref_t<decltype(a.*Keys)>>::equal(a.*Keys, b.*Keys) && ...);
    }
};

// A value's hash under a table's key.
template <class T>
uint64_t hash_of(const HashKey& key, const T& v) {
    SipHasher h(key);
    Identity<T>::hash(h, v);
    return h.finish();
}

// A hash function object for the standard library's unordered containers,
// each container with a key of its own:
//   std::unordered_set<std::string_view, TableHash<std::string_view>>
template <class T>
struct TableHash {
    HashKey key = new_table_key();
    size_t operator()(const T& v) const { return size_t(hash_of(key, v)); }
};

namespace detail {

// Open-addressing index over the positions of a vector. Small collections
// are searched linearly and hash nothing; one that grows past them gets an
// index, with a key of its own, at the first insertion that needs it. Each
// slot holds a position and 32 bits of its element's hash: a probe compares
// elements only where those bits agree, and a larger index is laid out from
// the slots alone, without hashing the elements again. A copy keeps the
// original's key along with its slots.
class HashIndex {
public:
    static constexpr size_t kLinearLimit = 8;
    static constexpr size_t npos = size_t(-1);

    HashIndex() = default;
    HashIndex(const HashIndex& o) : table_(o.table_ ? std::make_unique<Table>(*o.table_) : nullptr) {}
    HashIndex& operator=(const HashIndex& o) {
        if (this != &o) table_ = o.table_ ? std::make_unique<Table>(*o.table_) : nullptr;
        return *this;
    }
    HashIndex(HashIndex&&) noexcept = default;
    HashIndex& operator=(HashIndex&&) noexcept = default;

    // Position of the key equal to `k` among the `count` that `key_at(i)`
    // gives, or npos. When the index is in use, `h` is set to k's hash.
    template <class K, class KeyAt>
    size_t find(size_t count, const K& k, KeyAt&& key_at, uint64_t& h) const {
        if (!table_) {
            for (size_t i = 0; i < count; ++i)
                if (Identity<K>::equal(key_at(i), k)) return i;
            return npos;
        }
        h = hash_of(table_->key, k);
        const std::vector<uint64_t>& slots = table_->slots;
        size_t mask = slots.size() - 1;
        for (size_t s = uint32_t(h) & mask;; s = (s + 1) & mask) {
            uint64_t slot = slots[s];
            if (slot == 0) return npos;
            if (uint32_t(slot >> 32) == uint32_t(h) && Identity<K>::equal(key_at(uint32_t(slot) - 1), k))
                return uint32_t(slot) - 1;
        }
    }

    // The same ahead of adding `k` as the next key: a collection that has
    // grown past linear search gets its index first.
    template <class K, class KeyAt>
    size_t find_for_insert(size_t count, const K& k, KeyAt&& key_at, uint64_t& h) {
        if (!table_ && count >= kLinearLimit) {
            auto t = std::make_unique<Table>();
            t->key = new_table_key();
            t->slots.assign(capacity_for(count), 0);
            for (size_t i = 0; i < count; ++i) place(t->slots, i, hash_of(t->key, key_at(i)));
            table_ = std::move(t);
        }
        return find(count, k, key_at, h);
    }

    // Makes room for `count` keys; done before the collection grows, so that
    // a failed allocation leaves both as they were.
    void reserve(size_t count) {
        if (!table_ || count * 2 <= table_->slots.size()) return;
        std::vector<uint64_t> slots(capacity_for(count), 0);
        for (uint64_t slot : table_->slots)
            if (slot != 0) place(slots, uint32_t(slot) - 1, slot >> 32);
        table_->slots = std::move(slots);
    }

    // Records that position `index` holds a key of hash `h` (as `find` set it).
    void added(size_t index, uint64_t h) {
        if (table_) place(table_->slots, index, h);
    }

private:
    struct Table {
        HashKey key;
        std::vector<uint64_t> slots;  // hash bits << 32 | position + 1; 0 is free
    };

    static size_t capacity_for(size_t count) {
        size_t cap = 16;
        while (cap < count * 4) cap <<= 1;
        return cap;
    }
    static void place(std::vector<uint64_t>& slots, size_t index, uint64_t h) {
        size_t mask = slots.size() - 1;
        size_t s = uint32_t(h) & mask;
        while (slots[s] != 0) s = (s + 1) & mask;
        slots[s] = uint64_t(uint32_t(h)) << 32 | uint32_t(index + 1);
    }

    std::unique_ptr<Table> table_;
};

}  // namespace detail

template <class T>
class Set {
public:
    using value_type = T;

    // Adds the element unless an equal one is held; false when it was dropped.
    bool insert(T&& v) {
        uint64_t h = 0;
        if (index_.find_for_insert(items_.size(), v, item_at(), h) != detail::HashIndex::npos) return false;
        index_.reserve(items_.size() + 1);
        items_.push_back(std::move(v));
        index_.added(items_.size() - 1, h);
        return true;
    }
    bool contains(const T& v) const {
        uint64_t h = 0;
        return index_.find(items_.size(), v, item_at(), h) != detail::HashIndex::npos;
    }

    // Whether both hold equal elements, in whatever order. Elements of one set
    // are pairwise distinct, so finding each of ours in the other suffices;
    // ours are hashed under the other's key.
    bool same_elements(const Set& o) const {
        if (items_.size() != o.items_.size()) return false;
        for (const T& e : items_)
            if (!o.contains(e)) return false;
        return true;
    }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    bool operator==(const Set& o) const { return items_ == o.items_; }

private:
    auto item_at() const {
        return [this](size_t i) -> const T& { return items_[i]; };
    }

    std::vector<T> items_;
    detail::HashIndex index_;
};

template <class K, class V>
class Map {
public:
    using key_type = K;
    using mapped_type = V;

    // A repeated key keeps the value assigned last.
    void assign(K&& k, V&& v) {
        uint64_t h = 0;
        size_t found = index_.find_for_insert(entries_.size(), k, key_at(), h);
        if (found != detail::HashIndex::npos) {
            entries_[found].second = std::move(v);
            return;
        }
        index_.reserve(entries_.size() + 1);
        entries_.emplace_back(std::move(k), std::move(v));
        index_.added(entries_.size() - 1, h);
    }
    const V* find(const K& k) const {
        uint64_t h = 0;
        size_t found = index_.find(entries_.size(), k, key_at(), h);
        return found == detail::HashIndex::npos ? nullptr : &entries_[found].second;
    }

    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    bool operator==(const Map& o) const { return entries_ == o.entries_; }

private:
    auto key_at() const {
        return [this](size_t i) -> const K& { return entries_[i].first; };
    }

    std::vector<std::pair<K, V>> entries_;
    detail::HashIndex index_;
};

}  // namespace velmor
