"""The result document: its root, the repository, labels and the evaluator run."""
import json
import textwrap

import pytest

from conftest import position_of
from velmor.zod import Object, VovArivaz

REPO = "repository: {vcs: {revision: r1}, vcs_processed: {revision: r2}, config: {}}\n"

ENV = (
    "environment: {zod_version: '1.0', build_jdk: '17', java_version: '17', os: Linux, "
    "processors: 4, max_memory: 1024}"
)


def load(text):
    return VovArivaz.from_yaml_str(textwrap.dedent(text))


def error_of(text):
    with pytest.raises(ValueError) as e:
        load(text)
    return str(e.value)


def at(text, needle):
    """The position of the first `needle` in `text`, as errors show it."""
    return position_of(text, text.index(needle))


def evaluator(body):
    """A result whose evaluator run holds the given flow-mapping entries."""
    return REPO + "evaluator: {start_time: 't0', end_time: 't1', " + ENV + ", " + body + "}\n"


@pytest.fixture
def full():
    return load(
        """\
        repository:
          vcs:
            type: GitHub
            url: https://example.com/repo.git
            revision: 1234
            branch: ignored
          vcs_processed: {type: cvs, url: u, revision: r, path: sub}
          nested_repositories:
            lib/a: {revision: ra}
          config: {}
        evaluator:
          end_time: "2024-01-01T10:05:00Z"
          foo: [1, 2]
          violations:
            - rule: R1
              pkg: "Maven:org.example:lib:1.0"
              license_sources: [DECLARED, 2, DETECTED]
              severity: 2
              message: m
              how_to_fix: h
          start_time: 2024-01-01T10:00:00Z
          environment:
            zod_version: "1.0"
            build_jdk: "17.0.1"
            java_version: "17"
            os: Linux
            processors: 8
            max_memory: 8589934592
            variables: {HOME: /root}
            extra: skipped
        labels:
          job: 42
          empty:
        """
    )


def test_browses_the_tree(full):
    assert full.repository.vcs.url == "https://example.com/repo.git"
    assert full.repository.vcs.revision == "1234"  # a number read as text
    assert full.repository.vcs.type == "GitHub"  # a known VCS name keeps its case
    assert full.repository.vcs_processed.type == ""  # an unknown one is emptied
    assert full.repository.nested_repositories["lib/a"].revision == "ra"
    assert full["labels"] == {"job": "42", "empty": ""}
    violation = full.evaluator.violations[0]
    assert violation.severity == "WARNING"
    assert violation.pkg == "Maven:org.example:lib:1.0"
    assert sorted(violation.license_sources) == ["DECLARED", "DETECTED"]
    assert violation.license is None
    assert type(full.evaluator).__name__ == "EvaluatorRun"
    assert isinstance(full.evaluator.environment, Object)
    assert full.evaluator.environment.__type__ == "Environment"


def test_run_header_comes_first_and_unknown_keys_are_dropped(full):
    run = full.evaluator
    assert run.keys() == ["start_time", "end_time", "environment", "violations"]
    assert run.start_time == "2024-01-01T10:00:00Z"
    assert "foo" not in run
    assert "extra" not in run.environment
    assert run.environment.keys() == [
        "zod_version", "build_jdk", "java_version", "os", "processors", "max_memory", "variables",
    ]
    exported = json.loads(full.to_json())
    assert list(exported) == ["repository", "analyzer", "scanner", "advisor", "evaluator", "labels"]
    assert list(exported["evaluator"]) == ["start_time", "end_time", "environment", "violations"]
    assert exported["evaluator"]["environment"]["max_memory"] == 8589934592
    assert "foo:" not in full.to_yaml()


def test_output_reads_back_the_same(full):
    again = VovArivaz.from_yaml_str(full.to_yaml())
    assert again.to_json() == full.to_json()
    assert again.to_dict() == full.to_dict()


def test_minimal_result_writes_every_key():
    doc = load(REPO)
    assert doc.keys() == ["repository", "analyzer", "scanner", "advisor", "evaluator", "labels"]
    assert doc.evaluator is None
    assert doc.labels == {}
    assert doc.repository.keys() == ["vcs", "vcs_processed", "nested_repositories", "config"]
    assert doc.repository.vcs.to_dict() == {"type": "", "url": "", "revision": "r1", "path": ""}
    assert json.loads(doc.to_json())["evaluator"] is None
    assert "evaluator: null\n" in doc.to_yaml()


@pytest.mark.parametrize("value", ["", "~", "null", "Null", "NULL"])
def test_an_empty_or_null_run_is_absent(value):
    assert load(REPO + f"evaluator: {value}\n").evaluator is None


NESTED = "repository: {vcs: {revision: r}, vcs_processed: {revision: r}, config: {}, nested_repositories: {a: {}}}\n"


