// The name of a version-control system: kept as written when it is a known
// name, empty otherwise.
#pragma once

#include <string>
#include <string_view>

#include "velmor/models/mapping/codec.hpp"

namespace velmor::zod {

struct VcsType {
    std::string name;

    // Known names (git, github, gitlab, gitrepo, git-repo, repo, hg,
    // mercurial, svn, subversion) compared ignoring ASCII case.
    static VcsType make(std::string_view name);
    bool operator==(const VcsType&) const = default;
};

}  // namespace velmor::zod

template <>
struct velmor::Codec<velmor::zod::VcsType> {
    static constexpr const char* hint = "VcsType";
    static bool read(Reader& r, zod::VcsType& out) {
        std::string text;
        if (!r.read_text(text)) return false;
        out = zod::VcsType::make(text);
        return true;
    }
    static bool read_buffered(const Value& v, zod::VcsType& out, std::string& err) {
        std::string text;
        if (!Codec<std::string>::read_buffered(v, text, err)) return false;
        out = zod::VcsType::make(text);
        return true;
    }
    static bool write(const zod::VcsType& v, Writer& w, const char*) { return w.str(v.name); }
};
