#include "velmor/models/mapping/reader.hpp"

#include <algorithm>
#include <limits>

namespace velmor {

bool Reader::source_failed() {
    if (src_.error()) {
        err = src_.error();
    } else {
        err = ReadError{};
        err.kind = ReadError::Kind::Eof;
    }
    return false;
}

bool Reader::within_replay_limit() {
    const uint64_t budget = std::max(kReplayBudgetFloor, src_.text_size() * kReplayBudgetPerByte);
    if (replay_cost_ > budget) {
        err = ReadError{};
        err.kind = ReadError::Kind::Repetition;
        return false;
    }
    if (replayed_ < replay_limit_) return true;
    // The limit is relative to the whole document: parse ahead to learn
    // whether the document is large enough to allow this many replays.
    src_.pull_ahead((replayed_ + 1 + kReplayFactor - 1) / kReplayFactor);
    replay_limit_ = src_.event_count() * kReplayFactor;
    if (replayed_ < replay_limit_) return true;
    err = ReadError{};
    err.kind = ReadError::Kind::Repetition;
    return false;
}

const Event* Reader::peek_raw() {
    if (!replays_.empty()) {
        if (!replayed_decoded_) {
            replayed_next_ = replays_.back().at;
            if (!src_.replay(replayed_next_, replayed_event_)) {
                source_failed();
                return nullptr;
            }
            replayed_decoded_ = true;
            replay_cost_ += kReplayEventCost;
            if (replayed_event_.kind == EventKind::Scalar)
                replay_cost_ += kReplayByteCost * replayed_event_.text.size();
        }
        if (!within_replay_limit()) return nullptr;
        return &replayed_event_;
    }
    const Event* e = src_.front();
    if (e == nullptr) source_failed();
    return e;
}

const Event* Reader::follow_aliases() {
    for (;;) {
        const Event* e = peek_raw();
        if (e == nullptr || e->kind != EventKind::Alias) return e;
        ReplayCursor start = src_.anchor_start(e->anchor);
        advance();
        replays_.push_back({start, 0});
    }
}

void Reader::advance_replay() {
    Replay& r = replays_.back();
    EventKind kind = replayed_event_.kind;
    r.at = replayed_next_;
    replayed_decoded_ = false;
    ++replayed_;
    if (kind == EventKind::SeqStart || kind == EventKind::MapStart) ++r.depth;
    else if (kind == EventKind::SeqEnd || kind == EventKind::MapEnd) --r.depth;
    if (r.depth == 0) replays_.pop_back();
}

bool Reader::skip() {
    uint64_t depth = 0;
    do {
        const Event* e = peek_raw();
        if (e == nullptr) return false;
        EventKind kind = e->kind;
        advance();
        if (kind == EventKind::SeqStart || kind == EventKind::MapStart) ++depth;
        else if (kind == EventKind::SeqEnd || kind == EventKind::MapEnd) --depth;
    } while (depth != 0);
    return true;
}

bool Reader::enter(const Mark& start) {
    if (depth_left_ == 0) {
        err = ReadError{};
        err.kind = ReadError::Kind::Recursion;
        err.mark = start;
        return false;
    }
    --depth_left_;
    return true;
}

std::string Reader::render_path() const {
    if (path_.empty()) return ".";
    std::string out;
    for (size_t i = 0; i < path_.size(); ++i) {
        const PathStep& s = path_[i];
        switch (s.kind) {
            case PathStep::Key:
                if (i > 0) out.push_back('.');
                append_shown_text(out, s.key);
                break;
            case PathStep::Unknown:
                if (i > 0) out.push_back('.');
                out.push_back('?');
                break;
            case PathStep::Index:
                if (i == 0) out.push_back('.');
                out.push_back('[');
                out += std::to_string(s.index);
                out.push_back(']');
                break;
        }
    }
    return out;
}

void Reader::fill_now(const Mark& start) {
    err.mark = start;
    err.path = render_path();
    err.filled = true;
}

bool Reader::fail(const Mark& at, std::string message) {
    err = ReadError{};
    err.kind = ReadError::Kind::Message;
    err.message = std::move(message);
    fill_now(at);
    return false;
}

bool Reader::fail_custom(std::string message) {
    err = ReadError{};
    err.kind = ReadError::Kind::Message;
    err.message = std::move(message);
    return false;
}

bool Reader::type_scalar(const Event& e, Typed& out, bool ignore_local_tag) {
    const char* expected = nullptr;
    switch (e.tag) {
        case Tag::Bool: {
            int b = bool_word(e.text);
            if (b >= 0) {
                out.kind = Typed::Bool;
                out.b = b == 1;
                return true;
            }
            expected = "a boolean";
            break;
        }
        case Tag::Int:
            if (parse_integer(e.text, out)) return true;
            expected = "an integer";
            break;
        case Tag::Float:
            if (parse_float(e.text, out.f)) {
                out.kind = Typed::F64;
                return true;
            }
            expected = "a float";
            break;
        case Tag::Null:
            if (is_null_tag_word(e.text)) {
                out.kind = Typed::Null;
                return true;
            }
            expected = "null";
            break;
        case Tag::Local:
            if (ignore_local_tag && e.style == Style::Plain) {
                out = type_plain(e.text);
                return true;
            }
            out.kind = Typed::Str;
            return true;
        case Tag::None:
            if (e.style == Style::Plain) {
                out = type_plain(e.text);
                return true;
            }
            out.kind = Typed::Str;
            return true;
        case Tag::Other:
            out.kind = Typed::Str;
            return true;
    }
    std::string msg = "invalid value: string ";
    append_quoted_debug(msg, e.text);
    msg += ", expected ";
    msg += expected;
    return fail(e.mark, std::move(msg));
}

bool Reader::fail_type(const Event& e, std::string_view expected) {
    std::string unexpected;
    switch (e.kind) {
        case EventKind::SeqStart: unexpected = "sequence"; break;
        case EventKind::MapStart: unexpected = "map"; break;
        case EventKind::Scalar: {
            Typed t;
            if (!type_scalar(e, t)) return false;
            unexpected = describe_typed(t, e.text);
            break;
        }
        default:
            err = ReadError{};
            err.kind = ReadError::Kind::Eof;
            return false;
    }
    std::string msg = "invalid type: ";
    msg += unexpected;
    msg += ", expected ";
    msg += expected;
    return fail(e.mark, std::move(msg));
}

bool Reader::read_text(std::string& out) {
    const Event* e = peek();
    if (e == nullptr) return false;
    if (e->kind == EventKind::Scalar) {
        out.assign(e->text);
        advance();
        return true;
    }
    return fail_type(*e, "a string");
}

bool Reader::read_bool(bool& out) {
    const Event* e = peek();
    if (e == nullptr) return false;
    if (e->kind == EventKind::Scalar &&
        (e->style == Style::Plain || (e->style == Style::Literal && e->tag == Tag::Bool))) {
        int b = bool_word(e->text);
        if (b >= 0) {
            out = b == 1;
            advance();
            return true;
        }
    }
    return fail_type(*e, "a boolean");
}

// An integer form within the 64-bit signed range, as the integer fields take it.
bool Reader::read_integer(const Event& e, int64_t& out, bool& fits) {
    fits = false;
    if (e.kind != EventKind::Scalar ||
        !(e.style == Style::Plain || (e.style == Style::Literal && e.tag == Tag::Int)))
        return false;
    Typed t;
    if (!parse_integer(e.text, t)) return false;
    if (t.kind == Typed::U64 && t.u <= uint64_t(std::numeric_limits<int64_t>::max())) {
        out = int64_t(t.u);
        fits = true;
    } else if (t.kind == Typed::I64) {
        out = t.i;
        fits = true;
    }
    return fits;
}

bool Reader::read_i64(int64_t& out) {
    const Event* e = peek();
    if (e == nullptr) return false;
    bool fits;
    if (read_integer(*e, out, fits)) {
        advance();
        return true;
    }
    return fail_type(*e, "i64");
}

bool Reader::read_i32(int32_t& out) {
    const Event* e = peek();
    if (e == nullptr) return false;
    int64_t v;
    bool fits;
    if (!read_integer(*e, v, fits)) return fail_type(*e, "i32");
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return fail(e->mark, "invalid value: integer `" + std::to_string(v) + "`, expected i32");
    out = int32_t(v);
    advance();
    return true;
}

bool Reader::read_f64(double& out) {
    const Event* e = peek();
    if (e == nullptr) return false;
    if (e->kind == EventKind::Scalar &&
        (e->style == Style::Plain || (e->style == Style::Literal && e->tag == Tag::Float)) &&
        parse_float(e->text, out, /*allow_leading_zero=*/true)) {
        advance();
        return true;
    }
    return fail_type(*e, "f64");
}

int Reader::read_absent() {
    const Event* e = peek();
    if (e == nullptr) return -1;
    if (e->kind == EventKind::Void) {
        advance();
        return 1;
    }
    if (e->is_plain()) {
        if (e->tag == Tag::None && is_null_word(e->text)) {
            advance();
            return 1;
        }
        if (e->tag == Tag::Null) {
            if (is_null_tag_word(e->text)) {
                advance();
                return 1;
            }
            std::string msg = "invalid value: string ";
            append_quoted_debug(msg, e->text);
            msg += ", expected null";
            fail_custom(std::move(msg));
            return -1;
        }
    }
    return 0;
}

}  // namespace velmor
