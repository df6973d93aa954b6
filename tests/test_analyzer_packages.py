"""Packages and projects of an analyzer result, and the scopes of projects
with their trees of package references: defaults, the asymmetries between
the twin records, set identities and errors."""
import json

import pytest

from analyzer_docs import (
    ENV, ISSUE, PACKAGE, PROJECT, REPO, check_error, error_of, exported, flow, load, results,
)  # fmt: skip
from velmor.zod import VovArivaz


def packages(*elements):
    return load(results(packages=", ".join(elements))).analyzer.result.packages


def projects(*elements):
    return load(results(projects=", ".join(elements))).analyzer.result.projects


def element_error(kind, elements, message, path="[0]"):
    """The elements under `kind` ("packages" or "projects") fail with
    `message` at `path` below `kind`; without a marker of their own the
    error is expected at the start of the first element."""
    if "§" not in elements:
        elements = "§" + elements
    check_error(results(**{kind: elements}), f"analyzer.result.{kind}{path}", message)


def package_error(elements, message, path="[0]"):
    element_error("packages", elements, message, path)


def project_error(elements, message, path="[0]"):
    element_error("projects", elements, message, path)


def scopes(*scope_texts):
    return projects(flow(PROJECT, scopes="[" + ", ".join(scope_texts) + "]"))[0].scopes


PACKAGE_KEYS = (
    "one of `id`, `purl`, `cpe`, `authors`, `declared_licenses`, `declared_licenses_processed`, "
    "`concluded_license`, `description`, `homepage_url`, `binary_artifact`, `source_artifact`, `vcs`, "
    "`vcs_processed`, `is_metadata_only`, `is_modified`, `source_code_origins`, `labels`"
)
PROJECT_KEYS = (
    "one of `id`, `cpe`, `definition_file_path`, `authors`, `declared_licenses`, `declared_licenses_processed`, "
    "`vcs`, `vcs_processed`, `description`, `homepage_url`, `scopes`, `scope_names`"
)
IDENTIFIER_ERROR = "Field 'identifier' is invalid: must be in the format 'type:namespace:name:version'"


