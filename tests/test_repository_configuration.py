"""The repository configuration document as a whole: loading, browsing,
export, its root rules and its place inside a result's repository."""

import json
import re
import textwrap

import pytest

from config_docs import as_json, load, ordered, read_error
from velmor import zod
from velmor.zod import Object, RepositoryConfiguration, VovArivaz

# Every record of the document with its keys in declaration order.
RECORD_KEYS = {
    "RepositoryConfiguration": [
        "analyzer", "includes", "excludes", "resolutions", "curations",
        "package_configurations", "license_choices", "snippet_choices",
    ],
    "RepositoryAnalyzerConfiguration": [
        "allow_dynamic_versions", "enabled_package_managers", "disabled_package_managers",
        "package_managers", "skip_excluded",
    ],
    "PackageManagerConfiguration": ["must_run_after", "options"],
    "Includes": ["paths"],
    "Excludes": ["paths", "scopes"],
    "PathInclude": ["pattern", "reason", "comment"],
    "PathExclude": ["pattern", "reason", "comment"],
    "ScopeExclude": ["pattern", "reason", "comment"],
    "Resolutions": ["issues", "rule_violations", "vulnerabilities"],
    "IssueResolution": ["message", "reason", "comment"],
    "RuleViolationResolution": ["message", "reason", "comment"],
    "VulnerabilityResolution": ["id", "reason", "comment"],
    "Curations": ["packages", "license_findings"],
    "PackageCuration": ["id", "curations"],
    "PackageCurationData": [
        "comment", "purl", "cpe", "authors", "concluded_license", "description", "homepage_url",
        "binary_artifact", "source_artifact", "vcs", "is_metadata_only", "is_modified",
        "declared_license_mapping", "source_code_origins", "labels",
    ],
    "RemoteArtifact": ["url", "hash"],
    "Hash": ["value", "algorithm"],
    "VcsInfoCurationData": ["type", "url", "revision", "path"],
    "LicenseFindingCuration": [
        "path", "start_lines", "line_count", "detected_license", "concluded_license", "reason",
        "comment",
    ],
    "PackageConfiguration": [
        "id", "source_artifact_url", "vcs", "source_code_origin", "path_excludes",
        "license_finding_curations",
    ],
    "VcsMatcher": ["type", "url", "revision"],
    "LicenseChoices": ["repository_license_choices", "package_license_choices"],
    "SpdxLicenseChoice": ["given", "choice"],
    "PackageLicenseChoice": ["package_id", "license_choices"],
    "SnippetChoices": ["provenance", "choices"],
    "SnippetProvenance": ["url"],
    "SnippetChoice": ["given", "choice"],
    "SnippetChoiceGiven": ["source_location"],
    "SnippetChoiceCriteria": ["purl", "reason", "comment"],
    "TextLocation": ["path", "start_line", "end_line"],
}

EMPTY = {
    "analyzer": None,
    "includes": None,
    "excludes": None,
    "resolutions": None,
    "curations": None,
    "package_configurations": [],
    "license_choices": None,
    "snippet_choices": [],
}


@pytest.fixture
def sample_text(samples):
    return (samples / "repository-configuration.yml").read_text()


@pytest.fixture
def sample(samples):
    return RepositoryConfiguration.from_yaml_file(str(samples / "repository-configuration.yml"))


def test_sample_uses_every_record_and_writes_keys_in_declaration_order(sample):
    written = json.loads(sample.to_json())
    seen = set()

    # Walks the tree and the JSON output side by side: both hold the same
    # values, and every record's keys come in declaration order in both.
    def walk(node, out):
        if isinstance(node, Object):
            keys = RECORD_KEYS[node.__type__]
            assert list(node.keys()) == keys, node.__type__
            assert list(out) == keys, node.__type__
            seen.add(node.__type__)
            for key in keys:
                walk(node[key], out[key])
        elif isinstance(node, list):
            assert len(node) == len(out)
            for a, b in zip(node, out):
                walk(a, b)
        elif isinstance(node, dict):
            assert list(node) == list(out)
            for key in node:
                walk(node[key], out[key])
        else:
            assert node == out and type(node) is type(out)

    assert list(sample.keys()) == list(written) == RECORD_KEYS["RepositoryConfiguration"]
    for key in sample.keys():
        walk(sample[key], written[key])
    assert seen == set(RECORD_KEYS) - {"RepositoryConfiguration"}
    top_level_yaml = re.findall(r"^(\w+):", sample.to_yaml(), re.M)
    assert top_level_yaml == RECORD_KEYS["RepositoryConfiguration"]