@pytest.mark.parametrize(
    "text, message, where",
    [
        ("repository:\n", "repository: missing field `vcs`", "\n"),
        ("repository: ~\n", "repository: invalid type: unit value, expected struct Repository", "~"),
        ("repository: {vcs: {}}\n", "repository.vcs: missing field `revision`", "{}"),
        ("repository:\n  vcs:\n", "repository.vcs: missing field `revision`", "\n", ),
        (
            "repository:\n  foo: 1\n",
            "repository: unknown field `foo`, expected one of `vcs`, `vcs_processed`, "
            "`nested_repositories`, `config`",
            "foo",
        ),
        ("repository: {vcs: {revision: [1]}}\n", "repository.vcs.revision: invalid type: sequence, expected a string", "[1]"),
        (NESTED, "repository.nested_repositories.a: missing field `revision`", "{}}}"),
        (REPO + "labels: {a: [1]}\n", "labels.a: invalid type: sequence, expected a string", "[1]"),
        (REPO + "labels: {[1]: a}\n", "labels.?: invalid type: sequence, expected a string", "[1]"),
        (REPO + "evaluator: []\n", "evaluator: invalid type: sequence, expected struct EvaluatorRun", "[]"),
        (REPO + "evaluator: ''\n", 'evaluator: invalid type: string "", expected struct EvaluatorRun', "''"),
    ],
)
def test_root_and_repository_errors(text, message, where):
    if where == "\n":  # an empty value is positioned at the end of its line
        where_text = at(text, "\n").replace("column", "column")
        assert error_of(text).startswith(message + " at line ")
    else:
        assert error_of(text) == f"{message} at {at(text, where)}"


@pytest.mark.parametrize(
    "text, message",
    [
        # Errors positioned at the root's start (line 1 column 1) show no position.
        ("labels: {}\nlabels: {}\n", "duplicate field `labels`"),
        (REPO + "evaluator: ~\nevaluator: ~\n", "duplicate field `evaluator`"),
        ("[]", "invalid type: sequence, expected struct VovArivaz"),
        ("", "missing field `repository`"),
        ("# nothing\n", "missing field `repository` at line 2 column 1"),
    ],
)
def test_root_errors_without_position(text, message):
    assert error_of(text) == message


def test_unknown_root_keys_are_skipped_whatever_they_hold():
    deep = "[" * 200 + "]" * 200
    doc = load(REPO + f"extra_key: [1, {{a: b}}]\nother: !tag {{deep: {deep}, big: 18446744073709551616}}\n")
    assert doc.keys() == ["repository", "analyzer", "scanner", "advisor", "evaluator", "labels"]


@pytest.mark.parametrize(
    "body, message, where",
    [
        # The header is read from buffered entries once the run's mapping has
        # ended, and its errors are reported at the run's mapping.
        ("start_time: 't2'", "evaluator: duplicate field `start_time`", "{start_time"),
        ("environment: ~", "evaluator: duplicate field `environment`", "{start_time"),
        ("violations: [], violations: []", "evaluator: duplicate field `violations`", "{start_time"),
        # Errors of the run's own values and of buffering are at the node.
        ("violations: ~", "evaluator.violations: invalid type: unit value, expected a sequence", "~"),
        ("foo: !local x", "evaluator.foo: untagged and internally tagged enums do not support enum input", "!local"),
        (
            "foo: [18446744073709551616]",
            "evaluator.foo[0]: invalid type: integer `18446744073709551616` as u128, expected any value",
            "18446744073709551616",
        ),
    ],
)
def test_run_errors(body, message, where):
    text = evaluator(body)
    assert error_of(text) == f"{message} at {at(text, where)}"


def test_run_header_text_takes_only_strings():
    text = REPO + "evaluator: {start_time: 1, end_time: t1, " + ENV + "}\n"
    assert error_of(text) == f"evaluator: invalid type: integer `1`, expected a string at {at(text, '{start_time')}"


@pytest.mark.parametrize(
    "env, message",
    [
        ("~", "invalid type: unit value, expected struct Environment"),
        ("", "invalid type: unit value, expected struct Environment"),
        ("{}", "missing field `zod_version`"),
        ("{zod_version: a, build_jdk: b, java_version: 17, os: d, processors: 1, max_memory: 2}",
         "invalid type: integer `17`, expected a string"),
        ("{zod_version: a, build_jdk: b, java_version: c, processors: 1, max_memory: 2}", "missing field `os`"),
        ("{zod_version: a, build_jdk: b, java_version: c, os: d, processors: -1, max_memory: 2}",
         "invalid value: integer `-1`, expected u32"),
        ("{zod_version: a, build_jdk: b, java_version: c, os: d, processors: 4294967296, max_memory: 2}",
         "invalid value: integer `4294967296`, expected u32"),
        ("{zod_version: a, build_jdk: b, java_version: c, os: d, processors: '8', max_memory: 2}",
         'invalid type: string "8", expected u32'),
        ("{zod_version: a, build_jdk: b, java_version: c, os: d, processors: 1, max_memory: 1.5}",
         "invalid type: floating point `1.5`, expected u64"),
        ("{zod_version: a, build_jdk: b, java_version: c, os: d, processors: 1, max_memory: 2, variables: ~}",
         "invalid type: unit value, expected a map"),
        ("[a, b, c, d, 1]", "invalid length 5, expected struct Environment with 7 elements"),
        ("[a, b, c, d, 1, 2, {}, x]", "invalid length 8, expected 7 elements in sequence"),
        ("{0: a, 1: b, 2: c, 3: d, 4: 1, 5: 2, 1: x}", "duplicate field `build_jdk`"),
        ("{zod_version: a, [1]: b}", "invalid type: sequence, expected field identifier"),
    ],
)
def test_environment_errors_are_reported_at_the_run(env, message):
    text = REPO + "evaluator:\n  start_time: t0\n  end_time: t1\n  environment: " + env + "\n"
    assert error_of(text) == f"evaluator: {message} at line 3 column 3"


