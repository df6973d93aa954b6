"""What each kind of field accepts: booleans, numbers, optional values,
collections, identifiers, named enumerations, the scalar coercions and JSON
values, with the wording of their errors and the nesting and alias limits.

The public documents hold only text, lists and sets so far, so these tests
read the records of the test-only module `velmor._velmor_testing`: `Sample`
(every field defaulted or optional) and `Lenient` (ignores unknown keys)."""
import json
import math

import pytest

from conftest import load_error, position_of
from velmor.zod import LicenseClassifications, RepositoryConfiguration, VovArivaz

RESULT_HEAD = (
    "repository:\n  vcs: {type: Git, url: u, revision: r}\n"
    "  vcs_processed: {type: Git, url: u, revision: r}\n  config: {}\n"
)
CURATION_HEAD = "curations:\n  packages:\n  - id: x\n    curations: {comment: c, declared_license_mapping: "


@pytest.fixture
def read(testing):
    """Reads a Sample and gives the fields that differ from the defaults."""
    defaults = json.loads(testing.load(""))

    def read(text):
        doc = json.loads(testing.load(text))
        assert doc.keys() == defaults.keys()
        return {k: v for k, v in doc.items() if v != defaults[k]}

    return read


@pytest.fixture
def error(testing):
    def error(text):
        with pytest.raises(ValueError) as info:
            testing.load(text)
        return str(info.value)

    return error


def test_absent_fields_take_their_defaults(testing):
    assert json.loads(testing.load("")) == {
        "text": "", "flag": False, "i32": 0, "i64": 0, "f64": 0.0,
        "opt_text": None, "opt_i32": None, "opt_item": None,
        "items": [], "texts": [], "tags": [], "labels": {}, "item_map": {},
        "id": None, "ids": [], "id_set": [], "by_id": {},
        "levels": [], "sources": [], "linkage": "DYNAMIC",
        "start_lines": None, "options": None, "json": {},
    }  # fmt: skip


class TestBoolean:
    @pytest.mark.parametrize("word, value", [("true", True), ("True", True), ("TRUE", True), ("FALSE", False),
                                             ("!!bool true", True), ("!!bool |-\n  true", True)])
    def test_accepted(self, read, word, value):
        assert read(f"flag: {word}").get("flag", False) is value

    @pytest.mark.parametrize(
        "word, unexpected",
        [
            ("yes", 'string "yes"'),
            ("on", 'string "on"'),
            ("1", "integer `1`"),
            ('"true"', 'string "true"'),
            ("", "unit value"),
            ("1e20", "floating point `100000000000000000000.0`"),
            ("1.5e-7", "floating point `0.00000015`"),
            ("5e0", "floating point `5.0`"),
            (".inf", "floating point `inf`"),
            ("-.inf", "floating point `-inf`"),
            (".nan", "floating point `NaN`"),
            ("18446744073709551616", "integer `18446744073709551616` as u128"),
            ("-9223372036854775809", "integer `-9223372036854775809` as i128"),
            ('"a\\"b\\\\c\\n\\r\\t\\0\\x01\\u00e9"', 'string "a\\"b\\\\c\\n\\r\\t\\0\\u{1}é"'),
        ],
    )
    def test_refused_with_description_of_the_node(self, error, word, unexpected):
        column = 7 if word else 6
        assert error(f"flag: {word}") == f"flag: invalid type: {unexpected}, expected a boolean at line 1 column {column}"

    def test_invalid_text_under_bool_tag(self, error):
        assert error("flag: !!bool yes") == 'flag: invalid value: string "yes", expected a boolean at line 1 column 7'


