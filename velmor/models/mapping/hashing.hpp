// Keyed hashing for the model's hash tables. A document may be written by
// anyone, and with a fixed hash its author could choose keys that all land
// on one run of a table, making each insertion cost the whole table. Every
// table therefore hashes with SipHash-1-3 under a secret key of its own,
// derived from a key that each thread draws from the system's random source.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace velmor {

struct HashKey {
    uint64_t k0 = 0;
    uint64_t k1 = 0;
};

// A fresh key for a new table: each call of a thread gives another one.
// Throws std::system_error when the system's random source fails.
HashKey new_table_key();

// SipHash-1-3 of a stream of bytes: the hash of the concatenation of all
// writes, however they are split.
class SipHasher {
public:
    explicit SipHasher(const HashKey& key)
        : key_(key),
          v0_(key.k0 ^ 0x736f6d6570736575ull),
          v1_(key.k1 ^ 0x646f72616e646f6dull),
          v2_(key.k0 ^ 0x6c7967656e657261ull),
          v3_(key.k1 ^ 0x7465646279746573ull) {}

    void write(const void* data, size_t n) {
        auto p = static_cast<const unsigned char*>(data);
        length_ += n;
        if (pending_ != 0) {
            size_t room = 8 - pending_;
            if (n < room) {
                tail_ |= load(p, n) << (8 * pending_);
                pending_ += n;
                return;
            }
            compress(tail_ | load(p, room) << (8 * pending_));
            p += room;
            n -= room;
        }
        for (; n >= 8; p += 8, n -= 8) compress(load(p, 8));
        tail_ = load(p, n);
        pending_ = n;
    }

    void write_u64(uint64_t v) {
        length_ += 8;
        if (pending_ == 0) {
            compress(v);
        } else {
            compress(tail_ | v << (8 * pending_));
            tail_ = v >> (64 - 8 * pending_);
        }
    }

    void write_u8(uint8_t v) {
        length_ += 1;
        tail_ |= uint64_t(v) << (8 * pending_);
        if (++pending_ == 8) {
            compress(tail_);
            tail_ = 0;
            pending_ = 0;
        }
    }

    // Prefixed with its length, so that no text written whole is a prefix of
    // another: ("ab", "c") and ("a", "bc") hash apart.
    void write_text(std::string_view s) {
        write_u64(s.size());
        write(s.data(), s.size());
    }

    uint64_t finish() const {
        uint64_t v0 = v0_, v1 = v1_, v2 = v2_, v3 = v3_;
        uint64_t last = tail_ | uint64_t(length_) << 56;
        v3 ^= last;
        round(v0, v1, v2, v3);
        v0 ^= last;
        v2 ^= 0xff;
        round(v0, v1, v2, v3);
        round(v0, v1, v2, v3);
        round(v0, v1, v2, v3);
        return v0 ^ v1 ^ v2 ^ v3;
    }

    // The key this hasher was made with, for hashes nested inside one value.
    const HashKey& key() const { return key_; }

private:
    static void round(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3) {
        v0 += v1;
        v1 = std::rotl(v1, 13);
        v1 ^= v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16);
        v3 ^= v2;
        v0 += v3;
        v3 = std::rotl(v3, 21);
        v3 ^= v0;
        v2 += v1;
        v1 = std::rotl(v1, 17);
        v1 ^= v2;
        v2 = std::rotl(v2, 32);
    }

    void compress(uint64_t m) {
        v3_ ^= m;
        round(v0_, v1_, v2_, v3_);
        v0_ ^= m;
    }

    // Up to 8 bytes as a little-endian word.
    static uint64_t load(const unsigned char* p, size_t n) {
        uint64_t v = 0;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&v, p, n);
        } else {
            for (size_t i = 0; i < n; ++i) v |= uint64_t(p[i]) << (8 * i);
        }
        return v;
    }

    HashKey key_;
    uint64_t v0_, v1_, v2_, v3_;
    uint64_t tail_ = 0;    // the bytes of an unfinished word
    size_t pending_ = 0;   // how many
    uint64_t length_ = 0;  // bytes written in all
};

// SipHash-1-3 of a byte string under a table's key.
inline uint64_t hash_bytes(const HashKey& key, std::string_view bytes) {
    SipHasher h(key);
    h.write(bytes.data(), bytes.size());
    return h.finish();
}

}  // namespace velmor
