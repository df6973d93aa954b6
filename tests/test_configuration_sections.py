"""The sections of the repository configuration: what each record reads,
how it is written back, and the exact errors of bad input."""

import pytest

from config_docs import as_json, at, load, read_error

# --- reason enumerations -------------------------------------------------

# Each reason enumeration in the context of its record: the text before the
# list of entries, one entry with the reason left open, where the entries
# land in the JSON output, and the path and position of the first entry.
def entry_list(section, entries, fields):
    return (
        f"{section}:\n  {entries}:\n",
        "  - {{" + fields + "reason: {}}}\n",
        (section, entries),
        f"{section}.{entries}[0] … line 3 column 5",
    )


REASON_CONTEXTS = {
    "PathExcludeReason": entry_list("excludes", "paths", "pattern: p, "),
    "ScopeExcludeReason": entry_list("excludes", "scopes", "pattern: p, "),
    "PathIncludeReason": entry_list("includes", "paths", "pattern: p, "),
    "IssueResolutionReason": entry_list("resolutions", "issues", "message: m, comment: c, "),
    "RuleViolationResolutionReason": entry_list("resolutions", "rule_violations", "message: m, comment: c, "),
    "VulnerabilityResolutionReason": entry_list("resolutions", "vulnerabilities", "id: i, comment: c, "),
    "LicenseFindingCurationReason": entry_list("curations", "license_findings", "path: p, concluded_license: MIT, "),
    "SnippetChoiceReason": (
        "snippet_choices:\n- provenance: {url: u}\n  choices:\n",
        "  - given: {{source_location: {{path: p, start_line: 1, end_line: 2}}}}\n    choice: {{reason: {}}}\n",
        ("snippet_choices", 0, "choices"),
        "snippet_choices[0].choices[0].choice … line 5 column 13",
    ),
}

REASON_NAMES = {
    "PathExcludeReason": [
        "BUILD_TOOL_OF", "DATA_FILE_OF", "DOCUMENTATION_OF", "EXAMPLE_OF", "OPTIONAL_COMPONENT_OF",
        "OTHER", "PROVIDED_BY", "TEST_OF", "TEST_TOOL_OF",
    ],
    "ScopeExcludeReason": [
        "BUILD_TOOL_OF", "BUILD_DEPENDENCY_OF", "DEV_DEPENDENCY_OF", "DOCUMENTATION_DEPENDENCY_OF",
        "PROVIDED_BY", "PROVIDED_DEPENDENCY_OF", "TEST_TOOL_OF", "TEST_DEPENDENCY_OF",
        "RUNTIME_DEPENDENCY_OF",
    ],
    "PathIncludeReason": ["SOURCE_OF", "OTHER"],
    "IssueResolutionReason": ["BUILD_TOOL_ISSUE", "CANT_FIX_ISSUE", "SCANNER_ISSUE"],
    "RuleViolationResolutionReason": [
        "CANT_FIX_EXCEPTION", "DYNAMIC_LINKAGE_EXCEPTION", "EXAMPLE_OF_EXCEPTION",
        "LICENSE_ACQUIRED_EXCEPTION", "NOT_MODIFIED_EXCEPTION", "PATENT_GRANT_EXCEPTION",
    ],
    "VulnerabilityResolutionReason": [
        "CANT_FIX_VULNERABILITY", "INEFFECTIVE_VULNERABILITY", "INVALID_MATCH_VULNERABILITY",
        "MITIGATED_VULNERABILITY", "NOT_A_VULNERABILITY", "WILL_NOT_FIX_VULNERABILITY",
        "WORKAROUND_FOR_VULNERABILITY",
    ],
    "LicenseFindingCurationReason": [
        "CODE", "DATA_OF", "DOCUMENTATION_OF", "INCORRECT", "NOT_DETECTED", "REFERENCE",
    ],
    "SnippetChoiceReason": ["NO_RELEVANT_FINDING", "ORIGINAL_FINDING", "OTHER"],
}


def reasons_document(enum, values):
    prefix, entry, _, _ = REASON_CONTEXTS[enum]
    return prefix + "".join(entry.format(v) for v in values)


def written_reasons(enum, text):
    _, _, path, _ = REASON_CONTEXTS[enum]
    entries = at(as_json(text), path)
    if enum == "SnippetChoiceReason":
        return [e["choice"]["reason"] for e in entries]
    return [e["reason"] for e in entries]


@pytest.mark.parametrize("enum", list(REASON_NAMES))
def test_reason_reads_each_number_and_name(enum):
    names = REASON_NAMES[enum]
    by_number = reasons_document(enum, range(1, len(names) + 1))
    assert written_reasons(enum, by_number) == names
    by_name = reasons_document(enum, reversed(names))
    assert written_reasons(enum, by_name) == names[::-1]


def test_reason_is_read_the_same_in_every_output():
    doc = load(reasons_document("IssueResolutionReason", ["0x2"]))
    assert doc.resolutions.issues[0].reason == "CANT_FIX_ISSUE"
    assert "reason: CANT_FIX_ISSUE" in doc.to_yaml()


