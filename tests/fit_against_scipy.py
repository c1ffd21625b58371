#!/usr/bin/python3
"""vborbit fit against its independent peer, bench/peers/fit_scipy.py (SciPy's
least_squares from the same grid, its own Kepler solution and places).

    fit_against_scipy.py VBORBIT SOURCE_DIR

On the example measures data/sirius-measures.csv (no sigmas: the errors
scaled by chi2/nu) and on a set made here from known elements with Gaussian
errors of the sigmas its rows give, both fits must find one minimum: chi2
within 1e-6 of each other, each element within 0.01 of its error, each
error within 0.1 %. Exits 77 (skipped) where SciPy is not installed, or fails
where VBEPHEM_REQUIRE_TOOLS is set.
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
    print("python3-scipy is not installed: the fit is not compared with SciPy's")
    sys.exit(1 if os.environ.get("VBEPHEM_REQUIRE_TOOLS", "0") not in ("", "0") else 77)

vborbit, source = sys.argv[1], sys.argv[2]
peer = os.path.join(source, "bench", "peers", "fit_scipy.py")


def synthetic(path):
    """40 measures of P 14 y, T0 2003.1, e 0.72, a 0.9", i 118, node 64, omega 250 over 2.4 revolutions."""
    P, T0, e, a, i, node, omega = 14, 2003.1, 0.72, 0.9, 118, 64, 250
    r = math.radians
    A = a * (math.cos(r(omega)) * math.cos(r(node)) - math.sin(r(omega)) * math.sin(r(node)) * math.cos(r(i)))
    B = a * (math.cos(r(omega)) * math.sin(r(node)) + math.sin(r(omega)) * math.cos(r(node)) * math.cos(r(i)))
    F = a * (-math.sin(r(omega)) * math.cos(r(node)) - math.cos(r(omega)) * math.sin(r(node)) * math.cos(r(i)))
    G = a * (-math.sin(r(omega)) * math.sin(r(node)) + math.cos(r(omega)) * math.cos(r(node)) * math.cos(r(i)))
    rng = random.Random(271828)
    with open(path, "w") as out:
        out.write("# made from known elements with Gaussian noise, not observations\n")
        out.write("epoch,theta,rho,sigma_theta,sigma_rho\n")
        for _ in range(40):
            t = 1995 + rng.random() * 2.4 * P
            M = (2 * math.pi * (t - T0) / P) % (2 * math.pi)
            E = math.pi
            for _ in range(100):
                E -= (E - e * math.sin(E) - M) / (1 - e * math.cos(E))
            X, Y = math.cos(E) - e, math.sqrt(1 - e * e) * math.sin(E)
            x, y = A * X + F * Y, B * X + G * Y
            theta = (math.degrees(math.atan2(y, x)) + rng.gauss(0, 0.7)) % 360
            rho = math.hypot(x, y) + rng.gauss(0, 0.008)
            out.write("%.6f,%.5f,%.5f,0.7,0.008\n" % (t, theta, rho))


def run(command):
    done = subprocess.run(command, capture_output=True, text=True)
    if done.returncode != 0:
        print(" ".join(command), "failed:", done.stderr)
        sys.exit(1)
    return json.loads(done.stdout)


failed = False
with tempfile.TemporaryDirectory() as folder:
    made = os.path.join(folder, "synthetic.csv")
    synthetic(made)
    for path in [os.path.join(source, "data", "sirius-measures.csv"), made]:
        ours = run([vborbit, "fit", path, "--format", "json"])
        theirs = run([sys.executable, peer, path])
        chi = abs(ours["chi2"] - theirs["chi2"]) / theirs["chi2"]
        print("%s: chi2 %.9g against SciPy's %.9g (%.1e apart)" % (os.path.basename(path), ours["chi2"], theirs["chi2"], chi))
        failed |= chi > 1e-6
        for name in ours["order"]:
            o, t = ours["elements"][name], theirs["elements"][name]
            oe, te = ours["element_errors"][name], theirs["element_errors"][name]
            d = o - t
            if name.endswith("_deg"):
                d -= 360 * round(d / 360)
            if name == "periastron_epoch":
                d -= ours["elements"]["period_y"] * round(d / ours["elements"]["period_y"])
            apart, errors = abs(d) / oe, abs(oe - te) / te
            bad = apart > 0.01 or errors > 1e-3
            failed |= bad
            print("  %-24s %.10g +- %.3g   SciPy %.10g +- %.3g   %.1e sigma apart, errors %.1e apart%s"
                  % (name, o, oe, t, te, apart, errors, "  TOO FAR" if bad else ""))
sys.exit(1 if failed else 0)
