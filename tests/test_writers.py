"""The text of the JSON writer and the YAML writer, driven by a document's
own `to_json` and `to_yaml` (declaration order, no tree involved)."""
import json

import pytest

from conftest import load
from velmor.zod import Object, RepositoryConfiguration

EXAMPLE = "categories: [{name: a}, {name: b, description: B}]\ncategorizations: [{id: x, categories: [a]}]"


def test_empty_document():
    doc = load("{}")
    assert doc.to_json() == '{\n  "categories": [],\n  "categorizations": []\n}'
    assert doc.to_yaml() == "categories: []\ncategorizations: []\n"


def test_nested_layout_in_declaration_order():
    doc = load(EXAMPLE)
    assert doc.to_json() == (
        "{\n"
        '  "categories": [\n'
        "    {\n"
        '      "name": "a",\n'
        '      "description": ""\n'
        "    },\n"
        "    {\n"
        '      "name": "b",\n'
        '      "description": "B"\n'
        "    }\n"
        "  ],\n"
        '  "categorizations": [\n'
        "    {\n"
        '      "id": "x",\n'
        '      "categories": [\n'
        '        "a"\n'
        "      ]\n"
        "    }\n"
        "  ]\n"
        "}"
    )
    assert doc.to_yaml() == (
        "categories:\n"
        "- name: a\n"
        "  description: ''\n"
        "- name: b\n"
        "  description: B\n"
        "categorizations:\n"
        "- id: x\n"
        "  categories:\n"
        "  - a\n"
    )


def test_writing_does_not_depend_on_the_tree():
    doc = load(EXAMPLE)
    before = doc.to_json(), doc.to_yaml()
    doc.keys()
    assert (doc.to_json(), doc.to_yaml()) == before


# Texts that read back as something else when written plain are quoted.
YAML_TEXTS = [
    ("", "''"),
    ("true", "'true'"),
    ("True", "'True'"),
    ("FALSE", "'FALSE'"),
    ("null", "'null'"),
    ("Null", "'Null'"),
    ("~", "'~'"),
    ("123", "'123'"),
    ("-5", "'-5'"),
    ("+5", "'+5'"),
    ("0x1F", "'0x1F'"),
    ("0o17", "'0o17'"),
    ("0b11", "'0b11'"),
    ("18446744073709551616", "'18446744073709551616'"),
    ("1e3", "'1e3'"),
    ("1.5", "'1.5'"),
    ("5.", "'5.'"),
    (".5", "'.5'"),
    (".inf", "'.inf'"),
    ("-.inf", "'-.inf'"),
    (".NaN", "'.NaN'"),
    ("007", "'007'"),
    ("-007", "'-007'"),
    ("+0123", "'+0123'"),
    # texts to the front end, so plain
    ("abc", "abc"),
    ("yes", "yes"),
    ("inf", "inf"),
    ("0X1F", "0X1F"),
    ("1_000", "1_000"),
    ("1e999", "1e999"),
    ("é", "é"),
    # libyaml's own rules
    ("x: y", "'x: y'"),
    ("- a", "'- a'"),
    ("#c", "'#c'"),
    (" lead", "' lead'"),
    ("trail ", "'trail '"),
    ("a\tb", '"a\\tb"'),
    ("a\x01b", '"a\\x01b"'),
]


@pytest.mark.parametrize("text, written", YAML_TEXTS)
def test_yaml_scalar_quoting_and_round_trip(text, written):
    doc = load(f"categories: [{{name: {json.dumps(text)}}}]")
    yaml = doc.to_yaml()
    assert yaml.startswith(f"categories:\n- name: {written}\n  description: ''\n")
    assert load(yaml).to_dict() == doc.to_dict()


@pytest.mark.parametrize(
    "text",
    [
        "+.inf", "-.Inf", ".NAN", "1E5", "1.5E+3", "+1.5", "-.5", "1e+5", "-1e5", "0.", "0", "-0", "+0", "00",
        "9223372036854775808", "-9223372036854775809", "340282366920938463463374607431768211456",
        "1" + "0" * 400, "1.0e400", "e5", "1e", ".e5", "5e", ".", "+", "-", "--", "---", "...", "?", ":", "a:b",
        "a: b", "[x]", "{x}", "*a", "&a", "!a", "%a", "@a", "`a", "|", ">", "'", '"', "a#b", "a #b", "0x", "0xG",
        "0b2", "0o8", "+0x1F", "-0b1", "+0o7", "0o1_7", "tRUE", "NuLL", "null ", " null", "~~", "y", "NO", "off",
        "<<", "=", "\u2028", "a\x85b", "\ufeffa", "a\x7f", "tab\t", "x\r\ny", "\r", "a\n b", "  ", "\t", "é\n",
        "#", "- ", "? a", "a\\b", "١",
    ],
)  # fmt: skip
def test_yaml_text_reads_back_unchanged(text):
    doc = load(f"categories: [{{name: {json.dumps(text)}}}]")
    assert doc.categories[0].name == text
    assert load(doc.to_yaml()).categories[0].name == text


