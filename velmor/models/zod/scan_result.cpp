#include "velmor/models/zod/scan_result.hpp"

#include <string>

namespace velmor::zod::provenance_key {

bool equal(const Provenance& a, const Provenance& b) {
    if (a.value.index() != b.value.index()) return false;
    if (auto* p = std::get_if<RepositoryProvenance>(&a.value)) {
        const auto& q = std::get<RepositoryProvenance>(b.value);
        return p->vcs_info.url == q.vcs_info.url && p->resolved_revision == q.resolved_revision;
    }
    if (auto* p = std::get_if<ArtifactProvenance>(&a.value))
        return p->source_artifact.url == std::get<ArtifactProvenance>(b.value).source_artifact.url;
    return true;
}

void hash(SipHasher& h, const Provenance& p) {
    h.write_u8(uint8_t(p.value.index()));
    if (auto* r = std::get_if<RepositoryProvenance>(&p.value)) {
        h.write_text(r->vcs_info.url);
        h.write_text(r->resolved_revision);
    } else if (auto* a = std::get_if<ArtifactProvenance>(&p.value)) {
        h.write_text(a->source_artifact.url);
    }
}

}  // namespace velmor::zod::provenance_key
