"""The advisor run of the result document: its configuration, the advisor
results per package with their details and summaries, vulnerabilities with
their references, and defects."""
import json
import math

import pytest

from conftest import position_of
from test_result_document import ENV, REPO, error_of, load
from velmor.zod import Object, VovArivaz

PKG = "Maven:org.example:lib:1.0"
DETAILS = "advisor: {name: OSV}, summary: {start_time: s0, end_time: s1}"


def advisor(body):
    """A result whose advisor run holds the header and the given flow-mapping entries."""
    return REPO + "advisor: {start_time: t0, end_time: t1, " + ENV + ", " + body + "}\n"


def with_result(entry):
    """A run whose one package has the one advisor result `entry`."""
    return advisor(f"config: {{}}, results: {{'{PKG}': [{entry}]}}")


def with_vulnerability(vulnerability):
    return with_result("{" + DETAILS + ", vulnerabilities: [" + vulnerability + "]}")


def with_reference(reference):
    return with_vulnerability("{id: CVE-1, references: [" + reference + "]}")


def with_defect(defect):
    return with_result("{" + DETAILS + ", defects: [" + defect + "]}")


def run_of(text):
    return load(text).advisor


def exported(text):
    """The run in the document's own JSON output."""
    return json.loads(load(text).to_json())["advisor"]


def position(text, needle, start=0):
    """The position of `needle`, searched from `start`, as errors show it."""
    return position_of(text, text.index(needle, start))


def assert_error(text, path, message, needle):
    """The error is `message` at `path`, positioned at the first `needle`
    inside the run's results, or else inside the run."""
    start = text.find("results:")
    if start < 0 or needle not in text[start:]:
        start = text.index("advisor:")
    where = position(text, needle, start)
    assert error_of(text) == f"{path}: {message} at {where}"


@pytest.fixture
def sample(samples):
    return VovArivaz.from_yaml_file(str(samples / "result.yml"))


# --- the run as a whole ----------------------------------------------------


def test_the_sample_browses_as_advisor_records(sample):
    run = sample.advisor
    assert type(run).__name__ == "AdvisorRun"
    assert run.keys() == ["start_time", "end_time", "environment", "config", "provider_issues", "results"]
    assert run.environment.__type__ == "Environment"
    assert run.config.__type__ == "AdvisorConfiguration"
    assert run.config.skip_excluded is True
    assert run.config.advisors["GitHubDefects"]["labelFilter"] == ["bug", "!duplicate", "!invalid"]
    assert type(run.config.advisors) is dict and type(run.config.advisors["OSV"]) is dict
    assert [i.__type__ for i in run.provider_issues] == ["Issue"]
    assert run.provider_issues[0].severity == "WARNING"
    assert type(run.results) is dict
    assert list(run.results) == [
        "Maven:org.hibernate:hibernate-core:6.4.4.Final", "NPM::left-pad:1.3.0", "PyPI::requests:2.31.0",
    ]

    osv, defects = run.results["Maven:org.hibernate:hibernate-core:6.4.4.Final"]
    assert (osv.__type__, osv.advisor.__type__, osv.summary.__type__) == (
        "AdvisorResult", "AdvisorDetails", "AdvisorSummary")
    assert osv.keys() == ["advisor", "summary", "vulnerabilities", "defects"]
    assert osv.advisor.capabilities == ["VULNERABILITIES"]
    assert osv.summary.issues == [] and osv.defects == []
    vulnerability = osv.vulnerabilities[0]
    assert vulnerability.__type__ == "Vulnerability"
    assert vulnerability.keys() == ["id", "summary", "description", "references", "first_fixed_versions"]
    assert vulnerability.first_fixed_versions == ["5.4.24.Final", "6.0.0.Alpha5"]
    scored, unscored = vulnerability.references
    assert scored.__type__ == "VulnerabilityReference"
    assert scored.keys() == ["url", "scoring_system", "severity", "score", "vector"]
    assert (scored.score, scored.severity) == (7.4, "HIGH")
    assert unscored.to_dict() == {
        "url": "https://github.com/advisories/GHSA-j8jw-g6fq-mp7h", "scoring_system": None,
        "severity": "MODERATE", "score": None, "vector": None,
    }
    defect = defects.defects[0]
    assert defect.__type__ == "Defect"
    assert defect.keys() == [
        "id", "url", "title", "state", "severity", "description", "creation_time", "modification_time",
        "closing_time", "fix_release_version", "fix_release_url", "labels",
    ]
    assert (defect.state, defect.closing_time, defect.labels) == ("open", None, {"component": "query", "priority": "P2"})
    assert run.results["PyPI::requests:2.31.0"][0].summary.issues[0].source == "OSV"


