#!/usr/bin/env python3
"""Holds vborbit's position angles for the equinox of date against astropy's
rigorous precession, for every orbit of a catalogue table at a few epochs:
each orbit's theta for its own equinox (vborbit --equinox orbit) is placed
at the star in astropy's FK5 of that equinox (J2000.0 for 2000) (the star's ICRS place turned
to the mean equator of J2000 by ERFA's IAU 2006 frame bias, which vborbit
uses), turned with the star to the FK5 of the epoch (astropy precesses FK5
by IAU 2006) and read again with position_angle; the largest difference to
vborbit --equinox date is printed.

    python3 scripts/precession_against_astropy.py VBORBIT TABLE [EPOCH ...]

Needs Debian's python3-astropy (with python3-erfa) and python3-dbfread.
"""
import csv
import io
import subprocess
import sys
import warnings

import erfa
import numpy as np
from astropy.coordinates import FK5, SkyCoord
from astropy.time import Time
import astropy.units as u
from dbfread import DBF

warnings.simplefilter("ignore")  # astropy's warnings of dubious years


def main():
    vborbit, table = sys.argv[1], sys.argv[2]
    epochs = [float(e) for e in sys.argv[3:]] or [1900.0, 2026.0, 2100.0]
    bias = erfa.bp06(2451545.0, 0.0)[0]  # ICRS to the mean equator of J2000
    rows = []  # record, equinox, epoch, ra, dec, theta of the orbit, theta of date
    for n, r in enumerate(DBF(table, encoding="latin-1"), 1):
        at = sum([["--at", repr(e)] for e in epochs], [])
        runs = [subprocess.run([vborbit, "ephem", "--record", str(n), "--catalogue", table, "--format", "csv",
                                "--equinox", eq] + at, capture_output=True, text=True) for eq in ("orbit", "date")]
        if any(run.returncode for run in runs):
            continue
        orbit, dated = ([row for row in csv.reader(io.StringIO(run.stdout))][1:] for run in runs)
        equinox = float((r["EQUINOX"] or "").strip() or 2000)
        for k, e in enumerate(epochs):
            rows.append((n, equinox, e, float(r["ALPHA"]) / 1000, float(r["DELTA"]) / 1000,
                         float(orbit[k][2]), float(dated[k][2])))
    worst, where = 0.0, None
    for equinox in sorted({row[1] for row in rows}):
        for e in epochs:
            group = [row for row in rows if row[1] == equinox and row[2] == e]
            if not group:
                continue
            v = erfa.s2c(np.radians([g[3] for g in group]), np.radians([g[4] for g in group]))
            a, d = erfa.c2s(np.einsum("ij,nj->ni", bias, v))
            # An EQUINOX from 1984 on is a Julian year (2000: J2000.0), before a
            # Besselian one (B1950.0); the epochs are Besselian years.
            at = FK5(equinox=Time(f"J{equinox}", scale="tt") if equinox >= 1984
                     else Time(equinox, format="byear", scale="tt"))
            to = FK5(equinox=Time(e, format="byear", scale="tt"))
            star = SkyCoord(a * u.rad, d * u.rad, frame=FK5(equinox=Time("J2000", scale="tt"))).transform_to(at)
            mate = star.directional_offset_by(np.array([g[5] for g in group]) * u.deg, 1 * u.arcsec)
            theta = star.transform_to(to).position_angle(mate.transform_to(to)).deg % 360
            for g, t in zip(group, theta):
                gap = abs((g[6] - t + 180) % 360 - 180)
                if gap > worst:
                    worst, where = gap, (g[0], equinox, e, g[4])
    print(f"{len(rows)} positions of {len({row[0] for row in rows})} orbits; the largest difference {worst:.3g} deg"
          + (f" (record {where[0]}, equinox {where[1]:g}, epoch {where[2]:g}, declination {where[3]:g})" if where else ""))
    return 0 if worst < 0.001 else 1


if __name__ == "__main__":
    sys.exit(main())
