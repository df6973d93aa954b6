#include "velmor/models/mapping/fast_parser.hpp"

#include <algorithm>

#include "velmor/models/mapping/scalar.hpp"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmor {

enum class FastParser::Tok : uint8_t {
    StreamStart,
    StreamEnd,
    DocumentStart,
    DocumentEnd,
    BlockSequenceStart,
    BlockMappingStart,
    BlockEnd,
    FlowSequenceStart,
    FlowSequenceEnd,
    FlowMappingStart,
    FlowMappingEnd,
    BlockEntry,
    FlowEntry,
    Key,
    Value,
    Scalar,
};

enum class FastParser::State : uint8_t {
    StreamStart,
    ImplicitDocumentStart,
    DocumentStart,
    DocumentContent,
    DocumentEnd,
    BlockNode,
    BlockNodeOrIndentlessSequence,
    FlowNode,
    BlockSequenceFirstEntry,
    BlockSequenceEntry,
    IndentlessSequenceEntry,
    BlockMappingFirstKey,
    BlockMappingKey,
    BlockMappingValue,
    FlowSequenceFirstEntry,
    FlowSequenceEntry,
    FlowSequenceEntryMappingKey,
    FlowSequenceEntryMappingValue,
    FlowSequenceEntryMappingEnd,
    FlowMappingFirstKey,
    FlowMappingKey,
    FlowMappingValue,
    FlowMappingEmptyValue,
    End,
};

struct FastParser::Token {
    Tok type;
    Style style = Style::Plain;
    Mark start;
    std::string_view text;
    std::string* owned = nullptr;  // holds `text` when it was built
};

namespace {

// Where an entry's indicator ends, for the empty scalar that may follow it:
// a key made of a simple key ends where it starts, the one-character
// indicators "-" and ":" a character later.
Mark indicator_end(const Mark& start, bool key) {
    return key ? start : Mark{start.index + 1, start.line, start.column + 1};
}

}  // namespace

struct FastParser::SimpleKey {
    bool possible = false;
    bool required = false;
    uint64_t token_number = 0;
    Mark mark;
    const char* at = nullptr;
};

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_break(char c) { return c == '\n' || c == '\r'; }
bool is_breakz(char c) { return c == '\n' || c == '\r' || c == '\0'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void append_utf8(std::string& s, uint32_t v) {
    if (v <= 0x7F) {
        s.push_back(char(v));
    } else if (v <= 0x7FF) {
        s.push_back(char(0xC0 + (v >> 6)));
        s.push_back(char(0x80 + (v & 0x3F)));
    } else if (v <= 0xFFFF) {
        s.push_back(char(0xE0 + (v >> 12)));
        s.push_back(char(0x80 + ((v >> 6) & 0x3F)));
        s.push_back(char(0x80 + (v & 0x3F)));
    } else {
        s.push_back(char(0xF0 + (v >> 18)));
        s.push_back(char(0x80 + ((v >> 12) & 0x3F)));
        s.push_back(char(0x80 + ((v >> 6) & 0x3F)));
        s.push_back(char(0x80 + (v & 0x3F)));
    }
}

unsigned popcount16(unsigned x) {
    x = x - ((x >> 1) & 0x5555u);
    x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
    x = (x + (x >> 4)) & 0x0F0Fu;
    return (x + (x >> 8)) & 0x1Fu;
}

// The first byte in [p, end) that is a blank or a line break (with `Blanks`;
// in text the fast path takes, those are the bytes up to 0x20) or one of
// `Stops`; `end` when there is none. Adds the UTF-8 continuation bytes
// before it to `*continuation` unless that is null. Sixteen bytes at a time
// where SSE2 is.
template <bool Blanks, char... Stops>
const char* find_stop(const char* p, const char* end, uint64_t* continuation) {
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i m = _mm_setzero_si128();
        if constexpr (Blanks) m = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x20)), v);
        ((m = _mm_or_si128(m, _mm_cmpeq_epi8(v, _mm_set1_epi8(Stops)))), ...);
        const unsigned mask = unsigned(_mm_movemask_epi8(m));
        unsigned cont = 0;
        if (continuation != nullptr && _mm_movemask_epi8(v) != 0) {
            cont = unsigned(_mm_movemask_epi8(
                _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(char(0xC0))), _mm_set1_epi8(char(0x80)))));
        }
        if (mask != 0) {
            const unsigned at = unsigned(__builtin_ctz(mask));
            if (cont != 0) *continuation += popcount16(cont & ((1u << at) - 1));
            return p + at;
        }
        if (cont != 0) *continuation += popcount16(cont);
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if ((Blanks && c <= 0x20) || ((c == static_cast<unsigned char>(Stops)) || ...)) return p;
        if (continuation != nullptr) *continuation += (c & 0xC0) == 0x80;
    }
    return end;
}

// The first byte in [p, end) that is not a space: indentation, mostly.
const char* skip_spaces(const char* p, const char* end) {
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const unsigned mask = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')))) ^ 0xFFFFu;
        if (mask != 0) return p + __builtin_ctz(mask);
        p += 16;
    }
#endif
    while (p < end && *p == ' ') ++p;
    return p;
}

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHigh = 0x8080808080808080ull;
constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;

// 0x80 in each byte of `w` that is zero.
inline uint64_t zero_bytes(uint64_t w) { return ~(((w & kLow7) + kLow7) | w | kLow7); }

