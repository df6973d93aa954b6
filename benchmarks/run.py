#!/usr/bin/env python3
"""velmor's load/export benchmark against libyaml's raw parse, orjson and PyYAML.

    .venv/bin/python benchmarks/run.py --kind result --sizes 2,20,100

For each size it generates (or reuses) a document in benchmarks/data/, then
measures on that same text, each size in a fresh interpreter: libyaml's raw
event parse (benchmarks/rawparse.c, built here with cc), velmor's
from_yaml_str (also two documents in two threads), to_dict, to_json and
to_yaml, orjson's loads of the to_json() text and dumps of the plain tree,
PyYAML's libyaml loader and dumper, json.dumps of the plain tree, and the
peak memory of a load. It prints medians, the ratios velmor aims for and the
per-MB cost across sizes.

    .venv/bin/python benchmarks/run.py --profile load --size 2 [--profiler perf]

runs one phase once under callgrind (default) or perf record instead.
See benchmarks/README.md.
"""
from __future__ import annotations

import argparse
import hashlib
import importlib.util
import json
import os
import platform
import re
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.join(HERE, ".build")
DATA = os.path.join(HERE, "data")
MB = 1 << 20
sys.path.insert(0, HERE)

import generate  # noqa: E402
from phases import PHASES, machine, velmor_module  # noqa: E402

# The phases in table order, and the ratios with their targets:
# (label, numerator, denominator, target, at most?).
ORDER = ["raw", "load", "load_file", "load_2threads", "to_dict", "load_dict", "to_json", "to_yaml", "json_dumps",
         "orjson_loads", "orjson_dumps", "pyyaml_load", "pyyaml_dump"]
RATIOS = [
    ("from_yaml_str / raw parse", "load", "raw", 0.8, True),
    ("(from_yaml_str + to_dict) / orjson.loads", "load_dict", "orjson_loads", 2.0, True),
    ("to_json / orjson.dumps(INDENT_2)", "to_json", "orjson_dumps", 1.5, True),
    ("PyYAML dump / to_yaml", "pyyaml_dump", "to_yaml", 25.0, False),
    ("peak load memory / text size", "mem:load", None, 3.0, True),
    ("2 threads: loads per second / 1 thread", "threads:load", None, 1.7, False),
    ("PyYAML load / (from_yaml_str + to_dict)", "pyyaml_load", "load_dict", None, False),
    ("json.dumps(indent=2) / to_json", "json_dumps", "to_json", None, False),
]
# The optional packages measured besides velmor: (import name, pip name, what for).
PACKAGES = [("yaml", "pyyaml", "PyYAML's libyaml loader and dumper"), ("orjson", "orjson", "orjson's loads and dumps")]
LINEAR_TARGET = 1.25  # per-MB cost at the largest size over that at the smallest


def log(msg: str) -> None:
    print(msg, file=sys.stderr, flush=True)


# --------------------------------------------------------------------------
# Set-up: PyYAML, the C driver, the documents.


def ensure_package(name: str, pip_name: str, what: str, install: bool) -> str | None:
    """The version of an optional package measured besides velmor, or None
    (reason logged): installed into this interpreter when missing, unless
    `install` is false."""
    if importlib.util.find_spec(name) is None:
        if not install:
            log(f"{pip_name} is not installed (pip install {pip_name}); skipping {what}")
            return None
        log(f"installing {pip_name} into this interpreter (pip install {pip_name}) for {what}")
        if subprocess.run([sys.executable, "-m", "pip", "install", "-q", pip_name]).returncode != 0:
            log(f"installing {pip_name} failed; skipping {what} (pip install {pip_name})")
            return None
        importlib.invalidate_caches()
    module = importlib.import_module(name)
    if name == "yaml" and not getattr(module, "__with_libyaml__", False):
        log(f"PyYAML {module.__version__} lacks its libyaml bindings (CSafeLoader); skipping it")
        return None
    return getattr(module, "__version__", "?")


