#!/usr/bin/python3
"""An orbit fitted to measures and radial velocities with SciPy: the
independent peer of vborbit fit --rv.

    fit_rv_scipy.py ORBIT.inp START > fit.json
    fit_rv_scipy.py MEASURES.csv VELOCITIES.csv START > fit.json

START is P,T0,e,a,i,node,omega,K1,K2,gamma (omega B's, as vborbit gives it;
an ORBIT file's header gives omega_A, which is omega_B + 180 deg). Reads an
ORBIT input file (I1 measures: time, theta, rho, error; Va, Vb and Va+b
velocities: time, rv, error, the first word after the type that begins with
a letter naming the instrument; times below 3000 Besselian years, else Julian dates less
2400000), or a CSV of measures (epoch, theta, rho, sigma_theta, sigma_rho)
and a CSV of velocities (jd or epoch, rv, rv_err, component, instrument).

Its own way: scipy.optimize.least_squares (trust-region reflective) over
P, T0, sqrt(e) cos omega, sqrt(e) sin omega, a, i, node, K1, K2, gamma and
an offset for each instrument after the first; its own Kepler solution;
the place by the Thiele-Innes constants; each velocity from the derivative
of the distance behind, z = r sin(nu + omega) sin i, as the rate
dz/dt = K (cos(nu + omega) + e cos omega) with V_A = gamma - K1 dz/dt / K
and V_B = gamma + K2 dz/dt / K. The measures' residuals along and across
the measured radius over sigma_rho and rho sigma_theta; each velocity's
over its error. The covariance from the Jacobian by differences in P, T0,
e, a, i, node, omega, K1, K2, gamma and the offsets. Writes them as JSON.
"""
import csv
import json
import math
import sys

import numpy as np
from scipy.optimize import least_squares


def besselian(jd):
    return 1900 + (jd - 2415020.31352) / 365.242198781


def orbit_time(text):
    x = float(text)
    if x < 3000:
        return x
    return besselian(x if x >= 2400000 else x + 2400000)


def read_orbit(path):
    measures, velocities = [], []
    for line in open(path, encoding="latin-1"):
        words = line.split()
        if not words or line.startswith("C ") or line.strip() == "C" or ":" in words[0]:
            continue
        # The data type follows the numbers, perhaps against the last one
        # ("0.0015I1"); a velocity's instrument is the first word after it
        # that begins with a letter.
        kinds = [k for k, w in enumerate(words) if any(w.endswith(t) for t in ("I1", "Va", "Vb", "Va+b"))]
        if not kinds:
            continue
        k = kinds[0]
        kind = next(t for t in ("Va+b", "I1", "Va", "Vb") if words[k].endswith(t))
        numbers = words[:k] + ([words[k][:-len(kind)]] if len(words[k]) > len(kind) else [])
        words[k] = kind
        label = next((w for w in words[k + 1:] if w[:1].isalpha()), "")
        if words[k] == "I1":
            t, theta, rho, error = orbit_time(numbers[0]), float(numbers[1]), float(numbers[2]), float(numbers[3])
            measures.append((t, theta, rho, math.degrees(error / rho), error))
        else:
            velocities.append((orbit_time(numbers[0]), float(numbers[1]), float(numbers[2]),
                               "B" if words[k] == "Vb" else "A", label))
    return measures, velocities


def read_csvs(measures_path, velocities_path):
    measures = [(float(r["epoch"]), float(r["theta"]), float(r["rho"]), float(r["sigma_theta"]), float(r["sigma_rho"]))
                for r in csv.DictReader(open(measures_path))]
    velocities = []
    for r in csv.DictReader(open(velocities_path)):
        t = besselian(float(r["jd"])) if "jd" in r else float(r["epoch"])
        velocities.append((t, float(r["rv"]), float(r["rv_err"]), r.get("component", "A").strip().upper() or "A",
                           r.get("instrument", "").strip()))
    return measures, velocities


def anomalies(t, P, T0, e):
    M = np.mod(2 * np.pi * (t - T0) / P, 2 * np.pi)
    E = M + e * np.sin(M)
    for _ in range(60):
        d = (E - e * np.sin(E) - M) / (1 - e * np.cos(E))
        E = E - d
        if np.all(np.abs(d) < 1e-15):
            break
    nu = 2 * np.arctan2(np.sqrt(1 + e) * np.sin(E / 2), np.sqrt(1 - e) * np.cos(E / 2))
    return E, nu