class TestIntegers:
    @pytest.mark.parametrize(
        "written, value",
        [("+5", 5), ("0x1F", 31), ("0x1f", 31), ("-0o17", -15), ("0b101", 5), ("-0", 0), ("+0", 0),
         ("-2147483648", -2147483648), ("2147483647", 2147483647), ("!!int |-\n  7", 7), ("!x 5", 5)],
    )  # fmt: skip
    def test_i32_integer_forms(self, read, written, value):
        assert read(f"i32: {written}").get("i32", 0) == value

    @pytest.mark.parametrize(
        "written, message",
        [
            ("2147483648", "invalid value: integer `2147483648`, expected i32"),
            ("-2147483649", "invalid value: integer `-2147483649`, expected i32"),
            ("0x80000000", "invalid value: integer `2147483648`, expected i32"),
            ("9223372036854775808", "invalid type: integer `9223372036854775808`, expected i32"),
            ("18446744073709551616", "invalid type: integer `18446744073709551616` as u128, expected i32"),
            ("007", 'invalid type: string "007", expected i32'),
            ("1.0", "invalid type: floating point `1.0`, expected i32"),
            ("'5'", 'invalid type: string "5", expected i32'),
            ("0X1F", 'invalid type: string "0X1F", expected i32'),
            ("0x-1", 'invalid type: string "0x-1", expected i32'),
            ("+-5", 'invalid type: string "+-5", expected i32'),
            ("1_000", 'invalid type: string "1_000", expected i32'),
            ("~", "invalid type: unit value, expected i32"),
            ("!!int x", 'invalid value: string "x", expected an integer'),
        ],
    )
    def test_i32_errors(self, error, written, message):
        assert error(f"i32: {written}") == f"i32: {message} at line 1 column 6"

    def test_i32_empty_value(self, error):
        assert error("i32:") == "i32: invalid type: unit value, expected i32 at line 1 column 5"

    def test_i64_range(self, read, error):
        assert read("i64: 9223372036854775807") == {"i64": 2**63 - 1}
        assert read("i64: -9223372036854775808") == {"i64": -(2**63)}
        assert error("i64: 9223372036854775808") == (
            "i64: invalid type: integer `9223372036854775808`, expected i64 at line 1 column 6"
        )
        assert error("i64: -9223372036854775809") == (
            "i64: invalid type: integer `-9223372036854775809` as i128, expected i64 at line 1 column 6"
        )

    @pytest.mark.parametrize(
        "written, value",
        [("5", 5.0), ("012", 12.0), (".5", 0.5), ("5.", 5.0), ("-2e3", -2000.0), ("!!float |-\n  2.5", 2.5)],
    )
    def test_f64_forms(self, read, written, value):
        assert read(f"f64: {written}") == {"f64": value}

    @pytest.mark.parametrize("written", [".inf", "+.inf", ".Inf", "-.INF", ".nan", ".NaN"])
    def test_f64_non_finite(self, testing, written):
        value = testing.load_tree(f"f64: {written}").f64
        expected = float(written.replace(".", "").replace("+", ""))
        assert value == expected or (math.isnan(value) and math.isnan(expected))

    @pytest.mark.parametrize(
        "written, unexpected",
        [("0x10", "integer `16`"), ("1e999", 'string "1e999"'), ("nan", 'string "nan"'),
         ("-.nan", 'string "-.nan"'), ("inf", 'string "inf"')],
    )  # fmt: skip
    def test_f64_errors(self, error, written, unexpected):
        assert error(f"f64: {written}") == f"f64: invalid type: {unexpected}, expected f64 at line 1 column 6"


