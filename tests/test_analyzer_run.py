"""The analyzer run of a result: its header, configuration and result, the
order in which its errors win, and the sample's analyzer section."""
import json

import pytest

from analyzer_docs import (
    ENV, ISSUE, PACKAGE, PROJECT, REPO, check_error, error_of, exported, flow, load, marked, result, results, run,
)  # fmt: skip
from conftest import SAMPLES
from velmor.zod import Object, VovArivaz

DEFAULT_MANAGERS = [
    "Bazel", "Bower", "Bundler", "Cargo", "Carthage", "CocoaPods", "Composer", "Conan", "GoMod",
    "GradleInspector", "Maven", "NPM", "NuGet", "PIP", "Pipenv", "PNPM", "Poetry", "Pub", "SBT",
    "SpdxDocumentFile", "Stack", "SwiftPM", "Tycho", "Unmanaged", "Yarn", "Yarn2",
]  # fmt: skip


def at_run(text):
    """Marks the start of the run's mapping, where its own missing and
    repeated keys and all of its header's errors are reported."""
    return text.replace("analyzer: {", "analyzer: §{", 1)


class TestSample:
    @pytest.fixture(scope="class")
    @staticmethod
    def doc():
        return VovArivaz.from_yaml_file(str(SAMPLES / "result.yml"))

    def test_browses_as_typed_objects(self, doc):
        run = doc.analyzer
        assert type(run).__name__ == "AnalyzerRun" and isinstance(run, Object)
        assert run.keys() == ["start_time", "end_time", "environment", "config", "result"]
        assert run.config.enabled_package_managers == ["Gradle", "NPM"]
        assert run.config.package_managers["NPM"].must_run_after == ["Gradle"]
        result = run.result
        assert [type(result).__name__, type(result.projects[0]).__name__, type(result.packages[0]).__name__] == [
            "AnalyzerResult", "Project", "Package",
        ]
        assert result.packages[0].declared_licenses_processed.spdx_expression == "Apache-2.0"
        backend = result.projects[0]
        compile_scope = backend.scopes[0]
        assert type(compile_scope).__name__ == "Scope" and compile_scope.name == "compileClasspath"
        web = compile_scope.dependencies[0]
        assert type(web).__name__ == "PackageReference"
        assert web.dependencies[0].id == "Maven:org.springframework:spring-core:6.1.5"
        graph = result.dependency_graphs["NPM"]
        assert type(graph).__name__ == "DependencyGraph"
        assert [(e["from"], e["to"]) for e in graph.edges] == [(0, 1), (1, 2)]
        assert type(graph.scope_roots[0].dependencies[0]).__name__ == "DependencyReference"
        assert type(graph.scopes["NPM::webshop-frontend:1.4.0:dependencies"][1]).__name__ == "RootDependencyIndex"
        assert result.issues["NPM::left-pad:1.3.0"][0].severity == "WARNING"

    def test_writes_in_declaration_order_and_reads_back(self, doc):
        data = json.loads(doc.to_json())
        assert list(data) == ["repository", "analyzer", "scanner", "advisor", "evaluator", "labels"]
        assert list(data["analyzer"]) == ["start_time", "end_time", "environment", "config", "result"]
        assert list(data["analyzer"]["result"]) == ["projects", "packages", "issues", "dependency_graphs"]
        for text in (doc.to_yaml(), doc.to_json()):
            again = VovArivaz.from_yaml_str(text)
            assert again.to_json() == doc.to_json()
            assert again.to_dict() == doc.to_dict()


