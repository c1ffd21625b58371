"""The numpy peer of vborbit.position: the textbook method on arrays of all
epochs at once, as a notebook would write it.

    from position_numpy import position
    rho, theta = position(P, T0, e, a, i, node, omega, epochs)

Mean anomaly, Kepler's equation by Newton's iteration on the whole array
(started at M and repeated until every epoch's last two passes differ by less
than 1e-7 degrees), true anomaly from tan(v/2), radius vector, and the
projection through the inclination, the node and the longitude of
periastron; theta for the equinox of the elements. For the benchmark only:
no input checks. Needs numpy (Debian: python3-numpy)."""
import numpy as np


def position(period, t0, e, a, incl, node, omega, t):
    deg = np.pi / 180
    m = 2 * np.pi * (t - t0) / period
    big_e = m.copy()
    tolerance = 1e-7 * deg
    while True:
        step = (m + e * np.sin(big_e) - big_e) / (1 - e * np.cos(big_e))
        big_e += step
        if np.all(np.abs(step) < tolerance):
            break
    v = 2 * np.arctan(np.sqrt((1 + e) / (1 - e)) * np.tan(big_e / 2))
    r = a * (1 - e * np.cos(big_e))
    x = np.cos(v + omega * deg)
    y = np.sin(v + omega * deg) * np.cos(incl * deg)
    theta = np.mod(np.arctan2(y, x) / deg + node, 360)
    rho = r * np.hypot(x, y)
    return rho, theta
