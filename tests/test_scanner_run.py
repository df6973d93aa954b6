"""The scanner run of a result: the run itself, scan results and their
summaries, findings and snippets, provenance resolution results and file
lists; how each is read, browsed and written back, its errors, and which
repeated set elements collapse."""
import json
import math

import pytest

from scanner_docs import (
    LOCATION, REPO, REPO_PROVENANCE, REQUIRED, SCANNER, check_error, error_of, load, result, results, run,
    scanner_json, summary_doc, summary_json,
)
from conftest import SAMPLES
from velmor.zod import Object, VovArivaz

RUN_KEYS = ["start_time", "end_time", "environment", "config", "provenances", "scan_results", "issues",
            "scanners", "files"]


# --- the sample result -------------------------------------------------------

@pytest.fixture(scope="module")
def sample():
    return VovArivaz.from_yaml_file(str(SAMPLES / "result.yml"))


def test_sample_browses_as_typed_objects(sample):
    run_ = sample.scanner
    assert type(run_).__name__ == "ScannerRun" and run_.keys() == RUN_KEYS
    first = run_.scan_results[0]
    assert first.summary.licenses[0].location.path == "LICENSE"
    assert run_.files[0].files[3].sha1 == "e4d3c2b1a0f9e8d7c6b5a4f3e2d1c0b9a8f7e6d5"
    assert [type(o).__name__ for o in (first, first.scanner, first.summary, first.summary.licenses[0],
                                       first.summary.copyrights[0], first.provenance, run_.provenances[0],
                                       run_.files[0], run_.files[0].files[0], run_.config,
                                       run_.config.archive, run_.config.provenance_storage.postgres_storage)] == [
        "ScanResult", "ScannerDetails", "ScanSummary", "LicenseFinding", "CopyrightFinding",
        "RepositoryProvenance", "ProvenanceResolutionResult", "FileList", "FileListEntry",
        "ScannerConfiguration", "FileArchiverConfiguration", "PostgresStorageConfiguration",
    ]
    snippet_finding = run_.scan_results[1].summary.snippets[0]
    assert type(snippet_finding).__name__ == "SnippetFinding"
    assert type(snippet_finding.snippets[0]).__name__ == "Snippet"
    assert type(run_.scan_results[2].provenance).__name__ == "ArtifactProvenance"
    # Scan storages are plain dicts, whatever they hold.
    local = run_.config.storages["local"]
    assert type(local) is dict and not isinstance(local, Object)
    assert local == {"backend": {"localFileStorage": {"compression": False,
                                                      "directory": "/var/lib/zod/scan-results"}}}


def test_sample_keeps_what_a_normal_scan_reports(sample):
    results_ = sample.scanner.scan_results
    # One licence in several files stays one finding per file; two scanners
    # on one provenance stay two results.
    assert [f.location.path for f in results_[0].summary.licenses if f.license == "Apache-2.0"] == [
        "LICENSE", "src/main/java/com/example/webshop/Cart.java",
        "src/main/java/com/example/webshop/Checkout.java",
    ]
    assert len(results_[0].summary.copyrights) == 3
    assert [r.scanner.name for r in results_] == ["textscan", "snipmatch", "textscan"]
    assert results_[0].provenance == results_[1].provenance
    assert [s.location.path for s in results_[1].summary.snippets[0].snippets] == [
        "dist/carousel.js", "src/carousel.js"]


def test_sample_writes_back_the_same_document(sample):
    exported = json.loads(sample.to_json())
    assert list(exported) == ["repository", "analyzer", "scanner", "advisor", "evaluator", "labels"]
    assert list(exported["scanner"]) == RUN_KEYS
    for text in (sample.to_yaml(), sample.to_json()):
        again = VovArivaz.from_yaml_str(text)
        assert again.to_json() == sample.to_json()
        assert again.to_dict() == sample.to_dict()


# --- the run -----------------------------------------------------------------

def test_minimal_run_writes_every_key():
    written = scanner_json(run(REQUIRED))
    assert list(written) == RUN_KEYS
    assert written["scan_results"] is None  # optional
    assert written["issues"] == {}  # defaulted
    assert (written["provenances"], written["scanners"], written["files"]) == ([], {}, [])
    doc = load(run(REQUIRED))
    assert doc.scanner.keys() == RUN_KEYS and doc.scanner.scan_results is None


@pytest.mark.parametrize(
    "entries, written",
    [
        ("", None),
        (", scan_results: null", None),
        (", scan_results: ", None),
        (", scan_results: []", []),
    ],
)
def test_scan_results_are_optional(entries, written):
    assert scanner_json(run(REQUIRED + entries))["scan_results"] == written


@pytest.mark.parametrize("value", ["", "~", "null", "NULL"])
def test_an_empty_or_null_run_is_absent(value):
    doc = load(REPO + f"scanner: {value}\n")
    assert doc.scanner is None and json.loads(doc.to_json())["scanner"] is None