def reason_error(enum, placeholder):
    where, position = REASON_CONTEXTS[enum][3].split(" … ")
    return f"{where}: invalid {enum} value: {placeholder} at {position}"


@pytest.mark.parametrize(
    "enum, value, placeholder",
    [(enum, len(names) + 1, len(names) + 1) for enum, names in REASON_NAMES.items()]
    + [
        ("PathExcludeReason", 0, "0"),
        ("PathExcludeReason", -1, "-1"),
        ("PathExcludeReason", "2.0", "2.0"),
        ("PathExcludeReason", "'3'", "3"),
        ("PathExcludeReason", "test_of", "test_of"),
        ("PathExcludeReason", "~", "Null"),
        ("PathExcludeReason", "", "Null"),
        ("ScopeExcludeReason", "TEST_OF", "TEST_OF"),
        ("VulnerabilityResolutionReason", "CANT_FIX_ISSUE", "CANT_FIX_ISSUE"),
        ("IssueResolutionReason", "cant_fix_issue", "cant_fix_issue"),
        ("LicenseFindingCurationReason", "2.0", "2.0"),
        ("SnippetChoiceReason", "other", "other"),
        ("SnippetChoiceReason", "", "Null"),
        ("SnippetChoiceReason", "true", "Bool(true)"),
    ],
)
def test_bad_reason_is_reported_at_its_entry(enum, value, placeholder):
    assert read_error(reasons_document(enum, [value])) == reason_error(enum, placeholder)


# --- values read and written back ------------------------------------------

