"""Small builders of result documents with a scanner run, shared by the
scanner tests. Each builds flow-style YAML so that one line holds a case."""

import json


from conftest import load_error, position_of
from velmor.zod import VovArivaz

REPO = "repository: {vcs: {revision: r}, vcs_processed: {revision: r}, config: {}}\n"
ENV = (
    "environment: {zod_version: '1.0', build_jdk: '17', java_version: '17', os: Linux, "
    "processors: 4, max_memory: 1024}"
)
# The run's required keys, with nothing in them.
REQUIRED = "config: {}, provenances: [], scanners: {}, files: []"
SCANNER = "{name: s, version: '1', configuration: c}"
REPO_PROVENANCE = "{vcs_info: {url: u, revision: r}, resolved_revision: rr}"
LOCATION = "{path: p, start_line: 1, end_line: 2}"


def run(body):
    """A result whose scanner run has a complete header and the given entries."""
    return REPO + "scanner: {start_time: t0, end_time: t1, " + ENV + ", " + body + "}\n"


def results(*entries):
    """A run holding the given scan results."""
    return run(REQUIRED + ", scan_results: [" + ", ".join(entries) + "]")


def result(summary="", provenance=REPO_PROVENANCE, scanner=SCANNER, extra=""):
    """One scan result; `summary` adds entries to a summary of two times."""
    body = "start_time: a, end_time: b" + (", " + summary if summary else "")
    return f"{{provenance: {provenance}, scanner: {scanner}, summary: {{{body}}}{extra}}}"


def summary_doc(body):
    return results(result(body))


def config_doc(body):
    """A run whose scanner configuration holds the given entries."""
    return run("config: {" + body + "}, provenances: [], scanners: {}, files: []")


def load(text):
    return VovArivaz.from_yaml_str(text)


def as_json(text):
    """The document's own JSON output, parsed (dicts keep the written order)."""
    return json.loads(load(text).to_json())


def scanner_json(text):
    return as_json(text)["scanner"]


def summary_json(body):
    return scanner_json(summary_doc(body))["scan_results"][0]["summary"]


def config_json(body):
    return scanner_json(config_doc(body))["config"]


def error_of(text):
    return load_error(text, VovArivaz)


def at(text, needle, after=None):
    """The position of the first `needle` after the repository line (or after
    the first `after`), as errors show it."""
    return position_of(text, text.index(needle, len(REPO) if after is None else text.index(after)))


def check_error(text, path, message, where, after=None):
    """Loading `text` fails with `message` at `path` and the position of the
    first `where` (after `after`, as `at` takes it)."""
    got, want = error_of(text), f"{path}: {message} at {at(text, where, after)}"
    assert got == want, f"\n got: {got}\nwant: {want}"
