// The entry of the YAML front end: one document root read from a text.
#pragma once

#include <string>
#include <string_view>

#include "velmor/models/mapping/record.hpp"

namespace velmor {

// Reads the first and only document of `text` with `read_root`, then checks
// the rest of the stream. On failure `error` holds the displayed error.
// `reset_root` makes the root as new again, for a second reading.
bool read_document(std::string_view text, bool (*read_root)(Reader&, void*), void (*reset_root)(void*),
                   void* root, std::string& error);

template <class Root>
bool read_document(std::string_view text, Root& root, std::string& error) {
    return read_document(
        text, [](Reader& r, void* out) { return Codec<Root>::read(r, *static_cast<Root*>(out)); },
        [](void* out) { *static_cast<Root*>(out) = Root{}; }, &root, error);
}

}  // namespace velmor
