#include "velmor/models/mapping/event_source.hpp"

#include <cstring>

#include "velmor/models/mapping/fast_parser.hpp"

namespace velmor {

namespace {

Mark to_mark(const yaml_mark_t& m) {
    return Mark{uint64_t(m.index), uint32_t(m.line), uint32_t(m.column)};
}

Tag classify_tag(const yaml_char_t* tag, std::string_view& local) {
    if (tag == nullptr) return Tag::None;
    std::string_view t(reinterpret_cast<const char*>(tag));
    if (!t.empty() && t[0] == '!') {
        local = t;
        return Tag::Local;
    }
    constexpr std::string_view core = "tag:yaml.org,2002:";
    if (t.substr(0, core.size()) == core) {
        std::string_view name = t.substr(core.size());
        if (name == "bool") return Tag::Bool;
        if (name == "int") return Tag::Int;
        if (name == "float") return Tag::Float;
        if (name == "null") return Tag::Null;
    }
    return Tag::Other;
}

Style to_style(yaml_scalar_style_t s) {
    switch (s) {
        case YAML_SINGLE_QUOTED_SCALAR_STYLE: return Style::SingleQuoted;
        case YAML_DOUBLE_QUOTED_SCALAR_STYLE: return Style::DoubleQuoted;
        case YAML_LITERAL_SCALAR_STYLE: return Style::Literal;
        case YAML_FOLDED_SCALAR_STYLE: return Style::Folded;
        default: return Style::Plain;
    }
}

}  // namespace

EventSource::EventSource(std::string_view text, Engine engine) : text_size_(text.size()) {
    if (engine == Engine::Fast) {
        fast_ = std::make_unique<FastParser>(text);
        fast_mode_ = true;
        queue_.resize(4);
        // The stream start, then either the first document or the stream's end.
        Slot& s = queue_[0];
        switch (fast_->next(s.event, s.owned)) {
            case FastParser::Step::DocumentStart: return;
            case FastParser::Step::StreamEnd:
                head_ = 0;
                size_ = 1;
                void_document_ = true;
                state_ = State::DocumentEnd;
                return;
            default: hand_over(); return;
        }
    }
    yaml_parser_initialize(&parser_);
    yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(text.data()),
                                 text.size());
    yaml_parser_set_encoding(&parser_, YAML_UTF8_ENCODING);
    queue_.resize(4);

    // The stream start, then either the first document or the stream's end.
    for (;;) {
        yaml_event_t raw;
        if (!yaml_parser_parse(&parser_, &raw)) {
            fail_with_parser_error();
            return;
        }
        yaml_event_type_t type = raw.type;
        Mark mark = to_mark(raw.start_mark);
        yaml_event_delete(&raw);
        if (type == YAML_DOCUMENT_START_EVENT) return;
        if (type == YAML_STREAM_END_EVENT) {
            // No node at all: the document holds the single void event.
            Slot& s = queue_[0];
            std::memset(&s.raw, 0, sizeof s.raw);
            s.event = Event{};
            s.event.kind = EventKind::Void;
            s.event.mark = mark;
            head_ = 0;
            size_ = 1;
            void_document_ = true;
            state_ = State::DocumentEnd;
            return;
        }
    }
}

EventSource::~EventSource() {
    if (fast_) return;
    const size_t mask = queue_.size() - 1;
    for (size_t i = 0; i < size_; ++i) yaml_event_delete(&queue_[(head_ + i) & mask].raw);
    if (has_retired_) yaml_event_delete(&queue_[(head_ - 1) & mask].raw);
    yaml_parser_delete(&parser_);
}

EventSource::Slot& EventSource::next_free_slot() {
    // The retired slot (just behind the head) stays occupied: its texts are
    // still in use.
    size_t used = size_ + (has_retired_ ? 1 : 0);
    if (used == queue_.size()) {
        std::vector<Slot> bigger(queue_.size() * 2);
        const size_t mask = queue_.size() - 1;
        size_t start = has_retired_ ? head_ - 1 : head_;
        for (size_t i = 0; i < used; ++i) bigger[i] = queue_[(start + i) & mask];
        queue_.swap(bigger);
        head_ = has_retired_ ? 1 : 0;
    }
    return queue_[(head_ + size_) & (queue_.size() - 1)];
}

