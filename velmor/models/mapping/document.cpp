#include "velmor/models/mapping/document.hpp"

namespace velmor {

bool read_document(std::string_view text, bool (*read_root)(Reader&, void*), void* root,
                   std::string& error) {
    EventSource source(text);
    Reader reader(source);
    if (!read_root(reader, root)) {
        error = reader.err.display();
        return false;
    }
    ReadError rest = source.finish();
    if (rest) {
        error = rest.display();
        return false;
    }
    return true;
}

}  // namespace velmor
