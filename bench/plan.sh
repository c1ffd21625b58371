#!/usr/bin/env bash
# vborbit plan for one night, in paired runs (bench/paired.sh): the whole
# converted orbits file (2,077 orbits), and a table of 65,535 orbits made
# from it by repeating its records (each copy a pair of its own, its NAME
# numbered) through vbcatalog's CSV input; each against vborbit find of a
# star the table does not hold, which reads every record and so is the
# floor of reading the table. The table gives the medians of each
# command's times and the median of the three pairings' ratios with their
# spread; then each plan's own medians, one a pairing, and the spread of
# all its runs (least and greatest).
#
#   bench/plan.sh [BUILD_DIR [ORBITS_FILE [ROUNDS]]]
#
# Needs bash 5 and Debian's python3-dbfread (to write the table out as CSV).
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/paired.sh"
build=$(realpath "${1:-build}")
orbits=$(realpath "${2:-$here/../../shared/data/orb6/orb6orbits.txt}")
rounds=${3:-30}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy_programs "$work/bin" "$build/vborbit" "$build/vbcatalog"
vborbit="$work/bin/vborbit"
cd "$work"

"$work/bin/vbcatalog" --names none "$orbits" orb6.dbf >/dev/null 2>&1
# The table written out as CSV (ALPHA and DELTA in degrees, as the CSV
# input takes them) and repeated to 65,535 records.
/usr/bin/python3 - orb6.dbf repeated.csv 65535 <<'PY'
import csv, sys
from dbfread import DBF
# The stored texts, as the table holds them (raw), blanks around them cut.
table = DBF(sys.argv[1], raw=True)
names = table.field_names
rows = [{n: v.decode("latin-1").strip() for n, v in r.items()} for r in table]
with open(sys.argv[2], "w", newline="") as out:
    w = csv.writer(out)
    w.writerow(names)
    for k in range(int(sys.argv[3])):
        r = dict(rows[k % len(rows)])
        copy = k // len(rows)
        if copy:
            r["NAME"] = f"{r['NAME']} {copy}"
        for f in ("ALPHA", "DELTA"):
            r[f] = repr(float(r[f]) / 1000)
        w.writerow([r[n] for n in names])
PY
"$work/bin/vbcatalog" --names none --format csv repeated.csv repeated.dbf >/dev/null 2>&1

site=49.91,14.78,500
night=2026-12-25
echo "vborbit plan --site $site --night $night, $rounds rounds a pairing"
paired_header
for table in orb6.dbf repeated.dbf; do
  records=$("$vborbit" plan --catalogue "$table" --site "$site" --night "$night" --format json --all-orbits |
            /usr/bin/python3 -c 'import json,sys; print(json.load(sys.stdin)["orbits_read"])')
  compare "plan, $records orbits" "find, the same table" "$rounds" -- \
    "$vborbit" plan --catalogue "$table" --site "$site" --night "$night" -- "$vborbit" find "NOSUCH 1" --catalogue "$table"
done
for table in orb6.dbf repeated.dbf; do
  : >all
  medians=()
  for pairing in 1 2 3; do
    : >times
    for ((k = 0; k < rounds; k++)); do run_time "$vborbit" plan --catalogue "$table" --site "$site" --night "$night" >>times; done
    cat times >>all
    medians+=("$(median <times | awk '{ printf "%.2f", $1 / 1000 }')")
  done
  printf '%-34s medians %s ms; least %s ms, greatest %s ms\n' "plan, $table" "${medians[*]}" \
    "$(sort -g all | head -1 | awk '{ printf "%.2f", $1 / 1000 }')" "$(sort -g all | tail -1 | awk '{ printf "%.2f", $1 / 1000 }')"
done
