"""Loading, browsing, converting and dropping documents, and every kind of
error on the way, repeated many times leave memory as it was: no Python
object and no C++ allocation outlives its call.

Two measures after a warm-up: the interpreter's count of allocated object
blocks, which any Python object left behind raises by one per round, and
resident memory, which catches the model's own heap. Under the sanitizer
build, LeakSanitizer does this job and the measures mean nothing (the
allocator keeps freed memory in quarantine), so the module is skipped."""
import ctypes
import gc
import os
import sys

import pytest

from velmor.zod import LicenseClassifications, Object, RepositoryConfiguration, VovArivaz

pytestmark = pytest.mark.skipif(
    hasattr(ctypes.CDLL(None), "__asan_init"), reason="LeakSanitizer checks the sanitizer build"
)

ROUNDS = 1200
PAGE = os.sysconf("SC_PAGE_SIZE")
# Resident memory moves by a few pages as allocator pools settle; a leak of
# 200 bytes a round shows as more than that over the half of the rounds.
RSS_SLACK = 64 * 1024


def rss():
    with open("/proc/self/statm") as f:
        return int(f.read().split()[1]) * PAGE


def measure():
    gc.collect()
    return sys.getallocatedblocks(), rss()


def assert_flat(action, rounds=ROUNDS):
    """`rounds` calls of `action`, after half as many to warm up, leave
    memory as it was. Caches and free lists may still fill during one half of
    the rounds but not during both; a leak grows both halves alike."""
    half = rounds // 2
    for _ in range(half):
        action()
    marks = [measure()]
    for _ in range(2):
        for _ in range(half):
            action()
        marks.append(measure())
    (b0, r0), (b1, r1), (b2, r2) = marks
    blocks, resident = min(b1 - b0, b2 - b1), min(r1 - r0, r2 - r1)
    assert blocks < half // 2, f"{blocks} object blocks more after {half} rounds"
    assert resident < RSS_SLACK, f"{resident} bytes more resident after {half} rounds"


# --- documents that load ----------------------------------------------------------


def walk(node):
    """Touches every node the way a caller can: lookups, iteration, repr,
    and each Object's own conversions."""
    if isinstance(node, Object):
        repr(node), dir(node), len(node), node.__type__, node.values(), node.items()
        for name in node:
            assert name in node and getattr(node, name) is node[name]
            walk(node[name])
        node.to_dict(), node.to_json(), node.to_yaml()
    elif isinstance(node, list):
        for item in node:
            walk(item)
    elif isinstance(node, dict):
        for key, value in node.items():
            walk(key), walk(value)


def use_document(cls, text):
    doc = cls.from_yaml_str(text)
    repr(doc), dir(doc), len(doc), doc.keys(), doc.items()
    for name in doc:
        assert name in doc and getattr(doc, name) is doc[name]
        walk(doc[name])
    doc.to_dict(), doc.to_json(), doc.to_yaml()


@pytest.mark.parametrize(
    "cls, sample",
    [
        (LicenseClassifications, "license-classifications.yml"),
        (RepositoryConfiguration, "repository-configuration.yml"),
        (VovArivaz, "result.yml"),
    ],
)
def test_documents_are_loaded_browsed_converted_and_dropped(cls, sample, samples):
    text = (samples / sample).read_text()
    assert_flat(lambda: use_document(cls, text), rounds=600)
    path = str(samples / sample)
    assert_flat(lambda: cls.from_yaml_file(path).to_yaml())


def test_objects_made_by_hand_are_converted_and_dropped():
    def action():
        obj = Object("T", {"a": [1, 2.5, None, True], "b": {"c": Object("U", {"d": "e"})}, "f": float("nan")})
        walk(obj)
        obj == Object("T", {"a": 1})

    assert_flat(action)


# --- errors -----------------------------------------------------------------------

CURATION = "curations:\n  packages:\n  - id: x\n    curations:\n      declared_license_mapping:\n        k: "
LAUGHS = "".join(
    f"\n          {name}: &{name} [{', '.join([f'*{prev}' if prev else 'x'] * 10)}]"
    for prev, name in [(None, "a"), ("a", "b"), ("b", "c"), ("c", "d"), ("d", "e")]
)
DOC = LicenseClassifications.from_yaml_str("categories: [{name: a}]")
OBJ = DOC.categories[0]


def missing_file():
    LicenseClassifications.from_yaml_file("/nonexistent/velmor.yml")


