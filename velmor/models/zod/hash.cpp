#include "velmor/models/zod/hash.hpp"

namespace velmor::zod {

std::string_view hash::canonical_algorithm(std::string_view name) {
    struct Alias {
        std::string_view alias, canonical;
    };
    static constexpr Alias aliases[] = {
        {"MD5", "MD5"},         {"SHA-1", "SHA1"},         {"SHA1", "SHA1"},
        {"SHA-256", "SHA256"},  {"SHA256", "SHA256"},      {"SHA-384", "SHA384"},
        {"SHA384", "SHA384"},   {"SHA-512", "SHA512"},     {"SHA512", "SHA512"},
        {"SHA-1-GIT", "SHA1GIT"}, {"SHA1-GIT", "SHA1GIT"}, {"SHA1GIT", "SHA1GIT"},
        {"SWHID", "SHA1GIT"},
    };
    for (const Alias& a : aliases)
        if (a.alias == name) return a.canonical;
    return "UNKNOWN";
}

bool CanonicalAlgorithm::read(Reader& r, std::string& out) {
    if (!r.read_text(out)) return false;
    out = hash::canonical_algorithm(out);
    return true;
}

bool CanonicalAlgorithm::read_buffered(const Value& v, std::string& out, std::string& err) {
    if (!Codec<std::string>::read_buffered(v, out, err)) return false;
    out = hash::canonical_algorithm(out);
    return true;
}

}  // namespace velmor::zod
