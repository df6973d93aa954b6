#include "velmor/models/mapping/scalar.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace velmor {

bool is_null_word(std::string_view s) {
    return s.empty() || is_null_tag_word(s);
}

bool is_null_tag_word(std::string_view s) {
    return s == "~" || s == "null" || s == "Null" || s == "NULL";
}

int bool_word(std::string_view s) {
    if (s == "true" || s == "True" || s == "TRUE") return 1;
    if (s == "false" || s == "False" || s == "FALSE") return 0;
    return -1;
}

static bool is_digit(char c) { return c >= '0' && c <= '9'; }

static int digit_value(char c, int base) {
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else return -1;
    return v < base ? v : -1;
}

bool is_leading_zero_digits(std::string_view s) {
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
    if (s.size() < 2 || s[0] != '0') return false;
    for (char c : s)
        if (!is_digit(c)) return false;
    return true;
}

bool parse_integer(std::string_view s, Typed& out) {
    bool neg = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        neg = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    int base = 10;
    if (s.size() >= 2 && s[0] == '0') {
        if (s[1] == 'x') base = 16;
        else if (s[1] == 'o') base = 8;
        else if (s[1] == 'b') base = 2;
        if (base != 10) s.remove_prefix(2);
    }
    if (s.empty()) return false;
    if (base == 10 && s.size() > 1 && s[0] == '0') return false;  // leading-zero text
    constexpr u128 max128 = ~u128(0);
    u128 v = 0;
    for (char c : s) {
        int d = digit_value(c, base);
        if (d < 0) return false;
        if (v > (max128 - u128(d)) / u128(base)) return false;  // beyond 128 bits
        v = v * u128(base) + u128(d);
    }
    if (!neg) {
        if (v <= std::numeric_limits<uint64_t>::max()) {
            out.kind = Typed::U64;
            out.u = uint64_t(v);
        } else {
            out.kind = Typed::U128;
            out.big = v;
        }
        return true;
    }
    constexpr u128 i64_mag = u128(1) << 63;
    constexpr u128 i128_mag = u128(1) << 127;
    if (v <= i64_mag) {
        out.kind = Typed::I64;
        out.i = v == i64_mag ? std::numeric_limits<int64_t>::min() : -int64_t(uint64_t(v));
        return true;
    }
    if (v <= i128_mag) {
        out.kind = Typed::I128;
        out.big = v;
        return true;
    }
    return false;
}

static bool float_word(std::string_view s, double& out) {
    std::string_view body = s;
    bool neg = false, sign = false;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        neg = body[0] == '-';
        sign = true;
        body.remove_prefix(1);
    }
    if (body == ".inf" || body == ".Inf" || body == ".INF") {
        out = neg ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        return true;
    }
    if (!sign && (body == ".nan" || body == ".NaN" || body == ".NAN")) {
        out = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    return false;
}

bool parse_float(std::string_view s, double& out, bool allow_leading_zero) {
    if (float_word(s, out)) return true;
    size_t i = 0, n = s.size();
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    size_t int_start = i;
    while (i < n && is_digit(s[i])) ++i;
    size_t int_digits = i - int_start;
    size_t frac_digits = 0;
    if (i < n && s[i] == '.') {
        ++i;
        size_t f = i;
        while (i < n && is_digit(s[i])) ++i;
        frac_digits = i - f;
    }
    if (int_digits == 0 && frac_digits == 0) return false;
    long long exp_val = 0;
    if (i < n && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        bool eneg = false;
        if (i < n && (s[i] == '+' || s[i] == '-')) {
            eneg = s[i] == '-';
            ++i;
        }
        size_t e = i;
        while (i < n && is_digit(s[i])) {
            if (exp_val < 100000000) exp_val = exp_val * 10 + (s[i] - '0');
            ++i;
        }
        if (i == e) return false;
        if (eneg) exp_val = -exp_val;
    }
    if (i != n) return false;
    if (!allow_leading_zero && is_leading_zero_digits(s)) return false;

    const char* first = s.data();
    if (*first == '+') ++first;
    double v = 0;
    auto res = std::from_chars(first, s.data() + n, v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Decide between overflow and underflow from the decimal exponent of
        // the first significant digit.
        long long lead = 0;
        bool found = false;
        size_t k = int_start;
        for (; k < n && is_digit(s[k]); ++k) {
            if (!found && s[k] != '0') {
                found = true;
                lead = 0;
            }
            if (found) ++lead;
        }
        if (!found && k < n && s[k] == '.') {
            ++k;
            long long zeros = 0;
            for (; k < n && is_digit(s[k]); ++k) {
                if (s[k] != '0') {
                    found = true;
                    break;
                }
                ++zeros;
            }
            lead = -zeros;
        }
        bool neg = s[0] == '-';
        if (found && lead + exp_val > 0) return false;  // not finite
        v = neg ? -0.0 : 0.0;
    } else if (res.ec != std::errc() || res.ptr != s.data() + n) {
        return false;
    }
    if (!std::isfinite(v)) return false;
    out = v;
    return true;
}

