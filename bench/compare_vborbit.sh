#!/usr/bin/env bash
# vborbit against its peers, in paired runs (bench/paired.sh): its start
# against a C hello world; ephem of 10^6 epochs in each format against
# vbephem's elements form for the same lines (and against numpy, where a
# python3 has it); the scan of a 65,535-record catalogue for a star it does
# not hold against reading the file in 1 MiB blocks, beside the floor of one
# read per record; and the peak memory of resid for 10^6 measures in each
# format, which must stay within 16 MB.
#
#   bench/compare_vborbit.sh [BUILD_DIR [ROUNDS_SHORT [ROUNDS_LONG]]]
#
# Needs bash 5 and /usr/bin/time (Debian: time) for the peak memory.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/paired.sh"
build=$(realpath "${1:-build}")
short_rounds=${2:-300}
long_rounds=${3:-5}
python=$(python_with_numpy)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy_programs "$work/bin" "$build/vborbit" "$build/vbephem" "$build/vbcatalog" "$build"/bench/peers/peer_*
vborbit="$work/bin/vborbit"
peers="$work/bin"
cp "$build/dblstars.dbf" "$work/"
cd "$work"

paired_header
for args in 'find|70 Oph' 'ephem|70 Oph' '--version'; do
  IFS='|' read -r -a a <<<"$args"
  compare "vborbit ${a[*]}" "C hello (dynamic)" "$short_rounds" -- "$vborbit" "${a[@]}" -- "$peers/peer_hello"
done

elements=(50.09 1994.543 0.5923 7.5 136.53 44.57 147.27)
joined=$(IFS=,; echo "${elements[*]}")
interval=(1900 2099.9999 0.0002)  # 10^6 epochs
for format in text csv json; do
  compare "ephem 10^6, $format" "vbephem elements form" "$long_rounds" -- \
    "$vborbit" ephem --elements "$joined" --from "${interval[0]}" --to "${interval[1]}" --step "${interval[2]}" \
    --format "$format" -- "$work/bin/vbephem" "${elements[@]}" "${interval[@]}"
done
if [ -n "$python" ]; then
  compare "ephem 10^6, csv" "numpy" "$long_rounds" -- \
    "$vborbit" ephem --elements "$joined" --from "${interval[0]}" --to "${interval[1]}" --step "${interval[2]}" \
    --format csv -- "$python" "$here/peers/ephemeris_numpy.py" "${elements[@]}" "${interval[@]}"
else
  echo "(no python3 with numpy: the numpy peer was left out)"
fi

# A catalogue of 65,535 orbits, none of them the star looked for.
awk 'BEGIN { print "WDS,ADS,NAME,ALPHA,DELTA,PERIOD_Y,PERIAS_T,ECCEN,SEMIAX,INCLIN,NODE,LNGPER";
             for (n = 1; n <= 65535; n++)
               printf "%05d+0000,,BEN %d,%02d%02d%02d.00,+000000.0,%d,2000,0.5,1,30,40,50\n", n % 24000, n, n % 24, n % 60,
                      int(n / 60) % 60, 10 + n % 90 }' \
  >scan.csv
"$work/bin/vbcatalog" --names none --format csv scan.csv scan.dbf 2>/dev/null
for query in "NOSUCH 1" "ADS 99999"; do
  compare "find $query, 65,535 records" "1 MiB blocks" 30 -- \
    "$vborbit" find "$query" --catalogue scan.dbf -- "$peers/peer_read_in_blocks" scan.dbf
done
compare "one read per record" "1 MiB blocks" 30 -- \
  "$peers/peer_read_each_record" scan.dbf -- "$peers/peer_read_in_blocks" scan.dbf

if [ -x /usr/bin/time ]; then
  awk 'BEGIN { print "epoch,theta,rho"; for (k = 0; k < 1000000; k++) printf "%.4f,%.1f,%.3f\n", 1900 + k * 0.0002, k % 360, 1 + k % 5 }' \
    >measures.csv
  for format in text csv json; do
    /usr/bin/time -f %M -o peak "$vborbit" resid "70 Oph" measures.csv --format "$format" >/dev/null 2>&1 || true
    kb=$(cat peak)
    printf '%-34s %9s kB %s\n' "resid 10^6 measures, $format" "$kb" "$( ((kb <= 16384)) && echo "(within 16 MB)" || echo "(MORE THAN 16 MB)")"
  done
else
  echo "(no /usr/bin/time: the peak memory of resid was left out)"
fi