// Continuation bytes (10xxxxxx) in [p, q).
uint64_t count_continuation(const char* p, const char* q) {
    uint64_t n = 0;
    while (q - p >= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        // One bit per continuation byte, summed by the multiplication.
        n += (((w & ~(w << 1) & kHigh) >> 7) * kOnes) >> 56;
        p += 8;
    }
    for (; p < q; ++p) n += (static_cast<unsigned char>(*p) & 0xC0) == 0x80;
    return n;
}

// 0 when the fast path cannot take the text, else 1 for ASCII text, 2 for
// text with other characters.
int classify_text(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    bool ascii = true;
    size_t i = 0;
    while (i < n) {
#if defined(__SSE2__)
        // Sixteen bytes at a time while they are printable ASCII, tab, LF or CR.
        while (i + 16 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
            const __m128i allowed = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\t'))),
                _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')));
            const __m128i bad = _mm_or_si128(_mm_andnot_si128(allowed, control), _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)));
            if ((_mm_movemask_epi8(bad) | _mm_movemask_epi8(v)) != 0) break;
            i += 16;
        }
#endif
        // Eight bytes at a time while they are printable ASCII or LF.
        while (i + 8 <= n) {
            uint64_t w;
            std::memcpy(&w, s + i, 8);
            uint64_t lf = zero_bytes(w ^ (kOnes * '\n'));
            uint64_t w2 = w | (lf >> 2);  // LF reads as 0x2A here
            uint64_t control = ~((w2 & kLow7) + kOnes * 0x60) & ~w2 & kHigh;
            uint64_t del = zero_bytes(w ^ (kOnes * 0x7F));
            if ((control | del | (w & kHigh)) != 0) break;
            i += 8;
        }
        if (i >= n) break;
        unsigned char c = s[i];
        if (c < 0x80) {
            if (c < 0x20 ? !(c == '\n' || c == '\t' || c == '\r') : c == 0x7F) return 0;
            ++i;
            continue;
        }
        ascii = false;
        uint32_t cp;
        const size_t len = utf8_sequence(s, n, i, cp);
        if (len == 0) return 0;
        // C1 controls (NEL among them), the line and paragraph separators, the
        // byte order mark and the non-characters U+FFFE and U+FFFF.
        if (cp <= 0x9F || cp == 0x2028 || cp == 0x2029 || cp == 0xFEFF || cp == 0xFFFE || cp == 0xFFFF) return 0;
        i += len;
    }
    return ascii ? 1 : 2;
}

}  // namespace

bool fast_path_enabled() {
#ifdef VELMOR_FAST_PATH_SWITCH
    static const bool enabled = [] {
        const char* v = std::getenv("VELMOR_YAML_FAST_PATH");
        return !(v != nullptr && (std::strcmp(v, "off") == 0 || std::strcmp(v, "0") == 0));
    }();
    return enabled;
#else
    return true;
#endif
}

bool FastParser::takes_text(std::string_view text) { return classify_text(text) != 0; }

FastParser::FastParser(std::string_view text)
    : base_(text.data()), end_(text.data() + text.size()), p_(text.data()), line_start_(text.data()),
      state_(State::StreamStart) {
    int kind = classify_text(text);
    ascii_ = kind == 1;
    done_ = kind == 0;
}

FastParser::~FastParser() = default;

std::string* FastParser::take_buffer() {
    if (!free_buffers_.empty()) {
        std::string* b = free_buffers_.back();
        free_buffers_.pop_back();
        b->clear();
        return b;
    }
    buffers_.push_back(std::make_unique<std::string>());
    return buffers_.back().get();
}

void FastParser::recycle(std::string* buffer) {
    if (buffer != nullptr) free_buffers_.push_back(buffer);
}

// --- text position --------------------------------------------------------

bool FastParser::blankz(size_t k) const {
    char c = at(k);
    return c == ' ' || c == '\t' || is_breakz(c);
}

bool FastParser::is_break_at(size_t k) const { return is_break(at(k)); }

void FastParser::count(const char* from, const char* to) {
    if (!ascii_) continuation_ += count_continuation(from, to);
}

void FastParser::skip_line() {
    if (*p_ == '\r' && p_ + 1 < end_ && p_[1] == '\n') p_ += 2;
    else ++p_;
    ++line_;
    line_start_ = p_;
    line_continuation_ = continuation_;
}

// --- tokens -----------------------------------------------------------------

inline FastParser::Token& FastParser::head() { return tokens_[tokens_head_]; }

inline FastParser::Token* FastParser::peek_token() {
    if (!token_available_) fetch_more_tokens();
    return &tokens_[tokens_head_];
}

inline void FastParser::skip_token() {
    token_available_ = false;
    ++tokens_parsed_;
    ++tokens_head_;
    if (tokens_head_ == tokens_.size()) {
        tokens_.clear();
        tokens_head_ = 0;
    } else if (tokens_head_ >= 64) {
        compact_tokens();
    }
}

void FastParser::compact_tokens() {
    if (tokens_head_ * 2 < tokens_.size()) return;
    tokens_.erase(tokens_.begin(), tokens_.begin() + ptrdiff_t(tokens_head_));
    tokens_head_ = 0;
}

inline void FastParser::enqueue(Tok type, const Mark& start) {
    Token& t = tokens_.emplace_back();
    t.type = type;
    t.start = start;
}