def test_the_sample_is_written_in_declaration_order_and_reads_back(sample):
    out = json.loads(sample.to_json())
    assert list(out)[:5] == ["repository", "analyzer", "scanner", "advisor", "evaluator"]
    run = out["advisor"]
    assert list(run) == ["start_time", "end_time", "environment", "config", "provider_issues", "results"]
    assert list(run["config"]) == ["skip_excluded", "advisors"]
    # Inside a settings value the keys come out sorted.
    assert list(run["config"]["advisors"]["GitHubDefects"]) == [
        "endpointUrl", "labelFilter", "maxNumberOfIssuesPerRepository", "parallelRequests",
    ]
    left_pad = run["results"]["NPM::left-pad:1.3.0"][0]
    assert left_pad == {
        "advisor": {"name": "OSV", "capabilities": ["VULNERABILITIES"]},
        "summary": {"start_time": "2026-11-30T08:12:41.017Z", "end_time": "2026-11-30T08:12:42.201Z", "issues": []},
        "vulnerabilities": [],
        "defects": [],
    }
    yaml = sample.to_yaml()
    assert yaml.index("\nadvisor:\n") < yaml.index("\nevaluator:\n")
    for text in (yaml, sample.to_json()):
        again = VovArivaz.from_yaml_str(text)
        assert again.to_json() == sample.to_json()
        assert again.to_dict() == sample.to_dict()


def test_a_run_of_its_header_and_config_has_no_issues_and_no_results():
    text = advisor("config: {}")
    run = run_of(text)
    assert (run.provider_issues, run.results) == ([], {})
    assert run.config.to_dict() == {"skip_excluded": False, "advisors": None}
    assert exported(text)["results"] == {}
    assert "  provider_issues: []\n  results: {}\n" in load(text).to_yaml()


@pytest.mark.parametrize("value", ["", "~", "null", "Null", "NULL"])
def test_an_empty_or_null_advisor_is_no_run(value):
    doc = load(REPO + f"advisor: {value}\n")
    assert doc.advisor is None
    assert json.loads(doc.to_json())["advisor"] is None
    assert "\nadvisor: null\n" in doc.to_yaml()


def test_keys_come_out_in_order_and_unknown_run_keys_are_dropped():
    text = REPO + (
        "advisor:\n"
        "  results: {}\n"
        "  Results: {'a:b:c:d': []}\n"
        "  extra: [1, 2, {deep: [x]}]\n"
        "  config: {}\n"
        "  end_time: t1\n"
        "  provider_issues: []\n"
        "  " + ENV + "\n"
        "  start_time: t0\n"
    )
    assert list(exported(text)) == ["start_time", "end_time", "environment", "config", "provider_issues", "results"]
    assert run_of(text).results == {}
    assert "extra" not in load(text).to_yaml() and "Results" not in load(text).to_yaml()


def test_results_are_keyed_by_identifier_and_a_repeated_one_keeps_its_last_list():
    first = "{advisor: {name: first}, summary: {start_time: s, end_time: e}}"
    last = "{advisor: {name: last}, summary: {start_time: s, end_time: e}}"
    text = advisor(f"config: {{}}, results: {{'NPM::x:1': [{first}], 'A:::': [], 'NPM::x:1': [{last}, {last}]}}")
    results = run_of(text).results
    assert list(results) == ["NPM::x:1", "A:::"]
    assert [r.advisor.name for r in results["NPM::x:1"]] == ["last", "last"]
    assert results["A:::"] == []


# --- errors of the run and its configuration -------------------------------

