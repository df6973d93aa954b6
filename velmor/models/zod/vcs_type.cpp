#include "velmor/models/zod/vcs_type.hpp"

namespace velmor::zod {

static bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

VcsType VcsType::make(std::string_view name) {
    static constexpr std::string_view known[] = {"git", "github", "gitlab",    "gitrepo", "git-repo",
                                                 "repo", "hg",    "mercurial", "svn",     "subversion"};
    for (std::string_view k : known)
        if (equal_ignoring_ascii_case(name, k)) return VcsType{std::string(name)};
    return VcsType{};
}

}  // namespace velmor::zod
