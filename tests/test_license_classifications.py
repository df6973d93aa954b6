"""The licence classifications document: its records and its validation."""
import pytest

from conftest import load, load_error


def categories(*names):
    return "categories: [" + ", ".join(f"{{name: {n}}}" for n in names) + "]\n"


def test_sample_document(samples):
    doc = load((samples / "license-classifications.yml").read_text())
    assert [c.name for c in doc.categories] == [
        "permissive", "copyleft", "copyleft-limited", "public-domain", "include-in-notice-file"
    ]  # fmt: skip
    assert doc.categories[3].description == ""
    assert sorted(doc.categorizations[0].categories) == ["include-in-notice-file", "permissive"]
    assert doc.categorizations[-1].to_dict() == {"id": "LicenseRef-proprietary", "categories": []}


def test_texts_are_kept_as_written():
    doc = load("categories: [{name: ' A ', description: 0x1F}]\ncategorizations: [{id: 'MIT OR Apache-2.0'}]")
    assert doc.categories[0].to_dict() == {"name": " A ", "description": "0x1F"}
    assert doc.categorizations[0].id == "MIT OR Apache-2.0"


def test_repeated_category_in_a_categorization_is_held_once():
    doc = load(categories("a") + "categorizations: [{id: x, categories: [a, a, 'a']}]")
    assert doc.categorizations[0].categories == ["a"]
    assert doc.to_yaml().endswith("categorizations:\n- id: x\n  categories:\n  - a\n")


@pytest.mark.parametrize(
    "text",
    [
        "{}",
        categories("a") + "categorizations: [{id: x}, {id: y, categories: []}, {id: z, categories: }]",
        categories("A", "a") + "categorizations: [{id: x, categories: [A, a]}]",
        categories("''") + "categorizations: [{id: x, categories: ['']}]",
        "categories: [{name: a, description: d}, {name: b, description: d}]",
        "categorizations: [{id: ''}, {id: ' '}]",
    ],
)
def test_valid_documents(text):
    load(text)


@pytest.mark.parametrize(
    "text, field, message",
    [
        (
            "categories: [{name: a, description: x}, {name: a, description: y}]",
            "categories",
            "duplicate license category name: a",
        ),
        ("categories: [{name: ''}, {name: ''}]", "categories", "duplicate license category name: "),
        (categories("b", "a", "b", "a"), "categories", "duplicate license category name: b"),
        ("categorizations: [{id: x}, {id: y}, {id: x}]", "categorizations", "duplicate license categorization id: x"),
        # the category check runs first
        (categories("a", "a") + "categorizations: [{id: x}, {id: x}]", "categories",
         "duplicate license category name: a"),
        # the id check runs over all categorizations before any category is looked up
        (
            categories("a") + "categorizations: [{id: x, categories: [nope]}, {id: x}]",
            "categorizations",
            "duplicate license categorization id: x",
        ),
        (
            categories("a") + "categorizations: [{id: x, categories: [a]}, {id: y, categories: [a, B]}]",
            "categorizations",
            "categorization 'y' references unknown category 'B'",
        ),
        (
            "categorizations: [{id: MIT, categories: [permissive]}]",
            "categorizations",
            "categorization 'MIT' references unknown category 'permissive'",
        ),
        (
            categories("A") + "categorizations: [{id: x, categories: [a]}]",
            "categorizations",
            "categorization 'x' references unknown category 'a'",
        ),
    ],
)  # fmt: skip
def test_validation_failures(text, field, message):
    assert load_error(text) == f"Field '{field}' is invalid: {message}"


def test_one_of_several_unknown_categories_is_reported():
    message = load_error(categories("a") + "categorizations: [{id: x, categories: [a, p, q]}]")
    assert message in (
        "Field 'categorizations' is invalid: categorization 'x' references unknown category 'p'",
        "Field 'categorizations' is invalid: categorization 'x' references unknown category 'q'",
    )


@pytest.mark.parametrize(
    "text, message",
    [
        ("categorisations: []", "unknown field `categorisations`, expected `categories` or `categorizations`"),
        ("categories: [{name: a, desc: x}]",
         "categories[0]: unknown field `desc`, expected `name` or `description` at line 1 column 24"),
        ("categorizations: [{id: a, category: x}]",
         "categorizations[0]: unknown field `category`, expected `id` or `categories` at line 1 column 27"),
        ("categories: [{description: x}]", "categories[0]: missing field `name` at line 1 column 14"),
        ("categorizations:\n  -\n", "categorizations[0]: missing field `id` at line 2 column 4"),
        # reading errors stop loading before validation
        ("categories: [{name: a}, {name: a}]\nbogus: 1",
         "unknown field `bogus`, expected `categories` or `categorizations` at line 2 column 1"),
    ],
)  # fmt: skip
def test_reading_errors(text, message):
    assert load_error(text) == message
