#!/usr/bin/env bash
# The time of vborbit sample for 10^4 effective samples of 20 measures over
# 0.3 of a revolution (P 31 y, sigma_theta 1.7 deg, sigma_rho 0.03"), on
# four processors (taskset), in paired runs (bench/paired.sh) against the
# numpy importance sampler of bench/peers/sample_numpy.py on the same
# measures, priors, target and processors. Both end at 10^4 effective
# samples, so the ratio of the times is that of the effective samples a
# second. Then each one's summary, to compare medians and widths.
#
#   bench/sample_speed.sh [BUILD_DIR [ROUNDS [CPUS]]]
#
# ROUNDS (default 3) runs of each command a pairing, on processors CPUS
# (default 0-3). Needs bash 5, taskset and python3-numpy.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/paired.sh"
build=$(realpath "${1:-build}")
rounds=${2:-3}
cpus=${3:-0-3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy_programs "$work/bin" "$build/vborbit"
cd "$work"
/usr/bin/python3 - >arc.csv <<'PY'
import math, random
P, T, e, a, i, n, w = 31, 2000, 0.4, 1.0, 60, 100, 50
r = math.radians
A = a * (math.cos(r(w)) * math.cos(r(n)) - math.sin(r(w)) * math.sin(r(n)) * math.cos(r(i)))
B = a * (math.cos(r(w)) * math.sin(r(n)) + math.sin(r(w)) * math.cos(r(n)) * math.cos(r(i)))
F = a * (-math.sin(r(w)) * math.cos(r(n)) - math.cos(r(w)) * math.sin(r(n)) * math.cos(r(i)))
G = a * (-math.sin(r(w)) * math.sin(r(n)) + math.cos(r(w)) * math.cos(r(n)) * math.cos(r(i)))
random.seed(1)
print("epoch,theta,rho,sigma_theta,sigma_rho")
for k in range(20):
    t = T + 0.3 * P * k / 19
    M = (2 * math.pi * (t - T) / P) % (2 * math.pi)
    E = math.pi
    for _ in range(60):
        E -= (E - e * math.sin(E) - M) / (1 - e * math.cos(E))
    X, Y = math.cos(E) - e, math.sqrt(1 - e * e) * math.sin(E)
    x, y = A * X + F * Y, B * X + G * Y
    print("%.4f,%.3f,%.4f,1.7,0.03" % (t, (math.degrees(math.atan2(y, x)) + random.gauss(0, 1.7)) % 360,
                                         math.hypot(x, y) + random.gauss(0, 0.03)))
PY
ours=(taskset -c "$cpus" bin/vborbit sample arc.csv --samples 10000 --threads 4 --method thiele-innes -o s.csv)
peer=(taskset -c "$cpus" /usr/bin/python3 "$here/peers/sample_numpy.py" arc.csv 10000 4)
paired_header
compare "10^4 effective samples, 0.3 revolution" "numpy" "$rounds" -- "${ours[@]}" -- "${peer[@]}"
echo
"${ours[@]}"
echo
"${peer[@]}"
