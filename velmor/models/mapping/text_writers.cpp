#include "velmor/models/mapping/text_writers.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

#include <emmintrin.h>  // SSE2, part of every x86-64

#include "velmor/models/mapping/scalar.hpp"

namespace velmor {

// --- JSON -------------------------------------------------------------------

JsonWriter::JsonWriter(size_t expected_size, Grow grow, void* owner) : grow_(grow), owner_(owner) {
    this->grow(expected_size < 128 ? 128 : expected_size);
}

JsonWriter::JsonWriter(Drain drain, void* owner) : grow_(nullptr), drain_(drain), owner_(owner) {
    this->grow(64 * 1024);
}

void JsonWriter::drain() {
    if (size_ != 0) drain_(owner_, text());
    size_ = 0;
}

void JsonWriter::grow(size_t extra) {
    if (drain_ != nullptr && size_ != 0) {
        // Every write reserves its room first: what is written so far ends
        // with a whole character.
        drain();
        if (extra <= cap_) return;
    }
    size_t cap = cap_ ? cap_ : 128;
    while (cap < size_ + extra) cap *= 2;
    char* p = grow_ ? grow_(owner_, cap) : static_cast<char*>(std::realloc(buf_, cap));
    if (p == nullptr) throw std::bad_alloc();
    buf_ = p;
    cap_ = cap;
}

void JsonWriter::put(std::string_view s) {
    std::memcpy(reserve(s.size()), s.data(), s.size());
    size_ += s.size();
}

void JsonWriter::newline_indent(size_t depth) {
    char* p = reserve(1 + depth * 2);
    *p = '\n';
    std::memset(p + 1, ' ', depth * 2);
    size_ += 1 + depth * 2;
}

void JsonWriter::before_value() {
    if (stack_.empty() || !stack_.back().array) return;
    Frame& f = stack_.back();
    if (!f.empty) put(',');
    f.empty = false;
    newline_indent(stack_.size());
}

bool JsonWriter::open(char c) {
    if (failed_) return false;
    before_value();
    put(c);
    stack_.push_back(Frame{c == '[', true});
    return true;
}

bool JsonWriter::close(char c) {
    if (failed_) return false;
    bool empty = stack_.back().empty;
    stack_.pop_back();
    if (!empty) newline_indent(stack_.size());
    put(c);
    return true;
}

bool JsonWriter::next_member() {
    if (failed_) return false;
    Frame& f = stack_.back();
    if (!f.empty) put(',');
    f.empty = false;
    newline_indent(stack_.size());
    return true;
}

bool JsonWriter::member(std::string_view key) {
    if (!next_member()) return false;
    string(key);
    put(": ");
    return true;
}

bool JsonWriter::field(std::string_view key) {
    // Field keys are the model's own snake-case names: nothing to escape.
    if (!next_member()) return false;
    char* p = reserve(key.size() + 4);
    *p = '"';
    std::memcpy(p + 1, key.data(), key.size());
    std::memcpy(p + 1 + key.size(), "\": ", 3);
    size_ += key.size() + 4;
    return true;
}

// DEL, the C1 controls, U+2028, U+2029, U+FFFE and U+FFFF are valid in JSON
// but do not read back through the YAML reader as the same text (it refuses
// some and takes NEL and U+2028/U+2029 as line breaks), so they are written
// as \uXXXX. `p` points at a byte the scan flagged (DEL, or the first byte
// of one of those sequences); returns the code point to escape and its
// length in bytes, or 0 when the character is written as it is.
static unsigned escaped_code_point(const unsigned char* p, size_t left, size_t& len) {
    switch (p[0]) {
        case 0x7F: len = 1; return 0x7F;
        case 0xC2:  // U+0080..U+009F
            len = 2;
            return left >= 2 && p[1] >= 0x80 && p[1] <= 0x9F ? p[1] : 0;
        case 0xE2:  // U+2028, U+2029
            len = 3;
            return left >= 3 && p[1] == 0x80 && (p[2] == 0xA8 || p[2] == 0xA9) ? 0x2000u | (p[2] - 0x80u) : 0;
        case 0xEF:  // U+FFFE, U+FFFF
            len = 3;
            return left >= 3 && p[1] == 0xBF && p[2] >= 0xBE ? 0xFFC0u | (p[2] - 0x80u) : 0;
        default: return 0;
    }
}

void JsonWriter::string(std::string_view s) {
    static const char hex[] = "0123456789abcdef";
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    // The worst case (every byte written as \u00XX) plus the quotes and the
    // slack of a whole block stored past the end.
    char* out = reserve(n * 6 + 2 + 16);
    char* o = out;
    *o++ = '"';
    const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'), space = _mm_set1_epi8(0x1F),
                  del = _mm_set1_epi8(0x7F), one = _mm_set1_epi8(1), x80 = _mm_set1_epi8(char(0x80)),
                  x9f = _mm_set1_epi8(char(0x9F)), xa9 = _mm_set1_epi8(char(0xA9)), xbf = _mm_set1_epi8(char(0xBF)),
                  xc2 = _mm_set1_epi8(char(0xC2)), xe2 = _mm_set1_epi8(char(0xE2)), xef = _mm_set1_epi8(char(0xEF));
    auto load = [](const unsigned char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    size_t i = 0;
    while (i < n) {
        // Sixteen bytes at a time: copied whole, then cut at the first byte
        // that needs escaping. The last block, and the two bytes after it
        // that the test of UTF-8 sequences looks at, go through a zeroed
        // buffer.
        const size_t left = n - i;
        const unsigned char* src = p + i;
        alignas(16) unsigned char tail[32];
        if (left < 18) {
            std::memset(tail, 0, sizeof tail);
            std::memcpy(tail, src, left);
            src = tail;
        }
        const __m128i block = load(src);
        const unsigned high = unsigned(_mm_movemask_epi8(block));
        non_ascii_ |= high;
        __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)),
                                       _mm_or_si128(_mm_cmpeq_epi8(_mm_max_epu8(block, space), space),
                                                    _mm_cmpeq_epi8(block, del)));
        // Only blocks with non-ASCII text pay for the sequences: C2 80..9F,
        // E2 80 A8..A9 and EF BF BE..BF, flagged at their first byte.
        if (high != 0) {
            const __m128i next = load(src + 1), last = _mm_or_si128(load(src + 2), one);
            const __m128i c1 =
                _mm_and_si128(_mm_cmpeq_epi8(block, xc2), _mm_cmpeq_epi8(_mm_min_epu8(next, x9f), next));
            const __m128i separator = _mm_and_si128(
                _mm_and_si128(_mm_cmpeq_epi8(block, xe2), _mm_cmpeq_epi8(next, x80)), _mm_cmpeq_epi8(last, xa9));
            const __m128i nonchar = _mm_and_si128(
                _mm_and_si128(_mm_cmpeq_epi8(block, xef), _mm_cmpeq_epi8(next, xbf)), _mm_cmpeq_epi8(last, xbf));
            special = _mm_or_si128(special, _mm_or_si128(c1, _mm_or_si128(separator, nonchar)));
        }
        unsigned mask = unsigned(_mm_movemask_epi8(special));
        if (left < 16) mask &= (1u << left) - 1;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), block);
        if (mask == 0) {
            const size_t taken = left < 16 ? left : 16;
            i += taken;
            o += taken;
            continue;
        }
        const unsigned plain = unsigned(__builtin_ctz(mask));
        i += plain;
        o += plain;
        const unsigned char c = p[i];
        if (c >= 0x7F) {
            size_t len;
            const unsigned cp = escaped_code_point(p + i, n - i, len);
            if (cp == 0) {
                *o++ = char(c);  // the rest of the character follows as it is
                ++i;
                continue;
            }
            i += len;
            *o++ = '\\';
            *o++ = 'u';
            *o++ = hex[cp >> 12];
            *o++ = hex[(cp >> 8) & 0xF];
            *o++ = hex[(cp >> 4) & 0xF];
            *o++ = hex[cp & 0xF];
            continue;
        }
        ++i;
        *o++ = '\\';
        switch (c) {
            case '"': *o++ = '"'; break;
            case '\\': *o++ = '\\'; break;
            case '\b': *o++ = 'b'; break;
            case '\t': *o++ = 't'; break;
            case '\n': *o++ = 'n'; break;
            case '\f': *o++ = 'f'; break;
            case '\r': *o++ = 'r'; break;
            default:
                *o++ = 'u';
                *o++ = '0';
                *o++ = '0';
                *o++ = hex[c >> 4];
                *o++ = hex[c & 0xF];
        }
    }
    *o++ = '"';
    size_ += size_t(o - out);
}

