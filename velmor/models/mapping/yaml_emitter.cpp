#include "velmor/models/mapping/yaml_emitter.hpp"

#include <climits>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmor {

enum class YamlEmitter::State : uint8_t {
    StreamStart,
    FirstDocumentStart,
    DocumentStart,
    DocumentContent,
    DocumentEnd,
    FlowSequenceFirstItem,
    FlowSequenceItem,
    FlowMappingFirstKey,
    FlowMappingKey,
    FlowMappingSimpleValue,
    FlowMappingValue,
    BlockSequenceFirstItem,
    BlockSequenceItem,
    BlockMappingFirstKey,
    BlockMappingKey,
    BlockMappingSimpleValue,
    BlockMappingValue,
    End,
};

namespace {

constexpr int kBestIndent = 2;
constexpr size_t kBestWidth = INT_MAX;  // no line width

// The text's bytes, with NUL past its end as libyaml's copy of it has.
struct Text {
    const unsigned char* s;
    size_t n;
    explicit Text(std::string_view t) : s(reinterpret_cast<const unsigned char*>(t.data())), n(t.size()) {}
    unsigned char at(size_t i) const { return i < n ? s[i] : 0; }
    size_t width(size_t i) const {
        const unsigned char c = at(i);
        return (c & 0x80) == 0x00 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    }
    bool is(size_t i, char c) const { return at(i) == static_cast<unsigned char>(c); }
    bool space(size_t i) const { return is(i, ' '); }
    bool brk(size_t i) const {
        return is(i, '\r') || is(i, '\n') || (is(i, '\xC2') && is(i + 1, '\x85')) ||
               (is(i, '\xE2') && is(i + 1, '\x80') && (is(i + 2, '\xA8') || is(i + 2, '\xA9')));
    }
    bool blankz(size_t i) const { return space(i) || is(i, '\t') || brk(i) || at(i) == 0; }
    bool printable(size_t i) const {
        const unsigned char c = at(i), d = at(i + 1), e = at(i + 2);
        return c == 0x0A || (c >= 0x20 && c <= 0x7E) || (c == 0xC2 && d >= 0xA0) || (c > 0xC2 && c < 0xED) ||
               (c == 0xED && d < 0xA0) || c == 0xEE ||
               (c == 0xEF && !(d == 0xBB && e == 0xBF) && !(d == 0xBF && (e == 0xBE || e == 0xBF)));
    }
    bool bom(size_t i) const { return is(i, '\xEF') && is(i + 1, '\xBB') && is(i + 2, '\xBF'); }
};

// Characters after the first whose only effect on the analysis is that they
// are printable and neither blank nor a break nor an indicator: printable
// ASCII but the blank, ",", "?", "[", "]", "{", "}", ":" and "#".
struct Ordinary {
    bool byte[256] = {};
    constexpr Ordinary() {
        for (int c = 0x21; c <= 0x7E; ++c) byte[c] = true;
        for (unsigned char c : {',', '?', '[', ']', '{', '}', ':', '#'}) byte[c] = false;
    }
};
constexpr Ordinary kOrdinary;

// Where the run of ordinary characters from `i` ends; sixteen bytes at a
// time where SSE2 is.
size_t ordinary_run(const unsigned char* s, size_t i, size_t n) {
#if defined(__SSE2__)
    while (i + 16 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        // Outside 0x21..0x7E: the signed compare takes bytes from 0x80 as
        // negative.
        __m128i other = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x21)), _mm_cmpgt_epi8(v, _mm_set1_epi8(0x7E)));
        for (char c : {',', '?', '[', ']', '{', '}', ':', '#'}) other = _mm_or_si128(other, _mm_cmpeq_epi8(v, _mm_set1_epi8(c)));
        const unsigned mask = unsigned(_mm_movemask_epi8(other));
        if (mask != 0) return i + unsigned(__builtin_ctz(mask));
        i += 16;
    }
#endif
    while (i != n && kOrdinary.byte[s[i]]) ++i;
    return i;
}