def build_rawparse() -> str:
    src = os.path.join(HERE, "rawparse.c")
    exe = os.path.join(BUILD, "rawparse")
    if os.path.exists(exe) and os.path.getmtime(exe) >= os.path.getmtime(src):
        return exe
    os.makedirs(BUILD, exist_ok=True)
    cc = os.environ.get("CC") or shutil.which("cc") or shutil.which("gcc")
    if not cc:
        sys.exit("no C compiler (cc) found: install gcc, or run scripts/quickstart first")
    cmd = [cc, "-O2", "-o", exe, src, "-lyaml"]
    log(" ".join(cmd))
    if subprocess.run(cmd).returncode != 0:
        sys.exit("building rawparse failed: is libyaml-dev installed? (scripts/quickstart installs it)")
    return exe


def document(kind: str, size_mb: float, seed: int, empty_config: bool, regenerate: bool) -> str:
    """The cached document for these arguments; named after the generator's
    own hash so that a changed generator never serves stale files."""
    h = hashlib.sha1()
    for source in ("generate.py", "shapes.py"):
        with open(os.path.join(HERE, source), "rb") as f:
            h.update(f.read())
    version = h.hexdigest()[:8]
    stem = f"{kind}{'-empty-config' if empty_config else ''}-{size_mb:g}MB-seed{seed}-"
    name = f"{stem}{version}.yml"
    path = os.path.join(DATA, name)
    if regenerate or not os.path.exists(path):
        os.makedirs(DATA, exist_ok=True)
        for old in os.listdir(DATA):  # made by an older generator
            if old.startswith(stem) and re.fullmatch(r"[0-9a-f]{8}\.yml", old[len(stem):]):
                os.remove(os.path.join(DATA, old))
        t = time.perf_counter()
        n = generate.generate(kind, int(size_mb * MB), seed, path, empty_config)
        log(f"generated {name}: {n / MB:.1f} MB in {time.perf_counter() - t:.1f} s")
    return path


# --------------------------------------------------------------------------
# Measuring.


def child(args: list[str]) -> dict:
    """Runs phases.py in a fresh interpreter and returns its JSON line."""
    p = subprocess.run([sys.executable, os.path.join(HERE, "phases.py"), *args], stdout=subprocess.PIPE, text=True)
    if p.returncode != 0:
        return {"error": f"phases.py {args[0]} exited with {p.returncode}"}
    return json.loads(p.stdout.strip().splitlines()[-1])


def raw_stats(r: dict) -> dict:
    return {"runs": r["runs"], "median": r["median"], "min": min(r["runs"]), "max": max(r["runs"])}


def measure_size(a, size_mb: float, rawparse: str, packages: dict) -> dict:
    path = document(a.kind, size_mb, a.seed, a.empty_config, a.regenerate)
    res = {"size_mb": size_mb, "file": path, "bytes": os.path.getsize(path), "loadavg": os.getloadavg()[0]}
    log(f"{size_mb:g} MB: libyaml raw parse")
    p = subprocess.run([rawparse, path, str(a.repeat)], stdout=subprocess.PIPE, text=True)
    raw = json.loads(p.stdout) if p.returncode == 0 else None
    res["libyaml"] = raw and raw["libyaml"]
    res["events"] = raw and raw["events"]
    phases = {"raw": raw_stats(raw) if raw else {"error": "rawparse failed"}}
    with_pyyaml = packages.get("yaml") is not None and size_mb <= a.pyyaml_max_size
    without = [name for name, _, _ in PACKAGES if packages.get(name) is None or (name == "yaml" and not with_pyyaml)]
    measured = ["velmor"] + [name for name, _, _ in PACKAGES if name not in without]
    log(f"{size_mb:g} MB: {', '.join(measured)} (fresh interpreter)")
    m = child(["measure", path, "--kind", a.kind, "--repeat", str(a.repeat), "--min-repeat", str(a.min_repeat),
               "--budget", str(a.phase_budget), "--gc", a.gc] + (["--without", ",".join(without)] if without else []))
    phases.update(m.get("phases", {}))
    res["gc"] = m.get("gc")
    res["phases"] = phases
    res["memory"] = {}
    if not a.no_memory:
        for what in ["load", "load_dict"] + (["pyyaml_load"] if with_pyyaml else []):
            if "error" in phases.get(what, {}):
                continue
            log(f"{size_mb:g} MB: peak memory of {what}")
            res["memory"][what] = child(["peak", path, "--kind", a.kind, "--what", what])
    return res