def main():
    if sys.argv[1].endswith(".inp"):
        measures, velocities = read_orbit(sys.argv[1])
        start = [float(x) for x in sys.argv[2].split(",")]
    else:
        measures, velocities = read_csvs(sys.argv[1], sys.argv[2])
        start = [float(x) for x in sys.argv[3].split(",")]
    m = np.array(measures, dtype=float)
    tm, theta, rho, st, sr = m[:, 0], np.radians(m[:, 1]), m[:, 2], np.radians(m[:, 3]), m[:, 4]
    c, s = np.cos(theta), np.sin(theta)
    xo, yo = rho * c, rho * s
    across = rho * st
    tv = np.array([v[0] for v in velocities])
    rv = np.array([v[1] for v in velocities])
    ev = np.array([v[2] for v in velocities])
    ofB = np.array([v[3] == "B" for v in velocities])
    labels = []
    for v in velocities:
        if v[4] not in labels:
            labels.append(v[4])
    which = np.array([labels.index(v[4]) for v in velocities])
    offsets = len(labels) - 1

    def natural(q):
        """P, T0, e, a, i, node, omega, K1, K2, gamma, offsets of the search's parameters."""
        e = q[2] ** 2 + q[3] ** 2
        omega = math.degrees(math.atan2(q[3], q[2]))
        return np.concatenate([[q[0], q[1], e, q[4], q[5], q[6], omega], q[7:]])

    def residuals_natural(p):
        P, T0, e, a, i, node, omega, k1, k2, gamma = p[:10]
        E, _ = anomalies(tm, P, T0, e)
        X, Y = np.cos(E) - e, np.sqrt(1 - e * e) * np.sin(E)
        ri, rn, rw = math.radians(i), math.radians(node), math.radians(omega)
        A = a * (math.cos(rw) * math.cos(rn) - math.sin(rw) * math.sin(rn) * math.cos(ri))
        B = a * (math.cos(rw) * math.sin(rn) + math.sin(rw) * math.cos(rn) * math.cos(ri))
        F = a * (-math.sin(rw) * math.cos(rn) - math.cos(rw) * math.sin(rn) * math.cos(ri))
        G = a * (-math.sin(rw) * math.sin(rn) + math.cos(rw) * math.cos(rn) * math.cos(ri))
        dx, dy = xo - (A * X + F * Y), yo - (B * X + G * Y)
        visual = np.concatenate([(dx * c + dy * s) / sr, (dy * c - dx * s) / across])
        _, nu = anomalies(tv, P, T0, e)
        rate = np.cos(nu + rw) + e * math.cos(rw)  # dz/dt over K
        model = gamma + np.where(ofB, k2 * rate, -k1 * rate)
        if offsets:
            model = model + np.concatenate([[0.0], p[10:]])[which]
        return np.concatenate([visual, (rv - model) / ev])

    P, T0, e, a, i, node, omega, k1, k2, gamma = start
    q0 = [P, T0, math.sqrt(e) * math.cos(math.radians(omega)), math.sqrt(e) * math.sin(math.radians(omega)),
          a, i, node, k1, k2, gamma] + [0.0] * offsets
    def search(q):
        if not ofB.any():
            q = np.concatenate([q[:8], [0.0], q[8:]])
        return residuals_natural(natural(q))

    if not ofB.any():
        del q0[8]
    fit = least_squares(search, q0, method="trf", x_scale="jac", xtol=1e-15, ftol=1e-15, gtol=1e-15, max_nfev=20000)
    if not ofB.any():
        fit.x = np.concatenate([fit.x[:8], [0.0], fit.x[8:]])
    p = natural(fit.x)
    p[5] %= 360
    p[6] %= 360
    # The periastron passage nearest the mean epoch of all the data.
    p[1] += round((np.concatenate([tm, tv]).mean() - p[1]) / p[0]) * p[0]
    r = residuals_natural(p)
    # K2 is no parameter of a single-lined pair.
    free = [k for k in range(p.size) if k != 8 or ofB.any()]
    J = np.empty((r.size, len(free)))
    for n, k in enumerate(free):
        h = max(abs(p[k]), 1.0) * 1e-7
        up, down = p.copy(), p.copy()
        up[k] += h
        down[k] -= h
        J[:, n] = (residuals_natural(up) - residuals_natural(down)) / (2 * h)
    covariance = np.zeros((p.size, p.size))
    covariance[np.ix_(free, free)] = np.linalg.inv(J.T @ J)
    names = ["period_y", "periastron_epoch", "eccentricity", "semiaxis_arcsec", "inclination_deg", "node_deg",
             "periastron_longitude_deg", "k1_kms", "k2_kms", "gamma_kms"] + ["offset_kms " + (l or "unlabelled")
                                                                            for l in labels[1:]]
    json.dump({"values": dict(zip(names, map(float, p))),
               "errors": dict(zip(names, map(float, np.sqrt(np.diag(covariance))))),
               "chi2": float(r @ r), "count": len(measures), "velocities": len(velocities)}, sys.stdout, indent=1)
    print()


main()
