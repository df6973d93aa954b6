"""The record shapes of ZOD's documents, to check a generated document after
reading it back with PyYAML (so it can be checked even where velmor does
not read a record yet).

A record maps each key to a field: "!T" required, "?T" optional, "T"
defaulted. T is a record name, an enumeration name in <>, "[T]" a list or
set, "{T}" a map with text keys, or one of: text (any scalar, as written),
str (a string only: the buffered run header), bool, i32, i64, u32, u64, f64,
id ("type:namespace:name:version"), vcstype, json, options (scalars that are
not null), provenance (a repository or an artifact provenance, or null).
"{id:T}" is a map keyed by identifiers.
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
    "AdvisorCapability": ["DEFECTS", "VULNERABILITIES"],
    "StorageType": ["PACKAGE_BASED", "PROVENANCE_BASED"],
}

VCS_TYPES = {"", "git", "github", "gitlab", "gitrepo", "git-repo", "repo", "hg", "mercurial", "svn", "subversion"}

# Records that skip keys they do not declare; all others reject them.
IGNORE_UNKNOWN = {"VovArivaz", "VcsInfo", "RemoteArtifact", "Hash", "VcsInfoCurationData", "Environment",
                  "EvaluatorRun", "AnalyzerRun", "ScannerRun", "AdvisorRun", "RootDependencyIndex",
                  "RepositoryProvenance", "ArtifactProvenance"}

RECORDS = {
    "VovArivaz": {"repository": "!Repository", "analyzer": "?AnalyzerRun", "scanner": "?ScannerRun",
                  "advisor": "?AdvisorRun", "evaluator": "?EvaluatorRun",
                  "labels": "{text}"},
    "Repository": {"vcs": "!VcsInfo", "vcs_processed": "!VcsInfo", "nested_repositories": "{VcsInfo}",
                   "config": "!RepositoryConfiguration"},
    "VcsInfo": {"type": "vcstype", "url": "text", "revision": "!text", "path": "text"},
    "EvaluatorRun": {"start_time": "!str", "end_time": "!str", "environment": "!Environment",
                     "violations": "[RuleViolation]"},
    "AdvisorRun": {"start_time": "!str", "end_time": "!str", "environment": "!Environment",
                   "config": "!AdvisorConfiguration", "provider_issues": "[Issue]",
                   "results": "{id:[AdvisorResult]}"},
    "AdvisorConfiguration": {"skip_excluded": "bool", "advisors": "?{json}"},
    "AdvisorResult": {"advisor": "!AdvisorDetails", "summary": "!AdvisorSummary",
                      "vulnerabilities": "[Vulnerability]", "defects": "[Defect]"},
    "AdvisorDetails": {"name": "!text", "capabilities": "?[<AdvisorCapability>]"},
    "AdvisorSummary": {"start_time": "!text", "end_time": "!text", "issues": "[Issue]"},
    "Issue": {"timestamp": "!text", "source": "!text", "message": "!text", "severity": "!<Severity>",
              "affected_path": "?text"},
    "Vulnerability": {"id": "!text", "summary": "?text", "description": "?text",
                      "references": "![VulnerabilityReference]", "first_fixed_versions": "[text]"},
    "VulnerabilityReference": {"url": "!text", "scoring_system": "?text", "severity": "?text", "score": "?f64",
                               "vector": "?text"},
    "Defect": {"id": "!text", "url": "!text", "title": "?text", "state": "?text", "severity": "?text",
               "description": "?text", "creation_time": "?text", "modification_time": "?text",
               "closing_time": "?text", "fix_release_version": "?text", "fix_release_url": "?text",
               "labels": "{text}"},
    "AnalyzerRun": {"start_time": "!str", "end_time": "!str", "environment": "!Environment",
                    "config": "!AnalyzerConfiguration", "result": "?AnalyzerResult"},
    "AnalyzerConfiguration": {
        "allow_dynamic_versions": "bool", "enabled_package_managers": "[text]", "disabled_package_managers": "?[text]",
        "package_managers": "?{PackageManagerConfiguration}", "skip_excluded": "bool"},
    "AnalyzerResult": {"projects": "![Project]", "packages": "![Package]", "issues": "{[Issue]}",
                       "dependency_graphs": "{DependencyGraph}"},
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
    "ScannerRun": {"start_time": "!str", "end_time": "!str", "environment": "!Environment",
                   "config": "!ScannerConfiguration", "provenances": "![ProvenanceResolutionResult]",
                   "scan_results": "?[ScanResult]", "issues": "{[Issue]}", "scanners": "!{[text]}",
                   "files": "![FileList]"},
    "RepositoryProvenance": {"vcs_info": "!VcsInfo", "resolved_revision": "!str"},
    "ArtifactProvenance": {"source_artifact": "!RemoteArtifact"},
    "ProvenanceResolutionResult": {
        "id": "!id", "package_provenance": "?provenance", "sub_repositories": "{VcsInfo}",
        "package_provenance_resolution_issue": "?Issue", "nested_provenance_resolution_issue": "?Issue"},
    "ScanResult": {"provenance": "!provenance", "scanner": "!ScannerDetails", "summary": "!ScanSummary",
                   "additional_data": "{text}"},
    "ScannerDetails": {"name": "!text", "version": "!text", "configuration": "!text"},
    "ScanSummary": {"start_time": "!text", "end_time": "!text", "licenses": "[LicenseFinding]",
                    "copyrights": "[CopyrightFinding]", "snippets": "[SnippetFinding]", "issues": "[Issue]"},
    "LicenseFinding": {"license": "!text", "location": "!TextLocation", "score": "?f64"},
    "CopyrightFinding": {"statement": "!text", "location": "!TextLocation"},
    "SnippetFinding": {"source_location": "!TextLocation", "snippets": "![Snippet]"},
    "Snippet": {"score": "!f64", "location": "!TextLocation", "provenance": "!provenance", "purl": "!text",
                "license": "!text", "additional_data": "{text}"},
    "FileList": {"provenance": "!provenance", "files": "![FileListEntry]"},
    "FileListEntry": {"path": "!text", "sha1": "!text"},
    "ScannerConfiguration": {
        "skip_concluded": "bool", "skip_excluded": "bool", "include_files_without_findings": "bool",
        "archive": "?FileArchiverConfiguration", "detected_license_mapping": "{text}",
        "file_list_storage": "?FileListStorageConfiguration", "scanners": "?{json}", "storages": "?{{json}}",
        "storage_readers": "?[text]", "storage_writers": "?[text]", "ignore_patterns": "[text]",
        "provenance_storage": "?ProvenanceStorageConfiguration"},
    "FileArchiverConfiguration": {"enabled": "bool", "file_storage": "?FileStorageConfiguration",
                                  "postgres_storage": "?PostgresStorageConfiguration"},
    "FileListStorageConfiguration": {"file_storage": "?FileStorageConfiguration",
                                     "postgres_storage": "?PostgresStorageConfiguration"},
    "ProvenanceStorageConfiguration": {"file_storage": "?FileStorageConfiguration",
                                       "postgres_storage": "?PostgresStorageConfiguration"},
    "FileStorageConfiguration": {"http_file_storage": "?HttpFileStorageConfiguration",
                                 "local_file_storage": "?LocalFileStorageConfiguration",
                                 "s3_file_storage": "?S3FileStorageConfiguration"},
    "HttpFileStorageConfiguration": {"url": "!text", "query": "text", "headers": "{text}"},
    "LocalFileStorageConfiguration": {"directory": "!text", "compression": "bool"},
    "S3FileStorageConfiguration": {
        "access_key_id": "?text", "aws_region": "?text", "bucket_name": "!text", "compression": "bool",
        "custom_endpoint": "?text", "path_style_access": "bool", "secret_access_key": "?text"},
    "PostgresStorageConfiguration": {"connection": "!PostgresConnection", "type": "<StorageType>"},
    "PostgresConnection": {
        "url": "!text", "schema": "text", "username": "!text", "password": "text", "sslmode": "text",
        "sslcert": "?text", "sslkey": "?text", "sslrootcert": "?text", "connection_timeout": "?i64",
        "idle_timeout": "?i64", "keepalive_time": "?i64", "max_lifetime": "?i64", "maximum_pool_size": "?i64",
        "minimum_idle": "?i64"},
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
        key_type, inner = ("id", t[4:-1]) if t.startswith("{id:") else ("text", t[1:-1])
        for k, x in v.items():
            if not _scalar(k):
                bad(f"map key {k!r} is not a scalar")
            elif key_type == "id":
                _value(k, "id", f"{path}.{k}", out)
            _value(x, inner, f"{path}.{k}", out)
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
    elif t == "f64":
        if type(v) not in (int, float):
            bad(f"expected a number, got {v!r}")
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
    elif t == "f64":
        if type(v) not in (int, float):
            bad(f"expected a number, got {v!r}")
    elif t == "provenance":
        # Tried as a repository provenance, then as an artifact provenance.
        if v is not None:
            form = "RepositoryProvenance" if isinstance(v, dict) and "vcs_info" in v else "ArtifactProvenance"
            _record(v, form, path, out)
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
