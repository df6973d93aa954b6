// The files of the code of one provenance, each with its SHA-1 digest.
#pragma once

#include <string>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/provenance.hpp"
#include "velmor/models/zod/scan_result.hpp"

namespace velmor::zod {

struct FileListEntry {
    std::string path;
    std::string sha1;  // as written, never checked
};

struct FileList {
    Provenance provenance;  // null in the document: the unknown provenance
    Set<FileListEntry> files;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::FileListEntry> {
    using T = zod::FileListEntry;
    static constexpr std::string_view name = "FileListEntry";
    static constexpr auto fields = std::tuple{
        required<&T::path>("path"),
        required<&T::sha1>("sha1"),
    };
};

template <>
struct velmor::Mapping<velmor::zod::FileList> {
    using T = zod::FileList;
    static constexpr std::string_view name = "FileList";
    static constexpr auto fields = std::tuple{
        required<&T::provenance>("provenance"),
        required<&T::files>("files"),
    };
};

// One entry per path.
template <>
struct velmor::Identity<velmor::zod::FileListEntry> : IdentityBy<&velmor::zod::FileListEntry::path> {};

// One list per provenance key.
template <>
struct velmor::Identity<velmor::zod::FileList> {
    using T = zod::FileList;
    static void hash(SipHasher& h, const T& l) { zod::provenance_key::hash(h, l.provenance); }
    static bool equal(const T& a, const T& b) { return zod::provenance_key::equal(a.provenance, b.provenance); }
};
