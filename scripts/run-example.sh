#!/usr/bin/env bash
# Installs what is missing, builds engined2 and runs the example case in a
# fresh copy under build/example-run, then shows the process log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" Release
run="$root/build/example-run"
rm -rf "$run"
mkdir -p "$run"
cp -r "$root/examples/basic/." "$run/"
cd "$run"
set +e
"$root/build/release/engined2"
code=$?
set -e
echo "== engined2 exit status: $code (1 is a normal end)"
echo "== rezizo.mpi1:"
cat rezizo.mpi1
[ "$code" -eq 1 ]
