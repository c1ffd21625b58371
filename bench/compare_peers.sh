#!/usr/bin/env bash
# vbephem against its peers in bench/peers, in paired runs (bench/paired.sh):
# a C hello world for the start, a plain C loop and numpy for 10^6 lines.
#
#   bench/compare_peers.sh [BUILD_DIR [ROUNDS_SHORT [ROUNDS_LONG]]]
#
# Each comparison is three pairings of the given rounds.
# Needs bash 5 and nothing else; the numpy peer runs where a python3 imports
# numpy (Debian: python3-numpy), and the table says when none does.
set -euo pipefail
source "$(dirname "$(realpath "$0")")/paired.sh"
build=$(realpath "${1:-build}")
short_rounds=${2:-300}
long_rounds=${3:-5}
numpy_script="$(dirname "$(realpath "$0")")/peers/ephemeris_numpy.py"
python=$(python_with_numpy)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy_programs "$work/bin" "$build/vbephem" "$build"/bench/peers/peer_*
vbephem="$work/bin/vbephem"
peers="$work/bin"
cp "$build/dblstars.dbf" "$work/"
cd "$work"

elements=(10 2000 0.5 1 30 40 50)
paired_header
compare "ADS5423 2020 2030 1" "C hello (dynamic)" "$short_rounds" -- \
  "$vbephem" ADS5423 2020 2030 1 -- "$peers/peer_hello"
have_numpy=0
[ -n "$python" ] && have_numpy=1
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
((have_numpy)) || echo "(no python3 with numpy: the numpy peer was left out)"
