"""read_measures, residuals and fit: the measures every reader takes, their
O - C and the fitted orbit, as vborbit resid and vborbit fit give them."""
import csv
import io
import json

import numpy as np
import pytest

import vborbit


def test_read_measures_gives_the_files_columns(sirius_measures):
    with open(sirius_measures) as f:
        rows = list(csv.DictReader(line for line in f if not line.startswith("#")))
    m = vborbit.read_measures(sirius_measures)
    assert m.format == "csv" and len(m) == len(rows)
    assert m.epoch.tolist() == [float(r["epoch"]) for r in rows]
    assert m.theta.tolist() == [float(r["theta"]) for r in rows]
    assert m.rho.tolist() == [float(r["rho"]) for r in rows]
    assert np.isnan(m.sigma_theta).all() and m.used.all()
    assert m.columns == ["epoch", "theta", "rho", "note"]


def test_an_orbitize_table_is_told_by_its_content(tmp_path):
    # MJD 51544.5 is 2000-01-01T12:00; separations in mas.
    path = tmp_path / "orbitize.csv"
    path.write_text("epoch,object,sep,sep_err,pa,pa_err\n51544.5,1,1500,5,120.5,0.2\n53005.5,1,1520,5,118,0.2\n"
                    "53736.5,0,12.5,0.5,,\n")
    m = vborbit.read_measures(str(path))
    assert m.format == "orbitize" and len(m) == 2
    np.testing.assert_allclose(m.epoch, [2000.0012775, 2004.0012775], atol=2e-6)
    assert m.rho.tolist() == [1.5, 1.52] and m.sigma_rho.tolist() == [0.005, 0.005]
    assert m.theta.tolist() == [120.5, 118.0]


def test_rows_that_hold_no_measure_are_said_and_skipped(tmp_path):
    path = tmp_path / "m.csv"
    path.write_text("epoch,theta,rho,use\n2000.1,10,1.0,1\n2000.2,abc,1.0,1\n2000.3,12,1.1,0\n")
    m = vborbit.read_measures(str(path))
    assert m.line.tolist() == [2, 4] and m.used.tolist() == [True, False]
    assert [b["line"] for b in m.bad_rows] == [3] and "theta" in m.bad_rows[0]["reason"]


@pytest.mark.parametrize("content, format, message", [
    (None, "auto", "missing.csv cannot be read"),
    ("folder", "auto", "is a folder, no file of measures"),
    ("epoch,theta,rho\n", "auto", "no measure could be read from"),
    ("epoch,theta,rho\n2000,1,1\n", "fits", "format fits is none of auto, csv, wds, int4, orbit and orbitize"),
    ("when,where\n2000,1\n", "auto", ": "),
])
def test_what_gives_no_measures_is_refused(tmp_path, content, format, message):
    path = tmp_path / "missing.csv"
    if content == "folder":
        path.mkdir()
    elif content is not None:
        path.write_text(content)
    with pytest.raises(vborbit.Error, match=message):
        vborbit.read_measures(str(path), format=format)


def test_measures_of_arrays_are_those_of_the_file(sirius_measures):
    read = vborbit.read_measures(sirius_measures)
    given = vborbit.Measures(epoch=read.epoch, theta=list(read.theta), rho=read.rho)
    assert given.epoch.tolist() == read.epoch.tolist() and given.line.tolist() == list(range(1, len(read) + 1))
    assert vborbit.fit(given).elements == vborbit.fit(read).elements


def test_measures_of_arrays_keep_the_files_rules():
    m = vborbit.Measures(epoch=[2000, 2001, 2002, 2003], theta=[10, -5, 20, 30], rho=[1, 1, np.nan, 1.2],
                         sigma_rho=[0.01, np.nan, 0.01, np.nan], use=[1, 1, 1, 0])
    assert m.line.tolist() == [1, 4] and m.used.tolist() == [True, False]
    assert m.sigma_rho[0] == 0.01 and np.isnan(m.sigma_rho[1])
    assert [(b["line"], b["reason"]) for b in m.bad_rows] == [
        (2, 'theta "-5" is no position angle (0 to 360 degrees)'), (3, 'rho "nan" is no separation (a number, 0 or more)')]
    with pytest.raises(vborbit.Error, match="rho has 2 values, epoch 3"):
        vborbit.Measures(epoch=[2000, 2001, 2002], theta=[1, 2, 3], rho=[1, 1])
    with pytest.raises(vborbit.Error, match="theta is no one-dimensional array of numbers"):
        vborbit.Measures(epoch=[2000], theta=[[1]], rho=[1])