@pytest.mark.parametrize(
    "body, message",
    [
        # The run's own missing keys come first, in this order, then the header's.
        ("provenances: [], scanners: {}, files: []", "missing field `config`"),
        ("config: {}, scanners: {}, files: []", "missing field `provenances`"),
        ("config: {}, issues: {}", "missing field `provenances`"),
        ("config: {}, provenances: []", "missing field `scanners`"),
        ("config: {}, provenances: [], files: [], issues: {}", "missing field `scanners`"),
        ("config: {}, provenances: [], scanners: {}", "missing field `files`"),
        ("Config: {}, provenances: [], scanners: {}, files: []", "missing field `config`"),
        (REQUIRED + ", scan_results: null, scan_results: []", "duplicate field `scan_results`"),
        (REQUIRED + ", issues: {}, issues: {}", "duplicate field `issues`"),
        (REQUIRED + ", start_time: t2", "duplicate field `start_time`"),
        (REQUIRED + ", issues: {'NPM::a': []}",
         "Field 'identifier' is invalid: must be in the format 'type:namespace:name:version'"),
    ],
)
def test_run_errors_are_at_the_run(body, message):
    text = run(body)
    path = "scanner.issues" if "identifier" in message else "scanner"
    where = "{'NPM" if "identifier" in message else "{start_time"
    check_error(text, path, message, where)


def test_a_missing_header_key_comes_after_the_own_keys():
    text = REPO + "scanner: {end_time: t1, foo: [1, {a: b}]}\n"
    check_error(text, "scanner", "missing field `config`", "{end_time")
    text = REPO + "scanner: {end_time: t1, " + REQUIRED + "}\n"
    check_error(text, "scanner", "missing field `start_time`", "{end_time")


def test_undeclared_keys_are_dropped_but_must_buffer():
    written = scanner_json(run(REQUIRED + ", extra: [1, 2], nested: {a: {b: c}}, Config: x"))
    assert list(written) == RUN_KEYS
    text = run(REQUIRED + ", extra: !local x")
    check_error(text, "scanner.extra", "untagged and internally tagged enums do not support enum input", "!local")


def test_issues_and_scanners_are_keyed_by_identifier():
    text = run(
        "config: {}, provenances: [], files: [], "
        "issues: {'NPM::a:1': [{timestamp: t, source: s, message: m, severity: ERROR}], 'NPM::a:1': []}, "
        "scanners: {'Maven:g:a:1': [x, y, x], 'NPM::b:2': []}"
    )
    written = scanner_json(text)
    assert written["issues"] == {"NPM::a:1": []}  # a repeated key keeps its last value
    assert written["scanners"] == {"Maven:g:a:1": ["x", "y"], "NPM::b:2": []}  # names held once
    assert load(text).scanner.scanners["Maven:g:a:1"] == ["x", "y"]


# --- set identities ----------------------------------------------------------

def finding(license="MIT", path="p", start=1, end=2, score=""):
    score = f", score: {score}" if score != "" else ""
    return f"{{license: {license}, location: {{path: {path}, start_line: {start}, end_line: {end}}}{score}}}"


@pytest.mark.parametrize(
    "first, second, count",
    [
        (finding(path="a"), finding(path="b"), 2),  # one licence in two files
        (finding(start=1), finding(start=3), 2),
        (finding(end=2), finding(end=3), 2),
        (finding(license="MIT"), finding(license="'MIT '"), 2),
        (finding(score=1), finding(score=2), 2),
        (finding(), finding(score=0), 2),  # an absent score differs from every number
        (finding(), finding(), 1),
        (finding(), finding(score="null"), 1),
        (finding(score=1), finding(score="1.0"), 1),
        (finding(score="0.0"), finding(score="-0.0"), 1),
        (finding(score=".nan"), finding(score=".NaN"), 1),
        (finding(score=".inf"), finding(score=".inf"), 1),
    ],
)
def test_license_finding_identity(first, second, count):
    licenses = summary_json(f"licenses: [{first}, {second}]")["licenses"]
    assert len(licenses) == count


def test_the_first_of_equal_elements_stays():
    licenses = summary_json(f"licenses: [{finding(score='-0.0')}, {finding(score=0)}]")["licenses"]
    assert len(licenses) == 1 and math.copysign(1, licenses[0]["score"]) == -1
    # Many equal findings among many others: the index of a large set agrees.
    many = ", ".join(finding(path=f"f{i % 40}") for i in range(120))
    assert [f["location"]["path"] for f in summary_json(f"licenses: [{many}]")["licenses"]] == [
        f"f{i}" for i in range(40)]