RUN_ERRORS = [
    # The run's own values are read when met, before any missing key.
    ("config: {skipExcluded: 1}, start_time: {a: b}",
     "advisor.config", "unknown field `skipExcluded`, expected `skip_excluded` or `advisors`", "skipExcluded"),
    ("start_time: {a: b}, config: {foo: 1}",
     "advisor.config", "unknown field `foo`, expected `skip_excluded` or `advisors`", "foo"),
    ("config: ~", "advisor.config", "invalid type: unit value, expected struct AdvisorConfiguration", "~"),
    ("config: [skip_excluded]", "advisor.config", "invalid type: sequence, expected struct AdvisorConfiguration",
     "[skip_excluded]"),
    ("config: {advisors: [OSV]}", "advisor.config.advisors", "invalid type: sequence, expected a map", "[OSV]"),
    ("config: {}, config: {}", "advisor", "duplicate field `config`", "{start_time"),
    ("config: {}, provider_issues: [], provider_issues: ~", "advisor", "duplicate field `provider_issues`",
     "{start_time"),
    ("config: {}, results: , results: {}", "advisor", "duplicate field `results`", "{start_time"),
    ("config: {}, provider_issues: ~", "advisor.provider_issues",
     "invalid type: unit value, expected a sequence", "~"),
    ("config: {}, provider_issues: [{source: s}]", "advisor.provider_issues[0]",
     "missing field `timestamp`", "{source"),
    ("config: {}, results: ~", "advisor.results", "invalid type: unit value, expected a map", "~"),
    ("config: {}, results: {'a:b:c': []}", "advisor.results",
     "Field 'identifier' is invalid: must be in the format 'type:namespace:name:version'", "{'a:b:c'"),
    ("config: {}, results: {'a:b:c:d': {}}", "advisor.results.a:b:c:d",
     "invalid type: map, expected a sequence", "{}}"),
    ("config: {}, [config]: x", "advisor", "invalid type: sequence, expected field identifier", "[config]"),
    # A value under another key is buffered for the header, even when unused.
    ("config: {}, foo: !local x", "advisor.foo",
     "untagged and internally tagged enums do not support enum input", "!local"),
    # The configuration: only the front end's boolean spellings, each key once.
    ("config: {skip_excluded: yes}", "advisor.config.skip_excluded",
     'invalid type: string "yes", expected a boolean', "yes"),
    ("config: {skip_excluded: ~}", "advisor.config.skip_excluded", "invalid type: unit value, expected a boolean", "~"),
    ("config: {skip_excluded: 'true'}", "advisor.config.skip_excluded",
     'invalid type: string "true", expected a boolean', "'true'"),
    ("config: {skip_excluded: 1}", "advisor.config.skip_excluded", "invalid type: integer `1`, expected a boolean",
     "1}"),
    ("config: {skip_excluded: false, skip_excluded: true}", "advisor.config", "duplicate field `skip_excluded`",
     "{skip_excluded"),
    ("config: {advisors: ~, advisors: {}}", "advisor.config", "duplicate field `advisors`", "{advisors"),
]


@pytest.mark.parametrize("body, path, message, needle", RUN_ERRORS)
def test_run_errors(body, path, message, needle):
    assert_error(advisor(body), path, message, needle)


@pytest.mark.parametrize(
    "body, message",
    [
        # A missing config comes before the header's errors.
        ("end_time: t1", "missing field `config`"),
        ("start_time: 1, results: {}", "missing field `config`"),
        ("config: {}", "missing field `start_time`"),
        ("config: {}, start_time: t0, end_time: t1", "missing field `environment`"),
        ("config: {}, start_time: 42, end_time: t1, " + ENV, "invalid type: integer `42`, expected a string"),
        ("config: {}, start_time: t0, start_time: t0", "duplicate field `start_time`"),
        ("config: {}, start_time: t0, end_time: t1, environment: ~",
         "invalid type: unit value, expected struct Environment"),
    ],
)
def test_missing_config_then_header_errors_at_the_run(body, message):
    text = REPO + "advisor: {" + body + "}\n"
    assert error_of(text) == f"advisor: {message} at line 2 column 10"


@pytest.mark.parametrize(
    "text, message",
    [
        (REPO + "advisor: []\n", "advisor: invalid type: sequence, expected struct AdvisorRun at line 2 column 10"),
        (REPO + "advisor: ''\n", 'advisor: invalid type: string "", expected struct AdvisorRun at line 2 column 10'),
        (REPO + "advisor: ~\nadvisor: ~\n", "duplicate field `advisor`"),
    ],
)
def test_advisor_key_errors(text, message):
    assert error_of(text) == message


# --- the configuration -----------------------------------------------------


@pytest.mark.parametrize(
    "config, skip, advisors",
    [
        ("", False, None),
        ("{}", False, None),
        ("{skip_excluded: True}", True, None),
        ("{skip_excluded: FALSE, advisors: }", False, None),
        ("{advisors: ~}", False, None),
        ("{advisors: null}", False, None),
        ("{advisors: {}}", False, {}),
        ("{advisors: {OSV: ~, VulnerableCode: {}}}", False, {"OSV": None, "VulnerableCode": {}}),
    ],
)
def test_absent_advisors_differ_from_empty_ones(config, skip, advisors):
    text = advisor(f"config: {config}")
    assert run_of(text).config.to_dict() == {"skip_excluded": skip, "advisors": advisors}
    assert exported(text)["config"] == {"skip_excluded": skip, "advisors": advisors}
    yaml = load(text).to_yaml()
    assert ("advisors: null\n" in yaml) == (advisors is None)
    assert ("advisors: {}\n" in yaml) == (advisors == {})