READING_ERRORS = [
    ("parser", ValueError, lambda: LicenseClassifications.from_yaml_str("categories: [")),
    ("type", ValueError, lambda: LicenseClassifications.from_yaml_str("categories: 5")),
    ("unknown key", ValueError, lambda: LicenseClassifications.from_yaml_str("bogus: 1")),
    ("duplicate key", ValueError, lambda: LicenseClassifications.from_yaml_str("categories: []\ncategories: []")),
    ("missing key", ValueError, lambda: VovArivaz.from_yaml_str("labels: {a: b}")),
    ("unknown anchor", ValueError, lambda: LicenseClassifications.from_yaml_str("categories: [*nope]")),
    ("second document", ValueError, lambda: LicenseClassifications.from_yaml_str("{}\n---\n{}")),
    ("recursion limit", ValueError, lambda: RepositoryConfiguration.from_yaml_str(CURATION + "[" * 200 + "]" * 200)),
    ("repetition limit", ValueError, lambda: RepositoryConfiguration.from_yaml_str(CURATION + LAUGHS)),
    ("identifier", ValueError, lambda: RepositoryConfiguration.from_yaml_str("package_configurations: [{id: x}]")),
    ("validation", ValueError, lambda: LicenseClassifications.from_yaml_str("categories: [{name: a}, {name: a}]")),
    ("missing file", OSError, missing_file),
    ("not a str", TypeError, lambda: LicenseClassifications.from_yaml_str(b"{}")),
    ("no argument", TypeError, lambda: VovArivaz.from_yaml_file()),
    ("unknown keyword", TypeError, lambda: VovArivaz.from_yaml_str("{}", x=1)),
    ("path not a str", TypeError, lambda: RepositoryConfiguration.from_yaml_file(5)),
    ("lone surrogate", UnicodeEncodeError, lambda: LicenseClassifications.from_yaml_str("\ud800")),
]

LOOKUP_ERRORS = [
    ("document key", KeyError, lambda: DOC["nope"]),
    ("document key type", TypeError, lambda: DOC[5]),
    ("document attribute", AttributeError, lambda: DOC.nope),
    ("document membership type", TypeError, lambda: 5 in DOC),
    ("object key", KeyError, lambda: OBJ["nope"]),
    ("object key type", TypeError, lambda: OBJ[None]),
    ("object attribute", AttributeError, lambda: OBJ.nope),
    ("object membership type", TypeError, lambda: b"name" in OBJ),
]

OBJECT_ERRORS = [
    ("no type name", TypeError, lambda: Object()),
    ("type name not a str", TypeError, lambda: Object(5)),
    ("fields not a dict", TypeError, lambda: Object("T", [("a", 1)])),
    ("field name not a str", TypeError, lambda: Object("T", {"a": 1, 2: 3})),
    ("field name without UTF-8", UnicodeEncodeError, lambda: Object("T", {"a": 1, "\udc80": 3})),
    ("unknown keyword", TypeError, lambda: Object("T", fields={}, x=1)),
    ("too many arguments", TypeError, lambda: Object("T", {}, 3)),
    ("JSON of a non-str key", TypeError, lambda: Object("T", {"a": {"b": [1], 1: 2}}).to_json()),
    ("YAML of a non-str key", TypeError, lambda: Object("T", {"a": [{"b": 1, None: 2}]}).to_yaml()),
]


@pytest.mark.parametrize(
    "kind, error, action",
    READING_ERRORS + LOOKUP_ERRORS + OBJECT_ERRORS,
    ids=[case[0] for case in READING_ERRORS + LOOKUP_ERRORS + OBJECT_ERRORS],
)
def test_errors_leave_nothing_behind(kind, error, action):
    def raising():
        try:
            action()
        except error:
            return
        raise AssertionError(f"no {error.__name__}")

    # Each round of the alias bomb replays thousands of events.
    assert_flat(raising, rounds=200 if kind == "repetition limit" else ROUNDS)


def test_invalid_utf8_file_leaves_nothing_behind(tmp_path):
    path = tmp_path / "bad.yml"
    path.write_bytes(b"categories: [{name: \xff}]")

    def raising():
        with pytest.raises(OSError, match="stream did not contain valid UTF-8"):
            LicenseClassifications.from_yaml_file(str(path))

    assert_flat(raising)


def test_too_deep_trees_leave_nothing_behind():
    loop = []
    loop.append(loop)
    obj = Object("T", {"a": [1, loop]})

    def raising():
        for method in (obj.to_dict, obj.to_json, obj.to_yaml):
            with pytest.raises(RecursionError):
                method()

    assert_flat(raising, rounds=100)
