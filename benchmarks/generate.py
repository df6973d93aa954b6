#!/usr/bin/env python3
"""Writes a large, realistic ZOD document for benchmarking, deterministically.

    generate.py --kind result --size 20MB --seed 1 -o result-20MB.yml
    generate.py --kind config --size 5MB -o config.yml --check

The text looks like what a real tool writes: block style, indented
sequences, plain scalars where they are safe, double quotes where a plain
scalar would read as something else (a number, a boolean, a timestamp) and,
now and then, single-quoted texts and literal or folded block texts. The
document grows by repeating the elements of its long lists (the analyzer's
packages, projects and graph lists, the scanner's scan results, file lists,
provenances and per-package maps, advisor results, violations, nested
repositories, and the configuration's excludes, resolutions, curations,
package configurations, licence and snippet choices) until each list has
used its share of the target size. The same seed, kind and size
always give the same bytes.

--check reads the written file back with PyYAML, checks its shape against
the record shapes in shapes.py and loads it with velmor when velmor is
importable (a failure there is reported, not fatal: velmor may not read
every record yet).
"""
from __future__ import annotations

import argparse
import os
import random
import re
import sys
import time

import shapes
from shapes import ENUMS

# --------------------------------------------------------------------------
# Emitter: block-style YAML from plain Python values, with style markers.


class DQ(str):
    """A text written double-quoted."""


class SQ(str):
    """A text written single-quoted."""


class Lit(str):
    """A multi-line text written as a literal block scalar."""


class Fold(str):
    """A multi-line text written as a folded block scalar."""


class Flow(list):
    """A short list of plain scalars written in flow style: [A, B]."""


class Stream:
    """A list whose elements are made on demand until `budget` bytes are
    written (at least one element). `make(i)` returns element i; with
    `keyed`, it returns a (key, value) pair and the stream is a mapping."""

    def __init__(self, make, budget, keyed=False):
        self.make, self.budget, self.keyed = make, budget, keyed


# Texts that a YAML 1.1 or 1.2 reader would type as null, boolean, number
# or timestamp when written plain: a real writer quotes them.
_TYPED = re.compile(
    r"""~|null|Null|NULL|true|True|TRUE|false|False|FALSE
    |y|Y|yes|Yes|YES|n|N|no|No|NO|on|On|ON|off|Off|OFF
    |[-+]?(?:[0-9][0-9_,:]*)?(?:\.[0-9_]*)?(?:[eE][-+]?[0-9]+)?
    |[-+]?0[xob][0-9a-fA-F_]+
    |[-+]?\.(?:inf|Inf|INF)|\.(?:nan|NaN|NAN)
    |[0-9]{4}-[0-9]{1,2}-[0-9]{1,2}(?:[Tt ].*)?""",
    re.X,
)
_INDICATORS = set("-?:,[]{}#&*!|>'\"%@` ")
_NEEDS_QUOTES = re.compile(r": |\s#|[\x00-\x1f\x7f\u0085\u2028\u2029\ufeff]|[: ]$")


def plain_ok(s: str) -> bool:
    return bool(s) and s[0] not in _INDICATORS and not _NEEDS_QUOTES.search(s) and not _TYPED.fullmatch(s)


_DQ_ESCAPES = {'"': '\\"', "\\": "\\\\", "\n": "\\n", "\t": "\\t", "\r": "\\r"}
_DQ_SPECIAL = re.compile(r'["\\\x00-\x1f\x7f]')


def double_quoted(s: str) -> str:
    return '"' + _DQ_SPECIAL.sub(lambda m: _DQ_ESCAPES.get(m.group(), "\\x%02x" % ord(m.group())), s) + '"'


def scalar(v) -> str:
    """The inline form of a scalar value."""
    if v is None:
        return "null"
    if v is True:
        return "true"
    if v is False:
        return "false"
    if isinstance(v, int):
        return str(v)
    if isinstance(v, float):
        return repr(v)
    if isinstance(v, DQ):
        return double_quoted(v)
    if isinstance(v, SQ) and "\n" not in v:
        return "'" + v.replace("'", "''") + "'"
    if isinstance(v, Flow):
        return "[" + ", ".join(scalar(x) for x in v) + "]"
    return v if plain_ok(v) else double_quoted(v)


def block_scalar(v: str, pad: str) -> tuple[str, str]:
    """The header (|, |-, >, >-) and the indented body of a block text."""
    style = "|" if isinstance(v, Lit) else ">"
    chomp = "" if v.endswith("\n") else "-"
    body = "".join(pad + line + "\n" if line else "\n" for line in v.rstrip("\n").split("\n"))
    return style + chomp, body


class Emitter:
    """Writes a value tree as block YAML to a binary file, counting bytes."""

    def __init__(self, out):
        self.out, self.written, self.parts = out, 0, []

    def flush(self) -> int:
        data = "".join(self.parts).encode("utf-8")
        self.parts.clear()
        self.out.write(data)
        self.written += len(data)
        return len(data)

    def value(self, v, ind: int, head: str) -> None:
        """Writes `v` as the value of a mapping entry or sequence item whose
        line starts with `head` (e.g. "  key:" or "  -"); nested content is
        indented to `ind`."""
        p = self.parts
        if isinstance(v, Stream):
            p.append(head + "\n")
            self.stream(v, ind)
        elif isinstance(v, dict) and v:
            if head.endswith("-"):
                self.mapping(v, ind, head + " ")
            else:
                p.append(head + "\n")
                self.mapping(v, ind, " " * ind)
        elif isinstance(v, list) and v and not isinstance(v, Flow):
            p.append(head + "\n")
            for item in v:
                self.value(item, ind + 2, " " * ind + "-")
        elif isinstance(v, (Lit, Fold)):
            header, body = block_scalar(v, " " * ind)
            p.append(f"{head} {header}\n{body}")
        elif isinstance(v, dict):
            p.append(head + " {}\n")
        elif isinstance(v, list) and not isinstance(v, Flow):
            p.append(head + " []\n")
        else:
            p.append(f"{head} {scalar(v)}\n")

    def mapping(self, d: dict, ind: int, first: str) -> None:
        pad = " " * ind
        for i, (k, v) in enumerate(d.items()):
            self.value(v, ind + 2, (first if i == 0 else pad) + scalar(k) + ":")

    def stream(self, s: Stream, ind: int) -> None:
        self.flush()
        used, i = 0, 0
        while used < s.budget or i == 0:
            item = s.make(i)
            if s.keyed:
                key, v = item
                self.value(v, ind + 2, " " * ind + scalar(key) + ":")
            else:
                self.value(item, ind + 2, " " * ind + "-")
            i += 1
            used += self.flush()


# --------------------------------------------------------------------------
# Vocabulary.