def test_advisor_settings_are_free_form_values():
    settings = (
        "{OSV: {serverUrl: u, b: 1, a: [x, 2.5, true, ~, '7', {z: 1, y: 2}], 3: t}, "
        "Other: [1, -2, 18446744073709551615], Other: {last: wins}, Text: \"say \\\"hi\\\"\"}"
    )
    text = advisor(f"config: {{advisors: {settings}}}")
    advisors = run_of(text).config.advisors
    assert type(advisors) is dict and not any(isinstance(v, Object) for v in advisors.values())
    assert list(advisors) == ["OSV", "Other", "Text"]
    assert advisors["Other"] == {"last": "wins"}  # a repeated name keeps its last value
    assert advisors["Text"] == 'say "hi"'
    osv = advisors["OSV"]
    assert list(osv) == ["3", "a", "b", "serverUrl"]  # keys as texts, sorted
    assert osv["a"] == ["x", 2.5, True, None, "7", {"y": 2, "z": 1}]
    assert list(exported(text)["config"]["advisors"]["OSV"]) == ["3", "a", "b", "serverUrl"]
    assert list(exported(text)["config"]["advisors"]["OSV"]["a"][5]) == ["y", "z"]
    yaml = load(text).to_yaml()
    assert yaml.index("      '3': t\n") < yaml.index("      a:\n") < yaml.index("      b: 1\n")


# --- advisor results, details and summaries --------------------------------

RESULT = f"advisor.results.{PKG}[0]"

RESULT_ERRORS = [
    ("{}", "", "missing field `advisor`", "{}"),
    ("{advisor: {name: n}}", "", "missing field `summary`", "{advisor"),
    ("{summary: {start_time: s, end_time: e}, advisor: {name: n}, advisor: {name: m}}", "",
     "duplicate field `advisor`", "{summary"),
    ("{" + DETAILS + ", summary: ~}", "", "duplicate field `summary`", "{advisor"),
    ("{" + DETAILS + ", vulnerabilities: [], vulnerabilities: []}", "", "duplicate field `vulnerabilities`",
     "{advisor"),
    ("{" + DETAILS + ", defects: , defects: []}", "", "duplicate field `defects`", "{advisor"),
    ("{" + DETAILS + ", issues: []}", "",
     "unknown field `issues`, expected one of `advisor`, `summary`, `vulnerabilities`, `defects`", "issues"),
    ("[advisor]", "", "invalid type: sequence, expected struct AdvisorResult", "[advisor]"),
    ("~", "", "invalid type: unit value, expected struct AdvisorResult", "~"),
    ("{" + DETAILS + ", defects: ~}", ".defects", "invalid type: unit value, expected a sequence", "~"),
    # details
    ("{advisor: {capabilities: [DEFECTS]}}", ".advisor", "missing field `name`", "{capabilities"),
    ("{advisor: }", ".advisor", "missing field `name`", "}]"),
    ("{advisor: {name: a, name: b}}", ".advisor", "duplicate field `name`", "{name: a"),
    ("{advisor: {name: a, capabilities: ~, capabilities: []}}", ".advisor", "duplicate field `capabilities`",
     "{name: a"),
    ("{advisor: {name: a, version: 2}}", ".advisor",
     "unknown field `version`, expected `name` or `capabilities`", "version"),
    ("{advisor: OSV}", ".advisor", 'invalid type: string "OSV", expected struct AdvisorDetails', "OSV}"),
    ("{advisor: {name: [OSV]}}", ".advisor.name", "invalid type: sequence, expected a string", "[OSV]"),
    ("{advisor: {name: a, capabilities: {DEFECTS: 1}}}", ".advisor.capabilities",
     "invalid type: map, expected a sequence", "{DEFECTS"),
    # summaries
    ("{advisor: {name: a}, summary: {}}", ".summary", "missing field `start_time`", "{}"),
    ("{advisor: {name: a}, summary: {end_time: e}}", ".summary", "missing field `start_time`", "{end_time"),
    ("{advisor: {name: a}, summary: {start_time: s}}", ".summary", "missing field `end_time`", "{start_time: s}"),
    ("{advisor: {name: a}, summary: {start_time: s, start_time: s}}", ".summary",
     "duplicate field `start_time`", "{start_time: s,"),
    ("{advisor: {name: a}, summary: {start_time: s, end_time: e, end_time: ~}}", ".summary",
     "duplicate field `end_time`", "{start_time: s,"),
    ("{advisor: {name: a}, summary: {start_time: s, end_time: e, issues: [], issues: []}}", ".summary",
     "duplicate field `issues`", "{start_time: s,"),
    ("{advisor: {name: a}, summary: {start_time: s, end_time: e, duration: 3}}", ".summary",
     "unknown field `duration`, expected one of `start_time`, `end_time`, `issues`", "duration"),
    ("{advisor: {name: a}, summary: [s, e]}", ".summary", "invalid type: sequence, expected struct AdvisorSummary",
     "[s, e]"),
    ("{advisor: {name: a}, summary: {start_time: {at: 1}, end_time: e}}", ".summary.start_time",
     "invalid type: map, expected a string", "{at"),
    ("{advisor: {name: a}, summary: {start_time: s, end_time: e, issues: [{}]}}", ".summary.issues[0]",
     "missing field `timestamp`", "{}"),
]


