"""The YAML front end as seen through the licence classifications document:
empty and multiple documents, parser errors, the record reading rules,
paths and positions of errors, and aliases."""
import pytest

from conftest import load, load_error

EMPTY = {"categories": [], "categorizations": []}


@pytest.mark.parametrize(
    "text",
    ["", "# only a comment\n", "\n \n\n", "---", "---\n", "# c\n---\n", "---\n...\n", "{}", "categories: []\n...\n"],
)
def test_input_without_content_reads_as_empty_root(text):
    assert load(text).to_dict() == EMPTY


@pytest.mark.parametrize(
    "text",
    [
        "categories: []\n---\ncategorizations: []\n",
        "categories: []\n---\n",  # an empty second document counts too
        "--- {}\n--- {}",
        "categories: [{name: a}]\n---\n[",  # its content is never parsed
    ],
)
def test_second_document_is_refused(text):
    assert load_error(text) == "deserializing from YAML containing more than one document is not supported"


def test_first_document_error_wins_over_second_document():
    assert load_error("bogus: 1\n---\n{}\n") == "unknown field `bogus`, expected `categories` or `categorizations`"


@pytest.mark.parametrize(
    "text, message",
    [
        # problem and context at different places
        (
            "categories: [{name: a}, {name: b\n",
            "did not find expected ',' or '}' at line 2 column 1, while parsing a flow mapping at line 1 column 25",
        ),
        (
            'categories:\n  - name: "a\n',
            "found unexpected end of stream at line 3 column 1, while scanning a quoted scalar at line 2 column 11",
        ),
        # the context at line 1 column 1 is not positioned
        (
            "categories: [{name: a}]\n  bad",
            "did not find expected key at line 2 column 3, while parsing a block mapping",
        ),
        # neither position is shown at line 1 column 1 with offset 0
        ("...", "did not find expected node content, while parsing a block node"),
        # a reader error has only a byte offset
        ("categories: \x01", "control characters are not allowed at position 12"),
        ("\ufeffcategories: \x01", "control characters are not allowed at position 15"),
    ],
)
def test_parser_errors_show_libyaml_texts_with_positions(text, message):
    assert load_error(text) == message


def test_columns_count_characters_and_offsets_count_bytes():
    assert load_error("categories: [{name: é€\U0001f600, bogus: 1}]") == (
        "categories[0]: unknown field `bogus`, expected `name` or `description` at line 1 column 26"
    )
    assert load_error('categories: [{name: "\U0001f600\x01"}]') == "control characters are not allowed at position 25"


def test_parser_error_is_met_only_where_reading_reaches_it():
    # Reading fails at the first element before it reaches the broken end.
    assert load_error("categories: [a, b\n") == (
        'categories[0]: invalid type: string "a", expected struct LicenseCategory at line 1 column 14'
    )
    # After a complete first key the stored error is what reading meets.
    assert load_error("categories: [{name: a}]\nb: [").startswith("unknown field `b`")


@pytest.mark.parametrize(
    "text, message",
    [
        ("- a", "invalid type: sequence, expected struct LicenseClassifications"),
        ("hello", 'invalid type: string "hello", expected struct LicenseClassifications'),
        ("~", "invalid type: unit value, expected struct LicenseClassifications"),
        ("null", "invalid type: unit value, expected struct LicenseClassifications"),
        ("categories: ~", "categories: invalid type: unit value, expected a sequence at line 1 column 13"),
        ("categories: !!null ~", "categories: invalid type: unit value, expected a sequence at line 1 column 13"),
        ("categories: {}", "categories: invalid type: map, expected a sequence at line 1 column 13"),
        ("categories: ''", 'categories: invalid type: string "", expected a sequence at line 1 column 13'),
        ("categories: 5", "categories: invalid type: integer `5`, expected a sequence at line 1 column 13"),
        (
            "categories: [~]",
            "categories[0]: invalid type: unit value, expected struct LicenseCategory at line 1 column 14",
        ),
        (
            "categories: [[a]]",
            "categories[0]: invalid type: sequence, expected struct LicenseCategory at line 1 column 14",
        ),
        (
            "categorizations: [true]",
            "categorizations[0]: invalid type: boolean `true`, expected struct LicenseCategorization"
            " at line 1 column 19",
        ),
        (
            "categories: [{name: [a]}]",
            "categories[0].name: invalid type: sequence, expected a string at line 1 column 21",
        ),
        (
            "categories:\n  - name: {a: b}\n",
            "categories[0].name: invalid type: map, expected a string at line 2 column 11",
        ),
        (
            "categories: [{name: a}]\ncategorizations: [{id: x, categories: [a, [b]]}]",
            "categorizations[0].categories[1]: invalid type: sequence, expected a string at line 2 column 43",
        ),
    ],
)
def test_wrong_kind_of_node_is_reported_at_the_node(text, message):
    assert load_error(text) == message


