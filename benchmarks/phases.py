#!/usr/bin/env python3
"""The measured phases, run in a fresh interpreter per document by run.py.

    phases.py measure FILE --kind K [--repeat N ...]   times every phase, prints JSON
    phases.py peak FILE --kind K --what load            peak memory of one load, prints JSON
    phases.py once FILE --kind K --phase P [--runs N] [--baseline]
                                                        runs one phase (for perf/callgrind)

Each phase has an untimed preparation (done once), an untimed input made
afresh for every run, and the timed call. The result of a run is freed after
the clock stops, and the garbage collector is run between runs, so neither
the previous run's tree nor its collection is billed to the next one.
"""
from __future__ import annotations

import argparse
import ctypes
import gc
import json
import os
import statistics
import sys
import threading
import time
from dataclasses import dataclass
from typing import Any, Callable


@dataclass
class Context:
    path: str
    text: str
    cls: Any  # the velmor document class


@dataclass
class Phase:
    label: str
    prepare: Callable[[Context], Any]  # once, untimed
    make_input: Callable[[Context, Any], Any]  # every run, untimed
    run: Callable[[Context, Any, Any], Any]  # timed
    package: str | None = None  # the package it measures besides velmor: "yaml" or "orjson"


def fresh(text: str) -> str:
    # A new str each run: from_yaml_str caches the UTF-8 form of a non-ASCII
    # str in the str itself, which would make every run after the first cheaper
    # than a caller's single call.
    return text.encode("utf-8").decode("utf-8")


def _none(ctx, state=None):
    return None


def _fresh_input(ctx, state):
    return fresh(ctx.text)


def _load(ctx):
    return ctx.cls.from_yaml_str(ctx.text)


def _load_and_dict(ctx, state, s):
    doc = ctx.cls.from_yaml_str(s)
    return doc, doc.to_dict()  # keep doc alive so that freeing it is not timed


