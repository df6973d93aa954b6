// The YAML front end's reader: a cursor over one document's events that
// follows aliases, tracks the path and nesting of the value being read, and
// offers the reading steps of the field kinds (text, boolean, numbers, the
// optional rule). Records, collections and model types build on it.
//
// Errors are values: a failing step returns false and leaves the error in
// `err`. A message error is positioned once, by the first enclosing step that
// fills it on the way out (see fill()).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "velmor/models/mapping/event_source.hpp"
#include "velmor/models/mapping/read_error.hpp"
#include "velmor/models/mapping/scalar.hpp"

namespace velmor {

class Reader {
public:
    static constexpr uint32_t kMaxDepth = 128;
    // Alias replays are bounded twice: in events, by a multiple of the
    // document's own events, and in what they cost, by a budget proportional
    // to the text with a floor. Each replayed event costs about what a value
    // read from it may take (a buffered node, a JSON node, a Python object),
    // and each byte of replayed scalar text what its copies and its escaped
    // form in an error text may take.
    static constexpr uint64_t kReplayFactor = 100;
    static constexpr uint64_t kReplayEventCost = 64;
    static constexpr uint64_t kReplayByteCost = 8;
    static constexpr uint64_t kReplayBudgetFloor = uint64_t(32) << 20;
    static constexpr uint64_t kReplayBudgetPerByte = 4;

    explicit Reader(EventSource& source) : src_(source) {}

    // --- the cursor -----------------------------------------------------
    // The next node's first event, following an alias to the events of its
    // anchored node. The event (not its text) is valid until the next call.
    const Event* peek() {
        if (replays_.empty()) {
            const Event* e = src_.front();
            if (e != nullptr && e->kind != EventKind::Alias) return e;
        }
        return follow_aliases();
    }
    // The next event as it stands, aliases included.
    const Event* peek_raw();
    // Consumes the event returned by the last peek. Its text stays valid
    // until the next advance().
    void advance() {
        if (replays_.empty()) src_.pop();
        else advance_replay();
    }
    // Consumes one whole node without following aliases inside it.
    bool skip();

    // --- nesting ----------------------------------------------------------
    bool enter(const Mark& start);
    void leave() { ++depth_left_; }

    // --- collections --------------------------------------------------------
    // The content of the sequence or mapping whose start event (at `start`)
    // was just peeked: takes one level of nesting, consumes the start, then
    // calls `element()` for each element (with its index in the path) or
    // `entry()` for each entry until the end event. An unpositioned error
    // from inside is positioned at the collection's start.
    template <class F>
    bool read_elements(const Mark& start, F&& element) {
        if (!enter(start)) return false;
        advance();
        for (size_t i = 0;; ++i) {
            const Event* n = peek();
            if (n == nullptr) return false;
            if (n->kind == EventKind::SeqEnd) break;
            push_index(i);
            bool ok = element();
            pop_path();
            if (!ok) {
                fill(start);
                return false;
            }
        }
        advance();
        leave();
        return true;
    }
    template <class F>
    bool read_entries(const Mark& start, F&& entry) {
        if (!enter(start)) return false;
        advance();
        for (;;) {
            const Event* n = peek();
            if (n == nullptr) return false;
            if (n->kind == EventKind::MapEnd) break;
            if (!entry()) {
                fill(start);
                return false;
            }
        }
        advance();
        leave();
        return true;
    }

    // --- path -------------------------------------------------------------
    void push_key(std::string_view key) { path_.push_back({PathStep::Key, key, 0}); }
    void push_index(size_t index) { path_.push_back({PathStep::Index, {}, index}); }
    void push_unknown_key() { path_.push_back({PathStep::Unknown, {}, 0}); }
    void pop_path() { path_.pop_back(); }
    std::string render_path() const;

    // --- errors -----------------------------------------------------------
    ReadError err;
    // A message positioned now, at `at`, with the current path.
    bool fail(const Mark& at, std::string message);
    // A message positioned later by the nearest enclosing record, map, list
    // or set: the errors of a model type's own rule.
    bool fail_custom(std::string message);
    // Positions an unpositioned message at `start` with the current path.
    void fill(const Mark& start) {
        if (err.kind == ReadError::Kind::Message && !err.filled) fill_now(start);
    }
    // "invalid type: {}, expected {}" for the node at `e`; an invalid scalar
    // under a core tag gives that tag's "invalid value" error instead.
    bool fail_type(const Event& e, std::string_view expected);

    // Types a scalar node by the plain-scalar rules (checking core tags);
    // `ignore_local_tag` reads a locally tagged node as if it had no tag.
    bool type_scalar(const Event& e, Typed& out, bool ignore_local_tag = true);

    // --- field kinds ------------------------------------------------------
    bool read_text(std::string& out);
    bool read_bool(bool& out);
    bool read_i32(int32_t& out);
    bool read_i64(int64_t& out);
    bool read_f64(double& out);
    // The optional rule: 1 when the next node reads as absent (and is
    // consumed), 0 when it is present (nothing consumed), -1 on error.
    int read_absent();

private:
    struct PathStep {
        enum Kind : uint8_t { Key, Index, Unknown } kind;
        std::string_view key;
        size_t index;
    };
    struct Replay {
        ReplayCursor at;  // the next event
        uint32_t depth;
    };

    const Event* follow_aliases();
    void advance_replay();
    void fill_now(const Mark& start);
    bool source_failed();
    bool within_replay_limit();
    bool read_integer(const Event& e, int64_t& out, bool& fits);

    EventSource& src_;
    std::vector<Replay> replays_;
    // The replayed event at the front, decoded once, and where the replay
    // stands after it.
    Event replayed_event_;
    bool replayed_decoded_ = false;
    ReplayCursor replayed_next_;
    uint64_t replayed_ = 0;     // events consumed through aliases
    uint64_t replay_limit_ = 0;
    uint64_t replay_cost_ = 0;  // of the events decoded for replay
    uint32_t depth_left_ = kMaxDepth;
    std::vector<PathStep> path_;
};

}  // namespace velmor
