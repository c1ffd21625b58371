# Paired runs, sourced by the comparisons in bench/: each round runs our
# command and the peer one after the other (taking turns at going first);
# a pairing is a number of rounds, and every comparison is three pairings.
# The table gives the medians of each command's times and, per pairing, the
# median of its rounds' ratios: the median of the three and their spread.
# The machine may be shared, so only the ratios count. Needs bash 5 (its
# microsecond clock).

# Microseconds one run of the command takes, its output thrown away.
run_time() {
  local start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1
  local end=$EPOCHREALTIME
  echo $(( ${end/./} - ${start/./} ))
}

# Copies into DIR of the programs to time, as an install makes them: a
# program the linker has just written can take up to 15 % longer to start
# while its pages stay cached as the linker wrote them (measured: a static
# vborbit 1.17 times its own copy, vbephem 1.12), which says nothing of
# the program.
copy_programs() {
  local dir=$1
  shift
  mkdir -p "$dir"
  cp "$@" "$dir/"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

paired_header() {
  printf '%-34s %12s %-24s %12s %7s  %s\n' "work" "ours" "against" "peer" "ratio" "three pairings"
}

# compare WHAT PEER ROUNDS -- OUR_COMMAND... -- PEER_COMMAND...
compare() {
  local what=$1 peer=$2 rounds=$3
  shift 4
  local ours=() theirs=()
  while [ "$1" != "--" ]; do ours+=("$1"); shift; done
  shift
  theirs=("$@")
  local work
  work=$(mktemp -d)
  local pairing k a b
  for pairing in 1 2 3; do
    : >"$work/r"
    for ((k = 0; k < rounds; k++)); do
      if ((k % 2 == 0)); then
        a=$(run_time "${ours[@]}"); b=$(run_time "${theirs[@]}")
      else
        b=$(run_time "${theirs[@]}"); a=$(run_time "${ours[@]}")
      fi
      echo "$a" >>"$work/a"; echo "$b" >>"$work/b"
      awk -v a="$a" -v b="$b" 'BEGIN { print a / b }' >>"$work/r"
    done
    median <"$work/r" >>"$work/pairings"
  done
  printf '%-34s %12s %-24s %12s %7.3f  %s\n' "$what" \
    "$(median <"$work/a" | awk '{ printf "%.3f ms", $1 / 1000 }')" "$peer" \
    "$(median <"$work/b" | awk '{ printf "%.3f ms", $1 / 1000 }')" "$(median <"$work/pairings")" \
    "$(sort -g "$work/pairings" | awk '{ printf "%s%.3f", (NR > 1 ? " " : ""), $1 }')"
  rm -rf "$work"
}

# A python3 that imports numpy: $PYTHON, else python3 on the PATH, else
# /usr/bin/python3; empty when none does.
python_with_numpy() {
  local p
  for p in ${PYTHON:-} python3 /usr/bin/python3; do
    if command -v "$p" >/dev/null && "$p" -c 'import numpy' 2>/dev/null; then echo "$p"; return; fi
  done
}