def copyright_(statement="(c) A", path="p", start=1):
    return f"{{statement: '{statement}', location: {{path: {path}, start_line: {start}, end_line: 1}}}}"


@pytest.mark.parametrize(
    "first, second, count",
    [
        (copyright_(path="a"), copyright_(path="b"), 2),
        (copyright_(start=1), copyright_(start=2), 2),
        (copyright_("(c) A"), copyright_("(c) B"), 2),
        (copyright_(), copyright_(), 1),
    ],
)
def test_copyright_finding_identity(first, second, count):
    assert len(summary_json(f"copyrights: [{first}, {second}]")["copyrights"]) == count


def snippet(purl="pkg:npm/a@1", path="s", score=0.5, provenance="~", license="MIT", extra=""):
    return (f"{{score: {score}, location: {{path: {path}, start_line: 1, end_line: 9}}, "
            f"provenance: {provenance}, purl: '{purl}', license: {license}{extra}}}")


def artifact(url, digest="1"):
    return f"{{source_artifact: {{url: {url}, hash: {{value: '{digest}', algorithm: SHA1}}}}}}"


ARTIFACT = artifact("a")
OTHER_HASH = artifact("a", digest="2")


def many(score=0.5, reverse=False, last=None):
    """Twelve snippets of other packages as a flow list."""
    items = [snippet(f"pkg:npm/s@{i}", score=score) for i in range(11)] + [snippet(last or "pkg:npm/s@11", score=score)]
    return "[" + ", ".join(reversed(items) if reverse else items) + "]"


@pytest.mark.parametrize(
    "first, second, count",
    [
        (snippet(path="x.js"), snippet(path="y.js"), 2),  # one package, two of its files
        (snippet(score=0.5), snippet(score=0.6), 2),
        (snippet(license="MIT"), snippet(license="ISC"), 2),
        (snippet(purl="pkg:npm/a@1"), snippet(purl="pkg:npm/a@2"), 2),
        (snippet(provenance=ARTIFACT), snippet(provenance=OTHER_HASH), 2),  # the provenance compared whole
        (snippet(provenance=ARTIFACT), snippet(), 2),
        (snippet(), snippet(provenance=""), 1),  # null and empty: both the unknown provenance
        (snippet(provenance=ARTIFACT), snippet(provenance=ARTIFACT, extra=", additional_data: {k: v}"), 1),
    ],
)
def test_snippet_identity(first, second, count):
    found = summary_json(f"snippets: [{{source_location: {LOCATION}, snippets: [{first}, {second}]}}]")
    assert len(found["snippets"][0]["snippets"]) == count


@pytest.mark.parametrize(
    "first, second, count",
    [
        # The same range with the same snippets, in any order, is one finding.
        (f"[{snippet('a')}, {snippet('b')}]", f"[{snippet('b')}, {snippet('a')}]", 1),
        (f"[{snippet('a')}]", f"[{snippet('b')}]", 2),
        (f"[{snippet('a')}]", f"[{snippet('a')}, {snippet('b')}]", 2),
        ("[]", "[]", 1),
        # Snippet sets large enough to be searched through their hashes.
        (many(), many(reverse=True), 1),
        (many(), many(last="other"), 2),
        (many(score="0.0"), many(score="-0.0", reverse=True), 1),
    ],
)
def test_snippet_finding_identity(first, second, count):
    body = f"snippets: [{{source_location: {LOCATION}, snippets: {first}}}, " \
           f"{{source_location: {LOCATION}, snippets: {second}}}]"
    assert len(summary_json(body)["snippets"]) == count


def test_snippet_findings_of_other_ranges_are_apart_and_nothing_is_merged():
    other = "{path: p, start_line: 1, end_line: 3}"
    body = (f"snippets: [{{source_location: {LOCATION}, snippets: [{snippet('a')}]}}, "
            f"{{source_location: {other}, snippets: [{snippet('a')}]}}, "
            f"{{source_location: {LOCATION}, snippets: [{snippet('a', extra=', additional_data: {k: v}')}]}}]")
    found = summary_json(body)["snippets"]
    assert [f["source_location"]["end_line"] for f in found] == [2, 3]
    assert found[0]["snippets"][0]["additional_data"] == {}  # the first stays unchanged


ARTIFACT_A = "{source_artifact: {url: 'https://x/a.tgz'}}"


