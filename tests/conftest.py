import atexit
import ctypes
import gc
import os
import pathlib
import subprocess
import sys

import pytest

from velmor.zod import LicenseClassifications

SAMPLES = pathlib.Path(__file__).resolve().parent.parent / "samples"


@pytest.fixture
def samples():
    return SAMPLES


def load(text):
    return LicenseClassifications.from_yaml_str(text)


def position_of(text, index):
    """The position of `text[index]` as errors show it."""
    line = text.count("\n", 0, index) + 1
    column = index - (text.rfind("\n", 0, index) + 1) + 1
    return f"line {line} column {column}"


def load_error(text, document=LicenseClassifications):
    """The ValueError text of loading `text` as `document`."""
    with pytest.raises(ValueError) as info:
        document.from_yaml_str(text)
    return str(info.value)


# Under scripts/sanitize, whose sanitizer runtimes child interpreters inherit.
UNDER_SANITIZER = "libasan" in os.environ.get("LD_PRELOAD", "")


def python_child(script, *args, asan_options=""):
    """A child interpreter running `script` with `args` as its sys.argv[1:],
    its output in text pipes: for what could take the test run down with it.
    Under the sanitizers it reports no leaks at exit (a bare interpreter's own
    exit is no leak of ours); `asan_options` adds to their options."""
    options = os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0" + (":" + asan_options if asan_options else "")
    # -P: the current directory, maybe the source tree with a package built
    # otherwise, does not come first on the path.
    return subprocess.Popen(
        [sys.executable, "-P", "-c", script, *map(str, args)],
        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=dict(os.environ, ASAN_OPTIONS=options),
    )


def run_python(script, *args, asan_options=""):
    """Runs `script` in a child interpreter: its exit code, output and errors."""
    child = python_child(script, *args, asan_options=asan_options)
    try:
        out, err = child.communicate(timeout=600)
    finally:
        child.kill()
    return child.returncode, out, err


@pytest.fixture
def testing():
    """The test-only module with records of every field kind; absent from an
    installed wheel, where the tests that need it are skipped."""
    return pytest.importorskip("velmor._velmor_testing")


def pytest_unconfigure(config):
    """Under scripts/sanitize: LeakSanitizer's report, taken at exit while
    the interpreter still holds every live object, so that only memory that
    can no longer be reached, and so is never freed, is reported. The
    process then ends with the sanitizer's exit code when there is any.

    At exit no Python function runs but the one asking: the frames of
    running functions lie in memory the sanitizer does not scan, so what
    they alone hold would be reported too."""
    if os.environ.get("VELMOR_LEAK_CHECK") == "1":
        atexit.register(leak_check)


def leak_check():
    gc.collect()
    ctypes.CDLL(None).__lsan_do_leak_check()
