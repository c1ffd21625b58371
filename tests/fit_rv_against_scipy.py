#!/usr/bin/python3
"""vborbit fit --rv against its independent peer, bench/peers/fit_rv_scipy.py
(SciPy's least_squares in its own parameters, its own Kepler solution, places
and velocities).

    fit_rv_against_scipy.py VBORBIT SOURCE_DIR

On double-lined pairs made here from known elements with Gaussian errors of
the sigmas their rows give (two instruments, and one single-lined set of A's
velocities), both fits must find one minimum: chi2 within 1e-6 of each
other, each parameter within 0.1 of its error, each error within 1 %.
Exits 77 (skipped) where SciPy is not installed, or fails where
VBEPHEM_REQUIRE_TOOLS is set.
"""
import json
import math
import os
import random
import subprocess
import sys
import tempfile

try:
    import scipy  # noqa: F401
except ImportError:
    print("python3-scipy is not installed: the fit with velocities is not compared with SciPy's")
    sys.exit(1 if os.environ.get("VBEPHEM_REQUIRE_TOOLS", "0") not in ("", "0") else 77)

vborbit, source = sys.argv[1], sys.argv[2]
peer = os.path.join(source, "bench", "peers", "fit_rv_scipy.py")


def made(folder, name, truth, k1, k2, gamma, seed, both=True):
    """30 measures and 40 epochs of velocities of the truth (B's omega)."""
    P, T0, e, a, i, node, omega = truth
    r = math.radians
    A = a * (math.cos(r(omega)) * math.cos(r(node)) - math.sin(r(omega)) * math.sin(r(node)) * math.cos(r(i)))
    B = a * (math.cos(r(omega)) * math.sin(r(node)) + math.sin(r(omega)) * math.cos(r(node)) * math.cos(r(i)))
    F = a * (-math.sin(r(omega)) * math.cos(r(node)) - math.cos(r(omega)) * math.sin(r(node)) * math.cos(r(i)))
    G = a * (-math.sin(r(omega)) * math.sin(r(node)) + math.cos(r(omega)) * math.cos(r(node)) * math.cos(r(i)))
    rng = random.Random(seed)

    def anomaly(t):
        M = (2 * math.pi * (t - T0) / P) % (2 * math.pi)
        E = math.pi
        for _ in range(100):
            E -= (E - e * math.sin(E) - M) / (1 - e * math.cos(E))
        return E

    measures = os.path.join(folder, name + "-measures.csv")
    with open(measures, "w") as out:
        out.write("epoch,theta,rho,sigma_theta,sigma_rho\n")
        for _ in range(30):
            t = 1990 + rng.random() * 2 * P
            E = anomaly(t)
            X, Y = math.cos(E) - e, math.sqrt(1 - e * e) * math.sin(E)
            x, y = A * X + F * Y, B * X + G * Y
            rho = math.hypot(x, y)
            st = math.degrees(0.01 / rho)
            out.write("%.6f,%.6f,%.6f,%.6f,0.01\n" % (t, (math.degrees(math.atan2(y, x)) + rng.gauss(0, st)) % 360,
                                                     rho + rng.gauss(0, 0.01), st))
    velocities = os.path.join(folder, name + "-velocities.csv")
    with open(velocities, "w") as out:
        out.write("epoch,rv,rv_err,component,instrument\n")
        for n in range(40):
            t = 1992 + rng.random() * 1.6 * P
            E = anomaly(t)
            nu = 2 * math.atan2(math.sqrt(1 + e) * math.sin(E / 2), math.sqrt(1 - e) * math.cos(E / 2))
            shape = math.cos(nu + r(omega)) + e * math.cos(r(omega))
            label, offset = ("CfA", 0.0) if n % 3 else ("ELODIE", 0.8)
            out.write("%.6f,%.5f,0.4,A,%s\n" % (t, gamma - k1 * shape + offset + rng.gauss(0, 0.4), label))
            if both:
                out.write("%.6f,%.5f,0.5,B,%s\n" % (t, gamma + k2 * shape + offset + rng.gauss(0, 0.5), label))
    return measures, velocities


def run(command):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        print(" ".join(command), "failed:", done.stderr)
        sys.exit(1)
    return json.loads(done.stdout)


failed = False
sets = [("double-lined", (12, 2001.0, 0.4, 0.5, 60, 250, 60), 8, 10, -3, 5, True),
        ("eccentric", (30, 1985.5, 0.75, 1.2, 130, 40, 300), 5, 6.5, 12, 6, True),
        ("single-lined", (8, 2005.2, 0.2, 0.3, 45, 160, 200), 6, 0, 4, 7, False)]
with tempfile.TemporaryDirectory() as folder:
    for name, truth, k1, k2, gamma, seed, both in sets:
        measures, velocities = made(folder, name, truth, k1, k2, gamma, seed, both)
        ours = run([vborbit, "fit", measures, "--rv", velocities, "--format", "json"])
        start = ",".join(str(x) for x in list(truth) + [k1, k2 if both else 0.0, gamma])
        theirs = run([sys.executable, peer, measures, velocities, start])
        v = ours["velocity_orbit"]
        values, errors = dict(ours["elements"]), dict(ours["element_errors"])
        for key in ("k1_kms", "k2_kms", "gamma_kms"):
            if v[key] is not None:
                values[key], errors[key] = v[key], v[key.replace("_kms", "_error_kms")]
        for o in v["offsets"]:
            values["offset_kms " + o["instrument"]], errors["offset_kms " + o["instrument"]] = o["offset_kms"], o["error_kms"]
        chi = abs(ours["chi2"] - theirs["chi2"]) / theirs["chi2"]
        print("%s: chi2 %.9g against SciPy's %.9g (%.1e apart)" % (name, ours["chi2"], theirs["chi2"], chi))
        failed |= chi > 1e-6
        for key, t in theirs["values"].items():
            if key == "k2_kms" and not both:
                continue
            te = theirs["errors"][key]
            d = values[key] - t
            if key.endswith("_deg"):
                d -= 360 * round(d / 360)
            if key == "periastron_epoch":
                d -= values["period_y"] * round(d / values["period_y"])
            apart, spread = abs(d) / errors[key], abs(errors[key] - te) / te
            bad = apart > 0.1 or spread > 0.01
            failed |= bad
            print("  %-24s %.10g +- %.3g   SciPy %.10g +- %.3g   %.1e sigma apart, errors %.1e apart%s"
                  % (key, values[key], errors[key], t, te, apart, spread, "  TOO FAR" if bad else ""))
sys.exit(1 if failed else 0)
