// Named enumerations: every enumeration of the model declares itself in one
// table and is read by its upper-case name or its 1-based number, and
// written as its name.
//
//   enum class Severity : uint8_t { Hint, Warning, Error };
//   template <> struct EnumInfo<Severity> {
//       static constexpr std::string_view name = "Severity";
//       static constexpr std::array<std::string_view, 3> names{"HINT", "WARNING", "ERROR"};
//   };
//
// The enumerators must follow the table's order, starting at 0.
#pragma once

#include <array>
#include <string_view>

#include "velmor/models/mapping/codec.hpp"

namespace velmor {

template <class E>
struct EnumInfo;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
    EnumInfo<E>::name;
    EnumInfo<E>::names;
};

// Reads a value of the enumeration `type_name` with the given names; the
// 0-based position of the value read goes to `index`.
bool read_named_enum(Reader& r, std::string_view type_name, const std::string_view* names,
                     size_t count, size_t& index);

template <NamedEnum E>
constexpr std::string_view enum_name(E v) {
    return EnumInfo<E>::names[size_t(v)];
}

template <NamedEnum E>
struct Codec<E> {
    static constexpr const char* hint = EnumInfo<E>::name.data();
    static bool read(Reader& r, E& v) {
        size_t index;
        if (!read_named_enum(r, EnumInfo<E>::name, EnumInfo<E>::names.data(),
                             EnumInfo<E>::names.size(), index))
            return false;
        v = E(index);
        return true;
    }
    static bool write(E v, Writer& w, const char*) { return w.str(enum_name(v)); }
};

}  // namespace velmor
