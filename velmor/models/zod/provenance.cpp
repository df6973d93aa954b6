#include "velmor/models/zod/provenance.hpp"

#include <string>

namespace velmor {

bool Codec<zod::Provenance>::read(Reader& r, zod::Provenance& out) {
    Value v;
    if (!read_value(r, v, ValueMode::Buffered)) return false;
    std::string ignored;
    zod::RepositoryProvenance repository;
    if (Codec<zod::RepositoryProvenance>::read_buffered(v, repository, ignored)) {
        out.value = std::move(repository);
        return true;
    }
    zod::ArtifactProvenance artifact;
    if (Codec<zod::ArtifactProvenance>::read_buffered(v, artifact, ignored)) {
        out.value = std::move(artifact);
        return true;
    }
    if (v.kind == Value::Null) {
        out.value = zod::UnknownProvenance{};
        return true;
    }
    return r.fail_custom("data did not match any variant of untagged enum Provenance");
}

bool Codec<zod::Provenance>::write(const zod::Provenance& v, Writer& w, const char*) {
    if (auto* p = std::get_if<zod::RepositoryProvenance>(&v.value))
        return Codec<zod::RepositoryProvenance>::write(*p, w, Codec<zod::RepositoryProvenance>::hint);
    if (auto* p = std::get_if<zod::ArtifactProvenance>(&v.value))
        return Codec<zod::ArtifactProvenance>::write(*p, w, Codec<zod::ArtifactProvenance>::hint);
    return w.null();
}

void Identity<zod::Provenance>::hash(SipHasher& h, const zod::Provenance& p) {
    h.write_u8(uint8_t(p.value.index()));
    if (auto* r = std::get_if<zod::RepositoryProvenance>(&p.value)) {
        const zod::VcsInfo& vcs = r->vcs_info;
        for (const std::string* part : {&vcs.type.name, &vcs.url, &vcs.revision, &vcs.path, &r->resolved_revision})
            h.write_text(*part);
    } else if (auto* a = std::get_if<zod::ArtifactProvenance>(&p.value)) {
        h.write_text(a->source_artifact.url);
        const auto& digest = a->source_artifact.hash;
        h.write_u8(digest.has_value());
        if (digest) {
            h.write_text(digest->value);
            h.write_text(digest->algorithm);
        }
    }
}

}  // namespace velmor
