#!/usr/bin/env bash
# vbephem against its peers in bench/peers, in paired runs: each round runs
# vbephem and the peer one after the other (taking turns at going first), and
# the table shows the median of each and the median of the rounds' ratios.
# The machine may be shared, so only the ratios count.
#
#   bench/compare_peers.sh [BUILD_DIR [ROUNDS_SHORT [ROUNDS_LONG]]]
#
# Needs bash 5 (its microsecond clock) and nothing else; the numpy peer runs
# where python3 (or $PYTHON) imports numpy (Debian: python3-numpy).
set -euo pipefail
build=$(realpath "${1:-build}")
short_rounds=${2:-300}
long_rounds=${3:-5}
vbephem="$build/vbephem"
peers="$build/bench/peers"
numpy_script="$(dirname "$(realpath "$0")")/peers/ephemeris_numpy.py"
python=${PYTHON:-python3}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/dblstars.dbf" "$work/"
cd "$work"

# Microseconds one run of the command takes, its output thrown away.
run_time() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null
  local end=$EPOCHREALTIME
  echo $(( ${end/./} - ${start/./} ))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# compare WHAT PEER ROUNDS -- VBEPHEM_COMMAND... -- PEER_COMMAND...
compare() {
  local what=$1 peer=$2 rounds=$3
  shift 4
  local ours=() theirs=()
  while [ "$1" != "--" ]; do ours+=("$1"); shift; done
  shift
  theirs=("$@")
  : >"$work/a"; : >"$work/b"; : >"$work/r"
  local k a b
  for ((k = 0; k < rounds; k++)); do
    if ((k % 2 == 0)); then
      a=$(run_time "${ours[@]}"); b=$(run_time "${theirs[@]}")
    else
      b=$(run_time "${theirs[@]}"); a=$(run_time "${ours[@]}")
    fi
    echo "$a" >>"$work/a"; echo "$b" >>"$work/b"
    awk -v a="$a" -v b="$b" 'BEGIN { print a / b }' >>"$work/r"
  done
  printf '%-34s %12s %-22s %12s %7.3f\n' "$what" \
    "$(median <"$work/a" | awk '{ printf "%.3f ms", $1 / 1000 }')" "$peer" \
    "$(median <"$work/b" | awk '{ printf "%.3f ms", $1 / 1000 }')" "$(median <"$work/r")"
}

elements=(10 2000 0.5 1 30 40 50)
printf '%-34s %12s %-22s %12s %7s\n' "work" "vbephem" "against" "peer" "ratio"
compare "ADS5423 2020 2030 1" "C hello (dynamic)" "$short_rounds" -- \
  "$vbephem" ADS5423 2020 2030 1 -- "$peers/peer_hello"
have_numpy=0
"$python" -c 'import numpy' 2>/dev/null && have_numpy=1
for e in 0.5 0.9; do
  elements[2]=$e
  interval=(1900 2099.9999 0.0002)  # 10^6 epochs
  compare "10^6 lines, e = $e" "C double loop" "$long_rounds" -- \
    "$vbephem" "${elements[@]}" "${interval[@]}" -- "$peers/peer_ephemeris_loop" "${elements[@]}" "${interval[@]}"
  if ((have_numpy)); then
    compare "10^6 lines, e = $e" "numpy" "$long_rounds" -- \
      "$vbephem" "${elements[@]}" "${interval[@]}" -- "$python" "$numpy_script" "${elements[@]}" "${interval[@]}"
  fi
done
((have_numpy)) || echo "(no numpy for $python: the numpy peer was left out)"