class TestRun:
    def test_header_first_whatever_the_document_order_and_undeclared_keys_dropped(self):
        text = REPO + (
            "analyzer:\n  result: ~\n  extra: {deep: [1, 2]}\n  config: {}\n  end_time: t1\n"
            f"  Config: {{skip_excluded: maybe}}\n  start_time: t0\n  {ENV}\n"
        )
        run = load(text).analyzer
        assert run.keys() == ["start_time", "end_time", "environment", "config", "result"]
        assert (run.start_time, run.end_time, run.result) == ("t0", "t1", None)
        data = json.loads(load(text).to_json())["analyzer"]
        assert list(data) == ["start_time", "end_time", "environment", "config", "result"]
        assert data["result"] is None
        yaml = load(text).to_yaml()
        assert "extra" not in yaml and "Config" not in yaml and "result: null\n" in yaml

    @pytest.mark.parametrize("value", ["", "~", "null", "NULL"])
    def test_an_empty_or_null_result_is_absent(self, value):
        assert load(run(f"config: {{}}, result: {value}")).analyzer.result is None

    @pytest.mark.parametrize("value", ["", "~", "Null"])
    def test_an_empty_or_null_run_is_absent(self, value):
        doc = load(REPO + f"analyzer: {value}\n")
        assert doc.analyzer is None
        assert json.loads(doc.to_json())["analyzer"] is None

    @pytest.mark.parametrize(
        "body, path, message",
        [
            # Own values are read when met, before any missing key.
            ("start_time: {a: 1}, config: {§x: 1}", "analyzer.config",
             "unknown field `x`, expected one of `allow_dynamic_versions`, `enabled_package_managers`, "
             "`disabled_package_managers`, `package_managers`, `skip_excluded`"),
            ("start_time: t2, config: {}, result: §[]", "analyzer.result",
             "invalid type: sequence, expected struct AnalyzerResult"),
            # A repeated own key fails when met, before a later bad value.
            ("config: {}, config: {}, result: [x]", "analyzer", "duplicate field `config`"),
            ("result: ~, config: {}, result: ~", "analyzer", "duplicate field `result`"),
            # Then the missing `config`, before any header error.
            ("start_time: t2", "analyzer", "missing field `config`"),
            ("Config: {}", "analyzer", "missing field `config`"),
            # Then the header, read from the held-back entries.
            ("config: {}, start_time: t2", "analyzer", "duplicate field `start_time`"),
            ("config: {}, environment: ~", "analyzer", "duplicate field `environment`"),
        ],
    )
    def test_precedence(self, body, path, message):
        text = run(body) if "§" in body else at_run(run(body))
        check_error(text, path, message)

    @pytest.mark.parametrize(
        "entries, message",
        [
            # Without `config` and `start_time`, the run's own key is missed first.
            ("end_time: t1, result: ~", "missing field `config`"),
            ("config: {}", "missing field `start_time`"),
            ("config: {}, start_time: t0, end_time: t1", "missing field `environment`"),
            ("config: {}, start_time: 1, end_time: t1, " + ENV, "invalid type: integer `1`, expected a string"),
            ("config: {}, start_time: t0, end_time: t1, environment: {os: x}", "missing field `zod_version`"),
        ],
    )
    def test_missing_keys_and_header_errors_are_reported_at_the_run(self, entries, message):
        check_error(REPO + "analyzer: §{" + entries + "}\n", "analyzer", message)

    @pytest.mark.parametrize(
        "entry, path, message",
        [
            ("foo: §!local x", "analyzer.foo", "untagged and internally tagged enums do not support enum input"),
            ("foo: [§18446744073709551616]", "analyzer.foo[0]",
             "invalid type: integer `18446744073709551616` as u128, expected any value"),
            ("§[k]: v", "analyzer", "invalid type: sequence, expected field identifier"),
        ],
    )
    def test_undeclared_values_are_still_buffered(self, entry, path, message):
        check_error(run("config: {}, " + entry), path, message)

    def test_an_undeclared_value_that_buffers_is_dropped_silently(self):
        assert load(run("config: {}, foo: {a: [1, {b: ~}]}, bar: 1.5")).analyzer.keys()[-1] == "result"