@pytest.mark.parametrize(
    "first, second, count",
    [
        # Two scanners on one provenance are two results.
        (result(), result(scanner="{name: other, version: '1', configuration: c}"), 2),
        (result(), result(scanner="{name: s, version: '2', configuration: c}"), 2),
        (result(), result(scanner="{name: s, version: '1', configuration: d}"), 2),
        # Every part of the provenance counts.
        (result(), result(provenance="{vcs_info: {url: u, revision: r2}, resolved_revision: rr}"), 2),
        (result(), result(provenance="{vcs_info: {url: u, revision: r, path: sub}, resolved_revision: rr}"), 2),
        (result(), result(provenance="{vcs_info: {url: U, revision: r}, resolved_revision: rr}"), 2),
        (result(), result(provenance="{vcs_info: {url: u, revision: r}, resolved_revision: rr2}"), 2),
        (result(provenance=ARTIFACT), result(provenance=OTHER_HASH), 2),
        (result(provenance="{vcs_info: {url: a, revision: r}, resolved_revision: rr}"),
         result(provenance="{source_artifact: {url: a}}"), 2),
        (result(provenance="~"), result(provenance=ARTIFACT_A), 2),
        # The same provenance and scanner: one result, whatever was found.
        (result(), result("licenses: [" + finding() + "]", extra=", additional_data: {k: v}"), 1),
        (result(provenance="~"), result(provenance="null"), 1),
        (result(provenance=ARTIFACT), result(provenance=ARTIFACT), 1),
    ],
)
def test_scan_result_identity(first, second, count):
    assert len(scanner_json(results(first, second))["scan_results"]) == count


def test_a_dropped_scan_result_leaves_the_first_unchanged():
    first = result("licenses: [" + finding(path="kept") + "]")
    second = result("licenses: [" + finding(path="dropped") + "]", extra=", additional_data: {k: v}")
    (only,) = scanner_json(results(first, second))["scan_results"]
    assert [f["location"]["path"] for f in only["summary"]["licenses"]] == ["kept"]
    assert only["additional_data"] == {}


def file_list(provenance, *paths):
    files = ", ".join(f"{{path: {p}, sha1: s{i}}}" for i, p in enumerate(paths))
    return f"{{provenance: {provenance}, files: [{files}]}}"


@pytest.mark.parametrize(
    "first, second, count",
    [
        # One list per provenance key: the VCS revision, path and type and the
        # artifact's hash are not part of it.
        (REPO_PROVENANCE, "{vcs_info: {type: Git, url: u, revision: r2, path: sub}, resolved_revision: rr}", 1),
        (REPO_PROVENANCE, "{vcs_info: {url: u, revision: r}, resolved_revision: rr2}", 2),
        (REPO_PROVENANCE, "{vcs_info: {url: 'u/', revision: r}, resolved_revision: rr}", 2),
        (ARTIFACT, OTHER_HASH, 1),
        ("{vcs_info: {url: a, revision: r}, resolved_revision: ''}", "{source_artifact: {url: a}}", 2),
        ("~", "null", 1),
        ("~", ARTIFACT, 2),
    ],
)
def test_file_list_identity(first, second, count):
    text = run(f"config: {{}}, provenances: [], scanners: {{}}, files: [{file_list(first, 'a')}, "
               f"{file_list(second, 'b')}]")
    written = scanner_json(text)["files"]
    assert len(written) == count
    assert [e["path"] for e in written[0]["files"]] == ["a"]  # files are never merged


def test_file_list_entries_are_one_per_path():
    text = run(f"config: {{}}, provenances: [], scanners: {{}}, files: [{file_list('~', 'a', 'b', 'a')}]")
    assert scanner_json(text)["files"][0]["files"] == [{"path": "a", "sha1": "s0"}, {"path": "b", "sha1": "s1"}]


@pytest.mark.parametrize(
    "second, count",
    [
        ("{id: 'NPM::a:1', package_provenance: {source_artifact: {url: x}}}", 1),
        ("{id: 'NPM::a:2'}", 2),
        ("{id: 'NPM:x:a:1'}", 2),
    ],
)
def test_provenance_resolution_results_are_one_per_package(second, count):
    text = run(f"config: {{}}, scanners: {{}}, files: [], provenances: [{{id: 'NPM::a:1'}}, {second}]")
    written = scanner_json(text)["provenances"]
    assert len(written) == count and written[0]["package_provenance"] is None


# In each case the second element equals the first but for a part outside its
# identity, so that it would be dropped if that part were valid.
@pytest.mark.parametrize(
    "text, path",
    [
        (summary_doc(f"snippets: [{{source_location: {LOCATION}, snippets: [{snippet()}, "
                     f"{snippet(extra=', additional_data: {k: [1]}')}]}}]"),
         "scanner.scan_results[0].summary.snippets[0].snippets[1].additional_data.k"),
        (results(result(), result(extra=", additional_data: {k: [1]}")), "scanner.scan_results[1].additional_data.k"),
        (run("config: {}, provenances: [], scanners: {}, "
             "files: [{provenance: ~, files: [{path: a, sha1: s}, {path: a, sha1: [s]}]}]"),
         "scanner.files[0].files[1].sha1"),
        (run("config: {}, scanners: {}, files: [], "
             "provenances: [{id: ':::'}, {id: ':::', sub_repositories: {a: [r]}}]"),
         "scanner.provenances[1].sub_repositories.a"),
    ],
)
def test_an_element_that_would_be_dropped_is_still_read_in_full(text, path):
    assert error_of(text).startswith(path + ": invalid type: ")


