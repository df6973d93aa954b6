// libFuzzer target: the fast path against libyaml. For every input the fast
// path either yields libyaml's exact event stream, event by event (kind,
// style, tag, anchor, text and mark), and the same end of the stream, or it
// hands over; it never yields an event that libyaml would not yield at that
// point, since reading may stop at any event and report what it found there.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "velmor/models/mapping/event_source.hpp"

namespace {

using velmor::Event;
using velmor::EventSource;

[[noreturn]] void fault(const char* what, std::string_view text, size_t index) {
    std::fprintf(stderr, "velmor fuzz: %s (event %zu)\n%.*s\n", what, index, int(text.size()), text.data());
    std::abort();
}

bool same(const Event& a, const Event& b) {
    return a.kind == b.kind && a.style == b.style && a.tag == b.tag && a.mark.index == b.mark.index &&
           a.mark.line == b.mark.line && a.mark.column == b.mark.column && a.text == b.text &&
           a.tag_text == b.tag_text && a.anchor == b.anchor;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    EventSource fast(text, EventSource::Engine::Fast);
    EventSource reference(text, EventSource::Engine::Libyaml);
    for (size_t i = 0;; ++i) {
        const Event* f = fast.front();
        if (fast.handed_over()) return 0;
        const Event* r = reference.front();
        if (f == nullptr) {
            if (r != nullptr) fault("the fast path ends the document before libyaml", text, i);
            // Both end the document, or both stop at the same nesting too deep.
            const velmor::ReadError& fe = fast.error();
            const velmor::ReadError& re = reference.error();
            if (fe.kind != re.kind || fe.mark.index != re.mark.index)
                fault("the fast path ends a document otherwise than libyaml", text, i);
            break;
        }
        if (r == nullptr) fault("the fast path yields an event where libyaml yields none", text, i);
        if (!same(*f, *r)) fault("the fast path yields another event than libyaml", text, i);
        fast.pop();
        reference.pop();
    }
    velmor::ReadError f = fast.finish();
    if (fast.handed_over()) return 0;
    velmor::ReadError r = reference.finish();
    if (f.kind != r.kind) fault("the fast path ends the stream otherwise than libyaml", text, size_t(-1));
    return 0;
}
