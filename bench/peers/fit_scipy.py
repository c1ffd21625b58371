#!/usr/bin/python3
"""An orbit fitted to measures with SciPy: the independent peer of vborbit fit.

    fit_scipy.py MEASURES.csv > fit.json

Reads the measures as vborbit does (a CSV header naming epoch, theta and
rho, perhaps sigma_theta, sigma_rho, weight and use; # lines ignored;
epochs as decimal years). Searches the same grid as vborbit fit (periods
from a third of the span to four times it, each next period exp(min(0.02
P/span, 0.05)) times the last; 15 eccentricities; 48 times of periastron),
the Thiele-Innes constants solved at each node by numpy's least squares,
then scipy.optimize.least_squares (trust-region reflective) on the seven
elements from the ten best distinct nodes, with its own Kepler solution
(Newton's iteration from E = M + e sin M, vectorised) and its own place in
the sky (the Thiele-Innes constants). The residuals are those of the plane
of the sky along and across the measured radius, over sigma_rho and
rho sigma_theta where every used row gives both, else times the root of the
weights, the covariance then scaled by chi2/(2N - 7). Writes the elements
(Omega from 0 to 180 deg), their errors and chi2 as JSON.
"""
import csv
import json
import math
import sys

import numpy as np
from scipy.optimize import least_squares

ECCENTRICITIES = [0, 0.08, 0.16, 0.24, 0.32, 0.4, 0.48, 0.56, 0.64, 0.72, 0.8, 0.86, 0.91, 0.94, 0.97]
PHASES = 48
STARTS = 10


def read_measures(path):
    rows = [line for line in open(path, encoding="utf-8") if line.strip() and not line.lstrip().startswith("#")]
    reader = csv.reader(rows)
    header = [h.strip().lower() for h in next(reader)]
    col = {name: header.index(name) for name in header}
    t, theta, rho, st, sr, w = [], [], [], [], [], []
    for r in reader:
        get = lambda name: r[col[name]].strip() if name in col and col[name] < len(r) else ""
        try:
            values = float(get("epoch")), float(get("theta")), float(get("rho"))
        except ValueError:
            continue
        if get("use") == "0":
            continue
        t.append(values[0]), theta.append(values[1]), rho.append(values[2])
        st.append(float(get("sigma_theta")) if get("sigma_theta") else None)
        sr.append(float(get("sigma_rho")) if get("sigma_rho") else None)
        w.append(float(get("weight")) if get("weight") else 1.0)
    return np.array(t), np.array(theta), np.array(rho), st, sr, np.array(w)


def eccentric_anomaly(M, e):
    """E of Kepler's equation M = E - e sin E (radians), by Newton's method."""
    E = M + e * np.sin(M)
    for _ in range(60):
        d = (E - e * np.sin(E) - M) / (1 - e * np.cos(E))
        E = E - d
        if np.all(np.abs(d) < 1e-14):
            break
    return E


def thiele_innes(a, i, node, omega):
    i, node, omega = np.radians(i), np.radians(node), np.radians(omega)
    A = a * (np.cos(omega) * np.cos(node) - np.sin(omega) * np.sin(node) * np.cos(i))
    B = a * (np.cos(omega) * np.sin(node) + np.sin(omega) * np.cos(node) * np.cos(i))
    F = a * (-np.sin(omega) * np.cos(node) - np.cos(omega) * np.sin(node) * np.cos(i))
    G = a * (-np.sin(omega) * np.sin(node) + np.cos(omega) * np.cos(node) * np.cos(i))
    return A, B, F, G


def place(p, t):
    """x (north) and y (east) in arcseconds of the elements p at the epochs t."""
    P, T0, e, a, i, node, omega = p
    M = 2 * np.pi * (t - T0) / P
    E = eccentric_anomaly(np.mod(M, 2 * np.pi), e)
    X, Y = np.cos(E) - e, np.sqrt(1 - e * e) * np.sin(E)
    A, B, F, G = thiele_innes(a, i, node, omega)
    return A * X + F * Y, B * X + G * Y


def elements_of(A, B, F, G, P, T0, e):
    plus, minus = math.hypot(A + G, B - F), math.hypot(A - G, B + F)
    total = math.atan2(B - F, A + G)
    difference = math.atan2(-(B + F), A - G)
    a = (plus + minus) / 2
    i = math.degrees(math.acos(max(-1.0, min(1.0, (plus - minus) / (plus + minus)))))
    omega = math.degrees((total + difference) / 2) % 360
    node = math.degrees((total - difference) / 2) % 360
    return [P, T0, e, a, i, node, omega]