bool JsonWriter::null() {
    if (failed_) return false;
    before_value();
    put("null");
    return true;
}

bool JsonWriter::boolean(bool v) {
    if (failed_) return false;
    before_value();
    put(v ? std::string_view("true") : std::string_view("false"));
    return true;
}

template <class Int>
bool JsonWriter::integer(Int v) {
    if (failed_) return false;
    before_value();
    char* p = reserve(24);
    size_ += size_t(std::to_chars(p, p + 24, v).ptr - p);
    return true;
}

bool JsonWriter::i64(int64_t v) { return integer(v); }
bool JsonWriter::u64(uint64_t v) { return integer(v); }

bool JsonWriter::f64(double v) {
    if (failed_) return false;
    before_value();
    if (!std::isfinite(v)) {
        put("null");
    } else {
        std::string s;
        append_json_float(s, v);
        put(s);
    }
    return true;
}

bool JsonWriter::str(std::string_view v) {
    if (failed_) return false;
    before_value();
    string(v);
    return true;
}

bool JsonWriter::custom_error(std::string message) {
    failed_ = true;
    error_ = std::move(message);
    return false;
}

// --- YAML -------------------------------------------------------------------

bool YamlWriter::scalar(std::string_view text, YamlEvents::Style style) {
    if (failed_) return false;
    events_->scalar(text, style);
    return true;
}