# (document, path into the JSON output, the value written there)
VALUES = [
    # excludes and includes: comment defaults to "" but keeps ~ and null as text
    ("excludes:\n  paths:\n  - {pattern: p, reason: 1}\n", ("excludes", "paths", 0, "comment"), ""),
    ("excludes:\n  paths:\n  - {pattern: p, reason: 1, comment: }\n", ("excludes", "paths", 0, "comment"), ""),
    ("excludes:\n  scopes:\n  - {pattern: p, reason: 1, comment: ~}\n", ("excludes", "scopes", 0, "comment"), "~"),
    ("includes:\n  paths:\n  - {pattern: p, reason: 1, comment: null}\n", ("includes", "paths", 0, "comment"), "null"),
    ("excludes:\n  paths:\n  - {pattern: ~, reason: 1}\n", ("excludes", "paths", 0, "pattern"), "~"),
    ("excludes:\n  paths:\n  - {pattern: 42, reason: 1}\n", ("excludes", "paths", 0, "pattern"), "42"),
    ("excludes:\n  paths:\n", ("excludes",), {"paths": [], "scopes": []}),
    (
        "excludes:\n  paths:\n  - {pattern: a, reason: 1}\n  - {pattern: a, reason: 1}\n",
        ("excludes", "paths"),
        [{"pattern": "a", "reason": "BUILD_TOOL_OF", "comment": ""}] * 2,
    ),
    # resolutions: comment is required, an empty value is the empty text
    ("resolutions:\n  issues:\n  - {message: m, reason: 1, comment: }\n", ("resolutions", "issues", 0, "comment"), ""),
    ("resolutions:\n  issues:\n  - {message: m, reason: 1, comment: ~}\n", ("resolutions", "issues", 0, "comment"), "~"),
    (
        "resolutions:\n  rule_violations:\n  - {message: '.*GPL.*', reason: 1, comment: c}\n",
        ("resolutions", "rule_violations", 0, "message"),
        ".*GPL.*",
    ),
    (
        "resolutions:\n  vulnerabilities:\n  - {id: 'a:b', reason: 7, comment: c}\n",
        ("resolutions", "vulnerabilities", 0),
        {"id": "a:b", "reason": "WORKAROUND_FOR_VULNERABILITY", "comment": "c"},
    ),
    # licence finding curations: start_lines through the scalar coercion
    *[
        (
            f"curations:\n  license_findings:\n  - {{path: p, start_lines: {given}, concluded_license: MIT, reason: 1}}\n",
            ("curations", "license_findings", 0, "start_lines"),
            stored,
        )
        for given, stored in [
            ("10", "10"), ("0x0A", "10"), ("1.50", "1.5"), ("true", "true"), ("'3, 7'", "3, 7"),
            ("''", None), ("", None), ("~", None),
        ]
    ],
    (
        "curations:\n  license_findings:\n  - {path: p, concluded_license: MIT, reason: 1}\n",
        ("curations", "license_findings", 0),
        {
            "path": "p", "start_lines": None, "line_count": None, "detected_license": None,
            "concluded_license": "MIT", "reason": "CODE", "comment": None,
        },
    ),
    (
        "curations:\n  license_findings:\n  - {path: p, line_count: -3, concluded_license: MIT, reason: 1, comment: ''}\n",
        ("curations", "license_findings", 0),
        {
            "path": "p", "start_lines": None, "line_count": -3, "detected_license": None,
            "concluded_license": "MIT", "reason": "CODE", "comment": "",
        },
    ),
    (
        "curations:\n  license_findings:\n  - {path: p, line_count: 0, concluded_license: MIT, reason: 1, comment: ~}\n",
        ("curations", "license_findings", 0, "line_count"),
        0,
    ),
    # package curations
    (
        "curations:\n  packages:\n  - {id: lodash, curations: {}}\n",
        ("curations", "packages", 0),
        {
            "id": "lodash",
            "curations": {
                "comment": None, "purl": None, "cpe": None, "authors": None,
                "concluded_license": None, "description": None, "homepage_url": None,
                "binary_artifact": None, "source_artifact": None, "vcs": None,
                "is_metadata_only": None, "is_modified": None, "declared_license_mapping": {},
                "source_code_origins": None, "labels": {},
            },
        },
    ),
    ("curations:\n  packages:\n  - id: 42\n    curations:\n", ("curations", "packages", 0, "id"), "42"),
    (
        "curations:\n  packages:\n  - id: x\n    curations: {authors: [], is_modified: false, cpe: ''}\n",
        ("curations", "packages", 0, "curations"),
        {"authors": [], "is_modified": False, "cpe": ""},
    ),
    (
        "curations:\n  packages:\n  - id: x\n    curations: {source_code_origins: [ARTIFACT, 1]}\n",
        ("curations", "packages", 0, "curations", "source_code_origins"),
        ["ARTIFACT", "VCS"],
    ),
    (
        "curations:\n  packages:\n  - id: x\n    curations: {labels: {a: 1, b: x, a: 2}}\n",
        ("curations", "packages", 0, "curations", "labels", "a"),
        "2",
    ),
    (
        "curations:\n  packages:\n  - id: x\n    curations:\n      declared_license_mapping:\n"
        "        text: MIT\n        number: 5\n        nested: {b: 1, a: [x, 2.5, ~]}\n",
        ("curations", "packages", 0, "curations", "declared_license_mapping"),
        {"text": "MIT", "number": 5, "nested": {"a": ["x", 2.5, None], "b": 1}},
    ),
    (
        "curations:\n  packages:\n  - id: x\n    curations:\n      vcs:\n"
        "        type: GitHub\n        url: u\n        extra: {deep: [1, 2]}\n        extra: again\n",
        ("curations", "packages", 0, "curations", "vcs"),
        {"type": "GitHub", "url": "u", "revision": None, "path": None},
    ),
    (
        "curations:\n  packages:\n  - id: x\n    curations: {vcs: {type: perforce}}\n",
        ("curations", "packages", 0, "curations", "vcs", "type"),
        "",
    ),
    (
        "curations:\n  packages:\n  - id: x\n    curations: {vcs: {}, binary_artifact: ~, source_artifact: {url: a, size: 3}}\n",
        ("curations", "packages", 0, "curations"),
        {
            "vcs": {"type": None, "url": None, "revision": None, "path": None},
            "binary_artifact": None,
            "source_artifact": {"url": "a", "hash": None},
        },
    ),
    ("curations:\n  packages:\n  - id: x\n    curations: {vcs: }\n", ("curations", "packages", 0, "curations", "vcs"), None),
    # package configurations
    (
        "package_configurations:\n- id: 'NPM::left-pad:1.3.0'\n",
        ("package_configurations", 0),
        {
            "id": "NPM::left-pad:1.3.0", "source_artifact_url": None, "vcs": None,
            "source_code_origin": None, "path_excludes": [], "license_finding_curations": [],
        },
    ),
    *[
        (f"package_configurations:\n- {{id: 'a:b:c:d', vcs: {given}}}\n", ("package_configurations", 0, "vcs"), None)
        for given in ["", "~", "null", "Null", "NULL"]
    ],
    (
        "package_configurations:\n- id: 'a:b:c:d'\n  vcs: {type: SVN, url: u}\n  source_code_origin: 2\n"
        "  path_excludes:\n  license_finding_curations:\n",
        ("package_configurations", 0),
        {
            "id": "a:b:c:d", "source_artifact_url": None,
            "vcs": {"type": "SVN", "url": "u", "revision": None},
            "source_code_origin": "ARTIFACT", "path_excludes": [], "license_finding_curations": [],
        },
    ),
    (
        "package_configurations:\n- {id: 'a:b:c:d', vcs: {type: cvs, url: u, revision: r}}\n",
        ("package_configurations", 0, "vcs"),
        {"type": "", "url": "u", "revision": "r"},
    ),
    # licence choices
    (
        "license_choices:\n  package_license_choices:\n  - package_id: 'Maven:g:a:1'\n",
        ("license_choices", "package_license_choices", 0),
        {"package_id": "Maven:g:a:1", "license_choices": []},
    ),
    *[
        (
            f"license_choices:\n  repository_license_choices:\n  - {{choice: MIT OR Apache-2.0{given}}}\n",
            ("license_choices", "repository_license_choices", 0),
            {"given": stored, "choice": "MIT OR Apache-2.0"},
        )
        for given, stored in [("", None), (", given: ", None), (", given: ''", ""), (", given: 'null'", "null")]
    ],
    # snippet choices
    (
        "snippet_choices:\n- provenance: {url: u}\n  choices:\n",
        ("snippet_choices", 0),
        {"provenance": {"url": "u"}, "choices": []},
    ),
    *[
        (
            "snippet_choices:\n- provenance: {url: u}\n  choices:\n"
            f"  - given: {{source_location: {{path: p, start_line: 10, end_line: 3}}}}\n    choice: {{reason: 2{extra}}}\n",
            ("snippet_choices", 0, "choices", 0, "choice"),
            stored,
        )
        for extra, stored in [
            ("", {"purl": None, "reason": "ORIGINAL_FINDING", "comment": None}),
            (", comment: ''", {"purl": None, "reason": "ORIGINAL_FINDING", "comment": ""}),
            (", comment: ~, purl: 'pkg:npm/x@1'", {"purl": "pkg:npm/x@1", "reason": "ORIGINAL_FINDING", "comment": None}),
        ]
    ],
    (
        "snippet_choices:\n- provenance: {url: u}\n  choices:\n"
        "  - {given: {source_location: {path: p, start_line: 1, end_line: 2}}, choice: {reason: 1}}\n"
        "  - {given: {source_location: {path: p, start_line: 1, end_line: 2}}, choice: {reason: 3}}\n",
        ("snippet_choices", 0, "choices"),
        [
            {
                "given": {"source_location": {"path": "p", "start_line": 1, "end_line": 2}},
                "choice": {"purl": None, "reason": reason, "comment": None},
            }
            for reason in ["NO_RELEVANT_FINDING", "OTHER"]
        ],
    ),
    # analyzer settings: nothing is defaulted
    (
        "analyzer:\n  allow_dynamic_versions: false\n  enabled_package_managers: []\n  skip_excluded:\n",
        ("analyzer",),
        {
            "allow_dynamic_versions": False, "enabled_package_managers": [],
            "disabled_package_managers": None, "package_managers": None, "skip_excluded": None,
        },
    ),
    ("analyzer:\n  disabled_package_managers: ~\n", ("analyzer", "disabled_package_managers"), None),
    ("analyzer:\n  package_managers: {}\n", ("analyzer", "package_managers"), {}),
    (
        "analyzer:\n  package_managers:\n    Maven: {}\n    Gradle:\n",
        ("analyzer", "package_managers"),
        {
            "Maven": {"must_run_after": None, "options": None},
            "Gradle": {"must_run_after": None, "options": None},
        },
    ),
    (
        "analyzer:\n  package_managers:\n    Maven: {must_run_after: [b, a, b]}\n    Maven: {options: ~}\n",
        ("analyzer", "package_managers"),
        {"Maven": {"must_run_after": None, "options": None}},
    ),
    (
        "analyzer:\n  package_managers:\n    Maven: {must_run_after: [b, a, b]}\n",
        ("analyzer", "package_managers", "Maven", "must_run_after"),
        ["b", "a", "b"],
    ),
    (
        "analyzer:\n  package_managers:\n    Maven:\n      options: {a: 1, b: true, c: '', d: 1e20, e: 0x1F, f: -0.5, g: text}\n",
        ("analyzer", "package_managers", "Maven", "options"),
        {"a": "1", "b": "true", "c": "", "d": "1e20", "e": "31", "f": "-0.5", "g": "text"},
    ),
]


