"""The record shapes of ZOD's documents, to check a generated document after
reading it back with PyYAML (so it can be checked even where velmor does
not read a record yet).

A record maps each key to a field: "!T" required, "?T" optional, "T"
defaulted. T is a record name, an enumeration name in <>, "[T]" a list or
set, "{T}" a map with text keys, or one of: text (any scalar, as written),
str (a string only: the buffered run header), bool, i32, i64, u32, u64, id
("type:namespace:name:version"), vcstype, json, options (scalars that are
not null).
"""
from __future__ import annotations

ENUMS = {
    "Severity": ["HINT", "WARNING", "ERROR"],
    "LicenseSource": ["CONCLUDED", "DECLARED", "DETECTED"],
    "SourceCodeOrigin": ["VCS", "ARTIFACT"],
    "PackageLinkage": ["DYNAMIC", "STATIC", "PROJECT_DYNAMIC", "PROJECT_STATIC"],
    "PathExcludeReason": ["BUILD_TOOL_OF", "DATA_FILE_OF", "DOCUMENTATION_OF", "EXAMPLE_OF",
                          "OPTIONAL_COMPONENT_OF", "OTHER", "PROVIDED_BY", "TEST_OF", "TEST_TOOL_OF"],
    "ScopeExcludeReason": ["BUILD_TOOL_OF", "BUILD_DEPENDENCY_OF", "DEV_DEPENDENCY_OF",
                           "DOCUMENTATION_DEPENDENCY_OF", "PROVIDED_BY", "PROVIDED_DEPENDENCY_OF", "TEST_TOOL_OF",
                           "TEST_DEPENDENCY_OF", "RUNTIME_DEPENDENCY_OF"],
    "PathIncludeReason": ["SOURCE_OF", "OTHER"],
    "IssueResolutionReason": ["BUILD_TOOL_ISSUE", "CANT_FIX_ISSUE", "SCANNER_ISSUE"],
    "RuleViolationResolutionReason": ["CANT_FIX_EXCEPTION", "DYNAMIC_LINKAGE_EXCEPTION", "EXAMPLE_OF_EXCEPTION",
                                      "LICENSE_ACQUIRED_EXCEPTION", "NOT_MODIFIED_EXCEPTION",
                                      "PATENT_GRANT_EXCEPTION"],
    "VulnerabilityResolutionReason": ["CANT_FIX_VULNERABILITY", "INEFFECTIVE_VULNERABILITY",
                                      "INVALID_MATCH_VULNERABILITY", "MITIGATED_VULNERABILITY",
                                      "NOT_A_VULNERABILITY", "WILL_NOT_FIX_VULNERABILITY",
                                      "WORKAROUND_FOR_VULNERABILITY"],
    "LicenseFindingCurationReason": ["CODE", "DATA_OF", "DOCUMENTATION_OF", "INCORRECT", "NOT_DETECTED",
                                     "REFERENCE"],
    "SnippetChoiceReason": ["NO_RELEVANT_FINDING", "ORIGINAL_FINDING", "OTHER"],
}

VCS_TYPES = {"", "git", "github", "gitlab", "gitrepo", "git-repo", "repo", "hg", "mercurial", "svn", "subversion"}

# Records that skip keys they do not declare; all others reject them.
IGNORE_UNKNOWN = {"VovArivaz", "VcsInfo", "RemoteArtifact", "Hash", "VcsInfoCurationData", "Environment",
                  "EvaluatorRun", "AnalyzerRun", "RootDependencyIndex"}