def listed(key, items):
    return f"{key}: [{', '.join(items)}]"


def source_range(name, *snippets):
    return f"{{source_location: {{path: {name}, start_line: 1, end_line: 2}}, {listed('snippets', snippets)}}}"


def summary_set(key):
    return lambda items: summary_json(listed(key, items))[key]


def run_set(key):
    return lambda items: scanner_json(run(REQUIRED.replace(f"{key}: []", listed(key, items))))[key]


def snippets_of_one_range(items):
    return summary_set("snippets")([source_range("p", *items)])[0]["snippets"]


def entries_of_one_list(paths):
    return run_set("files")([file_list("~", *paths)])[0]["files"]


# Sets of eight elements and more are searched through their hashes: pair j
# below is two elements that are equal without being identical, apart from
# every other pair, and each pair must still collapse there.
@pytest.mark.parametrize(
    "read, pair",
    [
        (summary_set("licenses"), lambda j: (finding(path=j, score="0.0"), finding(path=j, score="-0.0"))),
        (summary_set("licenses"), lambda j: (finding(path=j, score=".nan"), finding(path=j, score=".NAN"))),
        (summary_set("copyrights"), lambda j: (copyright_(path=j), copyright_(path=j))),
        (snippets_of_one_range, lambda j: (snippet(path=j, score="0.0", provenance=REPO_PROVENANCE),
                                           snippet(path=j, score="-0.0", provenance=REPO_PROVENANCE,
                                                   extra=", additional_data: {k: v}"))),
        (summary_set("snippets"), lambda j: (source_range(j, snippet("a"), snippet("b"), snippet("c", score="0.0")),
                                             source_range(j, snippet("c", score="-0.0"), snippet("b"), snippet("a")))),
        (lambda items: scanner_json(results(*items))["scan_results"],
         lambda j: (result(provenance=artifact(j)), result("licenses: [" + finding() + "]", provenance=artifact(j),
                                                           extra=", additional_data: {k: v}"))),
        (run_set("files"), lambda j: (file_list(artifact(j), "a"), file_list(artifact(j, digest="2"), "b"))),
        (entries_of_one_list, lambda j: (j, j)),
        (run_set("provenances"), lambda j: (f"{{id: 'NPM::{j}:1'}}", f"{{id: 'NPM::{j}:1', package_provenance: ~}}")),
    ],
    ids=["licenses", "licenses-nan", "copyrights", "snippets", "snippet-findings", "scan-results", "file-lists",
         "file-list-entries", "provenance-resolution-results"],
)
def test_identity_holds_in_large_sets(read, pair):
    assert len(read([element for j in range(12) for element in pair(f"e{j}")])) == 12


# --- scan results and scanner details ------------------------------------------

@pytest.mark.parametrize(
    "entry, path, message, where",
    [
        ("{additional_data: {}}", "", "missing field `provenance`", "{additional_data"),
        (f"{{provenance: ~, summary: {{start_time: a, end_time: b}}}}", "", "missing field `scanner`", "{provenance"),
        (f"{{provenance: ~, scanner: {SCANNER}}}", "", "missing field `summary`", "{provenance"),
        (f"{{provenance: [1], scanner: {SCANNER}}}", "",
         "data did not match any variant of untagged enum Provenance", "{provenance"),
        (f"{{provenance: {{vcs_info: {{url: u}}, resolved_revision: r}}, scanner: {SCANNER}}}", "",
         "data did not match any variant of untagged enum Provenance", "{provenance"),
        ("{provenance: ~, scanner: ~}", ".scanner",
         "invalid type: unit value, expected struct ScannerDetails", "~}"),
        ("{provenance: ~, provenance: ~}", "", "duplicate field `provenance`", "{provenance"),
        ("{provenance: ~, scanners: x}", "",
         "unknown field `scanners`, expected one of `provenance`, `scanner`, `summary`, `additional_data`",
         "scanners"),
        ("{provenance: ~, scanner: {name: n}}", ".scanner", "missing field `version`", "{name"),
        ("{provenance: ~, scanner: {version: v, configuration: c}}", ".scanner", "missing field `name`",
         "{version"),
        ("{provenance: ~, scanner: {name: n, version: v}}", ".scanner", "missing field `configuration`", "{name"),
        ("{provenance: ~, scanner: {name: n, options: o}}", ".scanner",
         "unknown field `options`, expected one of `name`, `version`, `configuration`", "options"),
        ("{provenance: ~, scanner: {name: [n]}}", ".scanner.name",
         "invalid type: sequence, expected a string", "[n]"),
        ("{provenance: ~, additional_data: {k: {a: b}}}", ".additional_data.k",
         "invalid type: map, expected a string", "{a: b}"),
        ("[]", "", "invalid type: sequence, expected struct ScanResult", "[]]"),
    ],
)
def test_scan_result_errors(entry, path, message, where):
    text = results(entry)
    check_error(text, "scanner.scan_results[0]" + path, message, where, entry)