Typed type_plain(std::string_view s) {
    Typed t;
    if (is_null_word(s)) {
        t.kind = Typed::Null;
        return t;
    }
    int b = bool_word(s);
    if (b >= 0) {
        t.kind = Typed::Bool;
        t.b = b == 1;
        return t;
    }
    if (parse_integer(s, t)) return t;
    if (parse_float(s, t.f)) {
        t.kind = Typed::F64;
        return t;
    }
    t.kind = Typed::Str;
    return t;
}

std::string u128_text(u128 v, bool negative) {
    char buf[48];
    char* p = buf + sizeof buf;
    if (v == 0) *--p = '0';
    while (v != 0) {
        *--p = char('0' + int(v % 10));
        v /= 10;
    }
    if (negative) *--p = '-';
    return std::string(p, buf + sizeof buf);
}

// Shortest round-trip digits of a finite, non-zero |f| and the exponent e
// such that |f| = 0.d1d2...dn x 10^e.
static void shortest_digits(double f, std::string& digits, int& e) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(f), std::chars_format::scientific);
    std::string_view sv(buf, size_t(res.ptr - buf));
    size_t epos = sv.find('e');
    std::string_view mant = sv.substr(0, epos);
    int exp10 = 0;
    std::from_chars(sv.data() + epos + 1 + (sv[epos + 1] == '+' ? 1 : 0), sv.data() + sv.size(), exp10);
    digits.clear();
    for (char c : mant)
        if (c != '.') digits.push_back(c);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    e = exp10 + 1;
}

static void append_float(std::string& out, double f, bool json_exponent) {
    if (f == 0) {
        out += std::signbit(f) ? "-0.0" : "0.0";
        return;
    }
    std::string d;
    int e;
    shortest_digits(f, d, e);
    if (f < 0) out.push_back('-');
    const int n = int(d.size());
    if (e >= 1 && e <= 16) {
        if (n <= e) {
            out += d;
            out.append(size_t(e - n), '0');
            out += ".0";
        } else {
            out.append(d, 0, size_t(e));
            out.push_back('.');
            out.append(d, size_t(e), std::string::npos);
        }
    } else if (e >= -4 && e <= 0) {
        out += "0.";
        out.append(size_t(-e), '0');
        out += d;
    } else {
        out.push_back(d[0]);
        if (n > 1) {
            out.push_back('.');
            out.append(d, 1, std::string::npos);
        }
        out.push_back('e');
        int x = e - 1;
        if (x < 0) {
            out.push_back('-');
            x = -x;
        } else if (json_exponent) {
            out.push_back('+');
        }
        out += std::to_string(x);
    }
}

void append_number_text(std::string& out, double f) {
    if (std::isnan(f)) {
        out += ".nan";
    } else if (std::isinf(f)) {
        out += f > 0 ? ".inf" : "-.inf";
    } else {
        append_float(out, f, false);
    }
}

std::string number_text(double f) {
    std::string s;
    append_number_text(s, f);
    return s;
}

void append_json_float(std::string& out, double f) { append_float(out, f, true); }

std::string fixed_float_text(double f) {
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    if (f == 0) return std::signbit(f) ? "-0.0" : "0.0";
    std::string d, out;
    int e;
    shortest_digits(f, d, e);
    if (f < 0) out.push_back('-');
    const int n = int(d.size());
    if (e >= n) {
        out += d;
        out.append(size_t(e - n), '0');
        out += ".0";
    } else if (e > 0) {
        out.append(d, 0, size_t(e));
        out.push_back('.');
        out.append(d, size_t(e), std::string::npos);
    } else {
        out += "0.";
        out.append(size_t(-e), '0');
        out += d;
    }
    return out;
}

