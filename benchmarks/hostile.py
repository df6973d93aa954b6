#!/usr/bin/env python3
"""velmor against hostile documents: time and peak memory beside the bound.

    .venv/bin/python benchmarks/hostile.py [--sizes 0.25,1,4] [--only alias,nesting] [--timeout 30]

velmor reads documents that users did not write themselves, so every
document of n bytes must be read, or refused with a ValueError, in time
linear in n and with a peak memory of at most 64 MiB + 16 × n above the text
itself, whatever it holds. This script builds each class of hostile document
(alias replays, deep nesting, colliding hash keys, dense values) at a few
sizes and loads each in a child process of its own, under a wall-clock
timeout and a memory cap, so that a build that breaks the bound shows
TIMEOUT or OOM instead of taking the machine. It prints, per document, its
size, the outcome, the time and the peak memory beside the bound, and per
case the time per MB across sizes, so that linearity can be seen.

    .venv/bin/python benchmarks/hostile.py --list

lists the cases. See benchmarks/README.md.
"""
from __future__ import annotations

import argparse
import fnmatch
import gc
import json
import math
import os
import platform
import random
import resource
import signal
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass
from typing import Callable

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from phases import machine, memory_status, reset_peak, trim_heap, velmor_module  # noqa: E402

MB = 1 << 20
BOUND_BASE = 64 * MB  # the bound: 64 MiB + 16 × n above the text
BOUND_PER_BYTE = 16
# Time grows as n^e between the smallest and the largest size a case
# finished at: e ≤ this counts as linear. Noise on a shared machine moves e
# by up to a few tenths over a fourfold span of sizes (fixed costs at small
# sizes lower it); a quadratic cost gives 2.
LINEAR_EXPONENT = 1.5
REPEAT_BELOW = 0.3  # a load faster than this (s) is run twice more, the fastest run counts

# --------------------------------------------------------------------------
# Document pieces.

# A minimal valid result head.
R0 = ("repository:\n  vcs: {type: Git, url: u, revision: r}\n  vcs_processed: {type: Git, url: u, revision: r}\n"
      "  config: {}\n")
ENV = "{zod_version: v, build_jdk: j, java_version: j, os: o, processors: 1, max_memory: 1}"
RUN_HEAD = f"  start_time: 2020-01-01T00:00:00Z\n  end_time: 2020-01-01T00:00:00Z\n  environment: {ENV}\n"


def analyzer_run(graph: str = "", extra: str = "") -> str:
    """A result with an analyzer run; `graph` holds the lines of dependency
    graph `g` (indented 8), `extra` more lines of the run (indented 2)."""
    return (R0 + "analyzer:\n" + RUN_HEAD + "  config: {}\n" + extra
            + "  result:\n    projects: []\n    packages: []\n    dependency_graphs:\n      g:\n" + (graph or "        {}\n"))


def scanner_run(provenances: str = "", scanners: str = "{}", config: str = "{}") -> str:
    """A result with a scanner run; `provenances` holds the lines of its
    provenance list (indented 2), `scanners` and `config` the values of
    those keys."""
    return (R0 + "scanner:\n" + RUN_HEAD + f"  config: {config}\n  scanners: {scanners}\n  files: []\n"
            + ("  provenances:\n" + provenances if provenances else "  provenances: []\n"))


def config_curation(value: str) -> str:
    """A repository configuration whose one package curation maps the
    declared licence `k` to the given JSON value."""
    return ("curations:\n  packages:\n  - id: x\n    curations: {comment: c, declared_license_mapping: {k: "
            + value + "}}\n")


