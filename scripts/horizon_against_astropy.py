#!/usr/bin/python3
"""The reference values of tests/horizon_test.cpp, from astropy.

Run with Debian's python3-astropy, offline:
    /usr/bin/python3 scripts/horizon_against_astropy.py
It prints the tables of the test as C++ rows. Altitudes and azimuths are
astropy's AltAz of an ICRS place (SkyCoord) and of get_sun, without
refraction (no pressure), with UT1 taken as UTC (delta_ut1_utc = 0) and the
IERS tables of the installation only (astropy's 50-year mean polar motion
beyond them). The twilight times are the instants at which astropy's Sun
crosses the altitude, found by bisection to a hundredth of a second within
the local night that begins on the date: from 12 h UTC less the longitude
at 15 degrees an hour to the same a day later; with the rate of the Sun's
altitude there, in degrees a minute.
"""
import warnings

import astropy.units as u
from astropy.coordinates import AltAz, EarthLocation, SkyCoord, get_sun
from astropy.time import Time, TimeDelta
from astropy.utils import iers

iers.conf.auto_download = False
warnings.simplefilter("ignore")

# name, latitude, longitude (east), height (m)
SITES = {
    "equator": (0.0, -78.5, 2800.0),
    "50N": (50.0, 14.78, 500.0),
    "35S": (-35.0, 149.1, 600.0),
    "70N": (70.0, 25.0, 0.0),
    "88N": (88.0, 15.0, 0.0),
    "82N": (81.66, 0.0, 0.0),
}

# site, ra, dec (ICRS degrees), UTC: Sirius, Polaris (circumpolar at 50N),
# alpha Cen (never rises at 50N, circumpolar at 35S), Vega, Canopus.
STARS = [
    ("equator", 101.287155, -16.716116, "2026-12-26T05:00:00"),
    ("equator", 279.234735, 38.783689, "2026-06-21T04:30:00"),
    ("50N", 101.287155, -16.716116, "2026-12-25T23:10:00"),
    ("50N", 37.954561, 89.264109, "2026-12-25T20:00:00"),
    ("50N", 37.954561, 89.264109, "2026-12-26T08:00:00"),
    ("50N", 219.899077, -60.833975, "2026-12-26T05:00:00"),
    ("50N", 219.899077, -60.833975, "2026-05-01T22:00:00"),
    ("50N", 279.234735, 38.783689, "2026-08-15T21:00:00"),
    ("35S", 219.899077, -60.833975, "2026-12-25T12:00:00"),
    ("35S", 219.899077, -60.833975, "2026-06-21T10:00:00"),
    ("35S", 95.987958, -52.695661, "2026-12-25T14:00:00"),
    ("70N", 279.234735, 38.783689, "2026-06-21T22:00:00"),
    ("70N", 37.954561, 89.264109, "2026-06-21T11:00:00"),
]

# site, date, depression (degrees below the horizon)
NIGHTS = [
    ("equator", "2026-03-20", 18),
    ("50N", "2026-12-25", 18),
    ("50N", "2026-06-21", 18),
    ("50N", "2026-06-21", 12),
    ("35S", "2026-12-25", 18),
    ("35S", "2026-06-21", 6),
    ("70N", "2026-06-21", 18),
    ("70N", "2026-06-21", 6),
    ("88N", "2026-12-21", 18),
    # the Sun below -6 degrees at mean noon, a little above it near true
    # noon, then below for 23 hours: the night is the long dark part
    ("82N", "2027-02-10", 6),
]


def location(site):
    lat, lon, h = SITES[site]
    return EarthLocation.from_geodetic(lon * u.deg, lat * u.deg, h * u.m)


def frame(site, t):
    t = Time(t, scale="utc")
    t.delta_ut1_utc = 0
    return AltAz(obstime=t, location=location(site))


def sun_altitude(site, t):
    return get_sun(t).transform_to(frame(site, t)).alt.deg


def crossing(site, a, b, level):
    below_a = sun_altitude(site, a) < level
    while (b - a).sec > 0.01:
        m = a + (b - a) / 2
        if (sun_altitude(site, m) < level) == below_a:
            a = m
        else:
            b = m
    return a + (b - a) / 2


def night(site, date, depression):
    lat, lon, h = SITES[site]
    noon = Time(date + "T12:00:00", scale="utc") - TimeDelta(lon / 360, format="jd")
    level = -depression
    step = TimeDelta(600, format="sec")
    times = [noon + step * k for k in range(145)]
    alts = [sun_altitude(site, t) for t in times]
    lowest = min(alts)
    # Every dark part between the noons; the night is the longest.
    parts, start = [], None
    for k in range(len(times)):
        below = alts[k] < level
        if below and start is None:
            start = times[k] if k == 0 else crossing(site, times[k - 1], times[k], level)
        elif not below and start is not None:
            parts.append((start, crossing(site, times[k - 1], times[k], level)))
            start = None
    if start is not None:
        parts.append((start, None))
    start = end = None
    if parts:
        start, end = max(parts, key=lambda p: ((p[1] if p[1] is not None else times[-1]) - p[0]).sec)
    def rate(t):
        d = TimeDelta(30, format="sec")
        return (sun_altitude(site, t + d) - sun_altitude(site, t - d))
    if start is None:
        return "kNoDarkness", None, None, 0, 0, lowest
    kind = "kDark"
    if end is None:
        end = times[-1]
        if start == times[0]:
            kind = "kDarkAllDay"
    ra = rate(start) if kind == "kDark" else 0
    rb = rate(end) if kind == "kDark" else 0
    return kind, start, end, ra, rb, lowest


def main():
    print("// site latitude, longitude, height; ra, dec; UTC; astropy's altitude, azimuth")
    for site, ra, dec, t in STARS:
        lat, lon, h = SITES[site]
        c = SkyCoord(ra=ra * u.deg, dec=dec * u.deg, frame="icrs").transform_to(frame(site, t))
        print(f'{{{{{lat}, {lon}, {h}}}, {ra}, {dec}, "{t}", {c.alt.deg:.6f}, {c.az.deg:.6f}}},  // {site}')
    print("// the Sun")
    for site, _, _, t in STARS:
        lat, lon, h = SITES[site]
        c = get_sun(Time(t, scale="utc")).transform_to(frame(site, t))
        print(f'{{{{{lat}, {lon}, {h}}}, "{t}", {c.alt.deg:.6f}, {c.az.deg:.6f}}},  // {site}')
    print("// site, date, depression; kind, evening and morning UTC, the Sun's altitude's rate there (deg/min), lowest")
    for site, date, dep in NIGHTS:
        lat, lon, h = SITES[site]
        kind, a, b, ra, rb, lowest = night(site, date, dep)
        fa = f'"{a.isot}"' if a is not None else '""'
        fb = f'"{b.isot}"' if b is not None else '""'
        print(f'{{{{{lat}, {lon}, {h}}}, "{date}", {dep}, sky::Night::{kind}, {fa}, {fb}, {abs(ra):.6f}, {abs(rb):.6f}, {lowest:.6f}}},  // {site}')


main()
