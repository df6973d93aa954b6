"""Small helpers shared by the repository configuration tests."""

import json

import pytest

from velmor.zod import RepositoryConfiguration


def load(text):
    return RepositoryConfiguration.from_yaml_str(text)


def as_json(text):
    """The document's own JSON output, parsed (dicts keep the written key order)."""
    return json.loads(load(text).to_json())


def read_error(text):
    with pytest.raises(ValueError) as info:
        load(text)
    return str(info.value)


def at(value, path):
    """Follows a path of keys and indices into nested dicts, lists or Objects."""
    for step in path:
        value = value[step]
    return value


def ordered(value):
    """Nested dicts as lists of pairs, so that comparisons see key order."""
    if isinstance(value, dict):
        return [(k, ordered(v)) for k, v in value.items()]
    if isinstance(value, list):
        return [ordered(v) for v in value]
    return value
