from velmor.zod import LicenseClassifications


def test_sample_loads(samples):
    doc = LicenseClassifications.from_yaml_file(str(samples / "license-classifications.yml"))
    assert [c.name for c in doc.categories][:2] == ["permissive", "copyleft"]
