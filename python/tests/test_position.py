"""position and position_errors: the solver's own places at numpy arrays of
epochs, the same doubles as vborbit ephem's CSV."""
import csv
import io
import math
import subprocess

import numpy as np
import pytest

import vborbit

ELEMENTS = dict(P=10, T0=2000, e=0.5, a=1, i=30, node=40, omega=50)


def ephem_csv(run, *args):
    status, out, err = run("ephem", *args, "--format", "csv")
    assert status == 0, err
    return list(csv.DictReader(io.StringIO(out)))


@pytest.mark.parametrize("equinox", ["date", "orbit"])
def test_positions_are_the_doubles_of_vborbit_ephem(built, run, equinox):
    rows = ephem_csv(run, "70 Oph", "--from", "2000", "--to", "2100", "--step", "0.25", "--equinox", equinox,
                     "--catalogue", built["catalogue"])
    epochs = np.array([float(r["epoch"]) for r in rows])
    orbit = vborbit.Catalogue(built["catalogue"]).orbit("70 Oph")
    rho, theta = vborbit.position(orbit, epochs, equinox=equinox)
    assert len(rows) == 401
    # CSV gives the shortest text that reads back as the same double.
    assert rho.tolist() == [float(r["rho_arcsec"]) for r in rows]
    assert theta.tolist() == [float(r["theta_deg"]) for r in rows]
    if equinox == "date":
        assert vborbit.position(orbit, epochs)[1].tolist() == theta.tolist()


def test_an_orbit_of_ones_own_is_vborbit_ephem_elements(run):
    rows = ephem_csv(run, "--elements", "10,2000,0.5,1,30,40,50", "--from", "1990", "--to", "2030", "--step", "0.1")
    epochs = [float(r["epoch"]) for r in rows]
    rho, theta = vborbit.position(vborbit.Orbit(**ELEMENTS), epochs)
    assert rho.tolist() == [float(r["rho_arcsec"]) for r in rows]
    assert theta.tolist() == [float(r["theta_deg"]) for r in rows]


def test_a_circular_face_on_orbit_turns_evenly_at_its_radius():
    # e = 0, i = 0: the companion keeps rho = a, and theta runs from node +
    # omega at T0 through 360 degrees a period.
    orbit = vborbit.Orbit(P=8, T0=2000, e=0, a=2.5, i=0, node=30, omega=20)
    t = np.array([2000, 2001, 2003, 2006.5, 2010])
    rho, theta = vborbit.position(orbit, t)
    np.testing.assert_allclose(rho, 2.5, rtol=1e-12)
    np.testing.assert_allclose(theta, [50, 95, 185, 342.5, 140], atol=1e-9)


def test_the_result_has_the_shape_of_the_epochs():
    orbit = vborbit.Orbit(**ELEMENTS)
    rho, theta = vborbit.position(orbit, np.linspace(2000, 2010, 12).reshape(3, 4))
    assert rho.shape == theta.shape == (3, 4) and rho.dtype == np.float64
    assert vborbit.position(orbit, 2005.0)[0].shape == ()
    assert vborbit.position(orbit, [2001, 2002])[0].shape == (2,)
    assert vborbit.position(orbit, np.array([], dtype=np.float32))[0].shape == (0,)
    # A view with strides of its own, and integers, are taken as the years they hold.
    years = np.arange(2000, 2020)
    assert vborbit.position(orbit, years[::3])[0].tolist() == vborbit.position(orbit, years[::3].astype(float))[0].tolist()


def test_an_astropy_time_is_the_date_vborbit_takes(built, run):
    time = pytest.importorskip("astropy.time")
    rows = ephem_csv(run, "70 Oph", "--at", "2026-03-20T22:30", "--at", "1999-12-31", "--catalogue", built["catalogue"])
    orbit = vborbit.Catalogue(built["catalogue"]).orbit("70 Oph")
    rho, theta = vborbit.position(orbit, time.Time(["2026-03-20T22:30:00", "1999-12-31T00:00:00"], scale="utc"))
    assert rho.tolist() == [float(r["rho_arcsec"]) for r in rows]
    assert theta.tolist() == [float(r["theta_deg"]) for r in rows]


