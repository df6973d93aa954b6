"""Reading through the YAML front end's fast path, which yields libyaml's own
events for the YAML it takes and hands the document over to libyaml where
it meets anything else: the same documents, errors and positions either way.
(The suite also runs with VELMOR_YAML_FAST_PATH=off, on libyaml alone; the
fuzz target fuzz/fast_path.cpp compares the two event by event.)"""
import pytest

from conftest import load, load_error

MANY = "categories:\n" + "".join(f"  - name: c{i}\n" for i in range(300))
UNKNOWN = "unknown field `bogus`, expected `name` or `description`"


@pytest.mark.parametrize(
    "text, message",
    [
        # columns count characters, not bytes, after multi-byte characters in
        # each kind of scalar, also on the continuation lines of folded ones
        ("categories: [{name: é€😀, description: 'ü''ß', bogus: 1}]", f"categories[0]: {UNKNOWN} at line 1 column 47"),
        ('{categories: [{name: "é\\u00e9😀", bogus: 1}]}', f"categories[0]: {UNKNOWN} at line 1 column 34"),
        ('categories: [{description: "é\n  ü€ ß", name: a, bogus: 1}]', f"categories[0]: {UNKNOWN} at line 2 column 19"),
        ("categories: [{description: é ü\n  ß, name: x, bogus: 1}]", f"categories[0]: {UNKNOWN} at line 2 column 15"),
        (
            "categorizations:\n- id: é😀\n  categories: [é, ü, {a: ß}]",
            "categorizations[0].categories[2]: invalid type: map, expected a string at line 3 column 22",
        ),
        ("categories: []\nkëy: 1", "unknown field `këy`, expected `categories` or `categorizations` at line 2 column 1"),
        (
            "categories:\n  - name: |\n      é€😀\n      ü\n    description: ö\n    bogus: 1\n",
            f"categories[0]: {UNKNOWN} at line 6 column 5",
        ),
        ("categories:\r\n  - name: é\r\n    bogus: 1\r\n", f"categories[0]: {UNKNOWN} at line 3 column 5"),
    ],
)
def test_error_positions_after_multibyte_characters(text, message):
    assert load_error(text) == message


class TestHandOver:
    """What the fast path does not take, met after it has yielded much of the
    document: the document reads as libyaml reads it, from a fresh start."""

    def test_alias_late_in_the_document(self):
        doc = load(MANY + "categorizations:\n  - id: x\n    categories: &cs [c0, c1]\n  - id: y\n    categories: *cs\n")
        # Nothing of the first, abandoned reading is left in the document.
        assert len(doc.categories) == 300
        assert doc.categorizations[1].categories == ["c0", "c1"]

    def test_tag_late_in_the_document(self):
        doc = load(MANY + "  - name: !!str 5\n")
        assert [c.name for c in doc.categories][-2:] == ["c299", "5"]

    def test_explicit_key(self):
        assert load_error("categories: []\n? bogus\n") == (
            "unknown field `bogus`, expected `categories` or `categorizations` at line 2 column 3"
        )

    @pytest.mark.parametrize(
        "end, message",
        [
            (
                '  - name: "unterminated\n',
                "found unexpected end of stream at line 303 column 1, while scanning a quoted scalar at line 302 column 11",
            ),
            ('  - name: ok\n    description: "a\x01"\n', "control characters are not allowed at position 4434"),
            (
                "  - name: x\n\t- name: y\n",
                "found a tab character that violates indentation at line 303 column 1,"
                " while scanning a plain scalar at line 302 column 11",
            ),
        ],
    )
    def test_parser_error_late_in_the_document(self, end, message):
        assert load_error(MANY + end) == message

    def test_reading_error_before_what_the_fast_path_does_not_take(self):
        assert load_error(MANY + "  - name: c\n    bogus: *x\n") == f"categories[300]: {UNKNOWN} at line 303 column 5"

    @pytest.mark.parametrize("second", ["--- !x {}\n", "--- &a {}\n", "%YAML 1.1\n--- {}\n"])
    def test_second_document_the_fast_path_does_not_take(self, second):
        assert load_error("categories: []\n" + second) == (
            "deserializing from YAML containing more than one document is not supported"
        )
