// The model's sets and maps: each element or key is held once, compared by
// its identity. Iteration follows insertion order: the first element of a
// set is kept over later equal ones, and a map keeps the value assigned last
// at the place of the key's first appearance.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmor {

// How elements and keys are compared. Specialise for records with an
// identity made of some of their fields.
template <class T, class = void>
struct Identity {
    static size_t hash(const T& v) { return std::hash<T>{}(v); }
    static bool equal(const T& a, const T& b) { return a == b; }
};

template <class T>
struct Identity<T, std::enable_if_t<std::is_enum_v<T>>> {
    static size_t hash(const T& v) { return size_t(v) * 0x9E3779B97F4A7C15ull; }
    static bool equal(const T& a, const T& b) { return a == b; }
};

// splitmix64's finaliser: a bijection that spreads every bit of its input
// over the whole word.
inline uint64_t mix_bits(uint64_t x) {
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Adds a field's hash to that of the fields before it. The standard hash of
// an integer is the integer itself, and an identity of a few small integers
// (graph indices, line numbers) must not collide: the running hash is mixed
// before the field is added, and the sum mixed again, so that two different
// sequences of fields, or the same fields in another order, meet only by
// chance.
inline size_t hash_combine(size_t seed, size_t h) {
    return size_t(mix_bits(mix_bits(uint64_t(seed) + 0x9E3779B97F4A7C15ull) + uint64_t(h)));
}

// Numbers compare as numbers (0.0 equals -0.0) and every NaN equals every
// other, so that a repeated element holding a NaN is still recognised.
template <>
struct Identity<double> {
    static size_t hash(double v) {
        if (v != v) return 0x7FF8000000000000ull;
        if (v == 0) return 0;
        return std::hash<double>{}(v);
    }
    static bool equal(double a, double b) { return a == b || (a != a && b != b); }
};

// An absent value equals only another absent one.
template <class T>
struct Identity<std::optional<T>> {
    static size_t hash(const std::optional<T>& v) { return v ? hash_combine(1, Identity<T>::hash(*v)) : 0; }
    static bool equal(const std::optional<T>& a, const std::optional<T>& b) {
        return a.has_value() == b.has_value() && (!a || Identity<T>::equal(*a, *b));
    }
};

// The identity of a record that is told apart by some of its fields alone:
//   template <> struct Identity<Package> : IdentityBy<&Package::id> {};
template <auto... Keys>
struct IdentityBy {
    template <class T>
    static size_t hash(const T& v) {
        size_t h = 0;
        ((h = hash_combine(h, Identity<std::remove_cvref_t<decltype(v.*Keys)>>::hash(v.*Keys))), ...);
        return h;
    }
    template <class T>
    static bool equal(const T& a, const T& b) {
        return (Identity<std::remove_cvref_t<decltype(a.*Keys)>>::equal(a.*Keys, b.*Keys) && ...);
    }
};

namespace detail {

// Open-addressing index over positions of a vector; small collections are
// searched linearly and get an index only once they grow.
class HashIndex {
public:
    static constexpr size_t kLinearLimit = 8;

    // Position of an element equal to the candidate, or npos.
    template <class HashAt, class EqualAt>
    size_t find(size_t count, size_t hash, HashAt&& hash_at, EqualAt&& equal_at) {
        if (count < kLinearLimit) {
            for (size_t i = 0; i < count; ++i)
                if (equal_at(i)) return i;
            return npos;
        }
        if (slots_.empty() || count * 2 > slots_.size()) rebuild(count, hash_at);
        size_t mask = slots_.size() - 1;
        for (size_t s = hash & mask;; s = (s + 1) & mask) {
            uint32_t v = slots_[s];
            if (v == 0) return npos;
            if (equal_at(v - 1)) return v - 1;
        }
    }

    // Records that position `index` (the last one) holds an element of `hash`.
    void added(size_t index, size_t hash) {
        if (slots_.empty()) return;
        size_t mask = slots_.size() - 1;
        size_t s = hash & mask;
        while (slots_[s] != 0) s = (s + 1) & mask;
        slots_[s] = uint32_t(index + 1);
    }

    static constexpr size_t npos = size_t(-1);

private:
    template <class HashAt>
    void rebuild(size_t count, HashAt& hash_at) {
        size_t cap = 16;
        while (cap < count * 4) cap <<= 1;
        slots_.assign(cap, 0);
        size_t mask = cap - 1;
        for (size_t i = 0; i < count; ++i) {
            size_t s = hash_at(i) & mask;
            while (slots_[s] != 0) s = (s + 1) & mask;
            slots_[s] = uint32_t(i + 1);
        }
    }

    std::vector<uint32_t> slots_;
};

}  // namespace detail

template <class T>
class Set {
public:
    using value_type = T;

    // Adds the element unless an equal one is held; false when it was dropped.
    bool insert(T&& v) {
        size_t h = Identity<T>::hash(v);
        size_t found = index_.find(
            items_.size(), h, [&](size_t i) { return Identity<T>::hash(items_[i]); },
            [&](size_t i) { return Identity<T>::equal(items_[i], v); });
        if (found != detail::HashIndex::npos) return false;
        items_.push_back(std::move(v));
        index_.added(items_.size() - 1, h);
        return true;
    }
    bool contains(const T& v) const {
        for (const T& e : items_)
            if (Identity<T>::equal(e, v)) return true;
        return false;
    }

    // Whether both hold equal elements, in whatever order. Elements of one set
    // are pairwise distinct, so finding each of ours in the other suffices.
    bool same_elements(const Set& o) const {
        if (items_.size() != o.items_.size()) return false;
        std::vector<std::pair<size_t, size_t>> theirs;  // (hash, position)
        theirs.reserve(o.items_.size());
        for (size_t i = 0; i < o.items_.size(); ++i) theirs.emplace_back(Identity<T>::hash(o.items_[i]), i);
        std::sort(theirs.begin(), theirs.end());
        for (const T& e : items_) {
            size_t h = Identity<T>::hash(e);
            auto it = std::lower_bound(theirs.begin(), theirs.end(), std::pair<size_t, size_t>(h, 0));
            bool found = false;
            for (; !found && it != theirs.end() && it->first == h; ++it)
                found = Identity<T>::equal(o.items_[it->second], e);
            if (!found) return false;
        }
        return true;
    }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    bool operator==(const Set& o) const { return items_ == o.items_; }

private:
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
        size_t h = Identity<K>::hash(k);
        size_t found = index_.find(
            entries_.size(), h, [&](size_t i) { return Identity<K>::hash(entries_[i].first); },
            [&](size_t i) { return Identity<K>::equal(entries_[i].first, k); });
        if (found != detail::HashIndex::npos) {
            entries_[found].second = std::move(v);
            return;
        }
        entries_.emplace_back(std::move(k), std::move(v));
        index_.added(entries_.size() - 1, h);
    }
    const V* find(const K& k) const {
        for (const auto& e : entries_)
            if (Identity<K>::equal(e.first, k)) return &e.second;
        return nullptr;
    }

    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    bool operator==(const Map& o) const { return entries_ == o.entries_; }

private:
    std::vector<std::pair<K, V>> entries_;
    detail::HashIndex index_;
};

}  // namespace velmor