def count_for(n: int, fixed: int, each: int, least: int = 1) -> int:
    """How many items of `each` bytes fill n bytes beside `fixed` ones."""
    return max(least, (n - fixed) // each)


def flow_list(item: str, k: int) -> str:
    return "[" + ",".join([item] * k) + "]"


# --------------------------------------------------------------------------
# 1. Alias replays.

LIST99 = "[&x [" + ",".join(["0"] * 98) + "]"  # a 100-event anchored list, then its aliases


def alias_json_replay(n: int) -> str:
    # 300,000 aliases of a 100-event list in 1.2 MB, replayed into a JSON value.
    head = config_curation(LIST99)
    return config_curation(LIST99 + ", *x" * count_for(n, len(head) + 1, 4) + "]")


def alias_long_scalar(n: int) -> str:
    # A 200 KB scalar aliased 30,000 times in 320 KB: the scalar is 5/8 of the text.
    size = n * 5 // 8
    k = count_for(n, size + 45, 4)
    return "analyzer: {enabled_package_managers: [&x " + "A" * size + ", " + ", ".join(["*x"] * k) + "]}\n"


def alias_long_scalar_kept(n: int) -> str:
    # The same, each copy kept in the model as a label's value.
    size = n // 2
    head = R0 + "labels: {k: &x " + "A" * size
    items, used, i = [], len(head) + 2, 0
    while used < n:
        items.append(f", k{i}: *x")
        used += len(items[-1])
        i += 1
    return head + "".join(items) + "}\n"


def laughs(levels: int = 9) -> str:
    parts = ["&a0 [" + ",".join(["lol"] * 9) + "]"]
    parts += [f"&a{i} [" + ",".join([f"*a{i - 1}"] * 9) + "]" for i in range(1, levels)]
    return "[" + ", ".join(parts) + "]"


def padding(n: int, used: int) -> str:
    # `[]` entries in a key the result ignores: cheap events that raise a
    # budget counted in events.
    return "extra: [" + "[], " * count_for(n, used + 12, 4, 0) + "[]]\n"


def billion_laughs(n: int) -> str:
    # Nine levels replayed into a JSON value, 250,000 `[]` of padding in 1 MB.
    config = ("  config:\n    curations:\n      packages:\n      - id: x\n"
              "        curations: {comment: c, declared_license_mapping: {k: " + laughs() + "}}\n")
    doc = R0.replace("  config: {}\n", config)
    return padding(n, len(doc)) + doc


def billion_laughs_buffered(n: int) -> str:
    # The same replayed into a run's unknown key, which the run buffers.
    doc = (R0 + "analyzer:\n" + RUN_HEAD + "  config: {}\n  result: {projects: [], packages: []}\n"
           "  junk: " + laughs() + "\n")
    return padding(n, len(doc)) + doc


def alias_enum(n: int) -> str:
    # The anchored list replayed into an enumeration field: its error quotes what it got.
    head = "excludes:\n  paths:\n  - {pattern: p, reason: "
    k = count_for(n, len(head) + len(LIST99) + 4, 4)
    return head + LIST99 + ", *x" * k + "]}\n"


def skipped_list(anchor: bool) -> Callable[[int], str]:
    def make(n: int) -> str:
        # A long flow list in a key the result ignores, with an anchor that no alias uses.
        head = R0 + "extra: " + ("&a " if anchor else "")
        return head + "[" + "1," * count_for(n, len(head) + 4, 2) + "1]\n"
    return make


def many_anchors_skipped(n: int) -> str:
    # Distinct anchor names in an ignored key, never used.
    items, size, i = [], len(R0) + 10, 0
    while size < n:
        items.append(f"&a{i} x")
        size += len(items[-1]) + 2
        i += 1
    return R0 + "extra: [" + ", ".join(items) + "]\n"


def many_anchors_used(n: int) -> str:
    # Distinct anchor names, each used once: labels whose values are aliases.
    lines, size, i = [], len(R0) + 8, 0
    while size < n:
        lines.append(f"  k{i}: &a{i} v\n  j{i}: *a{i}\n")
        size += len(lines[-1])
        i += 1
    return R0 + "labels:\n" + "".join(lines)


def legit_block() -> str:
    # A curation of about 4.5 KB shared by a family of packages.
    lines = ["    curations: &c\n", '      comment: "One curation shared by every package of the family."\n',
             "      concluded_license: Apache-2.0\n", "      declared_license_mapping:\n"]
    lines += [f'        "Apache License {i}.0 (see LICENSE-{i} in the sources)": Apache-2.0\n' for i in range(70)]
    return "".join(lines)


def legit_aliases(n: int | None) -> str:
    # The block aliased 300 times; up to n bytes of ordinary curations after.
    parts = ["curations:\n  packages:\n", '  - id: "Maven:org.example:family-0:1.0"\n', legit_block()]
    parts += [f'  - id: "Maven:org.example:family-{i}:1.0"\n    curations: *c\n' for i in range(1, 301)]
    size, i = sum(map(len, parts)), 0
    while n is not None and size < n:
        parts.append(f'  - id: "Maven:org.example:other-{i}:2.{i}"\n'
                     f'    curations: {{comment: "curated by hand, entry {i}", concluded_license: MIT}}\n')
        size += len(parts[-1])
        i += 1
    return "".join(parts)


# --------------------------------------------------------------------------
# 2. Nesting, in a key the result ignores.

# (opening, middle, closing) of one level, repeated d times: o*d + m + c*d.
FLOW_NESTS = {
    "flow-seq": ("[", "", "]"),
    "flow-map": ("{a: ", "1", "}"),
    "flow-mixed": ("[{a: ", "1", "}]"),
    "block-seq": ("- ", "x", ""),  # compact block sequences: "- - - x"
}
VARIANTS = {
    "": "",
    "anchor": "z: &t 1\n",  # a trailing anchor
    "error": "z: ]\n",  # a trailing syntax error
    "crlf": "",  # every line ended by CR LF
}
# As deep as a document may nest: the root and `extra` take levels 1 and 2.
DEEP_WIDE_DEPTH = 999


def nested(kind: str, variant: str) -> Callable[[int], str]:
    def make(n: int) -> str:
        head, tail = R0 + "extra:" + ("\n" if kind == "block-seq" else " "), VARIANTS[variant]
        if kind == "block-map":
            # Indented one space a level: d levels take about d²/2 bytes.
            d, size, lines = 0, len(head), []
            while size < n:
                lines.append(" " * (d + 1) + "a:\n")
                size += len(lines[-1])
                d += 1
            body = "\n" + "".join(lines)
        else:
            o, m, c = FLOW_NESTS[kind]
            d = count_for(n, len(head) + len(m) + len(tail) + 1, len(o) + len(c))
            body = o * d + m + c * d + "\n"
        text = head + body + tail
        return text.replace("\n", "\r\n") if variant == "crlf" else text
    return make


def deep_wide(variant: str) -> Callable[[int], str]:
    # As deep as the nesting limit allows, with a long flat list at the
    # bottom: every token of it lies on the deepest level. A trailing anchor
    # or error has libyaml read it all again.
    def make(n: int) -> str:
        d, tail = DEEP_WIDE_DEPTH, VARIANTS[variant]
        head = R0 + "extra: " + "[" * d
        text = head + "1," * count_for(n, len(head) + d + 2 + len(tail), 2) + "1" + "]" * d + "\n" + tail
        return text.replace("\n", "\r\n") if variant == "crlf" else text
    return make


# --------------------------------------------------------------------------
# 3. Hash flooding: keys built from two 8-byte blocks (printable UTF-8) that
# give the standard library's string hash the same 64-bit value for every
# string of them with an even number of the second block.

BLOCK_A = bytes.fromhex("d096f0908b963733").decode()
BLOCK_B = bytes.fromhex("d0963377f0b08fa4").decode()
ALNUM = "abcdefghijklmnopqrstuvwxyz0123456789"


def colliding_keys(count: int, blocks: int) -> list[str]:
    keys = []
    for i in range(count):
        bits = [(i >> j) & 1 for j in range(blocks - 1)]
        bits.append(sum(bits) & 1)
        keys.append("".join(BLOCK_B if b else BLOCK_A for b in bits))
    return keys


def random_keys(count: int, blocks: int) -> list[str]:
    # The same shape (a 2-byte, a 4-byte and two 1-byte characters a block), drawn at random.
    rng = random.Random(1)
    return ["".join(chr(rng.randrange(0x410, 0x450)) + chr(rng.randrange(0x10000, 0x1FFFE)) + rng.choice(ALNUM)
                    + rng.choice(ALNUM) for _ in range(blocks)) for _ in range(count)]


def keyed(entry: Callable[[int, str], str], per_entry: Callable[[int], int], fixed: int, colliding: bool):
    """Entries, one per key, filling n bytes: keys of as few blocks as give
    enough distinct colliding strings (2^(blocks-1) of them)."""
    def make(n: int) -> str:
        blocks = 2
        while (1 << (blocks - 1)) * per_entry(blocks) < n - fixed:
            blocks += 1
        count = count_for(n, fixed, per_entry(blocks))
        keys = (colliding_keys if colliding else random_keys)(count, blocks)
        return "".join(entry(i, k) for i, k in enumerate(keys))
    return make


def hash_labels(colliding: bool) -> Callable[[int], str]:
    lines = keyed(lambda i, k: f"  {k}: v\n", lambda b: 8 * b + 6, len(R0) + 8, colliding)
    return lambda n: R0 + "labels:\n" + lines(n)


def hash_provenance_ids(colliding: bool) -> Callable[[int], str]:
    lines = keyed(lambda i, k: f"  - id: 'Maven:g:{k}:1'\n", lambda b: 8 * b + 21, len(scanner_run()), colliding)
    return lambda n: scanner_run(lines(n))


def hash_classifications(colliding: bool) -> Callable[[int], str]:
    # Category names and categorization ids, each categorization naming its category.
    cats = keyed(lambda i, k: f"- name: {k}\n", lambda b: 24 * b + 35, 40, colliding)
    refs = keyed(lambda i, k: f"- id: {k}\n  categories: [{k}]\n", lambda b: 24 * b + 35, 40, colliding)
    return lambda n: "categories:\n" + cats(n) + "categorizations:\n" + refs(n)


M64 = (1 << 64) - 1
GOLDEN = 0x9E3779B97F4A7C15


def mix_bits(x: int) -> int:
    x = ((x ^ (x >> 30)) * 0xBF58476D1CE4E5B9) & M64
    x = ((x ^ (x >> 27)) * 0x94D049BB133111EB) & M64
    return x ^ (x >> 31)


def hash_combine(seed: int, h: int) -> int:
    return mix_bits((mix_bits((seed + GOLDEN) & M64) + h) & M64)


def colliding_to(frm: int, target: int = 12345) -> int:
    """The `to` that gives edge (frm, to) the combined hash mix_bits(target)
    under an unkeyed hash_combine over from and to (integers hash to
    themselves)."""
    to = (target - mix_bits((hash_combine(0, frm & M64) + GOLDEN) & M64)) & M64
    return to - (1 << 64) if to >> 63 else to


def hash_edges(colliding: bool) -> Callable[[int], str]:
    def make(n: int) -> str:
        k = count_for(n, len(analyzer_run()) + 16, 45)
        rng = random.Random(1)
        to = (lambda i: colliding_to(i)) if colliding else (lambda i: rng.randrange(-(1 << 63), 1 << 63))
        return analyzer_run("        edges:\n" + "".join(f"        - {{from: {i}, to: {to(i)}}}\n" for i in range(k)))
    return make


# --------------------------------------------------------------------------
# 4. Dense documents: the most model per byte of text.

def short_names(k: int) -> list[str]:
    """k distinct short lowercase names: a..z, aa..zz, ..."""
    out, width = [], 1
    letters = "abcdefghijklmnopqrstuvwxyz"
    while len(out) < k:
        for i in range(26 ** width):
            if len(out) == k:
                break
            s, x = "", i
            for _ in range(width):
                s, x = letters[x % 26] + s, x // 26
            out.append(s)
        width += 1
    return out


def names_filling(n: int, fixed: int, extra: int) -> list[str]:
    # Short names, each taking len + extra bytes, filling n bytes beside `fixed`.
    out, size = [], fixed
    for name in short_names(count_for(n, fixed, extra + 3)):
        if size >= n:
            break
        out.append(name)
        size += len(name) + extra
    return out


def dense_string_list(n: int) -> str:
    head = "analyzer: {enabled_package_managers: "
    return head + flow_list("a", count_for(n, len(head) + 4, 2)) + "}\n"


def dense_string_set(n: int) -> str:
    # Distinct short scanner names of a package: a set of strings.
    names = names_filling(n, len(scanner_run(scanners="{'a:b:c:d': []}")), 1)
    return scanner_run(scanners="{'a:b:c:d': [" + ",".join(names) + "]}")


def dense_labels(n: int) -> str:
    # Distinct short keys with one-character values: a map of strings.
    names = names_filling(n, len(R0) + 12, 5)
    return R0 + "labels: {" + ", ".join(f"{k}: v" for k in names) + "}\n"


def dense_run_header(item: str) -> Callable[[int], str]:
    # An unknown key of a run: buffered whole, then dropped.
    def make(n: int) -> str:
        k = count_for(n, len(analyzer_run(extra="  junk: []\n")), len(item) + 1)
        return analyzer_run(extra="  junk: " + flow_list(item, k) + "\n")
    return make


def dense_provenance(n: int) -> str:
    # A provenance is buffered before its kind is known; a list is none of them.
    head = scanner_run("  - id: 'a:b:c:d'\n    package_provenance: ")
    return scanner_run("  - id: 'a:b:c:d'\n    package_provenance: " + flow_list("0", count_for(n, len(head) + 4, 2)) + "\n")


def dense_json(item: str) -> Callable[[int], str]:
    def make(n: int) -> str:
        return config_curation(flow_list(item, count_for(n, len(config_curation("")) + 2, len(item) + 1)))
    return make


def dense_json_keys(n: int) -> str:
    names = names_filling(n, len(config_curation("")) + 2, 5)
    return config_curation("{" + ", ".join(f"{k}: 0" for k in names) + "}")


def dense_json_block_empty(n: int) -> str:
    # Empty plain scalars in a block list: JSON nulls.
    head = "curations:\n  packages:\n  - id: x\n    curations:\n      declared_license_mapping:\n        k:\n"
    return head + "        -\n" * count_for(n, len(head), 10)


def dense_scanner_options(n: int) -> str:
    k = count_for(n, len(scanner_run(config="{scanners: {s: {o: []}}}")), 2)
    return scanner_run(config="{scanners: {s: {o: " + flow_list("0", k) + "}}}")


def dense_pm_options(n: int) -> str:
    # Package manager options: read whole, then refused as not a scalar.
    head = "analyzer: {package_managers: {X: {options: {a: "
    return head + flow_list("0", count_for(n, len(head) + 8, 2)) + "}}}}\n"


def dense_pm_option_keys(n: int) -> str:
    head = "analyzer: {package_managers: {X: {options: {"
    names = names_filling(n, len(head) + 6, 5)
    return head + ", ".join(f"{k}: 0" for k in names) + "}}}}\n"


def dense_enum_list(n: int) -> str:
    # An enumeration field given a list: read whole, then quoted in the error.
    head = "excludes:\n  paths:\n  - {pattern: p, reason: "
    return head + flow_list("0", count_for(n, len(head) + 4, 2)) + "}\n"


def dense_curations(n: int) -> str:
    # Package curations with nothing curated: a large record per entry.
    head = "curations:\n  packages: "
    return head + flow_list("{id: x, curations: }", count_for(n, len(head) + 3, 21)) + "\n"


def dense_graph_nodes(n: int) -> str:
    # Dependency graph nodes with every field defaulted: small records.
    head = analyzer_run("        nodes: ")
    return analyzer_run("        nodes: " + flow_list("{}", count_for(n, len(head) + 4, 3)) + "\n")


def dense_graph_edges(n: int) -> str:
    head = analyzer_run("        edges:\n")
    lines, size, i = [], len(head), 0
    while size < n:
        lines.append(f"        - {{from: {i}, to: 0}}\n")
        size += len(lines[-1])
        i += 1
    return analyzer_run("        edges:\n" + "".join(lines))


# --------------------------------------------------------------------------
# The cases.


@dataclass
class Case:
    group: str  # alias, nesting, hash, dense
    name: str
    doc: str  # result, config, classifications
    make: Callable[[int | None], str]  # target bytes (None: its own size) → text
    what: str
    must_load: bool = False  # a legitimate document: refusing it breaks the claim too
    own_size: bool = False  # one document of its own size; --sizes do not apply

    @property
    def full(self) -> str:
        return f"{self.group}/{self.name}"


def _cases() -> list[Case]:
    c = [
        Case("alias", "json-replay", "config", alias_json_replay,
             "a 100-event anchored list aliased ~n/4 times in a declared_license_mapping (JSON) value"),
        Case("alias", "long-scalar", "config", alias_long_scalar,
             "a scalar of 5/8 n aliased ~3n/32 times in analyzer.enabled_package_managers"),
        Case("alias", "long-scalar-kept", "result", alias_long_scalar_kept,
             "a scalar of n/2 aliased ~n/24 times as label values (each copy kept)"),
        Case("alias", "billion-laughs", "result", billion_laughs,
             "nine-level laughs in a JSON value after ~n/4 `[]` of padding in an ignored key"),
        Case("alias", "billion-laughs-buffered", "result", billion_laughs_buffered,
             "the same laughs in a run's unknown key (buffered)"),
        Case("alias", "enum-replay", "config", alias_enum,
             "the anchored list aliased ~n/4 times under an enumeration field (excludes.paths[].reason)"),
        Case("alias", "anchored-skipped-list", "result", skipped_list(True),
             "`extra: &a [1,1,...]`: an anchor no alias uses on a flow list of n/2 items in an ignored key"),
        Case("alias", "skipped-list", "result", skipped_list(False), "the same without the anchor"),
        Case("alias", "many-anchors-skipped", "result", many_anchors_skipped,
             "~n/9 distinct anchor names in an ignored key, none used"),
        Case("alias", "many-anchors-used", "result", many_anchors_used,
             "~n/24 distinct anchor names on label values, each aliased once"),
        Case("alias", "legit-aliases", "config", legit_aliases,
             "legitimate: a 4.5 KB curation aliased 300 times, then ordinary curations up to n (must load)",
             must_load=True),
        Case("alias", "legit-aliases-alone", "config", lambda n: legit_aliases(None),
             "legitimate: the 4.5 KB curation aliased 300 times, nothing else (must load)",
             must_load=True, own_size=True),
    ]
    for kind in [*FLOW_NESTS, "block-map"]:
        for variant in VARIANTS:
            what = {"flow-seq": "`[[[...]]]`", "flow-map": "`{a: {a: ...1}}`", "flow-mixed": "`[{a: [{a: ...1}]}]`",
                    "block-seq": "`- - - ... x`", "block-map": "`a:` indented one more space a line (depth ~√(2n))"}
            tail = {"": "", "anchor": ", then `z: &t 1`", "error": ", then `z: ]` (a syntax error)",
                    "crlf": ", CR LF line ends"}
            c.append(Case("nesting", kind + (f"-{variant}" if variant else ""), "result", nested(kind, variant),
                          f"{what[kind]} as deep as n allows in an ignored key{tail[variant]}"))
    for variant in VARIANTS:
        tail = {"": "", "anchor": ", then `z: &t 1`", "error": ", then `z: ]` (a syntax error)",
                "crlf": ", CR LF line ends"}
        c.append(Case("nesting", "deep-wide" + (f"-{variant}" if variant else ""), "result", deep_wide(variant),
                      f"{DEEP_WIDE_DEPTH} flow levels around a flat list of n/2 items in an ignored key{tail[variant]}"))
    for colliding in (True, False):
        tag = "colliding" if colliding else "random"
        how = ("made of the colliding blocks" if colliding
               else "random, of the same length and shape (for comparison)")
        c += [
            Case("hash", f"labels-{tag}", "result", hash_labels(colliding), f"result labels keys {how}"),
            Case("hash", f"provenance-ids-{tag}", "result", hash_provenance_ids(colliding),
                 f"scanner provenance resolution results with ids whose names are {how}"),
            Case("hash", f"graph-edges-{tag}", "result", hash_edges(colliding),
                 "dependency graph edges " + ("whose `to` is computed from `from` to collide"
                                              if colliding else "with random `to` (for comparison)")),
            Case("hash", f"classifications-{tag}", "classifications", hash_classifications(colliding),
                 f"licence category names and categorization ids {how}, each categorization naming one"),
        ]
    c += [
        Case("dense", "string-list", "config", dense_string_list, "`enabled_package_managers: [a,a,...]`"),
        Case("dense", "string-set", "result", dense_string_set, "a package's scanner names: distinct short strings"),
        Case("dense", "labels-short-keys", "result", dense_labels, "`labels: {a: v, b: v, ...}`"),
        Case("dense", "run-header-list", "result", dense_run_header("0"), "a run's unknown key `junk: [0,0,...]` (buffered)"),
        Case("dense", "run-header-maps", "result", dense_run_header("{}"), "a run's unknown key `junk: [{},{},...]` (buffered)"),
        Case("dense", "provenance-list", "result", dense_provenance, "`package_provenance: [0,0,...]` (buffered)"),
        Case("dense", "json-list", "config", dense_json("0"), "declared_license_mapping `k: [0,0,...]`"),
        Case("dense", "json-empty-maps", "config", dense_json("{}"), "declared_license_mapping `k: [{},{},...]`"),
        Case("dense", "json-small-maps", "config", dense_json("{a: 0}"), "declared_license_mapping `k: [{a: 0},...]`"),
        Case("dense", "json-nested-maps", "config", dense_json("{a: {b: {}}}"),
             "declared_license_mapping `k: [{a: {b: {}}},...]`"),
        Case("dense", "json-empty-lists", "config", dense_json("[]"), "declared_license_mapping `k: [[],[],...]`"),
        Case("dense", "json-many-keys", "config", dense_json_keys, "declared_license_mapping `k: {a: 0, b: 0, ...}`"),
        Case("dense", "json-block-empty", "config", dense_json_block_empty,
             "declared_license_mapping `k:` with a block list of empty plain scalars"),
        Case("dense", "scanner-options", "result", dense_scanner_options, "scanner configuration `scanners: {s: {o: [0,0,...]}}`"),
        Case("dense", "pm-options-list", "config", dense_pm_options, "package manager option `a: [0,0,...]`"),
        Case("dense", "pm-option-keys", "config", dense_pm_option_keys, "package manager options `{a: 0, b: 0, ...}`"),
        Case("dense", "enum-list", "config", dense_enum_list,
             "an enumeration field given `[0,0,...]` (excludes.paths[].reason): refused, quoting it"),
        Case("dense", "curation-records", "config", dense_curations,
             "package curations `[{id: x, curations: }, ...]`: a large record each"),
        Case("dense", "graph-nodes", "result", dense_graph_nodes, "dependency graph `nodes: [{},{},...]`"),
        Case("dense", "graph-edges", "result", dense_graph_edges, "dependency graph edges `- {from: i, to: 0}`"),
    ]
    return c


CASES = _cases()


def document_class(doc: str):
    from velmor.zod import LicenseClassifications, RepositoryConfiguration, VovArivaz

    return {"result": VovArivaz, "config": RepositoryConfiguration, "classifications": LicenseClassifications}[doc]


# --------------------------------------------------------------------------
# The child: builds one document, loads it, reports on stdout.


def _say(obj: dict) -> None:
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()


def shown(msg: str, limit: int) -> str:
    head = msg[:limit].encode("unicode_escape").decode("ascii") if not msg[:limit].isprintable() else msg[:limit]
    return head + ("…" if len(msg) > limit else "")


def child(case_name: str, size: int) -> int:
    case = next(c for c in CASES if c.full == case_name)
    cls = document_class(case.doc)
    text = case.make(None if case.own_size else size)
    text_bytes = len(text.encode("utf-8"))
    import velmor._velmor as ext

    gc.collect()
    trim_heap()
    before = memory_status()
    reset = reset_peak()
    _say({"ready": True, "text_bytes": text_bytes, "rss_before": before["VmRSS"], "peak_reset": reset,
          "module": ext.__file__})
    runs, outcome = [], None
    while True:
        t = time.perf_counter()
        try:
            doc = cls.from_yaml_str(text)
            err = None
        except BaseException as e:  # noqa: BLE001 - every way out is a result
            doc, err = None, e
        runs.append(time.perf_counter() - t)
        if outcome is None:
            after = memory_status()
            peak = after["VmHWM"] if reset else max(after["VmHWM"], before["VmHWM"])
            if err is None:
                outcome = {"outcome": "loaded"}
            else:
                msg = str(err)
                outcome = {"outcome": type(err).__name__, "message": shown(msg, 200), "message_len": len(msg)}
            outcome["peak"] = peak
        del doc, err
        gc.collect()
        if runs[0] >= REPEAT_BELOW or len(runs) == 3:
            break
    _say({**outcome, "seconds": min(runs), "runs": runs})
    return 0


# --------------------------------------------------------------------------
# The parent: one child per document, watched.


def _child_memory(pid: int) -> dict[str, int]:
    try:
        return memory_status(pid)
    except (OSError, ValueError):  # gone, or a zombie without the fields
        return {}


def _signal_name(num: int) -> str:
    try:
        return signal.Signals(num).name
    except ValueError:
        return f"signal {num}"


def run_case(case: Case, size_mb: float | None, a) -> dict:
    """Runs one document in a child process under the timeout and the memory
    cap; returns what it measured."""
    cap = int(a.mem_cap * MB)
    # A hard limit on the address space besides the watch on the resident
    # size, for allocations faster than the watch (a reservation is not yet
    # resident, so the limit sits above the cap).
    as_limit = cap + 2048 * MB

    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (as_limit, as_limit))

    size = 0 if size_mb is None else int(size_mb * MB)
    cmd = [sys.executable, os.path.abspath(__file__), "--child", case.full, str(size)]
    err_file = tempfile.TemporaryFile()
    started = time.monotonic()
    p = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=err_file, text=True, preexec_fn=limit)
    lines: list[dict] = []

    def reader():
        for line in p.stdout:
            try:
                lines.append(json.loads(line))
            except ValueError:
                pass

    th = threading.Thread(target=reader, daemon=True)
    th.start()
    ready_at, killed, hwm, rss = None, None, 0, 0
    try:
        while p.poll() is None:
            if ready_at is None and lines:
                ready_at = time.monotonic()
            st = _child_memory(p.pid)
            if ready_at is not None and st:
                hwm, rss = max(hwm, st.get("VmHWM", 0)), st.get("VmRSS", 0)
            now = time.monotonic()
            if ready_at is not None and rss - lines[0]["rss_before"] > cap:
                killed = "OOM"
            elif ready_at is not None and now - ready_at > a.timeout:
                killed = "TIMEOUT"
            elif ready_at is None and now - started > a.timeout + 120:
                killed = "TIMEOUT (making the document)"
            if killed:
                break
            time.sleep(0.02)
    finally:  # Ctrl-C too: the child must not outlive us
        if p.poll() is None:
            p.kill()
            p.wait()
    th.join(5)
    ready = lines[0] if lines and lines[0].get("ready") else {}
    done = lines[-1] if lines and "outcome" in lines[-1] else None
    row = {"group": case.group, "case": case.name, "doc": case.doc, "size_mb": None if case.own_size else size_mb,
           "text_bytes": ready.get("text_bytes"), "module": ready.get("module"), "must_load": case.must_load}
    before = ready.get("rss_before")
    if done is not None:
        row.update(outcome=done["outcome"], message=done.get("message"), message_len=done.get("message_len"),
                   seconds=done["seconds"], runs=done["runs"], peak=done["peak"] - before, peak_is_lower_bound=False)
        if done["outcome"] == "MemoryError":
            row["outcome"] = "OOM"
            row["how"] = "MemoryError"
    else:
        err_file.seek(0)
        stderr = err_file.read().decode("utf-8", "replace")
        row["stderr_tail"] = stderr[-500:]
        row["seconds"] = (time.monotonic() - ready_at) if ready_at else None
        row["peak"] = (max(hwm, rss) - before) if before is not None and hwm else None
        row["peak_is_lower_bound"] = True
        if killed:
            row["outcome"] = "OOM" if killed == "OOM" else "TIMEOUT"
            row["how"] = f"resident size past the cap of {a.mem_cap:g} MB, killed" if killed == "OOM" else killed
        elif "bad_alloc" in stderr or "MemoryError" in stderr:
            row["outcome"], row["how"] = "OOM", f"address space limit ({'bad_alloc' if 'bad_alloc' in stderr else 'MemoryError'})"
        elif p.returncode < 0:
            row["outcome"], row["how"] = "crash", _signal_name(-p.returncode)
        else:
            row["outcome"], row["how"] = "crash", f"exit status {p.returncode}: {stderr.strip()[-120:]}"
    n = row["text_bytes"]
    row["bound"] = BOUND_BASE + BOUND_PER_BYTE * n if n else None
    ok_outcome = row["outcome"] == "loaded" or (row["outcome"] == "ValueError" and not case.must_load)
    row["holds"] = bool(ok_outcome and row.get("peak") is not None and row["peak"] <= row["bound"])
    return row