def test_scan_result_texts_and_defaults():
    text = results(result(provenance="", scanner="{name: 42, version: 1.10, configuration: }"))
    (written,) = scanner_json(text)["scan_results"]
    assert list(written) == ["provenance", "scanner", "summary", "additional_data"]
    assert written["provenance"] is None  # an empty value: the unknown provenance
    assert written["scanner"] == {"name": "42", "version": "1.10", "configuration": ""}
    assert written["additional_data"] == {}
    assert load(text).scanner.scan_results[0].provenance is None


def test_a_provenance_with_every_key_is_a_repository_provenance():
    text = results(result(provenance="{vcs_info: {url: u, revision: r}, resolved_revision: rr, "
                                     "source_artifact: {url: a}}"))
    assert type(load(text).scanner.scan_results[0].provenance).__name__ == "RepositoryProvenance"


# --- summaries and findings ----------------------------------------------------

def test_a_summary_of_two_times_writes_empty_collections():
    written = summary_json("")
    assert written == {"start_time": "a", "end_time": "b", "licenses": [], "copyrights": [], "snippets": [],
                       "issues": []}
    text = results(f"{{provenance: ~, scanner: {SCANNER}, summary: {{start_time: 2024-01-02T03:04:05Z, "
                   "end_time: b, licenses: }}")
    (written,) = scanner_json(text)["scan_results"]
    assert written["summary"]["start_time"] == "2024-01-02T03:04:05Z" and written["summary"]["licenses"] == []


def test_summary_issues_keep_repeats():
    issue = "{timestamp: t, source: s, message: m, severity: HINT}"
    assert len(summary_json(f"issues: [{issue}, {issue}]")["issues"]) == 2


@pytest.mark.parametrize(
    "summary, path, message, where",
    [
        ("{}", "", "missing field `start_time`", "{}"),
        ("{start_time: a}", "", "missing field `end_time`", "{start_time"),
        ("{start_time: a, end_time: b, license_findings: []}", "",
         "unknown field `license_findings`, expected one of `start_time`, `end_time`, `licenses`, `copyrights`, "
         "`snippets`, `issues`", "license_findings"),
        ("{start_time: a, licenses: [], licenses: []}", "", "duplicate field `licenses`", "{start_time"),
        ("{start_time: a, licenses: null}", ".licenses", "invalid type: unit value, expected a sequence", "null"),
        ("{licenses: [{}]}", ".licenses[0]", "missing field `license`", "{}]"),
        ("{licenses: [{license: MIT}]}", ".licenses[0]", "missing field `location`", "{license: MIT"),
        ("{licenses: [{location: ~}]}", ".licenses[0].location",
         "invalid type: unit value, expected struct TextLocation", "~"),
        ("{licenses: [{license: MIT, score: 1, score: 2}]}", ".licenses[0]", "duplicate field `score`",
         "{license: MIT"),
        ("{licenses: [{license: MIT, scores: 1}]}", ".licenses[0]",
         "unknown field `scores`, expected one of `license`, `location`, `score`", "scores"),
        ("{licenses: [{license: MIT, score: '1'}]}", ".licenses[0].score",
         'invalid type: string "1", expected f64', "'1'"),
        ("{licenses: [x]}", ".licenses[0]", 'invalid type: string "x", expected struct LicenseFinding', "x]"),
        ("{licenses: [{location: {path: p, start_line: 4294967296}}]}", ".licenses[0].location.start_line",
         "invalid value: integer `4294967296`, expected i32", "4294967296"),
        ("{copyrights: [{}]}", ".copyrights[0]", "missing field `statement`", "{}]"),
        ("{copyrights: [{statement: s}]}", ".copyrights[0]", "missing field `location`", "{statement"),
        ("{copyrights: [{statement: s, score: 1}]}", ".copyrights[0]",
         "unknown field `score`, expected `statement` or `location`", "score"),
        ("{copyrights: [~]}", ".copyrights[0]", "invalid type: unit value, expected struct CopyrightFinding", "~]"),
        ("{issues: [{}]}", ".issues[0]", "missing field `timestamp`", "{}]"),
    ],
)
def test_summary_and_finding_errors(summary, path, message, where):
    text = results(f"{{provenance: ~, scanner: {SCANNER}, summary: {summary}}}")
    check_error(text, "scanner.scan_results[0].summary" + path, message, where, "summary: " + summary)


