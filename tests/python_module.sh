#!/bin/sh
# The Python module's tests (python/tests, pytest) against the module as
# built and the programs of the same build, in a folder of their own.
# Skipped (77) where the module was not built or numpy or pytest is
# missing, unless VBEPHEM_REQUIRE_TOOLS is set.
#   tests/python_module.sh SOURCE_DIR BUILD_DIR MODULE_DIR VBORBIT VBCATALOG
set -eu
source=$1 build=$2 module=$3
missing() {
  echo "$1"
  case ${VBEPHEM_REQUIRE_TOOLS:-0} in ''|0) exit 77 ;; *) exit 1 ;; esac
}
[ -n "$module" ] || missing "the Python module was not built: python3-dev and pybind11-dev are not installed"
/usr/bin/python3 -c 'import numpy' 2>/dev/null || missing 'python3-numpy is not installed'
/usr/bin/python3 -c 'import pytest' 2>/dev/null || missing 'python3-pytest is not installed'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
VBORBIT_BINARY=$4 VBCATALOG_BINARY=$5 VBORBIT_SAMPLE_CATALOGUE="$build/dblstars.dbf" VBEPHEM_SOURCE_DIR="$source" \
PYTHONPATH="$module" PYTHONDONTWRITEBYTECODE=1 \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider --basetemp="$work/pytest" "$source/python/tests"
