#include "unicode.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "velmor/models/mapping/scalar.hpp"

namespace velmor::py {

namespace {

unsigned popcount16(unsigned x) {
    x = x - ((x >> 1) & 0x5555u);
    x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
    x = (x + (x >> 4)) & 0x0F0Fu;
    return (x + (x >> 8)) & 0x1Fu;
}

// Adds the bytes of the text less its continuation bytes to `count`, and
// raises `largest` to its largest byte.
void measure_text(const unsigned char* s, size_t n, size_t& count, unsigned& largest) {
    size_t i = 0, cont = 0;
    unsigned top = largest;
#if defined(__SSE2__)
    __m128i high = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (_mm_movemask_epi8(v) == 0) continue;
        high = _mm_max_epu8(high, v);
        cont += popcount16(unsigned(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_and_si128(v, _mm_set1_epi8(char(0xC0))), _mm_set1_epi8(char(0x80))))));
    }
    alignas(16) unsigned char lanes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), high);
    for (unsigned char b : lanes) top = b > top ? b : top;
#endif
    for (; i < n; ++i) {
        top = s[i] > top ? s[i] : top;
        cont += (s[i] & 0xC0) == 0x80;
    }
    count += n - cont;
    largest = top;
}

// ASCII bytes widened to units of `Unit`, sixteen at a time where SSE2 is.
template <class Unit>
void widen16(const unsigned char* s, Unit* out) {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i zero = _mm_setzero_si128();
    if constexpr (sizeof(Unit) == 1) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
    } else if constexpr (sizeof(Unit) == 2) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(v, zero));
    } else {
        const __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(lo, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(lo, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpacklo_epi16(hi, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm_unpackhi_epi16(hi, zero));
    }
#else
    for (int k = 0; k < 16; ++k) out[k] = Unit(s[k]);
#endif
}

// How many of the sixteen bytes at `s` are ASCII before the first that is not.
unsigned ascii_prefix16(const unsigned char* s) {
#if defined(__SSE2__)
    const unsigned mask = unsigned(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))));
    return mask == 0 ? 16 : unsigned(__builtin_ctz(mask));
#else
    unsigned k = 0;
    while (k < 16 && s[k] < 0x80) ++k;
    return k;
#endif
}

// Decodes the text into `out`, which has room for `room` units whose width
// holds every character; adds the units written to `written`. False when the
// text is not well formed or does not fit.
template <class Unit>
bool decode_into(const unsigned char* s, size_t n, Unit* out, size_t room, size_t& written) {
    size_t i = 0, o = 0;
    while (i < n) {
        if (i + 16 <= n && o + 16 <= room) {
            // Sixteen units are written; those past the ASCII prefix are
            // written again by what follows.
            const unsigned ascii = ascii_prefix16(s + i);
            widen16(s + i, out + o);
            i += ascii;
            o += ascii;
            if (ascii == 16) continue;
        }
        if (o >= room) return false;
        if (s[i] < 0x80) {
            out[o++] = Unit(s[i++]);
            continue;
        }
        uint32_t cp;
        const size_t len = utf8_sequence(s, n, i, cp);
        constexpr uint32_t limit = sizeof(Unit) == 1 ? 0x100 : sizeof(Unit) == 2 ? 0x10000 : 0x110000;
        if (len == 0 || cp >= limit) return false;
        out[o++] = Unit(cp);
        i += len;
    }
    written += o;
    return true;
}

}  // namespace

void StrFromUtf8::measure(std::string_view piece) {
    measure_text(reinterpret_cast<const unsigned char*>(piece.data()), piece.size(), count_, largest_);
}

bool StrFromUtf8::make() {
    // The widest character shows in its first byte.
    const Py_UCS4 widest = largest_ < 0x80 ? 0x7F : largest_ < 0xC4 ? 0xFF : largest_ < 0xF0 ? 0xFFFF : 0x10FFFF;
    str_ = PyUnicode_New(Py_ssize_t(count_), widest);
    return str_ != nullptr;
}

