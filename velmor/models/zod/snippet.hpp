// A known piece of code that a scanned range of lines matches.
#pragma once

#include <string>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/provenance.hpp"
#include "velmor/models/zod/text_location.hpp"

namespace velmor::zod {

struct Snippet {
    double score = 0;
    TextLocation location;  // in the code the snippet comes from
    Provenance provenance;  // null in the document: the unknown provenance
    std::string purl;       // never parsed
    std::string license;
    Map<std::string, std::string> additional_data;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::Snippet> {
    using T = zod::Snippet;
    static constexpr std::string_view name = "Snippet";
    static constexpr auto fields = std::tuple{
        required<&T::score>("score"),
        required<&T::location>("location"),
        required<&T::provenance>("provenance"),
        required<&T::purl>("purl"),
        required<&T::license>("license"),
        defaulted<&T::additional_data>("additional_data"),
    };
};

// Several snippets of one package (one purl) from different files are
// different matches: only a snippet repeating every field but its
// additional data is the same.
template <>
struct velmor::Identity<velmor::zod::Snippet>
    : IdentityBy<&velmor::zod::Snippet::score, &velmor::zod::Snippet::location, &velmor::zod::Snippet::provenance,
                 &velmor::zod::Snippet::purl, &velmor::zod::Snippet::license> {};
