#!/usr/bin/env bash
# The time of vborbit fit --rv on one core: 100 measures and 100 radial
# velocities (50 epochs of A and B) made from known elements, every row
# with its sigma; the visual fit that handles flips and outliers, the grid
# of the velocities and the measures (about 3 x 10^4 nodes), and the
# refinement of the combined model, the process pinned to one processor
# with taskset. In paired runs (bench/paired.sh) against another build's
# vborbit where one is given, else against SciPy's fit in its own
# parameters (bench/peers/fit_rv_scipy.py, started from the truth: it
# searches nothing) where a python3 has SciPy, else alone against itself.
#
#   bench/fit_velocities_speed.sh [BUILD_DIR [OTHER_BUILD_DIR [ROUNDS [CPU]]]]
#
# ROUNDS (default 15) runs of each command a pairing, on processor CPU
# (default 2). Needs bash 5 and taskset (util-linux).
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/paired.sh"
build=$(realpath "${1:-build}")
other=${2:-}
rounds=${3:-15}
cpu=${4:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy_programs "$work/bin" "$build/vborbit"
if [ -n "$other" ]; then
  mkdir -p "$work/other"
  cp "$(realpath "$other")/vborbit" "$work/other/"
fi
cd "$work"

# P 30 y, T0 2005, e 0.5, a 1.5", i 60, node 220, omega 120 (B's), K1 6,
# K2 8, gamma -10 km/s; sigma_theta 1 deg, sigma_rho 0.015", 0.3 km/s.
truth=30,2005,0.5,1.5,60,220,120,6,8,-10
python3 - <<'PY'
import math, random
P, T, e, a, i, n, w = 30, 2005, 0.5, 1.5, 60, 220, 120
k1, k2, g = 6, 8, -10
r = math.radians
A = a * (math.cos(r(w)) * math.cos(r(n)) - math.sin(r(w)) * math.sin(r(n)) * math.cos(r(i)))
B = a * (math.cos(r(w)) * math.sin(r(n)) + math.sin(r(w)) * math.cos(r(n)) * math.cos(r(i)))
F = a * (-math.sin(r(w)) * math.cos(r(n)) - math.cos(r(w)) * math.sin(r(n)) * math.cos(r(i)))
G = a * (-math.sin(r(w)) * math.sin(r(n)) + math.cos(r(w)) * math.cos(r(n)) * math.cos(r(i)))
rng = random.Random(1)
def anomaly(t):
    M = 2 * math.pi * (t - T) / P % (2 * math.pi)
    E = math.pi
    for _ in range(60):
        E -= (E - e * math.sin(E) - M) / (1 - e * math.cos(E))
    return E
with open("measures.csv", "w") as out:
    out.write("epoch,theta,rho,sigma_theta,sigma_rho\n")
    for k in range(100):
        t = 1990 + rng.random() * 2 * P
        E = anomaly(t)
        x = A * (math.cos(E) - e) + F * math.sqrt(1 - e * e) * math.sin(E)
        y = B * (math.cos(E) - e) + G * math.sqrt(1 - e * e) * math.sin(E)
        out.write("%.6f,%.4f,%.5f,1.0,0.015\n" % (t, (math.degrees(math.atan2(y, x)) + rng.gauss(0, 1)) % 360,
                                                 math.hypot(x, y) + rng.gauss(0, 0.015)))
with open("velocities.csv", "w") as out:
    out.write("epoch,rv,rv_err,component,instrument\n")
    for k in range(50):
        t = 1995 + rng.random() * 1.5 * P
        E = anomaly(t)
        nu = 2 * math.atan2(math.sqrt(1 + e) * math.sin(E / 2), math.sqrt(1 - e) * math.cos(E / 2))
        s = math.cos(nu + r(w)) + e * math.cos(r(w))
        out.write("%.6f,%.4f,0.3,A,CfA\n" % (t, g - k1 * s + rng.gauss(0, 0.3)))
        out.write("%.6f,%.4f,0.3,B,CfA\n" % (t, g + k2 * s + rng.gauss(0, 0.3)))
PY

nodes=$("$work/bin/vborbit" fit measures.csv --rv velocities.csv --format json |
  python3 -c 'import json, sys; print(json.load(sys.stdin)["nodes"])')
echo "100 measures and 100 velocities, $nodes nodes of the grid, on processor $cpu"
ours=(taskset -c "$cpu" "$work/bin/vborbit" fit measures.csv --rv velocities.csv)
paired_header
if [ -n "$other" ]; then
  compare "fit --rv, 100 + 100" "the other build" "$rounds" -- "${ours[@]}" -- \
    taskset -c "$cpu" "$work/other/vborbit" fit measures.csv --rv velocities.csv
elif /usr/bin/python3 -c 'import scipy' 2>/dev/null; then
  compare "fit --rv, 100 + 100" "SciPy from the truth" "$rounds" -- "${ours[@]}" -- \
    taskset -c "$cpu" /usr/bin/python3 "$here/peers/fit_rv_scipy.py" measures.csv velocities.csv "$truth"
else
  compare "fit --rv, 100 + 100" "itself" "$rounds" -- "${ours[@]}" -- "${ours[@]}"
fi
