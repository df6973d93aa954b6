// The provenance a set of snippet choices is about, named by its URL. Not
// a `Provenance`: it has one form and no VCS data.
#pragma once

#include <string>

#include "velmor/models/mapping/record.hpp"

namespace velmor::zod {

struct SnippetProvenance {
    std::string url;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::SnippetProvenance> {
    using T = zod::SnippetProvenance;
    static constexpr std::string_view name = "SnippetProvenance";
    static constexpr auto fields = std::tuple{
        required<&T::url>("url"),
    };
};