class TestConfiguration:
    def config(self, body):
        return exported(run("config: " + body))["config"]

    @pytest.mark.parametrize("body", ["{}", ""])
    def test_defaults(self, body):
        assert self.config(body) == {
            "allow_dynamic_versions": False, "enabled_package_managers": DEFAULT_MANAGERS,
            "disabled_package_managers": None, "package_managers": None, "skip_excluded": False,
        }  # fmt: skip

    def test_defaults_are_written_in_full(self):
        yaml = load(run("config: {}")).to_yaml()
        assert "    - Yarn2\n" in yaml and "    disabled_package_managers: null\n" in yaml

    @pytest.mark.parametrize(
        "entry, field, value",
        [
            ("enabled_package_managers: []", "enabled_package_managers", []),
            ("enabled_package_managers: ", "enabled_package_managers", []),
            ("enabled_package_managers: [NPM, NPM, Foo]", "enabled_package_managers", ["NPM", "NPM", "Foo"]),
            ("disabled_package_managers: ", "disabled_package_managers", None),
            ("disabled_package_managers: ~", "disabled_package_managers", None),
            ("disabled_package_managers: []", "disabled_package_managers", []),
            ("package_managers: {}", "package_managers", {}),
            ("package_managers: {NPM: }", "package_managers",
             {"NPM": {"must_run_after": None, "options": None}}),
            ("package_managers: {A: {options: {x: 1}}, A: {options: {y: true}}}", "package_managers",
             {"A": {"must_run_after": None, "options": {"y": "true"}}}),
            ("allow_dynamic_versions: True", "allow_dynamic_versions", True),
            ("skip_excluded: FALSE", "skip_excluded", False),
        ],
    )
    def test_values(self, entry, field, value):
        assert self.config("{" + entry + "}")[field] == value

    def test_an_enabled_list_given_replaces_the_defaults(self):
        assert load(run("config: {enabled_package_managers: [Yarn2]}")).analyzer.config.enabled_package_managers == [
            "Yarn2"
        ]

    @pytest.mark.parametrize(
        "config, path, message",
        [
            ("§[]", "analyzer.config", "invalid type: sequence, expected struct AnalyzerConfiguration"),
            ("§~", "analyzer.config", "invalid type: unit value, expected struct AnalyzerConfiguration"),
            ("§{skip_excluded: true, skip_excluded: false}", "analyzer.config", "duplicate field `skip_excluded`"),
            ("§{disabled_package_managers: ~, disabled_package_managers: [a]}", "analyzer.config",
             "duplicate field `disabled_package_managers`"),
            ("{§Skip_excluded: true}", "analyzer.config",
             "unknown field `Skip_excluded`, expected one of `allow_dynamic_versions`, `enabled_package_managers`, "
             "`disabled_package_managers`, `package_managers`, `skip_excluded`"),
            ("{enabled_package_managers: §~}", "analyzer.config.enabled_package_managers",
             "invalid type: unit value, expected a sequence"),
            ("{enabled_package_managers: §NPM}", "analyzer.config.enabled_package_managers",
             'invalid type: string "NPM", expected a sequence'),
            ("{disabled_package_managers: §NPM}", "analyzer.config.disabled_package_managers",
             'invalid type: string "NPM", expected a sequence'),
            ("{package_managers: §[NPM]}", "analyzer.config.package_managers",
             "invalid type: sequence, expected a map"),
            ("{allow_dynamic_versions: §'true'}", "analyzer.config.allow_dynamic_versions",
             'invalid type: string "true", expected a boolean'),
            ("{allow_dynamic_versions: §~}", "analyzer.config.allow_dynamic_versions",
             "invalid type: unit value, expected a boolean"),
            ("{package_managers: {NPM: {§opts: {}}}}", "analyzer.config.package_managers.NPM",
             "unknown field `opts`, expected `must_run_after` or `options`"),
            # The coercion's own error is reported at the record that holds the option.
            ("{package_managers: {NPM: §{options: {x: ~}}}}", "analyzer.config.package_managers.NPM",
             "option 'x' is not a scalar"),
        ],
    )
    def test_errors(self, config, path, message):
        check_error(run("config: " + config), path, message)

    def test_an_empty_boolean_is_a_type_error_not_the_default(self):
        message = error_of(run("config: {skip_excluded: }"))
        assert message.startswith("analyzer.config.skip_excluded: invalid type: unit value, expected a boolean at ")