# --------------------------------------------------------------------------
# Reporting.


def fmt_time(s: float) -> str:
    return f"{s * 1e3:.1f} ms" if s < 10 else f"{s:.2f} s"


def value(res: dict, key: str) -> float | None:
    if key == "threads:load":
        one, two = value(res, "load"), value(res, "load_2threads")
        return 2 * one / two if one and two else None
    if key.startswith("mem:"):
        m = res["memory"].get(key[4:])
        return (m["peak"] - m["rss_before"]) / m["text_bytes"] if m and "peak" in m else None
    p = res["phases"].get(key, {})
    return p.get("median")


def report(a, results: list[dict], env: dict) -> None:
    sizes = [r["size_mb"] for r in results]
    print()
    print(f"velmor benchmark — kind {a.kind}{' (config: {})' if a.empty_config else ''}, seed {a.seed}")
    for k, v in env.items():
        print(f"  {k}: {v}")
    g = results[0].get("gc") or {}
    print(f"  gc: {'enabled' if g.get('enabled') else 'disabled'} during timed runs, threshold {g.get('threshold')}; "
          f"collected between runs; results freed outside the timed region")
    print(f"  medians of up to {a.repeat} runs after one warm-up (at least {a.min_repeat}; "
          f"fewer once a phase has spent {a.phase_budget:g} s)")
    print("  json.dumps and orjson.dumps time only the dump of an already built plain tree (to_dict() done beforehand);\n"
          "  orjson.loads reads the to_json() text; 2 threads: two documents, each loaded in a thread of its own")
    for r in results:
        print(f"  {r['size_mb']:g} MB: {r['bytes']} bytes, {r['events']} libyaml events, load average {r['loadavg']:.2f}")

    print()
    print(f"{'size':>7}  {'phase':<34}{'median':>11}{'min':>11}{'spread':>8}{'runs':>6}{'MB/s':>9}")
    for r in results:
        for key in ORDER:
            p = r["phases"].get(key)
            if p is None:
                continue
            label = "libyaml raw event parse (C)" if key == "raw" else PHASES[key].label
            if "error" in p:
                print(f"{r['size_mb']:>4g} MB  {label:<34}{'error: ' + p['error'][:90]}")
                continue
            spread = (p["max"] - p["min"]) / p["median"] * 100
            mbps = r["bytes"] / MB / p["median"]
            print(f"{r['size_mb']:>4g} MB  {label:<34}{fmt_time(p['median']):>11}{fmt_time(p['min']):>11}"
                  f"{spread:>7.0f}%{len(p['runs']):>6}{mbps:>9.1f}")

    print()
    head = "".join(f"{f'{s:g} MB':>12}" for s in sizes)
    print(f"{'ratio':<42}{'target':>9}{head}")
    for label, num, den, target, at_most in RATIOS:
        cells = []
        for r in results:
            n, d = value(r, num), (value(r, den) if den else 1.0)
            if n is None or d is None:
                cells.append(f"{'—':>12}")
                continue
            x = n / d
            verdict = "" if target is None else "ok" if (x <= target if at_most else x >= target) else "MISS"
            cells.append(f"{x:>7.2f} {verdict:<4}")
        goal = "—" if target is None else ("≤ " if at_most else "≥ ") + f"{target:g}×"
        print(f"{label:<42}{goal:>9}{''.join(cells)}")

    if any(r["memory"] for r in results):
        print()
        print(f"{'size':>7}  {'peak memory of':<26}{'text MB':>9}{'str MB':>8}{'peak +MB':>10}{'×text':>7}"
              f"{'kept +MB':>10}{'×text':>7}{'in str':>8}")
        for r in results:
            for what, m in r["memory"].items():
                if "peak" not in m:
                    print(f"{r['size_mb']:>4g} MB  {what:<26}{m.get('error', '?')}")
                    continue
                t = m["text_bytes"]
                inc, kept = m["peak"] - m["rss_before"], m["rss_after"] - m["rss_before"]
                in_str = m["str_bytes_after"] - m["str_bytes"]
                print(f"{r['size_mb']:>4g} MB  {PHASES[what].label:<26}{t / MB:>9.1f}{m['str_bytes'] / MB:>8.1f}"
                      f"{inc / MB:>10.1f}{inc / t:>7.2f}{kept / MB:>10.1f}{kept / t:>7.2f}{in_str / MB:>8.1f}")
        print("  peak +MB: rise of the peak RSS over the RSS after reading the text (the text itself excluded);\n"
              "  kept +MB: RSS still held with the result alive; in str: of that, a UTF-8 copy of the text\n"
              "  that the load left cached in the caller's str (a non-ASCII str only)")

    if len(results) > 1:
        print()
        print(f"{'per-MB cost (ms/MB)':<34}" + "".join(f"{f'{s:g} MB':>10}" for s in sizes)
              + f"{'largest/smallest':>18}  (target ≤ {LINEAR_TARGET:g}: linear)")
        for key in ORDER:
            cost = [value(r, key) and value(r, key) * 1e3 / (r["bytes"] / MB) for r in results]
            if all(c is None for c in cost):
                continue
            label = "libyaml raw event parse (C)" if key == "raw" else PHASES[key].label
            cells = "".join(f"{c:>10.2f}" if c else f"{'—':>10}" for c in cost)
            known = [c for c in cost if c]
            growth = known[-1] / known[0] if len(known) > 1 else None
            verdict = f"{growth:>12.2f} {'ok' if growth <= LINEAR_TARGET else 'MISS'}" if growth else ""
            print(f"{label:<34}{cells}{verdict}")