def test_sample_browses_by_attribute_and_item(sample):
    assert len(sample) == 8 and "excludes" in sample and "exclude" not in sample
    assert sample.excludes.scopes[0].reason == "TEST_DEPENDENCY_OF"
    assert sample["excludes"]["paths"][1]["comment"] == ""  # defaulted
    managers = sample.analyzer.package_managers
    assert isinstance(managers["Gradle"], zod.PackageManagerConfiguration)
    assert managers["Gradle"].options == {"gradleVersion": "8.5", "javaVersion": "17"}
    assert managers["NPM"].must_run_after is None
    assert managers["NPM"].options == {"legacyPeerDeps": "true"}
    data = sample.curations.packages[0].curations
    assert isinstance(data, zod.PackageCurationData)
    assert data.source_artifact.hash.algorithm == "SHA1"
    assert (data.vcs.type, data.vcs.path) == ("Git", None)
    assert (data.is_metadata_only, data.is_modified, data.cpe) == (False, None, None)
    assert data.source_code_origins == ["VCS", "ARTIFACT"]
    finding = sample.curations.license_findings[0]
    assert (finding.start_lines, finding.line_count) == ("3,40", 12)
    assert sample.package_configurations[0].id == "NPM::left-pad:1.3.0"
    assert sample.package_configurations[0].vcs is None
    assert isinstance(sample.package_configurations[1].vcs, zod.VcsMatcher)
    choices = sample.license_choices.package_license_choices[0]
    assert choices.package_id == "Maven:com.example:lib:1.0"
    assert [c.given for c in choices.license_choices] == ["MIT OR Apache-2.0", None]
    snippet = sample.snippet_choices[0]
    assert snippet.provenance.url == "https://github.com/example/app.git"
    assert isinstance(snippet.choices[0].given.source_location, zod.TextLocation)
    assert (snippet.choices[1].choice.purl, snippet.choices[1].choice.comment) == (None, None)


def test_to_dict_matches_the_json_output(sample):
    assert ordered(sample.to_dict()) == ordered(json.loads(sample.to_json()))


# Texts that look like other scalars, and values that are easy to lose.
LOOKALIKES = """\
excludes:
  paths:
  - {pattern: "0x1F", reason: 1, comment: "~"}
  - {pattern: "true", reason: 2, comment: "null"}
  - {pattern: "", reason: 3, comment: ""}
resolutions:
  issues:
  - {message: "5", reason: 1, comment: "- not a list"}
curations:
  packages:
  - id: "1.0"
    curations:
      authors: []
      is_modified: false
      vcs: {type: perforce}
      labels: {a: "1", "": ""}
      declared_license_mapping: {b: 1, a: [x, 2.5, ~, {z: "#"}]}
  license_findings:
  - {path: "a: b", start_lines: 0x0A, line_count: -3, concluded_license: "", reason: 6}
analyzer:
  enabled_package_managers: []
  allow_dynamic_versions: false
  package_managers:
    Maven: {options: {n: 1e20, empty: "", flag: yes}}
"""


@pytest.mark.parametrize("writer", ["to_json", "to_yaml"])
@pytest.mark.parametrize("text", [LOOKALIKES, "{}"], ids=["lookalikes", "empty"])
def test_output_reads_back_unchanged(text, writer):
    doc = load(text)
    again = load(getattr(doc, writer)())
    assert json.loads(again.to_json()) == json.loads(doc.to_json())


def test_sample_reads_back_from_its_own_output(sample):
    for out in (sample.to_json(), sample.to_yaml()):
        assert json.loads(load(out).to_json()) == json.loads(sample.to_json())


@pytest.mark.parametrize(
    "text",
    ["", "# only a comment\n\n", "---\n", "{}", "\n"],
    ids=["empty", "comments", "document-start", "empty-mapping", "blank"],
)
def test_document_without_content_is_the_empty_configuration(text):
    assert ordered(as_json(text)) == ordered(EMPTY)
    assert ordered(load(text).to_dict()) == ordered(EMPTY)


def test_keys_in_any_order_are_written_in_declaration_order():
    doc = as_json("snippet_choices: []\nlicense_choices: {}\nexcludes: {}\nanalyzer: {}\n")
    assert list(doc) == RECORD_KEYS["RepositoryConfiguration"]
    assert doc["excludes"] == {"paths": [], "scopes": []}
    assert doc["includes"] is None


SECTION_DEFAULTS = {
    "analyzer": {k: None for k in RECORD_KEYS["RepositoryAnalyzerConfiguration"]},
    "includes": {"paths": []},
    "excludes": {"paths": [], "scopes": []},
    "resolutions": {"issues": [], "rule_violations": [], "vulnerabilities": []},
    "curations": {"packages": [], "license_findings": []},
    "license_choices": {"repository_license_choices": [], "package_license_choices": []},
}


@pytest.mark.parametrize("section", list(SECTION_DEFAULTS))
@pytest.mark.parametrize("value", ["", " ~", " null", " Null", " NULL"])
def test_optional_section_without_value_is_absent(section, value):
    assert as_json(f"{section}:{value}\n")[section] is None
    assert load(f"{section}:{value}\n")[section] is None


@pytest.mark.parametrize("section", list(SECTION_DEFAULTS))
def test_optional_section_given_empty_mapping_has_its_defaults(section):
    assert ordered(as_json(f"{section}: {{}}\n")[section]) == ordered(SECTION_DEFAULTS[section])


