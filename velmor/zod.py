"""ZOD's documents: ``VovArivaz`` (a result), ``RepositoryConfiguration``,
``LicenseClassifications`` and the node class ``Object`` with one subclass per
model type.

This module is the extension's submodule ``velmor._velmor.zod`` itself.
"""
import sys

from velmor._velmor import zod as _zod

sys.modules[__name__] = _zod
