"""What the module's tests share: the built programs, the sample catalogue,
the project's example measures and a folder of the test's own."""
import os
import subprocess

import pytest


@pytest.fixture(scope="session")
def built():
    """The paths the test runner gives: the programs, the sample catalogue and the sources."""
    return {
        "vborbit": os.environ["VBORBIT_BINARY"],
        "vbcatalog": os.environ["VBCATALOG_BINARY"],
        "catalogue": os.environ["VBORBIT_SAMPLE_CATALOGUE"],
        "source": os.environ["VBEPHEM_SOURCE_DIR"],
    }


@pytest.fixture(scope="session")
def sirius_measures(built):
    return os.path.join(built["source"], "data", "sirius-measures.csv")


@pytest.fixture
def run(built, tmp_path, monkeypatch):
    """Runs vborbit in the test's own folder: (status, stdout, stderr)."""
    monkeypatch.chdir(tmp_path)
    monkeypatch.delenv("VBORBIT_CATALOGUE", raising=False)

    def vborbit(*args):
        done = subprocess.run([built["vborbit"], *args], capture_output=True, text=True, cwd=tmp_path)
        return done.returncode, done.stdout, done.stderr

    return vborbit
