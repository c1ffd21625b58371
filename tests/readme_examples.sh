#!/bin/sh
# The README's examples as a user runs them: its working folder made in a
# fresh home, the blocks marked "<!-- example: setup -->" run first, then
# those marked with the kind asked for (sample: on the bundled sample;
# orbits: with the Sixth Catalog's orbits file, copied into the working
# folder), each block as written, in one shell that stops at the first
# command that fails. Without the orbits file the orbits examples are
# skipped (77), unless VBEPHEM_REQUIRE_ORB6 is set.
#   readme_examples.sh sample|orbits SOURCE_DIR BUILD_DIR [ORBITS_FILE]
set -eu
kind=$1 source=$2 build=$3 orbits=${4:-}
if [ "$kind" = orbits ] && [ ! -f "$orbits" ]; then
  echo "no orbits file at $orbits: the README's examples with it are left out"
  [ -n "${VBEPHEM_REQUIRE_ORB6:-}" ] && exit 1
  exit 77
fi
fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
# A checkout as the README's commands leave it: the source with its build
# folder inside.
mkdir "$fresh/home" "$fresh/checkout"
ln -s "$build" "$fresh/checkout/build"
ln -s "$source/data" "$fresh/checkout/data"

# The code blocks that follow a marker of the kind, as they stand.
blocks() {
  awk -v kind="$1" '
    /^<!-- example: / { want = ($3 == kind); next }
    /^```/ { if (open) { open = 0; inside = 0; want = 0 } else { open = 1; inside = want }; next }
    inside' "$source/README.md"
}
setup=$(blocks setup)
examples=$(blocks "$kind")
[ -n "$setup" ] && [ -n "$examples" ] || { echo "the README marks no $kind examples"; exit 1; }
if [ "$kind" = orbits ]; then
  copy="cp \"$orbits\" orb6orbits.txt"
else
  copy=:
fi
script="set -euo pipefail
cd \"$fresh/checkout\"
$setup
$copy
$examples"
if ! env -u VBORBIT_CATALOGUE -u VBORBIT_SITE HOME="$fresh/home" bash -c "$script" >"$fresh/out" 2>&1; then
  echo "a README example failed; its output:"
  cat "$fresh/out"
  exit 1
fi
# Nothing was written into the checkout.
[ "$(find "$fresh/checkout" -mindepth 1 | wc -l)" -eq 2 ] || { echo "an example wrote into the checkout"; exit 1; }
echo "the README's $kind examples ran as written"