@pytest.mark.parametrize("text, path, expected", VALUES)
def test_value_is_read_and_written_back(text, path, expected):
    written = at(as_json(text), path)
    tree = at(load(text).to_dict(), path)
    if isinstance(expected, dict) and isinstance(written, dict) and set(expected) < set(written):
        # Only some keys of a record are of interest.
        written = {k: written[k] for k in expected}
        tree = {k: tree[k] for k in expected}
        assert written == expected and tree == expected
    else:
        # Plain equality: maps of several entries have no fixed order. The
        # order of record keys is checked over the whole sample.
        assert written == expected and tree == expected


# --- errors -----------------------------------------------------------------

CURATION = "curations:\n  packages:\n  - id: x\n    curations:\n"
ANALYZER_KEYS = (
    "one of `allow_dynamic_versions`, `enabled_package_managers`, `disabled_package_managers`, "
    "`package_managers`, `skip_excluded`"
)
CURATION_DATA_KEYS = (
    "one of `comment`, `purl`, `cpe`, `authors`, `concluded_license`, `description`, `homepage_url`, "
    "`binary_artifact`, `source_artifact`, `vcs`, `is_metadata_only`, `is_modified`, "
    "`declared_license_mapping`, `source_code_origins`, `labels`"
)
SNIPPET = "snippet_choices:\n- provenance: {url: u}\n  choices:\n"
SOURCE_LOCATION = "{source_location: {path: p, start_line: 1, end_line: 2}}"