def test_environment_sequence_and_index_forms():
    text = REPO + "evaluator:\n  start_time: t0\n  end_time: t1\n  environment: [a, b, c, d, 4294967295, 7]\n"
    env = load(text).evaluator.environment
    assert (env.os, env.processors, env.max_memory, env.variables) == ("d", 4294967295, 7, {})
    text = REPO + "evaluator:\n  start_time: t0\n  end_time: t1\n  environment: {3: d, 0: a, 1: b, 2: c, 4: 1, 5: 2, 9: x}\n"
    assert load(text).evaluator.environment.zod_version == "a"


def test_header_keys_are_matched_exactly():
    text = REPO + "evaluator: {Start_Time: t0, end_time: t1, " + ENV + "}\n"
    assert error_of(text) == "evaluator: missing field `start_time` at line 2 column 12"
    # The run's own missing keys would come first; a run only of its header is complete.
    run = load(REPO + "evaluator: {start_time: t0, end_time: t1, " + ENV + ", Violations: [1]}\n").evaluator
    assert run.violations == []


@pytest.mark.parametrize(
    "violation, message, where",
    [
        ("{}", "missing field `rule`", "{}"),
        ("{rule: r}", "missing field `severity`", "{rule"),
        ("{rule: r, severity: 1}", "missing field `message`", "{rule"),
        ("{rule: r, severity: 1, message: m}", "missing field `how_to_fix`", "{rule"),
        ("{rule: r, severity: 4}", "invalid Severity value: 4", "{rule"),
        ("{rule: r, severity: warning}", "invalid Severity value: warning", "{rule"),
        ("{rule: r, severity: [1, 2]}", "invalid Severity value: Sequence [Number(1), Number(2)]", "{rule"),
        ("{rule: r, pkg: lodash}",
         "Field 'identifier' is invalid: must be in the format 'type:namespace:name:version'", "{rule"),
        ("{rule: r, pkg: ~, pkg: 'a:b:c:d'}", "duplicate field `pkg`", "{rule"),
        ("{rule: r, details: x}",
         "unknown field `details`, expected one of `rule`, `pkg`, `license`, `license_sources`, "
         "`severity`, `message`, `how_to_fix`", "details"),
        ("[]", "invalid type: sequence, expected struct RuleViolation", "[]]"),
    ],
)
def test_violation_errors(violation, message, where):
    text = evaluator(f"violations: [{violation}]")
    start = text.index("violations: [")
    i = text.index(where, start + len("violations: "))
    column = i - (text.rfind("\n", 0, i) + 1) + 1
    assert error_of(text) == f"evaluator.violations[0]: {message} at line 2 column {column}"


def test_an_empty_list_element_reads_as_an_empty_record():
    text = REPO + "evaluator:\n  start_time: t0\n  end_time: t1\n  " + ENV + "\n  violations:\n    -\n"
    assert error_of(text).startswith("evaluator.violations[0]: missing field `rule` at line 7 column ")


def test_unknown_licence_source_is_reported_at_the_set():
    text = evaluator("violations: [{rule: r, license_sources: [DECLARED, SOLD]}]")
    assert error_of(text) == (
        f"evaluator.violations[0].license_sources: invalid LicenseSource value: SOLD at {at(text, '[DECLARED')}"
    )


def test_violations_keep_repeats_and_read_texts_as_written():
    v = "{rule: 42, pkg: 'NPM::lodash:4.17.21', license: '', severity: ERROR, message: ~, how_to_fix: true}"
    run = load(evaluator(f"violations: [{v}, {v}]")).evaluator
    assert len(run.violations) == 2
    first = run.violations[0]
    assert (first.rule, first.message, first.how_to_fix, first.license) == ("42", "~", "true", "")
    assert first.pkg == "NPM::lodash:4.17.21"
    assert json.loads(VovArivaz.from_yaml_str(evaluator(f"violations: [{v}]")).to_json())[
        "evaluator"]["violations"][0]["license"] == ""
