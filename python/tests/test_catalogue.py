"""Catalogue and Orbit: the catalogue found where vborbit looks for it, its
orbits as vborbit find lists them, and orbits of one's own."""
import json
import os
import shutil

import pytest

import vborbit


def test_find_gives_what_vborbit_find_lists(built, run):
    status, out, _ = run("find", "70 oph", "--catalogue", built["catalogue"], "--format", "json")
    assert status == 0
    listed = json.loads(out)["orbits"]
    found = vborbit.Catalogue(built["catalogue"]).find("70 oph")
    assert [o.record for o in found] == [o["record"] for o in listed]
    for orbit, expected in zip(found, listed):
        assert orbit.designation == expected["designation"]
        assert orbit.wds == expected["wds"]
        assert orbit.grade == expected["grade"]
        assert orbit.reference == expected["reference"]
        assert orbit.elements == expected["elements"]
        assert orbit.ra_deg == expected["ra_deg"] and orbit.dec_deg == expected["dec_deg"]


def test_find_of_nothing_is_empty_and_orbit_of_nothing_says_so(built):
    catalogue = vborbit.Catalogue(built["catalogue"])
    assert catalogue.find("STF 99999") == []
    with pytest.raises(vborbit.Error, match='no orbit in the catalogue matches "STF 99999"'):
        catalogue.orbit("STF 99999")
    with pytest.raises(vborbit.Error, match="names no star"):
        catalogue.find("  \t")
    with pytest.raises(vborbit.Error, match="no orbit in the catalogue matches record 9999"):
        catalogue.record(9999)


def test_orbit_and_record_are_the_orbit_vborbit_ephem_computes(built):
    catalogue = vborbit.Catalogue(built["catalogue"])
    sirius = catalogue.orbit("ADS 5423")
    assert sirius.designation == "Sirius"
    assert catalogue.record(sirius.record).elements == sirius.elements


@pytest.mark.parametrize("where", ["path", "environment", "current directory"])
def test_the_catalogue_is_looked_for_as_vborbit_looks(built, tmp_path, monkeypatch, where):
    copy = tmp_path / "dblstars.dbf"
    shutil.copyfile(built["catalogue"], copy)
    monkeypatch.chdir(tmp_path)
    monkeypatch.delenv("VBORBIT_CATALOGUE", raising=False)
    if where == "path":
        monkeypatch.chdir("/")
        catalogue = vborbit.Catalogue(str(copy))
    elif where == "environment":
        monkeypatch.chdir("/")
        monkeypatch.setenv("VBORBIT_CATALOGUE", str(copy))
        catalogue = vborbit.Catalogue()
    else:
        catalogue = vborbit.Catalogue()
    assert os.path.samefile(catalogue.path, copy)
    assert catalogue.find("Sirius")


def test_a_missing_catalogue_says_where_it_was_looked_for(tmp_path, monkeypatch):
    monkeypatch.delenv("VBORBIT_CATALOGUE", raising=False)
    missing = str(tmp_path / "none.dbf")
    with pytest.raises(vborbit.Error, match=f"no catalogue: tried {missing} \\(path\\)$"):
        vborbit.Catalogue(missing)
    monkeypatch.setenv("VBORBIT_CATALOGUE", missing)
    with pytest.raises(vborbit.Error, match=f"no catalogue: tried {missing} \\(VBORBIT_CATALOGUE\\)$"):
        vborbit.Catalogue()
    not_a_table = tmp_path / "notes.dbf"
    not_a_table.write_text("no table\n")
    with pytest.raises(vborbit.Error, match="notes.dbf is no dBase III table"):
        vborbit.Catalogue(str(not_a_table))


ELEMENTS = dict(P=10, T0=2000, e=0.5, a=1, i=30, node=40, omega=50)
KEYS = dict(period_y=10, periastron_epoch=2000, eccentricity=0.5, semiaxis_arcsec=1, inclination_deg=30,
            node_deg=40, periastron_longitude_deg=50)


def test_an_orbit_takes_the_short_names_or_the_json_keys():
    short, keyed = vborbit.Orbit(**ELEMENTS), vborbit.Orbit(**KEYS)
    assert short.elements == keyed.elements == KEYS
    assert (short.P, short.T0, short.e, short.a, short.i, short.node, short.omega) == (10, 2000, 0.5, 1, 30, 40, 50)
    assert short.record is None and short.ra_deg is None and short.covariance is None
    assert vborbit.Orbit(**ELEMENTS, errors={"P": 0.1, "node_deg": 2}).element_errors["node_deg"] == 2


@pytest.mark.parametrize("given, message", [
    ({k: v for k, v in ELEMENTS.items() if k != "omega"}, r"the element omega \(periastron_longitude_deg\) is not given"),
    (dict(ELEMENTS, period_y=10), "the element P is given twice"),
    (dict(ELEMENTS, e=1), "the elements cannot be computed: "),
    (dict(ELEMENTS, P=0), "the elements cannot be computed: the period is 0"),
    (dict(ELEMENTS, ra=10), "give both ra and dec, or neither"),
    (dict(ELEMENTS, colour="red"), "not colour"),
    (dict(ELEMENTS, errors={"q": 1}), "errors: q is none of the seven elements"),
])
def test_an_orbit_refuses_what_is_no_orbit(given, message):
    with pytest.raises(vborbit.Error, match=message):
        vborbit.Orbit(**given)