@pytest.mark.parametrize("entry, path, message, needle", RESULT_ERRORS)
def test_advisor_result_errors(entry, path, message, needle):
    text = with_result(entry)
    assert_error(text, RESULT + path, message, needle)


@pytest.mark.parametrize(
    "value, shown",
    [("3", "3"), ("0", "0"), ("-1", "-1"), ("1.0", "1.0"), ("defects", "defects"), ("'1'", "1"),
     ("' DEFECTS'", " DEFECTS"), ("~", "Null"), ("true", "Bool(true)")],
)
def test_a_bad_capability_is_reported_at_the_set(value, shown):
    text = with_result("{advisor: {name: a, capabilities: [DEFECTS, " + value + "]}}")
    assert_error(text, RESULT + ".advisor.capabilities", f"invalid AdvisorCapability value: {shown}", "[DEFECTS")


@pytest.mark.parametrize(
    "capabilities, held, yaml",
    [
        ("", None, "capabilities: null\n"),
        ("capabilities: ~", None, "capabilities: null\n"),
        ("capabilities: ", None, "capabilities: null\n"),
        ("capabilities: []", [], "capabilities: []\n"),
        ("capabilities: [1]", ["DEFECTS"], "capabilities:\n"),
        ("capabilities: [VULNERABILITIES, 2]", ["VULNERABILITIES"], "capabilities:\n"),
        ("capabilities: [2, DEFECTS, 1, VULNERABILITIES]", ["VULNERABILITIES", "DEFECTS"], "capabilities:\n"),
    ],
)
def test_capabilities_absent_empty_and_repeated(capabilities, held, yaml):
    text = with_result("{advisor: {name: OSV, " + capabilities + "}, summary: {start_time: s, end_time: e}}")
    details = run_of(text).results[PKG][0].advisor
    assert details.capabilities == held
    assert exported(text)["results"][PKG][0]["advisor"]["capabilities"] == held
    assert yaml in load(text).to_yaml()


@pytest.mark.parametrize(
    "value, text",
    [("42", "42"), ("-0x10", "-0x10"), ("1.50", "1.50"), ("true", "true"), ("~", "~"), ("null", "null"),
     ("", ""), ("'2024-01-01'", "2024-01-01"), ("2024-01-01T10:00:00Z", "2024-01-01T10:00:00Z")],
)
def test_summary_times_take_any_scalars_text_unlike_the_run_header(value, text):
    doc = with_result("{advisor: {name: a}, summary: {start_time: " + value + ", end_time: " + value + "}}")
    summary = run_of(doc).results[PKG][0].summary
    assert (summary.start_time, summary.end_time) == (text, text)
    if value in ("42", "true", "~", ""):
        # The header reads a buffered copy, which takes only strings.
        header = REPO + "advisor: {config: {}, start_time: " + value + ", end_time: t, " + ENV + "}\n"
        assert "expected a string at line 2 column 10" in error_of(header)


def test_an_advisor_result_of_details_and_summary_has_empty_lists_and_repeats_are_kept():
    entry = "{" + DETAILS + "}"
    vuln = "{id: CVE-1, references: [{url: u}, {url: u}]}"
    defect = "{id: D-1, url: u}"
    text = advisor(
        f"config: {{}}, results: {{'{PKG}': [{entry}, {entry}, "
        "{" + DETAILS + f", vulnerabilities: [{vuln}, {vuln}], defects: [{defect}, {defect}]}}]}}"
    )
    first, second, third = exported(text)["results"][PKG]
    assert first == second == {
        "advisor": {"name": "OSV", "capabilities": None},
        "summary": {"start_time": "s0", "end_time": "s1", "issues": []},
        "vulnerabilities": [],
        "defects": [],
    }
    assert len(third["vulnerabilities"]) == 2 and third["vulnerabilities"][0] == third["vulnerabilities"][1]
    assert len(third["vulnerabilities"][0]["references"]) == 2
    assert len(third["defects"]) == 2 and third["defects"][0] == third["defects"][1]
    assert "      vulnerabilities: []\n      defects: []\n" in load(text).to_yaml()


# --- vulnerabilities and their references ----------------------------------

