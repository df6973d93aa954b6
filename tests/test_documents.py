"""The document classes: loading from text and files, their argument and
file errors, the lazily built tree and the access it answers."""
import gc
import os
import pathlib
import signal
import time

import pytest

import velmor.zod as zod
from conftest import UNDER_SANITIZER, load, python_child, run_python
from velmor.zod import LicenseClassifications, Object, RepositoryConfiguration, VovArivaz

DOCUMENT_CLASSES = [LicenseClassifications, RepositoryConfiguration, VovArivaz]
EXAMPLE = "categories: [{name: a, description: A}]\ncategorizations: [{id: x, categories: [a]}]\n"


def notes(info):
    return getattr(info.value, "__notes__", [])


class TestArguments:
    @pytest.mark.parametrize("cls", DOCUMENT_CLASSES)
    @pytest.mark.parametrize("method, param", [("from_yaml_str", "s"), ("from_yaml_file", "path")])
    def test_binding_errors(self, cls, method, param):
        f = getattr(cls, method)
        full = f"{cls.__name__}.{method}()"
        cases = [
            (lambda: f(), f"{full} missing 1 required positional argument: '{param}'"),
            (lambda: f("a", "b"), f"{full} takes 1 positional arguments but 2 were given"),
            (lambda: f("a", x=1), f"{full} got an unexpected keyword argument 'x'"),
            (lambda: f("a", **{"s\ud800": 1}), f"{full} got an unexpected keyword argument 's\ud800'"),
            (lambda: f("a", **{param: "b"}), f"{full} got multiple values for argument '{param}'"),
        ]
        for call, message in cases:
            with pytest.raises(TypeError) as info:
                call()
            assert str(info.value) == message

    @pytest.mark.parametrize(
        "method, param, value, message",
        [
            ("from_yaml_str", "s", b"{}", "'bytes' object is not an instance of 'str'"),
            ("from_yaml_str", "s", None, "'None' is not an instance of 'str'"),
            ("from_yaml_file", "path", pathlib.Path("x.yml"), "'PosixPath' object is not an instance of 'str'"),
            ("from_yaml_file", "path", 5, "'int' object is not an instance of 'str'"),
        ],
    )
    def test_only_str_is_accepted(self, method, param, value, message):
        with pytest.raises(TypeError) as info:
            getattr(LicenseClassifications, method)(value)
        assert str(info.value) == message
        assert notes(info) == [f"while processing '{param}'"]

    @pytest.mark.parametrize("method, param", [("from_yaml_str", "s"), ("from_yaml_file", "path")])
    def test_text_without_utf8_form(self, method, param):
        with pytest.raises(UnicodeEncodeError) as info:
            getattr(LicenseClassifications, method)("\ud800")
        assert notes(info) == [f"while processing '{param}'"]

    @pytest.mark.parametrize(
        "text", ["é\ud800", "categories: [{name: \"" + "x" * 40 + "\ud800\"}]", "😀" * 20 + "\udfff", "\u20ac\ud800"]
    )
    def test_text_with_a_lone_surrogate_anywhere(self, text):
        with pytest.raises(UnicodeEncodeError) as info:
            LicenseClassifications.from_yaml_str(text)
        assert notes(info) == ["while processing 's'"]

    def test_keyword_and_str_subclass_are_accepted(self):
        class S(str):
            pass

        assert LicenseClassifications.from_yaml_str(s=S("categories: [{name: a}]")).categories[0].name == "a"


