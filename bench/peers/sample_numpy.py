#!/usr/bin/python3
"""A peer of vborbit sample, written apart from it: importance sampling of a
visual orbit in numpy, P log-uniform, e uniform, the phase of periastron
uniform (T0 within half a period of the mean epoch), the four Thiele-Innes
constants drawn from their conditional Gaussian and each draw weighted by
exp(-chi2min/2) |N|^-1/2 / (a^3 sin^2 i) (a log-uniform, cos i, node and
omega uniform), the draws from the priors alone, without adapting the
proposal. Run until the effective sample size (sum w)^2 / sum w^2 reaches
the target, the draws shared among processes, each its own seed.

  sample_numpy.py MEASURES.csv EFFECTIVE PROCESSES [PMIN PMAX]

prints the draws, the effective samples, the seconds, and each element's
weighted median and 16th and 84th percentiles; the measures' CSV has epoch,
theta, rho, sigma_theta, sigma_rho."""
import csv
import math
import multiprocessing
import sys
import time

import numpy as np

BATCH = 100000


def read(path):
    rows = list(csv.DictReader(open(path)))
    t = np.array([float(r['epoch']) for r in rows])
    th = np.radians([float(r['theta']) for r in rows])
    rho = np.array([float(r['rho']) for r in rows])
    st = np.radians([float(r['sigma_theta']) for r in rows])
    sr = np.array([float(r['sigma_rho']) for r in rows])
    return t, th, rho, st, sr


def batch(args):
    (t, th, rho, st, sr), seed, pmin, pmax = args
    g = np.random.default_rng(seed)
    n = BATCH
    P = np.exp(g.uniform(math.log(pmin), math.log(pmax), n))
    e = g.uniform(0, 0.99, n)
    T0 = t.mean() + (g.uniform(0, 1, n) - 0.5) * P
    M = 2 * np.pi * (t[None, :] - T0[:, None]) / P[:, None]
    M = np.mod(M, 2 * np.pi)
    E = M + 0.85 * e[:, None] * np.sign(np.sin(M))
    for _ in range(30):
        E = E - (E - e[:, None] * np.sin(E) - M) / (1 - e[:, None] * np.cos(E))
    X = np.cos(E) - e[:, None]
    Y = np.sqrt(1 - e * e)[:, None] * np.sin(E)
    # Weights in the plane: radial 1/sr^2, tangential 1/(rho st)^2.
    c, s = np.cos(th), np.sin(th)
    wr, wt = 1 / sr**2, 1 / (rho * st) ** 2
    xx, yy, xy = wr * c * c + wt * s * s, wr * s * s + wt * c * c, (wr - wt) * c * s
    x, y = rho * c, rho * s
    u, w = xx * x + xy * y, xy * x + yy * y
    S = np.sum(x * u + y * w)
    N = np.zeros((n, 4, 4))
    N[:, 0, 0] = (xx * X * X).sum(1); N[:, 0, 1] = (xx * X * Y).sum(1); N[:, 1, 1] = (xx * Y * Y).sum(1)
    N[:, 0, 2] = (xy * X * X).sum(1); N[:, 0, 3] = (xy * X * Y).sum(1); N[:, 1, 3] = (xy * Y * Y).sum(1)
    N[:, 2, 2] = (yy * X * X).sum(1); N[:, 2, 3] = (yy * X * Y).sum(1); N[:, 3, 3] = (yy * Y * Y).sum(1)
    N[:, 1, 2] = N[:, 0, 3]
    N = np.triu(N) + np.transpose(np.triu(N, 1), (0, 2, 1))
    b = np.stack([(u * X).sum(1), (u * Y).sum(1), (w * X).sum(1), (w * Y).sum(1)], 1)
    L = np.linalg.cholesky(N)
    z = np.linalg.solve(L, b[:, :, None])[:, :, 0]
    chi = np.maximum(S - (z * z).sum(1), 0)
    zeta = g.standard_normal((n, 4))
    p = np.linalg.solve(np.transpose(L, (0, 2, 1)), (z + zeta)[:, :, None])[:, :, 0]
    A, F, B, G = p[:, 0], p[:, 1], p[:, 2], p[:, 3]
    plus, minus = np.hypot(A + G, B - F), np.hypot(A - G, B + F)
    a = (plus + minus) / 2
    sin2 = 4 * plus * minus / (plus + minus) ** 2
    logw = -chi / 2 - np.log(np.abs(np.diagonal(L, axis1=1, axis2=2))).sum(1) - 4 * np.log(a) - np.log(sin2)
    inc = np.degrees(np.arccos(np.clip((plus - minus) / (plus + minus), -1, 1)))
    sm, df = np.arctan2(B - F, A + G), np.arctan2(-(B + F), A - G)
    om = np.degrees((sm + df) / 2) % 360
    node = np.degrees((sm - df) / 2) % 360
    turn = node >= 180
    node[turn] -= 180
    om[turn] = (om[turn] + 180) % 360
    return logw, np.stack([P, T0, e, a, inc, node, om], 1)


def weighted_quantiles(v, w, qs):
    order = np.argsort(v)
    c = np.cumsum(w[order])
    c /= c[-1]
    return [float(np.interp(q, c, v[order])) for q in qs]


def main():
    path, target, processes = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
    data = read(path)
    span = data[0].max() - data[0].min()
    pmin = float(sys.argv[4]) if len(sys.argv) > 4 else span / 3
    pmax = float(sys.argv[5]) if len(sys.argv) > 5 else span * 20
    start = time.time()
    logws, draws, seed, effective = [], [], 1, 0
    with multiprocessing.Pool(processes) as pool:
        while effective < target:
            for lw, d in pool.map(batch, [(data, seed + k, pmin, pmax) for k in range(processes)]):
                keep = lw > lw.max() - 25
                logws.append(lw[keep]); draws.append(d[keep])
            seed += processes
            lw = np.concatenate(logws)
            w = np.exp(lw - lw.max())
            effective = w.sum() ** 2 / (w * w).sum()
            total = (seed - 1) * BATCH
            keep = lw > lw.max() - 25
            logws, draws = [lw[keep]], [np.concatenate(draws)[keep]]
    seconds = time.time() - start
    d = draws[0]
    w = np.exp(logws[0] - logws[0].max())
    print('draws', total, 'effective', round(effective), 'seconds', round(seconds, 2))
    names = ['period_y', 'periastron_epoch', 'eccentricity', 'semiaxis_arcsec', 'inclination_deg', 'node_deg',
             'periastron_longitude_deg']
    # The angles about their weighted circular mean, so that no interval
    # breaks where they go round.
    for k, turn in [(5, 180), (6, 360)]:
        mean = np.degrees(np.arctan2((w * np.sin(np.radians(d[:, k]) * 360 / turn)).sum(),
                                     (w * np.cos(np.radians(d[:, k]) * 360 / turn)).sum())) * turn / 360 % turn
        d[:, k] = mean + (d[:, k] - mean + turn / 2) % turn - turn / 2
    for k, name in enumerate(names):
        print(name, ' '.join('%.6g' % q for q in weighted_quantiles(d[:, k], w, [0.5, 0.16, 0.84])))


if __name__ == '__main__':
    main()