void FastParser::insert(size_t at, Tok type, const Mark& m) {
    Token t;
    t.type = type;
    t.start = m;
    tokens_.insert(tokens_.begin() + ptrdiff_t(tokens_head_ + at), t);
}

// A key is saved only on the innermost flow level, so the possible keys lie
// in the order of the text from the outermost level in: those that are stale
// are the outermost ones. Scanning from the lowest level that may still hold
// one, up to the first that is not stale, finds what libyaml finds by
// scanning every level for every token, without its cost in deep nesting.
[[gnu::always_inline]] inline void FastParser::stale_simple_keys() {
    while (lowest_possible_ < simple_keys_.size()) {
        SimpleKey& k = simple_keys_[lowest_possible_];
        if (k.possible) {
            if (k.mark.line >= line_ && (p_ - k.at <= 1024 || k.mark.index + 1024 >= mark().index)) return;
            if (k.required) throw Bail{};
            k.possible = false;
        }
        ++lowest_possible_;
    }
}

void FastParser::fetch_more_tokens() {
    for (;;) {
        bool need = false;
        if (tokens_head_ == tokens_.size()) {
            need = true;
        } else {
            // The oldest possible key holds the smallest token number, and
            // none is below the head's: only it can be the head.
            stale_simple_keys();
            if (lowest_possible_ < simple_keys_.size()) {
                const SimpleKey& k = simple_keys_[lowest_possible_];
                need = k.possible && k.token_number == tokens_parsed_;
            }
        }
        if (!need) break;
        fetch_next_token();
    }
    token_available_ = true;
}

void FastParser::fetch_next_token() {
    if (!stream_start_produced_) {
        indent_ = -1;
        simple_keys_.push_back(SimpleKey{});
        simple_key_allowed_ = true;
        stream_start_produced_ = true;
        Mark m = mark();
        enqueue(Tok::StreamStart, m);
        return;
    }
    scan_to_next_token();
    stale_simple_keys();
    const Mark m = mark();
    unroll_indent(m.column, m);
    if (at_end()) return fetch_stream_end();
    const char c = *p_;
    if (m.column == 0) {
        if (c == '%') throw Bail{};  // directives
        if (c == '-' && at(1) == '-' && at(2) == '-' && blankz(3))
            return fetch_document_indicator(Tok::DocumentStart);
        if (c == '.' && at(1) == '.' && at(2) == '.' && blankz(3))
            return fetch_document_indicator(Tok::DocumentEnd);
    }
    switch (c) {
        case '[': return fetch_flow_collection_start(Tok::FlowSequenceStart);
        case '{': return fetch_flow_collection_start(Tok::FlowMappingStart);
        case ']': return fetch_flow_collection_end(Tok::FlowSequenceEnd);
        case '}': return fetch_flow_collection_end(Tok::FlowMappingEnd);
        case ',': return fetch_flow_entry();
        case '-':
            if (blankz(1)) return fetch_block_entry();
            break;
        case '?':
            // Explicit keys are left to libyaml.
            if (flow_level_ != 0 || blankz(1)) throw Bail{};
            break;
        case ':':
            if (flow_level_ != 0 || blankz(1)) return fetch_value();
            break;
        case '*':
        case '&':
        case '!': throw Bail{};  // aliases, anchors, tags
        case '|':
        case '>':
            if (flow_level_ == 0) {
                remove_simple_key();
                simple_key_allowed_ = true;
                return scan_block_scalar(c == '|');
            }
            throw Bail{};
        case '\'':
        case '"':
            save_simple_key();
            simple_key_allowed_ = false;
            return scan_flow_scalar(c == '\'');
        default: break;
    }
    // A plain scalar: anything but an indicator or a blank, and "-", "?" and
    // ":" followed by a non-blank ("?" and ":" in the block context only).
    switch (c) {
        case ' ': case '\t': case '\r': case '\n':
        case ',': case '[': case ']': case '{': case '}': case '#': case '&': case '*':
        case '!': case '|': case '>': case '\'': case '"': case '%': case '@': case '`':
            throw Bail{};
        case '?':
        case ':':
            if (flow_level_ != 0) throw Bail{};
            break;
        default: break;
    }
    save_simple_key();
    simple_key_allowed_ = false;
    scan_plain_scalar();
}

void FastParser::save_simple_key() {
    const Mark m = mark();
    const bool required = flow_level_ == 0 && indent_ == int64_t(m.column);
    if (simple_key_allowed_) {
        SimpleKey k;
        k.possible = true;
        k.required = required;
        k.token_number = tokens_parsed_ + (tokens_.size() - tokens_head_);
        k.mark = m;
        k.at = p_;
        remove_simple_key();
        simple_keys_.back() = k;
        lowest_possible_ = std::min(lowest_possible_, simple_keys_.size() - 1);
    }
}

void FastParser::remove_simple_key() {
    SimpleKey& k = simple_keys_.back();
    if (k.possible && k.required) throw Bail{};
    k.possible = false;
}

void FastParser::increase_flow_level() {
    simple_keys_.push_back(SimpleKey{});
    ++flow_level_;
}

void FastParser::decrease_flow_level() {
    if (flow_level_ != 0) {
        --flow_level_;
        simple_keys_.pop_back();
        lowest_possible_ = std::min(lowest_possible_, simple_keys_.size());
    }
}

void FastParser::roll_indent(int64_t column, int64_t number, Tok type, const Mark& m) {
    if (flow_level_ != 0) return;
    if (indent_ < column) {
        indents_.push_back(indent_);
        indent_ = column;
        if (number == -1) enqueue(type, m);
        else insert(size_t(uint64_t(number) - tokens_parsed_), type, m);
    }
}