class TestPackage:
    def test_only_the_required_keys(self):
        data = exported(results(packages=flow(PACKAGE)))["result"]["packages"][0]
        assert list(data) == [
            "id", "purl", "cpe", "authors", "declared_licenses", "declared_licenses_processed", "concluded_license",
            "description", "homepage_url", "binary_artifact", "source_artifact", "vcs", "vcs_processed",
            "is_metadata_only", "is_modified", "source_code_origins", "labels",
        ]  # fmt: skip
        assert {k: data[k] for k in ("cpe", "concluded_license", "source_code_origins", "authors", "labels")} == {
            "cpe": None, "concluded_license": None, "source_code_origins": None, "authors": [], "labels": {},
        }  # fmt: skip
        assert (data["is_metadata_only"], data["is_modified"]) == (False, False)
        assert data["binary_artifact"] == {"url": "b", "hash": None}

    def test_browses(self):
        p = packages(flow(PACKAGE, labels="{team: a}", source_code_origins="[VCS]"))[0]
        assert type(p).__name__ == "Package"
        assert [type(p[k]).__name__ for k in ("declared_licenses_processed", "binary_artifact", "vcs")] == [
            "ProcessedDeclaredLicense", "RemoteArtifact", "VcsInfo",
        ]  # fmt: skip
        assert (p.id, p.labels, p.source_code_origins) == ("NPM::a:1.0", {"team": "a"}, ["VCS"])

    @pytest.mark.parametrize(
        "changes, field, value",
        [
            ({"description": ""}, "description", ""),
            ({"binary_artifact": ""}, "binary_artifact", {"url": "", "hash": None}),
            ({"cpe": "''"}, "cpe", ""),
            ({"cpe": "~"}, "cpe", None),
            ({"concluded_license": "'MIT OR Apache-2.0'"}, "concluded_license", "MIT OR Apache-2.0"),
            ({"purl": "0x1F"}, "purl", "0x1F"),
            ({"is_modified": "True"}, "is_modified", True),
            ({"source_code_origins": "[ARTIFACT, 1, ARTIFACT]"}, "source_code_origins",
             ["ARTIFACT", "VCS", "ARTIFACT"]),
            ({"source_code_origins": "[]"}, "source_code_origins", []),
            ({"declared_licenses": "[MIT, Apache-2.0, MIT]"}, "declared_licenses", ["MIT", "Apache-2.0"]),
            ({"authors": "[a, 1, a, true]"}, "authors", ["a", "1", "true"]),
            ({"labels": "{a: 1, b: x, a: 2}"}, "labels", {"a": "2", "b": "x"}),
            ({"id": "'NPM::lodash:4.17.21'"}, "id", "NPM::lodash:4.17.21"),
        ],
    )
    def test_values(self, changes, field, value):
        data = exported(results(packages=flow(PACKAGE, **changes)))["result"]["packages"][0]
        assert data[field] == value

    def test_values_are_written_back_as_read(self):
        text = results(packages=flow(PACKAGE, cpe="''", source_code_origins="[]", purl="1.50"))
        yaml = load(text).to_yaml()
        assert "cpe: ''\n" in yaml and "source_code_origins: []\n" in yaml and "purl: '1.50'\n" in yaml
        assert VovArivaz.from_yaml_str(yaml).to_json() == load(text).to_json()

    def test_the_first_package_with_an_identifier_stays(self):
        kept = packages(
            flow(PACKAGE, description="first"),
            flow(PACKAGE, description="second", labels="{x: y}", vcs="{revision: other}"),
            flow(PACKAGE, id="'NPM::A:1.0'", description="letter case"),
            flow(PACKAGE, id="'npm::a:1.0'", description="type"),
            flow(PACKAGE, id="'NPM:x:a:1.0'", description="namespace"),
        )
        assert [(p.id, p.description) for p in kept] == [
            ("NPM::a:1.0", "first"), ("NPM::A:1.0", "letter case"), ("npm::a:1.0", "type"),
            ("NPM:x:a:1.0", "namespace"),
        ]  # fmt: skip
        assert kept[0].labels == {} and kept[0].vcs.revision == "r"

    def test_a_dropped_package_is_still_read_in_full(self):
        package_error(
            flow(PACKAGE) + ", " + flow(PACKAGE, drop=["purl"]).replace("{", "§{", 1),
            "missing field `purl`",
            path="[1]",
        )

    @pytest.mark.parametrize(
        "element, message",
        [
            ("{}", "missing field `id`"),
            (flow(PACKAGE, drop=["purl", "vcs"]), "missing field `purl`"),
            (flow(PACKAGE, drop=["homepage_url", "vcs"]), "missing field `homepage_url`"),
            (flow(PACKAGE, drop=["description"]), "missing field `description`"),
            (flow(PACKAGE, drop=["declared_licenses", "declared_licenses_processed"]),
             "missing field `declared_licenses`"),
            (flow(PACKAGE, drop=["declared_licenses_processed"]), "missing field `declared_licenses_processed`"),
            (flow(PACKAGE, drop=["binary_artifact", "source_artifact"]), "missing field `binary_artifact`"),
            (flow(PACKAGE, drop=["source_artifact"]), "missing field `source_artifact`"),
            (flow(PACKAGE, drop=["vcs_processed"]), "missing field `vcs_processed`"),
            (flow(PACKAGE, drop=["cpe"], cpe="~, cpe: x"), "duplicate field `cpe`"),
            (flow(PACKAGE, labels="{}, labels: {}"), "duplicate field `labels`"),
            ("§~", "invalid type: unit value, expected struct Package"),
            ("§[]", "invalid type: sequence, expected struct Package"),
            (flow(PACKAGE, **{"§Purl": "x"}), f"unknown field `Purl`, expected {PACKAGE_KEYS}"),
            (flow(PACKAGE, **{"§license": "x"}), f"unknown field `license`, expected {PACKAGE_KEYS}"),
        ],
    )
    def test_record_errors(self, element, message):
        package_error(element, message)

    @pytest.mark.parametrize(
        "changes, path, message",
        [
            ({"vcs": "§{}"}, "vcs", "missing field `revision`"),
            # An element of a list that is not a record is reported at the list.
            ({"source_code_origins": "§[VCS, GIT]"}, "source_code_origins", "invalid SourceCodeOrigin value: GIT"),
            ({"vcs": "§"}, "vcs", "missing field `revision`"),
            ({"is_metadata_only": "§'true'"}, "is_metadata_only", 'invalid type: string "true", expected a boolean'),
            ({"declared_licenses": "§MIT"}, "declared_licenses", 'invalid type: string "MIT", expected a sequence'),
            ({"authors": "§~"}, "authors", "invalid type: unit value, expected a sequence"),
            ({"labels": "§[a]"}, "labels", "invalid type: sequence, expected a map"),
            ({"description": "§[a]"}, "description", "invalid type: sequence, expected a string"),
            ({"declared_licenses_processed": "{§x: 1}"}, "declared_licenses_processed",
             "unknown field `x`, expected one of `spdx_expression`, `mapped`, `unmapped`"),
        ],
    )
    def test_value_errors(self, changes, path, message):
        package_error(flow(PACKAGE, **changes), message, "[0]." + path)

    @pytest.mark.parametrize(
        "changes, message",
        [
            ({"id": "'a:b:c:d:e'"}, IDENTIFIER_ERROR),
            ({"id": "lodash"}, IDENTIFIER_ERROR),
            ({"id": "7"}, IDENTIFIER_ERROR),
        ],
    )
    def test_identifier_and_errors_are_reported_at_the_record(self, changes, message):
        # As for every identifier field: the enclosing record's path and start.
        package_error(flow(PACKAGE, **changes), message)

    def test_an_empty_element_reads_as_an_empty_package(self):
        text = REPO + (
            f"analyzer:\n  start_time: t0\n  end_time: t1\n  {ENV}\n  config:\n  result:\n"
            "    projects: []\n    packages:\n      -\n"
        )
        assert error_of(text).startswith("analyzer.result.packages[0]: missing field `id` at line 10 column ")

    def test_an_identifier_may_have_empty_parts(self):
        p = packages(flow(PACKAGE, id="'::a:'"))[0]
        assert p.id == "::a:" and json.loads(p.to_json())["id"] == "::a:"


