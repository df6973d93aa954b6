"""Loads a ZOD document and prints it as JSON (the bundled sample by default).

Usage: main_job.py [PATH]   -- a result, repository configuration or licence
classifications document, told apart by its file name.
"""
import pathlib
import sys

from velmor.zod import LicenseClassifications, RepositoryConfiguration, VovArivaz

SAMPLES = pathlib.Path(__file__).resolve().parent.parent / "samples"


def document_class(path: pathlib.Path):
    name = path.name.lower()
    if "license" in name or "classification" in name:
        return LicenseClassifications
    if "repository" in name or "config" in name:
        return RepositoryConfiguration
    return VovArivaz


def main() -> int:
    path = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else SAMPLES / "result.yml"
    try:
        doc = document_class(path).from_yaml_file(str(path))
    except (OSError, ValueError) as e:
        print(f"{path}: {e}", file=sys.stderr)
        return 1
    print(doc.to_json())
    return 0


if __name__ == "__main__":
    sys.exit(main())
