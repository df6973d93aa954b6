// libyaml's event stream for the first document of a text.
//
// Events are pulled lazily, so a large document never sits in memory as a
// whole event list. The events of anchored nodes are recorded as they are
// parsed so that aliases can replay them; the reader may also pull ahead
// (to learn the document's size for the replay limit), in which case parsed
// events wait in a queue until the reader consumes them.
//
// No mapping or sequence may lie deeper than kMaxDepth levels, the root
// counted as the first: what is read stops far earlier (at 128 levels), but
// skipped values are parsed too, and parsing deep flow nesting costs libyaml
// time in proportion to the depth for every token.
//
// The events come from libyaml or from the fast path (fast_parser.hpp),
// which yields the same events at the same points of the text for the part
// of YAML it takes. Where it meets anything else, the source is handed over:
// it ends as if failed, and the document must be read again from the start
// with libyaml (read_document does so).
#pragma once

#include <yaml.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "velmor/models/mapping/collections.hpp"
#include "velmor/models/mapping/read_error.hpp"

namespace velmor {

enum class EventKind : uint8_t { Scalar, SeqStart, SeqEnd, MapStart, MapEnd, Alias, Void };
enum class Style : uint8_t { Plain, SingleQuoted, DoubleQuoted, Literal, Folded };
// Tags as libyaml resolves them: the four core-schema tags that constrain a
// scalar, any other non-local tag, and local tags (beginning with "!").
enum class Tag : uint8_t { None, Bool, Int, Float, Null, Other, Local };

struct Event {
    EventKind kind = EventKind::Void;
    Style style = Style::Plain;
    Tag tag = Tag::None;
    Mark mark;
    std::string_view text;      // scalar text
    std::string_view tag_text;  // the whole tag of a local tag, "!" included
    uint32_t anchor = 0;        // Alias: the anchor definition it denotes

    bool is_scalar() const { return kind == EventKind::Scalar; }
    bool is_plain() const { return kind == EventKind::Scalar && style == Style::Plain; }
    // A plain scalar with nothing in it: "key:" with no value.
    bool is_empty_plain() const { return is_plain() && text.empty(); }
};

class FastParser;

// Where an alias replay stands in the recorded events: the position of the
// next event, and the mark of the one before it (marks are recorded relative
// to the event before them, but for an anchored node's first event).
struct ReplayCursor {
    uint64_t pos = 0;
    Mark mark;
};

class EventSource {
public:
    enum class Engine : uint8_t { Libyaml, Fast };

    static constexpr uint32_t kMaxDepth = 1000;

    explicit EventSource(std::string_view text, Engine engine = Engine::Libyaml);
    ~EventSource();
    EventSource(const EventSource&) = delete;
    EventSource& operator=(const EventSource&) = delete;

    // The next unconsumed event of the document, or nullptr when there is
    // none: then error() holds the stored document error, or is empty for the
    // end of the document.
    const Event* front() {
        if (size_ != 0) return &queue_[head_ & (queue_.size() - 1)].event;
        return pull() ? &queue_[head_ & (queue_.size() - 1)].event : nullptr;
    }
    // Consumes the front event. Its texts stay valid until the next pop().
    void pop() {
        if (size_ == 0) return;
        if (has_retired_ && !fast_mode_) delete_retired();
        has_retired_ = true;
        head_ = (head_ + 1) & (queue_.size() - 1);
        --size_;
    }

    // The fast path met what it does not take: nothing more comes from this
    // source, and the document is to be read with libyaml.
    bool handed_over() const { return handed_over_; }

    // Parses ahead until the document holds at least `count` events or ends.
    void pull_ahead(uint64_t count);
    // Events of the document parsed so far (scalars, aliases, starts, ends).
    uint64_t event_count() const { return event_count_; }
    bool fully_parsed() const { return state_ != State::Live; }

    // The length of the text, which bounds what alias replays may cost.
    uint64_t text_size() const { return text_size_; }

    // The recorded events of anchored nodes, for alias replays: the cursor at
    // the first event of an anchor's node.
    ReplayCursor anchor_start(uint32_t anchor) const { return ReplayCursor{anchor_start_[anchor], Mark{}}; }
    // Decodes the recorded event at the cursor into `out` (its texts stay
    // valid as long as the source) and moves the cursor past it, parsing
    // ahead if the node is still open; false when the document ends first.
    bool replay(ReplayCursor& at, Event& out);

    const ReadError& error() const { return error_; }

    // After the root value: the stored error of the first document, or the
    // error of a second document following it; None when the text is done.
    ReadError finish();

private:
    enum class State : uint8_t { Live, DocumentEnd, Failed };
    struct Slot {
        yaml_event_t raw;
        Event event;
        std::string* owned;  // fast path: the built text of `event`
    };

    bool pull();
    bool pull_fast();
    bool pull_libyaml();
    void delete_retired();
    void hand_over();
    Slot& next_free_slot();
    void fail_with_parser_error();
    // Counts the levels a parsed event opens and closes; false (the source
    // failed) for a level past the limit.
    bool nest(const Event& e) {
        if (e.kind == EventKind::SeqStart || e.kind == EventKind::MapStart) {
            if (depth_ == kMaxDepth) return fail_too_deep(e.mark);
            ++depth_;
        } else if (e.kind == EventKind::SeqEnd || e.kind == EventKind::MapEnd) {
            --depth_;
        }
        return true;
    }
    bool fail_too_deep(const Mark& at);
    void record(const Event& e, bool anchored);

    yaml_parser_t parser_;
    std::unique_ptr<FastParser> fast_;
    bool fast_mode_ = false;
    bool handed_over_ = false;
    State state_ = State::Live;
    bool void_document_ = false;
    ReadError error_;
    uint64_t event_count_ = 0;
    uint64_t text_size_ = 0;

    // Parsed, unconsumed events: a ring (its size a power of two) that grows
    // only when pulling ahead. The slot just behind the head holds the last
    // consumed event until the next one is consumed.
    std::vector<Slot> queue_;
    size_t head_ = 0, size_ = 0;
    bool has_retired_ = false;

    uint32_t depth_ = 0;  // of the last event parsed

    // Anchored nodes.
    std::unordered_map<std::string, uint32_t, TableHash<std::string>> anchor_names_;
    std::vector<uint64_t> anchor_start_;
    std::vector<uint32_t> open_depths_;  // depths of anchored collections being recorded

    // The recorded events, encoded compactly (a few bytes an event besides
    // its texts): an anchor on a large node that no alias uses must not cost
    // many times the node's text. Records lie in blocks that never move, so
    // that replayed texts stay in place; a position is (block << 16) | offset.
    static constexpr size_t kBlockBits = 16;
    static constexpr size_t kBlock = size_t(1) << kBlockBits;
    static constexpr size_t kInlineText = 4096;  // longer texts get allocations of their own
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
    std::vector<uint32_t> block_used_;
    std::vector<std::unique_ptr<char[]>> long_texts_;
    Mark last_recorded_;
};

}  // namespace velmor
