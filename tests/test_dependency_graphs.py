"""Dependency graphs of an analyzer result: packages, scope roots, scopes,
nodes and edges, held as plain data with their defaults, set identities
and errors."""
import json

import pytest

from analyzer_docs import ENV, ISSUE, REPO, check_error, exported, graph, load, results
from velmor.zod import VovArivaz

PATH = "analyzer.result.dependency_graphs.g"


def read(body):
    return load(graph(body)).analyzer.result.dependency_graphs["g"]


def written(body):
    return exported(graph(body))["result"]["dependency_graphs"]["g"]


def pairs(records, a, b):
    return [(r[a], r[b]) for r in records]


EMPTY = {"packages": [], "scope_roots": [], "scopes": {}, "nodes": [], "edges": []}


def crafted_edges(count):
    """Edges that an unkeyed combining step (splitmix64's finaliser around a
    sum of the fields) gave one hash: each `to` undoes what its `from` added."""
    def mix(x):
        x = (x ^ x >> 30) * 0xBF58476D1CE4E5B9 & M64
        x = (x ^ x >> 27) * 0x94D049BB133111EB & M64
        return x ^ x >> 31

    def signed(x):
        return x - (1 << 64) if x >> 63 else x

    step = 0x9E3779B97F4A7C15
    return [(i, signed(-mix(mix(mix(step) + i & M64) + step & M64) & M64)) for i in range(20000)]