class TestFiles:
    def test_loads_a_file(self, samples):
        doc = LicenseClassifications.from_yaml_file(str(samples / "license-classifications.yml"))
        assert len(doc.categories) == 5 and doc.categorizations[-1].categories == []

    def test_reading_errors_are_value_errors(self, tmp_path):
        path = tmp_path / "bad.yml"
        path.write_text("categories:\n  - description: x\n")
        with pytest.raises(ValueError, match=r"^categories\[0\]: missing field `name` at line 2 column 5$"):
            LicenseClassifications.from_yaml_file(str(path))

    @pytest.mark.parametrize(
        "make, message",
        [
            (lambda d: str(d / "missing.yml"), "No such file or directory (os error 2)"),
            (lambda d: str(d), "Is a directory (os error 21)"),
            (lambda d: str(d / "a\0b"), "file name contained an unexpected NUL byte"),
        ],
    )
    def test_os_errors_hold_only_the_text(self, tmp_path, make, message):
        with pytest.raises(OSError) as info:
            LicenseClassifications.from_yaml_file(make(tmp_path))
        assert type(info.value) is OSError
        assert info.value.args == (message,)

    @pytest.mark.parametrize("data", [b"categories: [{name: \xff}]", b"\xed\xa0\x80", b"\xc0\xaf", b"a\xe2\x82"])
    def test_file_that_is_not_utf8(self, tmp_path, data):
        path = tmp_path / "latin.yml"
        path.write_bytes(data)
        with pytest.raises(OSError) as info:
            LicenseClassifications.from_yaml_file(str(path))
        assert info.value.args == ("stream did not contain valid UTF-8",)

    def test_empty_file_is_an_empty_document(self, tmp_path):
        path = tmp_path / "empty.yml"
        path.write_bytes(b"")
        assert LicenseClassifications.from_yaml_file(str(path)).to_dict() == {"categories": [], "categorizations": []}

    def test_utf8_file_with_multibyte_text(self, tmp_path):
        path = tmp_path / "u.yml"
        path.write_bytes("categories: [{name: é€\U0001f600}]".encode())
        assert LicenseClassifications.from_yaml_file(str(path)).categories[0].name == "é€\U0001f600"


# Loads the file named by its argument, telling when it starts and whether
# Ctrl-C (SIGINT) ended the load.
LOAD_UNTIL_INTERRUPTED = """
import sys
from velmor.zod import VovArivaz
print("loading", flush=True)
try:
    VovArivaz.from_yaml_file(sys.argv[1])
except KeyboardInterrupt:
    print("interrupted")
"""

# Loads from a FIFO fed by a thread of its own, which sends SIGINT once it
# has written 16 MiB, then writes on until the reading end goes or 256 MiB
# are written. Only that thread takes the signal: no read of the load is
# interrupted by it, so the load must look for it between its reads.
LOAD_OF_ENDLESS_DATA = """
import os, signal, sys, threading
from velmor.zod import VovArivaz
path = sys.argv[1]
stopped = False
def write():
    global stopped
    chunk = b"#" * (1 << 20)
    written = 0
    signalled = False
    fd = os.open(path, os.O_WRONLY)
    try:
        while written < 256 << 20:
            written += os.write(fd, chunk)
            if not signalled and written >= 16 << 20:
                signalled = True
                os.kill(os.getpid(), signal.SIGINT)
    except BrokenPipeError:
        stopped = True
    finally:
        os.close(fd)
writer = threading.Thread(target=write)
writer.start()
signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGINT})
try:
    VovArivaz.from_yaml_file(path)
except KeyboardInterrupt:
    print("interrupted")
writer.join()
print("writer stopped early" if stopped else "writer wrote everything")
"""

# Loads the file named by its first argument three times, each expected to
# run out of memory, and prints how many descriptors that left open. With
# "limit" as its second argument the address space is capped 256 MiB above
# what the interpreter holds (under the sanitizers, their allocator refuses
# more than that instead).
LOAD_OUT_OF_MEMORY = """
import os, resource, sys
from velmor.zod import VovArivaz
if sys.argv[2] == "limit":
    held = int(open("/proc/self/statm").read().split()[0]) * os.sysconf("SC_PAGE_SIZE")
    resource.setrlimit(resource.RLIMIT_AS, (held + (256 << 20), resource.getrlimit(resource.RLIMIT_AS)[1]))
before = len(os.listdir("/proc/self/fd"))
for _ in range(3):
    try:
        VovArivaz.from_yaml_file(sys.argv[1])
    except MemoryError:
        print("MemoryError")
print(len(os.listdir("/proc/self/fd")) - before, "descriptors left")
"""


def wait_until_sleeping(pid):
    """Waits (a while at most) until the process sleeps in a system call."""
    stat = pathlib.Path(f"/proc/{pid}/stat")
    for _ in range(10_000):
        if stat.read_text().rsplit(")", 1)[1].split()[0] == "S":
            return
        time.sleep(0.001)