class TestResult:
    def test_empty_projects_and_packages_suffice(self):
        data = exported(results())["result"]
        assert data == {"projects": [], "packages": [], "issues": {}, "dependency_graphs": {}}
        assert "    issues: {}\n    dependency_graphs: {}\n" in load(results()).to_yaml()

    def test_issue_keys_are_identifiers_and_a_repeated_one_keeps_the_later_list(self):
        later = "{timestamp: t2, source: s, message: later, severity: HINT}"
        text = results(more=f"issues: {{'NPM::a:1': [{ISSUE}], NPM::a:1: [{later}], 'NPM::b:1': []}}")
        issues = load(text).analyzer.result.issues
        assert list(issues) == ["NPM::a:1", "NPM::b:1"]
        assert [i.message for i in issues["NPM::a:1"]] == ["later"]
        assert type(issues["NPM::a:1"][0]).__name__ == "Issue"

    def test_graph_names_are_any_text(self):
        text = results(more="dependency_graphs: {1: {}, 'a:b': {}, '': {}}")
        assert list(load(text).analyzer.result.dependency_graphs) == ["1", "a:b", ""]

    def test_one_package_per_identifier_the_first_stays(self):
        first = flow(PACKAGE, description="first")
        second = flow(PACKAGE, description="second", purl="other")
        packages = load(results(packages=f"{first}, {second}")).analyzer.result.packages
        assert [(p.description, p.purl) for p in packages] == [("first", "pkg:npm/a@1.0")]

    @pytest.mark.parametrize(
        "body, path, message",
        [
            ("", "analyzer.result", "missing field `projects`"),
            ("packages: []", "analyzer.result", "missing field `projects`"),
            ("projects: []", "analyzer.result", "missing field `packages`"),
            ("projects: [], projects: []", "analyzer.result", "duplicate field `projects`"),
            ("projects: [], packages: [], issues: {}, issues: {}", "analyzer.result", "duplicate field `issues`"),
            ("projects: [], packages: [], dependency_graphs: {}, dependency_graphs: {}", "analyzer.result",
             "duplicate field `dependency_graphs`"),
            ("projects: [], §Packages: []", "analyzer.result",
             "unknown field `Packages`, expected one of `projects`, `packages`, `issues`, `dependency_graphs`"),
            ("projects: §~", "analyzer.result.projects", "invalid type: unit value, expected a sequence"),
            ("projects: [], packages: [], issues: §[]", "analyzer.result.issues",
             "invalid type: sequence, expected a map"),
            # As everywhere, a malformed identifier is reported at the map that holds it.
            ("projects: [], packages: [], issues: §{lodash: []}", "analyzer.result.issues",
             "Field 'identifier' is invalid: must be in the format 'type:namespace:name:version'"),
            ("projects: [], packages: [], issues: {'a:b:c:d': [§{}]}", "analyzer.result.issues.a:b:c:d[0]",
             "missing field `timestamp`"),
            ("projects: [], packages: [], dependency_graphs: {g: §[]}", "analyzer.result.dependency_graphs.g",
             "invalid type: sequence, expected struct DependencyGraph"),
        ],
    )
    def test_errors(self, body, path, message):
        text = result(body)
        if "§" not in body:  # errors of the whole record: at its start
            text = text.replace("result: {", "result: §{", 1)
        check_error(text, path, message)


class TestNesting:
    """Every mapping and sequence takes a level of the 128 the front end
    allows; each level of package references costs two."""

    # Levels above the first reference: the root mapping, the run, the
    # result, `projects`, the project, `scopes`, the scope and its
    # `dependencies` (8); each reference then adds its mapping and its
    # `dependencies` sequence.
    @staticmethod
    def scope_tree(references, innermost):
        tree = innermost
        for _ in range(references):
            tree = "{id: x, linkage: 1, dependencies: [" + tree + "]}"
        return results(projects=flow(PROJECT, scopes="[{name: s, dependencies: [" + tree + "]}]"))

    def test_a_scope_tree_up_to_the_limit_reads(self):
        # 8 levels above, 60 references of two levels each: 128.
        doc = load(self.scope_tree(60, ""))
        ref = doc.analyzer.result.projects[0].scopes[0].dependencies[0]
        depth = 1
        while ref.dependencies:
            ref, depth = ref.dependencies[0], depth + 1
        assert depth == 60
        assert VovArivaz.from_yaml_str(doc.to_yaml()).to_json() == doc.to_json()

    def test_one_level_more_fails_where_the_limit_is_crossed(self):
        text, where = marked(self.scope_tree(60, "§{}"))
        assert error_of(text) == f"recursion limit exceeded at {where}"

    @staticmethod
    def graph_tree(references, innermost):
        # The root mapping, the run, the result, `dependency_graphs`, the
        # graph and `scope_roots` take six levels above the first reference.
        tree = innermost
        for _ in range(references):
            tree = "{pkg: 0, issues: [], dependencies: [" + tree + "]}"
        return results(more="dependency_graphs: {g: {scope_roots: [" + tree + "]}}")

    def test_a_graph_tree_up_to_the_limit_reads(self):
        load(self.graph_tree(61, ""))

    def test_a_deeper_graph_tree_fails(self):
        text, where = marked(self.graph_tree(61, "§{}"))
        assert error_of(text) == f"recursion limit exceeded at {where}"
