import pathlib

import pytest

SAMPLES = pathlib.Path(__file__).resolve().parent.parent / "samples"


@pytest.fixture
def samples():
    return SAMPLES
