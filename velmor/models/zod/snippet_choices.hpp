// The snippet choices made for one provenance.
#pragma once

#include <vector>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/snippet_choice.hpp"
#include "velmor/models/zod/snippet_provenance.hpp"

namespace velmor::zod {

struct SnippetChoices {
    SnippetProvenance provenance;
    std::vector<SnippetChoice> choices;  // required: the one list without a default
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::SnippetChoices> {
    using T = zod::SnippetChoices;
    static constexpr std::string_view name = "SnippetChoices";
    static constexpr auto fields = std::tuple{
        required<&T::provenance>("provenance"),
        required<&T::choices>("choices"),
    };
};
