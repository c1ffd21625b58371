#!/usr/bin/env bash
# Peak memory (maximum resident set size) of vbephem for 10 against 1,000,000
# epochs, and for a lookup in a 10-record against a 65,535-record catalogue;
# and of vbcatalog building a table of 10 against one of 65,535 orbits from
# CSV, where built. Nothing accumulates, so each pair must agree within 1 MB,
# and vbcatalog's 65,535 orbits take at most 16 MiB; the script fails
# otherwise. Usage: bench/peak_memory.sh [BUILD_DIR]
set -euo pipefail
build=$(realpath "${1:-build}")
vbephem="$build/vbephem"
writer="$build/bench/vbephem_bench"
if [ ! -x /usr/bin/time ]; then
  echo "peak_memory: /usr/bin/time is missing (Debian package time)"
  case ${VBEPHEM_REQUIRE_TOOLS:-0} in ""|0) exit 77 ;; *) exit 1 ;; esac
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Peak resident set in kB of vbephem run in directory $1 with the rest as parameters.
peak() {
  local dir=$1
  shift
  (cd "$dir" && /usr/bin/time -f %M -o "$work/peak" "$vbephem" "$@" >/dev/null)
  cat "$work/peak"
}

compare() {
  local what=$1 small=$2 large=$3
  printf '%-40s %8s kB %8s kB\n' "$what" "$small" "$large"
  if [ $((large - small)) -gt 1024 ] || [ $((small - large)) -gt 1024 ]; then
    echo "peak_memory: the peaks differ by more than 1 MB"
    failed=1
  fi
}

# A CSV catalogue of $1 orbits.
orbits_csv() {
  awk -v n="$1" 'BEGIN { print "WDS,ADS,NAME,ALPHA,DELTA,PERIOD_Y,PERIAS_T,ECCEN,SEMIAX,INCLIN,NODE,LNGPER";
                         for (k = 1; k <= n; k++)
                           printf "%05d+0000,,BEN %d,%02d%02d%02d.00,+000000.0,%d,2000,0.5,1,30,40,50\n", k % 24000, k,
                                  k % 24, k % 60, int(k / 60) % 60, 10 + k % 90 }'
}

# Peak resident set in kB of vbcatalog building a table of $1 orbits.
catalogue_peak() {
  orbits_csv "$1" >"$work/orbits.csv"
  /usr/bin/time -f %M -o "$work/peak" "$build/vbcatalog" --names none --format csv "$work/orbits.csv" \
    "$work/orbits.dbf" 2>/dev/null
  cat "$work/peak"
}

failed=0
mkdir -p "$work/none" "$work/small" "$work/large"
elements=(10 2000 0.5 1 30 40 50)
compare "10 / 1,000,000 epochs" \
  "$(peak "$work/none" "${elements[@]}" 2000 2009 1)" \
  "$(peak "$work/none" "${elements[@]}" 1900 2099.9999 0.0002)"
"$writer" --write-catalogue 10 "$work/small/dblstars.dbf"
"$writer" --write-catalogue 65535 "$work/large/dblstars.dbf"
compare "10 / 65,535 records, star not found" \
  "$(peak "$work/small" "no such star")" \
  "$(peak "$work/large" "no such star")"
if [ -x "$build/vbcatalog" ]; then
  large=$(catalogue_peak 65535)
  compare "vbcatalog, 10 / 65,535 orbits" "$(catalogue_peak 10)" "$large"
  if [ "$large" -gt 16384 ]; then
    echo "peak_memory: vbcatalog takes more than 16 MiB for 65,535 orbits"
    failed=1
  fi
fi
exit $failed
