#!/usr/bin/env bash
# The option sweep (bench/option-sweep.py): every value of the data sets of
# docs/reference.md on a small case where it applies (a straight channel,
# the same channel as a chain of two processes against one, a flood wave
# also continued from its half-time results, a sediment run of one and of
# two sizes), each held against the invariants measured from the files it
# wrote. Builds engined2 in build/release unless QUELM_BUILD names a build
# that has it, runs 2 cases at once with one thread each (a chain's two
# processes through mpiexec.mpich), and writes its table into
# docs/validation.md. Arguments go to the script, for instance
#   bench/option-sweep.sh --only='^F 3[67]$'    (two data sets)
#   bench/option-sweep.sh --cases='^chain$'     (one case)
#   bench/option-sweep.sh --sample=10           (every tenth run)
# The runs whose invariants fail are kept under build/option-sweep.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QUELM_BUILD:-$root/build/release}
if [ -z "${QUELM_BUILD:-}" ]; then
  "$root/scripts/build.sh" Release engined2 >/dev/null
fi
export OMP_NUM_THREADS=1 OMP_WAIT_POLICY=passive MPIR_CVAR_POLLS_BEFORE_YIELD=1
exec python3 "$root/bench/option-sweep.py" --engine="$build/engined2" --jobs=2 --table=default "$@"
