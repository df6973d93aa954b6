// What one scanner found in the code of one provenance, and the provenance
// key by which file lists tell their provenances apart.
#pragma once

#include <cstddef>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/provenance.hpp"
#include "velmor/models/zod/scan_summary.hpp"
#include "velmor/models/zod/scanner_details.hpp"

namespace velmor::zod {

struct ScanResult {
    Provenance provenance;  // null in the document: the unknown provenance
    ScannerDetails scanner;
    ScanSummary summary;
    Map<std::string, std::string> additional_data;
};

// A provenance's kind and, for a repository, its URL and resolved revision,
// for an artifact, its URL; all unknown provenances share one key. Texts
// compare byte for byte.
namespace provenance_key {
bool equal(const Provenance& a, const Provenance& b);
void hash(SipHasher& h, const Provenance& p);
}  // namespace provenance_key

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::ScanResult> {
    using T = zod::ScanResult;
    static constexpr std::string_view name = "ScanResult";
    static constexpr auto fields = std::tuple{
        required<&T::provenance>("provenance"),
        required<&T::scanner>("scanner"),
        required<&T::summary>("summary"),
        defaulted<&T::additional_data>("additional_data"),
    };
};

// Two scanners' results for one provenance are both kept: a result is the
// same only for the same whole provenance and the same scanner.
template <>
struct velmor::Identity<velmor::zod::ScanResult>
    : IdentityBy<&velmor::zod::ScanResult::provenance, &velmor::zod::ScanResult::scanner> {};
