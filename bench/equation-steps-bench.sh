#!/usr/bin/env bash
# Times one inner iteration of the solver variants' equation steps on a
# straight channel of about 100 000 cells (500 m x 40 m x 1 m, 250 x 40
# columns of 10 layers, 1 m3/s per metre of width) in 1 and 4 thread parts
# and prints the seconds of each step and the speed-up.
#   bench/equation-steps-bench.sh [NI NJ NK]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
ni=${1:-250}
nj=${2:-40}
nk=${3:-10}
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELM_BUILD_BENCH=ON -DQUELM_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target equation_steps_bench >/dev/null
cells=$((ni * nj * nk))
run="$root/build/equation-steps-bench/${ni}x${nj}x${nk}"
rm -rf "$run"
"$root/scripts/make-channel.py" "$run" "$((2 * ni))" "$nj" 1 "$ni" "$nj" "$nk" "$nj" \
  "F 2 U" "F 206 4" \
  "F 65 $((cells + 1000)) $((3 * cells + 10 * cells / nk + 10000)) $((2 * cells + 10000)) 10000 1000"
(cd "$run" && "$build/bench/equation_steps_bench")