VULNERABILITY = RESULT + ".vulnerabilities[0]"
VULNERABILITY_KEYS = "`id`, `summary`, `description`, `references`, `first_fixed_versions`"
REFERENCE_KEYS = "`url`, `scoring_system`, `severity`, `score`, `vector`"

VULNERABILITY_ERRORS = [
    ("{id: CVE-1}", "", "missing field `references`", "{id"),
    ("{summary: s}", "", "missing field `id`", "{summary"),
    ("{}", "", "missing field `id`", "{}"),
    ("{id: CVE-1, references: [], summary: ~, summary: text}", "", "duplicate field `summary`", "{id"),
    ("{id: a, id: b}", "", "duplicate field `id`", "{id"),
    ("{id: a, description: x, description: y}", "", "duplicate field `description`", "{id"),
    ("{id: a, references: [], references: []}", "", "duplicate field `references`", "{id"),
    ("{id: a, first_fixed_versions: [], first_fixed_versions: []}", "", "duplicate field `first_fixed_versions`",
     "{id"),
    ("{id: a, references: [], aliases: [GHSA-1]}", "",
     f"unknown field `aliases`, expected one of {VULNERABILITY_KEYS}", "aliases"),
    ("CVE-1", "", 'invalid type: string "CVE-1", expected struct Vulnerability', "CVE-1"),
    ("[CVE-1]", "", "invalid type: sequence, expected struct Vulnerability", "[CVE-1]"),
    ("{id: a, references: ~}", ".references", "invalid type: unit value, expected a sequence", "~"),
    ("{id: a, summary: [s]}", ".summary", "invalid type: sequence, expected a string", "[s]"),
    ("{id: a, references: [], first_fixed_versions: [[1]]}", ".first_fixed_versions[0]",
     "invalid type: sequence, expected a string", "[1]"),
    ("{id: a, references: [], first_fixed_versions: 1.0}", ".first_fixed_versions",
     "invalid type: floating point `1.0`, expected a sequence", "1.0}"),
    # references
    ("{id: a, references: [{}]}", ".references[0]", "missing field `url`", "{}"),
    ("{id: a, references: [~]}", ".references[0]", "invalid type: unit value, expected struct VulnerabilityReference",
     "~"),
    ("{id: a, references: [{url: u, rating: 3}]}", ".references[0]",
     f"unknown field `rating`, expected one of {REFERENCE_KEYS}", "rating"),
    ("{id: a, references: [{url: u, url: v}]}", ".references[0]", "duplicate field `url`", "{url"),
    ("{id: a, references: [{url: u, score: ~, score: 1}]}", ".references[0]", "duplicate field `score`", "{url"),
    ("{id: a, references: [{url: u, vector: a, vector: b}]}", ".references[0]", "duplicate field `vector`", "{url"),
    ("{id: a, references: [{url: u, scoring_system: a, scoring_system: b}]}", ".references[0]",
     "duplicate field `scoring_system`", "{url"),
    ("{id: a, references: [{url: u, severity: a, severity: b}]}", ".references[0]", "duplicate field `severity`",
     "{url"),
    ("{id: a, references: [{url: u, score: '7.5'}]}", ".references[0].score",
     'invalid type: string "7.5", expected f64', "'7.5'"),
    ("{id: a, references: [{url: u, score: high}]}", ".references[0].score",
     'invalid type: string "high", expected f64', "high"),
    ("{id: a, references: [{url: u, score: true}]}", ".references[0].score",
     "invalid type: boolean `true`, expected f64", "true"),
    ("{id: a, references: [{url: u, score: [7]}]}", ".references[0].score",
     "invalid type: sequence, expected f64", "[7]"),
]


@pytest.mark.parametrize("vulnerability, path, message, needle", VULNERABILITY_ERRORS)
def test_vulnerability_errors(vulnerability, path, message, needle):
    text = with_vulnerability(vulnerability)
    assert_error(text, VULNERABILITY + path, message, needle)


def test_a_vulnerability_of_id_and_no_references():
    text = with_vulnerability("{id: 2024, references: []}")
    written = exported(text)["results"][PKG][0]["vulnerabilities"][0]
    assert written == {"id": "2024", "summary": None, "description": None, "references": [],
                       "first_fixed_versions": []}
    assert "references: []\n" in load(text).to_yaml()
    assert "first_fixed_versions: []\n" in load(text).to_yaml()