class TestOptional:
    @pytest.mark.parametrize("written", ["", "~", "null", "Null", "NULL", "!!null ~", "!!null null"])
    def test_absent_words(self, read, written):
        assert read(f"opt_text: {written}\nopt_i32: {written}\nopt_item: {written}") == {}

    @pytest.mark.parametrize("written, value", [("'null'", "null"), ("!!str null", "null"), ("'~'", "~"),
                                                ("NuLL", "NuLL")])  # fmt: skip
    def test_present_text(self, read, written, value):
        assert read(f"opt_text: {written}") == {"opt_text": value}

    def test_quoted_empty_text_is_present(self, testing):
        assert testing.load_tree("opt_text: ''").opt_text == ""

    def test_present_values_are_read_as_their_type(self, read, error):
        assert read("opt_i32: 0x10\nopt_item: {key: k}") == {"opt_i32": 16, "opt_item": {"key": "k", "value": 0}}
        assert error("opt_item: {}") == "opt_item: missing field `key` at line 1 column 11"
        assert error("opt_item: ''") == (
            'opt_item: invalid type: string "", expected struct SampleItem at line 1 column 11'
        )
        assert error("opt_text: [a]") == "opt_text: invalid type: sequence, expected a string at line 1 column 11"

    def test_invalid_text_under_null_tag_is_reported_at_the_enclosing_record(self, error):
        assert error("opt_text: !!null") == 'invalid value: string "", expected null'
        assert error("# c\nopt_text: !!null x") == 'invalid value: string "x", expected null at line 2 column 1'
        # A non-optional field checks the tag at the node itself.
        assert error("items:\n  - key: a\n    value: !!null nul\n") == (
            'items[0].value: invalid value: string "nul", expected null at line 3 column 12'
        )


class TestCollections:
    @pytest.mark.parametrize("field", ["items", "texts", "tags", "labels", "item_map"])
    def test_empty_value_is_an_empty_collection(self, read, field):
        assert read(f"{field}:") == {}

    @pytest.mark.parametrize(
        "field, expected",
        [("items", "a sequence"), ("tags", "a sequence"), ("labels", "a map"), ("item_map", "a map")],
    )
    @pytest.mark.parametrize("null", ["~", "null"])
    def test_null_is_a_type_error(self, error, field, expected, null):
        column = len(field) + 3
        assert error(f"{field}: {null}") == (
            f"{field}: invalid type: unit value, expected {expected} at line 1 column {column}"
        )

    def test_lists_keep_document_order_and_repeats(self, read):
        assert read("texts: [b, a, b]") == {"texts": ["b", "a", "b"]}

    def test_sets_drop_repeated_elements(self, read):
        got = read("tags: [a, b, a, b, c]\nsources: [DECLARED, 2, DETECTED]")
        assert sorted(got["tags"]) == ["a", "b", "c"]
        assert sorted(got["sources"]) == ["DECLARED", "DETECTED"]

    def test_map_keeps_later_value_of_repeated_key_and_takes_keys_as_text(self, read):
        assert read("labels: {a: 1, a: 2}") == {"labels": {"a": "2"}}
        assert sorted(read("labels: {1: x, true: y, ~: z}")["labels"].items()) == [
            ("1", "x"), ("true", "y"), ("~", "z")
        ]  # fmt: skip

    @pytest.mark.parametrize(
        "text, message",
        [
            ("labels: {[a]: b}", "labels.?: invalid type: sequence, expected a string at line 1 column 10"),
            ("labels:\n  x: [b]", "labels.x: invalid type: sequence, expected a string at line 2 column 6"),
            ("labels: []", "labels: invalid type: sequence, expected a map at line 1 column 9"),
            ("item_map: {a: {key: k}, b: {}}", "item_map.b: missing field `key` at line 1 column 28"),
            ("items:\n  - key: a\n  -\n", "items[1]: missing field `key` at line 3 column 4"),
            ("texts: [a, {b: c}]", "texts[1]: invalid type: map, expected a string at line 1 column 12"),
        ],
    )
    def test_errors_carry_the_path_of_the_element(self, error, text, message):
        assert error(text) == message

    def test_tags_on_collections_and_empty_tagged_records(self, read, error):
        assert read("texts: !!seq [a]\nlabels: !!map {a: b}\ntags: !foo") == {"texts": ["a"], "labels": {"a": "b"}}
        # an empty scalar with a tag is an empty record, also for an optional one
        assert error("items:\n  - !foo\n") == "items[0]: missing field `key` at line 2 column 5"
        assert error("opt_item: !foo") == "opt_item: missing field `key` at line 1 column 11"

    def test_aliases_to_scalars_serve_every_kind(self, read):
        assert read("i32: &n 5\ni64: *n\nf64: *n\ntexts: [*n]\nlabels: {*n : *n}") == {
            "i32": 5, "i64": 5, "f64": 5.0, "texts": ["5"], "labels": {"5": "5"}
        }  # fmt: skip

    @pytest.mark.parametrize(
        "text, message",
        [
            # a core tag makes a quoted scalar typed, but only plain scalars
            # (and literal blocks) are taken by these fields
            ('flag: !!bool "true"', "flag: invalid type: boolean `true`, expected a boolean at line 1 column 7"),
            ('i32: !!int "5"', "i32: invalid type: integer `5`, expected i32 at line 1 column 6"),
            ('f64: !!float "2.5"', "f64: invalid type: floating point `2.5`, expected f64 at line 1 column 6"),
        ],
    )
    def test_quoted_scalars_under_core_tags(self, error, text, message):
        assert error(text) == message

    def test_trailing_comma_in_flow_sequence(self, read):
        assert read("items: [{key: a}, ]") == {"items": [{"key": "a", "value": 0}]}