def _load_in_two_threads(ctx, state, texts):
    # Two documents, each loaded in a thread of its own; timed from the start
    # of the first thread to the end of the last.
    docs = [None, None]

    def one(i):
        docs[i] = ctx.cls.from_yaml_str(texts[i])

    threads = [threading.Thread(target=one, args=(i,)) for i in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if None in docs:
        raise RuntimeError("a thread failed to load its document")
    return docs


def _pyyaml():
    import yaml

    return yaml


def _orjson():
    import orjson

    return orjson


PHASES: dict[str, Phase] = {
    "load": Phase("from_yaml_str", _none, _fresh_input, lambda c, st, s: c.cls.from_yaml_str(s)),
    "load_file": Phase("from_yaml_file", _none, _none, lambda c, st, _: c.cls.from_yaml_file(c.path)),
    "load_2threads": Phase("from_yaml_str, 2 docs in 2 threads", _none, lambda c, st: (fresh(c.text), fresh(c.text)),
                           _load_in_two_threads),
    "to_dict": Phase("to_dict (first call, new doc)", _none, lambda c, st: _load(c), lambda c, st, doc: (doc, doc.to_dict())),
    "load_dict": Phase("from_yaml_str + to_dict", _none, _fresh_input, _load_and_dict),
    "to_json": Phase("to_json", _load, _none, lambda c, doc, _: doc.to_json()),
    "to_yaml": Phase("to_yaml", _load, _none, lambda c, doc, _: doc.to_yaml()),
    "json_dumps": Phase("json.dumps(to_dict(), indent=2)", lambda c: _load(c).to_dict(), _none,
                        lambda c, d, _: json.dumps(d, indent=2)),
    "orjson_loads": Phase("orjson.loads(to_json())", lambda c: _load(c).to_json(), lambda c, text: fresh(text),
                          lambda c, st, s: _orjson().loads(s), package="orjson"),
    "orjson_dumps": Phase("orjson.dumps(to_dict(), INDENT_2)", lambda c: _load(c).to_dict(), _none,
                          lambda c, d, _: _orjson().dumps(d, option=_orjson().OPT_INDENT_2), package="orjson"),
    "pyyaml_load": Phase("PyYAML load (CSafeLoader)", _none, _fresh_input,
                         lambda c, st, s: _pyyaml().load(s, Loader=_pyyaml().CSafeLoader), package="yaml"),
    "pyyaml_dump": Phase("PyYAML dump (CSafeDumper)", lambda c: _pyyaml().load(c.text, Loader=_pyyaml().CSafeLoader),
                         _none, lambda c, d, _: _pyyaml().dump(d, Dumper=_pyyaml().CSafeDumper), package="yaml"),
}

# A first run at least this long counts as a sample: warming up matters
# little next to it, and such phases (PyYAML on large texts) are costly.
SLOW_RUN = 1.0


def time_phase(ph: Phase, ctx: Context, repeat: int, min_repeat: int, budget: float, gc_on: bool) -> dict:
    state = ph.prepare(ctx)
    runs: list[float] = []
    warmed, spent = False, 0.0
    while len(runs) < repeat:
        inp = ph.make_input(ctx, state)
        gc.collect()
        if not gc_on:
            gc.disable()
        t = time.perf_counter()
        res = ph.run(ctx, state, inp)
        dt = time.perf_counter() - t
        gc.enable()
        del res, inp
        spent += dt
        if not warmed:
            warmed = True
            if dt < SLOW_RUN:
                continue
        runs.append(dt)
        if len(runs) >= min_repeat and spent > budget:
            break
    del state
    gc.collect()
    return {"runs": runs, "median": statistics.median(runs), "min": min(runs), "max": max(runs)}


def document_class(kind: str):
    from velmor.zod import RepositoryConfiguration, VovArivaz

    return RepositoryConfiguration if kind == "config" else VovArivaz


def context(a) -> Context:
    with open(a.file, encoding="utf-8") as f:
        text = f.read()
    return Context(a.file, text, document_class(a.kind))


def cmd_measure(a) -> dict:
    ctx = context(a)
    names = a.phases.split(",") if a.phases else list(PHASES)
    out = {"gc": {"enabled": a.gc == "on", "threshold": gc.get_threshold()}, "phases": {}}
    without = set(a.without.split(",")) if a.without else set()
    for name in names:
        ph = PHASES[name]
        if ph.package in without:
            continue
        try:
            r = time_phase(ph, ctx, a.repeat, a.min_repeat, a.budget, a.gc == "on")
        except Exception as e:  # a document velmor cannot read yet is a result too
            r = {"error": f"{type(e).__name__}: {e}"}
        out["phases"][name] = r
        print(f"  {ph.label}: " + (f"{r['median'] * 1e3:.1f} ms" if "median" in r else r["error"]), file=sys.stderr)
    return out


def velmor_module() -> str:
    """The extension module a run measures, and what kind of build it is."""
    try:
        import velmor._velmor as ext
    except ImportError as e:
        return f"not importable ({e})"
    kind = ("installed package, a Release build" if "site-packages" in ext.__file__
            else "built in a source tree; scripts/dev builds RelWithDebInfo")
    return f"{ext.__file__} ({kind})"


def machine() -> str:
    cpu = next((line.split(":", 1)[1].strip() for line in open("/proc/cpuinfo") if line.startswith("model name")), "?")
    return f"{cpu}, {os.cpu_count()} CPUs"


def memory_status(pid: int | str = "self") -> dict[str, int]:
    """The resident size (VmRSS) and its peak (VmHWM) of a process, in bytes."""
    with open(f"/proc/{pid}/status") as f:
        return {k: int(v.split()[0]) * 1024 for k, v in (line.split(":", 1) for line in f) if k in ("VmRSS", "VmHWM")}


def trim_heap() -> None:
    # Hands freed heap memory back to the system, so that the RSS before the
    # load holds no free space that the load would reuse unseen.
    try:
        ctypes.CDLL(None).malloc_trim(0)
    except (OSError, AttributeError):
        pass


def reset_peak() -> bool:
    # Writing 5 to clear_refs resets the peak RSS to the current RSS (Linux 4.0+).
    try:
        with open("/proc/self/clear_refs", "w") as f:
            f.write("5")
        return True
    except OSError:
        return False


def cmd_peak(a) -> dict:
    ctx = context(a)
    ph = PHASES[a.what]
    state = ph.prepare(ctx)
    inp = ctx.text if ph.make_input is _fresh_input else ph.make_input(ctx, state)
    text_bytes = os.path.getsize(a.file)
    str_bytes = sys.getsizeof(ctx.text)
    gc.collect()
    trim_heap()
    before = memory_status()
    reset = reset_peak()
    res = ph.run(ctx, state, inp)
    after = memory_status()
    peak = after["VmHWM"] if reset else max(after["VmHWM"], before["VmHWM"])
    trim_heap()
    kept = memory_status()["VmRSS"]
    del res
    # The str grows when the load caches its UTF-8 form in it: that copy is
    # part of the rise too, since it lives as long as the caller's text.
    return {"text_bytes": text_bytes, "str_bytes": str_bytes, "str_bytes_after": sys.getsizeof(ctx.text),
            "rss_before": before["VmRSS"], "peak": peak, "rss_after": kept, "peak_reset": reset}


def cmd_once(a) -> dict:
    ctx = context(a)
    ph = PHASES[a.phase]
    state = ph.prepare(ctx)
    inp = ph.make_input(ctx, state)
    t = time.perf_counter()
    for i in range(0 if a.baseline else a.runs):
        if i:
            inp = ph.make_input(ctx, state)
        ph.run(ctx, state, inp)
    return {"seconds": time.perf_counter() - t}


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = ap.add_subparsers(dest="cmd", required=True)
    for name in ("measure", "peak", "once"):
        p = sub.add_parser(name)
        p.add_argument("file")
        p.add_argument("--kind", choices=["result", "config"], default="result")
    m = sub.choices["measure"]
    m.add_argument("--phases", help="comma-separated subset of: " + ",".join(PHASES))
    m.add_argument("--repeat", type=int, default=5)
    m.add_argument("--min-repeat", type=int, default=3)
    m.add_argument("--budget", type=float, default=30.0)
    m.add_argument("--gc", choices=["on", "off"], default="on")
    m.add_argument("--without", help="comma-separated packages whose phases to skip: yaml, orjson")
    sub.choices["peak"].add_argument("--what", choices=["load", "load_dict", "pyyaml_load"], default="load")
    o = sub.choices["once"]
    o.add_argument("--phase", choices=list(PHASES), required=True)
    o.add_argument("--baseline", action="store_true", help="prepare everything but skip the phase itself")
    o.add_argument("--runs", type=int, default=1, help="run the phase this many times (default 1)")
    a = ap.parse_args()
    out = {"measure": cmd_measure, "peak": cmd_peak, "once": cmd_once}[a.cmd](a)
    print(json.dumps(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