WORDS = (
    "core utils http client server parser json yaml logging crypto async stream codec io test annotations "
    "runtime plugin commons lang text config cache metrics tracing auth security web rest grpc proto sql "
    "driver pool scheduler queue event bus mapper validator template markdown image compress archive "
    "graph math time locale i18n cli shell process net socket dns mail xml csv buffer collections"
).split()
ORGS = "example acme contoso initech globex umbrella hooli vandelay wonka stark wayne cyberdyne".split()
NAMESPACES = {
    "Maven": ["org.apache.commons", "com.fasterxml.jackson.core", "io.netty", "org.springframework",
              "com.google.guava", "org.slf4j", "org.hibernate", "io.micrometer", "org.eclipse.jetty",
              "com.squareup.okhttp3", "org.jetbrains.kotlin", "ch.qos.logback"],
    "Gradle": ["com.android.tools", "org.gradle", "com.example.build"],
    "NPM": ["", "", "", "@babel", "@types", "@angular", "@nestjs", "@aws-sdk", "@vue"],
    "PyPI": [""],
    "Go": ["github.com/sirupsen", "golang.org/x", "github.com/stretchr", "go.uber.org", "k8s.io"],
    "Crate": [""],
    "NuGet": ["", "Microsoft.Extensions", "System"],
    "Composer": ["symfony", "laravel", "guzzlehttp", "monolog"],
    "Gem": [""],
}
PACKAGE_MANAGERS = ["Gradle", "Maven", "NPM", "Yarn", "PNPM", "Pip", "Poetry", "GoMod", "Cargo", "NuGet",
                    "Composer", "Bundler", "SBT", "CocoaPods", "Pub", "Conan"]
LICENSES = [
    "MIT", "Apache-2.0", "BSD-3-Clause", "BSD-2-Clause", "ISC", "GPL-2.0-only", "GPL-2.0-or-later",
    "GPL-3.0-only", "LGPL-2.1-only", "LGPL-2.1-or-later", "LGPL-3.0-only", "MPL-2.0", "EPL-1.0", "EPL-2.0",
    "CDDL-1.0", "AGPL-3.0-only", "Unlicense", "CC0-1.0", "CC-BY-4.0", "Zlib", "BSL-1.0", "Python-2.0",
    "0BSD", "WTFPL", "Artistic-2.0", "LicenseRef-velmor-proprietary", "LicenseRef-velmor-unknown",
    "LicenseRef-velmor-public-domain", "NOASSERTION",
]
DECLARED_NAMES = ["The Apache Software License, Version 2.0", "Apache License 2.0", "BSD", "BSD License",
                  "GNU Lesser General Public License", "The MIT License", "MIT License", "Eclipse Public License",
                  "GPLv2+CE", "Public Domain", "Dual license", "CDDL + GPLv2 with classpath exception"]
RULES = ["COPYLEFT_IN_DEPENDENCY", "COPYLEFT_LIMITED_IN_SOURCE", "MISSING_LICENSE", "UNHANDLED_LICENSE",
         "UNMAPPED_DECLARED_LICENSE", "HIGH_SEVERITY_VULNERABILITY_IN_PACKAGE", "VULNERABILITY_IN_PACKAGE",
         "DEPRECATED_SCOPE_EXCLUDE_REASON_IN_CONFIG", "MISSING_CONTRIBUTING_FILE", "MISSING_README_FILE",
         "DEPENDENCY_ON_UNMAINTAINED_PACKAGE", "COMMERCIAL_LICENSE_IN_DEPENDENCY", "NO_LICENSE_IN_DEPENDENCY"]
PEOPLE = ["Jane Doe <jane@example.org>", "José Álvarez", "Zoë Müller <zoe@example.com>", "Li Wei",
          "Søren Kierkegaard", "The Apache Software Foundation", "Björn O'Neill", "Ana María Núñez",
          "田中 太郎", "Olusegun Adébáyọ̀", "Dev Team <dev@acme.invalid>"]
PATH_DIRS = ["src/main/java", "src/test/java", "lib", "docs", "examples", "tools", "scripts", "vendor",
             "third_party", "build", "test/fixtures", "packages/web/src", "packages/api/test", "internal"]
EXTS = ["java", "kt", "js", "ts", "py", "go", "rs", "c", "h", "cpp", "md", "json", "yml", "sh"]
SCOPES = ["test", "testImplementation", "testRuntimeClasspath", "devDependencies", "compileOnly",
          "annotationProcessor", "provided", "kapt", "lintChecks", "docs", "optionalDependencies"]

PATH_EXCLUDE_REASONS = ENUMS["PathExcludeReason"]
SCOPE_EXCLUDE_REASONS = ENUMS["ScopeExcludeReason"]
PATH_INCLUDE_REASONS = ENUMS["PathIncludeReason"]
ISSUE_RESOLUTION_REASONS = ENUMS["IssueResolutionReason"]
RULE_VIOLATION_RESOLUTION_REASONS = ENUMS["RuleViolationResolutionReason"]
VULNERABILITY_RESOLUTION_REASONS = ENUMS["VulnerabilityResolutionReason"]
LICENSE_FINDING_CURATION_REASONS = ENUMS["LicenseFindingCurationReason"]
SNIPPET_CHOICE_REASONS = ENUMS["SnippetChoiceReason"]
SOURCE_CODE_ORIGINS = ENUMS["SourceCodeOrigin"]
SEVERITIES = ENUMS["Severity"]
LICENSE_SOURCES = ENUMS["LicenseSource"]
VCS_TYPES = ["Git", "Git", "Git", "git", "GitHub", "Mercurial", "Subversion", "SVN", "git-repo"]
HASH_ALGORITHMS = ["SHA-1", "SHA1", "SHA-256", "SHA-512", "MD5"]