template <class Int>
bool YamlWriter::integer(Int v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return plain(std::string_view(buf, size_t(r.ptr - buf)));
}

bool YamlWriter::i64(int64_t v) { return integer(v); }
bool YamlWriter::u64(uint64_t v) { return integer(v); }

bool YamlWriter::f64(double v) {
    std::string s;
    append_number_text(s, v);
    return plain(s);
}

bool YamlWriter::str(std::string_view v) {
    // A line feed asks for a literal block; text that would read back as
    // something else (null, a boolean, a number) must be quoted. The emitter
    // falls back to a quoted style wherever the asked one is not allowed.
    if (v.find('\n') != std::string_view::npos) return scalar(v, YamlEvents::Style::Literal);
    if (plain_reads_as_non_text(v)) return scalar(v, YamlEvents::Style::SingleQuoted);
    return scalar(v, YamlEvents::Style::Plain);
}

bool YamlWriter::begin_mapping() {
    if (failed_) return false;
    events_->begin_mapping();
    return true;
}

bool YamlWriter::end_mapping() {
    if (failed_) return false;
    events_->end_mapping();
    return true;
}

bool YamlWriter::begin_seq(size_t) {
    if (failed_) return false;
    events_->begin_sequence();
    return true;
}

bool YamlWriter::end_seq() {
    if (failed_) return false;
    events_->end_sequence();
    return true;
}

bool YamlWriter::custom_error(std::string message) {
    failed_ = true;
    error_ = std::move(message);
    return false;
}

bool YamlWriter::finish() {
    if (failed_) return false;
    if (!events_->finish(out_, error_)) {
        failed_ = true;
        return false;
    }
    // An open-ended document (one ending in a keep-chomped block scalar) is
    // closed with "..."; the output is always a single document.
    constexpr std::string_view marker = "...\n";
    if (out_.size() > marker.size() && out_.compare(out_.size() - marker.size(), marker.size(), marker) == 0 &&
        out_[out_.size() - marker.size() - 1] == '\n')
        out_.resize(out_.size() - marker.size());
    return true;
}

}  // namespace velmor