// The characters of well-formed UTF-8 text: its bytes less the
// continuation bytes.
size_t characters(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    size_t n = text.size();
    for (; end - p >= 8; p += 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        if ((w & 0x8080808080808080ull) == 0) continue;
        for (int k = 0; k < 8; ++k) n -= (static_cast<unsigned char>(p[k]) & 0xC0) == 0x80;
    }
    for (; p < end; ++p) n -= (static_cast<unsigned char>(*p) & 0xC0) == 0x80;
    return n;
}

}  // namespace

YamlEmitter::YamlEmitter() : state_(State::StreamStart) {
    events_.resize(8);
    emit(EventType::StreamStart);
    emit(EventType::DocumentStart);
}

void YamlEmitter::fail(const char* problem) {
    if (problem_ == nullptr) problem_ = problem;
}

void YamlEmitter::scalar(std::string_view text, Style style) {
    emit(EventType::Scalar, text,
         style == Style::Plain          ? ScalarStyle::Plain
         : style == Style::SingleQuoted ? ScalarStyle::SingleQuoted
                                        : ScalarStyle::Literal);
}

bool YamlEmitter::finish(std::string& text, std::string& error) {
    emit(EventType::DocumentEnd);
    emit(EventType::StreamEnd);
    if (problem_ != nullptr) {
        error = problem_;
        return false;
    }
    text = std::move(out_);
    return true;
}

// --- the event queue --------------------------------------------------------

void YamlEmitter::emit(EventType type, std::string_view text, ScalarStyle style) {
    if (problem_ != nullptr) return;
    if (events_count_ == 0 && type != EventType::DocumentStart && type != EventType::SequenceStart &&
        type != EventType::MappingStart) {
        // Nothing waits and this event need not: it is written at once.
        Event e;
        e.type = type;
        e.style = style;
        e.text = text;
        state_machine(e);
        return;
    }
    if (events_count_ == events_.size()) {
        std::vector<Waiting> bigger(events_.size() * 2);
        for (size_t i = 0; i < events_count_; ++i) {
            Waiting& from = events_[(events_head_ + i) & (events_.size() - 1)];
            bigger[i].event = from.event;
            bigger[i].text.swap(from.text);
            bigger[i].event.text = bigger[i].text;
        }
        events_.swap(bigger);
        events_head_ = 0;
    }
    Waiting& w = events_[(events_head_ + events_count_) & (events_.size() - 1)];
    w.text.assign(text);
    w.event.type = type;
    w.event.style = style;
    w.event.text = w.text;
    ++events_count_;
    while (events_count_ != 0 && !need_more_events()) {
        state_machine(waiting(0));
        if (problem_ != nullptr) return;
        events_head_ = (events_head_ + 1) & (events_.size() - 1);
        --events_count_;
    }
}

// Collections wait for the events that tell whether they are empty, and
// their first key whether it is simple.
bool YamlEmitter::need_more_events() const {
    size_t accumulate;
    switch (waiting(0).type) {
        case EventType::DocumentStart: accumulate = 1; break;
        case EventType::SequenceStart: accumulate = 2; break;
        case EventType::MappingStart: accumulate = 3; break;
        default: return false;
    }
    if (events_count_ > accumulate) return false;
    int level = 0;
    for (size_t i = 0; i < events_count_; ++i) {
        switch (waiting(i).type) {
            case EventType::StreamStart:
            case EventType::DocumentStart:
            case EventType::SequenceStart:
            case EventType::MappingStart: ++level; break;
            case EventType::StreamEnd:
            case EventType::DocumentEnd:
            case EventType::SequenceEnd:
            case EventType::MappingEnd: --level; break;
            default: break;
        }
        if (level == 0) return false;
    }
    return true;
}

void YamlEmitter::pop_state() {
    state_ = states_.back();
    states_.pop_back();
}

void YamlEmitter::pop_indent() {
    indent_ = indents_.back();
    indents_.pop_back();
}

void YamlEmitter::increase_indent(bool flow, bool indentless) {
    indents_.push_back(indent_);
    if (indent_ < 0) indent_ = flow ? kBestIndent : 0;
    else if (!indentless) indent_ += kBestIndent;
}

