"""The node tree the serializer builds from a model value, for every kind of
field. Uses the test-only module's `Sample` record (see test_field_kinds)."""
import math

import pytest


@pytest.fixture
def tree(testing):
    return testing.load_tree(
        "flag: true\ni32: -7\ni64: 9223372036854775807\nf64: .nan\nopt_item: {key: k}\n"
        "items: [{key: a, value: 1}]\ntags: [t]\nlabels: {b: '1', a: '2'}\nitem_map: {x: {key: y}}\n"
        "id: a:b:c:d\nids: [':::']\nid_set: [x:y:z:w]\nby_id: {p:q:r:s: v}\nlevels: [1, 3]\n"
        "sources: [DETECTED]\nstart_lines: 0x0A\noptions: {o: true}\n"
        "json: {m: {b: [1, -2, 2.5, 18446744073709551615, {z: ~, y: false}], a: x}}"
    )


def test_records_become_objects_with_all_fields_in_declaration_order(tree):
    assert type(tree).__name__ == "Sample" and tree.__type__ == "Sample"
    assert tree.keys()[:6] == ["text", "flag", "i32", "i64", "f64", "opt_text"]
    assert tree.opt_text is None and tree.opt_i32 is None
    for item in (tree.opt_item, tree["items"][0], tree.item_map["x"]):
        assert type(item).__name__ == "SampleItem" and item.keys() == ["key", "value"]


def test_scalars(tree):
    assert tree.flag is True and tree.text == ""
    assert type(tree.i32) is int and tree.i32 == -7
    assert tree.i64 == 2**63 - 1
    assert type(tree.f64) is float and math.isnan(tree.f64)
    assert tree.start_lines == "10"


def test_collections(tree):
    assert type(tree["items"]) is list and type(tree.tags) is list and tree.tags == ["t"]
    assert type(tree.labels) is dict and tree.labels == {"b": "1", "a": "2"}
    assert tree.options == {"o": "true"}
    assert tree.texts == [] and tree.item_map.keys() == {"x"}


def test_identifiers_and_enumerations_become_str(tree):
    assert tree.id == "a:b:c:d" and tree.ids == [":::"] and tree.id_set == ["x:y:z:w"]
    assert tree.by_id == {"p:q:r:s": "v"}
    assert tree.levels == ["HINT", "ERROR"] and tree.sources == ["DETECTED"] and tree.linkage == "DYNAMIC"


def test_json_values_become_plain_data_in_key_order(tree):
    value = tree.json["m"]
    assert list(value) == ["a", "b"]
    assert value["b"] == [1, -2, 2.5, 2**64 - 1, {"y": False, "z": None}]
    assert list(value["b"][4]) == ["y", "z"]
    assert type(value["b"][4]) is dict and type(value["b"][2]) is float


def test_infinities(testing):
    assert testing.load_tree("f64: -.inf").f64 == -math.inf


def test_tree_conversions(tree):
    plain = tree.to_dict()
    assert plain["opt_item"] == {"key": "k", "value": 0} and plain["json"]["m"]["a"] == "x"
    assert '"f64": null' in tree.to_json() and "\nf64: null\n" in tree.to_yaml()