@pytest.mark.parametrize(
    "fields, expected",
    [
        ("summary: , description: ~", {"summary": None, "description": None}),
        ("summary: null, description: NULL", {"summary": None, "description": None}),
        ("summary: '', description: 'null'", {"summary": "", "description": "null"}),
        ("summary: 12, description: false", {"summary": "12", "description": "false"}),
    ],
)
def test_vulnerability_optional_texts(fields, expected):
    text = with_vulnerability("{id: a, references: [], " + fields + "}")
    written = exported(text)["results"][PKG][0]["vulnerabilities"][0]
    assert {k: written[k] for k in expected} == expected


@pytest.mark.parametrize(
    "versions, held",
    [
        ("[1.0, '1.0', \"1.0\"]", ["1.0"]),
        ("[1.0, 1.00, 1.0.0]", ["1.0", "1.00", "1.0.0"]),
        ("[2.0, 1.0, 2.0]", ["2.0", "1.0"]),
        ("[V1, v1]", ["V1", "v1"]),
        ("[]", []),
        ("", []),
    ],
)
def test_first_fixed_versions_is_a_set_of_texts(versions, held):
    text = with_vulnerability("{id: a, references: [], first_fixed_versions: " + versions + "}")
    assert run_of(text).results[PKG][0].vulnerabilities[0].first_fixed_versions == held


@pytest.mark.parametrize(
    "reference, expected",
    [
        ("{url: u}", {"url": "u", "scoring_system": None, "severity": None, "score": None, "vector": None}),
        ("{url: 42, severity: HIGH}", {"url": "42", "severity": "HIGH"}),
        ("{url: ~, severity: Critical}", {"url": "~", "severity": "Critical"}),
        ("{url: , severity: 7.5}", {"url": "", "severity": "7.5"}),
        ("{url: u, severity: ERROR, scoring_system: CVSS:3.1}", {"severity": "ERROR", "scoring_system": "CVSS:3.1"}),
        ("{url: u, scoring_system: ~, vector: ''}", {"scoring_system": None, "vector": ""}),
        ("{url: u, score: 7}", {"score": 7.0}),
        ("{url: u, score: -1.5e1}", {"score": -15.0}),
        ("{url: u, score: }", {"score": None}),
        ("{url: u, score: Null}", {"score": None}),
    ],
)
def test_reference_fields(reference, expected):
    text = with_reference(reference)
    written = exported(text)["results"][PKG][0]["vulnerabilities"][0]["references"][0]
    assert list(written) == ["url", "scoring_system", "severity", "score", "vector"]
    assert {k: written[k] for k in expected} == expected
    tree = run_of(text).results[PKG][0].vulnerabilities[0].references[0]
    assert {k: tree[k] for k in expected} == expected


def test_an_integer_score_is_a_float_in_every_form():
    text = with_reference("{url: u, score: 7}")
    score = run_of(text).results[PKG][0].vulnerabilities[0].references[0].score
    assert type(score) is float and score == 7.0
    assert '"score": 7.0' in load(text).to_json()
    assert "score: 7.0\n" in load(text).to_yaml()


@pytest.mark.parametrize(
    "value, check, yaml",
    [
        (".inf", lambda s: s == math.inf, ".inf"),
        ("-.Inf", lambda s: s == -math.inf, "-.inf"),
        (".NaN", math.isnan, ".nan"),
    ],
)
def test_non_finite_scores(value, check, yaml):
    text = with_reference("{url: u, score: " + value + "}")
    doc = load(text)
    assert check(doc.advisor.results[PKG][0].vulnerabilities[0].references[0].score)
    assert json.loads(doc.to_json())["advisor"]["results"][PKG][0]["vulnerabilities"][0]["references"][0][
        "score"] is None
    assert f"score: {yaml}\n" in doc.to_yaml()
    again = VovArivaz.from_yaml_str(doc.to_yaml())
    assert check(again.advisor.results[PKG][0].vulnerabilities[0].references[0].score)


# --- defects ---------------------------------------------------------------

DEFECT = RESULT + ".defects[0]"
DEFECT_KEYS = (
    "`id`, `url`, `title`, `state`, `severity`, `description`, `creation_time`, `modification_time`, "
    "`closing_time`, `fix_release_version`, `fix_release_url`, `labels`"
)
DEFECT_OPTIONAL = [
    "title", "state", "severity", "description", "creation_time", "modification_time", "closing_time",
    "fix_release_version", "fix_release_url",
]

