#!/usr/bin/env bash
# The time of vborbit fit on one core: 100 measures made from known
# elements, every row with sigma_theta and sigma_rho, a quadrant flip and an
# outlier among them; the grid of about 2 x 10^5 nodes, the refinements and
# the handling of the flip and the outlier, the process pinned to one
# processor with taskset. Then 200 measures over six revolutions alike;
# then the grid's cost per node and measure against its floor, the same
# per-node work as a C loop (bench/peers/grid_floor.c, scalar and
# vectorised), from fits of 1000 and 10000 measures (their whole time over
# nodes x measures: an upper bound of the grid's own). In paired runs (bench/paired.sh) against
# another build's vborbit fit where one is given, else against SciPy's fit
# from the same grid (bench/peers/fit_scipy.py) where a python3 has SciPy,
# else alone against itself; then the medians of each build's times and of
# the three pairings' ratios, and their spread.
#
#   bench/fit_speed.sh [BUILD_DIR [OTHER_BUILD_DIR [ROUNDS [CPU]]]]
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

# COUNT measures of P 30 y, T0 2005, e 0.5, a 1.5", i 60, node 40, omega 120
# over REVOLUTIONS, sigma_theta 1 deg and sigma_rho 0.015", with a quadrant
# flip and an outlier among them.
made() {
  COUNT=$1 REVOLUTIONS=$2 python3 - <<'EOF'
import math, os, random
count, revolutions = int(os.environ["COUNT"]), float(os.environ["REVOLUTIONS"])
P, T, e, a, i, n, w = 30, 2005, 0.5, 1.5, 60, 40, 120
r = math.radians
A = a * (math.cos(r(w)) * math.cos(r(n)) - math.sin(r(w)) * math.sin(r(n)) * math.cos(r(i)))
B = a * (math.cos(r(w)) * math.sin(r(n)) + math.sin(r(w)) * math.cos(r(n)) * math.cos(r(i)))
F = a * (-math.sin(r(w)) * math.cos(r(n)) - math.cos(r(w)) * math.sin(r(n)) * math.cos(r(i)))
G = a * (-math.sin(r(w)) * math.sin(r(n)) + math.cos(r(w)) * math.cos(r(n)) * math.cos(r(i)))
rng = random.Random(1)
print("epoch,theta,rho,sigma_theta,sigma_rho")
for k in range(count):
    t = 1990 + rng.random() * revolutions * P
    M = 2 * math.pi * (t - T) / P % (2 * math.pi)
    E = math.pi
    for _ in range(60):
        E -= (E - e * math.sin(E) - M) / (1 - e * math.cos(E))
    x = A * (math.cos(E) - e) + F * math.sqrt(1 - e * e) * math.sin(E)
    y = B * (math.cos(E) - e) + G * math.sqrt(1 - e * e) * math.sin(E)
    theta = (math.degrees(math.atan2(y, x)) + rng.gauss(0, 1) + (180 if k == 17 else 0)) % 360
    rho = math.hypot(x, y) + rng.gauss(0, 0.015) + (0.2 if k == 42 else 0)
    print("%.6f,%.4f,%.5f,1.0,0.015" % (t, theta, rho))
EOF
}
made 100 2 >measures.csv
made 200 6 >six.csv
made 1000 2 >thousand.csv
made 10000 2 >tenthousand.csv

nodes=$("$work/bin/vborbit" fit measures.csv --format json | python3 -c 'import json, sys; print(json.load(sys.stdin)["nodes"])')
echo "100 measures, $nodes nodes of the grid, on processor $cpu"
ours=(taskset -c "$cpu" "$work/bin/vborbit" fit measures.csv)
paired_header
if [ -n "$other" ]; then
  compare "fit, 100 measures" "the other build" "$rounds" -- "${ours[@]}" -- \
    taskset -c "$cpu" "$work/other/vborbit" fit measures.csv
elif /usr/bin/python3 -c 'import scipy' 2>/dev/null; then
  compare "fit, 100 measures" "SciPy, the same grid" "$rounds" -- "${ours[@]}" -- \
    taskset -c "$cpu" /usr/bin/python3 "$here/peers/fit_scipy.py" measures.csv
else
  compare "fit, 100 measures" "itself" "$rounds" -- "${ours[@]}" -- "${ours[@]}"
fi

ours6=(taskset -c "$cpu" "$work/bin/vborbit" fit six.csv)
if [ -n "$other" ]; then
  compare "fit, 200 measures, 6 revolutions" "the other build" "$rounds" -- "${ours6[@]}" -- \
    taskset -c "$cpu" "$work/other/vborbit" fit six.csv
elif /usr/bin/python3 -c 'import scipy' 2>/dev/null; then
  compare "fit, 200 measures, 6 revolutions" "SciPy, the same grid" "$rounds" -- "${ours6[@]}" -- \
    taskset -c "$cpu" /usr/bin/python3 "$here/peers/fit_scipy.py" six.csv
fi

# The grid's cost per node and measure: the whole fit's time over nodes x
# measures (the median of three runs), beside the floor's.
floor=$(find "$build" -name peer_grid_floor -type f | head -1)
for file in thousand.csv tenthousand.csv; do
  count=$(($(wc -l <"$file") - 1))
  nodes=$("$work/bin/vborbit" fit "$file" --format json | python3 -c 'import json, sys; print(json.load(sys.stdin)["nodes"])')
  times=()
  for _ in 1 2 3; do times+=("$(run_time taskset -c "$cpu" "$work/bin/vborbit" fit "$file")"); done
  median_us=$(printf '%s\n' "${times[@]}" | median)
  awk -v t="$median_us" -v n="$nodes" -v c="$count" \
    'BEGIN { printf "fit of %d measures: %.2f s, %d nodes: %.2f ns per node and measure at most\n", c, t / 1e6, n, 1e3 * t / n / c }'
  if [ -n "$floor" ]; then taskset -c "$cpu" "$floor" "$count" 20000; fi
done