RECORDS = {
    "VovArivaz": {"repository": "!Repository", "analyzer": "?AnalyzerRun", "evaluator": "?EvaluatorRun",
                  "labels": "{text}"},
    "Repository": {"vcs": "!VcsInfo", "vcs_processed": "!VcsInfo", "nested_repositories": "{VcsInfo}",
                   "config": "!RepositoryConfiguration"},
    "VcsInfo": {"type": "vcstype", "url": "text", "revision": "!text", "path": "text"},
    "EvaluatorRun": {"start_time": "!str", "end_time": "!str", "environment": "!Environment",
                     "violations": "[RuleViolation]"},
    "AnalyzerRun": {"start_time": "!str", "end_time": "!str", "environment": "!Environment",
                    "config": "!AnalyzerConfiguration", "result": "?AnalyzerResult"},
    "AnalyzerConfiguration": {
        "allow_dynamic_versions": "bool", "enabled_package_managers": "[text]", "disabled_package_managers": "?[text]",
        "package_managers": "?{PackageManagerConfiguration}", "skip_excluded": "bool"},
    "AnalyzerResult": {"projects": "![Project]", "packages": "![Package]", "issues": "{[Issue]}",
                       "dependency_graphs": "{DependencyGraph}"},
    "Issue": {"timestamp": "!text", "source": "!text", "message": "!text", "severity": "!<Severity>",
              "affected_path": "?text"},
    "Project": {
        "id": "!id", "cpe": "?text", "definition_file_path": "!text", "authors": "[text]",
        "declared_licenses": "![text]", "declared_licenses_processed": "!ProcessedDeclaredLicense", "vcs": "!VcsInfo",
        "vcs_processed": "!VcsInfo", "description": "text", "homepage_url": "!text", "scopes": "[Scope]",
        "scope_names": "?[text]"},
    "Package": {
        "id": "!id", "purl": "!text", "cpe": "?text", "authors": "[text]", "declared_licenses": "![text]",
        "declared_licenses_processed": "!ProcessedDeclaredLicense", "concluded_license": "?text",
        "description": "!text", "homepage_url": "!text", "binary_artifact": "!RemoteArtifact",
        "source_artifact": "!RemoteArtifact", "vcs": "!VcsInfo", "vcs_processed": "!VcsInfo",
        "is_metadata_only": "bool", "is_modified": "bool", "source_code_origins": "?[<SourceCodeOrigin>]",
        "labels": "{text}"},
    "ProcessedDeclaredLicense": {"spdx_expression": "?text", "mapped": "{text}", "unmapped": "[text]"},
    "Scope": {"name": "!text", "dependencies": "[PackageReference]"},
    "PackageReference": {"id": "!text", "linkage": "!<PackageLinkage>", "dependencies": "[PackageReference]",
                         "issues": "[Issue]"},
    "DependencyGraph": {"packages": "[id]", "scope_roots": "[DependencyReference]",
                        "scopes": "{[RootDependencyIndex]}", "nodes": "[DependencyGraphNode]",
                        "edges": "[DependencyGraphEdge]"},
    "DependencyGraphNode": {"pkg": "?i64", "fragment": "i64", "linkage": "<PackageLinkage>", "issues": "[Issue]"},
    "DependencyGraphEdge": {"from": "!i64", "to": "!i64"},
    "RootDependencyIndex": {"root": "!i64", "fragment": "i64"},
    "DependencyReference": {"pkg": "!i64", "fragment": "i64", "dependencies": "[DependencyReference]",
                            "linkage": "<PackageLinkage>", "issues": "![Issue]"},
    "Environment": {"zod_version": "!str", "build_jdk": "!str", "java_version": "!str", "os": "!str",
                    "processors": "!u32", "max_memory": "!u64", "variables": "{str}"},
    "RuleViolation": {"rule": "!text", "pkg": "?id", "license": "?text", "license_sources": "[<LicenseSource>]",
                      "severity": "!<Severity>", "message": "!text", "how_to_fix": "!text"},
    "RepositoryConfiguration": {
        "analyzer": "?RepositoryAnalyzerConfiguration", "includes": "?Includes", "excludes": "?Excludes",
        "resolutions": "?Resolutions", "curations": "?Curations", "package_configurations": "[PackageConfiguration]",
        "license_choices": "?LicenseChoices", "snippet_choices": "[SnippetChoices]"},
    "RepositoryAnalyzerConfiguration": {
        "allow_dynamic_versions": "?bool", "enabled_package_managers": "?[text]",
        "disabled_package_managers": "?[text]", "package_managers": "?{PackageManagerConfiguration}",
        "skip_excluded": "?bool"},
    "PackageManagerConfiguration": {"must_run_after": "?[text]", "options": "?options"},
    "Includes": {"paths": "[PathInclude]"},
    "Excludes": {"paths": "[PathExclude]", "scopes": "[ScopeExclude]"},
    "PathExclude": {"pattern": "!text", "reason": "!<PathExcludeReason>", "comment": "text"},
    "ScopeExclude": {"pattern": "!text", "reason": "!<ScopeExcludeReason>", "comment": "text"},
    "PathInclude": {"pattern": "!text", "reason": "!<PathIncludeReason>", "comment": "text"},
    "Resolutions": {"issues": "[IssueResolution]", "rule_violations": "[RuleViolationResolution]",
                    "vulnerabilities": "[VulnerabilityResolution]"},
    "IssueResolution": {"message": "!text", "reason": "!<IssueResolutionReason>", "comment": "!text"},
    "RuleViolationResolution": {"message": "!text", "reason": "!<RuleViolationResolutionReason>", "comment": "!text"},
    "VulnerabilityResolution": {"id": "!text", "reason": "!<VulnerabilityResolutionReason>", "comment": "!text"},
    "Curations": {"packages": "[PackageCuration]", "license_findings": "[LicenseFindingCuration]"},
    "PackageCuration": {"id": "!text", "curations": "!PackageCurationData"},
    "PackageCurationData": {
        "comment": "?text", "purl": "?text", "cpe": "?text", "authors": "?[text]", "concluded_license": "?text",
        "description": "?text", "homepage_url": "?text", "binary_artifact": "?RemoteArtifact",
        "source_artifact": "?RemoteArtifact", "vcs": "?VcsInfoCurationData", "is_metadata_only": "?bool",
        "is_modified": "?bool", "declared_license_mapping": "{json}", "source_code_origins": "?[<SourceCodeOrigin>]",
        "labels": "{text}"},
    "RemoteArtifact": {"url": "text", "hash": "?Hash"},
    "Hash": {"value": "!text", "algorithm": "!text"},
    "VcsInfoCurationData": {"type": "?vcstype", "url": "?text", "revision": "?text", "path": "?text"},
    "LicenseFindingCuration": {
        "path": "!text", "start_lines": "?text", "line_count": "?i64", "detected_license": "?text",
        "concluded_license": "!text", "reason": "!<LicenseFindingCurationReason>", "comment": "?text"},
    "PackageConfiguration": {
        "id": "!id", "source_artifact_url": "?text", "vcs": "?VcsMatcher", "source_code_origin": "?<SourceCodeOrigin>",
        "path_excludes": "[PathExclude]", "license_finding_curations": "[LicenseFindingCuration]"},
    "VcsMatcher": {"type": "!vcstype", "url": "!text", "revision": "?text"},
    "LicenseChoices": {"repository_license_choices": "[SpdxLicenseChoice]",
                       "package_license_choices": "[PackageLicenseChoice]"},
    "PackageLicenseChoice": {"package_id": "!id", "license_choices": "[SpdxLicenseChoice]"},
    "SpdxLicenseChoice": {"given": "?text", "choice": "!text"},
    "SnippetChoices": {"provenance": "!SnippetProvenance", "choices": "![SnippetChoice]"},
    "SnippetProvenance": {"url": "!text"},
    "SnippetChoice": {"given": "!SnippetChoiceGiven", "choice": "!SnippetChoiceCriteria"},
    "SnippetChoiceGiven": {"source_location": "!TextLocation"},
    "TextLocation": {"path": "!text", "start_line": "!i32", "end_line": "!i32"},
    "SnippetChoiceCriteria": {"purl": "?text", "reason": "!<SnippetChoiceReason>", "comment": "?text"},
}

