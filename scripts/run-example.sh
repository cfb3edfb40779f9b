#!/usr/bin/env bash
# Installs what is missing, builds engined2 and runs an example case (by
# default examples/channel) in a fresh copy under build/example-run, then
# shows the end of the process log and of the residual log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
example=${1:-channel}
"$root/scripts/setup.sh"
# Only the program is built (the library and engined2, not the tests).
"$root/scripts/build.sh" Release engined2
run="$root/build/example-run"
rm -rf "$run"
mkdir -p "$run"
cp -r "$root/examples/$example/." "$run/"
cd "$run"
set +e
"$root/build/release/engined2"
code=$?
set -e
echo "== engined2 exit status: $code (1 is a normal end)"
echo "== rezizo.mpi1 (end):"
tail -n 12 rezizo.mpi1
if [ -f vexlin ]; then
  echo "== vexlin (residual log, end):"
  tail -n 3 vexlin
fi
echo "== files written: $(ls | tr '\n' ' ')"
[ "$code" -eq 1 ]
