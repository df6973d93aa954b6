"""The extension module and its submodule `zod` after start-up."""
import os
import sys

import pytest

import velmor._velmor as _velmor
import velmor.zod as zod
from conftest import run_python

KNOWN_CLASS_NAMES = (
    "AdvisorConfiguration AdvisorDetails AdvisorResult AdvisorRun AdvisorSummary AnalyzerConfiguration "
    "AnalyzerResult AnalyzerRun ArtifactProvenance BaseRun ClearlyDefinedStorageConfiguration CopyrightFinding "
    "Curations Defect DependencyGraph DependencyGraphEdge DependencyGraphNode DependencyReference Environment "
    "EvaluatorRun Excludes FileArchiverConfiguration FileBasedStorageConfiguration FileList FileListEntry "
    "FileListStorageConfiguration FileStorageConfiguration Hash HttpFileStorageConfiguration Identifier Includes "
    "Issue IssueResolution LicenseCategorization LicenseCategory LicenseChoices LicenseFinding "
    "LicenseFindingCuration LocalFileStorageConfiguration Package PackageConfiguration PackageCuration "
    "PackageCurationData PackageLicenseChoice PackageManagerConfiguration PackageReference PathExclude PathInclude "
    "PostgresConnection PostgresStorageConfiguration ProcessedDeclaredLicense Project ProvenanceResolutionResult "
    "ProvenanceStorageConfiguration RemoteArtifact Repository RepositoryAnalyzerConfiguration RepositoryProvenance "
    "Resolutions RootDependencyIndex RuleViolation RuleViolationResolution S3FileStorageConfiguration ScanResult "
    "ScanStorageConfiguration ScanSummary ScannerConfiguration ScannerDetails ScannerRun Scope ScopeExclude Snippet "
    "SnippetChoice SnippetChoiceCriteria SnippetChoiceGiven SnippetChoices SnippetFinding SnippetProvenance "
    "SpdxLicenseChoice TextLocation VcsInfo VcsInfoCurationData VcsMatcher VcsType Vulnerability "
    "VulnerabilityReference VulnerabilityResolution ZodResolutionIssue ZodResolutionRuleViolation ZodResolutions "
    "ZodResolutionVulnerability"
).split()


def test_layout():
    assert _velmor.__all__ == ["zod"]
    assert _velmor.zod is zod
    assert zod.__name__ == "velmor.zod"
    assert zod.__all__ == ["Object", "LicenseClassifications", "RepositoryConfiguration", "VovArivaz"]
    assert sys.modules["velmor._velmor.zod"] is zod


def test_extension_module_has_only_zod_and_all_of_its_own():
    standard = {"__name__", "__doc__", "__package__", "__loader__", "__spec__", "__file__"}
    assert set(vars(_velmor)) - standard == {"zod", "__all__"}


def test_docstring_names_the_import_path():
    assert "velmor._velmor" in _velmor.__doc__
    assert "from velmor.zod import VovArivaz" in _velmor.__doc__


def test_known_classes():
    assert len(KNOWN_CLASS_NAMES) == 91
    for name in KNOWN_CLASS_NAMES:
        cls = getattr(zod, name)
        assert cls.__mro__ == (cls, zod.Object, object), name
        assert cls.__name__ == name and cls.__module__ == "velmor.zod"
        assert name not in zod.__all__


@pytest.mark.parametrize("name", ["LicenseClassifications", "RepositoryConfiguration", "VovArivaz"])
def test_document_classes_are_not_objects(name):
    cls = getattr(zod, name)
    assert not issubclass(cls, zod.Object)
    assert callable(cls.from_yaml_str) and callable(cls.from_yaml_file)


def test_classes_are_the_same_through_every_import_path():
    from velmor.zod import Object, Package

    assert Object is _velmor.zod.Object and Package is sys.modules["velmor._velmor.zod"].Package


def test_subinterpreters_get_an_import_error():
    # The type objects and the class registry are process-wide.
    if os.environ.get("VELMOR_LEAK_CHECK"):
        pytest.skip("CPython's report of a subinterpreter's error keeps memory the leak check would name")
    interpreters = pytest.importorskip("_interpreters")
    interp = interpreters.create()
    try:
        failure = interpreters.run_string(interp, "import velmor._velmor")
    finally:
        interpreters.destroy(interp)
    assert failure is not None and failure.type.__name__ == "ImportError"
    assert "subinterpreters" in failure.msg


def test_document_classes_stay_after_their_trees_are_built(samples):
    # Building the first tree of each document kind makes the per-type class
    # of its root; it must not replace the document class of the same name.
    script = (
        "import velmor.zod as zod\n"
        "from velmor.zod import LicenseClassifications, RepositoryConfiguration, VovArivaz\n"
        f"samples = {str(samples)!r}\n"
        "for cls, name in [(LicenseClassifications, 'license-classifications.yml'),\n"
        "                  (RepositoryConfiguration, 'repository-configuration.yml'), (VovArivaz, 'result.yml')]:\n"
        "    doc = cls.from_yaml_file(samples + '/' + name)\n"
        "    assert type(doc.to_dict()) is dict and len(doc.keys()) > 0\n"
        "    assert type(doc[doc.keys()[0]]).__module__ in ('velmor.zod', 'builtins')\n"
        "from velmor.zod import VovArivaz as again\n"
        "assert again is VovArivaz and zod.RepositoryConfiguration is RepositoryConfiguration\n"
        "assert zod.LicenseClassifications is LicenseClassifications\n"
        "assert all(hasattr(c, 'from_yaml_str') for c in (again, zod.RepositoryConfiguration, zod.LicenseClassifications))\n"
        "print('ok')\n"
    )
    code, out, err = run_python(script)
    assert code == 0, err
    assert out.strip() == "ok"