@pytest.mark.parametrize(
    "text, written",
    [
        ("a\nb", "|-\n    a\n    b"),
        ("a\n", "|\n    a"),
        ("a\n\n", "|+\n    a\n"),
        ("\n", "|2+\n"),
        (" a\nb", "|2-\n     a\n    b"),
        ("a \nb", '"a \\nb"'),
    ],
)
def test_yaml_multiline_text(text, written):
    doc = load(f"categories: [{{name: x, description: {json.dumps(text)}}}]")
    yaml = doc.to_yaml()
    assert yaml.startswith(f"categories:\n- name: x\n  description: {written}\ncategorizations: []\n")
    assert load(yaml).categories[0].description == text


def test_json_string_escapes():
    text = 'q"b\\s/\x01\x08\x0c\t\n\r\x7fé\x1f\U0001f600'
    doc = load('categories: [{name: "q\\"b\\\\s/\\x01\\b\\f\\t\\n\\r\\x7fé\\x1f\\U0001f600"}]')
    assert doc.categories[0].name == text
    assert '"name": "q\\"b\\\\s/\\u0001\\b\\f\\t\\n\\r\\u007fé\\u001f\U0001f600"' in doc.to_json()
    assert json.loads(doc.to_json())["categories"][0]["name"] == text


# Valid in JSON, but refused by the YAML reader or read by it as a line
# break: escaped so that the JSON output reads back as the same text. Their
# neighbours in UTF-8 stay as they are.
@pytest.mark.parametrize(
    "char, written",
    [
        ("\x7f", "\\u007f"),
        ("\x80", "\\u0080"),
        ("\x85", "\\u0085"),
        ("\x9f", "\\u009f"),
        ("\u2028", "\\u2028"),
        ("\u2029", "\\u2029"),
        ("\ufffe", "\\ufffe"),
        ("\uffff", "\\uffff"),
        ("\xa0", "\xa0"),
        ("\u2027", "\u2027"),
        ("\u202a", "\u202a"),
        ("\u2068", "\u2068"),
        ("\ufffd", "\ufffd"),
        ("\uffbe", "\uffbe"),
        ("\ufeff", "\ufeff"),
        ("\U0010ffff", "\U0010ffff"),
    ],
)
@pytest.mark.parametrize("before, after", [("", "b"), ("a", ""), ("x" * 14, ""), ("x" * 15, ""), ("x" * 13, "é" * 8),
                                           ("x" * 14, "é" * 8), ("x" * 15, "é" * 8), ("x" * 16, "é" * 8),
                                           ("x" * 29, "é" * 8), ("", "")])  # fmt: skip
def test_json_output_reads_back(char, written, before, after):
    # Texts are scanned in blocks of 16 bytes: a character at an offset
    # near their ends straddles two blocks, or ends the text.
    text = f"{before}{char}{after}" if before or after else char * 40
    escaped = "".join(c if " " <= c < "\x7f" and c not in '"\\' else f"\\U{ord(c):08x}" for c in text)
    source = f'excludes: {{paths: [{{pattern: "{escaped}", reason: OTHER}}]}}'
    doc = RepositoryConfiguration.from_yaml_str(source)
    assert doc.excludes.paths[0].pattern == text
    out = doc.to_json()
    assert json.dumps(text, ensure_ascii=False).replace(char, written) in out
    assert json.loads(out)["excludes"]["paths"][0]["pattern"] == text
    again = RepositoryConfiguration.from_yaml_str(out)
    assert again.excludes.paths[0].pattern == text
    assert again.to_json() == out
    tree = Object("T", {text: text}).to_json()
    assert json.loads(tree) == {text: text}
    assert written in tree