@pytest.mark.parametrize(
    "written, read",
    [
        ("0x1F", "0x1F"),
        ("~", "~"),
        ("null", "null"),
        ("true", "true"),
        ("1.50", "1.50"),
        ("007", "007"),
        ("''", ""),
        ("!!int x", "x"),
        ("!!str 1", "1"),
        ('"a\\tb"', "a\tb"),
        ("'it''s'", "it's"),
    ],
)
def test_text_field_takes_any_scalar_as_written(written, read):
    doc = load(f"categories: [{{name: {written}}}]")
    assert doc.categories[0].name == read


def test_text_field_takes_empty_value_and_block_scalars():
    doc = load("categories:\n  - name:\n  - name: |\n      l1\n      l2\n  - name: >-\n      f1\n      f2\n")
    assert [c.name for c in doc.categories] == ["", "l1\nl2\n", "f1 f2"]


@pytest.mark.parametrize(
    "text, message",
    [
        # a duplicate is reported at the start of the record's mapping
        ("categories:\n  - name: a\n    name: b\n", "categories[0]: duplicate field `name` at line 2 column 5"),
        ("categories: [{name: a, name: b}]", "categories[0]: duplicate field `name` at line 1 column 14"),
        # also when both values are null, and at the root
        ("categories:\ncategories:\n", "duplicate field `categories`"),
        ("categories: []\n'categories': []\n", "duplicate field `categories`"),
        # an unknown key at the key itself, with the record's path
        (
            "categories:\n  - name: a\n    extra: 1\n",
            "categories[0]: unknown field `extra`, expected `name` or `description` at line 3 column 5",
        ),
        ("Categories: []", "unknown field `Categories`, expected `categories` or `categorizations`"),
        ("'categories ': []", "unknown field `categories `, expected `categories` or `categorizations`"),
        # the first unknown key in document order, before any missing key
        (
            "categories: [{description: x, bogus: 1, zzz: 2}]",
            "categories[0]: unknown field `bogus`, expected `name` or `description` at line 1 column 31",
        ),
        # a missing key at the start of the record's mapping
        ("categories:\n  - description: x\n", "categories[0]: missing field `name` at line 2 column 5"),
        ("categorizations: [{categories: []}]", "categorizations[0]: missing field `id` at line 1 column 19"),
        # an empty element is an empty record, positioned at that value
        ("categories:\n  -\n", "categories[0]: missing field `name` at line 2 column 4"),
        # a key that is not a scalar
        ("? [a]\n: 1\n", "invalid type: sequence, expected field identifier at line 1 column 3"),
        (
            "categories: [{[a]: 1}]",
            "categories[0]: invalid type: sequence, expected field identifier at line 1 column 15",
        ),
        (
            "categories: [{{a: b}: 1}]",
            "categories[0]: invalid type: map, expected field identifier at line 1 column 15",
        ),
    ],
)
def test_record_key_errors(text, message):
    assert load_error(text) == message


def test_value_error_is_reported_before_a_missing_key():
    assert load_error("categories: [{description: [x]}]") == (
        "categories[0].description: invalid type: sequence, expected a string at line 1 column 28"
    )


def test_quoted_keys_match_like_plain_ones():
    doc = load("\"categories\": [{'name': a, \"description\": d}]")
    assert doc.categories[0].to_dict() == {"name": "a", "description": "d"}


class TestAliases:
    def test_alias_replays_the_anchored_node(self):
        doc = load(
            "categories: [{name: &n a}, {name: b, description: *n}]\n"
            "categorizations: [{id: x, categories: &c [a, b]}, {id: y, categories: *c}]"
        )
        assert doc.categories[1].description == "a"
        assert sorted(doc.categorizations[1].categories) == ["a", "b"]

    def test_alias_denotes_the_latest_definition_of_its_anchor(self):
        doc = load("categories: [{name: &n a}, {name: &n b}]\ncategorizations: [{id: x, categories: [*n]}]")
        assert doc.categorizations[0].categories == ["b"]

    def test_alias_as_key_is_followed(self):
        doc = load("categories: [{&k name: a}, {*k : b}]")
        assert [c.name for c in doc.categories] == ["a", "b"]

    def test_error_in_replayed_node_has_alias_path_and_anchored_position(self):
        assert load_error("categories: [&c {name: a}]\ncategorizations: [*c]") == (
            "categorizations[0]: unknown field `name`, expected `id` or `categories` at line 1 column 18"
        )

    def test_unknown_anchor(self):
        assert load_error("categories: *y") == "unknown anchor at line 1 column 13"
        assert load_error("categories:\n  - name: a\n  - *nope\n") == "unknown anchor at line 3 column 5"

    def test_earlier_reading_error_wins_over_unknown_anchor(self):
        assert load_error("bogus: 1\ncategories: *y") == (
            "unknown field `bogus`, expected `categories` or `categorizations`"
        )