DEFECT_ERRORS = [
    ("{}", "", "missing field `id`", "{}"),
    ("{url: u}", "", "missing field `id`", "{url"),
    ("{id: D-1}", "", "missing field `url`", "{id"),
    ("{id: D-1, url: u, title: ~, title: text}", "", "duplicate field `title`", "{id"),
    ("{id: D-1, url: u, labels: {}, labels: {}}", "", "duplicate field `labels`", "{id"),
    ("{id: D-1, url: u, priority: 1}", "", f"unknown field `priority`, expected one of {DEFECT_KEYS}", "priority"),
    ("{id: D-1, Url: u}", "", f"unknown field `Url`, expected one of {DEFECT_KEYS}", "Url"),
    ("D-1", "", 'invalid type: string "D-1", expected struct Defect', "D-1"),
    ("~", "", "invalid type: unit value, expected struct Defect", "~"),
    ("[D-1, u]", "", "invalid type: sequence, expected struct Defect", "[D-1"),
    ("{id: D-1, url: u, labels: ~}", ".labels", "invalid type: unit value, expected a map", "~"),
    ("{id: D-1, url: u, labels: bug}", ".labels", 'invalid type: string "bug", expected a map', "bug"),
    ("{id: D-1, url: u, labels: {a: [b]}}", ".labels.a", "invalid type: sequence, expected a string", "[b]"),
    ("{id: D-1, url: u, title: {en: t}}", ".title", "invalid type: map, expected a string", "{en"),
    ("{id: [D-1], url: u}", ".id", "invalid type: sequence, expected a string", "[D-1]"),
] + [
    ("{id: D-1, url: u, " + key + ": ~, " + key + ": x}", "", f"duplicate field `{key}`", "{id")
    for key in DEFECT_OPTIONAL
]


@pytest.mark.parametrize("defect, path, message, needle", DEFECT_ERRORS)
def test_defect_errors(defect, path, message, needle):
    text = with_defect(defect)
    assert_error(text, DEFECT + path, message, needle)


def test_a_defect_of_id_and_url():
    text = with_defect("{id: 123, url: true}")
    written = exported(text)["results"][PKG][0]["defects"][0]
    assert list(written) == ["id", "url", *DEFECT_OPTIONAL, "labels"]
    assert written == {"id": "123", "url": "true", **dict.fromkeys(DEFECT_OPTIONAL), "labels": {}}
    yaml = load(text).to_yaml()
    assert "        title: null\n" in yaml and "        labels: {}\n" in yaml


@pytest.mark.parametrize(
    "fields, expected",
    [
        ("id: ~, url: ", {"id": "~", "url": ""}),
        ("id: 0x1F, url: 1.50", {"id": "0x1F", "url": "1.50"}),
        ("id: a, url: u, title: 123", {"title": "123"}),
        ("id: a, url: u, title: ~, state: null, description: ", {"title": None, "state": None, "description": None}),
        ("id: a, url: u, title: '', state: 'null'", {"title": "", "state": "null"}),
        ("id: a, url: u, severity: Critical", {"severity": "Critical"}),
        ("id: a, url: u, severity: 7.5", {"severity": "7.5"}),
        ("id: a, url: u, severity: HIGH", {"severity": "HIGH"}),
        ("id: a, url: u, creation_time: 2024-01-01T10:00:00Z", {"creation_time": "2024-01-01T10:00:00Z"}),
        ("id: a, url: u, labels: ", {"labels": {}}),
        ("id: a, url: u, labels: {bug: , p: 1, p: 2, ok: true}", {"labels": {"bug": "", "p": "2", "ok": "true"}}),
    ],
)
def test_defect_fields(fields, expected):
    text = with_defect("{" + fields + "}")
    written = exported(text)["results"][PKG][0]["defects"][0]
    assert {k: written[k] for k in expected} == expected
    again = VovArivaz.from_yaml_str(load(text).to_yaml())
    assert again.to_json() == load(text).to_json()


# --- an empty element reads as a record without keys -------------------------

BLOCK_RESULT = (
    REPO + "advisor:\n  start_time: t0\n  end_time: t1\n  " + ENV + "\n  config:\n  results:\n"
    f"    '{PKG}':\n"
)
BLOCK_DETAILS = "      - advisor: {name: OSV}\n        summary: {start_time: s0, end_time: s1}\n"


@pytest.mark.parametrize(
    "tail, path, message",
    [
        ("      -\n", "", "missing field `advisor`"),
        (BLOCK_DETAILS + "        vulnerabilities:\n          -\n",
         ".vulnerabilities[0]", "missing field `id`"),
        (BLOCK_DETAILS + "        vulnerabilities:\n"
         "          - id: CVE-1\n            references:\n              -\n",
         ".vulnerabilities[0].references[0]", "missing field `url`"),
        (BLOCK_DETAILS + "        defects:\n          -\n",
         ".defects[0]", "missing field `id`"),
    ],
)
def test_an_empty_element_reports_its_first_missing_key(tail, path, message):
    text = BLOCK_RESULT + tail
    last_line = text.count("\n")
    assert error_of(text).startswith(f"{RESULT}{path}: {message} at line {last_line}")
