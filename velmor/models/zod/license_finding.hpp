// A licence a scanner reported at a place in a file, as the scanner wrote it.
#pragma once

#include <optional>
#include <string>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/text_location.hpp"

namespace velmor::zod {

struct LicenseFinding {
    std::string license;  // an expression, never parsed
    TextLocation location;
    std::optional<double> score;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::LicenseFinding> {
    using T = zod::LicenseFinding;
    static constexpr std::string_view name = "LicenseFinding";
    static constexpr auto fields = std::tuple{
        required<&T::license>("license"),
        required<&T::location>("location"),
        optional<&T::score>("score"),
    };
};

// One licence found in many files is one finding per place: only a finding
// that repeats licence, place and score is the same.
template <>
struct velmor::Identity<velmor::zod::LicenseFinding>
    : IdentityBy<&velmor::zod::LicenseFinding::license, &velmor::zod::LicenseFinding::location,
                 &velmor::zod::LicenseFinding::score> {};