def test_an_empty_copyright_entry_reads_as_an_empty_record():
    text = (REPO + "scanner:\n  start_time: t0\n  end_time: t1\n  " + "config: {}\n  provenances: []\n"
            "  scanners: {}\n  files: []\n  scan_results:\n  - provenance:\n    scanner: " + SCANNER + "\n"
            "    summary:\n      start_time: a\n      end_time: b\n      copyrights:\n      -\n")
    assert error_of(text).startswith("scanner.scan_results[0].summary.copyrights[0]: missing field `statement`")


@pytest.mark.parametrize(
    "score, tree, json_, yaml",
    [
        ("", None, None, "null"),
        ("~", None, None, "null"),
        ("1", 1.0, 1.0, "1.0"),
        ("2.5e-3", 0.0025, 0.0025, "0.0025"),
        (".inf", math.inf, None, ".inf"),
        ("-.Inf", -math.inf, None, "-.inf"),
    ],
)
def test_license_scores(score, tree, json_, yaml):
    text = summary_doc(f"licenses: [{{license: MIT, location: {LOCATION}, score: {score}}}]")
    doc = load(text)
    assert doc.scanner.scan_results[0].summary.licenses[0].score == tree
    assert json.loads(doc.to_json())["scanner"]["scan_results"][0]["summary"]["licenses"][0]["score"] == json_
    assert f"score: {yaml}\n" in doc.to_yaml()


def test_a_nan_score_is_null_in_json_and_nan_elsewhere():
    doc = load(summary_doc(f"licenses: [{{license: MIT, location: {LOCATION}, score: .nan}}]"))
    assert math.isnan(doc.scanner.scan_results[0].summary.licenses[0].score)
    assert '"score": null' in doc.to_json() and "score: .nan\n" in doc.to_yaml()
    assert VovArivaz.from_yaml_str(doc.to_yaml()).to_yaml() == doc.to_yaml()


# --- snippets ------------------------------------------------------------------

def test_snippet_fields_and_defaults():
    body = f"snippets: [{{source_location: {LOCATION}, snippets: [{snippet(provenance='null')}]}}]"
    found = summary_json(body)["snippets"][0]
    assert list(found) == ["source_location", "snippets"]
    assert found["snippets"][0] == {
        "score": 0.5, "location": {"path": "s", "start_line": 1, "end_line": 9}, "provenance": None,
        "purl": "pkg:npm/a@1", "license": "MIT", "additional_data": {},
    }
    assert summary_json(f"snippets: [{{source_location: {LOCATION}, snippets: []}}]")["snippets"][0]["snippets"] == []


@pytest.mark.parametrize(
    "finding_, path, message, where",
    [
        ("{}", "", "missing field `source_location`", "{}]"),
        (f"{{source_location: {LOCATION}}}", "", "missing field `snippets`", "{source_location"),
        (f"{{snippets: [], location: {LOCATION}}}", "",
         "unknown field `location`, expected `source_location` or `snippets`", "location:"),
        ("[1]", "", "invalid type: sequence, expected struct SnippetFinding", "[1]"),
        ("{snippets: [{}]}", ".snippets[0]", "missing field `score`", "{}]"),
        ("{snippets: [{score: 1}]}", ".snippets[0]", "missing field `location`", "{score"),
        (f"{{snippets: [{{score: 1, location: {LOCATION}}}]}}", ".snippets[0]", "missing field `provenance`",
         "{score"),
        (f"{{snippets: [{{score: 1, location: {LOCATION}, provenance: ~}}]}}", ".snippets[0]",
         "missing field `purl`", "{score"),
        (f"{{snippets: [{{score: 1, location: {LOCATION}, provenance: ~, purl: p}}]}}", ".snippets[0]",
         "missing field `license`", "{score"),
        ("{snippets: [{score: ~}]}", ".snippets[0].score", "invalid type: unit value, expected f64", "~"),
        ("{snippets: [{score: 1, provenance: 5}]}", ".snippets[0]",
         "data did not match any variant of untagged enum Provenance", "{score"),
        ("{snippets: [{score: 1, purl: a, purl: b}]}", ".snippets[0]", "duplicate field `purl`", "{score"),
        ("{snippets: [{score: 1, url: a}]}", ".snippets[0]",
         "unknown field `url`, expected one of `score`, `location`, `provenance`, `purl`, `license`, "
         "`additional_data`", "url"),
        ("{snippets: [x]}", ".snippets[0]", 'invalid type: string "x", expected struct Snippet', "x]"),
    ],
)
def test_snippet_errors(finding_, path, message, where):
    text = summary_doc(f"snippets: [{finding_}]")
    check_error(text, "scanner.scan_results[0].summary.snippets[0]" + path, message, where, finding_)


# --- provenance resolution results -----------------------------------------------

