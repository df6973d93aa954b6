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

constexpr size_t kArenaBlock = 64 * 1024;

}  // namespace

EventSource::EventSource(std::string_view text, Engine engine) {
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

std::string_view EventSource::keep(std::string_view s) {
    if (s.empty()) return {};
    if (s.size() > kArenaBlock / 4) {
        // A block of its own, kept before the block being filled.
        auto block = std::make_unique<char[]>(s.size());
        std::memcpy(block.get(), s.data(), s.size());
        const char* p = block.get();
        arena_.insert(arena_.end() - (arena_cap_ != 0 ? 1 : 0), std::move(block));
        return std::string_view(p, s.size());
    }
    if (arena_used_ + s.size() > arena_cap_) {
        arena_.emplace_back(new char[kArenaBlock]);
        arena_used_ = 0;
        arena_cap_ = kArenaBlock;
    }
    char* p = arena_.back().get() + arena_used_;
    std::memcpy(p, s.data(), s.size());
    arena_used_ += s.size();
    return std::string_view(p, s.size());
}

void EventSource::record(const Event& e) {
    Event copy = e;
    copy.text = keep(e.text);
    copy.tag_text = keep(e.tag_text);
    recorded_.push_back(copy);
}

void EventSource::hand_over() {
    handed_over_ = true;
    state_ = State::Failed;
}

bool EventSource::pull_fast() {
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
    // Without anchors there is nothing to record.
    ++event_count_;
    ++size_;
    return true;
}

bool EventSource::pull() {
    if (state_ != State::Live) return false;
    if (fast_) return pull_fast();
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
        ++event_count_;

        if (anchor != nullptr) {
            uint32_t id = uint32_t(anchor_start_.size());
            anchor_start_.push_back(uint32_t(recorded_.size()));
            anchor_names_[reinterpret_cast<const char*>(anchor)] = id;
        }
        if (anchor != nullptr || !open_depths_.empty()) record(e);
        if (e.kind == EventKind::SeqStart || e.kind == EventKind::MapStart) {
            ++depth_;
            if (anchor != nullptr) open_depths_.push_back(depth_);
        } else if (e.kind == EventKind::SeqEnd || e.kind == EventKind::MapEnd) {
            if (!open_depths_.empty() && open_depths_.back() == depth_) open_depths_.pop_back();
            --depth_;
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

const Event* EventSource::recorded(uint32_t index) {
    while (index >= recorded_.size()) {
        if (!pull()) return nullptr;
    }
    return &recorded_[index];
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