void YamlEmitter::state_machine(const Event& e) {
    if (e.type == EventType::Scalar) analyze_scalar(e.text);
    switch (state_) {
        case State::StreamStart:
            open_ended_ = 0;
            if (e.type != EventType::StreamStart) return fail("expected STREAM-START");
            indent_ = -1;
            column_ = 0;
            whitespace_ = indention_ = true;
            state_ = State::FirstDocumentStart;
            return;
        case State::FirstDocumentStart: return emit_document_start(e, true);
        case State::DocumentStart: return emit_document_start(e, false);
        case State::DocumentContent:
            states_.push_back(State::DocumentEnd);
            return emit_node(e, true, false, false, false);
        case State::DocumentEnd: return emit_document_end(e);
        case State::FlowSequenceFirstItem: return emit_flow_sequence_item(e, true);
        case State::FlowSequenceItem: return emit_flow_sequence_item(e, false);
        case State::FlowMappingFirstKey: return emit_flow_mapping_key(e, true);
        case State::FlowMappingKey: return emit_flow_mapping_key(e, false);
        case State::FlowMappingSimpleValue: return emit_flow_mapping_value(e, true);
        case State::FlowMappingValue: return emit_flow_mapping_value(e, false);
        case State::BlockSequenceFirstItem: return emit_block_sequence_item(e, true);
        case State::BlockSequenceItem: return emit_block_sequence_item(e, false);
        case State::BlockMappingFirstKey: return emit_block_mapping_key(e, true);
        case State::BlockMappingKey: return emit_block_mapping_key(e, false);
        case State::BlockMappingSimpleValue: return emit_block_mapping_value(e, true);
        case State::BlockMappingValue: return emit_block_mapping_value(e, false);
        case State::End: return fail("expected nothing after STREAM-END");
    }
}

void YamlEmitter::emit_document_start(const Event& e, bool first) {
    if (e.type == EventType::DocumentStart) {
        // The first document is implicit; a later one gets its "---".
        if (!first) {
            write_indent();
            write_indicator("---", true, false, false);
        }
        state_ = State::DocumentContent;
        open_ended_ = 0;
        return;
    }
    if (e.type == EventType::StreamEnd) {
        if (open_ended_ == 2) {
            write_indicator("...", true, false, false);
            open_ended_ = 0;
            write_indent();
        }
        state_ = State::End;
        return;
    }
    fail("expected DOCUMENT-START or STREAM-END");
}

void YamlEmitter::emit_document_end(const Event& e) {
    if (e.type != EventType::DocumentEnd) return fail("expected DOCUMENT-END");
    write_indent();
    if (open_ended_ == 0) open_ended_ = 1;  // an implicit end
    state_ = State::DocumentStart;
}

void YamlEmitter::emit_flow_sequence_item(const Event& e, bool first) {
    if (first) {
        write_indicator("[", true, true, false);
        increase_indent(true, false);
        ++flow_level_;
    }
    if (e.type == EventType::SequenceEnd) {
        --flow_level_;
        pop_indent();
        write_indicator("]", false, false, false);
        pop_state();
        return;
    }
    if (!first) write_indicator(",", false, false, false);
    if (column_ > kBestWidth) write_indent();
    states_.push_back(State::FlowSequenceItem);
    emit_node(e, false, true, false, false);
}

void YamlEmitter::emit_flow_mapping_key(const Event& e, bool first) {
    if (first) {
        write_indicator("{", true, true, false);
        increase_indent(true, false);
        ++flow_level_;
    }
    if (e.type == EventType::MappingEnd) {
        --flow_level_;
        pop_indent();
        write_indicator("}", false, false, false);
        pop_state();
        return;
    }
    if (!first) write_indicator(",", false, false, false);
    if (column_ > kBestWidth) write_indent();
    if (check_simple_key(e)) {
        states_.push_back(State::FlowMappingSimpleValue);
        return emit_node(e, false, false, true, true);
    }
    write_indicator("?", true, false, false);
    states_.push_back(State::FlowMappingValue);
    emit_node(e, false, false, true, false);
}

