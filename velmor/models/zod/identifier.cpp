#include "velmor/models/zod/identifier.hpp"

namespace velmor::zod {

std::variant<Identifier, models::ValidationError> Identifier::from_str(std::string_view text) {
    std::string_view parts[4];
    size_t count = 0;
    size_t start = 0;
    for (;;) {
        size_t colon = text.find(':', start);
        std::string_view part = text.substr(start, colon == std::string_view::npos ? colon : colon - start);
        if (count == 4) {
            count = 5;
            break;
        }
        parts[count++] = part;
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (count != 4)
        return models::ValidationError::invalid_field(
            "identifier", "must be in the format 'type:namespace:name:version'");
    return Identifier{std::string(parts[0]), std::string(parts[1]), std::string(parts[2]),
                      std::string(parts[3])};
}

std::string Identifier::to_string() const {
    std::string s;
    s.reserve(type.size() + namespace_.size() + name.size() + version.size() + 3);
    s += type;
    s += ':';
    s += namespace_;
    s += ':';
    s += name;
    s += ':';
    s += version;
    return s;
}

}  // namespace velmor::zod

namespace velmor {

bool Codec<zod::Identifier>::from_key_text(Reader& r, const std::string& text, zod::Identifier& out) {
    auto parsed = zod::Identifier::from_str(text);
    if (auto* err = std::get_if<models::ValidationError>(&parsed)) return r.fail_custom(err->display());
    out = std::move(std::get<zod::Identifier>(parsed));
    return true;
}

bool Codec<zod::Identifier>::read(Reader& r, zod::Identifier& out) {
    std::string text;
    return r.read_text(text) && from_key_text(r, text, out);
}

}  // namespace velmor