def test_provenance_resolution_result_fields():
    text = run(
        "config: {}, scanners: {}, files: [], provenances: ["
        "{id: ':::'}, "
        "{id: 'NPM::b:1', package_provenance: , sub_repositories: {lib: {revision: r1}, lib: {revision: r2}}, "
        "nested_provenance_resolution_issue: {timestamp: t, source: s, message: m, severity: 1}}, "
        f"{{id: 'NPM::c:1', package_provenance: {REPO_PROVENANCE}}}]"
    )
    first, second, third = scanner_json(text)["provenances"]
    assert first == {"id": ":::", "package_provenance": None, "sub_repositories": {},
                     "package_provenance_resolution_issue": None, "nested_provenance_resolution_issue": None}
    assert second["sub_repositories"] == {"lib": {"type": "", "url": "", "revision": "r2", "path": ""}}
    assert second["nested_provenance_resolution_issue"]["severity"] == "HINT"
    assert third["package_provenance"]["resolved_revision"] == "rr"
    tree = load(text).scanner.provenances
    assert tree[1].package_provenance is None and type(tree[1].sub_repositories["lib"]).__name__ == "VcsInfo"


@pytest.mark.parametrize(
    "entry, path, message, where",
    [
        ("{}", "", "missing field `id`", "{}]"),
        ("{package_provenance: ~}", "", "missing field `id`", "{package"),
        ("{id: 'a:b:c'}", "", "Field 'identifier' is invalid: must be in the format 'type:namespace:name:version'",
         "{id"),
        ("{id: 'a:b:c:d:e'}", "", "Field 'identifier' is invalid: must be in the format 'type:namespace:name:version'",
         "{id"),
        ("{id: ':::', id: ':::'}", "", "duplicate field `id`", "{id"),
        ("{id: ':::', package_provenance: [x]}", "", "data did not match any variant of untagged enum Provenance",
         "{id"),
        ("{id: ':::', sub_repositories: {a: {}}}", ".sub_repositories.a", "missing field `revision`", "{}}"),
        ("{id: ':::', provenance: x}", "",
         "unknown field `provenance`, expected one of `id`, `package_provenance`, `sub_repositories`, "
         "`package_provenance_resolution_issue`, `nested_provenance_resolution_issue`", "provenance:"),
        ("{id: ':::', package_provenance_resolution_issue: {}}", ".package_provenance_resolution_issue",
         "missing field `timestamp`", "{}}"),
        ("1", "", "invalid type: integer `1`, expected struct ProvenanceResolutionResult", "1]"),
    ],
)
def test_provenance_resolution_result_errors(entry, path, message, where):
    text = run(f"config: {{}}, scanners: {{}}, files: [], provenances: [{entry}]")
    check_error(text, "scanner.provenances[0]" + path, message, where, entry)


# --- file lists ------------------------------------------------------------------

@pytest.mark.parametrize(
    "entry, path, message, where",
    [
        ("{}", "", "missing field `provenance`", "{}]"),
        ("{files: []}", "", "missing field `provenance`", "{files"),
        ("{provenance: ~}", "", "missing field `files`", "{provenance"),
        ("{provenance: ~, files: ~}", ".files", "invalid type: unit value, expected a sequence", "~}"),
        ("{provenance: x, files: []}", "", "data did not match any variant of untagged enum Provenance",
         "{provenance"),
        ("{provenance: ~, sha1: x}", "", "unknown field `sha1`, expected `provenance` or `files`", "sha1"),
        ("{provenance: ~, files: [{}]}", ".files[0]", "missing field `path`", "{}]"),
        ("{provenance: ~, files: [{path: p}]}", ".files[0]", "missing field `sha1`", "{path"),
        ("{provenance: ~, files: [{path: p, sha256: x}]}", ".files[0]",
         "unknown field `sha256`, expected `path` or `sha1`", "sha256"),
        ("{provenance: ~, files: [[p, s]]}", ".files[0]", "invalid type: sequence, expected struct FileListEntry",
         "[p, s]"),
        ("[]", "", "invalid type: sequence, expected struct FileList", "[]]"),
    ],
)
def test_file_list_errors(entry, path, message, where):
    text = run(f"config: {{}}, provenances: [], scanners: {{}}, files: [{entry}]")
    check_error(text, "scanner.files[0]" + path, message, where, entry)


def test_file_lists_read_and_write():
    text = run(f"config: {{}}, provenances: [], scanners: {{}}, files: [{{provenance: , files: }}, "
               f"{{provenance: {ARTIFACT_A}, files: [{{path: 1, sha1: 0x1f}}]}}]")
    first, second = scanner_json(text)["files"]
    assert first == {"provenance": None, "files": []}
    assert second["files"] == [{"path": "1", "sha1": "0x1f"}]  # texts as written
    assert type(load(text).scanner.files[1].provenance).__name__ == "ArtifactProvenance"