class TestProject:
    def test_only_the_required_keys(self):
        data = exported(results(projects=flow(PROJECT)))["result"]["projects"][0]
        assert data == {
            "id": "NPM::web:1.0", "cpe": None, "definition_file_path": "package.json", "authors": [],
            "declared_licenses": ["MIT"],
            "declared_licenses_processed": {"spdx_expression": None, "mapped": {}, "unmapped": []},
            "vcs": {"type": "", "url": "", "revision": "r", "path": ""},
            "vcs_processed": {"type": "", "url": "", "revision": "r", "path": ""},
            "description": "", "homepage_url": "h", "scopes": [], "scope_names": None,
        }  # fmt: skip
        assert list(data) == [
            "id", "cpe", "definition_file_path", "authors", "declared_licenses", "declared_licenses_processed",
            "vcs", "vcs_processed", "description", "homepage_url", "scopes", "scope_names",
        ]  # fmt: skip

    def test_scopes_are_defaulted_but_scope_names_optional(self):
        p = projects(flow(PROJECT, scopes="[]", scope_names="[]"))[0]
        assert (p.scopes, p.scope_names) == ([], [])
        p = projects(flow(PROJECT, scope_names="[test, main, test]"))[0]
        assert (p.scopes, p.scope_names) == ([], ["test", "main"])
        assert "      scope_names: null\n" in load(results(projects=flow(PROJECT))).to_yaml()

    def test_scope_names_need_not_match_the_scopes(self):
        p = projects(flow(PROJECT, scopes="[{name: a}]", scope_names="[b]"))[0]
        assert ([s.name for s in p.scopes], p.scope_names) == (["a"], ["b"])

    def test_a_project_and_a_package_with_one_identifier_are_both_kept(self):
        text = results(projects=flow(PROJECT, id="'NPM::a:1.0'"), packages=flow(PACKAGE))
        r = load(text).analyzer.result
        assert (r.projects[0].id, r.packages[0].id) == ("NPM::a:1.0", "NPM::a:1.0")

    def test_the_first_project_with_an_identifier_stays_with_its_scopes(self):
        kept = projects(
            flow(PROJECT, scopes="[{name: a}]"),
            flow(PROJECT, scopes="[{name: b}]", description="second"),
            flow(PROJECT, id="'NPM::web:2.0'"),
        )
        assert [(p.id, [s.name for s in p.scopes], p.description) for p in kept] == [
            ("NPM::web:1.0", ["a"], ""), ("NPM::web:2.0", [], ""),
        ]  # fmt: skip

    def test_a_dropped_project_is_still_read_in_full(self):
        second = flow(PROJECT, scopes="[{name: a}, §{dependencies: []}]")
        project_error(flow(PROJECT) + ", " + second, "missing field `name`", "[1].scopes[1]")

    @pytest.mark.parametrize(
        "element, message",
        [
            ("{}", "missing field `id`"),
            (flow(PROJECT, drop=["definition_file_path", "declared_licenses"]),
             "missing field `definition_file_path`"),
            (flow(PROJECT, drop=["declared_licenses"]), "missing field `declared_licenses`"),
            (flow(PROJECT, drop=["declared_licenses_processed"]), "missing field `declared_licenses_processed`"),
            # The twins check their shared keys in their own orders.
            (flow(PROJECT, drop=["vcs", "homepage_url"]), "missing field `vcs`"),
            (flow(PROJECT, drop=["vcs_processed"]), "missing field `vcs_processed`"),
            (flow(PROJECT, drop=["homepage_url"]), "missing field `homepage_url`"),
            (flow(PROJECT, cpe="~, cpe: x"), "duplicate field `cpe`"),
            (flow(PROJECT, scope_names="~, scope_names: []"), "duplicate field `scope_names`"),
            ("§~", "invalid type: unit value, expected struct Project"),
            (flow(PROJECT, **{"§Scopes": "[]"}), f"unknown field `Scopes`, expected {PROJECT_KEYS}"),
            (flow(PROJECT, **{"§purl": "x"}), f"unknown field `purl`, expected {PROJECT_KEYS}"),
        ],
    )
    def test_record_errors(self, element, message):
        project_error(element, message)

    @pytest.mark.parametrize(
        "changes, path, message",
        [
            ({"scope_names": "§x"}, "scope_names", 'invalid type: string "x", expected a sequence'),
            ({"scopes": "§~"}, "scopes", "invalid type: unit value, expected a sequence"),
            ({"scopes": "[§x]"}, "scopes[0]", 'invalid type: string "x", expected struct Scope'),
            ({"vcs": "§{revision: r, revision: s}"}, "vcs", "duplicate field `revision`"),
        ],
    )
    def test_value_errors(self, changes, path, message):
        project_error(flow(PROJECT, **changes), message, "[0]." + path)


