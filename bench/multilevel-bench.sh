#!/usr/bin/env bash
# Times the flow solver to convergence on the straight channel of the flow
# bench (about 100 000 cells: 250 x 40 columns of 10 layers) with one level
# (F 152 0) and with the multi-level solution on 2 and 3 levels (F 152 2,
# 3), and prints for each the outer iterations of all levels together,
# seconds and the speed-up over one level.
#   bench/multilevel-bench.sh [NI NJ NK [F206-PARTS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
ni=${1:-250}
nj=${2:-40}
nk=${3:-10}
parts=${4:-0}
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELM_BUILD_BENCH=ON -DQUELM_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target channel_bench >/dev/null
# Capacities for the grid and its levels (about 4/3 of a cell per column).
cells=$((ni * nj * nk))
coarse=$((2 * ni * nj))
plain=""
for levels in 0 2 3; do
  run="$root/build/multilevel-bench/${ni}x${nj}x${nk}-levels-$levels"
  rm -rf "$run"
  "$root/scripts/make-channel.py" "$run" "$((2 * ni))" "$nj" 1 "$ni" "$nj" "$nk" "$nj" \
    "K 1 40000 50000" "K 4 1 1 1 20 1 1" "F 206 $parts" "F 2 UW" "F 152 $levels" \
    "F 65 $((cells + coarse + 1000)) $((3 * cells + 10 * cells / nk + 10000)) $((2 * cells + 10000)) 10000 1000"
  (cd "$run" && "$build/bench/channel_bench" > bench.out)
  if ! grep -q "Solution converged" "$run/rezizo.mpi1"; then
    echo "multi-level bench: F 152 $levels did not converge; see $run/rezizo.mpi1" >&2
    exit 1
  fi
  seconds=$(sed -n 's/.*seconds \([0-9.]*\) .*/\1/p' "$run/bench.out")
  iterations=$(sed -n 's/.*outer iterations \([0-9]*\).*/\1/p' "$run/bench.out")
  [ -z "$plain" ] && plain=$seconds
  echo "F 152 $levels: outer iterations $iterations  seconds $seconds  speed-up $(awk -v a="$plain" -v b="$seconds" 'BEGIN { printf "%.2f", a / b }')"
done