void FastParser::unroll_indent(int64_t column, const Mark& m) {
    if (flow_level_ != 0) return;
    while (indent_ > column) {
        enqueue(Tok::BlockEnd, m);
        indent_ = indents_.back();
        indents_.pop_back();
    }
}

void FastParser::fetch_stream_end() {
    Mark m = mark();
    if (m.column != 0) {
        // A last line without its line break ends as if it had one; keys on
        // it are then stale like those of any earlier line.
        m.column = 0;
        ++m.line;
        ++line_;
        line_start_ = p_;
        line_continuation_ = continuation_;
    }
    unroll_indent(-1, m);
    remove_simple_key();
    simple_key_allowed_ = false;
    enqueue(Tok::StreamEnd, m);
}

// A token of one ASCII character at the current position.
void FastParser::fetch_indicator(Tok type) {
    const Mark m = mark();
    skip();
    enqueue(type, m);
}

void FastParser::fetch_document_indicator(Tok type) {
    const Mark m = mark();
    unroll_indent(-1, m);
    remove_simple_key();
    simple_key_allowed_ = false;
    p_ += 3;
    enqueue(type, m);
}

void FastParser::fetch_flow_collection_start(Tok type) {
    save_simple_key();
    increase_flow_level();
    simple_key_allowed_ = true;
    fetch_indicator(type);
}

void FastParser::fetch_flow_collection_end(Tok type) {
    remove_simple_key();
    decrease_flow_level();
    simple_key_allowed_ = false;
    fetch_indicator(type);
}

void FastParser::fetch_flow_entry() {
    remove_simple_key();
    simple_key_allowed_ = true;
    fetch_indicator(Tok::FlowEntry);
}

void FastParser::fetch_block_entry() {
    if (flow_level_ == 0) {
        if (!simple_key_allowed_) throw Bail{};
        const Mark m = mark();
        roll_indent(m.column, -1, Tok::BlockSequenceStart, m);
    }
    remove_simple_key();
    simple_key_allowed_ = true;
    fetch_indicator(Tok::BlockEntry);
}

void FastParser::fetch_value() {
    SimpleKey& k = simple_keys_.back();
    if (k.possible) {
        insert(size_t(k.token_number - tokens_parsed_), Tok::Key, k.mark);
        roll_indent(k.mark.column, int64_t(k.token_number), Tok::BlockMappingStart, k.mark);
        k.possible = false;
        simple_key_allowed_ = false;
    } else {
        if (flow_level_ == 0) {
            if (!simple_key_allowed_) throw Bail{};
            const Mark m = mark();
            roll_indent(m.column, -1, Tok::BlockMappingStart, m);
        }
        simple_key_allowed_ = flow_level_ == 0;
    }
    fetch_indicator(Tok::Value);
}

void FastParser::scan_to_next_token() {
    for (;;) {
        const bool tabs = flow_level_ != 0 || !simple_key_allowed_;
        for (;;) {
            p_ = skip_spaces(p_, end_);
            if (!(tabs && p_ < end_ && *p_ == '\t')) break;
            ++p_;
        }
        if (p_ < end_ && *p_ == '#') {
            const char* comment = p_;
            while (p_ < end_ && !is_break(*p_)) ++p_;
            count(comment, p_);
        }
        if (p_ < end_ && is_break(*p_)) {
            skip_line();
            if (flow_level_ == 0) simple_key_allowed_ = true;
        } else {
            break;
        }
    }
}

// --- scalars ------------------------------------------------------------------

void FastParser::scan_block_scalar(bool literal) {
    const Mark start = mark();
    skip();  // the indicator
    int chomping = 0;
    int64_t increment = 0;
    if (at(0) == '+' || at(0) == '-') {
        chomping = at(0) == '+' ? 1 : -1;
        skip();
        if (is_digit(at(0))) {
            if (at(0) == '0') throw Bail{};
            increment = at(0) - '0';
            skip();
        }
    } else if (is_digit(at(0))) {
        if (at(0) == '0') throw Bail{};
        increment = at(0) - '0';
        skip();
        if (at(0) == '+' || at(0) == '-') {
            chomping = at(0) == '+' ? 1 : -1;
            skip();
        }
    }
    while (is_blank(at(0))) skip();
    if (at(0) == '#') {
        const char* comment = p_;
        while (!is_breakz(at(0))) skip();
        count(comment, p_);
    }
    if (!is_breakz(at(0))) throw Bail{};
    if (is_break(at(0))) skip_line();

    int64_t indent = increment == 0 ? 0 : (indent_ >= 0 ? indent_ + increment : increment);
    std::string* buf = take_buffer();
    std::string& s = *buf;
    bool leading_break = false;  // the line break after the last content line
    size_t trailing = 0;         // the line breaks of the empty lines after it
    bool leading_blank = false;

    // The indentation and the empty lines before the next content line;
    // finds the indentation when it is not given.
    auto breaks = [&] {
        int64_t max_indent = 0;
        for (;;) {
            while ((indent == 0 || int64_t(p_ - line_start_) < indent) && at(0) == ' ') skip();
            const int64_t column = mark().column;
            if (column > max_indent) max_indent = column;
            if ((indent == 0 || column < indent) && at(0) == '\t') throw Bail{};
            if (!is_break(at(0))) break;
            skip_line();
            ++trailing;
        }
        if (indent == 0) {
            indent = max_indent;
            if (indent < indent_ + 1) indent = indent_ + 1;
            if (indent < 1) indent = 1;
        }
    };
    breaks();
    while (!at_end() && int64_t(mark().column) == indent) {
        const bool trailing_blank = is_blank(*p_);
        if (!literal && leading_break && !leading_blank && !trailing_blank) {
            if (trailing == 0) s.push_back(' ');
        } else if (leading_break) {
            s.push_back('\n');
        }
        leading_break = false;
        s.append(trailing, '\n');
        trailing = 0;
        leading_blank = is_blank(*p_);
        const char* q = p_;
        while (q < end_ && !is_break(*q)) ++q;
        s.append(p_, size_t(q - p_));
        count(p_, q);
        p_ = q;
        if (p_ < end_) {
            skip_line();
            leading_break = true;
        }
        breaks();
    }
    if (chomping != -1 && leading_break) s.push_back('\n');
    if (chomping == 1) s.append(trailing, '\n');

    Token t;
    t.type = Tok::Scalar;
    t.style = literal ? Style::Literal : Style::Folded;
    t.start = start;
    t.text = s;
    t.owned = buf;
    tokens_.push_back(t);
}

