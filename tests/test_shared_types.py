"""Shared value types that only the runs of a result hold today: issues, text
locations, provenances (read from a buffered copy) and processed declared
licences, plus the hash and VCS type normalisations."""
import json

import pytest

from velmor.zod import VovArivaz

REPO = "repository: {vcs: {revision: r}, vcs_processed: {revision: r}, config: {}}\n"


def shared(testing, text):
    return json.loads(testing.load_shared(text))


def shared_error(testing, text):
    with pytest.raises(ValueError) as e:
        testing.load_shared(text)
    return str(e.value)


def at(text, needle):
    i = text.index(needle)
    return f"line {text.count(chr(10), 0, i) + 1} column {i - (text.rfind(chr(10), 0, i) + 1) + 1}"


ISSUE = "{timestamp: 2024-01-02T03:04:05Z, source: Gradle, message: failed, severity: ERROR}"


class TestIssues:
    def test_read_and_written_in_declaration_order(self, testing):
        issue = shared(testing, f"issues: [{ISSUE}]")["issues"][0]
        assert list(issue) == ["timestamp", "source", "message", "severity", "affected_path"]
        assert issue == {
            "timestamp": "2024-01-02T03:04:05Z",  # kept as written
            "source": "Gradle",
            "message": "failed",
            "severity": "ERROR",
            "affected_path": None,
        }
        tree = testing.load_shared_tree(f"issue: {ISSUE}")
        assert tree.issue.__type__ == "Issue" and tree.issue.severity == "ERROR"

    @pytest.mark.parametrize("severity, name", [("2", "WARNING"), ("0x3", "ERROR"), ("+1", "HINT")])
    def test_severity_by_number(self, testing, severity, name):
        text = f"issue: {{timestamp: t, source: s, message: m, severity: {severity}}}"
        assert shared(testing, text)["issue"]["severity"] == name

    @pytest.mark.parametrize(
        "issue, message",
        [
            ("{}", "missing field `timestamp`"),
            ("{timestamp: t, source: s, message: m}", "missing field `severity`"),
            ("{timestamp: t, source: s, message: m, severity: 4}", "invalid Severity value: 4"),
            ("{timestamp: t, source: s, message: m, severity: ERROR, details: x}",
             "unknown field `details`, expected one of `timestamp`, `source`, `message`, `severity`, `affected_path`"),
        ],
    )
    def test_errors(self, testing, issue, message):
        text = f"issues: [{issue}]"
        where = "details" if "details" in issue else issue[:1]
        assert shared_error(testing, text) == f"issues[0]: {message} at {at(text, where)}"


class TestTextLocations:
    def test_lines_are_kept_as_read_and_sets_drop_repeats(self, testing):
        text = "locations: [{path: a, start_line: 10, end_line: 3}, {path: a, start_line: 0x0A, end_line: 3}, " \
               "{path: a, start_line: 10, end_line: 4}]"
        assert shared(testing, text)["locations"] == [
            {"path": "a", "start_line": 10, "end_line": 3},
            {"path": "a", "start_line": 10, "end_line": 4},
        ]

    @pytest.mark.parametrize(
        "value, message, where",
        [
            ("2147483648", "invalid value: integer `2147483648`, expected i32", "2147483648"),
            ("'5'", 'invalid type: string "5", expected i32', "'5'"),
            ("1.0", "invalid type: floating point `1.0`, expected i32", "1.0"),
        ],
    )
    def test_line_errors_are_at_the_number(self, testing, value, message, where):
        text = f"locations: [{{path: a, start_line: {value}, end_line: 1}}]"
        assert shared_error(testing, text) == f"locations[0].start_line: {message} at {at(text, where)}"


REPOSITORY = "{vcs_info: {type: git, url: u, revision: 'r', path: ''}, resolved_revision: '1234'}"
ARTIFACT = "{source_artifact: {url: https://x/a.tgz, hash: {value: abc, algorithm: SHA-1}}}"