class Words:
    """Deterministic realistic values drawn from one seeded generator."""

    def __init__(self, rng: random.Random):
        self.r = rng
        self.packages = [self._package() for _ in range(4000)]

    def pick(self, seq):
        return seq[self.r.randrange(len(seq))]

    def chance(self, p: float) -> bool:
        return self.r.random() < p

    def hexid(self, bits: int = 160) -> str:
        return "%0*x" % (bits // 4, self.r.getrandbits(bits))

    def version(self) -> str:
        r = self.r
        v = f"{r.randrange(0, 12)}.{r.randrange(0, 30)}.{r.randrange(0, 40)}"
        return v + self.pick(["", "", "", "", "-SNAPSHOT", ".Final", "-rc.1", "-beta.2", "+build.7", "-jre"])

    def name(self, n: int = 2) -> str:
        return "-".join(self.pick(WORDS) for _ in range(self.r.randrange(1, n + 1)))

    def _package(self) -> tuple[str, str, str, str]:
        t = self.pick(list(NAMESPACES))
        return t, self.pick(NAMESPACES[t]), self.name(3), self.version()

    def package(self) -> tuple[str, str, str, str]:
        return self.pick(self.packages)

    def ident(self) -> str:
        return ":".join(self.package())

    def license(self) -> str:
        r = self.r.random()
        if r < 0.8:
            return self.pick(LICENSES)
        if r < 0.95:
            return f"{self.pick(LICENSES)} {self.pick(['OR', 'AND'])} {self.pick(LICENSES)}"
        return f"({self.pick(LICENSES)} WITH Classpath-exception-2.0) AND {self.pick(LICENSES)}"

    def repo_url(self, name: str | None = None) -> str:
        return f"https://github.com/{self.pick(ORGS)}/{name or self.name()}.git"

    def path(self) -> str:
        parts = [self.pick(PATH_DIRS)] + [self.pick(WORDS) for _ in range(self.r.randrange(0, 3))]
        return "/".join(parts) + f"/{self.pick(WORDS).capitalize()}{self.pick(WORDS).capitalize()}.{self.pick(EXTS)}"

    def pattern(self) -> str:
        return self.pick(["{d}/**", "**/{w}/**", "{d}/{w}/*.{e}", "**/*.{e}", "{d}/{w}-*/**", "{w}/**/test/**"]).format(
            d=self.pick(PATH_DIRS), w=self.pick(WORDS), e=self.pick(EXTS))

    def timestamp(self, base: float = 1_790_000_000.0, spread: int = 86400 * 300) -> str:
        t = base + self.r.randrange(0, spread)
        return time.strftime("%Y-%m-%dT%H:%M:%S", time.gmtime(t)) + ".%03dZ" % self.r.randrange(1000)

    def span(self, seconds: int) -> tuple[str, str]:
        """A start and an end up to `seconds` later."""
        start = 1_790_000_000.0 + self.r.randrange(0, 86400 * 300)
        return self.timestamp(start, 1), self.timestamp(start + 1, seconds)

    def sentence(self, lo: int = 6, hi: int = 18) -> str:
        words = [self.pick(WORDS) for _ in range(self.r.randrange(lo, hi))]
        return " ".join(words).capitalize() + self.pick([".", ".", ".", " – see the docs.", "…"])

    def text(self) -> str:
        """A mostly plain, sometimes quoted one-line text."""
        s = self.sentence()
        r = self.r.random()
        return DQ(s) if r < 0.15 else SQ(s) if r < 0.2 else s

    def markdown(self) -> Lit:
        lines = [self.sentence(8, 14), self.sentence(4, 10), ""]
        for _ in range(self.r.randrange(1, 4)):
            lines.append(f"* {self.sentence(3, 9)}")
        lines.append(f"  See [the guide](https://docs.example.org/{self.pick(WORDS)}/{self.pick(WORDS)}.md).")
        return Lit("\n".join(lines) + "\n")

    def comment(self) -> str:
        r = self.r.random()
        if r < 0.08:
            return self.markdown()
        if r < 0.12:
            return Fold(self.sentence(10, 16) + "\n" + self.sentence(10, 16))
        return self.text()


# --------------------------------------------------------------------------
# Records. Keys are those the model declares; optional keys are left out or
# written as null now and then, as real files do.


def vcs_info(w: Words, url: str | None = None) -> dict:
    return {"type": DQ(w.pick(VCS_TYPES)), "url": DQ(url or w.repo_url()), "revision": DQ(w.hexid()),
            "path": DQ(w.pick(["", "", "", "sub/module", w.pick(WORDS)]))}


def remote_artifact(w: Words, pkg) -> dict:
    t, ns, name, ver = pkg
    url = f"https://repo.example.org/{t.lower()}/{ns.replace('.', '/') or name}/{name}/{ver}/{name}-{ver}.tar.gz"
    art = {"url": url}
    if w.chance(0.8):
        art["hash"] = {"value": w.hexid(w.pick([160, 160, 256])), "algorithm": w.pick(HASH_ALGORITHMS)}
    return art


def license_finding_curation(w: Words) -> dict:
    c = {"path": w.path()}
    if w.chance(0.7):
        c["start_lines"] = w.pick([str(w.r.randrange(1, 400)), DQ(f"{w.r.randrange(1, 99)},{w.r.randrange(100, 400)}")])
    if w.chance(0.6):
        c["line_count"] = w.r.randrange(1, 60)
    if w.chance(0.7):
        c["detected_license"] = w.license()
    c["concluded_license"] = w.license()
    c["reason"] = w.pick(LICENSE_FINDING_CURATION_REASONS)
    if w.chance(0.8):
        c["comment"] = w.comment()
    return c


def path_exclude(w: Words, reasons=PATH_EXCLUDE_REASONS) -> dict:
    e = {"pattern": w.pattern(), "reason": w.pick(reasons)}
    if w.chance(0.85):
        e["comment"] = w.comment()
    return e


def scope_exclude(w: Words) -> dict:
    e = {"pattern": w.pick([w.pick(SCOPES), f"{w.pick(SCOPES)}.*", f"(?i){w.pick(SCOPES)}"]),
         "reason": w.pick(SCOPE_EXCLUDE_REASONS)}
    if w.chance(0.85):
        e["comment"] = w.comment()
    return e


def issue_resolution(w: Words) -> dict:
    msg = w.pick([f"Could not resolve dependency {w.ident()}.*", f"ERROR: Timeout after \\d+ seconds while scanning {w.name()}.*",
                  f"Failed to download .* from {w.repo_url()}", DQ(f"IOException: {w.sentence(3, 6)}")])
    return {"message": msg, "reason": w.pick(ISSUE_RESOLUTION_REASONS), "comment": w.comment()}


def rule_violation_resolution(w: Words) -> dict:
    msg = w.pick([f"The package {w.ident()} has the .*", f".*{w.pick(LICENSES)}.*",
                  f"License {w.pick(LICENSES)} in {w.ident()} .*"])
    return {"message": msg, "reason": w.pick(RULE_VIOLATION_RESOLUTION_REASONS), "comment": w.comment()}


def vulnerability_id(w: Words) -> str:
    return w.pick([f"CVE-{w.r.randrange(2014, 2027)}-{w.r.randrange(1000, 60000)}",
                   f"GHSA-{w.hexid(16)[:4]}-{w.hexid(16)[:4]}-{w.hexid(16)[:4]}",
                   f"sonatype-{w.r.randrange(2018, 2027)}-{w.r.randrange(1, 9999):04d}"])


def vulnerability_resolution(w: Words) -> dict:
    return {"id": vulnerability_id(w), "reason": w.pick(VULNERABILITY_RESOLUTION_REASONS), "comment": w.comment()}


def package_curation(w: Words) -> dict:
    pkg = w.package()
    t, ns, name, ver = pkg
    data = {}
    if w.chance(0.6):
        data["comment"] = w.comment()
    if w.chance(0.4):
        data["purl"] = f"pkg:{t.lower()}/{ns + '/' if ns else ''}{name}@{ver}"
    if w.chance(0.1):
        data["cpe"] = f"cpe:2.3:a:{w.pick(ORGS)}:{name}:{ver}:*:*:*:*:*:*:*"
    if w.chance(0.3):
        data["authors"] = [w.pick(PEOPLE) for _ in range(w.r.randrange(1, 4))]
    if w.chance(0.6):
        data["concluded_license"] = w.license()
    if w.chance(0.3):
        data["description"] = w.comment()
    if w.chance(0.4):
        data["homepage_url"] = f"https://{name}.example.org/"
    if w.chance(0.25):
        data["binary_artifact"] = remote_artifact(w, pkg)
    if w.chance(0.3):
        data["source_artifact"] = remote_artifact(w, pkg)
    if w.chance(0.35):
        vcs = {"type": w.pick(VCS_TYPES), "url": w.repo_url(name), "revision": w.pick([f"v{ver}", ver, w.hexid()])}
        if w.chance(0.3):
            vcs["path"] = w.pick(WORDS)
        data["vcs"] = vcs
    if w.chance(0.15):
        data["is_metadata_only"] = w.chance(0.5)
    if w.chance(0.15):
        data["is_modified"] = w.chance(0.5)
    if w.chance(0.3):
        data["declared_license_mapping"] = {w.pick(DECLARED_NAMES): w.license() for _ in range(w.r.randrange(1, 4))}
    if w.chance(0.2):
        data["source_code_origins"] = Flow(w.r.sample(SOURCE_CODE_ORIGINS, w.r.randrange(1, 3)))
    if w.chance(0.2):
        data["labels"] = {"team": w.pick(ORGS), "reviewed": DQ(w.pick(["true", "false"]))}
    # Curations are often given for a version range rather than one version.
    cid = ":".join(pkg) if w.chance(0.8) else f"{t}:{ns}:{name}:[{ver},)"
    return {"id": cid, "curations": data}


def vcs_matcher(w: Words) -> dict:
    m = {"type": w.pick(VCS_TYPES), "url": w.repo_url()}
    if w.chance(0.7):
        m["revision"] = w.pick([w.hexid(), f"v{w.version()}"])
    return m


def package_configuration(w: Words) -> dict:
    pkg = w.package()
    c = {"id": ":".join(pkg)}
    r = w.r.random()
    if r < 0.4:
        c["source_artifact_url"] = remote_artifact(w, pkg)["url"]
    elif r < 0.85:
        c["vcs"] = vcs_matcher(w)
    if w.chance(0.2):
        c["source_code_origin"] = w.pick(SOURCE_CODE_ORIGINS)
    if w.chance(0.6):
        c["path_excludes"] = [path_exclude(w) for _ in range(w.r.randrange(1, 4))]
    if w.chance(0.7):
        c["license_finding_curations"] = [license_finding_curation(w) for _ in range(w.r.randrange(1, 5))]
    return c


def spdx_license_choice(w: Words) -> dict:
    a, b = w.pick(LICENSES), w.pick(LICENSES)
    return {"given": f"{a} OR {b}", "choice": w.pick([a, b])} if w.chance(0.8) else {"choice": a}


def package_license_choice(w: Words) -> dict:
    return {"package_id": w.ident(), "license_choices": [spdx_license_choice(w) for _ in range(w.r.randrange(1, 3))]}


def snippet_choices(w: Words) -> dict:
    choices = []
    for _ in range(w.r.randrange(1, 6)):
        start = w.r.randrange(1, 2000)
        crit = {}
        if w.chance(0.7):
            t, ns, name, ver = w.package()
            crit["purl"] = f"pkg:{t.lower()}/{ns + '/' if ns else ''}{name}@{ver}"
        crit["reason"] = w.pick(SNIPPET_CHOICE_REASONS)
        if w.chance(0.7):
            crit["comment"] = w.comment()
        choices.append({"given": {"source_location": {"path": w.path(), "start_line": start,
                                                      "end_line": start + w.r.randrange(3, 120)}},
                        "choice": crit})
    return {"provenance": {"url": w.repo_url()}, "choices": choices}


def analyzer_settings(w: Words) -> dict:
    managers = w.r.sample(PACKAGE_MANAGERS, 6)
    return {
        "allow_dynamic_versions": True,
        "enabled_package_managers": managers[:4],
        "disabled_package_managers": managers[4:],
        "package_managers": {
            managers[0]: {"must_run_after": [managers[1]],
                          "options": {"gradleVersion": DQ("8.7"), "javaVersion": 21, "offline": False}},
            managers[1]: {"options": {"legacyPeerDeps": True, "registry": "https://registry.example.org/"}},
            managers[2]: {"must_run_after": [managers[0], managers[1]]},
        },
        "skip_excluded": w.chance(0.5),
    }


# Shares of the configuration's size taken by each of its long lists.
CONFIG_SHARES = {
    "excludes.paths": 0.05, "excludes.scopes": 0.02, "includes.paths": 0.01,
    "resolutions.issues": 0.05, "resolutions.rule_violations": 0.06, "resolutions.vulnerabilities": 0.05,
    "curations.packages": 0.28, "curations.license_findings": 0.08, "package_configurations": 0.18,
    "license_choices.package_license_choices": 0.06, "snippet_choices": 0.16,
}


def configuration(w: Words, budget: int) -> dict:
    def s(key, make):
        return Stream(lambda i: make(w), int(budget * CONFIG_SHARES[key]))

    return {
        "analyzer": analyzer_settings(w),
        "includes": {"paths": s("includes.paths", lambda w: path_exclude(w, PATH_INCLUDE_REASONS))},
        "excludes": {"paths": s("excludes.paths", path_exclude), "scopes": s("excludes.scopes", scope_exclude)},
        "resolutions": {
            "issues": s("resolutions.issues", issue_resolution),
            "rule_violations": s("resolutions.rule_violations", rule_violation_resolution),
            "vulnerabilities": s("resolutions.vulnerabilities", vulnerability_resolution),
        },
        "curations": {"packages": s("curations.packages", package_curation),
                      "license_findings": s("curations.license_findings", license_finding_curation)},
        "package_configurations": s("package_configurations", package_configuration),
        "license_choices": {
            "repository_license_choices": [spdx_license_choice(w) for _ in range(3)],
            "package_license_choices": s("license_choices.package_license_choices", package_license_choice),
        },
        "snippet_choices": s("snippet_choices", snippet_choices),
    }


def rule_violation(w: Words) -> dict:
    rule = w.pick(RULES)
    v = {"rule": DQ(rule)}
    pkg = w.ident() if w.chance(0.92) else None
    lic = w.license() if w.chance(0.85) else None
    if pkg or w.chance(0.3):
        v["pkg"] = DQ(pkg) if pkg else None
    if lic or w.chance(0.3):
        v["license"] = DQ(lic) if lic else None
    if lic and w.chance(0.9):
        srcs = sorted(w.r.sample(LICENSE_SOURCES, w.r.randrange(1, 3)), key=LICENSE_SOURCES.index)
        v["license_sources"] = Flow(srcs) if w.chance(0.2) else [DQ(x) for x in srcs]
    v["severity"] = DQ(w.pick(SEVERITIES))
    subject = f"The package {pkg}" if pkg else "The project"
    v["message"] = DQ(f"{subject} is licensed under {lic or 'an unknown licence'}; {w.sentence(4, 12)}")
    v["how_to_fix"] = w.markdown() if w.chance(0.3) else DQ(w.sentence(6, 14))
    return v


def environment(w: Words) -> dict:
    return {
        "zod_version": DQ("84.1.0"), "build_jdk": DQ("21.0.5+11-LTS"), "java_version": DQ("21.0.5"),
        "os": DQ("Linux"), "processors": 8, "max_memory": 8589934592,
        "variables": {"JAVA_HOME": DQ("/opt/java/openjdk"), "ZOD_DATA_DIR": DQ("/var/lib/zod"),
                      "CI": DQ("true"), "GIT_BRANCH": DQ("main"), "HOME": DQ("/home/zod")},
    }


# --------------------------------------------------------------------------
# The analyzer run: projects with their scope trees, packages, issues and a
# dependency graph per package manager, as a real run writes them.

LINKAGES = ENUMS["PackageLinkage"]
GRAPH_MANAGERS = {"Maven": "Gradle", "NPM": "NPM", "PyPI": "PIP", "Go": "GoMod", "Crate": "Cargo"}
ISSUE_SOURCES = ["Gradle", "NPM", "PIP", "GoMod", "Cargo", "Maven", "Downloader"]


def purl(pkg) -> str:
    t, ns, name, ver = pkg
    return f"pkg:{t.lower()}/{ns + '/' if ns else ''}{name}@{ver}"


def analyzer_issue(w: Words) -> dict:
    i = {"timestamp": DQ(w.timestamp()), "source": DQ(w.pick(ISSUE_SOURCES)),
         "message": DQ(w.pick([f"Could not resolve dependency '{w.ident()}'.",
                               f"Failed to download the source artifact: {w.sentence(3, 8)}",
                               f"The package declares no licence; {w.sentence(2, 6)}"])),
         "severity": DQ(w.pick(SEVERITIES))}
    if w.chance(0.2):
        i["affected_path"] = DQ(w.path())
    return i


def declared_licenses(w: Words) -> tuple[list, dict]:
    """Declared licences as a package writes them, and their processed form."""
    declared = [w.pick(DECLARED_NAMES + LICENSES) for _ in range(w.r.choice([0, 1, 1, 1, 1, 2]))]
    mapped = {d: w.license() for d in declared if d in DECLARED_NAMES}
    spdx = [mapped.get(d, d) for d in declared if d in mapped or d in LICENSES]
    processed = {}
    if spdx:
        processed["spdx_expression"] = DQ(" AND ".join(dict.fromkeys(spdx)))
    if mapped:
        processed["mapped"] = {DQ(k): DQ(v) for k, v in mapped.items()}
    unmapped = [d for d in declared if d not in mapped and d not in LICENSES]
    if unmapped or w.chance(0.1):
        processed["unmapped"] = [DQ(d) for d in unmapped]
    return [DQ(d) for d in dict.fromkeys(declared)], processed


def analyzer_package(w: Words, pkg) -> dict:
    t, ns, name, ver = pkg
    declared, processed = declared_licenses(w)
    repo = w.repo_url(name)
    revision = w.pick([f"v{ver}", ver, w.hexid()])
    vcs = {"type": DQ(w.pick(VCS_TYPES)), "url": DQ(repo), "revision": DQ(revision), "path": DQ("")}
    p = {"id": DQ(":".join(pkg)), "purl": DQ(purl(pkg))}
    if w.chance(0.05):
        p["cpe"] = DQ(f"cpe:2.3:a:{w.pick(ORGS)}:{name}:{ver}:*:*:*:*:*:*:*")
    if w.chance(0.7):
        p["authors"] = [DQ(w.pick(PEOPLE)) for _ in range(w.r.randrange(1, 4))]
    p["declared_licenses"] = declared
    p["declared_licenses_processed"] = processed
    if w.chance(0.1):
        p["concluded_license"] = DQ(w.license())
    p["description"] = DQ(w.sentence(4, 16)) if w.chance(0.9) else DQ("")
    p["homepage_url"] = DQ(f"https://{name}.example.org/" if w.chance(0.8) else "")
    p["binary_artifact"] = remote_artifact(w, pkg)
    p["source_artifact"] = remote_artifact(w, pkg) if w.chance(0.6) else {"url": DQ("")}
    p["vcs"] = vcs if w.chance(0.8) else {"type": DQ(""), "url": DQ(""), "revision": DQ(""), "path": DQ("")}
    p["vcs_processed"] = dict(vcs, url=DQ(repo.replace("git://", "https://")))
    if w.chance(0.05):
        p["is_metadata_only"] = True
    if w.chance(0.05):
        p["is_modified"] = w.chance(0.5)
    if w.chance(0.1):
        p["source_code_origins"] = [DQ(x) for x in w.r.sample(SOURCE_CODE_ORIGINS, w.r.randrange(1, 3))]
    if w.chance(0.05):
        p["labels"] = {"team": w.pick(ORGS)}
    return p


class Universe:
    """The packages a generated analyzer result knows, each with a unique
    identifier: `count` of them to begin with, more as the streams ask."""

    def __init__(self, w: Words, count: int):
        self.w, self.ids, self.seen = w, [], set()
        self.package(count - 1)

    def package(self, i: int):
        while i >= len(self.ids):
            pkg = self.w._package()
            if pkg not in self.seen:
                self.seen.add(pkg)
                self.ids.append(pkg)
        return self.ids[i]

    def some(self) -> str:
        """The identifier of a package already made."""
        return ":".join(self.ids[self.w.r.randrange(len(self.ids))])


def package_reference(w: Words, u: Universe, depth: int) -> dict:
    r = {"id": DQ(u.some()), "linkage": DQ("DYNAMIC" if w.chance(0.95) else w.pick(LINKAGES))}
    if depth < 4 and w.chance(0.45 - 0.1 * depth):
        deps = {}
        for _ in range(w.r.randrange(1, 5)):
            d = package_reference(w, u, depth + 1)
            deps.setdefault(d["id"], d)  # one reference per id in a set
        r["dependencies"] = list(deps.values())
    if w.chance(0.02):
        r["issues"] = [analyzer_issue(w)]
    return r


def analyzer_project(w: Words, u: Universe, i: int) -> dict:
    t = w.pick(["Gradle", "Maven", "NPM", "PyPI", "Go"])
    name = f"{w.name()}-{i}"
    ident = f"{t}:{'com.example' if t in ('Gradle', 'Maven') else ''}:{name}:{w.version()}"
    declared, processed = declared_licenses(w)
    vcs = {"type": DQ("Git"), "url": DQ(w.repo_url("webshop")), "revision": DQ(w.hexid()), "path": DQ(name)}
    scopes = []
    for scope in w.r.sample(SCOPES + ["compileClasspath", "runtimeClasspath", "dependencies"], w.r.randrange(1, 5)):
        roots = {}
        for _ in range(w.r.randrange(2, 16)):
            ref = package_reference(w, u, 0)
            roots.setdefault(ref["id"], ref)
        scopes.append({"name": DQ(scope), "dependencies": list(roots.values())})
    definition = w.pick(["build.gradle.kts", "pom.xml", "package.json", "setup.py", "go.mod"])
    p = {"id": DQ(ident), "definition_file_path": DQ(f"{name}/{definition}"),
         "authors": [DQ(w.pick(PEOPLE))] if w.chance(0.3) else [],
         "declared_licenses": declared, "declared_licenses_processed": processed,
         "vcs": vcs, "vcs_processed": dict(vcs),
         "description": DQ(w.sentence()) if w.chance(0.5) else DQ(""), "homepage_url": DQ(""), "scopes": scopes}
    if w.chance(0.5):
        p["scope_names"] = [s["name"] for s in scopes]
    return p


def dependency_reference(w: Words, count: int, depth: int) -> dict:
    r = {"pkg": w.r.randrange(count)}
    if w.chance(0.1):
        r["fragment"] = w.r.randrange(1, 3)
    if depth < 4 and w.chance(0.4 - 0.1 * depth):
        deps = {}
        for _ in range(w.r.randrange(1, 4)):
            d = dependency_reference(w, count, depth + 1)
            deps.setdefault((d["pkg"], d.get("fragment", 0)), d)
        r["dependencies"] = list(deps.values())
    if w.chance(0.05):
        r["linkage"] = DQ(w.pick(LINKAGES))
    r["issues"] = [analyzer_issue(w)] if w.chance(0.02) else []
    return r


# Shares of a dependency graph's size.
GRAPH_SHARES = {"packages": 0.25, "scope_roots": 0.35, "nodes": 0.1, "edges": 0.3}


def dependency_graph(w: Words, u: Universe, budget: int) -> dict:
    # About 45 bytes an identifier: the integers of roots, nodes and edges
    # count into as many packages as the list will hold.
    count = max(1, int(budget * GRAPH_SHARES["packages"]) // 45)

    def node(i):
        n = {"pkg": i % count}
        if w.chance(0.05):
            n["fragment"] = w.r.randrange(1, 3)
        if w.chance(0.05):
            n["linkage"] = DQ(w.pick(LINKAGES))
        if w.chance(0.01):
            n["issues"] = [analyzer_issue(w)]
        return n

    def edge(i):
        a = w.r.randrange(count)
        return {"from": a, "to": (a + 1 + w.r.randrange(count - 1)) % count if count > 1 else a}

    scopes = {f"{u.some()}:{s}": [{"root": w.r.randrange(count)} for _ in range(w.r.randrange(1, 12))]
              for s in w.r.sample(SCOPES, 4)}
    return {
        "packages": Stream(lambda i: DQ(":".join(u.package(i))), int(budget * GRAPH_SHARES["packages"])),
        "scope_roots": Stream(lambda i: dependency_reference(w, count, 0), int(budget * GRAPH_SHARES["scope_roots"])),
        "scopes": scopes,
        "nodes": Stream(node, int(budget * GRAPH_SHARES["nodes"])),
        "edges": Stream(edge, int(budget * GRAPH_SHARES["edges"])),
    }


# Shares of an analyzer run's size.
ANALYZER_SHARES = {"projects": 0.15, "packages": 0.6, "issues": 0.03, "dependency_graphs": 0.22}


def analyzer_run(w: Words, budget: int) -> dict:
    # A package entry takes about 1.2 kB.
    u = Universe(w, max(1, int(budget * ANALYZER_SHARES["packages"]) // 1200))
    managers = w.r.sample(PACKAGE_MANAGERS, 5)
    graphs = w.r.sample(sorted(GRAPH_MANAGERS), 2)
    config = {"allow_dynamic_versions": w.chance(0.2), "enabled_package_managers": [DQ(m) for m in managers],
              "disabled_package_managers": [DQ("Yarn")],
              "package_managers": {managers[0]: {"options": {"gradleVersion": DQ("8.7")}}},
              "skip_excluded": w.chance(0.5)}
    graph_budget = int(budget * ANALYZER_SHARES["dependency_graphs"]) // len(graphs)
    return {
        "start_time": DQ(w.timestamp()),
        "end_time": DQ(w.timestamp()),
        "environment": environment(w),
        "config": config,
        "result": {
            "projects": Stream(lambda i: analyzer_project(w, u, i), int(budget * ANALYZER_SHARES["projects"])),
            "packages": Stream(lambda i: analyzer_package(w, u.package(i)), int(budget * ANALYZER_SHARES["packages"])),
            # Issues for every seventh package.
            "issues": Stream(lambda i: (DQ(":".join(u.package(i * 7))), [analyzer_issue(w) for _ in range(w.r.randrange(1, 3))]),
                             int(budget * ANALYZER_SHARES["issues"]), keyed=True),
            "dependency_graphs": {g: dependency_graph(w, u, graph_budget) for g in graphs},
        },
    }


SCANNERS = [("textscan", "32.3.0", "--copyright --license --info --strip-root --timeout 300"),
            ("snipmatch", "2026.2.1", "waitForResult=false")]
# What scanners report: SPDX names and a few generic references.
SCAN_LICENSES = [x for x in LICENSES if not x.startswith("LicenseRef-")] + [
    "LicenseRef-proprietary", "LicenseRef-public-domain", "LicenseRef-unknown"]
COPYRIGHT_HOLDERS = ORGS + ["The Apache Software Foundation", "Jörg Schäfer", "Example Shop GmbH", "Li Wei",
                            "The Contributors", "Zoë Müller"]


def repository_provenance(w: Words, url: str | None = None) -> dict:
    return {"vcs_info": vcs_info(w, url), "resolved_revision": DQ(w.hexid())}


def artifact_provenance(w: Words, pkg) -> dict:
    return {"source_artifact": remote_artifact(w, pkg)}


def provenance(w: Words) -> dict:
    """The provenance of a scanned package: most packages come as artifacts."""
    pkg = w.package()
    return artifact_provenance(w, pkg) if w.chance(0.7) else repository_provenance(w, w.repo_url(pkg[2]))


def text_location(w: Words, path: str | None = None) -> dict:
    start = w.r.randrange(1, 2000)
    return {"path": path or w.path(), "start_line": start, "end_line": start + w.r.randrange(0, 40)}


def scan_license(w: Words) -> str:
    if w.chance(0.88):
        return w.pick(SCAN_LICENSES)
    return f"{w.pick(SCAN_LICENSES)} {w.pick(['OR', 'AND'])} {w.pick(SCAN_LICENSES)}"


def score(w: Words) -> float:
    return round(w.r.uniform(20.0, 100.0), w.pick([0, 1, 2, 3]))


def issue(w: Words, source: str) -> dict:
    i = {"timestamp": DQ(w.timestamp()), "source": DQ(source), "message": DQ(w.sentence(5, 12)),
         "severity": DQ(w.pick(SEVERITIES))}
    if w.chance(0.5):
        i["affected_path"] = DQ(w.path())
    return i


def snippet(w: Words) -> dict:
    pkg = w.package()
    name = pkg[2]
    s = {"score": round(w.r.uniform(0.3, 1.0), 2), "location": text_location(w),
         "provenance": artifact_provenance(w, pkg) if w.chance(0.8) else None,
         "purl": DQ(purl(pkg)), "license": DQ(scan_license(w))}
    if w.chance(0.6):
        s["additional_data"] = {"file_url": DQ(f"https://snippets.example.com/files/{name}/{w.path()}"),
                                "matched_lines": DQ(f"{w.r.randrange(1, 99)}-{w.r.randrange(100, 400)}")}
    return s


def scan_summary(w: Words, scanner: str, files: list[str]) -> dict:
    start = w.timestamp()
    summary = {"start_time": DQ(start), "end_time": DQ(w.timestamp())}
    if scanner == "snipmatch":
        if w.chance(0.5):
            summary["snippets"] = [{"source_location": text_location(w, w.pick(files)),
                                    "snippets": [snippet(w) for _ in range(w.r.randrange(1, 4))]}
                                   for _ in range(w.r.randrange(1, 6))]
    else:
        # A package's licence stands in the header of most of its files, and
        # now and then another one shows up.
        main = scan_license(w)
        licenses = []
        for path in files:
            if w.chance(0.75):
                licenses.append({"license": DQ(main), "location": text_location(w, path), "score": score(w)})
            if w.chance(0.08):
                licenses.append({"license": DQ(scan_license(w)), "location": text_location(w, path),
                                 **({"score": score(w)} if w.chance(0.8) else {})})
        summary["licenses"] = licenses
        holder = w.pick(COPYRIGHT_HOLDERS)
        summary["copyrights"] = [
            {"statement": DQ(f"Copyright (c) {w.r.randrange(1995, 2027)} {holder if w.chance(0.8) else w.pick(PEOPLE)}"),
             "location": {"path": path, "start_line": 1, "end_line": w.r.randrange(1, 4)}}
            for path in files if w.chance(0.5)]
    if w.chance(0.1):
        summary["issues"] = [issue(w, scanner) for _ in range(w.r.randrange(1, 3))]
    return summary


def scan_result(w: Words) -> dict:
    name, version, configuration = SCANNERS[0] if w.chance(0.85) else SCANNERS[1]
    files = [w.path() for _ in range(w.r.randrange(3, 60))]
    r = {"provenance": provenance(w),
         "scanner": {"name": DQ(name), "version": DQ(version), "configuration": DQ(configuration)},
         "summary": scan_summary(w, name, files)}
    if w.chance(0.3):
        r["additional_data"] = {"files_count": DQ(str(len(files)))}
    return r


def file_list(w: Words) -> dict:
    return {"provenance": provenance(w),
            "files": [{"path": w.path(), "sha1": w.hexid()} for _ in range(w.r.randrange(5, 150))]}


def provenance_resolution(w: Words) -> dict:
    pkg = w.package()
    r = {"id": DQ(":".join(pkg))}
    if w.chance(0.92):
        r["package_provenance"] = artifact_provenance(w, pkg) if w.chance(0.7) else repository_provenance(w)
    else:
        r["package_provenance"] = None
        r["package_provenance_resolution_issue"] = issue(w, "provenance-resolver")
    if w.chance(0.05):
        r["sub_repositories"] = {f"modules/{w.pick(WORDS)}": vcs_info(w) for _ in range(w.r.randrange(1, 3))}
    return r


def scanner_configuration(w: Words) -> dict:
    db = {"url": DQ("jdbc:postgresql://db.example.com:5432/zod"), "username": "zod", "password": DQ("changeme"),
          "sslmode": "require", "maximum_pool_size": 10}
    return {
        "skip_concluded": True, "skip_excluded": False,
        "archive": {"enabled": True, "file_storage": {"local_file_storage": {"directory": "/var/lib/zod/archive"}}},
        "detected_license_mapping": {"LicenseRef-unknown-public-domain": DQ("CC0-1.0"),
                                     "LicenseRef-generic-bsd": DQ("BSD-3-Clause")},
        "file_list_storage": {"postgres_storage": {"connection": dict(db), "type": "PROVENANCE_BASED"}},
        "scanners": {"textscan": {"options": {"minScore": 40, "timeout": 300, "parallel": True}},
                     "snipmatch": {"options": {"serverUrl": "https://snippets.example.com/api", "apiKey": DQ("")}}},
        "storages": {"local": {"backend": {"localFileStorage": {"directory": "/var/lib/zod/scan-results",
                                                                "compression": False}}},
                     "archive_db": {"type": "postgres", "connection": dict(db)}},
        "storage_readers": ["local", "archive_db"],
        "storage_writers": ["archive_db"],
        "ignore_patterns": ["**/*.zod.yml", "**/META-INF/DEPENDENCIES"],
        "provenance_storage": {"postgres_storage": {"connection": dict(db)}},
    }


# Shares of the scanner run's size: scan results and file lists dominate.
SCANNER_SHARES = {"scan_results": 0.62, "files": 0.28, "provenances": 0.07, "scanners": 0.02, "issues": 0.01}


def scanner_run(w: Words, budget: int) -> dict:
    def s(key, make, keyed=False):
        return Stream(make, int(budget * SCANNER_SHARES[key]), keyed)

    return {
        "start_time": DQ(w.timestamp()),
        "end_time": DQ(w.timestamp()),
        "environment": environment(w),
        "config": scanner_configuration(w),
        "provenances": s("provenances", lambda i: provenance_resolution(w)),
        "scan_results": s("scan_results", lambda i: scan_result(w)),
        "issues": s("issues", lambda i: (DQ(w.ident()), [issue(w, "scanner")]), keyed=True),
        "scanners": s("scanners", lambda i: (DQ(w.ident()), Flow([n for n, _, _ in SCANNERS if w.chance(0.6)] or
                                                                 ["textscan"])), keyed=True),
        "files": s("files", lambda i: file_list(w)),
    }


# Advisors and what they can report; OSV answers for every package.
ADVISORS = {"OSV": ["VULNERABILITIES"], "VulnerableCode": ["VULNERABILITIES"], "OssIndex": ["VULNERABILITIES"],
            "GitHubDefects": ["DEFECTS"]}
CVSS_METRICS = [("AV", "NALP"), ("AC", "LH"), ("PR", "NLH"), ("UI", "NR"), ("S", "UC"), ("C", "HLN"), ("I", "HLN"),
                ("A", "HLN")]


def advisor_settings() -> dict:
    return {
        "OSV": {"serverUrl": "https://api.osv.dev"},
        "VulnerableCode": {"serverUrl": "https://public.vulnerablecode.io", "readTimeout": 40},
        "GitHubDefects": {"endpointUrl": "https://api.github.com/graphql", "labelFilter": Flow(["bug", "!duplicate"]),
                          "maxNumberOfIssuesPerRepository": 50, "parallelRequests": 4},
    }


def vulnerability_reference(w: Words, vid: str) -> dict:
    ref = {"url": w.pick([f"https://nvd.nist.gov/vuln/detail/{vid}", f"https://osv.dev/vulnerability/{vid}",
                          f"https://github.com/advisories/{vid}",
                          f"https://github.com/{w.pick(ORGS)}/{w.name()}/commit/{w.hexid()}"])}
    r = w.r.random()
    if r < 0.6:
        score = round(w.r.uniform(1.0, 10.0), 1)
        ref["scoring_system"] = "CVSS:3.1"
        ref["severity"] = "LOW" if score < 4 else "MEDIUM" if score < 7 else "HIGH" if score < 9 else "CRITICAL"
        ref["score"] = score
        ref["vector"] = "CVSS:3.1/" + "/".join(f"{m}:{w.pick(v)}" for m, v in CVSS_METRICS)
    elif r < 0.8:
        ref["severity"] = w.pick(["LOW", "MODERATE", "HIGH", "Critical"])
        if w.chance(0.5):
            ref["scoring_system"], ref["score"], ref["vector"] = None, None, None
    return ref


def vulnerability(w: Words) -> dict:
    vid = vulnerability_id(w)
    v = {"id": vid}
    if w.chance(0.9):
        v["summary"] = DQ(w.sentence(5, 12))
    if w.chance(0.5):
        v["description"] = w.markdown() if w.chance(0.5) else DQ(w.sentence(12, 30))
    v["references"] = [vulnerability_reference(w, vid) for _ in range(w.r.randrange(1, 6))]
    if w.chance(0.8):
        v["first_fixed_versions"] = [DQ(w.version()) for _ in range(w.r.randrange(1, 3))]
    return v


def defect(w: Words) -> dict:
    number = w.r.randrange(1, 30000)
    org, name = w.pick(ORGS), w.name()
    closed = w.chance(0.4)
    d = {"id": DQ(f"#{number}") if w.chance(0.7) else f"{name.upper()[:4]}-{number}",
         "url": f"https://github.com/{org}/{name}/issues/{number}",
         "title": DQ(w.sentence(4, 10)), "state": w.pick(["closed", "completed"]) if closed else "open",
         "severity": w.pick([None, None, "major", "minor", "critical", "P2"]),
         "description": w.markdown() if w.chance(0.3) else None,
         "creation_time": DQ(w.timestamp(1_600_000_000.0)), "modification_time": DQ(w.timestamp())}
    if closed:
        ver = w.version()
        d["closing_time"] = DQ(w.timestamp())
        d["fix_release_version"] = DQ(ver)
        d["fix_release_url"] = f"https://github.com/{org}/{name}/releases/tag/v{ver}"
    if w.chance(0.6):
        d["labels"] = {"type": "bug", "component": w.pick(WORDS)}
    return d


def advisor_result(w: Words, name: str) -> dict:
    caps = ADVISORS[name]
    start, end = w.span(20)
    summary = {"start_time": DQ(start), "end_time": DQ(end)}
    if w.chance(0.03):
        summary["issues"] = [issue(w, name)]
    r = {"advisor": {"name": name, "capabilities": Flow(caps) if w.chance(0.5) else [DQ(c) for c in caps]},
         "summary": summary}

    def how_many():
        # Most packages have no finding; a few have many.
        x = w.r.random()
        return 0 if x < 0.7 else w.r.randrange(1, 4) if x < 0.95 else w.r.randrange(4, 12)

    if "VULNERABILITIES" in caps:
        r["vulnerabilities"] = [vulnerability(w) for _ in range(how_many())]
    if "DEFECTS" in caps:
        r["defects"] = [defect(w) for _ in range(how_many())]
    return r


def advisor_results(w: Words, i: int) -> tuple[str, list]:
    # One entry per package: the identifiers must not repeat.
    t, ns, name, ver = w.packages[i % len(w.packages)]
    if i >= len(w.packages):
        ver += f".{i // len(w.packages)}"
    names = ["OSV"] + [n for n, p in [("VulnerableCode", 0.4), ("OssIndex", 0.2), ("GitHubDefects", 0.15)] if w.chance(p)]
    return DQ(f"{t}:{ns}:{name}:{ver}"), [advisor_result(w, n) for n in names]


def advisor_run(w: Words, budget: int) -> dict:
    start, end = w.span(3600)
    return {
        "start_time": DQ(start),
        "end_time": DQ(end),
        "environment": environment(w),
        "config": {"skip_excluded": w.chance(0.5), "advisors": advisor_settings()},
        "provider_issues": [issue(w, w.pick(list(ADVISORS))) for _ in range(w.r.randrange(0, 4))],
        "results": Stream(lambda i: advisor_results(w, i), budget, keyed=True),
    }


# Shares of a result's size.
RESULT_SHARES = {"analyzer": 0.25, "scanner": 0.40, "advisor": 0.10, "violations": 0.08, "nested_repositories": 0.02,
                 "config": 0.15}
RESULT_SHARES_EMPTY_CONFIG = {"analyzer": 0.30, "scanner": 0.45, "advisor": 0.12, "violations": 0.10,
                              "nested_repositories": 0.03, "config": 0.0}


def result(w: Words, size: int, empty_config: bool) -> dict:
    shares = RESULT_SHARES_EMPTY_CONFIG if empty_config else RESULT_SHARES
    url = w.repo_url("webshop")
    main = vcs_info(w, url)

    def nested(i):
        return f"vendor/{w.name()}-{i}", vcs_info(w)

    start = w.timestamp()
    return {
        "repository": {
            "vcs": main,
            "vcs_processed": dict(main),
            "nested_repositories": Stream(nested, int(size * shares["nested_repositories"]), keyed=True),
            "config": {} if empty_config else configuration(w, int(size * shares["config"])),
        },
        "analyzer": analyzer_run(w, int(size * shares["analyzer"])),
        "scanner": scanner_run(w, int(size * shares["scanner"])),
        "advisor": advisor_run(w, int(size * shares["advisor"])),
        "evaluator": {
            "start_time": DQ(start),
            "end_time": DQ(w.timestamp()),
            "environment": environment(w),
            "violations": Stream(lambda i: rule_violation(w), int(size * shares["violations"])),
        },
        "labels": {"job_id": DQ("20261130-0815"), "branch": "main", "trigger": "nightly",
                   "commit": DQ(main["revision"]), "pipeline": "zod-full-scan"},
    }


# --------------------------------------------------------------------------


def parse_size(text: str) -> int:
    m = re.fullmatch(r"\s*([0-9]+(?:\.[0-9]+)?)\s*([KMG]?)B?\s*", text, re.I)
    if not m:
        raise argparse.ArgumentTypeError(f"not a size: {text!r} (e.g. 500KB, 20MB, 1.5MB)")
    unit = {"": 1 << 20, "K": 1 << 10, "M": 1 << 20, "G": 1 << 30}[m.group(2).upper()]
    return int(float(m.group(1)) * unit)


def generate(kind: str, size: int, seed: int, path: str, empty_config: bool = False) -> int:
    """Writes the document to `path` (atomically) and returns its size in bytes."""
    w = Words(random.Random(f"{kind}:{seed}"))
    if kind == "config":
        doc = configuration(w, size)
        header = "# A repository configuration written for benchmarking.\n"
    else:
        doc = result(w, size, empty_config)
        header = "# A ZOD result written for benchmarking.\n"
    tmp = f"{path}.tmp{os.getpid()}"
    with open(tmp, "wb") as out:
        e = Emitter(out)
        e.parts.append("---\n" + header)
        e.mapping(doc, 0, "")
        e.flush()
    os.replace(tmp, path)
    return e.written


def check(kind: str, path: str) -> bool:
    """Reads the file back with PyYAML and checks its shape; loads it with velmor if importable."""
    import yaml

    with open(path, encoding="utf-8") as f:
        text = f.read()
    data = yaml.load(text, Loader=getattr(yaml, "CSafeLoader", yaml.SafeLoader))
    root = "RepositoryConfiguration" if kind == "config" else "VovArivaz"
    problems = shapes.check(data, root)
    for p in problems[:20]:
        print(f"shape: {p}", file=sys.stderr)
    print(f"PyYAML: {'ok' if not problems else f'{len(problems)} shape problem(s)'}", file=sys.stderr)
    try:
        from velmor.zod import RepositoryConfiguration, VovArivaz
    except ImportError as err:
        print(f"velmor: not importable ({err})", file=sys.stderr)
        return not problems
    cls = RepositoryConfiguration if kind == "config" else VovArivaz
    try:
        cls.from_yaml_str(text)
        print(f"velmor: {cls.__name__} loads", file=sys.stderr)
    except ValueError as err:
        print(f"velmor: {cls.__name__} does not load: {err}", file=sys.stderr)
    return not problems


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--kind", choices=["config", "result"], required=True)
    ap.add_argument("--size", type=parse_size, default=parse_size("1MB"), help="target size, e.g. 20MB (default 1MB)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--empty-config", action="store_true", help="result only: write `config: {}`")
    ap.add_argument("--check", action="store_true", help="read the file back and check it (see above)")
    ap.add_argument("-o", "--output", required=True)
    a = ap.parse_args()
    if a.empty_config and a.kind != "result":
        ap.error("--empty-config applies to --kind result only")
    t = time.perf_counter()
    n = generate(a.kind, a.size, a.seed, a.output, a.empty_config)
    print(f"{a.output}: {n} bytes ({n / (1 << 20):.2f} MB) in {time.perf_counter() - t:.1f} s", file=sys.stderr)
    return 0 if not a.check or check(a.kind, a.output) else 1


if __name__ == "__main__":
    sys.exit(main())
