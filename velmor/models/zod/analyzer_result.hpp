// What the analyzer found: projects and packages (one per identifier), the
// issues per project or package, and the named dependency graphs. Nothing
// checks that an identifier of `issues` names a project or package here.
#pragma once

#include <string>
#include <vector>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/dependency_graph.hpp"
#include "velmor/models/zod/identifier.hpp"
#include "velmor/models/zod/issue.hpp"
#include "velmor/models/zod/package.hpp"
#include "velmor/models/zod/project.hpp"

namespace velmor::zod {

struct AnalyzerResult {
    Set<Project> projects;
    Set<Package> packages;
    Map<Identifier, std::vector<Issue>> issues;
    Map<std::string, DependencyGraph> dependency_graphs;  // names taken as text
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::AnalyzerResult> {
    using T = zod::AnalyzerResult;
    static constexpr std::string_view name = "AnalyzerResult";
    static constexpr auto fields = std::tuple{
        required<&T::projects>("projects"),
        required<&T::packages>("packages"),
        defaulted<&T::issues>("issues"),
        defaulted<&T::dependency_graphs>("dependency_graphs"),
    };
};