class TestIdentifiers:
    @pytest.mark.parametrize("text", ["maven:org.example:lib:1.0", ":::", "npm::left-pad:1.3.0", " a:b:c:d "])
    def test_four_parts_read_and_write_back_unchanged(self, read, text):
        assert read(f"id: {json.dumps(text)}") == {"id": text}

    MALFORMED = "Field 'identifier' is invalid: must be in the format 'type:namespace:name:version'"

    @pytest.mark.parametrize("text", ["a:b:c", "a:b:c:d:e", "deb:debian:pkg:1:2.3-1", "5", "''"])
    def test_malformed_field_fails_at_the_enclosing_record(self, error, text):
        assert error(f"# c\nid: {text}") == f"{self.MALFORMED} at line 2 column 1"

    @pytest.mark.parametrize("text", ["a:b:c", "~", "''", "5"])
    def test_malformed_element_or_key_fails_at_the_enclosing_collection(self, error, text):
        assert error(f"ids: [x:y:z:w, {text}]") == f"ids: {self.MALFORMED} at line 1 column 6"
        assert error(f"by_id:\n  {text}: v\n") == f"by_id: {self.MALFORMED} at line 2 column 3"

    def test_optional_identifier_is_absent_for_null(self, read):
        assert read("id: ~") == {}

    def test_non_scalar_fails_as_text(self, error):
        assert error("id: [a]") == "id: invalid type: sequence, expected a string at line 1 column 5"

    def test_case_makes_different_identifiers(self, read):
        got = read("id_set: [a:b:c:d, A:b:c:d, a:b:c:d]\nby_id: {a:b:c:d: 1, A:b:c:d: 2, a:b:c:d: 3}")
        assert sorted(got["id_set"]) == ["A:b:c:d", "a:b:c:d"]
        assert got["by_id"] == {"a:b:c:d": "3", "A:b:c:d": "2"}