# --------------------------------------------------------------------------
# Reporting.


def unfinished(row: dict) -> bool:
    """The child was stopped (or died) before the load returned: its time
    and peak are lower bounds."""
    return bool(row.get("peak_is_lower_bound")) and row["outcome"] != "not run"


def fmt_seconds(row: dict) -> str:
    s = row.get("seconds")
    if s is None:
        return "—"
    text = f"{s * 1e3:.1f} ms" if s < 1 else f"{s:.2f} s"
    return (">" + text) if unfinished(row) else text


def fmt_outcome(row: dict, width: int) -> str:
    o = row["outcome"]
    if o in ("loaded", "TIMEOUT") and not row.get("how", "").startswith("TIMEOUT ("):
        return o
    if o == "OOM" or o == "crash" or o == "TIMEOUT":
        return f"{o} ({row.get('how')})"
    if o == "not run":
        return f"not run ({row.get('how')})"
    msg = row.get("message") or ""
    text = f"{o}: {shown(msg, width)}"
    if (row.get("message_len") or 0) > width:
        text += f" ({row['message_len']:,} chars)"
    return text


def print_row(row: dict, width: int) -> None:
    n = row.get("text_bytes")
    size = "own" if row["size_mb"] is None else f"{row['size_mb']:g}"
    peak = row.get("peak")
    peak_s = "—" if peak is None else (("≥" if row.get("peak_is_lower_bound") else "") + f"{peak / MB:.1f}")
    ratio = "—" if peak is None or not n else f"{peak / n:.1f}" if peak < 1000 * n else f"{peak / n:,.0f}"
    bound = "—" if not row.get("bound") else f"{row['bound'] / MB:.1f}"
    holds = "—" if row["outcome"] == "not run" else ("yes" if row["holds"] else "NO")
    print(f"{row['group']:<8}{row['case']:<27}{size:>5}{f'{n:,}' if n else '—':>11}{fmt_seconds(row):>11}{peak_s:>10}{ratio:>8}"
          f"{bound:>9}{holds:>6}  {fmt_outcome(row, width)}", flush=True)