void YamlEmitter::emit_flow_mapping_value(const Event& e, bool simple) {
    if (simple) {
        write_indicator(":", false, false, false);
    } else {
        if (column_ > kBestWidth) write_indent();
        write_indicator(":", true, false, false);
    }
    states_.push_back(State::FlowMappingKey);
    emit_node(e, false, false, true, false);
}

void YamlEmitter::emit_block_sequence_item(const Event& e, bool first) {
    if (first) increase_indent(false, mapping_context_ && !indention_);
    if (e.type == EventType::SequenceEnd) {
        pop_indent();
        pop_state();
        return;
    }
    write_indent();
    write_indicator("-", true, false, true);
    states_.push_back(State::BlockSequenceItem);
    emit_node(e, false, true, false, false);
}

void YamlEmitter::emit_block_mapping_key(const Event& e, bool first) {
    if (first) increase_indent(false, false);
    if (e.type == EventType::MappingEnd) {
        pop_indent();
        pop_state();
        return;
    }
    write_indent();
    if (check_simple_key(e)) {
        states_.push_back(State::BlockMappingSimpleValue);
        return emit_node(e, false, false, true, true);
    }
    write_indicator("?", true, false, true);
    states_.push_back(State::BlockMappingValue);
    emit_node(e, false, false, true, false);
}

void YamlEmitter::emit_block_mapping_value(const Event& e, bool simple) {
    if (simple) {
        write_indicator(":", false, false, false);
    } else {
        write_indent();
        write_indicator(":", true, false, true);
    }
    states_.push_back(State::BlockMappingKey);
    emit_node(e, false, false, true, false);
}

void YamlEmitter::emit_node(const Event& e, bool root, bool sequence, bool mapping, bool simple_key) {
    root_context_ = root;
    sequence_context_ = sequence;
    mapping_context_ = mapping;
    simple_key_context_ = simple_key;
    switch (e.type) {
        case EventType::Scalar: return emit_scalar(e);
        case EventType::SequenceStart:
            state_ = flow_level_ != 0 || check_empty(EventType::SequenceStart, EventType::SequenceEnd)
                         ? State::FlowSequenceFirstItem
                         : State::BlockSequenceFirstItem;
            return;
        case EventType::MappingStart:
            state_ = flow_level_ != 0 || check_empty(EventType::MappingStart, EventType::MappingEnd)
                         ? State::FlowMappingFirstKey
                         : State::BlockMappingFirstKey;
            return;
        default: fail("expected SCALAR, SEQUENCE-START, MAPPING-START, or ALIAS");
    }
}

void YamlEmitter::emit_scalar(const Event& e) {
    select_scalar_style(e);
    increase_indent(true, false);
    process_scalar(e.text);
    pop_indent();
    pop_state();
}

bool YamlEmitter::check_empty(EventType start, EventType end) const {
    return events_count_ >= 2 && waiting(0).type == start && waiting(1).type == end;
}

// For the event being written: a collection is at the head of the waiting
// events, with the events that tell whether it is empty.
bool YamlEmitter::check_simple_key(const Event& e) const {
    size_t length = 0;
    switch (e.type) {
        case EventType::Scalar:
            if (scalar_.multiline) return false;
            length = e.text.size();
            break;
        case EventType::SequenceStart:
            if (!check_empty(EventType::SequenceStart, EventType::SequenceEnd)) return false;
            break;
        case EventType::MappingStart:
            if (!check_empty(EventType::MappingStart, EventType::MappingEnd)) return false;
            break;
        default: return false;
    }
    return length <= 128;
}