def test_residuals_are_vborbit_resids(built, run, sirius_measures):
    status, out, err = run("resid", "Sirius", sirius_measures, "--format", "csv", "--catalogue", built["catalogue"])
    assert status == 0, err
    rows = list(csv.DictReader(io.StringIO(out)))
    orbit = vborbit.Catalogue(built["catalogue"]).orbit("Sirius")
    r = vborbit.residuals(orbit, vborbit.read_measures(sirius_measures))
    for column in ("theta_calc_deg", "rho_calc_arcsec", "o_c_theta_deg", "o_c_rho_arcsec", "o_c_distance_arcsec"):
        assert r["residuals"][column].tolist() == [float(row[column]) for row in rows], column
    status, out, _ = run("resid", "Sirius", sirius_measures, "--format", "json", "--catalogue", built["catalogue"])
    summary = json.loads(out)["summary"]
    assert r["summary"]["count"] == summary["count"]
    assert r["summary"]["o_c_theta_deg"] == summary["o_c_theta_deg"]


def fit_json(run, *args):
    status, out, err = run("fit", *args, "--format", "json")
    assert status == 0, err
    return json.loads(out)


@pytest.mark.parametrize("start", [False, True])
def test_the_fit_is_vborbit_fits(built, run, sirius_measures, start):
    measures = vborbit.read_measures(sirius_measures)
    if start:
        expected = fit_json(run, sirius_measures, "Sirius", "--catalogue", built["catalogue"])
        fitted = vborbit.fit(measures, start=vborbit.Catalogue(built["catalogue"]).orbit("Sirius"), threads=1)
    else:
        expected = fit_json(run, sirius_measures)
        fitted = vborbit.fit(measures)
    assert fitted.elements == expected["elements"]
    assert fitted.element_errors == expected["element_errors"]
    assert fitted.covariance.tolist() == expected["covariance"]
    assert fitted.correlation.tolist() == expected["correlation"]
    assert (fitted.chi2, fitted.reduced_chi2, fitted.freedom, fitted.count) == (
        expected["chi2"], expected["reduced_chi2"], expected["freedom"], expected["count"])
    assert fitted.warnings == expected["warnings"]
    assert fitted.orbit.elements == expected["elements"]
    assert fitted.residuals["residuals"]["o_c_theta_deg"].tolist() == [r["o_c_theta_deg"] for r in expected["residuals"]]
    # Its position angles are for the measures' equinox, the star's place known or not.
    assert vborbit.position(fitted.orbit, 2030.0)[1] == vborbit.position(fitted.orbit, 2030.0, equinox="orbit")[1]
    with pytest.raises(vborbit.Error, match="a fitted orbit's position angles are for the equinox of its measures"):
        vborbit.position(fitted.orbit, 2030.0, equinox="date")


def test_a_fit_that_fixes_no_orbit_says_what_vborbit_says(run, tmp_path):
    path = tmp_path / "few.csv"
    path.write_text("epoch,theta,rho\n2000,10,1\n2001,20,1.1\n2002,30,1.2\n")
    status, _, err = run("fit", str(path))
    assert status == 2
    with pytest.raises(vborbit.Error) as refused:
        vborbit.fit(vborbit.read_measures(str(path)))
    assert "vborbit: " + str(refused.value) + "\n" == err


@pytest.mark.parametrize("options, message", [
    (dict(period=(5, 1)), r"period \(5\.0, 1\.0\): the periods must be finite, with 0 < MIN < MAX"),
    (dict(loss="l1"), "loss l1 is none of least-squares, huber and cauchy"),
    (dict(flips="ignore"), "flips ignore is neither correct nor leave-out"),
    (dict(outliers="drop"), "outliers drop is neither leave-out nor keep"),
    (dict(clip=0), "clip 0.0 is no number above 0"),
    (dict(threads=0), "threads must be 1 or more"),
    (dict(period=(10, 80), start=vborbit.Orbit(P=50, T0=1994, e=0.6, a=7.5, i=136, node=45, omega=149)),
     "period is the grid's, which a start replaces: give one"),
])
def test_the_fits_options_are_checked(sirius_measures, options, message):
    with pytest.raises(vborbit.Error, match=message):
        vborbit.fit(vborbit.read_measures(sirius_measures), **options)