class TestNamedEnums:
    @pytest.mark.parametrize("written", ["3", "ERROR", "0x3", "+3", "0o3", "0b11", "!!int 3"])
    def test_name_or_number(self, read, written):
        assert read(f"levels: [{written}]") == {"levels": ["ERROR"]}

    def test_other_enumerations(self, read):
        assert read("linkage: 4") == {"linkage": "PROJECT_STATIC"}
        assert read("linkage: PROJECT_STATIC\nsources: [1]") == {"linkage": "PROJECT_STATIC", "sources": ["CONCLUDED"]}

    @pytest.mark.parametrize(
        "written, placeholder",
        [
            ("0", "0"),
            ("4", "4"),
            ("-1", "-1"),
            ("2.0", "2.0"),
            ("1.5", "1.5"),
            ("1e16", "1e16"),
            (".nan", ".nan"),
            ("-.inf", "-.inf"),
            ("warning", "warning"),
            ("Warning", "Warning"),
            ("'2'", "2"),
            ("!!str 2", "2"),
            ('" WARNING"', " WARNING"),
            ("~", "Null"),
            ("true", "Bool(true)"),
            ("[1, 2]", "Sequence [Number(1), Number(2)]"),
            ("{a: 1, 2: [x], true: ~}", 'Mapping {"a": Number(1), 2: Sequence [String("x")], true: Null}'),
            ("!x y", 'TaggedValue { tag: !x, value: String("y") }'),
            (
                '[a, "q\\"", 1.0, ~, !t [x]]',
                'Sequence [String("a"), String("q\\""), Number(1.0), Null, '
                'TaggedValue { tag: !t, value: Sequence [String("x")] }]',
            ),
        ],
    )
    def test_unknown_value_is_reported_at_the_enclosing_list(self, error, written, placeholder):
        assert error(f"levels: [{written}]") == f"levels: invalid Severity value: {placeholder} at line 1 column 9"

    def test_empty_element_and_block_list_position(self, error):
        assert error("levels:\n  - 1\n  -\n") == "levels: invalid Severity value: Null at line 2 column 3"

    def test_own_message_per_enumeration(self, error):
        assert error("linkage: 5") == "invalid PackageLinkage value: 5"
        assert error("sources: [NONE]") == "sources: invalid LicenseSource value: NONE at line 1 column 10"

    @pytest.mark.parametrize(
        "written, message",
        [
            ("18446744073709551616", "invalid type: integer `18446744073709551616` as u128, expected any YAML value"),
            ("-9223372036854775809", "invalid type: integer `-9223372036854775809` as i128, expected any YAML value"),
            ("!!int x", 'invalid value: string "x", expected an integer'),
        ],
    )
    def test_values_that_cannot_be_read_are_reported_at_the_node(self, error, written, message):
        assert error(f"levels: [{written}]") == f"levels[0]: {message} at line 1 column 10"


class TestScalarCoercions:
    @pytest.mark.parametrize(
        "written, text",
        [
            ("10", "10"), ("0x0A", "10"), ("0o17", "15"), ("0b11", "3"), ("+5", "5"), ("-5", "-5"),
            ("18446744073709551615", "18446744073709551615"), ("-9223372036854775808", "-9223372036854775808"),
            ("1.50", "1.5"), ("5.0", "5.0"), ("0.0", "0.0"), ("-0.0", "-0.0"), ("12.34", "12.34"),
            ("1e15", "1000000000000000.0"), ("1e16", "1e16"), ("123456789012345678.0", "1.2345678901234568e17"),
            ("1.234e33", "1.234e33"), ("0.001234", "0.001234"), ("1e-5", "0.00001"), ("1e-6", "1e-6"),
            ("1e-7", "1e-7"), ("1.5e-7", "1.5e-7"), (".inf", ".inf"), ("-.Inf", "-.inf"), (".NaN", ".nan"),
            ("true", "true"), ("False", "false"), ("!!str 5", "5"), ("abc", "abc"), ("007", "007"),
        ],
    )  # fmt: skip
    def test_start_lines_scalar_to_text(self, read, written, text):
        assert read(f"start_lines: {written}") == {"start_lines": text}

    @pytest.mark.parametrize("written", ["", "~", "null", "''"])
    def test_start_lines_without_text(self, read, written):
        assert read(f"start_lines: {written}") == {}

    @pytest.mark.parametrize("written", ["[1, 2]", "{a: 1}", "!x y"])
    def test_start_lines_not_a_scalar_fails_at_the_enclosing_record(self, error, written):
        assert error(f"# c\nstart_lines: {written}") == "expected a string or an integer scalar at line 2 column 1"

    def test_start_lines_integer_beyond_64_bits(self, error):
        assert error("start_lines: 18446744073709551616") == (
            "start_lines: invalid type: integer `18446744073709551616` as u128, expected any YAML value"
            " at line 1 column 14"
        )

    def test_options_values_to_text(self, read):
        assert read("options: {a: 1, b: true, c: '', d: 1e20, e: x, a: 2}") == {
            "options": {"a": "2", "b": "true", "c": "", "d": "1e20", "e": "x"}
        }

    @pytest.mark.parametrize("written", ["~", "", "null"])
    def test_options_absent(self, read, written):
        assert read(f"options: {written}") == {}

    @pytest.mark.parametrize("value", ["~", "", "[1]", "{x: 1}", "!t x"])
    def test_options_value_without_text_fails_at_the_enclosing_record(self, error, value):
        assert error(f"# c\noptions:\n  a: {value}\n") == "option 'a' is not a scalar at line 2 column 1"

    def test_options_errors_of_the_nodes_themselves(self, error):
        assert error("options: {a: 18446744073709551616}") == (
            "options.a: invalid type: integer `18446744073709551616` as u128, expected any YAML value"
            " at line 1 column 14"
        )
        assert error("options: []") == "options: invalid type: sequence, expected a map at line 1 column 10"