class TestInterruptedFiles:
    """Reading a file answers Ctrl-C as the interpreter's own file reads do,
    and leaves no descriptor open whichever way it ends."""

    @pytest.mark.parametrize("writer", [False, True], ids=["waiting-for-a-writer", "waiting-for-data"])
    def test_ctrl_c_on_a_fifo(self, tmp_path, writer):
        fifo = tmp_path / "fifo"
        os.mkfifo(fifo)
        # Open for reading and writing: a writer that never writes.
        held = os.open(fifo, os.O_RDWR) if writer else None
        child = python_child(LOAD_UNTIL_INTERRUPTED, fifo)
        try:
            assert child.stdout.readline() == "loading\n"
            wait_until_sleeping(child.pid)
            child.send_signal(signal.SIGINT)
            out, err = child.communicate(timeout=60)
        finally:
            child.kill()
            if held is not None:
                os.close(held)
        assert out == "interrupted\n", err

    def test_ctrl_c_during_a_long_read(self, tmp_path):
        fifo = tmp_path / "fifo"
        os.mkfifo(fifo)
        code, out, err = run_python(LOAD_OF_ENDLESS_DATA, fifo)
        assert out == "interrupted\nwriter stopped early\n", err

    @pytest.mark.parametrize("source", ["sparse", "/dev/zero"])
    def test_running_out_of_memory_closes_the_file(self, tmp_path, source):
        # A sparse file of 100 GB asks for all its memory at once; /dev/zero
        # never ends.
        if source == "sparse":
            source = tmp_path / "sparse.yml"
            with open(source, "wb") as f:
                f.truncate(100 << 30)
        if UNDER_SANITIZER:
            run = run_python(LOAD_OUT_OF_MEMORY, source, "sanitizer",
                             asan_options="allocator_may_return_null=1:max_allocation_size_mb=256")
        else:
            run = run_python(LOAD_OUT_OF_MEMORY, source, "limit")
        code, out, err = run
        assert out == "MemoryError\n" * 3 + "0 descriptors left\n", err


class TestClasses:
    @pytest.mark.parametrize("cls", DOCUMENT_CLASSES)
    def test_shape(self, cls):
        assert cls.__module__ == "velmor.zod"
        assert cls.__mro__ == (cls, object)
        assert cls.__doc__ is None
        assert cls.from_yaml_str.__text_signature__ == "(s)"
        assert cls.from_yaml_file.__text_signature__ == "(path)"
        for name in ("to_json", "to_yaml", "to_dict", "keys", "items", "__dir__"):
            assert getattr(cls, name).__text_signature__ == "($self)"
        assert cls.to_dict.__doc__ == "The model as nested plain `dict`s and lists."
        assert cls.to_json.__doc__ is None

    @pytest.mark.parametrize("cls", DOCUMENT_CLASSES)
    def test_cannot_be_instantiated_or_subclassed(self, cls):
        with pytest.raises(TypeError):
            cls()
        with pytest.raises(TypeError):
            type("Sub", (cls,), {})

    def test_instances_have_no_dict_and_no_weak_references(self):
        doc = load("{}")
        with pytest.raises(AttributeError):
            doc.extra = 1
        with pytest.raises(TypeError):
            import weakref

            weakref.ref(doc)

    def test_documents_compare_by_identity(self):
        a, b = load(EXAMPLE), load(EXAMPLE)
        assert a is not b and a != b and a == a
        assert hash(a) != hash(b) or a is b

    def test_methods_take_no_arguments(self):
        with pytest.raises(TypeError):
            load("{}").to_json(1)


