#!/usr/bin/env bash
# Checks that the straight channel of bench/openfoam-compare.sh (100 m x 10 m
# x 1 m, 10 m3/s, Strickler 50, k-epsilon, the recommended lines and the
# fixed-surface start of bench/recommended.sh, one thread) converges within
# a stated number of outer iterations, and prints them with the processor
# seconds. Fails (exit 1) when the run does not converge or takes more.
#   bench/channel-iterations.sh            (20 000 and 96 000 cells)
#   bench/channel-iterations.sh NI NJ NK CEILING
# INSTRUCTIONS=1 also runs the case under valgrind's cachegrind (the
# `valgrind` package) and prints the instructions per cell and outer
# iteration, reading the grid and writing the results included (6 % or so
# on these grids).
# The engine is build/release/engined2 (ENGINE= another); runs go to
# build/channel-iterations/NIxNJxNK.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
engine=${ENGINE:-$root/build/release/engined2}
# shellcheck source=bench/recommended.sh
source "$root/bench/recommended.sh"

# The ceilings: the iterations of the build that set them (65 and 69) and
# a margin of about 8 %.
if [ $# -ge 4 ]; then
  sizes=("$1 $2 $3 $4")
else
  sizes=("100 20 10 70" "240 40 10 75")
fi

status=0
for size in "${sizes[@]}"; do
  read -r ni nj nk ceiling <<<"$size"
  cells=$((ni * nj * nk))
  run="$root/build/channel-iterations/${ni}x${nj}x${nk}"
  rm -rf "$run"
  "$root/scripts/make-channel.py" "$run" 100 10 1 "$ni" "$nj" "$nk" 10 \
    "W 1 50 1 1" "F 24 0" "K 1 2000 50000" "F 2 UW" "F 206 0" \
    "F 65 $((cells + 2 * ni * nj + 1000)) $((3 * cells + 10 * cells / nk + 10000)) $((2 * cells + 10000)) 10000 1000" \
    "${recommended[@]}" "${fixed_surface_start[@]}" >/dev/null
  (cd "$run" && OMP_NUM_THREADS=1 OMP_WAIT_POLICY=passive /usr/bin/time -f "%U" -o cpu "$engine" >out 2>&1)
  log="$run/rezizo.mpi1"
  iterations=$(sed -n 's/^Flow computation ended at iteration \([0-9]*\).*/\1/p' "$log" | tail -n 1)
  line="$cells cells: ${iterations:-?} outer iterations (at most $ceiling), $(tail -n 1 "$run/cpu") processor s"
  if [ -n "${INSTRUCTIONS:-}" ] && [ -n "$iterations" ]; then
    rm -rf "$run-cg"
    cp -r "$run" "$run-cg"
    (cd "$run-cg" && OMP_NUM_THREADS=1 OMP_WAIT_POLICY=passive valgrind --tool=cachegrind --cache-sim=no --cachegrind-out-file=cg.out \
      "$engine" >out 2>cg.log)
    total=$(sed -n 's/^summary: *\([0-9]*\).*/\1/p' "$run-cg/cg.out")
    line+=", $(awk -v t="$total" -v c="$cells" -v i="$iterations" 'BEGIN { printf "%.0f", t / (c * i) }') instructions per cell-iteration"
  fi
  echo "$line"
  if ! grep -q "Solution converged" "$log"; then
    echo "channel-iterations: the run did not converge; see $log" >&2
    status=1
  elif [ "$iterations" -gt "$ceiling" ]; then
    echo "channel-iterations: $iterations outer iterations, more than $ceiling" >&2
    status=1
  fi
done
exit $status