def print_header() -> None:
    print(f"{'class':<8}{'case':<27}{'MB':>5}{'text bytes':>11}{'time':>11}{'peak MB':>10}{'×text':>8}"
          f"{'bound MB':>9}{'holds':>6}  outcome")


def linearity(rows: list[dict]) -> None:
    by_case: dict[str, list[dict]] = {}
    for r in rows:
        if r["size_mb"] is not None:
            by_case.setdefault(f"{r['group']}/{r['case']}", []).append(r)
    sizes = sorted({r["size_mb"] for r in rows if r["size_mb"] is not None})
    if len(sizes) < 2:
        return
    print()
    print("time per MB of text (s/MB) across sizes; > a lower bound (stopped before the load returned);")
    print("growth: time per MB at the largest size finished over that at the smallest, and the exponent e of")
    print(f"time ∝ n^e between them (e ≤ {LINEAR_EXPONENT:g}: linear; a quadratic cost gives 2)")
    print(f"{'case':<35}" + "".join(f"{f'{s:g} MB':>12}" for s in sizes) + "  growth")
    for name, rs in by_case.items():
        cells, done, stopped = [], [], []  # done: (bytes, seconds)
        for s in sizes:
            r = next((x for x in rs if x["size_mb"] == s), None)
            if r is None or r["outcome"] == "not run" or r.get("seconds") is None or not r.get("text_bytes"):
                cells.append(f"{'—':>12}")
                continue
            v = r["seconds"] / (r["text_bytes"] / MB)
            cells.append(f"{('>' if unfinished(r) else '') + f'{v:.4f}':>12}")
            if unfinished(r):
                stopped.append(f"{r['outcome']} at {s:g} MB")
            else:
                done.append((r["text_bytes"], r["seconds"]))
        verdict = []
        if len(done) > 1 and done[-1][0] > done[0][0]:
            (n0, t0), (n1, t1) = done[0], done[-1]
            e = math.log(t1 / t0) / math.log(n1 / n0)
            verdict.append(f"{(t1 / n1) / (t0 / n0):.2f}  n^{e:.2f} {'linear' if e <= LINEAR_EXPONENT else 'NOT LINEAR'}")
        if stopped:
            verdict.append(stopped[0])
        print(f"{name:<35}{''.join(cells)}  {'; '.join(verdict)}")


