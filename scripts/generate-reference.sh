#!/bin/sh
# Rewrites the entries of docs/reference.md that come from the value table
# (control/value_table_*.cpp), with the reference_rows tool of a build.
# Usage: scripts/generate-reference.sh BUILD_DIR   (e.g. build/release)
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: scripts/generate-reference.sh BUILD_DIR}
cmake --build "$build" --target reference_rows
"$build/tests/reference_rows" --write "$root/docs/reference.md"