bool StrFromUtf8::fill(std::string_view piece) {
    if (!ok_ || str_ == nullptr) return false;
    const auto* s = reinterpret_cast<const unsigned char*>(piece.data());
    const size_t room = count_ - at_;
    switch (PyUnicode_KIND(str_)) {
        case PyUnicode_1BYTE_KIND:
            ok_ = decode_into(s, piece.size(), PyUnicode_1BYTE_DATA(str_) + at_, room, at_);
            break;
        case PyUnicode_2BYTE_KIND:
            ok_ = decode_into(s, piece.size(), PyUnicode_2BYTE_DATA(str_) + at_, room, at_);
            break;
        default: ok_ = decode_into(s, piece.size(), PyUnicode_4BYTE_DATA(str_) + at_, room, at_); break;
    }
    return ok_;
}

PyObject* StrFromUtf8::take() {
    if (!ok_ || at_ != count_) return nullptr;
    PyObject* s = str_;
    str_ = nullptr;
    return s;
}

PyObject* str_from_utf8(std::string_view text) {
    StrFromUtf8 out;
    out.measure(text);
    if (!out.make()) return nullptr;
    out.fill(text);
    if (PyObject* s = out.take()) return s;
    return PyUnicode_DecodeUTF8(text.data(), Py_ssize_t(text.size()), "strict");
}

namespace {

// Appends the UTF-8 form of one character beyond ASCII; false for a surrogate.
inline bool put_utf8(char*& o, uint32_t c) {
    if (c < 0x800) {
        *o++ = char(0xC0 | (c >> 6));
        *o++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        if (c >= 0xD800 && c <= 0xDFFF) return false;
        *o++ = char(0xE0 | (c >> 12));
        *o++ = char(0x80 | ((c >> 6) & 0x3F));
        *o++ = char(0x80 | (c & 0x3F));
    } else {
        *o++ = char(0xF0 | (c >> 18));
        *o++ = char(0x80 | ((c >> 12) & 0x3F));
        *o++ = char(0x80 | ((c >> 6) & 0x3F));
        *o++ = char(0x80 | (c & 0x3F));
    }
    return true;
}

// Sixteen units at `in` stored as sixteen bytes at `o` when all are ASCII.
template <class Unit>
bool narrow16(const Unit* in, char* o) {
#if defined(__SSE2__)
    if constexpr (sizeof(Unit) == 1) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        if (_mm_movemask_epi8(v) != 0) return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
        return true;
    } else if constexpr (sizeof(Unit) == 2) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8));
        const __m128i high = _mm_and_si128(_mm_or_si128(a, b), _mm_set1_epi16(short(0xFF80)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF) return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(a, b));
        return true;
    }
#endif
    Unit any = 0;
    for (int k = 0; k < 16; ++k) any |= in[k];
    if (any >= 0x80) return false;
    for (int k = 0; k < 16; ++k) o[k] = char(in[k]);
    return true;
}

template <class Unit>
bool encode_units(const Unit* in, size_t n, char* out, size_t& size) {
    char* o = out;
    size_t i = 0;
    while (i < n) {
        if (i + 16 <= n && narrow16(in + i, o)) {
            i += 16;
            o += 16;
            continue;
        }
        const uint32_t c = in[i++];
        if (c < 0x80) *o++ = char(c);
        else if (!put_utf8(o, c)) return false;
    }
    size = size_t(o - out);
    return true;
}

}  // namespace

Utf8Text::~Utf8Text() { std::free(buf_); }

bool Utf8Text::encode(int kind, const void* data, size_t length) {
    // The most bytes a unit of the kind can take; untouched room costs no
    // memory.
    const size_t most = kind == PyUnicode_1BYTE_KIND ? 2 : kind == PyUnicode_2BYTE_KIND ? 3 : 4;
    std::free(buf_);
    size_ = 0;
    buf_ = static_cast<char*>(std::malloc(length * most + 1));
    if (buf_ == nullptr) throw std::bad_alloc();
    switch (kind) {
        case PyUnicode_1BYTE_KIND: return encode_units(static_cast<const Py_UCS1*>(data), length, buf_, size_);
        case PyUnicode_2BYTE_KIND: return encode_units(static_cast<const Py_UCS2*>(data), length, buf_, size_);
        default: return encode_units(static_cast<const Py_UCS4*>(data), length, buf_, size_);
    }
}

}  // namespace velmor::py