class TestNumbersAndKeys:
    """Field kinds the public documents do not hold yet."""

    @pytest.mark.parametrize(
        "value, in_json, in_yaml",
        [
            ("5.0", "5.0", "5.0"),
            ("100.0", "100.0", "100.0"),
            ("0.1", "0.1", "0.1"),
            ("123.456", "123.456", "123.456"),
            ("-0.0", "-0.0", "-0.0"),
            ("1e15", "1000000000000000.0", "1000000000000000.0"),
            ("1e16", "1e+16", "1e16"),
            ("1.5e16", "1.5e+16", "1.5e16"),
            ("1e100", "1e+100", "1e100"),
            ("12345678901234567890.0", "1.2345678901234567e+19", "1.2345678901234567e19"),
            ("0.00001", "0.00001", "0.00001"),
            ("0.000001", "1e-6", "1e-6"),
            ("2.5e-7", "2.5e-7", "2.5e-7"),
            (".nan", "null", ".nan"),
            (".inf", "null", ".inf"),
            ("-.inf", "null", "-.inf"),
        ],
    )
    def test_floats(self, testing, value, in_json, in_yaml):
        assert f'\n  "f64": {in_json},\n' in testing.load(f"f64: {value}")
        assert f"\nf64: {in_yaml}\n" in testing.load_yaml(f"f64: {value}")

    def test_integers_booleans_and_null(self, testing):
        text = "i32: -2147483648\ni64: 9223372036854775807\nflag: true\njson: {u: 18446744073709551615, n: ~}"
        out = testing.load(text)
        for line in ['"i32": -2147483648,', '"i64": 9223372036854775807,', '"flag": true,', '"opt_text": null,',
                     '"u": 18446744073709551615']:  # fmt: skip
            assert line in out
        out = testing.load_yaml(text)
        for line in ["i32: -2147483648\n", "i64: 9223372036854775807\n", "flag: true\n", "opt_text: null\n",
                     "  u: 18446744073709551615\n", "  n: null\n"]:  # fmt: skip
            assert line in out

    def test_long_and_multiline_keys_take_the_explicit_form(self, testing):
        k128, k129 = "k" * 128, "k" * 129
        out = testing.load_yaml(f"labels:\n  {k128}: a\n  {k129}: b\n  \"x\\ny\": c\n  '': d\n")
        assert f"labels:\n  {k128}: a\n  ? {k129}\n  : b\n  ? |-\n    x\n    y\n  : c\n  '': d\n" in out

    def test_keys_are_escaped_and_quoted_like_values(self, testing):
        text = 'labels: {"q\\"\\x01": v, "true": "1", "": "~", "0x1F": a b}'
        assert '"labels": {\n    "q\\"\\u0001": "v",\n    "true": "1",\n    "": "~",\n    "0x1F": "a b"\n  },' in (
            testing.load(text)
        )
        assert "labels:\n  \"q\\\"\\x01\": v\n  'true': '1'\n  '': '~'\n  '0x1F': a b\n" in testing.load_yaml(text)

    def test_nested_collections_and_empty_ones(self, testing):
        out = testing.load_yaml("json: {e: {}, f: [], g: [[1, {h: 2, i: 3}]]}\nitem_map: {a: {key: k}}")
        assert "item_map:\n  a:\n    key: k\n    value: 0\n" in out
        assert out.endswith("json:\n  e: {}\n  f: []\n  g:\n  - - 1\n    - h: 2\n      i: 3\n")
        assert '"json": {\n    "e": {},\n    "f": [],\n    "g": [\n      [\n        1\n      ]\n    ]\n  }\n}' in testing.load(
            "json: {e: {}, f: [], g: [[1]]}"
        )

    def test_identifiers_and_enumerations_are_written_as_text(self, testing):
        text = "id: a:b:c:d\nby_id: {x:y:z:w: v}\nlevels: [2]\nlinkage: 3"
        assert json.loads(testing.load(text)) | {} == json.loads(testing.load("")) | {
            "id": "a:b:c:d", "by_id": {"x:y:z:w": "v"}, "levels": ["WARNING"], "linkage": "PROJECT_DYNAMIC"
        }  # fmt: skip
        out = testing.load_yaml(text)
        assert "id: a:b:c:d\n" in out and "by_id:\n  x:y:z:w: v\n" in out and "levels:\n- WARNING\n" in out

    def test_yaml_output_reads_back_to_the_same_value(self, testing):
        text = (
            "text: '0x1F'\nflag: true\ni32: -7\nf64: 1e16\nopt_text: 'null'\nitems: [{key: '007', value: 3}]\n"
            "labels: {'': '~', 'true': '1.5'}\njson: {a: [1, -2.5, 'x', ~, true], b: {c: '.inf'}}\n"
            "start_lines: '12'\noptions: {k: ''}\nid: ':::'\nlevels: [ERROR]\n"
        )
        first = testing.load(text)
        assert testing.load(testing.load_yaml(text)) == first


@pytest.mark.parametrize(
    "text", ["plain", "é", "é" * 40, "\u20ac", "é\u20ac", "\U0001f600", "x" * 40 + "\U0001f600", "\xff\u0100"]
)
def test_written_text_is_a_str_like_any_other(text):
    # Each output is made at the width of its widest character: it equals
    # the same text decoded by Python (a str of another width would not).
    doc = RepositoryConfiguration.from_yaml_str(f'excludes: {{paths: [{{pattern: "{text}", reason: OTHER}}]}}')
    tree = Object("T", {"pattern": text})
    assert text in doc.to_json() and text in tree.to_json()
    for out in (doc.to_json(), doc.to_yaml(), tree.to_json(), tree.to_yaml()):
        assert out == out.encode().decode()


@pytest.mark.parametrize("text", ["é\u20ac\U0001f600 " * 3, "é\u20ac\U0001f600 " * 40000])
def test_json_of_an_ascii_text_and_of_a_non_ascii_one_agree(text):
    # A document read from ASCII text (escapes in double quotes) and one read
    # from the characters themselves are written along different ways; the
    # longer text spans many of the pieces a long output is written in.
    escaped = "".join(c if c < "\x7f" else f"\\U{ord(c):08x}" for c in text)
    docs = [
        RepositoryConfiguration.from_yaml_str(f'excludes: {{paths: [{{pattern: "{t}", reason: OTHER}}]}}')
        for t in (escaped, text)
    ]
    assert docs[0].to_json() == docs[1].to_json()
    assert json.loads(docs[1].to_json())["excludes"]["paths"][0]["pattern"] == text