void EventSource::fail_with_parser_error() {
    error_.kind = ReadError::Kind::Parser;
    error_.message = parser_.problem ? parser_.problem : "unknown error";
    error_.mark = to_mark(parser_.problem_mark);
    error_.offset = parser_.problem_offset;
    if (parser_.context) {
        error_.has_context = true;
        error_.context = parser_.context;
        error_.context_mark = to_mark(parser_.context_mark);
    }
    state_ = State::Failed;
}

namespace {

// LEB128 varints; signed deltas zigzag-encoded.
uint8_t* put_varint(uint8_t* p, uint64_t v) {
    while (v >= 0x80) {
        *p++ = uint8_t(v | 0x80);
        v >>= 7;
    }
    *p++ = uint8_t(v);
    return p;
}
const uint8_t* get_varint(const uint8_t* p, uint64_t& v) {
    v = 0;
    for (unsigned shift = 0;; shift += 7) {
        uint8_t b = *p++;
        v |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) return p;
    }
}
uint64_t zigzag(int64_t d) { return (uint64_t(d) << 1) ^ uint64_t(d >> 63); }
int64_t unzigzag(uint64_t z) { return int64_t(z >> 1) ^ -int64_t(z & 1); }

// The first byte of a record: kind, style, and whether a tag and an
// absolute mark follow.
constexpr uint8_t kHasTag = 0x40;
constexpr uint8_t kAbsolute = 0x80;
constexpr size_t kMaxVarint = 10;

}  // namespace

void EventSource::record(const Event& e, bool anchored) {
    // The longest record: header, tag, mark, two texts (inline or as an
    // index), the anchor.
    const bool long_text = e.text.size() > kInlineText;
    const bool long_tag = e.tag_text.size() > kInlineText;
    const size_t bound = 2 + 7 * kMaxVarint + (long_text ? 0 : e.text.size()) + (long_tag ? 0 : e.tag_text.size());
    if (blocks_.empty() || block_used_.back() + bound > kBlock) {
        blocks_.emplace_back(new uint8_t[kBlock]);
        block_used_.push_back(0);
    }
    uint8_t* const start = blocks_.back().get() + block_used_.back();
    uint8_t* p = start;
    *p++ = uint8_t(uint8_t(e.kind) | uint8_t(e.style) << 3 | (e.tag != Tag::None ? kHasTag : 0) |
                   (anchored ? kAbsolute : 0));
    if (e.tag != Tag::None) *p++ = uint8_t(e.tag);
    if (anchored) {
        p = put_varint(p, e.mark.index);
        p = put_varint(p, e.mark.line);
        p = put_varint(p, e.mark.column);
    } else {
        p = put_varint(p, zigzag(int64_t(e.mark.index - last_recorded_.index)));
        p = put_varint(p, zigzag(int64_t(e.mark.line) - int64_t(last_recorded_.line)));
        p = put_varint(p, zigzag(int64_t(e.mark.column) - int64_t(last_recorded_.column)));
    }
    last_recorded_ = e.mark;
    auto put_text = [&](std::string_view t) {
        p = put_varint(p, t.size());
        if (t.size() <= kInlineText) {
            std::memcpy(p, t.data(), t.size());
            p += t.size();
        } else {
            p = put_varint(p, long_texts_.size());
            long_texts_.emplace_back(new char[t.size()]);
            std::memcpy(long_texts_.back().get(), t.data(), t.size());
        }
    };
    if (e.kind == EventKind::Scalar) put_text(e.text);
    if (e.tag == Tag::Local) put_text(e.tag_text);
    if (e.kind == EventKind::Alias) p = put_varint(p, e.anchor);
    block_used_.back() += uint32_t(p - start);
}

