#include "velmor/models/mapping/document.hpp"

#include "velmor/models/mapping/fast_parser.hpp"

namespace velmor {

namespace {

enum class Outcome { Read, Failed, HandedOver };

Outcome read_with(EventSource::Engine engine, std::string_view text, bool (*read_root)(Reader&, void*),
                  void* root, std::string& error) {
    EventSource source(text, engine);
    Reader reader(source);
    const bool ok = read_root(reader, root);
    if (source.handed_over()) return Outcome::HandedOver;
    if (!ok) {
        error = reader.err.display();
        return Outcome::Failed;
    }
    ReadError rest = source.finish();
    if (source.handed_over()) return Outcome::HandedOver;
    if (rest) {
        error = rest.display();
        return Outcome::Failed;
    }
    return Outcome::Read;
}

}  // namespace

bool read_document(std::string_view text, bool (*read_root)(Reader&, void*), void (*reset_root)(void*),
                   void* root, std::string& error) {
    if (fast_path_enabled()) {
        // Up to where the fast path hands over, it has yielded libyaml's own
        // events; the whole document is then read again with libyaml, from
        // a fresh root, so that nothing of the first attempt shows.
        Outcome o = read_with(EventSource::Engine::Fast, text, read_root, root, error);
        if (o != Outcome::HandedOver) return o == Outcome::Read;
        reset_root(root);
    }
    return read_with(EventSource::Engine::Libyaml, text, read_root, root, error) == Outcome::Read;
}

}  // namespace velmor