RANGES = {"i32": (-(1 << 31), (1 << 31) - 1), "i64": (-(1 << 63), (1 << 63) - 1),
          "u32": (0, (1 << 32) - 1), "u64": (0, (1 << 64) - 1)}


def _scalar(v) -> bool:
    return isinstance(v, (str, int, float, bool))


def _value(v, t: str, path: str, out: list) -> None:
    def bad(why):
        out.append(f"{path or '.'}: {why}")

    if t.startswith("["):
        if not isinstance(v, list):
            return bad(f"expected a sequence, got {type(v).__name__}")
        for i, x in enumerate(v):
            _value(x, t[1:-1], f"{path}[{i}]", out)
    elif t.startswith("{"):
        if not isinstance(v, dict):
            return bad(f"expected a map, got {type(v).__name__}")
        for k, x in v.items():
            if not _scalar(k):
                bad(f"map key {k!r} is not a scalar")
            _value(x, t[1:-1], f"{path}.{k}", out)
    elif t.startswith("<"):
        names = ENUMS[t[1:-1]]
        if not (v in names or (type(v) is int and 1 <= v <= len(names))):
            bad(f"invalid {t[1:-1]} value {v!r}")
    elif t in RECORDS:
        _record(v, t, path, out)
    elif t == "text":
        if not _scalar(v):
            bad(f"expected a scalar, got {type(v).__name__}")
    elif t == "str":
        if not isinstance(v, str):
            bad(f"expected a string, got {v!r}")
    elif t == "bool":
        if not isinstance(v, bool):
            bad(f"expected a boolean, got {v!r}")
    elif t in RANGES:
        lo, hi = RANGES[t]
        if type(v) is not int or not lo <= v <= hi:
            bad(f"expected {t}, got {v!r}")
    elif t == "id":
        if not isinstance(v, str) or len(v.split(":")) != 4:
            bad(f"not an identifier: {v!r}")
    elif t == "vcstype":
        if not isinstance(v, str) or v.lower() not in VCS_TYPES:
            bad(f"unknown VCS type {v!r} (would read as empty)")
    elif t == "options":
        if not isinstance(v, dict) or not all(_scalar(x) for x in v.values()):
            bad(f"options must map to non-null scalars: {v!r}")
    elif t == "json":
        pass
    else:
        raise ValueError(f"unknown field type {t}")


def _record(v, name: str, path: str, out: list) -> None:
    if not isinstance(v, dict):
        out.append(f"{path or '.'}: expected struct {name}, got {type(v).__name__}")
        return
    fields = RECORDS[name]
    for k, x in v.items():
        spec = fields.get(k)
        sub = f"{path}.{k}" if path else k
        if spec is None:
            if name not in IGNORE_UNKNOWN:
                out.append(f"{path or '.'}: unknown field {k!r} in {name}")
            continue
        t = spec.lstrip("!?")
        if x is None and spec.startswith("?"):
            continue
        _value(x, t, sub, out)
    for k, spec in fields.items():
        if spec.startswith("!") and k not in v:
            out.append(f"{path or '.'}: missing field {k!r} of {name}")


def check(data, root: str) -> list[str]:
    """The shape problems of a document read by PyYAML (empty when it fits)."""
    out: list[str] = []
    _record(data, root, "", out)
    return out