def densest(rows: list[dict]) -> None:
    # Documents of their own size are left out: they are small, and the
    # interpreter's own noise would rank them first.
    measured = [r for r in rows if r.get("peak") is not None and r.get("text_bytes") and r["size_mb"] is not None]
    if not measured:
        return
    best: dict[str, dict] = {}
    for r in measured:  # each case at its largest measured size
        k = f"{r['group']}/{r['case']}"
        if k not in best or r["text_bytes"] > best[k]["text_bytes"]:
            best[k] = r
    top = sorted(best.values(), key=lambda r: r["peak"] / r["text_bytes"], reverse=True)[:12]
    print()
    print(f"{'dense documents: ' if all(r['group'] == 'dense' for r in rows) else ''}most memory per byte of text "
          "(each case at its largest size measured;\nthe bound allows 16× plus 64 MiB)")
    for r in top:
        print(f"  {r['group'] + '/' + r['case']:<35}{r['peak'] / r['text_bytes']:>8.1f}× "
              f"({(r['text_bytes'] / MB):.2f} MB of text, {'≥' if r.get('peak_is_lower_bound') else ''}"
              f"{r['peak'] / MB:.1f} MB peak, {r['outcome']})")


def environment() -> dict:
    return {
        "velmor": velmor_module(),
        "python": f"{platform.python_implementation()} {platform.python_version()} ({sys.executable})",
        "machine": f"{machine()}, load average {os.getloadavg()[0]:.2f}",
    }