bool EventSource::replay(ReplayCursor& at, Event& out) {
    for (;;) {
        size_t block = size_t(at.pos >> kBlockBits);
        uint32_t offset = uint32_t(at.pos & (kBlock - 1));
        if (block < blocks_.size() && offset < block_used_[block]) break;
        if (block + 1 < blocks_.size()) {
            // The block is full: its next record opens the next block.
            at.pos = uint64_t(block + 1) << kBlockBits;
            continue;
        }
        // Not recorded yet: the anchored node is still open.
        if (!pull()) return false;
    }
    const uint8_t* const start = blocks_[at.pos >> kBlockBits].get() + (at.pos & (kBlock - 1));
    const uint8_t* p = start;
    const uint8_t head = *p++;
    out = Event{};
    out.kind = EventKind(head & 0x07);
    out.style = Style((head >> 3) & 0x07);
    if (head & kHasTag) out.tag = Tag(*p++);
    uint64_t a, b, c;
    p = get_varint(get_varint(get_varint(p, a), b), c);
    if (head & kAbsolute) {
        out.mark = Mark{a, uint32_t(b), uint32_t(c)};
    } else {
        out.mark = Mark{at.mark.index + uint64_t(unzigzag(a)), uint32_t(int64_t(at.mark.line) + unzigzag(b)),
                        uint32_t(int64_t(at.mark.column) + unzigzag(c))};
    }
    auto get_text = [&](std::string_view& t) {
        uint64_t size;
        p = get_varint(p, size);
        if (size <= kInlineText) {
            t = std::string_view(reinterpret_cast<const char*>(p), size);
            p += size;
        } else {
            uint64_t index;
            p = get_varint(p, index);
            t = std::string_view(long_texts_[index].get(), size);
        }
    };
    if (out.kind == EventKind::Scalar) get_text(out.text);
    if (out.tag == Tag::Local) get_text(out.tag_text);
    if (out.kind == EventKind::Alias) {
        uint64_t anchor;
        p = get_varint(p, anchor);
        out.anchor = uint32_t(anchor);
    }
    at.pos += uint64_t(p - start);
    at.mark = out.mark;
    return true;
}

bool EventSource::fail_too_deep(const Mark& at) {
    error_ = ReadError{};
    error_.kind = ReadError::Kind::Recursion;
    error_.mark = at;
    state_ = State::Failed;
    return false;
}

void EventSource::hand_over() {
    handed_over_ = true;
    state_ = State::Failed;
}

inline bool EventSource::pull_fast() {
    Slot& slot = next_free_slot();
    if (slot.owned != nullptr) {
        fast_->recycle(slot.owned);
        slot.owned = nullptr;
    }
    switch (fast_->next(slot.event, slot.owned)) {
        case FastParser::Step::Node: break;
        case FastParser::Step::DocumentEnd: state_ = State::DocumentEnd; return false;
        default: hand_over(); return false;
    }
    if (!nest(slot.event)) return false;
    // Without anchors there is nothing to record.
    ++event_count_;
    ++size_;
    return true;
}

bool EventSource::pull() {
    if (state_ != State::Live) return false;
    return fast_ ? pull_fast() : pull_libyaml();
}

