#include "velmor/models/mapping/hashing.hpp"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace velmor {

namespace {

// Drawn once per thread, when the thread first needs a table key. Plain
// values, so that the thread-local storage needs no constructor.
struct ThreadKey {
    HashKey key;
    uint64_t tables = 0;  // keys handed out so far
    bool drawn = false;
};

thread_local ThreadKey thread_key;

HashKey draw_key() {
    unsigned char bytes[16];
    size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "the system's random source failed");
        }
        got += size_t(n);
    }
    HashKey k;
    std::memcpy(&k.k0, bytes, 8);
    std::memcpy(&k.k1, bytes + 8, 8);
    return k;
}

}  // namespace

HashKey new_table_key() {
    ThreadKey& t = thread_key;
    if (!t.drawn) {
        t.key = draw_key();
        t.drawn = true;
    }
    // Each table's key is the thread key's hash of the table's number, so
    // that knowing one table's key tells nothing of another's or of the
    // thread's.
    SipHasher h(t.key);
    h.write_u64(t.tables++);
    HashKey k;
    k.k0 = h.finish();
    h.write_u8(1);
    k.k1 = h.finish();
    return k;
}

}  // namespace velmor