void YamlEmitter::select_scalar_style(const Event& e) {
    ScalarStyle style = e.style;
    if (simple_key_context_ && scalar_.multiline) style = ScalarStyle::DoubleQuoted;
    if (style == ScalarStyle::Plain) {
        if ((flow_level_ != 0 && !scalar_.flow_plain_allowed) || (flow_level_ == 0 && !scalar_.block_plain_allowed))
            style = ScalarStyle::SingleQuoted;
        if (e.text.empty() && (flow_level_ != 0 || simple_key_context_)) style = ScalarStyle::SingleQuoted;
    }
    if (style == ScalarStyle::SingleQuoted && !scalar_.single_quoted_allowed) style = ScalarStyle::DoubleQuoted;
    if (style == ScalarStyle::Literal && (!scalar_.block_allowed || flow_level_ != 0 || simple_key_context_))
        style = ScalarStyle::DoubleQuoted;
    scalar_.style = style;
}

void YamlEmitter::process_scalar(std::string_view text) {
    switch (scalar_.style) {
        case ScalarStyle::Plain: return write_plain(text, !simple_key_context_);
        case ScalarStyle::SingleQuoted: return write_single_quoted(text, !simple_key_context_);
        case ScalarStyle::DoubleQuoted: return write_double_quoted(text, !simple_key_context_);
        case ScalarStyle::Literal: return write_literal(text);
    }
}

void YamlEmitter::analyze_scalar(std::string_view text) {
    Analysis& a = scalar_;
    const Text t(text);
    if (t.n == 0) {
        a.multiline = false;
        a.flow_plain_allowed = false;
        a.block_plain_allowed = true;
        a.single_quoted_allowed = true;
        a.block_allowed = false;
        return;
    }
    bool block_indicators = false, flow_indicators = false, line_breaks = false, special_characters = false;
    bool leading_space = false, leading_break = false, trailing_space = false, trailing_break = false;
    bool break_space = false, space_break = false, previous_space = false, previous_break = false;
    if ((t.is(0, '-') && t.is(1, '-') && t.is(2, '-')) || (t.is(0, '.') && t.is(1, '.') && t.is(2, '.'))) {
        block_indicators = true;
        flow_indicators = true;
    }
    bool preceded_by_whitespace = true;
    bool followed_by_whitespace = t.blankz(t.width(0));
    size_t i = 0;
    while (i != t.n) {
        const unsigned char c = t.s[i];
        if (i == 0) {
            switch (c) {
                case '#': case ',': case '[': case ']': case '{': case '}': case '&': case '*':
                case '!': case '|': case '>': case '\'': case '"': case '%': case '@': case '`':
                    flow_indicators = true;
                    block_indicators = true;
                    break;
                case '?':
                case ':':
                    flow_indicators = true;
                    if (followed_by_whitespace) block_indicators = true;
                    break;
                case '-':
                    if (followed_by_whitespace) flow_indicators = block_indicators = true;
                    break;
                default: break;
            }
        } else {
            switch (c) {
                case ',': case '?': case '[': case ']': case '{': case '}': flow_indicators = true; break;
                case ':':
                    flow_indicators = true;
                    if (followed_by_whitespace) block_indicators = true;
                    break;
                case '#':
                    if (preceded_by_whitespace) flow_indicators = block_indicators = true;
                    break;
                default: break;
            }
        }
        size_t width;
        bool is_break;
        if (c < 0x80) {
            if (!(c == 0x0A || (c >= 0x20 && c <= 0x7E))) special_characters = true;
            width = 1;
            is_break = c == '\n' || c == '\r';
        } else {
            if (!t.printable(i)) special_characters = true;
            width = t.width(i);
            if (width == 0) width = 1;
            is_break = t.brk(i);
        }
        if (is_break) line_breaks = true;
        if (c == ' ') {
            if (i == 0) leading_space = true;
            if (i + width == t.n) trailing_space = true;
            if (previous_break) break_space = true;
            previous_space = true;
            previous_break = false;
        } else if (is_break) {
            if (i == 0) leading_break = true;
            if (i + width == t.n) trailing_break = true;
            if (previous_space) space_break = true;
            previous_space = false;
            previous_break = true;
        } else {
            previous_space = false;
            previous_break = false;
        }
        preceded_by_whitespace = c == ' ' || c == '\t' || is_break || c == 0;
        i += width;
        // A run of ordinary characters changes nothing but the neighbourhood
        // its last one leaves.
        if (i != t.n && kOrdinary.byte[t.s[i]]) {
            i = ordinary_run(t.s, i + 1, t.n);
            previous_space = previous_break = preceded_by_whitespace = false;
            if (i != t.n) followed_by_whitespace = t.blankz(i + t.width(i));
            continue;
        }
        if (i != t.n) followed_by_whitespace = t.blankz(i + t.width(i));
    }
    a.multiline = line_breaks;
    a.flow_plain_allowed = a.block_plain_allowed = a.single_quoted_allowed = a.block_allowed = true;
    if (leading_space || leading_break || trailing_space || trailing_break)
        a.flow_plain_allowed = a.block_plain_allowed = false;
    if (trailing_space) a.block_allowed = false;
    if (break_space) a.flow_plain_allowed = a.block_plain_allowed = a.single_quoted_allowed = false;
    if (space_break || special_characters)
        a.flow_plain_allowed = a.block_plain_allowed = a.single_quoted_allowed = a.block_allowed = false;
    if (line_breaks) a.flow_plain_allowed = a.block_plain_allowed = false;
    if (flow_indicators) a.flow_plain_allowed = false;
    if (block_indicators) a.block_plain_allowed = false;
}