ERRORS = {
    "excludes and includes": [
        ("excludes:\n  paths:\n  - {reason: 1}\n", "excludes.paths[0]: missing field `pattern` at line 3 column 5"),
        ("excludes:\n  paths:\n  - {comment: c}\n", "excludes.paths[0]: missing field `pattern` at line 3 column 5"),
        ("excludes:\n  scopes:\n  - pattern: a\n", "excludes.scopes[0]: missing field `reason` at line 3 column 5"),
        ("excludes:\n  paths:\n  -\n", "excludes.paths[0]: missing field `pattern` at line 3 column 4"),
        ("excludes:\n  paths:\n  - ~\n", "excludes.paths[0]: invalid type: unit value, expected struct PathExclude at line 3 column 5"),
        ("includes:\n  paths:\n  - null\n", "includes.paths[0]: invalid type: unit value, expected struct PathInclude at line 3 column 5"),
        ("excludes:\n  scopes:\n  - 'a'\n", 'excludes.scopes[0]: invalid type: string "a", expected struct ScopeExclude at line 3 column 5'),
        ("includes:\n  scopes: []\n", "includes: unknown field `scopes`, expected `paths` at line 2 column 3"),
        ("excludes:\n  path: []\n", "excludes: unknown field `path`, expected `paths` or `scopes` at line 2 column 3"),
        (
            "excludes:\n  scopes:\n  - {pattern: a, reason: 1, note: x}\n",
            "excludes.scopes[0]: unknown field `note`, expected one of `pattern`, `reason`, `comment` at line 3 column 29",
        ),
        ("excludes:\n  paths: ~\n", "excludes.paths: invalid type: unit value, expected a sequence at line 2 column 10"),
        ("excludes:\n  paths: []\n  paths: []\n", "excludes: duplicate field `paths` at line 2 column 3"),
        ("includes:\n  paths:\n  - {pattern: a, pattern: b, reason: 1}\n", "includes.paths[0]: duplicate field `pattern` at line 3 column 5"),
        ("excludes:\n  paths:\n  - {pattern: [a], reason: 1}\n", "excludes.paths[0].pattern: invalid type: sequence, expected a string at line 3 column 15"),
    ],
    "resolutions": [
        ("resolutions:\n  issues:\n  - {message: m, reason: 1}\n", "resolutions.issues[0]: missing field `comment` at line 3 column 5"),
        ("resolutions:\n  rule_violations:\n  - {comment: c}\n", "resolutions.rule_violations[0]: missing field `message` at line 3 column 5"),
        ("resolutions:\n  vulnerabilities:\n  - {id: i, comment: c}\n", "resolutions.vulnerabilities[0]: missing field `reason` at line 3 column 5"),
        ("resolutions:\n  vulnerabilities:\n  -\n", "resolutions.vulnerabilities[0]: missing field `id` at line 3 column 4"),
        (
            "resolutions:\n  vulnerabilities:\n  - {message: m}\n",
            "resolutions.vulnerabilities[0]: unknown field `message`, expected one of `id`, `reason`, `comment` at line 3 column 6",
        ),
        (
            "resolutions:\n  issues:\n  - {pattern: m}\n",
            "resolutions.issues[0]: unknown field `pattern`, expected one of `message`, `reason`, `comment` at line 3 column 6",
        ),
        ("resolutions:\n  rule_violations:\n  - ~\n", "resolutions.rule_violations[0]: invalid type: unit value, expected struct RuleViolationResolution at line 3 column 5"),
        ("resolutions:\n  vulnerabilities:\n  - ~\n", "resolutions.vulnerabilities[0]: invalid type: unit value, expected struct VulnerabilityResolution at line 3 column 5"),
        ("resolutions: []\n", "resolutions: invalid type: sequence, expected struct Resolutions at line 1 column 14"),
        (
            "resolutions:\n  issue: []\n",
            "resolutions: unknown field `issue`, expected one of `issues`, `rule_violations`, `vulnerabilities` at line 2 column 3",
        ),
    ],
    "package curations": [
        ("curations:\n  packages:\n  - {}\n", "curations.packages[0]: missing field `id` at line 3 column 5"),
        ("curations:\n  packages:\n  -\n", "curations.packages[0]: missing field `id` at line 3 column 4"),
        ("curations:\n  packages:\n  - id: x\n", "curations.packages[0]: missing field `curations` at line 3 column 5"),
        (
            "curations:\n  packages:\n  - id: x\n    curations: ~\n",
            "curations.packages[0].curations: invalid type: unit value, expected struct PackageCurationData at line 4 column 16",
        ),
        (
            "curations:\n  packages:\n  - {id: x, package: y}\n",
            "curations.packages[0]: unknown field `package`, expected `id` or `curations` at line 3 column 13",
        ),
        (
            CURATION + "      comments: c\n",
            f"curations.packages[0].curations: unknown field `comments`, expected {CURATION_DATA_KEYS} at line 5 column 7",
        ),
        (CURATION + "      vcs: {url: a, url: b}\n", "curations.packages[0].curations.vcs: duplicate field `url` at line 5 column 12"),
        (CURATION + "      vcs: {[a]: b}\n", "curations.packages[0].curations.vcs: invalid type: sequence, expected field identifier at line 5 column 13"),
        (CURATION + "      vcs: [a]\n", "curations.packages[0].curations.vcs: invalid type: sequence, expected struct VcsInfoCurationData at line 5 column 12"),
        (
            CURATION + "      source_code_origins: [VCS, git]\n",
            "curations.packages[0].curations.source_code_origins: invalid SourceCodeOrigin value: git at line 5 column 28",
        ),
        (CURATION + "      labels: ~\n", "curations.packages[0].curations.labels: invalid type: unit value, expected a map at line 5 column 15"),
        (
            CURATION + "      declared_license_mapping: null\n",
            "curations.packages[0].curations.declared_license_mapping: invalid type: unit value, expected a map at line 5 column 33",
        ),
        (CURATION + "      is_modified: yes\n", 'curations.packages[0].curations.is_modified: invalid type: string "yes", expected a boolean at line 5 column 20'),
        (CURATION + "      authors: x\n", 'curations.packages[0].curations.authors: invalid type: string "x", expected a sequence at line 5 column 16'),
        (CURATION + "      labels: {a: [1]}\n", "curations.packages[0].curations.labels.a: invalid type: sequence, expected a string at line 5 column 19"),
        (CURATION + "      source_artifact: ~x\n", 'curations.packages[0].curations.source_artifact: invalid type: string "~x", expected struct RemoteArtifact at line 5 column 24'),
        ("curations:\n  packages: ~\n", "curations.packages: invalid type: unit value, expected a sequence at line 2 column 13"),
        ("curations:\n  license_findings: null\n", "curations.license_findings: invalid type: unit value, expected a sequence at line 2 column 21"),
        ("curations:\n  license_finding: []\n", "curations: unknown field `license_finding`, expected `packages` or `license_findings` at line 2 column 3"),
    ],
    "licence finding curations": [
        ("curations:\n  license_findings:\n  -\n", "curations.license_findings[0]: missing field `path` at line 3 column 4"),
        ("curations:\n  license_findings:\n  - {reason: 1}\n", "curations.license_findings[0]: missing field `path` at line 3 column 5"),
        (
            "curations:\n  license_findings:\n  - {path: p, reason: 1}\n",
            "curations.license_findings[0]: missing field `concluded_license` at line 3 column 5",
        ),
        (
            "curations:\n  license_findings:\n  - {path: p, concluded_license: c}\n",
            "curations.license_findings[0]: missing field `reason` at line 3 column 5",
        ),
        (
            "curations:\n  license_findings:\n  - {path: p, reason: 1, reason: 2}\n",
            "curations.license_findings[0]: duplicate field `reason` at line 3 column 5",
        ),
        (
            "curations:\n  license_findings:\n  - path: p\n    start_lines: [10, 20]\n",
            "curations.license_findings[0]: expected a string or an integer scalar at line 3 column 5",
        ),
        (
            "curations:\n  license_findings:\n  - path: p\n    start_lines: {a: 1}\n",
            "curations.license_findings[0]: expected a string or an integer scalar at line 3 column 5",
        ),
        (
            "curations:\n  license_findings:\n  - {path: p, line_count: '5'}\n",
            'curations.license_findings[0].line_count: invalid type: string "5", expected i64 at line 3 column 27',
        ),
        (
            "curations:\n  license_findings:\n  - {path: p, line_count: 1.5}\n",
            "curations.license_findings[0].line_count: invalid type: floating point `1.5`, expected i64 at line 3 column 27",
        ),
        (
            "curations:\n  license_findings:\n  - {path: p, line: 1}\n",
            "curations.license_findings[0]: unknown field `line`, expected one of `path`, `start_lines`, `line_count`, "
            "`detected_license`, `concluded_license`, `reason`, `comment` at line 3 column 15",
        ),
        (
            "package_configurations:\n- id: 'a:b:c:d'\n  license_finding_curations:\n  -\n",
            "package_configurations[0].license_finding_curations[0]: missing field `path` at line 4 column 4",
        ),
    ],
    "package configurations": [
        (
            "package_configurations:\n- id: 'a:b:c:d'\n  excludes: {}\n",
            "package_configurations[0]: unknown field `excludes`, expected one of `id`, `source_artifact_url`, `vcs`, "
            "`source_code_origin`, `path_excludes`, `license_finding_curations` at line 3 column 3",
        ),
        (
            "package_configurations:\n- source_artifact_url: u\n  id: 'a:b:c'\n",
            "package_configurations[0]: Field 'identifier' is invalid: must be in the format "
            "'type:namespace:name:version' at line 2 column 3",
        ),
        ("package_configurations:\n-\n", "package_configurations[0]: missing field `id` at line 2 column 2"),
        ("package_configurations:\n- {id: 'a:b:c:d', vcs: {}}\n", "package_configurations[0].vcs: missing field `type` at line 2 column 24"),
        ("package_configurations:\n- {id: 'a:b:c:d', vcs: {type: git}}\n", "package_configurations[0].vcs: missing field `url` at line 2 column 24"),
        (
            "package_configurations:\n- id: 'a:b:c:d'\n  vcs:\n    type: git\n    url: u\n    path: p\n",
            "package_configurations[0].vcs: unknown field `path`, expected one of `type`, `url`, `revision` at line 6 column 5",
        ),
        ("package_configurations:\n- id: 'a:b:c:d'\n  vcs:\n  vcs:\n", "package_configurations[0]: duplicate field `vcs` at line 2 column 3"),
        (
            "package_configurations:\n- {id: 'a:b:c:d', source_code_origin: vcs}\n",
            "package_configurations[0]: invalid SourceCodeOrigin value: vcs at line 2 column 3",
        ),
        (
            "package_configurations:\n- {id: 'a:b:c:d', vcs: 'git'}\n",
            'package_configurations[0].vcs: invalid type: string "git", expected struct VcsMatcher at line 2 column 24',
        ),
        (
            "package_configurations:\n- {id: 'a:b:c:d', path_excludes: [{pattern: p}]}\n",
            "package_configurations[0].path_excludes[0]: missing field `reason` at line 2 column 35",
        ),
        ("package_configurations:\n- 'a:b:c:d'\n", 'package_configurations[0]: invalid type: string "a:b:c:d", expected struct PackageConfiguration at line 2 column 3'),
    ],
    "licence choices": [
        (
            "license_choices:\n  repository_license_choices:\n  - license: MIT\n",
            "license_choices.repository_license_choices[0]: unknown field `license`, expected `given` or `choice` at line 3 column 5",
        ),
        ("license_choices:\n  repository_license_choices:\n  -\n", "license_choices.repository_license_choices[0]: missing field `choice` at line 3 column 4"),
        (
            "license_choices:\n  package_license_choices:\n  - package_id: 'a:b:c:d'\n    license_choices:\n    - {given: MIT}\n",
            "license_choices.package_license_choices[0].license_choices[0]: missing field `choice` at line 5 column 7",
        ),
        ("license_choices:\n  package_license_choices:\n  -\n", "license_choices.package_license_choices[0]: missing field `package_id` at line 3 column 4"),
        (
            "license_choices:\n  package_license_choices:\n  - license_choices: []\n    package_id: Maven\n",
            "license_choices.package_license_choices[0]: Field 'identifier' is invalid: must be in the format "
            "'type:namespace:name:version' at line 3 column 5",
        ),
        (
            "license_choices:\n  package_license_choices:\n  - {package_id: 'a:b:c:d', choice: MIT}\n",
            "license_choices.package_license_choices[0]: unknown field `choice`, expected `package_id` or `license_choices` at line 3 column 29",
        ),
        (
            "license_choices:\n  repository_license_choices: [MIT]\n",
            'license_choices.repository_license_choices[0]: invalid type: string "MIT", expected struct SpdxLicenseChoice at line 2 column 32',
        ),
        (
            "license_choices:\n  package_license_choices: [[]]\n",
            "license_choices.package_license_choices[0]: invalid type: sequence, expected struct PackageLicenseChoice at line 2 column 29",
        ),
        (
            "license_choices:\n  repository_license_choice: []\n",
            "license_choices: unknown field `repository_license_choice`, expected `repository_license_choices` or "
            "`package_license_choices` at line 2 column 3",
        ),
    ],
    "snippet choices": [
        ("snippet_choices:\n- choices: []\n", "snippet_choices[0]: missing field `provenance` at line 2 column 3"),
        ("snippet_choices:\n- provenance: {url: u}\n", "snippet_choices[0]: missing field `choices` at line 2 column 3"),
        ("snippet_choices:\n-\n", "snippet_choices[0]: missing field `provenance` at line 2 column 2"),
        ("snippet_choices:\n- provenance:\n  choices: []\n", "snippet_choices[0].provenance: missing field `url` at line 2 column 14"),
        ("snippet_choices:\n- provenance: ~\n", "snippet_choices[0].provenance: invalid type: unit value, expected struct SnippetProvenance at line 2 column 15"),
        ("snippet_choices:\n- provenance: {url: u, kind: vcs}\n", "snippet_choices[0].provenance: unknown field `kind`, expected `url` at line 2 column 24"),
        (SNIPPET + "  -\n", "snippet_choices[0].choices[0]: missing field `given` at line 4 column 4"),
        (SNIPPET + f"  - given: {SOURCE_LOCATION}\n", "snippet_choices[0].choices[0]: missing field `choice` at line 4 column 5"),
        (SNIPPET + f"  - given: {SOURCE_LOCATION}\n    choice:\n", "snippet_choices[0].choices[0].choice: missing field `reason` at line 5 column 12"),
        (SNIPPET + "  - given:\n    choice: {reason: 1}\n", "snippet_choices[0].choices[0].given: missing field `source_location` at line 4 column 11"),
        (
            SNIPPET + "  - given: {source_location: }\n",
            "snippet_choices[0].choices[0].given.source_location: missing field `path` at line 4 column 30",
        ),
        (
            SNIPPET + "  - given: {path: p}\n",
            "snippet_choices[0].choices[0].given: unknown field `path`, expected `source_location` at line 4 column 13",
        ),
        (
            SNIPPET + "  - {provenance: {url: u}}\n",
            "snippet_choices[0].choices[0]: unknown field `provenance`, expected `given` or `choice` at line 4 column 6",
        ),
        (
            SNIPPET + f"  - given: {SOURCE_LOCATION}\n    choice: {{reason: 1, license: MIT}}\n",
            "snippet_choices[0].choices[0].choice: unknown field `license`, expected one of `purl`, `reason`, `comment` at line 5 column 25",
        ),
        (
            SNIPPET + "  - given: {source_location: {path: p, start_line: 2147483648, end_line: 2}}\n",
            "snippet_choices[0].choices[0].given.source_location.start_line: invalid value: integer `2147483648`, "
            "expected i32 at line 4 column 52",
        ),
        (SNIPPET + "  - given: ~\n", "snippet_choices[0].choices[0].given: invalid type: unit value, expected struct SnippetChoiceGiven at line 4 column 12"),
        (SNIPPET + f"  - given: {SOURCE_LOCATION}\n    choice: []\n", "snippet_choices[0].choices[0].choice: invalid type: sequence, expected struct SnippetChoiceCriteria at line 5 column 13"),
        (SNIPPET + "  - x\n", 'snippet_choices[0].choices[0]: invalid type: string "x", expected struct SnippetChoice at line 4 column 5'),
        ("snippet_choices:\n- []\n", "snippet_choices[0]: invalid type: sequence, expected struct SnippetChoices at line 2 column 3"),
        ("snippet_choices:\n- provenance: {url: u}\n  choices: ~\n", "snippet_choices[0].choices: invalid type: unit value, expected a sequence at line 3 column 12"),
    ],
    "analyzer settings": [
        ("analyzer:\n  package_manager: {}\n", f"analyzer: unknown field `package_manager`, expected {ANALYZER_KEYS} at line 2 column 3"),
        ("analyzer:\n  skip_excluded: true\n  skip_excluded: false\n", "analyzer: duplicate field `skip_excluded` at line 2 column 3"),
        (
            "analyzer:\n  disabled_package_managers: ~\n  disabled_package_managers: []\n",
            "analyzer: duplicate field `disabled_package_managers` at line 2 column 3",
        ),
        ("analyzer:\n  allow_dynamic_versions: yes\n", 'analyzer.allow_dynamic_versions: invalid type: string "yes", expected a boolean at line 2 column 27'),
        ("analyzer:\n  enabled_package_managers: NPM\n", 'analyzer.enabled_package_managers: invalid type: string "NPM", expected a sequence at line 2 column 29'),
        ("analyzer:\n  package_managers: []\n", "analyzer.package_managers: invalid type: sequence, expected a map at line 2 column 21"),
        (
            "analyzer:\n  package_managers:\n    Maven: ~\n",
            "analyzer.package_managers.Maven: invalid type: unit value, expected struct PackageManagerConfiguration at line 3 column 12",
        ),
        (
            "analyzer:\n  package_managers:\n    Maven: {option: {}}\n",
            "analyzer.package_managers.Maven: unknown field `option`, expected `must_run_after` or `options` at line 3 column 13",
        ),
        (
            "analyzer:\n  package_managers:\n    Maven: {options: {}, options: {}}\n",
            "analyzer.package_managers.Maven: duplicate field `options` at line 3 column 12",
        ),
        *[
            (
                f"analyzer:\n  package_managers:\n    Maven:\n      must_run_after: []\n      options: {{ok: 1, a: {value}}}\n",
                "analyzer.package_managers.Maven: option 'a' is not a scalar at line 4 column 7",
            )
            for value in ["~", "", "null", "[1]", "{b: c}", "!x y"]
        ],
        (
            "analyzer:\n  package_managers:\n    Maven:\n      options: []\n",
            "analyzer.package_managers.Maven.options: invalid type: sequence, expected a map at line 4 column 16",
        ),
    ],
}


@pytest.mark.parametrize(
    "text, message",
    [pytest.param(t, m, id=f"{family}-{i}") for family, cases in ERRORS.items() for i, (t, m) in enumerate(cases)],
)
def test_error_text_path_and_position(text, message):
    assert read_error(text) == message
