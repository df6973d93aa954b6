// The scanner that produced a scan result.
#pragma once

#include <string>

#include "velmor/models/mapping/record.hpp"

namespace velmor::zod {

struct ScannerDetails {
    std::string name;
    std::string version;        // as written: 1.10 stays "1.10"
    std::string configuration;  // the scanner's options as one text

    bool operator==(const ScannerDetails&) const = default;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::ScannerDetails> {
    using T = zod::ScannerDetails;
    static constexpr std::string_view name = "ScannerDetails";
    static constexpr auto fields = std::tuple{
        required<&T::name>("name"),
        required<&T::version>("version"),
        required<&T::configuration>("configuration"),
    };
};

// Compared whole where a scan result is told apart by its scanner.
template <>
struct velmor::Identity<velmor::zod::ScannerDetails>
    : IdentityBy<&velmor::zod::ScannerDetails::name, &velmor::zod::ScannerDetails::version,
                 &velmor::zod::ScannerDetails::configuration> {};