// --- writing ------------------------------------------------------------------

namespace {

// One character of the text at `i` to `out`; its width.
inline size_t copy_char(std::string& out, const Text& t, size_t i) {
    size_t width = t.width(i);
    if (width == 0) width = 1;
    out.append(reinterpret_cast<const char*>(t.s + i), width);
    return width;
}

}  // namespace

void YamlEmitter::write_indent() {
    const size_t indent = indent_ >= 0 ? size_t(indent_) : 0;
    if (!indention_ || column_ > indent || (column_ == indent && !whitespace_)) put_break();
    if (column_ < indent) {
        out_.append(indent - column_, ' ');
        column_ = indent;
    }
    whitespace_ = indention_ = true;
}

void YamlEmitter::write_indicator(std::string_view indicator, bool need_whitespace, bool is_whitespace,
                                  bool is_indention) {
    if (need_whitespace && !whitespace_) put(' ');
    out_.append(indicator);
    column_ += indicator.size();
    whitespace_ = is_whitespace;
    indention_ = indention_ && is_indention;
}

// A line break of the text at `i`: a line feed as the emitter's own; any
// other as it is. Returns its width.
size_t YamlEmitter::write_break(std::string_view text, size_t i) {
    if (text[i] == '\n') {
        put_break();
        return 1;
    }
    const size_t width = copy_char(out_, Text(text), i);
    column_ = 0;
    return width;
}

// The text of a plain or single-quoted scalar that has line breaks: each
// line feed that follows text is doubled, so that it reads back as one.
// Returns whether the text ended with a break.
bool YamlEmitter::write_lines(std::string_view text, bool single_quoted) {
    const Text t(text);
    bool breaks = false;
    size_t i = 0;
    while (i < t.n) {
        if (t.space(i)) {
            put(' ');
            ++i;
        } else if (t.brk(i)) {
            if (!breaks && t.is(i, '\n')) put_break();
            i += write_break(text, i);
            indention_ = true;
            breaks = true;
        } else {
            if (breaks) write_indent();
            if (single_quoted && t.is(i, '\'')) put('\'');
            i += copy_char(out_, t, i);
            ++column_;
            indention_ = false;
            breaks = false;
        }
    }
    return breaks;
}

void YamlEmitter::write_plain(std::string_view text, bool) {
    if (!whitespace_ && (!text.empty() || flow_level_ != 0)) put(' ');
    if (!scalar_.multiline) {
        // Without line breaks (and without a line width) the text is
        // written as it is.
        out_.append(text);
        column_ += characters(text);
    } else {
        write_lines(text, false);
    }
    whitespace_ = indention_ = false;
}