M64 = (1 << 64) - 1
SMALL_INDICES = [(i % 128, i // 128) for i in range(20000)]
CRAFTED = crafted_edges(20000)


@pytest.mark.parametrize("value", ["{}", ""])
def test_an_empty_graph_has_five_empty_fields(value):
    text = results(more=f"dependency_graphs: {{g: {value}}}")
    assert exported(text)["result"]["dependency_graphs"]["g"] == EMPTY
    yaml = load(text).to_yaml()
    assert "      g:\n        packages: []\n        scope_roots: []\n        scopes: {}\n" in yaml


def test_browses_as_typed_objects():
    g = read(f"packages: ['NPM::a:1'], scope_roots: [{{pkg: 0, issues: [{ISSUE}]}}], scopes: {{s: [{{root: 0}}]}}, "
             "nodes: [{pkg: 0}], edges: [{from: 0, to: 0}]")  # fmt: skip
    assert [type(x).__name__ for x in (g, g.scope_roots[0], g.scopes["s"][0], g.nodes[0], g.edges[0])] == [
        "DependencyGraph", "DependencyReference", "RootDependencyIndex", "DependencyGraphNode", "DependencyGraphEdge",
    ]  # fmt: skip
    assert type(g.scope_roots[0].issues[0]).__name__ == "Issue"
    assert g.packages == ["NPM::a:1"]


class TestNodes:
    @pytest.mark.parametrize("node", ["{}", "{pkg: ~}", "{pkg: }", "{pkg: NULL, fragment: 0, linkage: 1}"])
    def test_defaults(self, node):
        assert written(f"nodes: [{node}]")["nodes"] == [
            {"pkg": None, "fragment": 0, "linkage": "DYNAMIC", "issues": []}
        ]

    def test_values_and_repeats_are_kept_in_order(self):
        nodes = written(f"nodes: [{{pkg: -3, fragment: 0x10, linkage: 3, issues: [{ISSUE}]}}, {{pkg: 1}}, {{pkg: 1}}]")
        assert [(n["pkg"], n["fragment"], n["linkage"], len(n["issues"])) for n in nodes["nodes"]] == [
            (-3, 16, "PROJECT_DYNAMIC", 1), (1, 0, "DYNAMIC", 0), (1, 0, "DYNAMIC", 0),
        ]  # fmt: skip

    def test_an_absent_pkg_is_written_as_null(self):
        assert "        - pkg: null\n" in load(graph("nodes: [{}]")).to_yaml()
        assert read("nodes: [{}]").nodes[0].pkg is None


def test_empty_values_in_block_style():
    text = REPO + (
        f"analyzer:\n  start_time: t0\n  end_time: t1\n  {ENV}\n  config:\n  result:\n    projects:\n    packages:\n"
        "    dependency_graphs:\n      g:\n        nodes:\n          -\n        scope_roots:\n          - pkg: 1\n"
        "            issues:\n      h:\n"
    )
    data = exported(text)
    assert len(data["config"]["enabled_package_managers"]) == 26
    graphs = data["result"]["dependency_graphs"]
    assert graphs["g"]["nodes"] == [{"pkg": None, "fragment": 0, "linkage": "DYNAMIC", "issues": []}]
    assert graphs["g"]["scope_roots"][0]["issues"] == []
    assert graphs["h"] == EMPTY


class TestEdges:
    def test_an_edge_is_held_once_and_its_reverse_is_another_edge(self):
        edges = written("edges: [{from: 0, to: 1}, {to: 1, from: 0}, {from: 1, to: 0}, {from: -1, to: 250}]")["edges"]
        assert pairs(edges, "from", "to") == [(0, 1), (1, 0), (-1, 250)]

    def test_64_bit_integers_as_written_with_the_front_ends_integer_rule(self):
        edges = written("edges: [{from: 0x10, to: -9223372036854775808}, {from: 0o17, to: 9223372036854775807}]")
        assert pairs(edges["edges"], "from", "to") == [(16, -(2**63)), (15, 2**63 - 1)]

    @pytest.mark.parametrize("pairs", [SMALL_INDICES, CRAFTED], ids=["small indices", "crafted"])
    def test_edges_hash_apart(self, testing, pairs):
        # A set finds an element by its hash: edges whose hashes coincide all
        # land on one run of its table, and a large graph of such edges read
        # in time that grows with the square of its size.
        assert len(set(testing.edge_hashes(pairs))) == len(pairs)

    def test_crafted_edges_keep_their_identity(self):
        body = ", ".join(f"{{from: {a}, to: {b}}}" for a, b in CRAFTED[:3000] + CRAFTED[:5])
        assert pairs(written(f"edges: [{body}]")["edges"], "from", "to") == CRAFTED[:3000]

    def test_many_edges_keep_their_identity(self):
        # Past the size at which a set indexes its elements by hash.
        body = ", ".join(f"{{from: {i % 50}, to: {i // 50}}}" for i in range(500))
        edges = read(f"edges: [{body}, {body}]").edges
        assert len(edges) == 500


class TestScopeRoots:
    def test_a_reference_is_told_apart_by_pkg_and_fragment(self):
        roots = written(
            "scope_roots: [{pkg: 0, issues: [], dependencies: [{pkg: 1, issues: []}]},"
            " {pkg: 0, issues: [], dependencies: [{pkg: 2, issues: []}], linkage: STATIC},"
            " {pkg: 0, fragment: 1, issues: []}, {pkg: 1, issues: []}]"
        )["scope_roots"]
        assert pairs(roots, "pkg", "fragment") == [(0, 0), (0, 1), (1, 0)]
        first = roots[0]
        assert (first["linkage"], pairs(first["dependencies"], "pkg", "fragment")) == ("DYNAMIC", [(1, 0)])

    def test_each_set_is_its_own_scope_of_identity(self):
        root = read(
            "scope_roots: [{pkg: 0, issues: [], dependencies: [{pkg: 0, issues: [], dependencies: "
            "[{pkg: 0, issues: []}, {pkg: 0, issues: [], linkage: 2}]}]}]"
        ).scope_roots[0]
        assert root.dependencies[0].pkg == 0
        assert [d.linkage for d in root.dependencies[0].dependencies] == ["DYNAMIC"]

    def test_written_in_declaration_order(self):
        root = written(f"scope_roots: [{{issues: [{ISSUE}], linkage: 4, pkg: 7}}]")["scope_roots"][0]
        assert list(root) == ["pkg", "fragment", "dependencies", "linkage", "issues"]
        assert (root["linkage"], root["fragment"]) == ("PROJECT_STATIC", 0)

    def test_a_dropped_reference_is_still_read_in_full(self):
        check_error(graph("scope_roots: [{pkg: 0, issues: []}, §{pkg: 0}]"), f"{PATH}.scope_roots[1]",
                    "missing field `issues`")


class TestScopes:
    def test_lists_keep_repeats_and_a_repeated_name_keeps_the_later_list(self):
        scopes = written("scopes: {a: [{root: 1}, {root: 1}], 'b': [], a: [{root: 2, fragment: 3}]}")["scopes"]
        assert scopes == {"a": [{"root": 2, "fragment": 3}], "b": []}

    def test_a_root_index_skips_keys_it_does_not_declare(self):
        scopes = written("scopes: {a: [{root: 1, note: {deep: [1, {x: !local y}]}, Fragment: 9}]}")
        assert scopes["scopes"] == {"a": [{"root": 1, "fragment": 0}]}


class TestPackages:
    def test_identifiers_in_document_order_with_repeats(self):
        assert written("packages: ['NPM::a:1', 'NPM::a:1', Maven:g:a:1]")["packages"] == [
            "NPM::a:1", "NPM::a:1", "Maven:g:a:1",
        ]  # fmt: skip

    def test_a_malformed_identifier_fails(self):
        check_error(graph("packages: §['NPM::a:1', 'NPM:a:1']"), f"{PATH}.packages",
                    "Field 'identifier' is invalid: must be in the format 'type:namespace:name:version'")


def test_written_output_reads_back():
    text = graph(
        "packages: ['NPM::a:1', 'NPM::b:1'], nodes: [{pkg: 0}, {pkg: 1, linkage: 2}], "
        "edges: [{from: 0, to: 1}], scopes: {'NPM::p:1:dependencies': [{root: 0}]}, "
        f"scope_roots: [{{pkg: 0, issues: [], dependencies: [{{pkg: 1, issues: [{ISSUE}]}}]}}]"
    )
    doc = load(text)
    for out in (doc.to_yaml(), doc.to_json()):
        assert VovArivaz.from_yaml_str(out).to_json() == doc.to_json()
    assert json.loads(doc.to_json())["analyzer"]["result"]["dependency_graphs"]["g"]["nodes"][1]["linkage"] == "STATIC"


@pytest.mark.parametrize(
    "body, path, message",
    [
        # The graph.
        ("§packages: [], packages: []", "", "duplicate field `packages`"),
        ("§edges: [], edges: []", "", "duplicate field `edges`"),
        ("nodes: §~", ".nodes", "invalid type: unit value, expected a sequence"),
        ("scopes: §[]", ".scopes", "invalid type: sequence, expected a map"),
        ("packages: [], §Nodes: []", "",
         "unknown field `Nodes`, expected one of `packages`, `scope_roots`, `scopes`, `nodes`, `edges`"),
        # Nodes.
        ("nodes: [§~]", ".nodes[0]", "invalid type: unit value, expected struct DependencyGraphNode"),
        ("nodes: [§{pkg: ~, pkg: 1}]", ".nodes[0]", "duplicate field `pkg`"),
        ("nodes: [{§package: 1}]", ".nodes[0]",
         "unknown field `package`, expected one of `pkg`, `fragment`, `linkage`, `issues`"),
        ("nodes: [{pkg: §'1'}]", ".nodes[0].pkg", 'invalid type: string "1", expected i64'),
        ("nodes: [§{linkage: dynamic}]", ".nodes[0]", "invalid PackageLinkage value: dynamic"),
        ("nodes: [{issues: [§{}]}]", ".nodes[0].issues[0]", "missing field `timestamp`"),
        # Edges.
        ("edges: [§{}]", ".edges[0]", "missing field `from`"),
        ("edges: [§{to: 1}]", ".edges[0]", "missing field `from`"),
        ("edges: [§{from: 1}]", ".edges[0]", "missing field `to`"),
        ("edges: [§{from: 1, to: 2, to: 3}]", ".edges[0]", "duplicate field `to`"),
        ("edges: [{from: 1, §To: 2}]", ".edges[0]", "unknown field `To`, expected `from` or `to`"),
        ("edges: [§[1, 2]]", ".edges[0]", "invalid type: sequence, expected struct DependencyGraphEdge"),
        ("edges: [{from: §1.5, to: 1}]", ".edges[0].from", "invalid type: floating point `1.5`, expected i64"),
        ("edges: [{from: 0, to: 1}, {from: 0, to: §x}]", ".edges[1].to", 'invalid type: string "x", expected i64'),
        ("edges: [{from: §9223372036854775808, to: 1}]", ".edges[0].from",
         "invalid type: integer `9223372036854775808`, expected i64"),
        ("edges: [{from: 1, to: §-9223372036854775809}]", ".edges[0].to",
         "invalid type: integer `-9223372036854775809` as i128, expected i64"),
        # Root indices.
        ("scopes: {s: [§{}]}", ".scopes.s[0]", "missing field `root`"),
        ("scopes: {s: [§{Root: 1}]}", ".scopes.s[0]", "missing field `root`"),
        ("scopes: {s: [§{root: 1, root: 2}]}", ".scopes.s[0]", "duplicate field `root`"),
        ("scopes: {s: [§{root: 1, fragment: 1, fragment: 2}]}", ".scopes.s[0]", "duplicate field `fragment`"),
        ("scopes: {s: [{root: 1, fragment: §'1'}]}", ".scopes.s[0].fragment",
         'invalid type: string "1", expected i64'),
        ("scopes: {s: [§1]}", ".scopes.s[0]", "invalid type: integer `1`, expected struct RootDependencyIndex"),
        # References.
        ("scope_roots: [§{}]", ".scope_roots[0]", "missing field `pkg`"),
        ("scope_roots: [§{issues: []}]", ".scope_roots[0]", "missing field `pkg`"),
        ("scope_roots: [§{pkg: 0, dependencies: [], linkage: 1}]", ".scope_roots[0]", "missing field `issues`"),
        ("scope_roots: [§{pkg: 0, issues: [], fragment: 1, fragment: 2}]", ".scope_roots[0]",
         "duplicate field `fragment`"),
        ("scope_roots: [{pkg: 0, §Issues: []}]", ".scope_roots[0]",
         "unknown field `Issues`, expected one of `pkg`, `fragment`, `dependencies`, `linkage`, `issues`"),
        ("scope_roots: [{pkg: 0, issues: [], dependencies: [§{pkg: 1}]}]", ".scope_roots[0].dependencies[0]",
         "missing field `issues`"),
        ("scope_roots: [{pkg: 0, issues: §~}]", ".scope_roots[0].issues",
         "invalid type: unit value, expected a sequence"),
        ("scope_roots: [§~]", ".scope_roots[0]", "invalid type: unit value, expected struct DependencyReference"),
    ],
)
def test_errors(body, path, message):
    check_error(graph(body).replace("g: {§", "g: §{"), PATH + path, message)