@pytest.mark.parametrize("orbit, epochs, equinox, message", [
    (vborbit.Orbit(**ELEMENTS), [2000], "date", "needs the star's place in the sky"),
    (vborbit.Orbit(**ELEMENTS), [2000], "J2000", 'equinox "J2000" is neither "date" nor "orbit"'),
    (vborbit.Orbit(**ELEMENTS), [2000, math.nan], None, "the epoch nan is no finite year"),
    (vborbit.Orbit(**ELEMENTS), ["soon"], None, "the epochs are no numbers"),
    (vborbit.Orbit(**ELEMENTS, ra=0, dec=90), [2000], "date",
     'cannot be precessed so near the pole.*; give equinox="orbit"'),
    (vborbit.Orbit(P=1e-6, T0=2000, e=0.5, a=1, i=30, node=40, omega=50), [1e300], "orbit",
     "the position at epoch 1e\\+300 is no finite number"),
])
def test_what_cannot_be_computed_is_refused(orbit, epochs, equinox, message):
    with pytest.raises(vborbit.Error, match=message):
        vborbit.position(orbit, epochs, equinox=equinox)


def test_position_errors_are_vborbit_ephem_errors(built, run, tmp_path):
    # A catalogue of one orbit with the errors of its elements.
    source = tmp_path / "orbits.csv"
    source.write_text("ADS,NAME,ALPHA,DELTA,PERIOD_Y,PERIAS_T,ECCEN,SEMIAX,INCLIN,NODE,LNGPER,P_ERR,T_ERR,E_ERR,A_ERR,"
                      "I_ERR,NODE_ERR,LNGPER_ERR\n"
                      ",Test 1,101.28,-16.72,50.1,1994.57,0.59,7.5,136.3,45.4,149.2,0.05,0.01,0.002,0.01,0.2,0.3,0.4\n")
    table = tmp_path / "errors.dbf"
    subprocess.run([built["vbcatalog"], "--names", "none", str(source), str(table)], check=True, capture_output=True)
    rows = ephem_csv(run, "Test 1", "--errors", "--from", "1990", "--to", "2040", "--catalogue", str(table))
    orbit = vborbit.Catalogue(str(table)).orbit("Test 1")
    sigma_rho, sigma_theta = vborbit.position_errors(orbit, [float(r["epoch"]) for r in rows])
    assert sigma_rho.tolist() == [float(r["sigma_rho_arcsec"]) for r in rows]
    assert sigma_theta.tolist() == [float(r["sigma_theta_deg"]) for r in rows]
    with pytest.raises(vborbit.Error, match="the orbit gives no errors of its elements"):
        vborbit.position_errors(vborbit.Orbit(**ELEMENTS), [2000])


def test_a_fitted_orbits_errors_are_its_covariances(run, sirius_measures, tmp_path):
    status, out, err = run("fit", sirius_measures, "--format", "json")
    assert status == 0, err
    (tmp_path / "fit.json").write_text(out)
    rows = ephem_csv(run, "--orbit", str(tmp_path / "fit.json"), "--errors", "--from", "2000", "--to", "2060")
    orbit = vborbit.fit(vborbit.read_measures(sirius_measures)).orbit
    epochs = [float(r["epoch"]) for r in rows]
    assert vborbit.position(orbit, epochs)[0].tolist() == [float(r["rho_arcsec"]) for r in rows]
    sigma_rho, sigma_theta = vborbit.position_errors(orbit, epochs)
    assert sigma_rho.tolist() == [float(r["sigma_rho_arcsec"]) for r in rows]
    assert sigma_theta.tolist() == [float(r["sigma_theta_deg"]) for r in rows]
