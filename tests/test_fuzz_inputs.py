"""The fuzzers' inputs through the public API: the corpus of each document
type (fuzz/corpus/<target>/), and the YAML fast path's corpus and every input
that once made a fault (fuzz/regressions/), loaded as each document type. Each is refused with an
error or loads into a document whose tree, JSON and YAML can be had, and
whose YAML and JSON read back as the same document."""
import json
import pathlib
import re

import pytest

from velmor.zod import LicenseClassifications, RepositoryConfiguration, VovArivaz

FUZZ = pathlib.Path(__file__).resolve().parent.parent / "fuzz"
TARGETS = {
    "license_classifications": LicenseClassifications,
    "repository_configuration": RepositoryConfiguration,
    "vov_arivaz": VovArivaz,
}


def inputs(directory):
    return sorted(p for p in directory.rglob("*") if p.is_file() and not p.name.startswith("."))


CASES = [
    pytest.param(cls, path, id=f"{target}/{path.name[:12]}")
    for target, cls in TARGETS.items()
    for path in inputs(FUZZ / "corpus" / target)
] + [
    pytest.param(cls, path, id=f"{directory}/{path.relative_to(FUZZ / directory)}-{cls.__name__}")
    for directory in ("corpus/fast_path", "regressions")
    for path in inputs(FUZZ / directory)
    for cls in TARGETS.values()
]


@pytest.mark.parametrize("cls, path", CASES)
def test_input_loads_or_is_refused(cls, path):
    data = path.read_bytes()
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError:
        with pytest.raises(OSError, match="^stream did not contain valid UTF-8$"):
            cls.from_yaml_file(str(path))
        return
    try:
        doc = cls.from_yaml_str(text)
    except ValueError as e:
        assert str(e)
        return
    doc.to_dict()
    json.loads(doc.to_json())
    again = cls.from_yaml_str(doc.to_yaml())
    assert again.to_yaml() == doc.to_yaml()
    assert again.to_json() == doc.to_json()
    out = doc.to_json()
    # YAML limits an implicit key, quotes included, to 1024 characters: a
    # longer JSON key cannot be read as YAML.
    if any(len(key) > 1022 for key in re.findall(r'^ *"((?:[^"\\]|\\.)*)": ', out, re.M)):
        with pytest.raises(ValueError):
            cls.from_yaml_str(out)
    else:
        assert cls.from_yaml_str(out).to_json() == out
