#!/bin/sh
# A build on a machine without the libraries that only part of the suite
# needs: configure says in one line what it left out and which Debian
# package brings it, and builds the rest, which runs.
#   tests/optional_libraries.sh SOURCE_DIR WORK_DIR CXX_COMPILER
set -eu
source=$1 work=$2 compiler=$3
rm -rf "$work"
mkdir -p "$work"

fail() { echo "optional_libraries: $*" >&2; exit 1; }
says() { grep -qF -- "$2" "$1" || fail "configure did not say: $2"; }

# cairo and Eigen missing (pkg-config finds nothing): everything, vborbit
# without its pictures and its fit.
PKG_CONFIG_LIBDIR= cmake -S "$source" -B "$work/a" -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_DISABLE_FIND_PACKAGE_Eigen3=ON \
  >"$work/a.log" 2>&1 || { cat "$work/a.log"; fail "configure stopped"; }
says "$work/a.log" "cairo not found: vborbit draws no pictures (Debian: libcairo2-dev and pkg-config)"
says "$work/a.log" "Eigen not found: vborbit fits no orbits (Debian: libeigen3-dev)"
says "$work/a.log" "The tests left out: they need CLI11, nlohmann-json, ERFA and cairo as well"
cmake --build "$work/a" -j4 >"$work/a-build.log" 2>&1 || { tail -40 "$work/a-build.log"; fail "the build failed"; }
(cd "$work/a" && ./vbephem ADS5423 2020 2021 1) | grep -q "5423" || fail "vbephem did not find Sirius in the sample"
"$work/a/vbcatalog" --help | grep -q "Usage: vbcatalog" || fail "vbcatalog does not run"
(cd "$work/a" && ./vborbit ephem ADS5423 --at 2026 --format csv) | grep -q "^2026," || fail "vborbit does not run"
status=0
(cd "$work/a" && ./vborbit plot ADS5423 2>"$work/a-plot.err") || status=$?
[ "$status" = 2 ] && grep -qF "vborbit-plot, which draws vborbit's pictures, is not installed (looked for at " "$work/a-plot.err" ||
  fail "vborbit plot without cairo: $status"
status=0
(cd "$work/a" && ./vborbit fit "$source/data/sirius-measures.csv" 2>"$work/a-fit.err") || status=$?
[ "$status" = 2 ] && grep -qF "built without Eigen (Debian: libeigen3-dev)" "$work/a-fit.err" ||
  fail "vborbit fit without Eigen: $status"

# ERFA missing: vbephem, vbcatalog and the sample, no vborbit.
cmake -S "$source" -B "$work/c" -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_DISABLE_FIND_PACKAGE_ERFA=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  >"$work/c.log" 2>&1 || { cat "$work/c.log"; fail "configure stopped"; }
says "$work/c.log" "ERFA not found: vborbit left out (Debian: liberfa-dev)"
cmake --build "$work/c" -j4 >"$work/c-build.log" 2>&1 || { tail -40 "$work/c-build.log"; fail "the build failed"; }
(cd "$work/c" && ./vbephem ADS5423 2020 2021 1) | grep -q "5423" || fail "vbephem did not find Sirius without ERFA"
"$work/c/vbcatalog" --help | grep -q "Usage: vbcatalog" || fail "vbcatalog does not run without ERFA"
[ ! -e "$work/c/vborbit" ] || fail "vborbit was built without ERFA"

# CLI11, nlohmann-json and cairo missing, and GoogleTest and pybind11:
# vbephem alone, from its elements.
PKG_CONFIG_LIBDIR= cmake -S "$source" -B "$work/b" -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_DISABLE_FIND_PACKAGE_CLI11=ON -DCMAKE_DISABLE_FIND_PACKAGE_nlohmann_json=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_pybind11=ON \
  >"$work/b.log" 2>&1 || { cat "$work/b.log"; fail "configure stopped"; }
says "$work/b.log" "CLI11 not found: vborbit, vbcatalog and the sample catalogue left out (Debian: libcli11-dev)"
says "$work/b.log" "GoogleTest not found: the tests left out (Debian: libgtest-dev)"
says "$work/b.log" "Python's headers or pybind11 not found: the Python module left out (Debian: python3-dev and pybind11-dev)"
[ ! -e "$work/b/python" ] || fail "the Python module was built without pybind11"
cmake --build "$work/b" -j4 >"$work/b-build.log" 2>&1 || { tail -40 "$work/b-build.log"; fail "the build failed"; }
"$work/b/vbephem" 10 2000 0.5 1 30 40 50 2000 2001 1 | grep -q "2001.000" || fail "vbephem does not run"
rm -rf "$work"