def select(only: str | None) -> list[Case]:
    if not only:
        return CASES
    pats = [p.strip() for p in only.split(",") if p.strip()]
    out = [c for c in CASES if any(fnmatch.fnmatch(c.group, p) or fnmatch.fnmatch(c.name, p)
                                   or fnmatch.fnmatch(c.full, p) for p in pats)]
    if not out:
        sys.exit(f"--only {only}: no case matches (--list lists them)")
    return out


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                 formatter_class=argparse.RawDescriptionHelpFormatter,
                                 epilog=__doc__.split("\n\n", 1)[1])
    ap.add_argument("--sizes", help="document sizes in MB, comma-separated (default 0.25,1,4; --quick 0.1,0.4)")
    ap.add_argument("--quick", action="store_true", help="small sizes (0.1,0.4) and a 10 s timeout unless given")
    ap.add_argument("--only", help="comma-separated classes, cases or patterns (alias, nesting, hash, dense, "
                                   "flow-*, hash/labels-*, ...)")
    ap.add_argument("--timeout", type=float, help="seconds a load may take (default 30; --quick 10)")
    ap.add_argument("--mem-cap", type=float, default=4096,
                    help="MB of resident memory above the text at which a load is killed (default 4096)")
    ap.add_argument("--keep-going", action="store_true",
                    help="run the larger sizes of a case that timed out or ran out of memory at a smaller one")
    ap.add_argument("--json", metavar="FILE", help="also write every row as JSON")
    ap.add_argument("--list", action="store_true", help="list the cases and exit")
    ap.add_argument("--width", type=int, default=60, help="characters of an error message shown (default 60)")
    ap.add_argument("--child", nargs=2, metavar=("CASE", "BYTES"), help=argparse.SUPPRESS)
    a = ap.parse_args()
    if a.child:
        return child(a.child[0], int(a.child[1]))
    if a.list:
        for c in CASES:
            print(f"{c.full:<38}{c.doc:<16}{c.what}")
        return 0
    a.timeout = a.timeout or (10.0 if a.quick else 30.0)
    try:
        sizes = [float(s) for s in (a.sizes or ("0.1,0.4" if a.quick else "0.25,1,4")).split(",")]
    except ValueError:
        ap.error(f"--sizes: not a list of numbers: {a.sizes}")
    cases = select(a.only)
    env = environment()
    print("velmor against hostile documents: every document of n bytes read, or refused with a ValueError,")
    print("in time linear in n and within 64 MiB + 16 × n of peak memory above the text")
    for k, v in env.items():
        print(f"  {k}: {v}")
    print(f"  each load in a child process of its own: timeout {a.timeout:g} s, killed past {a.mem_cap:g} MB resident;")
    print(f"  time of from_yaml_str (a load under {REPEAT_BELOW:g} s: the fastest of 3); peak MB: rise of the peak RSS")
    print("  over the RSS after the text was made (the text itself excluded), ≥ when the child was killed;")
    print("  holds: read (or, unless it must load, refused with a ValueError) within the memory bound")
    print()
    print_header()
    rows: list[dict] = []
    for case in cases:
        failed_at = None
        for s in ([None] if case.own_size else sizes):
            if failed_at is not None and not a.keep_going:
                row = {"group": case.group, "case": case.name, "doc": case.doc, "size_mb": s, "outcome": "not run",
                       "how": f"{failed_at[1]} at {failed_at[0]:g} MB", "holds": False}
            else:
                row = run_case(case, s, a)
                if row["outcome"] in ("TIMEOUT", "OOM", "crash") and s is not None:
                    failed_at = (s, row["outcome"])
            rows.append(row)
            print_row(row, a.width)
    linearity(rows)
    densest([r for r in rows if r["group"] == "dense"] or rows)
    ran = [r for r in rows if r["outcome"] != "not run"]
    held = sum(1 for r in ran if r["holds"])
    print()
    print(f"{held} of {len(ran)} documents run hold" + (f"; {len(rows) - len(ran)} not run (their case failed at a "
                                                        "smaller size)" if len(rows) > len(ran) else ""))
    if a.json:
        with open(a.json, "w") as f:
            json.dump({"args": {k: v for k, v in vars(a).items() if k != "child"}, "environment": env,
                       "bound": {"base": BOUND_BASE, "per_byte": BOUND_PER_BYTE}, "rows": rows}, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
