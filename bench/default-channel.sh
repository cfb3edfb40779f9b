#!/usr/bin/env bash
# The straight channel with every solver setting at its default: 100 m x
# 10 m x 1 m over a flat bed, 10 m3/s, Strickler 40 (W 1 40 1 1), 60 x 8
# columns of 13 layers (6 240 cells), standard k-epsilon, the default
# relaxation, sweeps and linear solvers and the program's own start field,
# one thread. Prints the outer iterations to convergence and the processor
# seconds; fails (exit 1) when the run does not converge or takes more than
# CEILING outer iterations.
#   bench/default-channel.sh [CEILING]     (default 4 700)
# The default ceiling is this build's count (4 570) and a margin of about
# 3 %. The engine is build/release/engined2 (ENGINE= another); the run goes
# to build/default-channel. K 1 is 6000, so that a count beyond the 4000 of
# the recommended lines is still measured.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
engine=${ENGINE:-$root/build/release/engined2}
ceiling=${1:-4700}
run="$root/build/default-channel"
rm -rf "$run"
"$root/scripts/make-channel.py" "$run" 100 10 1 60 8 13 10 "W 1 40 1 1" "K 1 6000 50000" "F 2 UW" >/dev/null
(cd "$run" && OMP_NUM_THREADS=1 OMP_WAIT_POLICY=passive /usr/bin/time -f "%U" -o cpu "$engine" >out 2>&1)
log="$run/rezizo.mpi1"
iterations=$(sed -n 's/^Flow computation ended at iteration \([0-9]*\).*/\1/p' "$log" | tail -n 1)
echo "6240 cells, default settings: ${iterations:-?} outer iterations (at most $ceiling), $(tail -n 1 "$run/cpu") processor s"
if ! grep -q "Solution converged" "$log"; then
  echo "default-channel: the run did not converge; see $log" >&2
  exit 1
fi
if [ "$iterations" -gt "$ceiling" ]; then
  echo "default-channel: $iterations outer iterations, more than $ceiling" >&2
  exit 1
fi
