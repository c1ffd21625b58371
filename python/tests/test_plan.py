"""plan: a night's pairs as vborbit plan lists them, rows of dicts."""
import csv
import io

import pytest

import vborbit

SITE = "49.91,14.78,500"


def plan_csv(built, run, *args):
    status, out, err = run("plan", "--site", SITE, *args, "--format", "csv", "--catalogue", built["catalogue"])
    assert status == 0, err
    return list(csv.DictReader(io.StringIO(out)))


def same_rows(rows, expected):
    assert len(rows) == len(expected) and rows
    for row, want in zip(rows, expected):
        assert list(row) == list(want)
        for key, text in want.items():
            value = row[key]
            if value is None:
                assert text == "", key
            elif isinstance(value, str):
                assert value == text, key
            else:
                assert value == (int(text) if key == "record" else float(text)), key


@pytest.mark.parametrize("options, args", [
    (dict(altitude=20), ["--altitude", "20"]),
    (dict(rho=(1, None), sort="rho"), ["--rho", "1:", "--sort", "rho"]),
    (dict(dec=(-20, 40), sort="ra", twilight="nautical"), ["--dec", "-20:40", "--sort", "ra", "--twilight", "nautical"]),
])
def test_the_plan_of_a_night_is_vborbit_plans(built, run, options, args):
    expected = plan_csv(built, run, "--night", "2026-12-25", *args)
    same_rows(vborbit.plan((49.91, 14.78, 500), "2026-12-25", catalogue=built["catalogue"], **options), expected)


def test_the_plan_of_stars_asked_for_and_of_an_interval(built, run, tmp_path):
    (tmp_path / "stars.txt").write_text("Sirius\n61 Cyg\n")
    expected = plan_csv(built, run, "--from", "2026-12-25T18:00", "--to", "2026-12-26T04:00",
                        "--stars", str(tmp_path / "stars.txt"))
    rows = vborbit.plan(SITE, start="2026-12-25T18:00", end="2026-12-26T04:00",
                        catalogue=vborbit.Catalogue(built["catalogue"]), stars=["Sirius", "61 Cyg"])
    same_rows(rows, expected)


@pytest.mark.parametrize("site, night, options, message", [
    ((78.2, 15.6), "2026-06-21", {}, "no darkness on the night of 2026-06-21 at latitude 78.2°"),
    ((95, 0), "2026-12-25", {}, 'site "95,0" '),
    (SITE, "2026-12-25T20:00", {}, 'night "2026-12-25T20:00" is no date: write 2026-12-25'),
    (SITE, None, dict(start="2026-12-25T18:00"), "give both start and end"),
    (SITE, None, dict(start="2026-12-25T18:00", end="2027-02-25T18:00"), "more than 31 days apart"),
    (SITE, "2026-12-25", dict(sort="size"), "sort size is none of transit, ra, rho and mag"),
    (SITE, "2026-12-25", dict(rho=(5, 1)), "rho is no range: its MAX is below its MIN"),
    (SITE, "2026-12-25", dict(stars=["STF 99999"]), 'no orbit in the catalogue matches "STF 99999"'),
])
def test_what_makes_no_plan_is_refused(built, site, night, options, message):
    with pytest.raises(vborbit.Error, match=message):
        vborbit.plan(site, night, catalogue=built["catalogue"], **options)
