"""Threads: browsing one document from several threads at once gives one
tree, and documents loaded, converted or refused in parallel are each what
one thread alone makes of them."""
import sys
import threading

import pytest

from velmor.zod import LicenseClassifications, Object, RepositoryConfiguration, VovArivaz

THREADS = 8
SAMPLES = [
    (LicenseClassifications, "license-classifications.yml"),
    (RepositoryConfiguration, "repository-configuration.yml"),
    (VovArivaz, "result.yml"),
]


@pytest.fixture(autouse=True)
def eager_switching():
    """Threads hand over the interpreter as often as it allows, so that
    calls interleave everywhere they can."""
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1e-6)
    yield
    sys.setswitchinterval(interval)


def run_together(work, count=THREADS):
    """Runs work(i) in `count` threads released at once; their results in
    order, or the first exception raised in any of them."""
    barrier = threading.Barrier(count)
    results = [None] * count
    errors = []

    def body(i):
        try:
            barrier.wait()
            results[i] = work(i)
        except BaseException as e:  # noqa: BLE001 - handed to the test's thread
            errors.append(e)

    threads = [threading.Thread(target=body, args=(i,)) for i in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if errors:
        raise errors[0]
    return results


def nodes(node):
    """Every Object, list and dict of a tree, depth first."""
    if isinstance(node, (Object, dict)):
        children = node.values()
    elif isinstance(node, list):
        children = node
    else:
        return []
    return [node] + [found for child in children for found in nodes(child)]


# The ways of reaching a fresh document's tree first; each thread takes one.
FIRST_ACCESS = [
    lambda doc: doc.keys(),
    lambda doc: doc.items(),
    lambda doc: doc[next(iter(doc))],
    lambda doc: getattr(doc, next(iter(doc))),
    lambda doc: len(doc),
    lambda doc: repr(doc),
    lambda doc: dir(doc),
    lambda doc: doc.to_dict(),
]


def browse(doc, i):
    FIRST_ACCESS[i % len(FIRST_ACCESS)](doc)
    return [found for name in doc.keys() for found in nodes(doc[name])]


@pytest.mark.parametrize("cls, sample", SAMPLES)
def test_threads_browsing_one_fresh_document_share_its_tree(cls, sample, samples):
    text = (samples / sample).read_text()
    for _ in range(20):
        doc = cls.from_yaml_str(text)
        trees = run_together(lambda i: browse(doc, i))
        for tree in trees[1:]:
            assert len(tree) == len(trees[0])
            assert all(a is b for a, b in zip(tree, trees[0]))


@pytest.mark.parametrize("cls, sample", SAMPLES)
def test_threads_converting_one_document_agree(cls, sample, samples):
    doc = cls.from_yaml_str((samples / sample).read_text())
    expected = (doc.to_json(), doc.to_yaml(), doc.to_dict())
    root = Object(cls.__name__, dict(doc.items()))
    expected_object = (root.to_json(), root.to_yaml())
    for got in run_together(lambda i: (doc.to_json(), doc.to_yaml(), doc.to_dict())):
        assert got == expected
    for got in run_together(lambda i: (root.to_json(), root.to_yaml())):
        assert got == expected_object


def test_documents_loaded_in_parallel_are_independent_and_correct(samples):
    texts = [(cls, (samples / sample).read_text()) for cls, sample in SAMPLES]
    expected = [(cls.from_yaml_str(text).to_json(), cls.from_yaml_str(text).to_dict()) for cls, text in texts]

    def load_many(i):
        cls, text = texts[i % len(texts)]
        docs = [cls.from_yaml_str(text) for _ in range(30)]
        return [(doc.to_json(), doc.to_dict()) for doc in docs]

    for i, results in enumerate(run_together(load_many, count=3 * 4)):
        assert all(result == expected[i % len(texts)] for result in results)
        assert results[0][1] is not results[1][1]


def test_errors_raised_in_parallel_keep_their_own_text():
    cases = [
        (LicenseClassifications, "categories: [{name: a}, {name: a}]",
         "Field 'categories' is invalid: duplicate license category name: a"),
        (LicenseClassifications, "categories:\n  - description: x\n",
         "categories[0]: missing field `name` at line 2 column 5"),
        (VovArivaz, "labels: {a: b}\n", "missing field `repository`"),
        (RepositoryConfiguration, "excludes: [", None),
    ]
    alone = []
    for cls, text, message in cases:
        with pytest.raises(ValueError) as info:
            cls.from_yaml_str(text)
        assert message is None or str(info.value) == message
        alone.append(str(info.value))

    def refuse(i):
        cls, text, _ = cases[i % len(cases)]
        messages = []
        for _ in range(50):
            with pytest.raises(ValueError) as info:
                cls.from_yaml_str(text)
            messages.append(str(info.value))
        return messages

    for i, messages in enumerate(run_together(refuse)):
        assert set(messages) == {alone[i % len(cases)]}


def classifications(count, tag):
    """A licence classifications text with `count` categories and as many
    categorisations, non-ASCII text among them."""
    categories = "".join(f'  - name: {tag}-{i}\n    description: "Category {i} – {tag}"\n' for i in range(count))
    categorizations = "".join(
        f"  - id: L-{i}\n    categories: [{tag}-{i}, {tag}-{(i + 1) % count}]\n" for i in range(count)
    )
    return "categories:\n" + categories + "categorizations:\n" + categorizations


def test_two_threads_loading_large_documents_get_what_one_thread_gets():
    # Loading parses without the interpreter lock: the two loads overlap.
    texts = [classifications(4000, "a"), classifications(3000, "b")]
    alone = [LicenseClassifications.from_yaml_str(text).to_json() for text in texts]
    for _ in range(3):
        assert run_together(lambda i: LicenseClassifications.from_yaml_str(texts[i]).to_json(), count=2) == alone
