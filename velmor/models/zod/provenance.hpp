// Where scanned source code came from: version control, an artifact, or an
// unknown place. A document marks none of these forms: the value is buffered
// and each form is tried in turn.
#pragma once

#include <string>
#include <variant>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/remote_artifact.hpp"
#include "velmor/models/zod/vcs_info.hpp"

namespace velmor::zod {

struct RepositoryProvenance {
    VcsInfo vcs_info;
    std::string resolved_revision;

    bool operator==(const RepositoryProvenance&) const = default;
};

struct ArtifactProvenance {
    RemoteArtifact source_artifact;

    bool operator==(const ArtifactProvenance&) const = default;
};

struct UnknownProvenance {
    bool operator==(const UnknownProvenance&) const = default;
};

struct Provenance {
    std::variant<UnknownProvenance, RepositoryProvenance, ArtifactProvenance> value;

    bool operator==(const Provenance&) const = default;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::RepositoryProvenance> {
    using T = zod::RepositoryProvenance;
    static constexpr std::string_view name = "RepositoryProvenance";
    static constexpr bool ignore_unknown = true;
    static constexpr auto fields = std::tuple{
        required<&T::vcs_info>("vcs_info"),
        required<&T::resolved_revision>("resolved_revision"),
    };
};

template <>
struct velmor::Mapping<velmor::zod::ArtifactProvenance> {
    using T = zod::ArtifactProvenance;
    static constexpr std::string_view name = "ArtifactProvenance";
    static constexpr bool ignore_unknown = true;
    static constexpr auto fields = std::tuple{
        required<&T::source_artifact>("source_artifact"),
    };
};

template <>
struct velmor::Codec<velmor::zod::Provenance> {
    static constexpr const char* hint = "Provenance";
    static bool read(Reader& r, zod::Provenance& out);
    static bool write(const zod::Provenance& v, Writer& w, const char*);
};

// A provenance as a whole value: equal when every field is, hashed over every
// field, so that sets of records holding one tell them apart quickly.
template <>
struct velmor::Identity<velmor::zod::Provenance> {
    static void hash(SipHasher& h, const zod::Provenance& p);
    static bool equal(const zod::Provenance& a, const zod::Provenance& b) { return a == b; }
};
