"""Small builders shared by the analyzer tests: results with an analyzer run
written in flow style, records given as dicts of flow texts, and the marker
"§" that stands where an error is expected to be positioned."""
import json


from conftest import load_error, position_of
from test_result_document import ENV, REPO
from velmor.zod import VovArivaz

HEADER = f"start_time: t0, end_time: t1, {ENV}"

# The required keys of each record, with values that read.
PACKAGE = {
    "id": "'NPM::a:1.0'", "purl": "pkg:npm/a@1.0", "declared_licenses": "[MIT]",
    "declared_licenses_processed": "{spdx_expression: MIT}", "description": "d", "homepage_url": "h",
    "binary_artifact": "{url: b}", "source_artifact": "{url: s}", "vcs": "{revision: r}",
    "vcs_processed": "{revision: r}",
}  # fmt: skip
PROJECT = {
    "id": "'NPM::web:1.0'", "definition_file_path": "package.json", "declared_licenses": "[MIT]",
    "declared_licenses_processed": "{}", "vcs": "{revision: r}", "vcs_processed": "{revision: r}",
    "homepage_url": "h",
}  # fmt: skip

ISSUE = "{timestamp: t, source: s, message: m, severity: ERROR}"


def flow(base, drop=(), **changes):
    """A record as a flow mapping: `base` without the keys of `drop`, with
    `changes` replacing or adding values (a value of None drops the key)."""
    fields = {k: v for k, v in base.items() if k not in drop}
    for k, v in changes.items():
        if v is None:
            fields.pop(k, None)
        else:
            fields[k] = v
    return "{" + ", ".join(f"{k}: {v}" for k, v in fields.items()) + "}"


def run(body):
    """A result whose analyzer run holds the header and the given entries."""
    return REPO + "analyzer: {" + HEADER + (", " + body if body else "") + "}\n"


def result(body):
    """A result whose analyzer result holds the given entries."""
    return run("config: {}, result: {" + body + "}")


def results(projects="", packages="", more=""):
    return result(f"projects: [{projects}], packages: [{packages}]" + (", " + more if more else ""))


def graph(body):
    """A result with one dependency graph, named g, of the given entries."""
    return results(more="dependency_graphs: {g: {" + body + "}}")


def load(text):
    return VovArivaz.from_yaml_str(text)


def exported(text):
    """The analyzer section of the document's own JSON output."""
    return json.loads(load(text).to_json())["analyzer"]


def marked(text):
    """The text without its "§" marker and the position of the marker as
    errors show it."""
    i = text.index("§")
    text = text[:i] + text[i + 1 :]
    return text, position_of(text, i)


def error_of(text):
    return load_error(text, VovArivaz)


def check_error(text, path, message):
    """Loading the marked text fails with `message` at `path` and the marker."""
    text, where = marked(text)
    assert error_of(text) == f"{path}: {message} at {where}"
