#!/usr/bin/env bash
# Runs ctest in a build folder with a temporary folder of its own and checks that the tests
# left nothing in it: scripts/ctest-clean.sh BUILD_FOLDER [ctest options...]
# Every test removes what it makes, also when it fails; whatever remains is listed and fails
# the run, whatever ctest itself said.
set -uo pipefail
dir=${1:?usage: scripts/ctest-clean.sh BUILD_FOLDER [ctest options...]}
shift
# A short name without dots: catalog paths have a length limit and the Select Catalog dialog
# splits a path at its first dot, so tests keep their folders short and dot-free.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/kt-XXXXXX") || exit 1
(cd "$dir" && TMPDIR="$scratch" ctest "$@")
status=$?
left=$(cd "$scratch" && find . -mindepth 1 -maxdepth 2 | sort)
if [ -n "$left" ]; then
  echo "The tests left these in the temporary folder ($scratch):" >&2
  echo "$left" >&2
  status=1
fi
rm -rf "$scratch"
exit "$status"