bool EventSource::pull_libyaml() {
    for (;;) {
        Slot& slot = next_free_slot();
        if (!yaml_parser_parse(&parser_, &slot.raw)) {
            fail_with_parser_error();
            return false;
        }
        yaml_event_t& raw = slot.raw;
        Event& e = slot.event;
        e = Event{};
        e.mark = to_mark(raw.start_mark);
        const yaml_char_t* anchor = nullptr;
        switch (raw.type) {
            case YAML_DOCUMENT_END_EVENT:
                yaml_event_delete(&raw);
                state_ = State::DocumentEnd;
                return false;
            case YAML_SCALAR_EVENT:
                e.kind = EventKind::Scalar;
                e.text = std::string_view(reinterpret_cast<const char*>(raw.data.scalar.value),
                                          raw.data.scalar.length);
                e.style = to_style(raw.data.scalar.style);
                e.tag = classify_tag(raw.data.scalar.tag, e.tag_text);
                anchor = raw.data.scalar.anchor;
                break;
            case YAML_SEQUENCE_START_EVENT:
                e.kind = EventKind::SeqStart;
                e.tag = classify_tag(raw.data.sequence_start.tag, e.tag_text);
                anchor = raw.data.sequence_start.anchor;
                break;
            case YAML_MAPPING_START_EVENT:
                e.kind = EventKind::MapStart;
                e.tag = classify_tag(raw.data.mapping_start.tag, e.tag_text);
                anchor = raw.data.mapping_start.anchor;
                break;
            case YAML_SEQUENCE_END_EVENT: e.kind = EventKind::SeqEnd; break;
            case YAML_MAPPING_END_EVENT: e.kind = EventKind::MapEnd; break;
            case YAML_ALIAS_EVENT: {
                auto it = anchor_names_.find(reinterpret_cast<const char*>(raw.data.alias.anchor));
                if (it == anchor_names_.end()) {
                    error_.kind = ReadError::Kind::UnknownAnchor;
                    error_.mark = e.mark;
                    yaml_event_delete(&raw);
                    state_ = State::Failed;
                    return false;
                }
                e.kind = EventKind::Alias;
                e.anchor = it->second;
                break;
            }
            default:  // stream and document starts: no events of ours
                yaml_event_delete(&raw);
                continue;
        }
        const uint32_t depth_before = depth_;
        if (!nest(e)) {
            yaml_event_delete(&raw);
            return false;
        }
        ++event_count_;

        if (anchor != nullptr) {
            uint32_t id = uint32_t(anchor_start_.size());
            anchor_start_.push_back(blocks_.empty() ? 0
                                                    : uint64_t(blocks_.size() - 1) << kBlockBits | block_used_.back());
            anchor_names_[reinterpret_cast<const char*>(anchor)] = id;
        }
        if (anchor != nullptr || !open_depths_.empty()) record(e, anchor != nullptr);
        if (depth_ > depth_before) {
            if (anchor != nullptr) open_depths_.push_back(depth_);
        } else if (depth_ < depth_before) {
            if (!open_depths_.empty() && open_depths_.back() == depth_before) open_depths_.pop_back();
        }

        ++size_;
        return true;
    }
}

void EventSource::delete_retired() { yaml_event_delete(&queue_[(head_ - 1) & (queue_.size() - 1)].raw); }

void EventSource::pull_ahead(uint64_t count) {
    while (event_count_ < count && pull()) {
    }
}

ReadError EventSource::finish() {
    if (state_ == State::Failed) return error_;
    while (state_ == State::Live) {
        // The root value is complete, so only the document's end can follow;
        // pulling reaches it or a parse error after the root.
        if (!pull()) break;
    }
    if (state_ == State::Failed) return error_;
    if (void_document_) return ReadError{};
    if (fast_) {
        Event after;
        std::string* owned = nullptr;
        switch (fast_->next(after, owned)) {
            case FastParser::Step::StreamEnd: return ReadError{};
            case FastParser::Step::DocumentStart: {
                ReadError e;
                e.kind = ReadError::Kind::MoreThanOneDocument;
                return e;
            }
            default: hand_over(); return ReadError{};
        }
    }
    yaml_event_t raw;
    if (!yaml_parser_parse(&parser_, &raw)) {
        ReadError e;
        e.kind = ReadError::Kind::MoreThanOneDocument;
        return e;
    }
    bool more = raw.type != YAML_STREAM_END_EVENT;
    yaml_event_delete(&raw);
    ReadError e;
    if (more) e.kind = ReadError::Kind::MoreThanOneDocument;
    return e;
}

}  // namespace velmor
