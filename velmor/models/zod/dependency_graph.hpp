// A dependency graph in its index form: package identifiers, nodes, edges
// and the roots per scope. The model resolves none of its integers and
// checks nothing between its parts.
#pragma once

#include <string>
#include <vector>

#include "velmor/models/mapping/record.hpp"
#include "velmor/models/zod/dependency_graph_edge.hpp"
#include "velmor/models/zod/dependency_graph_node.hpp"
#include "velmor/models/zod/dependency_reference.hpp"
#include "velmor/models/zod/identifier.hpp"
#include "velmor/models/zod/root_dependency_index.hpp"

namespace velmor::zod {

struct DependencyGraph {
    std::vector<Identifier> packages;  // repeats kept, in document order
    Set<DependencyReference> scope_roots;
    Map<std::string, std::vector<RootDependencyIndex>> scopes;  // by scope name
    std::vector<DependencyGraphNode> nodes;
    Set<DependencyGraphEdge> edges;
};

}  // namespace velmor::zod

template <>
struct velmor::Mapping<velmor::zod::DependencyGraph> {
    using T = zod::DependencyGraph;
    static constexpr std::string_view name = "DependencyGraph";
    static constexpr auto fields = std::tuple{
        defaulted<&T::packages>("packages"),
        defaulted<&T::scope_roots>("scope_roots"),
        defaulted<&T::scopes>("scopes"),
        defaulted<&T::nodes>("nodes"),
        defaulted<&T::edges>("edges"),
    };
};
