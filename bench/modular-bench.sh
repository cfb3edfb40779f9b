#!/usr/bin/env bash
# Times the flow solver to convergence on the straight channel of the flow
# bench (about 100 000 cells: 250 x 40 columns of 10 layers), by the
# three-dimensional solver and by the modular solver (F 328 1), each in 1 and
# 4 thread parts (F 206, with as many threads), and prints for each run the
# outer iterations, seconds and seconds per iteration.
#   bench/modular-bench.sh [NI NJ NK]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
ni=${1:-250}
nj=${2:-40}
nk=${3:-10}
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELM_BUILD_BENCH=ON -DQUELM_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target channel_bench >/dev/null
cells=$((ni * nj * nk))
coarse=$((2 * ni * nj))
for modular in 0 1; do
  for parts in 1 4; do
    run="$root/build/modular-bench/${ni}x${nj}x${nk}-modular-$modular-parts-$parts"
    rm -rf "$run"
    "$root/scripts/make-channel.py" "$run" "$((2 * ni))" "$nj" 1 "$ni" "$nj" "$nk" "$nj" \
      "K 1 40000 50000" "K 4 1 1 1 20 1 1" "F 206 $parts" "F 2 UW" "F 328 $modular" \
      "F 65 $((cells + coarse + 1000)) $((3 * cells + 10 * cells / nk + 10000)) $((2 * cells + 10000)) 10000 1000"
    (cd "$run" && OMP_NUM_THREADS=$parts "$build/bench/channel_bench" > bench.out)
    if ! grep -q "Solution converged" "$run/rezizo.mpi1"; then
      echo "modular bench: F 328 $modular in $parts parts did not converge; see $run/rezizo.mpi1" >&2
      exit 1
    fi
    iterations=$(sed -n 's/.*outer iterations \([0-9]*\).*/\1/p' "$run/bench.out")
    seconds=$(sed -n 's/.*seconds \([0-9.]*\) .*/\1/p' "$run/bench.out")
    perIteration=$(sed -n 's/.*seconds per iteration \([0-9.]*\).*/\1/p' "$run/bench.out")
    label=$([ "$modular" = 1 ] && echo "modular (F 328 1)" || echo "watersolve      ")
    echo "$label  $parts parts: outer iterations $iterations  seconds $seconds  seconds per iteration $perIteration"
  done
done
