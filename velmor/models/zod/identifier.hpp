// The identity of a package or project: "type:namespace:name:version".
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "velmor/models/mapping/codec.hpp"
#include "velmor/models/model.hpp"

namespace velmor::zod {

struct Identifier {
    std::string type;
    std::string namespace_;
    std::string name;
    std::string version;

    // Splits at every ":"; exactly four parts, empty ones allowed.
    static std::variant<Identifier, models::ValidationError> from_str(std::string_view text);
    std::string to_string() const;

    bool operator==(const Identifier&) const = default;
};

}  // namespace velmor::zod

namespace velmor {

template <>
struct Identity<zod::Identifier>
    : IdentityBy<&zod::Identifier::type, &zod::Identifier::namespace_, &zod::Identifier::name,
                 &zod::Identifier::version> {};

template <>
struct KeyText<zod::Identifier> {
    static std::string text(const zod::Identifier& id) { return id.to_string(); }
};

template <>
struct Codec<zod::Identifier> {
    static constexpr const char* hint = "Identifier";
    static bool read(Reader& r, zod::Identifier& out);
    static bool from_key_text(Reader& r, const std::string& text, zod::Identifier& out);
    static bool write(const zod::Identifier& id, Writer& w, const char*) { return w.str(id.to_string()); }
};

}  // namespace velmor
