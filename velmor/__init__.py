"""velmor: reads, checks, presents and writes back the YAML documents of ZOD.

Import the document classes from :mod:`velmor.zod`::

    from velmor.zod import VovArivaz, RepositoryConfiguration, LicenseClassifications, Object
"""
