#!/usr/bin/env bash
# Whether two vbephem binaries (say the last release's and a faster build)
# print the same bytes: 10^6-epoch runs at eccentricities from 0 to 0.999999
# over orbits of several orientations, each output compared with cmp.
#
#   bench/same_output.sh OLD_VBEPHEM NEW_VBEPHEM
set -euo pipefail
old=$(realpath "$1")
new=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
differ=0 runs=0
for e in 0 0.1 0.3 0.5 0.7 0.9 0.95 0.99 0.999 0.999999; do
  for orientation in "30 40 50" "90 0 270" "0 360 0" "147.3 211.9 333.3"; do
    read -r i node omega <<<"$orientation"
    args=(37.7 1987.3 "$e" 2.5 "$i" "$node" "$omega" 1900 2099.9999 0.0002)
    "$old" "${args[@]}" >old.txt
    "$new" "${args[@]}" >new.txt
    runs=$((runs + 1))
    cmp -s old.txt new.txt || { echo "differ: ${args[*]}"; differ=$((differ + 1)); }
  done
done
echo "$runs runs of 10^6 epochs, $differ with differing output"
[ "$differ" -eq 0 ]