// A quoted scalar on one line without escapes, taken in place; false when
// it needs the full scan.
bool FastParser::scan_simple_quoted(bool single, const Mark& start) {
    uint64_t continuation = 0;
    uint64_t* counted = ascii_ ? nullptr : &continuation;
    const char* q = single ? find_stop<false, '\'', '\n', '\r'>(p_ + 1, end_, counted)
                           : find_stop<false, '"', '\\', '\n', '\r'>(p_ + 1, end_, counted);
    if (q >= end_ || is_break(*q) || *q == '\\') return false;
    if (single && q + 1 < end_ && q[1] == '\'') return false;
    Token t;
    t.type = Tok::Scalar;
    t.style = single ? Style::SingleQuoted : Style::DoubleQuoted;
    t.start = start;
    t.text = std::string_view(p_ + 1, size_t(q - p_ - 1));
    tokens_.push_back(t);
    continuation_ += continuation;
    p_ = q + 1;
    return true;
}

void FastParser::scan_flow_scalar(bool single) {
    const Mark start = mark();
    if (scan_simple_quoted(single, start)) return;
    const char quote = single ? '\'' : '"';
    std::string* buf = take_buffer();
    std::string& s = *buf;
    skip();  // the opening quote
    const char* ws_begin = nullptr;  // blanks on the same line, kept when text follows
    bool leading_break = false;
    size_t trailing = 0;
    for (;;) {
        if (p_ == line_start_ &&
            ((at(0) == '-' && at(1) == '-' && at(2) == '-') || (at(0) == '.' && at(1) == '.' && at(2) == '.')) &&
            blankz(3))
            throw Bail{};  // a document indicator
        if (at_end()) throw Bail{};
        bool leading_blanks = false;
        while (!blankz(0)) {
            const char c = *p_;
            if (single && c == '\'' && at(1) == '\'') {
                s.push_back('\'');
                p_ += 2;
            } else if (c == quote) {
                break;
            } else if (!single && c == '\\' && is_break_at(1)) {
                skip();
                skip_line();
                leading_blanks = true;
                break;
            } else if (!single && c == '\\') {
                size_t code_length = 0;
                switch (at(1)) {
                    case '0': s.push_back('\0'); break;
                    case 'a': s.push_back('\x07'); break;
                    case 'b': s.push_back('\x08'); break;
                    case 't':
                    case '\t': s.push_back('\x09'); break;
                    case 'n': s.push_back('\x0A'); break;
                    case 'v': s.push_back('\x0B'); break;
                    case 'f': s.push_back('\x0C'); break;
                    case 'r': s.push_back('\x0D'); break;
                    case 'e': s.push_back('\x1B'); break;
                    case ' ': s.push_back(' '); break;
                    case '"': s.push_back('"'); break;
                    case '/': s.push_back('/'); break;
                    case '\\': s.push_back('\\'); break;
                    case 'N': s += "\xC2\x85"; break;
                    case '_': s += "\xC2\xA0"; break;
                    case 'L': s += "\xE2\x80\xA8"; break;
                    case 'P': s += "\xE2\x80\xA9"; break;
                    case 'x': code_length = 2; break;
                    case 'u': code_length = 4; break;
                    case 'U': code_length = 8; break;
                    default: throw Bail{};
                }
                p_ += 2;
                if (code_length != 0) {
                    uint32_t value = 0;
                    for (size_t k = 0; k < code_length; ++k) {
                        int h = hex_value(at(k));
                        if (h < 0) throw Bail{};
                        value = (value << 4) + uint32_t(h);
                    }
                    if ((value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) throw Bail{};
                    append_utf8(s, value);
                    p_ += code_length;
                }
            } else {
                s.push_back(c);
                ++p_;
                continuation_ += (static_cast<unsigned char>(c) & 0xC0) == 0x80;
            }
        }
        if (at(0) == quote) break;
        ws_begin = p_;
        while (is_blank(at(0)) || is_break(at(0))) {
            if (is_blank(*p_)) {
                ++p_;
            } else {
                if (!leading_blanks) {
                    leading_break = true;
                    leading_blanks = true;
                } else {
                    ++trailing;
                }
                skip_line();
            }
        }
        if (leading_blanks) {
            if (leading_break) {
                if (trailing == 0) s.push_back(' ');
                else s.append(trailing, '\n');
            } else {
                s.append(trailing, '\n');
            }
            leading_break = false;
            trailing = 0;
        } else {
            s.append(ws_begin, size_t(p_ - ws_begin));
        }
    }
    skip();  // the closing quote
    Token t;
    t.type = Tok::Scalar;
    t.style = single ? Style::SingleQuoted : Style::DoubleQuoted;
    t.start = start;
    t.text = s;
    t.owned = buf;
    tokens_.push_back(t);
}

void FastParser::scan_plain_scalar() {
    const Mark start = mark();
    const char* const text_begin = p_;
    const char* text_end = p_;  // the text so far, in place, until a line is folded
    std::string* buf = nullptr;  // the text once a line was folded
    const int64_t indent = indent_ + 1;
    const bool flow = flow_level_ != 0;
    uint64_t* const counted = ascii_ ? nullptr : &continuation_;
    bool leading_blanks = false;
    size_t trailing = 0;
    const char* ws_begin = nullptr;  // blanks on the same line since the last text
    for (;;) {
        if (p_ == line_start_ &&
            ((at(0) == '-' && at(1) == '-' && at(2) == '-') || (at(0) == '.' && at(1) == '.' && at(2) == '.')) &&
            blankz(3))
            break;
        if (at(0) == '#') break;
        const char* run = p_;
        for (;;) {
            p_ = flow ? find_stop<true, ':', ',', '[', ']', '{', '}'>(p_, end_, counted)
                      : find_stop<true, ':'>(p_, end_, counted);
            if (p_ >= end_ || *p_ != ':') break;
            const char next = at(1);
            if (flow && (next == ',' || next == '?' || next == '[' || next == ']' || next == '{' || next == '}'))
                throw Bail{};  // libyaml's "found unexpected ':'"
            if (blankz(1)) break;
            ++p_;
        }
        if (p_ != run) {
            if (leading_blanks) {
                // A folded line: the text is built from here on.
                if (buf == nullptr) {
                    buf = take_buffer();
                    buf->assign(text_begin, size_t(text_end - text_begin));
                }
                if (trailing == 0) buf->push_back(' ');
                else buf->append(trailing, '\n');
                trailing = 0;
                leading_blanks = false;
            } else if (buf != nullptr && ws_begin != nullptr) {
                buf->append(ws_begin, size_t(run - ws_begin));
            }
            if (buf != nullptr) buf->append(run, size_t(p_ - run));
            text_end = p_;
        }
        if (!(is_blank(at(0)) || is_break(at(0)))) break;
        ws_begin = p_;
        while (is_blank(at(0)) || is_break(at(0))) {
            if (*p_ == ' ') {
                p_ = skip_spaces(p_, end_);
            } else if (*p_ == '\t') {
                if (leading_blanks && int64_t(p_ - line_start_) < indent) throw Bail{};
                ++p_;
            } else {
                if (!leading_blanks) {
                    ws_begin = nullptr;
                    leading_blanks = true;
                } else {
                    ++trailing;
                }
                skip_line();
            }
        }
        if (!flow && leading_blanks && int64_t(p_ - line_start_) < indent) break;
    }
    Token t;
    t.type = Tok::Scalar;
    t.style = Style::Plain;
    t.start = start;
    if (buf != nullptr) {
        t.text = *buf;
        t.owned = buf;
    } else {
        t.text = std::string_view(text_begin, size_t(text_end - text_begin));
    }
    tokens_.push_back(t);
    if (leading_blanks) simple_key_allowed_ = true;
}

// --- parser -------------------------------------------------------------------

FastParser::Step FastParser::next(Event& e, std::string*& owned) {
    if (done_) return Step::HandOver;
    try {
        for (;;) {
            if (state_ == State::StreamStart) {
                if (peek_token()->type != Tok::StreamStart) throw Bail{};
                state_ = State::ImplicitDocumentStart;
                skip_token();
                continue;
            }
            return parse(e, owned);
        }
    } catch (const Bail&) {
        done_ = true;
        return Step::HandOver;
    }
}

void FastParser::pop_state() {
    state_ = states_.back();
    states_.pop_back();
}

FastParser::Step FastParser::empty_scalar(Event& e, const Mark& m) {
    e = Event{};
    e.kind = EventKind::Scalar;
    e.mark = m;
    return Step::Node;
}

FastParser::Step FastParser::collection_event(Event& e, EventKind kind, const Mark& m) {
    e = Event{};
    e.kind = kind;
    e.mark = m;
    return Step::Node;
}

FastParser::Step FastParser::parse(Event& e, std::string*& owned) {
    switch (state_) {
        case State::ImplicitDocumentStart: return parse_document_start(e, true);
        case State::DocumentStart: return parse_document_start(e, false);
        case State::DocumentContent: return parse_document_content(e, owned);
        case State::DocumentEnd: return parse_document_end();
        case State::BlockNode: return parse_node(e, owned, true, false);
        case State::BlockNodeOrIndentlessSequence: return parse_node(e, owned, true, true);
        case State::FlowNode: return parse_node(e, owned, false, false);
        case State::BlockSequenceFirstEntry: return parse_block_sequence_entry(e, owned, true);
        case State::BlockSequenceEntry: return parse_block_sequence_entry(e, owned, false);
        case State::IndentlessSequenceEntry: return parse_indentless_sequence_entry(e, owned);
        case State::BlockMappingFirstKey: return parse_block_mapping_key(e, owned, true);
        case State::BlockMappingKey: return parse_block_mapping_key(e, owned, false);
        case State::BlockMappingValue: return parse_block_mapping_value(e, owned);
        case State::FlowSequenceFirstEntry: return parse_flow_sequence_entry(e, owned, true);
        case State::FlowSequenceEntry: return parse_flow_sequence_entry(e, owned, false);
        case State::FlowSequenceEntryMappingKey: return parse_flow_sequence_entry_mapping_key(e, owned);
        case State::FlowSequenceEntryMappingValue:
            return flow_value(e, owned, Tok::FlowSequenceEnd, State::FlowSequenceEntryMappingEnd);
        case State::FlowSequenceEntryMappingEnd: return parse_flow_sequence_entry_mapping_end(e);
        case State::FlowMappingFirstKey: return parse_flow_mapping_key(e, owned, true);
        case State::FlowMappingKey: return parse_flow_mapping_key(e, owned, false);
        case State::FlowMappingValue: return parse_flow_mapping_value(e, owned, false);
        case State::FlowMappingEmptyValue: return parse_flow_mapping_value(e, owned, true);
        case State::StreamStart:
        case State::End: break;
    }
    throw Bail{};
}

FastParser::Step FastParser::parse_document_start(Event& e, bool implicit) {
    Token* t = peek_token();
    if (!implicit) {
        while (t->type == Tok::DocumentEnd) {
            skip_token();
            t = peek_token();
        }
    }
    if (implicit && t->type != Tok::DocumentStart && t->type != Tok::StreamEnd) {
        states_.push_back(State::DocumentEnd);
        state_ = State::BlockNode;
        return Step::DocumentStart;
    }
    if (t->type != Tok::StreamEnd) {
        if (t->type != Tok::DocumentStart) throw Bail{};
        states_.push_back(State::DocumentEnd);
        state_ = State::DocumentContent;
        skip_token();
        return Step::DocumentStart;
    }
    state_ = State::End;
    e = Event{};
    e.kind = EventKind::Void;
    e.mark = t->start;
    skip_token();
    return Step::StreamEnd;
}

FastParser::Step FastParser::parse_document_content(Event& e, std::string*& owned) {
    Token* t = peek_token();
    if (t->type == Tok::DocumentStart || t->type == Tok::DocumentEnd || t->type == Tok::StreamEnd) {
        pop_state();
        return empty_scalar(e, t->start);
    }
    return parse_node(e, owned, true, false);
}

FastParser::Step FastParser::parse_document_end() {
    Token* t = peek_token();
    if (t->type == Tok::DocumentEnd) skip_token();
    state_ = State::DocumentStart;
    return Step::DocumentEnd;
}

FastParser::Step FastParser::parse_node(Event& e, std::string*& owned, bool block, bool indentless_sequence) {
    Token* t = peek_token();
    if (indentless_sequence && t->type == Tok::BlockEntry) {
        state_ = State::IndentlessSequenceEntry;
        return collection_event(e, EventKind::SeqStart, t->start);
    }
    switch (t->type) {
        case Tok::Scalar:
            pop_state();
            e = Event{};
            e.kind = EventKind::Scalar;
            e.style = t->style;
            e.mark = t->start;
            e.text = t->text;
            owned = t->owned;
            t->owned = nullptr;
            skip_token();
            return Step::Node;
        case Tok::FlowSequenceStart:
            state_ = State::FlowSequenceFirstEntry;
            return collection_event(e, EventKind::SeqStart, t->start);
        case Tok::FlowMappingStart:
            state_ = State::FlowMappingFirstKey;
            return collection_event(e, EventKind::MapStart, t->start);
        case Tok::BlockSequenceStart:
            if (!block) break;
            state_ = State::BlockSequenceFirstEntry;
            return collection_event(e, EventKind::SeqStart, t->start);
        case Tok::BlockMappingStart:
            if (!block) break;
            state_ = State::BlockMappingFirstKey;
            return collection_event(e, EventKind::MapStart, t->start);
        default: break;
    }
    throw Bail{};  // no node content
}

constexpr uint32_t FastParser::bits(std::initializer_list<Tok> types) {
    uint32_t b = 0;
    for (Tok t : types) b |= uint32_t(1) << unsigned(t);
    return b;
}

// After an entry's indicator (just skipped, ending at `m`): the entry's node,
// or an empty scalar at `m` when the next token is one of `empty_before`.
FastParser::Step FastParser::node_or_empty(Event& e, std::string*& owned, uint32_t empty_before, State after,
                                           bool block, bool indentless_sequence, const Mark& m) {
    const Token* t = peek_token();
    if ((empty_before & bits({t->type})) == 0) {
        states_.push_back(after);
        return parse_node(e, owned, block, indentless_sequence);
    }
    state_ = after;
    return empty_scalar(e, m);
}

// The end token of a collection.
FastParser::Step FastParser::collection_end(Event& e, EventKind kind) {
    pop_state();
    const Mark m = head().start;
    skip_token();
    return collection_event(e, kind, m);
}

FastParser::Step FastParser::parse_block_sequence_entry(Event& e, std::string*& owned, bool first) {
    if (first) {
        peek_token();
        skip_token();
    }
    const Token* t = peek_token();
    if (t->type == Tok::BlockEntry) {
        const Mark m = indicator_end(t->start, false);
        skip_token();
        return node_or_empty(e, owned, bits({Tok::BlockEntry, Tok::BlockEnd}), State::BlockSequenceEntry, true,
                             false, m);
    }
    if (t->type == Tok::BlockEnd) return collection_end(e, EventKind::SeqEnd);
    throw Bail{};
}

FastParser::Step FastParser::parse_indentless_sequence_entry(Event& e, std::string*& owned) {
    const Token* t = peek_token();
    if (t->type == Tok::BlockEntry) {
        const Mark m = indicator_end(t->start, false);
        skip_token();
        return node_or_empty(e, owned, bits({Tok::BlockEntry, Tok::Key, Tok::Value, Tok::BlockEnd}),
                             State::IndentlessSequenceEntry, true, false, m);
    }
    pop_state();
    return collection_event(e, EventKind::SeqEnd, t->start);
}

FastParser::Step FastParser::parse_block_mapping_key(Event& e, std::string*& owned, bool first) {
    if (first) {
        peek_token();
        skip_token();
    }
    const Token* t = peek_token();
    if (t->type == Tok::Key) {
        const Mark m = indicator_end(t->start, true);
        skip_token();
        return node_or_empty(e, owned, bits({Tok::Key, Tok::Value, Tok::BlockEnd}), State::BlockMappingValue, true,
                             true, m);
    }
    if (t->type == Tok::BlockEnd) return collection_end(e, EventKind::MapEnd);
    throw Bail{};
}

FastParser::Step FastParser::parse_block_mapping_value(Event& e, std::string*& owned) {
    const Token* t = peek_token();
    if (t->type == Tok::Value) {
        const Mark m = indicator_end(t->start, false);
        skip_token();
        return node_or_empty(e, owned, bits({Tok::Key, Tok::Value, Tok::BlockEnd}), State::BlockMappingKey, true,
                             true, m);
    }
    state_ = State::BlockMappingKey;
    return empty_scalar(e, t->start);
}

FastParser::Step FastParser::parse_flow_sequence_entry(Event& e, std::string*& owned, bool first) {
    if (first) {
        peek_token();
        skip_token();
    }
    const Token* t = peek_token();
    if (t->type != Tok::FlowSequenceEnd) {
        if (!first) {
            if (t->type != Tok::FlowEntry) throw Bail{};
            skip_token();
            t = peek_token();
        }
        if (t->type == Tok::Key) {
            state_ = State::FlowSequenceEntryMappingKey;
            const Mark m = t->start;
            skip_token();
            return collection_event(e, EventKind::MapStart, m);
        }
        if (t->type != Tok::FlowSequenceEnd) {
            states_.push_back(State::FlowSequenceEntry);
            return parse_node(e, owned, false, false);
        }
    }
    return collection_end(e, EventKind::SeqEnd);
}

FastParser::Step FastParser::parse_flow_sequence_entry_mapping_key(Event& e, std::string*& owned) {
    const Token* t = peek_token();
    if (t->type != Tok::Value && t->type != Tok::FlowEntry && t->type != Tok::FlowSequenceEnd) {
        states_.push_back(State::FlowSequenceEntryMappingValue);
        return parse_node(e, owned, false, false);
    }
    // Only an explicit key, which is left to libyaml, gets here.
    throw Bail{};
}

// A flow mapping's value (also of a single-pair mapping in a flow sequence):
// its node after ":", or an empty scalar where the next token stands.
FastParser::Step FastParser::flow_value(Event& e, std::string*& owned, Tok end, State after) {
    const Token* t = peek_token();
    if (t->type == Tok::Value) {
        skip_token();
        t = peek_token();
        if (t->type != Tok::FlowEntry && t->type != end) {
            states_.push_back(after);
            return parse_node(e, owned, false, false);
        }
    }
    state_ = after;
    return empty_scalar(e, t->start);
}

FastParser::Step FastParser::parse_flow_sequence_entry_mapping_end(Event& e) {
    const Token* t = peek_token();
    state_ = State::FlowSequenceEntry;
    return collection_event(e, EventKind::MapEnd, t->start);
}

FastParser::Step FastParser::parse_flow_mapping_key(Event& e, std::string*& owned, bool first) {
    if (first) {
        peek_token();
        skip_token();
    }
    const Token* t = peek_token();
    if (t->type != Tok::FlowMappingEnd) {
        if (!first) {
            if (t->type != Tok::FlowEntry) throw Bail{};
            skip_token();
            t = peek_token();
        }
        if (t->type == Tok::Key) {
            skip_token();
            t = peek_token();
            return node_or_empty(e, owned, bits({Tok::Value, Tok::FlowEntry, Tok::FlowMappingEnd}),
                                 State::FlowMappingValue, false, false, t->start);
        }
        if (t->type != Tok::FlowMappingEnd) {
            states_.push_back(State::FlowMappingEmptyValue);
            return parse_node(e, owned, false, false);
        }
    }
    return collection_end(e, EventKind::MapEnd);
}

FastParser::Step FastParser::parse_flow_mapping_value(Event& e, std::string*& owned, bool empty) {
    if (empty) {
        state_ = State::FlowMappingKey;
        return empty_scalar(e, peek_token()->start);
    }
    return flow_value(e, owned, Tok::FlowMappingEnd, State::FlowMappingKey);
}

}  // namespace velmor