void YamlEmitter::write_single_quoted(std::string_view text, bool) {
    write_indicator("'", true, false, false);
    if (!scalar_.multiline) {
        // Without line breaks: the text with its quotes doubled.
        size_t from = 0;
        for (size_t q = text.find('\''); q != std::string_view::npos; q = text.find('\'', q + 1)) {
            out_.append(text, from, q + 1 - from);
            out_.push_back('\'');
            ++column_;
            from = q + 1;
        }
        out_.append(text, from);
        column_ += characters(text);
    } else if (write_lines(text, true)) {
        write_indent();
    }
    write_indicator("'", false, false, false);
    whitespace_ = indention_ = false;
}

void YamlEmitter::write_double_quoted(std::string_view text, bool) {
    static const char hex[] = "0123456789ABCDEF";
    const Text t(text);
    write_indicator("\"", true, false, false);
    size_t i = 0;
    while (i < t.n) {
        if (!t.printable(i) || t.bom(i) || t.brk(i) || t.is(i, '"') || t.is(i, '\\')) {
            const unsigned char lead = t.s[i];
            size_t width = t.width(i);
            uint32_t value = (lead & 0x80) == 0x00 ? lead & 0x7F
                             : (lead & 0xE0) == 0xC0 ? lead & 0x1F
                             : (lead & 0xF0) == 0xE0 ? lead & 0x0F
                             : (lead & 0xF8) == 0xF0 ? lead & 0x07
                                                     : 0;
            if (width == 0) width = 1;
            for (size_t k = 1; k < width; ++k) value = (value << 6) + (t.at(i + k) & 0x3F);
            i += width;
            put('\\');
            switch (value) {
                case 0x00: put('0'); break;
                case 0x07: put('a'); break;
                case 0x08: put('b'); break;
                case 0x09: put('t'); break;
                case 0x0A: put('n'); break;
                case 0x0B: put('v'); break;
                case 0x0C: put('f'); break;
                case 0x0D: put('r'); break;
                case 0x1B: put('e'); break;
                case 0x22: put('"'); break;
                case 0x5C: put('\\'); break;
                case 0x85: put('N'); break;
                case 0xA0: put('_'); break;
                case 0x2028: put('L'); break;
                case 0x2029: put('P'); break;
                default: {
                    int digits;
                    if (value <= 0xFF) {
                        put('x');
                        digits = 2;
                    } else if (value <= 0xFFFF) {
                        put('u');
                        digits = 4;
                    } else {
                        put('U');
                        digits = 8;
                    }
                    for (int k = (digits - 1) * 4; k >= 0; k -= 4) put(hex[(value >> k) & 0x0F]);
                }
            }
        } else {
            i += copy_char(out_, t, i);
            ++column_;
        }
    }
    write_indicator("\"", false, false, false);
    whitespace_ = indention_ = false;
}

void YamlEmitter::write_block_hints(std::string_view text) {
    const Text t(text);
    if (t.space(0) || t.brk(0)) write_indicator("2", false, false, false);
    open_ended_ = 0;
    const char* chomp = nullptr;
    if (t.n == 0) {
        chomp = "-";
    } else {
        size_t i = t.n;
        do --i;
        while (i > 0 && (t.s[i] & 0xC0) == 0x80);
        if (!t.brk(i)) {
            chomp = "-";
        } else if (i == 0) {
            chomp = "+";
            open_ended_ = 2;
        } else {
            do --i;
            while (i > 0 && (t.s[i] & 0xC0) == 0x80);
            if (t.brk(i)) {
                chomp = "+";
                open_ended_ = 2;
            }
        }
    }
    if (chomp != nullptr) write_indicator(chomp, false, false, false);
}

void YamlEmitter::write_literal(std::string_view text) {
    const Text t(text);
    write_indicator("|", true, false, false);
    write_block_hints(text);
    put_break();
    indention_ = whitespace_ = true;
    bool breaks = true;
    size_t i = 0;
    while (i < t.n) {
        if (t.brk(i)) {
            i += write_break(text, i);
            indention_ = true;
            breaks = true;
        } else {
            if (breaks) write_indent();
            i += copy_char(out_, t, i);
            ++column_;
            indention_ = false;
            breaks = false;
        }
    }
}

}  // namespace velmor
