#!/usr/bin/env bash
# Times the sediment loop (letter S) on the straight channel of the flow
# bench, about 100 000 cells (500 m x 40 m x 1 m, 250 x 40 columns of 10
# layers, 1 m3/s per metre of width), and prints cells, time steps, seconds
# and seconds per step. Each step computes the flow (F 33 inner iterations),
# the suspended sand with its inflow at 0.0005 and van Rijn's pick-up
# (F 37 2), the bed layers and the bed change, which regenerates the grid.
# The time covers reading the grid and the steps.
#   bench/sediment-bench.sh [NI NJ NK [F206-PARTS [STEPS [INNER]]]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
ni=${1:-250}
nj=${2:-40}
nk=${3:-10}
parts=${4:-0}
steps=${5:-10}
inner=${6:-20}
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELM_BUILD_BENCH=ON -DQUELM_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target channel_bench >/dev/null
# Capacities of the cell, surface and point tables, with room for the
# coarse multigrid levels of the pressure correction (F 168).
cells=$((ni * nj * nk))
coarse=$((2 * ni * nj))
run="$root/build/sediment-bench/${ni}x${nj}x${nk}"
rm -rf "$run"
"$root/scripts/make-channel.py" "$run" "$((2 * ni))" "$nj" 1 "$ni" "$nj" "$nk" "$nj" \
  "S 1 0.0002 0.025" "F 37 2" "M 1 1 0.0005" "F 41 1" "F 33 10 $inner" "K 1 $steps" \
  "K 4 1 1 1 20 1 1" "F 168 3" "K 5 0 0 0 10 0 0" "F 206 $parts" "F 2 US" \
  "F 65 $((cells + coarse + 1000)) $((3 * cells + 10 * cells / nk + 10000)) $((2 * cells + 10000)) 10000 1000"
(cd "$run" && "$build/bench/channel_bench" | tail -n 1)
if ! grep -q "Total change in bed levels" "$run/rezizo.mpi1"; then
  echo "sediment bench: the run did not end its steps; see $run/rezizo.mpi1" >&2
  exit 1
fi