class TestJsonValues:
    def test_values_by_kind_and_objects_in_key_order(self, testing):
        text = testing.load(
            "json:\n  m: {b: 1, a: [x, 2.5, ~, '', True, NULL, 0x10, 007, 1e999, -3, !!str 1, !!float 1,"
            " \"1\", !!binary aGk=]}\n  n: {1: a, true: b, ~: c, a: 1, a: 2}\n  o:\n"
        )
        got = json.loads(text)["json"]
        assert got == {
            "m": {"a": ["x", 2.5, None, "", True, None, 16, "007", "1e999", -3, "1", 1.0, "1", "aGk="], "b": 1},
            "n": {"1": "a", "a": 2, "true": "b", "~": "c"},
            "o": None,
        }
        assert text.index('"a": [') < text.index('"b": 1')

    @pytest.mark.parametrize("written", [".inf", "-.inf", ".nan", "+.INF"])
    def test_non_finite_floats_read_as_null(self, read, written):
        assert read(f"json: {{m: {written}}}") == {"json": {"m": None}}

    def test_integers_within_64_bits(self, testing):
        tree = testing.load_tree("json: {m: 18446744073709551615, n: -9223372036854775808}")
        assert tree.json == {"m": 2**64 - 1, "n": -(2**63)}

    @pytest.mark.parametrize(
        "text, message",
        [
            ("json: {m: 18446744073709551616}", "json.m: JSON number out of range at line 1 column 11"),
            ("json: {m: [1, -9223372036854775809]}", "json.m[1]: JSON number out of range at line 1 column 15"),
            ("json: {m: !custom x}", "json.m: invalid type: enum, expected any valid JSON value at line 1 column 11"),
            ("json: {m: [!c {}]}", "json.m[0]: invalid type: enum, expected any valid JSON value at line 1 column 12"),
            ("json: {m: {[a]: 1}}", "json.m.?: invalid type: sequence, expected a string key at line 1 column 12"),
            ("json: {m: {a: 1, [b]: 2}}", "json.m.?: invalid type: sequence, expected a string at line 1 column 18"),
            ("json: {m: !!int x}", 'json.m: invalid value: string "x", expected an integer at line 1 column 11'),
            ("json: {m: !!bool yes}", 'json.m: invalid value: string "yes", expected a boolean at line 1 column 11'),
            ("json: {m: !!float x}", 'json.m: invalid value: string "x", expected a float at line 1 column 11'),
            ("json: {m: !!null x}", 'json.m: invalid value: string "x", expected null at line 1 column 11'),
        ],
    )
    def test_errors_at_the_offending_node(self, error, text, message):
        assert error(text) == message


