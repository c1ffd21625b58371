"""sample: posterior samples of an orbit, the samples vborbit sample draws."""
import csv
import io
import json

import numpy
import pytest

import vborbit

# A short arc (about a third of a revolution) of a made orbit, measured
# with errors of 2 degrees and 0.04 arcsec.
TRUTH = vborbit.Orbit(P=31, T0=2005, e=0.3, a=0.8, i=60, node=40, omega=120)


@pytest.fixture
def arc(tmp_path):
    epochs = numpy.linspace(2000, 2010, 14)
    rho, theta = vborbit.position(TRUTH, epochs, equinox="orbit")
    path = tmp_path / "arc.csv"
    with open(path, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["epoch", "theta", "rho", "sigma_theta", "sigma_rho"])
        for t, th, r in zip(epochs, theta, rho):
            w.writerow([repr(float(t)), repr(float(th)), repr(float(r)), "2", "0.04"])
    return str(path)


@pytest.mark.parametrize("method", ["thiele-innes", "ensemble"])
def test_the_samples_are_vborbit_samples(run, arc, method):
    args = ["sample", arc, "--method", method, "--samples", "100", "--steps", "1000", "--seed", "7", "--threads", "2"]
    status, out, err = run(*args, "--format", "csv")
    assert status == 0, err
    expected = list(csv.DictReader(io.StringIO(out)))
    drawn = vborbit.sample(vborbit.read_measures(arc), method=method, samples=100, steps=1000, seed=7, threads=3)
    for key, column in drawn.samples.items():
        assert column.tolist() == [float(row[key]) for row in expected], key
    status, out, err = run(*args, "--format", "json")
    summary = json.loads(out)
    assert drawn.convergence["method"] == method
    # The same warnings, naming the keywords where vborbit names its options.
    assert drawn.warnings == [w.replace("--", "") for w in summary.get("warnings", [])]


def test_the_summary_holds_the_truth_of_a_short_arc(arc):
    drawn = vborbit.sample(vborbit.read_measures(arc), samples=1000, seed=3)
    for key, truth in TRUTH.elements.items():
        i = drawn.summary[key]
        assert i["low95"] <= truth <= i["high95"], key
        values = numpy.sort(drawn.samples[key])
        assert i["median"] == pytest.approx(numpy.median(values), rel=1e-12, abs=1e-9), key


@pytest.mark.parametrize("options, message", [
    (dict(method="mcmc"), "method mcmc is none of auto, thiele-innes and ensemble"),
    (dict(period=(10, 5)), r"period \(10\.0, 5\.0\) takes \(MIN, MAX\) with 0 < MIN < MAX"),
    (dict(mass=(1.0, 0.1)), "mass bounds a only through a parallax: give parallax too"),
    (dict(threads=0), "threads must be 1 or more"),
])
def test_the_samplers_options_are_checked(arc, options, message):
    with pytest.raises(vborbit.Error, match=message):
        vborbit.sample(vborbit.read_measures(arc), **options)


def test_measures_without_errors_are_refused_as_vborbit_refuses_them(run, sirius_measures):
    status, _, err = run("sample", sirius_measures)
    assert status == 2
    with pytest.raises(vborbit.Error) as refused:
        vborbit.sample(vborbit.read_measures(sirius_measures))
    assert "vborbit: " + str(refused.value) + "\n" == err
