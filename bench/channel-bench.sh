#!/usr/bin/env bash
# Times the flow solver to convergence on a straight channel of about 100 000
# cells (500 m x 40 m x 1 m, 250 x 40 columns of 10 layers, 1 m3/s per metre
# of width) and prints cells, outer iterations, seconds and seconds per
# iteration, and the pressure gradient and centre-line velocity reached.
# The time covers reading the grid and the flow computation. The channel
# runs with the recommended settings (bench/recommended.sh), or with the
# defaults when CHANNEL_BENCH_SETTINGS=defaults.
#   bench/channel-bench.sh [NI NJ NK [F206-PARTS [CONTROL-LINE ...]]]
# With control lines (for instance "K 5 1 1 1 1 0 0", the line correction of
# the momentum and pressure-correction equations, or "F 168 1" "K 5 0 0 0 10
# 0 0", the multigrid step of the pressure correction) the same channel is
# run twice, as it stands and with the lines added, and both are printed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
ni=${1:-250}
nj=${2:-40}
nk=${3:-10}
parts=${4:-0}
shift $(($# < 4 ? $# : 4))
# shellcheck source=bench/recommended.sh
source "$root/bench/recommended.sh"
base=("${recommended[@]}")
settings=recommended
if [ "${CHANNEL_BENCH_SETTINGS:-}" = defaults ]; then
  base=()
  settings=defaults
fi
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELM_BUILD_BENCH=ON -DQUELM_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target channel_bench >/dev/null
# Capacities of the cell, surface and point tables for the grid; the cells
# leave room for the coarse multigrid levels (F 168), about 4/3 of a cell per
# water column.
cells=$((ni * nj * nk))
coarse=$((2 * ni * nj))

# Makes the case in build/channel-bench/NIxNJxNK-NAME with the extra control
# lines, runs it and prints the settings, the lines and the figures.
bench() {
  local name=$1
  shift
  local run="$root/build/channel-bench/${ni}x${nj}x${nk}-$name" label="$settings${*:+ + $*}"
  rm -rf "$run"
  "$root/scripts/make-channel.py" "$run" "$((2 * ni))" "$nj" 1 "$ni" "$nj" "$nk" "$nj" \
    "K 1 40000 50000" "K 4 1 1 1 20 1 1" "F 206 $parts" "F 2 UW" \
    "F 65 $((cells + coarse + 1000)) $((3 * cells + 10 * cells / nk + 10000)) $((2 * cells + 10000)) 10000 1000" \
    ${base[@]+"${base[@]}"} "$@"
  (cd "$run" && echo "$label: $("$build/bench/channel_bench" | tail -n 2 | tr '\n' ' ')")
  if ! grep -q "Solution converged" "$run/rezizo.mpi1"; then
    echo "channel bench: the run did not converge; see $run/rezizo.mpi1" >&2
    return 1
  fi
}

bench plain
if [ $# -gt 0 ]; then
  bench extra "$@"
fi