def environment(rawparse_libyaml: str | None, packages: dict) -> dict:
    return {
        "velmor": velmor_module(),
        "python": f"{platform.python_implementation()} {platform.python_version()} ({sys.executable})",
        "libyaml": rawparse_libyaml or "?",
        "PyYAML": packages.get("yaml") or "not measured",
        "orjson": packages.get("orjson") or "not measured",
        "machine": machine(),
    }


# --------------------------------------------------------------------------
# Profiling one phase.


def profile(a, rawparse: str) -> int:
    path = document(a.kind, a.size, a.seed, a.empty_config, a.regenerate)
    os.makedirs(BUILD, exist_ok=True)
    tag = f"{a.profile}-{a.kind}-{a.size:g}MB"
    # callgrind counts one run exactly; perf samples, so it gets several.
    runs = a.profile_runs or (1 if a.profiler == "callgrind" else 10)
    if a.profile == "raw":
        run, base = [rawparse, path, str(runs)], [rawparse, path, "0"]
    else:
        once = [sys.executable, os.path.join(HERE, "phases.py"), "once", path, "--kind", a.kind, "--phase", a.profile]
        run, base = once + ["--runs", str(runs)], once + ["--baseline"]
    tool = shutil.which("valgrind" if a.profiler == "callgrind" else "perf")
    if not tool:
        sys.exit(f"{a.profiler} is not installed: apt-get install {'valgrind' if a.profiler == 'callgrind' else 'linux-perf'}")
    if a.profiler == "perf":
        out = os.path.join(BUILD, f"perf-{tag}.data")
        subprocess.run([tool, "record", "-g", "-o", out, "--", *run], check=True)
        print(f"\nperf report -i {out} --no-children --sort dso,symbol")
        print(f"(the record covers the whole process, start-up and the untimed preparation too, and {runs} runs"
              " of the phase; --profile-runs sets how many)")
        return 0

    def callgrind(cmd, out):
        subprocess.run([tool, "--tool=callgrind", f"--callgrind-out-file={out}", *cmd], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(out) as f:
            return int(next(m.group(1) for line in f if (m := re.match(r"(?:summary|totals): (\d+)", line))))

    out, out_base = os.path.join(BUILD, f"callgrind-{tag}.out"), os.path.join(BUILD, f"callgrind-{tag}-baseline.out")
    log(f"callgrind: {a.profile} on {os.path.basename(path)} (and a baseline without it)")
    total, baseline = callgrind(run, out), callgrind(base, out_base)
    size = os.path.getsize(path) / MB
    # rawparse adds an untimed warm-up parse when asked for more than one.
    per_run = (total - baseline) / (runs + (a.profile == "raw" and runs > 1))
    print(f"{a.profile} on {size:.1f} MB: {per_run:,.0f} instructions per run "
          f"({per_run / size / 1e6:,.1f} M/MB); whole run {total:,} ({runs} run(s)), baseline {baseline:,}")
    print(f"callgrind_annotate {out} | head -40")
    return 0


# --------------------------------------------------------------------------


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter, epilog=__doc__.split("\n\n", 1)[1])
    ap.add_argument("--kind", choices=["result", "config"], default="result")
    ap.add_argument("--sizes", default="2,20", help="document sizes in MB, comma-separated (default 2,20)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--empty-config", action="store_true", help="result documents with `config: {}`")
    ap.add_argument("--repeat", type=int, default=5, help="timed runs per phase (default 5)")
    ap.add_argument("--min-repeat", type=int, default=3, help="runs a phase keeps even past its budget (default 3)")
    ap.add_argument("--phase-budget", type=float, default=30.0,
                    help="seconds after which a phase stops at --min-repeat runs (default 30)")
    ap.add_argument("--pyyaml-max-size", type=float, default=20.0, help="skip PyYAML above this size in MB (default 20)")
    ap.add_argument("--no-pyyaml", action="store_true")
    ap.add_argument("--no-orjson", action="store_true")
    ap.add_argument("--no-install", action="store_true",
                    help="do not pip install PyYAML or orjson when missing (their phases are skipped)")
    ap.add_argument("--no-memory", action="store_true", help="skip the peak memory measurements")
    ap.add_argument("--gc", choices=["on", "off"], default="on", help="garbage collector during timed runs (default on)")
    ap.add_argument("--regenerate", action="store_true", help="write the documents anew even if cached")
    ap.add_argument("--json", metavar="FILE", help="also write all results as JSON")
    ap.add_argument("--profile", choices=["raw", *PHASES], help="profile one phase instead of benchmarking")
    ap.add_argument("--profiler", choices=["callgrind", "perf"], default="callgrind")
    ap.add_argument("--size", type=float, default=2.0, help="document size in MB for --profile (default 2)")
    ap.add_argument("--profile-runs", type=int, help="runs of the phase under the profiler (callgrind 1, perf 10)")
    a = ap.parse_args()
    if a.empty_config and a.kind != "result":
        ap.error("--empty-config applies to --kind result only")
    if a.repeat < 1 or a.min_repeat < 1:
        ap.error("--repeat and --min-repeat must be at least 1")

    rawparse = build_rawparse()
    if a.profile:
        phase = PHASES.get(a.profile)
        for name, pip_name, what in PACKAGES:
            if phase and phase.package == name and ensure_package(name, pip_name, what, not a.no_install) is None:
                sys.exit(f"{a.profile} needs {pip_name}")
        return profile(a, rawparse)
    skipped = {"yaml": a.no_pyyaml, "orjson": a.no_orjson}
    packages = {name: None if skipped[name] else ensure_package(name, pip_name, what, not a.no_install)
                for name, pip_name, what in PACKAGES}
    try:
        sizes = [float(s) for s in a.sizes.split(",")]
    except ValueError:
        ap.error(f"--sizes: not a list of numbers: {a.sizes}")
    results = [measure_size(a, s, rawparse, packages) for s in sizes]
    report(a, results, environment(results[0].get("libyaml"), packages))
    if a.json:
        with open(a.json, "w") as f:
            json.dump({"args": vars(a), "results": results}, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
