#!/usr/bin/env bash
# The start of vborbit against a C hello world linked dynamically, as a C
# program is by default (bench/peers/hello.c), in paired runs
# (bench/paired.sh, three pairings): find and ephem of one star as the
# command line names it alone, the same with an option, and --version; and
# the same hello linked statically, the floor of a static program. The
# programs are installed first (cmake --install into a prefix of the
# script's own), so that vborbit finds its sample catalogue as an installed
# one does, and run from there, not copied again: a copy cp has just made
# starts some 8 % faster while its pages stay cached as cp wrote them,
# which the same copy read back from the disk, as an installed program is
# after a restart, does not. Then what each run costs besides its time: the
# minor page faults (/usr/bin/time) and, where valgrind is installed, the
# instructions (callgrind), the hello's first.
#
#   bench/startup.sh [BUILD_DIR [ROUNDS]]
#
# ROUNDS (default 300) runs of each command a pairing. Needs bash 5 and
# cmake; /usr/bin/time (Debian: time) and valgrind for the last table.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/paired.sh"
build=$(realpath "${1:-build}")
rounds=${2:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
copy_programs "$work/bin" "$build/bench/peers/peer_hello"
vborbit="$work/prefix/bin/vborbit"
hello="$work/bin/peer_hello"
cd "$work"

runs=('find|70 Oph' 'ephem|70 Oph' 'find|70 Oph|--format|csv' 'ephem|70 Oph|--format|csv' '--version')
paired_header
for run in "${runs[@]}"; do
  IFS='|' read -r -a args <<<"$run"
  compare "vborbit ${args[*]}" "C hello (dynamic)" "$rounds" -- "$vborbit" "${args[@]}" -- "$hello"
done
# The floor of a statically linked program's start, for scale.
if [ -x "$build/bench/peers/peer_hello_static" ]; then
  copy_programs "$work/bin" "$build/bench/peers/peer_hello_static"
  compare "C hello (static)" "C hello (dynamic)" "$rounds" -- "$work/bin/peer_hello_static" -- "$hello"
fi

echo
printf '%-34s %12s %14s\n' "run" "minor faults" "instructions"
cost() {
  local what=$1
  shift
  local faults=n/a instructions=n/a
  if [ -x /usr/bin/time ]; then
    /usr/bin/time -f %R -o faults "$@" >/dev/null 2>&1 || true
    faults=$(cat faults)
  fi
  if command -v valgrind >/dev/null; then
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>calls >/dev/null || true
    instructions=$(sed -nE 's/.*Collected : ([0-9]+).*/\1/p' calls)
  fi
  printf '%-34s %12s %14s\n' "$what" "$faults" "$instructions"
}
cost "C hello (dynamic)" "$hello"
for run in "${runs[@]}"; do
  IFS='|' read -r -a args <<<"$run"
  cost "vborbit ${args[*]}" "$vborbit" "${args[@]}"
done