class TestLimits:
    @staticmethod
    def nested(depth):
        # The root mapping and `json` take the first two levels.
        return "json: {k: " + "[" * (depth - 2) + "]" * (depth - 2) + "}"

    def test_128_levels_read(self, testing):
        testing.load(self.nested(128))

    def test_129th_level_fails_at_its_start(self, error):
        assert error(self.nested(129)) == "recursion limit exceeded at line 1 column 137"

    def test_replayed_node_takes_levels_where_the_alias_stands(self, testing, error):
        anchored = "[" * 120 + "]" * 120
        testing.load(f"json:\n  a: &a {anchored}\n  b: [[[[[[*a]]]]]]\n")
        assert error(f"json:\n  a: &a {anchored}\n  b: [[[[[[[[*a]]]]]]]]\n") == (
            "recursion limit exceeded at line 2 column 127"
        )

    LAUGHS = (
        "{key}:\n"
        "  a: &a [x, x, x, x, x, x, x, x, x, x]\n"
        "  b: &b [*a, *a, *a, *a, *a, *a, *a, *a, *a, *a]\n"
        "  c: &c [*b, *b, *b, *b, *b, *b, *b, *b, *b, *b]\n"
    )
    MORE = "  d: &d [*c, *c, *c, *c, *c, *c, *c, *c, *c, *c]\n  e: [*d, *d, *d, *d, *d, *d, *d, *d, *d, *d]\n"

    def test_alias_replays_within_the_limit_read(self, testing):
        tree = testing.load_tree(self.LAUGHS.format(key="json"))
        assert len(tree.json["c"]) == 10 and tree.json["c"][9][9] == ["x"] * 10

    def test_exponential_alias_replays_fail(self, error):
        assert error(self.LAUGHS.format(key="json") + self.MORE) == "repetition limit exceeded"

    def test_skipped_values_are_neither_replayed_nor_nested(self, testing):
        assert json.loads(testing.load_lenient(self.LAUGHS.format(key="x") + self.MORE)) == {"labels": {}}
        # Levels past 128 are skipped (the document's own limit lies at 1000).
        deep = "[" * 999 + "]" * 999
        assert json.loads(testing.load_lenient(f"x: {deep}\nlabels: {{a: b}}")) == {"labels": {"a": "b"}}

    def test_unknown_anchor_inside_a_skipped_value_still_fails(self, testing):
        with pytest.raises(ValueError, match="^unknown anchor at line 2 column 9$"):
            testing.load_lenient("labels: {a: b}\nextra: [*nope]")

    def test_lenient_record_still_rejects_duplicates(self, testing):
        with pytest.raises(ValueError, match="^duplicate field `labels`$"):
            testing.load_lenient("labels: {}\nx: 1\nlabels: {}")