@pytest.mark.parametrize("section", ["package_configurations", "snippet_choices"])
@pytest.mark.parametrize(
    "value, expected",
    [
        ("", []),
        (" []", []),
        (" ~", "{section}: invalid type: unit value, expected a sequence at line 1 column {col}"),
        (" null", "{section}: invalid type: unit value, expected a sequence at line 1 column {col}"),
        (" {}", "{section}: invalid type: map, expected a sequence at line 1 column {col}"),
    ],
)
def test_defaulted_list_reads_empty_value_but_not_null(section, value, expected):
    text = f"{section}:{value}\n"
    if isinstance(expected, list):
        assert as_json(text)[section] == expected
    else:
        assert read_error(text) == expected.format(section=section, col=len(section) + 3)


ACCEPTED = (
    "one of `analyzer`, `includes`, `excludes`, `resolutions`, `curations`, "
    "`package_configurations`, `license_choices`, `snippet_choices`"
)


@pytest.mark.parametrize(
    "text, message",
    [
        ("exclude: {}\n", f"unknown field `exclude`, expected {ACCEPTED}"),
        ("excludes: {}\nAnalyzer: {}\n", f"unknown field `Analyzer`, expected {ACCEPTED} at line 2 column 1"),
        ("excludes: {}\nexcludes: {}\n", "duplicate field `excludes`"),
        ("excludes: ~\nexcludes: ~\n", "duplicate field `excludes`"),
        ("~", "invalid type: unit value, expected struct RepositoryConfiguration"),
        ("null\n", "invalid type: unit value, expected struct RepositoryConfiguration"),
        ("- excludes\n", "invalid type: sequence, expected struct RepositoryConfiguration"),
        ("excludes\n", 'invalid type: string "excludes", expected struct RepositoryConfiguration'),
        (
            "excludes:\n  paths:\n  - pattern: a\n",
            "excludes.paths[0]: missing field `reason` at line 3 column 5",
        ),
        ("excludes: []\n", "excludes: invalid type: sequence, expected struct Excludes at line 1 column 11"),
        ("analyzer: x\n", 'analyzer: invalid type: string "x", expected struct RepositoryAnalyzerConfiguration at line 1 column 11'),
        ("curations: ''\n", 'curations: invalid type: string "", expected struct Curations at line 1 column 12'),
        ("license_choices: []\n", "license_choices: invalid type: sequence, expected struct LicenseChoices at line 1 column 18"),
    ],
)
def test_document_errors(text, message):
    assert read_error(text) == message


def result(config):
    """A result document whose repository holds `config:` followed by the text given."""
    return (
        "repository:\n"
        '  vcs: {type: Git, url: "https://github.com/example/app.git", revision: main}\n'
        '  vcs_processed: {type: Git, url: "https://github.com/example/app.git", revision: main}\n'
        f"  config:{config}\n"
    )


def test_result_repository_carries_the_same_configuration(sample_text):
    body = sample_text.removeprefix("---\n")
    doc = VovArivaz.from_yaml_str(result("\n" + textwrap.indent(body, "    ")))
    expected = json.loads(RepositoryConfiguration.from_yaml_str(sample_text).to_json())
    config = doc.repository.config
    assert isinstance(config, Object) and config.__type__ == "RepositoryConfiguration"
    assert json.loads(doc.to_json())["repository"]["config"] == expected
    assert config.to_dict() == expected
    assert json.loads(VovArivaz.from_yaml_str(doc.to_yaml()).to_json()) == json.loads(doc.to_json())


def test_result_repository_requires_config():
    text = result(" {}").replace("  config: {}\n", "")
    with pytest.raises(ValueError) as info:
        VovArivaz.from_yaml_str(text)
    assert str(info.value) == "repository: missing field `config` at line 2 column 3"


@pytest.mark.parametrize(
    "config, expected",
    [
        (" {}", EMPTY),
        ("", EMPTY),
        (" {excludes: ~, snippet_choices: }", EMPTY),
        (" ~", "repository.config: invalid type: unit value, expected struct RepositoryConfiguration at line 4 column 11"),
        (
            "\n    excludes:\n      paths:\n      - {pattern: a}",
            "repository.config.excludes.paths[0]: missing field `reason` at line 7 column 9",
        ),
        (
            "\n    exclude: {}",
            f"repository.config: unknown field `exclude`, expected {ACCEPTED} at line 5 column 5",
        ),
    ],
    ids=["empty-mapping", "empty-value", "absent-sections", "null", "inner-error", "unknown-key"],
)
def test_result_config_follows_the_configuration_rules(config, expected):
    text = result(config)
    if isinstance(expected, dict):
        doc = VovArivaz.from_yaml_str(text)
        assert ordered(json.loads(doc.to_json())["repository"]["config"]) == ordered(expected)
        assert doc.repository.config.excludes is None
    else:
        with pytest.raises(ValueError) as info:
            VovArivaz.from_yaml_str(text)
        assert str(info.value) == expected
