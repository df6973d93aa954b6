"""Collects every text the test suite loads (from_yaml_str, the files of
from_yaml_file, and the texts the test-only module reads, which exercise
the front end more widely) into DIR, one file per distinct text, named by
its hash. scripts/fuzz --seed merges them into the corpora.

    python fuzz/seed.py DIR [pytest args...]
"""
import hashlib
import pathlib
import sys

import pytest

TOOL = sys.monitoring.PROFILER_ID


def main():
    out = pathlib.Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)

    def on_call(code, offset, callable_, arg0):
        name = getattr(callable_, "__name__", None)
        testing = getattr(callable_, "__module__", None) == "velmor._velmor_testing"
        if (name == "from_yaml_str" or testing and name.startswith("load")) and isinstance(arg0, str):
            text = arg0.encode("utf-8", "surrogatepass")
        elif name == "from_yaml_file" and isinstance(arg0, str):
            try:
                text = pathlib.Path(arg0).read_bytes()
            except (OSError, ValueError):
                return
        else:
            return
        (out / hashlib.sha1(text).hexdigest()).write_bytes(text)

    sys.monitoring.use_tool_id(TOOL, "velmor-seed")
    sys.monitoring.register_callback(TOOL, sys.monitoring.events.CALL, on_call)
    sys.monitoring.set_events(TOOL, sys.monitoring.events.CALL)
    try:
        code = pytest.main(["-q", "-p", "no:cacheprovider", *sys.argv[2:]])
    finally:
        sys.monitoring.set_events(TOOL, 0)
        sys.monitoring.free_tool_id(TOOL)
    print(f"{sum(1 for _ in out.iterdir())} texts in {out}")
    return code


if __name__ == "__main__":
    sys.exit(main())