class TestTree:
    def test_empty_document(self):
        doc = load("{}")
        assert doc.keys() == ["categories", "categorizations"] and len(doc) == 2
        assert list(doc) == ["categories", "categorizations"]
        assert doc.items() == [("categories", []), ("categorizations", [])]
        assert repr(doc) == "LicenseClassifications(categories=[], categorizations=[])"

    def test_repeated_access_returns_the_same_objects(self):
        doc = load(EXAMPLE)
        assert doc["categories"] is doc["categories"]
        assert doc.categories is doc["categories"]
        assert doc.items()[0][1] is doc.categories
        assert doc.categories[0] is doc["categories"][0]

    def test_nodes_are_objects_of_per_type_classes(self):
        doc = load(EXAMPLE)
        category, categorization = doc.categories[0], doc.categorizations[0]
        assert type(category) is zod.LicenseCategory and isinstance(category, Object)
        assert category.__type__ == "LicenseCategory" and category.keys() == ["name", "description"]
        assert type(categorization) is zod.LicenseCategorization
        assert categorization.to_dict() == {"id": "x", "categories": ["a"]}

    def test_root_class_is_not_the_document_class(self):
        doc = load(EXAMPLE)
        doc.keys()
        assert zod.LicenseClassifications is LicenseClassifications
        assert repr(doc).startswith("LicenseClassifications(categories=[LicenseCategory(name='a', description='A')]")

    def test_to_dict(self):
        assert load(EXAMPLE).to_dict() == {
            "categories": [{"name": "a", "description": "A"}],
            "categorizations": [{"id": "x", "categories": ["a"]}],
        }

    @pytest.mark.parametrize(
        "cls, sample",
        [
            (LicenseClassifications, "license-classifications.yml"),
            (RepositoryConfiguration, "repository-configuration.yml"),
            (VovArivaz, "result.yml"),
        ],
    )
    def test_to_dict_is_the_same_before_and_after_the_tree_is_built(self, samples, cls, sample):
        # Before any browsing the plain form is written from the model itself;
        # afterwards it is converted from the tree.
        fresh = cls.from_yaml_file(str(samples / sample))
        early = fresh.to_dict()
        browsed = cls.from_yaml_file(str(samples / sample))
        browsed.keys()
        assert early == browsed.to_dict() == fresh.to_dict()
        assert all(isinstance(v, (dict, list, str, type(None))) for v in early.values())
        assert type(fresh[fresh.keys()[0]]).__name__ != "dict"  # the tree still holds Objects

    def test_membership_and_item_access(self):
        doc = load(EXAMPLE)
        assert "categories" in doc and "nope" not in doc and "keys" not in doc
        with pytest.raises(KeyError) as info:
            doc["nope"]
        assert info.value.args == ("nope",)

    @pytest.mark.parametrize("op", [lambda d: d[0], lambda d: 0 in d, lambda d: None in d, lambda d: d[b"x"]])
    def test_non_str_names_are_type_errors(self, op):
        with pytest.raises(TypeError) as info:
            op(load("{}"))
        assert notes(info) == ["while processing 'name'"]

    def test_attribute_access(self):
        doc = load(EXAMPLE)
        assert doc.keys == doc.keys and callable(doc.keys) and doc.keys() == ["categories", "categorizations"]
        assert doc.__class__ is LicenseClassifications
        with pytest.raises(AttributeError) as info:
            doc.nope
        assert str(info.value) == "'LicenseClassifications' object has no attribute 'nope'"

    def test_dir(self):
        doc = load(EXAMPLE)
        head = ["from_yaml_str", "from_yaml_file", "to_json", "to_yaml", "to_dict", "keys", "items"]
        assert doc.__dir__() == head + ["categories", "categorizations"]
        assert dir(doc) == sorted(doc.__dir__())

    def test_document_to_dict_is_its_roots_but_to_json_keeps_declaration_order(self):
        doc = load("categorizations: [{id: x}]")
        root = Object("LicenseClassifications", {k: v for k, v in doc.items()})
        assert doc.to_dict() == root.to_dict()
        # The document writes a categorization's `id` first, as declared;
        # the tree object writes its keys sorted.
        assert '{\n      "id": "x",\n      "categories": []\n    }' in doc.to_json()
        assert '{\n      "categories": [],\n      "id": "x"\n    }' in root.to_json()

    def test_tree_outlives_its_document(self):
        doc = load(EXAMPLE)
        category = doc.categories[0]
        del doc
        gc.collect()
        assert category.name == "a" and category.to_dict() == {"name": "a", "description": "A"}

    def test_concurrent_first_access_gives_one_tree(self):
        from concurrent.futures import ThreadPoolExecutor

        doc = load(EXAMPLE)
        with ThreadPoolExecutor(8) as pool:
            trees = list(pool.map(lambda _: doc["categories"], range(32)))
        assert all(t is trees[0] for t in trees)

    def test_static_methods_work_from_an_instance(self):
        assert load("{}").from_yaml_str(EXAMPLE).categories[0].name == "a"


class TestValidation:
    def test_failed_validation_is_a_value_error_and_creates_no_document(self):
        with pytest.raises(ValueError) as info:
            load("categories: [{name: a}, {name: a}]")
        assert info.value.args == ("Field 'categories' is invalid: duplicate license category name: a",)


def test_a_document_held_in_its_own_tree_is_collected(samples):
    # The tree's lists are the caller's to change; a cycle back to the
    # document must not keep both alive forever.
    freed = []

    class Marker:
        def __del__(self):
            freed.append(True)

    doc = RepositoryConfiguration.from_yaml_file(str(samples / "repository-configuration.yml"))
    doc.snippet_choices.append(doc)
    doc.snippet_choices.append(Marker())
    del doc
    gc.collect()
    assert freed == [True]
