#!/usr/bin/env python3
"""The vectorised peer of vbephem's long runs: the textbook method on numpy
arrays of all epochs at once, the report lines written in one piece.

    ephemeris_numpy.py P T0 e a i Omega omega first last step

Mean anomaly, Kepler's equation by Newton's iteration on the whole array
(started at M and repeated until every epoch's last two passes differ by less
than 1e-7 degrees), true anomaly from tan(v/2), radius vector, and the
projection through the inclination, the node and the longitude of periastron.
The lines have vbephem's layout (epoch, separation, position angle; an empty
line before every fifth) without its header. For the benchmark only: no input
checks. Needs numpy (Debian: python3-numpy)."""
import sys

import numpy as np


def main():
    if len(sys.argv) != 11:
        sys.exit("usage: ephemeris_numpy.py P T0 e a i Omega omega first last step")
    period, t0, e, a, incl, node, omega, first, last, step = map(float, sys.argv[1:])
    deg = np.pi / 180
    t = first + step * np.arange(int(np.floor((last - first) / step + 1e-9)) + 1)
    m = 2 * np.pi * (t - t0) / period
    big_e = m.copy()
    tolerance = 1e-7 * deg
    while True:
        step_e = (m + e * np.sin(big_e) - big_e) / (1 - e * np.cos(big_e))
        big_e += step_e
        if np.all(np.abs(step_e) < tolerance):
            break
    v = 2 * np.arctan(np.sqrt((1 + e) / (1 - e)) * np.tan(big_e / 2))
    r = a * (1 - e * np.cos(big_e))
    x = np.cos(v + omega * deg)
    y = np.sin(v + omega * deg) * np.cos(incl * deg)
    theta = np.mod(np.arctan2(y, x) / deg + node, 360)
    rho = r * np.hypot(x, y)

    # Five lines a group, each group after an empty line; the last group may
    # be short.
    columns = np.column_stack((t, rho, theta))
    full = len(t) // 5 * 5
    group = "\n" + "%19.3f%18.3f%21.1f\n" * 5
    text = [group % tuple(row) for row in columns[:full].reshape(-1, 15).tolist()]
    if full < len(t):
        text.append("\n" + "".join("%19.3f%18.3f%21.1f\n" % tuple(row) for row in columns[full:].tolist()))
    sys.stdout.write("".join(text))


if __name__ == "__main__":
    main()
