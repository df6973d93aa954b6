// One decision about a snippet finding: the snippet's location in the
// scanned source and what was decided for it.
#pragma once

#include <optional>
#include <string>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/snippet_choice_reason.hpp"
#include "velmor/models/zod/text_location.hpp"

namespace velmor::zod {

struct SnippetChoiceGiven {
    TextLocation source_location;
};

struct SnippetChoiceCriteria {
    std::optional<std::string> purl;  // of the chosen snippet, never checked
    SnippetChoiceReason reason = SnippetChoiceReason::NoRelevantFinding;
    std::optional<std::string> comment;
};

struct SnippetChoice {
    SnippetChoiceGiven given;
    SnippetChoiceCriteria choice;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::SnippetChoiceGiven> {
    using T = zod::SnippetChoiceGiven;
    static constexpr std::string_view name = "SnippetChoiceGiven";
    static constexpr auto fields = std::tuple{
        required<&T::source_location>("source_location"),
    };
};

template <>
struct velmor::Mapping<velmor::zod::SnippetChoiceCriteria> {
    using T = zod::SnippetChoiceCriteria;
    static constexpr std::string_view name = "SnippetChoiceCriteria";
    static constexpr auto fields = std::tuple{
        optional<&T::purl>("purl"),
        required<&T::reason>("reason"),
        optional<&T::comment>("comment"),
    };
};

template <>
struct velmor::Mapping<velmor::zod::SnippetChoice> {
    using T = zod::SnippetChoice;
    static constexpr std::string_view name = "SnippetChoice";
    static constexpr auto fields = std::tuple{
        required<&T::given>("given"),
        required<&T::choice>("choice"),
    };
};