class TestDescriptionAsymmetry:
    def test_a_project_without_description_reads_empty_text_a_package_fails(self):
        assert projects(flow(PROJECT))[0].description == ""
        package_error(flow(PACKAGE, drop=["description"]), "missing field `description`")


class TestScopes:
    def test_a_scope_of_only_a_name(self):
        s = scopes("{name: compile}")[0]
        assert (type(s).__name__, s.name, s.dependencies) == ("Scope", "compile", [])

    def test_the_first_scope_with_a_name_stays_and_nothing_is_merged(self):
        kept = scopes("{name: a, dependencies: [{id: x, linkage: 1}]}",
                      "{name: a, dependencies: [{id: y, linkage: 1}]}",
                      "{name: 'a ', dependencies: []}", "{name: A}")  # fmt: skip
        assert [(s.name, [d.id for d in s.dependencies]) for s in kept] == [
            ("a", ["x"]), ("a ", []), ("A", []),
        ]  # fmt: skip

    def test_references(self):
        ref = scopes("{name: s, dependencies: [{id: 42, linkage: 2}]}")[0].dependencies[0]
        assert type(ref).__name__ == "PackageReference"
        assert (ref.id, ref.linkage, ref.dependencies, ref.issues) == ("42", "STATIC", [], [])
        data = json.loads(ref.to_json())
        assert data == {"dependencies": [], "id": "42", "issues": [], "linkage": "STATIC"}

    def test_the_first_reference_with_an_id_stays_in_each_set(self):
        first = f"{{id: x, linkage: STATIC, issues: [{ISSUE}], dependencies: [{{id: x, linkage: 3}}]}}"
        again = "{id: x, linkage: DYNAMIC, dependencies: [{id: z, linkage: 1}]}"
        kept = scopes(f"{{name: s, dependencies: [{first}, {again}, {{id: 'x ', linkage: 4}}, {{id: X, linkage: 1}}]}}",
                      "{name: t, dependencies: [{id: x, linkage: 1}]}")[0].dependencies  # fmt: skip
        assert [(r.id, r.linkage) for r in kept] == [("x", "STATIC"), ("x ", "PROJECT_STATIC"), ("X", "DYNAMIC")]
        # The same id below itself, and under another scope, is held there.
        assert [(r.id, r.linkage) for r in kept[0].dependencies] == [("x", "PROJECT_DYNAMIC")]
        assert len(kept[0].issues) == 1

    def test_the_same_id_under_two_scopes_is_held_in_each(self):
        kept = scopes("{name: s, dependencies: [{id: x, linkage: 1}]}",
                      "{name: t, dependencies: [{id: x, linkage: 2}]}")
        assert [s.dependencies[0].linkage for s in kept] == ["DYNAMIC", "STATIC"]

    def test_a_dropped_reference_is_still_read_in_full(self):
        scope = "{name: s, dependencies: [{id: x, linkage: 1}, §{id: x}]}"
        project_error(flow(PROJECT, scopes=f"[{scope}]"), "missing field `linkage`", "[0].scopes[0].dependencies[1]")

    @pytest.mark.parametrize(
        "scope, path, message",
        [
            ("§{}", "", "missing field `name`"),
            ("§~", "", "invalid type: unit value, expected struct Scope"),
            ("§{name: a, name: b}", "", "duplicate field `name`"),
            ("§{name: a, dependencies: [], dependencies: []}", "", "duplicate field `dependencies`"),
            ("{name: a, §Dependencies: []}", "", "unknown field `Dependencies`, expected `name` or `dependencies`"),
            ("{name: a, dependencies: [§{}]}", ".dependencies[0]", "missing field `id`"),
            ("{name: a, dependencies: [§{linkage: 1}]}", ".dependencies[0]", "missing field `id`"),
            ("{name: a, dependencies: [§{id: x}]}", ".dependencies[0]", "missing field `linkage`"),
            ("{name: a, dependencies: [§~]}", ".dependencies[0]",
             "invalid type: unit value, expected struct PackageReference"),
            ("{name: a, dependencies: [§{id: x, linkage: 1, id: y}]}", ".dependencies[0]", "duplicate field `id`"),
            ("{name: a, dependencies: [§{id: x, linkage: 1, issues: [], issues: []}]}", ".dependencies[0]",
             "duplicate field `issues`"),
            ("{name: a, dependencies: [{id: x, §scope: s}]}", ".dependencies[0]",
             "unknown field `scope`, expected one of `id`, `linkage`, `dependencies`, `issues`"),
            ("{name: a, dependencies: [§{id: x, linkage: dynamic}]}", ".dependencies[0]",
             "invalid PackageLinkage value: dynamic"),
            ("{name: a, dependencies: [§{id: x, linkage: 5}]}", ".dependencies[0]", "invalid PackageLinkage value: 5"),
            ("{name: a, dependencies: [{id: x, linkage: 1, issues: [§{}]}]}", ".dependencies[0].issues[0]",
             "missing field `timestamp`"),
            ("{name: a, dependencies: [{id: x, linkage: 1, dependencies: [§{id: y}]}]}",
             ".dependencies[0].dependencies[0]", "missing field `linkage`"),
        ],
    )
    def test_errors(self, scope, path, message):
        project_error(flow(PROJECT, scopes=f"[{scope}]"), message, "[0].scopes[0]" + path)