class TestProvenance:
    @pytest.mark.parametrize(
        "value, expected",
        [
            (REPOSITORY, {"vcs_info": {"type": "git", "url": "u", "revision": "r", "path": ""},
                          "resolved_revision": "1234"}),
            # Extra keys are ignored; a repository provenance wins over an artifact one.
            ("{vcs_info: {revision: 'r'}, resolved_revision: 'x', source_artifact: {url: y}}",
             {"vcs_info": {"type": "", "url": "", "revision": "r", "path": ""}, "resolved_revision": "x"}),
            ("{source_artifact: {url: y}, vcs_info: {revision: 'r'}}", {"source_artifact": {"url": "y", "hash": None}}),
            (ARTIFACT, {"source_artifact": {"url": "https://x/a.tgz", "hash": {"value": "abc", "algorithm": "SHA1"}}}),
            ("{source_artifact: {}}", {"source_artifact": {"url": "", "hash": None}}),
            # The sequence form and index keys of buffered records.
            ("[{revision: 'r'}, 'x']", {"vcs_info": {"type": "", "url": "", "revision": "r", "path": ""},
                                         "resolved_revision": "x"}),
            ("[{url: y}]", {"source_artifact": {"url": "y", "hash": None}}),
            ("{0: {revision: 'r'}, 1: 'x'}", {"vcs_info": {"type": "", "url": "", "revision": "r", "path": ""},
                                               "resolved_revision": "x"}),
        ],
    )
    def test_forms(self, testing, value, expected):
        assert shared(testing, f"provenance: {value}")["provenance"] == expected

    @pytest.mark.parametrize(
        "value",
        [
            "{vcs_info: {revision: 'r'}, resolved_revision: 1234}",  # text only from strings here
            "{vcs_info: {revision: 1234}, resolved_revision: 'x'}",
            "{vcs_info: {revision: 'r', url: }, resolved_revision: 'x'}",
            "{vcs_info: {revision: 'r', path: ~}, resolved_revision: 'x'}",
            "{source_artifact: }",
            "{}",
            "[]",
            "'text'",
        ],
    )
    def test_no_form_fits(self, testing, value):
        # Reported at the start of the holding record's mapping, not at the value.
        with pytest.raises(ValueError) as e:
            testing.load_held(f"# a comment first\nprovenance: {value}")
        assert str(e.value) == "data did not match any variant of untagged enum Provenance at line 2 column 1"

    def test_unknown_provenance_and_absent_keys(self, testing):
        assert json.loads(testing.load_held("provenance:"))["provenance"] is None
        assert json.loads(testing.load_held("provenance: ~"))["provenance"] is None
        with pytest.raises(ValueError) as e:
            testing.load_held("{}")
        assert str(e.value) == "missing field `provenance`"
        # An optional provenance given as null is absent, not unknown.
        assert shared(testing, "package_provenance: ~")["package_provenance"] is None

    def test_buffering_errors_are_at_the_node(self, testing):
        text = "provenance:\n  vcs_info: {revision: 'r', extra: !local x}\n  resolved_revision: 'x'\n"
        assert shared_error(testing, text) == (
            "provenance.vcs_info.extra: untagged and internally tagged enums do not support enum input "
            f"at {at(text, '!local')}"
        )

    def test_tree_objects(self, testing):
        tree = testing.load_shared_tree(f"provenance: {REPOSITORY}\npackage_provenance: {ARTIFACT}")
        assert tree.provenance.__type__ == "RepositoryProvenance"
        assert tree.provenance.vcs_info.__type__ == "VcsInfo"
        assert tree.package_provenance.__type__ == "ArtifactProvenance"
        assert tree.package_provenance.source_artifact.hash.algorithm == "SHA1"


class TestProcessedDeclaredLicense:
    def test_defaults_and_output(self, testing):
        assert shared(testing, "declared: {}")["declared"] == {"spdx_expression": None, "mapped": {}, "unmapped": []}
        assert shared(testing, "declared:")["declared"] is None  # an optional record given nothing

    def test_values(self, testing):
        text = "declared: {spdx_expression: '', mapped: {a: 1, b: true}, unmapped: [x, y, x]}"
        assert shared(testing, text)["declared"] == {
            "spdx_expression": "", "mapped": {"a": "1", "b": "true"}, "unmapped": ["x", "y"],
        }
        assert shared(testing, "declared: {spdx_expression: ~}")["declared"]["spdx_expression"] is None

    @pytest.mark.parametrize(
        "value, message",
        [
            ("{spdx-expression: x}",
             "unknown field `spdx-expression`, expected one of `spdx_expression`, `mapped`, `unmapped`"),
            ("{unmapped: [[a]]}", "invalid type: sequence, expected a string"),
            ("~~", 'invalid type: string "~~", expected struct ProcessedDeclaredLicense'),
        ],
    )
    def test_errors(self, testing, value, message):
        assert message in shared_error(testing, f"declared: {value}")


class TestNormalisations:
    @pytest.mark.parametrize(
        "written, stored",
        [
            ("SHA-256", "SHA256"), ("SHA256", "SHA256"), ("SWHID", "SHA1GIT"), ("SHA1-GIT", "SHA1GIT"),
            ("MD5", "MD5"), ("sha256", "UNKNOWN"), ("Sha-1", "UNKNOWN"), ("SHA-224", "UNKNOWN"),
            ("' SHA1'", "UNKNOWN"), ("''", "UNKNOWN"), ("5", "UNKNOWN"),
        ],
    )
    def test_hash_algorithms(self, written, stored):
        text = REPO.replace("config: {}", "config: {curations: {packages: [{id: x, curations: "
                            f"{{source_artifact: {{url: u, hash: {{value: v, algorithm: {written}}}}}}}}}]}}}}")
        doc = VovArivaz.from_yaml_str(text)
        artifact = doc.repository.config.curations.packages[0].curations.source_artifact
        assert artifact.hash.algorithm == stored

    @pytest.mark.parametrize(
        "written, stored",
        [("Git", "Git"), ("GIT-REPO", "GIT-REPO"), ("Mercurial", "Mercurial"), ("svn", "svn"),
         ("cvs", ""), ("gitea", ""), ("' git'", ""), ("1", "")],
    )
    def test_vcs_types(self, written, stored):
        doc = VovArivaz.from_yaml_str(REPO.replace("vcs: {revision: r}", f"vcs: {{type: {written}, revision: r}}"))
        assert doc.repository.vcs.type == stored
