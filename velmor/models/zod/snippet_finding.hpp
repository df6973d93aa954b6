// A range of lines in a scanned file and the known snippets it matches.
#pragma once

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/snippet.hpp"
#include "velmor/models/zod/text_location.hpp"

namespace velmor::zod {

struct SnippetFinding {
    TextLocation source_location;
    Set<Snippet> snippets;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::SnippetFinding> {
    using T = zod::SnippetFinding;
    static constexpr std::string_view name = "SnippetFinding";
    static constexpr auto fields = std::tuple{
        required<&T::source_location>("source_location"),
        required<&T::snippets>("snippets"),
    };
};

// Two findings for one range are the same only with the same snippets, in
// any order; otherwise the second one's matches would be lost. The snippets'
// hashes, under the table's key, are summed, which equal sets share whatever
// their order, so that many findings for one range do not all collide.
template <>
struct velmor::Identity<velmor::zod::SnippetFinding> {
    using T = zod::SnippetFinding;
    static void hash(SipHasher& h, const T& f) {
        Identity<zod::TextLocation>::hash(h, f.source_location);
        uint64_t snippets = 0;
        for (const zod::Snippet& s : f.snippets) snippets += hash_of(h.key(), s);
        h.write_u64(snippets);
    }
    static bool equal(const T& a, const T& b) {
        return a.source_location == b.source_location && a.snippets.same_elements(b.snippets);
    }
};
