// Typing of YAML scalars and the text forms of numbers.
//
// Everything here is pure text processing, shared by the reader (typing of
// plain scalars, wording of errors) and by the writers (float formatting,
// deciding whether a string must be quoted to read back as text).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmor {

using u128 = unsigned __int128;
using i128 = __int128;

// A scalar typed by the plain-scalar rules.
struct Typed {
    enum Kind : uint8_t {
        Null,
        Bool,
        U64,   // non-negative integer within 64 bits
        I64,   // negative integer within 64 bits
        U128,  // positive integer beyond 64 bits (only words errors)
        I128,  // negative integer beyond 64 bits (only words errors)
        F64,
        Str,
    };
    Kind kind = Str;
    bool b = false;
    uint64_t u = 0;
    int64_t i = 0;
    u128 big = 0;  // magnitude for U128 / I128
    double f = 0;
};

bool is_null_word(std::string_view s);           // "", "~", "null", "Null", "NULL"
bool is_null_tag_word(std::string_view s);       // "~", "null", "Null", "NULL"
int bool_word(std::string_view s);               // 1 true, 0 false, -1 neither

// Integer forms: sets `out` to U64/I64/U128/I128. Leading-zero digit strings
// ("007") and anything beyond 128 bits are not integers.
bool parse_integer(std::string_view s, Typed& out);
// Float forms (finite values, or the .inf/.nan words). With `allow_leading_zero`
// "012" is a float form too (the 64-bit float field accepts it).
bool parse_float(std::string_view s, double& out, bool allow_leading_zero = false);
bool is_leading_zero_digits(std::string_view s);  // "007", "-01", "+00"

// The plain-scalar typing of an untagged plain scalar.
Typed type_plain(std::string_view s);

// "integer `5`", "floating point `1.5`", "string \"x\"", "unit value", ...
std::string describe_typed(const Typed& t, std::string_view text);

// Text of a number as read: integers in decimal, floats shortest round-trip,
// fixed notation for decimal exponents -5..15, otherwise "1e16", "1.5e-7".
std::string number_text(double f);
void append_number_text(std::string& out, double f);
// The JSON writer's float form: like number_text but "1e+16", NaN/inf unhandled.
void append_json_float(std::string& out, double f);
// Fixed notation with ".0" when integral: the "floating point `{}`" wording.
std::string fixed_float_text(double f);

std::string u128_text(u128 v, bool negative);

// The string as written in error messages: between double quotes, with
// \" \\ \n \r \t \0, and \u{XX} for every other control or non-printable
// character.
void append_quoted_debug(std::string& out, std::string_view s);
// A document's text shown unquoted in an error message (an unknown key, a
// value that names no variant): as it is, but with the escapes of
// append_quoted_debug for everything that is not printable.
void append_shown_text(std::string& out, std::string_view s);
// The same as a string of its own.
std::string shown_text(std::string_view s);

// Would a plain scalar with this text read back as something other than text?
bool plain_reads_as_non_text(std::string_view s);

// The length (2 to 4) of the well-formed UTF-8 sequence of a character
// beyond ASCII at s[i], with its code point; 0 when it is not well formed.
size_t utf8_sequence(const unsigned char* s, size_t n, size_t i, uint32_t& cp);
// Whether the text is well-formed UTF-8; with `ascii`, also whether it is
// ASCII throughout.
bool valid_utf8(std::string_view text, bool* ascii = nullptr);

}  // namespace velmor
