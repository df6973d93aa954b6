// A copyright statement a scanner found at a place in a file.
#pragma once

#include <string>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/text_location.hpp"

namespace velmor::zod {

struct CopyrightFinding {
    std::string statement;  // as found, never normalised
    TextLocation location;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::CopyrightFinding> {
    using T = zod::CopyrightFinding;
    static constexpr std::string_view name = "CopyrightFinding";
    static constexpr auto fields = std::tuple{
        required<&T::statement>("statement"),
        required<&T::location>("location"),
    };
};

// The same statement in two files is two findings.
template <>
struct velmor::Identity<velmor::zod::CopyrightFinding>
    : IdentityBy<&velmor::zod::CopyrightFinding::statement, &velmor::zod::CopyrightFinding::location> {};