def main():
    t, theta, rho, st, sr, weight = read_measures(sys.argv[1])
    sigmas = all(s is not None for s in st) and all(s is not None for s in sr)
    angle = np.radians(theta)
    c, s = np.cos(angle), np.sin(angle)
    xo, yo = rho * c, rho * s
    if sigmas:
        across = rho * np.radians(np.array(st, dtype=float))
        across = np.where(across > 0, across, np.array(sr, dtype=float))
        w_rad = weight / np.array(sr, dtype=float) ** 2
        w_tan = weight / across ** 2
    else:
        w_rad = w_tan = weight
    sq_rad, sq_tan = np.sqrt(w_rad), np.sqrt(w_tan)

    def residuals(p):
        # A negative e is the orbit of |e| with periastron half a period
        # later and omega turned by 180 deg, so that e may pass through 0.
        P, T0, e, omega = p[0], p[1], p[2], p[6]
        if e < 0:
            e, T0, omega = -e, T0 + P / 2, omega + 180
        x, y = place([P, T0, min(e, 0.9999), p[3], p[4], p[5], omega], t)
        dx, dy = xo - x, yo - y
        return np.concatenate([(dx * c + dy * s) * sq_rad, (dy * c - dx * s) * sq_tan])

    # The grid: the linear constants at every node, from the weighted normal
    # equations of x = A X + F Y, y = B X + G Y.
    first, span = t.min(), t.max() - t.min()
    periods, P = [], span / 3
    while P <= 4 * span * (1 + 1e-12):
        periods.append(P)
        P *= math.exp(min(0.02 * P / span, 0.05))
    wxx = w_rad * c * c + w_tan * s * s
    wyy = w_rad * s * s + w_tan * c * c
    wxy = (w_rad - w_tan) * c * s
    total = np.sum(w_rad * (xo * c + yo * s) ** 2 + w_tan * (yo * c - xo * s) ** 2)
    nodes = []
    phase = np.arange(PHASES)[:, None] / PHASES
    for pi, P in enumerate(periods):
        M = 2 * np.pi * np.mod((t[None, :] - first) / P - phase, 1.0)
        for ei, e in enumerate(ECCENTRICITIES):
            E = eccentric_anomaly(M, e)
            X, Y = np.cos(E) - e, np.sqrt(1 - e * e) * np.sin(E)
            # The 4x4 normal matrices of (A, F, B, G), one per phase.
            N = np.empty((PHASES, 4, 4))
            b = np.empty((PHASES, 4))
            XX, XY, YY = X * X, X * Y, Y * Y
            sums = lambda w, v: np.sum(w[None, :] * v, axis=1)
            n = {k: sums(w, v) for k, (w, v) in {
                "00": (wxx, XX), "01": (wxx, XY), "11": (wxx, YY), "02": (wxy, XX), "03": (wxy, XY),
                "13": (wxy, YY), "22": (wyy, XX), "23": (wyy, XY), "33": (wyy, YY)}.items()}
            N[:] = np.stack([np.stack([n["00"], n["01"], n["02"], n["03"]], -1),
                             np.stack([n["01"], n["11"], n["03"], n["13"]], -1),
                             np.stack([n["02"], n["03"], n["22"], n["23"]], -1),
                             np.stack([n["03"], n["13"], n["23"], n["33"]], -1)], -2)
            u, v = wxx * xo + wxy * yo, wxy * xo + wyy * yo
            b[:] = np.stack([np.sum(u * X, 1), np.sum(u * Y, 1), np.sum(v * X, 1), np.sum(v * Y, 1)], -1)
            try:
                sol = np.linalg.solve(N, b[..., None])[..., 0]
            except np.linalg.LinAlgError:
                continue
            chi = total - np.sum(b * sol, axis=1)
            for j in range(PHASES):
                nodes.append((chi[j], pi, ei, j, sol[j]))
    nodes.sort(key=lambda n: (n[0], n[1], n[2], n[3]))
    chosen = []
    for n in nodes:
        if len(chosen) == STARTS:
            break
        near = lambda m: abs(m[1] - n[1]) <= 1 and abs(m[2] - n[2]) <= 1 and min(abs(m[3] - n[3]), PHASES - abs(m[3] - n[3])) <= 1
        if not any(near(m) for m in chosen):
            chosen.append(n)

    best = None
    for chi, pi, ei, j, sol in chosen:
        P, e = periods[pi], ECCENTRICITIES[ei]
        T0 = first + P * j / PHASES
        start = elements_of(sol[0], sol[2], sol[1], sol[3], P, T0, e)
        fit = least_squares(residuals, start, method="trf", x_scale="jac", xtol=1e-15, ftol=1e-15, gtol=1e-15,
                            max_nfev=5000)
        if best is None or fit.cost < best.cost:
            best = fit

    p = list(best.x)
    if p[2] < 0:
        p[2], p[6], p[1] = -p[2], p[6] + 180, p[1] + p[0] / 2
    if p[3] < 0:
        p[3], p[5] = -p[3], p[5] + 180
    p[4] %= 360
    if p[4] > 180:
        p[4] = 360 - p[4]
    p[5] %= 360
    if p[5] >= 180:
        p[5], p[6] = p[5] - 180, p[6] + 180
    p[6] %= 360
    p[1] += round((t.mean() - p[1]) / p[0]) * p[0]
    # The covariance from the Jacobian at the solution (the signs of the
    # turns above do not change the errors).
    r = residuals(p)
    step = np.array([max(abs(x), 1.0) * 1e-7 for x in p])
    J = np.empty((r.size, 7))
    for k in range(7):
        up, down = list(p), list(p)
        up[k] += step[k]
        down[k] -= step[k]
        J[:, k] = (residuals(up) - residuals(down)) / (2 * step[k])
    chi2 = float(np.sum(r * r))
    freedom = r.size - 7
    covariance = np.linalg.inv(J.T @ J) * (1.0 if sigmas else chi2 / freedom)
    names = ["period_y", "periastron_epoch", "eccentricity", "semiaxis_arcsec", "inclination_deg", "node_deg",
             "periastron_longitude_deg"]
    json.dump({"elements": {n: float(v) for n, v in zip(names, p)},
               "element_errors": {n: float(math.sqrt(covariance[k, k])) for k, n in enumerate(names)},
               "order": names, "chi2": chi2, "count": int(t.size), "nodes": len(periods) * len(ECCENTRICITIES) * PHASES},
              sys.stdout)
    print()


if __name__ == "__main__":
    main()