class TestInvisibleCharactersInErrors:
    """Wherever an error shows a text of the document, a character that is
    invisible, or could break or reorder the line, is shown escaped as
    \\u{...}; one character of each such Unicode category, and of the kinds
    that stay as they are. (Surrogates, category Cs, never reach a text.)"""

    @pytest.mark.parametrize(
        "char, shown",
        [
            ("\x01", "\\u{1}"),  # Cc
            ("\x7f", "\\u{7f}"),  # Cc
            ("\x85", "\\u{85}"),  # Cc
            ("\xad", "\\u{ad}"),  # Cf, soft hyphen
            ("\u2067", "\\u{2067}"),  # Cf, right-to-left isolate
            ("\U000e0001", "\\u{e0001}"),  # Cf, language tag
            ("\ue000", "\\u{e000}"),  # Co
            ("\U00100000", "\\u{100000}"),  # Co
            ("\ufdd0", "\\u{fdd0}"),  # Cn, noncharacter
            ("\uffff", "\\u{ffff}"),  # Cn, noncharacter
            ("\U0010ffff", "\\u{10ffff}"),  # Cn, noncharacter
            ("\u2028", "\\u{2028}"),  # Zl
            ("\u2029", "\\u{2029}"),  # Zp
            ("\xa0", "\\u{a0}"),  # Zs, no-break space
            ("\u3000", "\\u{3000}"),  # Zs, ideographic space
            ("a", "a"),  # Ll
            ("Ж", "Ж"),  # Lu
            ("中", "中"),  # Lo
            ("7", "7"),  # Nd
            ("٣", "٣"),  # Nd
            ("!", "!"),  # Po
            ("«", "«"),  # Pi
            ("€", "€"),  # Sc
            ("\U0001f600", "\U0001f600"),  # So
            ("e\u0301", "e\u0301"),  # Mn, combining acute accent
            (" ", " "),  # the plain space
        ],
    )
    @pytest.mark.parametrize(
        "source, message",
        [
            ("flag: {}", 'flag: invalid type: string "x{}y", expected a boolean at line 1 column 7'),
            ("linkage: {}", "invalid PackageLinkage value: x{}y"),
            ("linkage: [{}]", 'invalid PackageLinkage value: Sequence [String("x{}y")]'),
            ("linkage: {{{}: 1}}", 'invalid PackageLinkage value: Mapping {{"x{}y": Number(1)}}'),
            ("{}: 1", "unknown field `x{}y`, expected one of "),
        ],
    )
    def test_shown_escaped_or_as_is(self, error, char, shown, source, message):
        text = "".join(f"\\U{ord(c):08x}" for c in f"x{char}y")
        assert error(source.format(f'"{text}"')).startswith(message.format(shown))

    @pytest.mark.parametrize(
        "char, shown", [("\n", "\\n"), ("\r", "\\r"), ("\u2028", "\\u{2028}"), ("\x85", "\\u{85}"), ("é", "é")]
    )
    @pytest.mark.parametrize(
        "document, source, message, at",
        [
            # a key of a map in the path
            (VovArivaz, RESULT_HEAD + "labels: {K: [1]}", "labels.K: invalid type: sequence, expected a string", "[1]"),
            (RepositoryConfiguration, "analyzer: {package_managers: {K: {options: 5}}}",
             "analyzer.package_managers.K.options: invalid type: integer `5`, expected a map", "5}"),
            (RepositoryConfiguration, CURATION_HEAD + "{K: !x 1}}",
             "curations.packages[0].curations.declared_license_mapping.K: "
             "invalid type: enum, expected any valid JSON value", "!x"),
            # an option name
            (RepositoryConfiguration, "analyzer: {package_managers: {M: {options: {K: ~}}}}",
             "analyzer.package_managers.M: option 'K' is not a scalar", "{options"),
            # the names and ids of licence classifications
            (LicenseClassifications, "categories: [{name: K}, {name: K}]",
             "Field 'categories' is invalid: duplicate license category name: K", None),
            (LicenseClassifications, "categorizations: [{id: K}, {id: K}]",
             "Field 'categorizations' is invalid: duplicate license categorization id: K", None),
            (LicenseClassifications, "categorizations: [{id: K, categories: [K]}]",
             "Field 'categorizations' is invalid: categorization 'K' references unknown category 'K'", None),
        ],
    )
    def test_every_error_is_one_line(self, char, shown, document, source, message, at):
        # K stands for a key, name or id of the document holding the character.
        text = source.replace("K", f'"x\\U{ord(char):08x}y"')
        expected = message.replace("K", f"x{shown}y")
        if at is not None:
            expected += " at " + position_of(text, text.index(at))
        assert load_error(text, document) == expected

    def test_tags_and_the_usual_escapes(self, error):
        assert error("linkage: !a%E2%80%AEb 1") == (
            "invalid PackageLinkage value: TaggedValue { tag: !a\\u{202e}b, value: Number(1) }"
        )
        # Unquoted texts keep quotes and backslashes, and escape line breaks.
        assert error('linkage: "\\"\\\\\\n\\t\\0"') == 'invalid PackageLinkage value: "\\\\n\\t\\0'
        assert error('"a\\nb": 1').startswith("unknown field `a\\nb`, expected one of ")