std::string describe_typed(const Typed& t, std::string_view text) {
    switch (t.kind) {
        case Typed::Null: return "unit value";
        case Typed::Bool: return t.b ? "boolean `true`" : "boolean `false`";
        case Typed::U64: return "integer `" + std::to_string(t.u) + "`";
        case Typed::I64: return "integer `" + std::to_string(t.i) + "`";
        case Typed::U128: return "integer `" + u128_text(t.big, false) + "` as u128";
        case Typed::I128: return "integer `" + u128_text(t.big, true) + "` as i128";
        case Typed::F64: return "floating point `" + fixed_float_text(t.f) + "`";
        case Typed::Str: break;
    }
    std::string s = "string ";
    append_quoted_debug(s, text);
    return s;
}

// Decodes one UTF-8 sequence; input is always valid UTF-8 (it comes from a
// Python str or from libyaml, which validates its input).
static uint32_t next_code_point(std::string_view s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp;
    int extra;
    if (c < 0x80) {
        cp = c;
        extra = 0;
    } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        extra = 2;
    } else {
        cp = c & 0x07;
        extra = 3;
    }
    ++i;
    for (int k = 0; k < extra && i < s.size(); ++k, ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    return cp;
}

// Controls, format characters, surrogates, private-use and unassigned code
// points, and every separator but the plain space (by Unicode general
// category): shown escaped, since they are invisible or can reorder or break
// the line an error is read on.
static bool is_unprintable(uint32_t cp) {
    if (cp < 0x7F) return cp < 0x20;
    struct Range {
        uint32_t first, last;
    };
    static constexpr Range ranges[] = {
#include "velmor/unprintable_ranges.inc"
    };
    // The last range that starts at or before cp.
    const Range* r = std::upper_bound(std::begin(ranges), std::end(ranges), cp,
                                      [](uint32_t c, const Range& x) { return c < x.first; });
    return r != std::begin(ranges) && cp <= r[-1].last;
}

static void append_escaped(std::string& out, std::string_view s, bool quoted) {
    size_t i = 0;
    while (i < s.size()) {
        size_t start = i;
        uint32_t cp = next_code_point(s, i);
        switch (cp) {
            case '"':
            case '\\':
                if (quoted) out.push_back('\\');
                out.push_back(char(cp));
                continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '\t': out += "\\t"; continue;
            case 0: out += "\\0"; continue;
            default: break;
        }
        if (is_unprintable(cp)) {
            char buf[16];
            auto r = std::to_chars(buf, buf + sizeof buf, cp, 16);
            out += "\\u{";
            out.append(buf, r.ptr);
            out += "}";
        } else {
            out.append(s.substr(start, i - start));
        }
    }
}

void append_quoted_debug(std::string& out, std::string_view s) {
    out.push_back('"');
    append_escaped(out, s, true);
    out.push_back('"');
}

void append_shown_text(std::string& out, std::string_view s) { append_escaped(out, s, false); }

std::string shown_text(std::string_view s) {
    std::string out;
    append_escaped(out, s, false);
    return out;
}

bool plain_reads_as_non_text(std::string_view s) {
    // Null words, boolean words and numbers begin with one of these.
    if (!s.empty()) {
        switch (s[0]) {
            case '~': case 'n': case 'N': case 't': case 'T': case 'f': case 'F':
            case '+': case '-': case '.': case '0': case '1': case '2': case '3': case '4':
            case '5': case '6': case '7': case '8': case '9': break;
            default: return false;
        }
    }
    if (is_null_word(s) || bool_word(s) >= 0 || is_leading_zero_digits(s)) return true;
    Typed t;
    if (parse_integer(s, t)) return true;
    double f;
    return parse_float(s, f);
}

size_t utf8_sequence(const unsigned char* s, size_t n, size_t i, uint32_t& cp) {
    const unsigned char c = s[i];
    size_t len;
    uint32_t min;
    if ((c & 0xE0) == 0xC0) {
        len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > n) return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((s[i + k] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

bool valid_utf8(std::string_view text, bool* ascii) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    bool only_ascii = true;
    while (i < n) {
        // ASCII runs, eight bytes at a time.
        while (i + 8 <= n) {
            uint64_t chunk;
            std::memcpy(&chunk, s + i, 8);
            if (chunk & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= n) break;
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        uint32_t cp;
        size_t len = utf8_sequence(s, n, i, cp);
        if (len == 0) return false;
        only_ascii = false;
        i += len;
    }
    if (ascii != nullptr) *ascii = only_ascii;
    return true;
}

}  // namespace velmor
