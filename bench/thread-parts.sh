#!/usr/bin/env bash
# Times the steady flow solution of one straight channel (100 m x 10 m x 1 m
# at 1 m/s, rough walls of Strickler 50, k-epsilon, the recommended settings
# of bench/recommended.sh) in several thread-part counts (F 206) and prints
# for each: parts, wall seconds, processor seconds, outer iterations, the
# speed-up of the wall time over the first count and the iterations against
# the first count's. Each count runs ROUNDS times; the figures are those of
# the fastest round (the iterations are the same in every round of a count
# with one part, and vary by a few with several).
#   bench/thread-parts.sh [NI NJ NK ["PARTS ..." [ROUNDS]]]
# Default: the 96 000-cell channel, 200 x 40 x 12, in 1 2 4 parts, 3 rounds.
# The runs are bound to BENCH_CORES (default 4-7); a part count above the
# number of those cores is run all the same. The engine is
# build/release/engined2 (ENGINE= another); runs go to
# build/thread-parts/NIxNJxNK. The machine's load is printed before and
# after, since other work on the same cores slows the parallel runs first.
# A run counts by the "Solution converged" line of its log (a finished run
# ends with status 1).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
engine=${ENGINE:-$root/build/release/engined2}
ni=${1:-200}
nj=${2:-40}
nk=${3:-12}
read -r -a counts <<<"${4:-1 2 4}"
rounds=${5:-3}
cores=${BENCH_CORES:-4-7}
# shellcheck source=bench/recommended.sh
source "$root/bench/recommended.sh"
work="$root/build/thread-parts/${ni}x${nj}x${nk}"
rm -rf "$work"
mkdir -p "$work"
cells=$((ni * nj * nk))
shape=()
if [ "$(awk -v i="$ni" -v j="$nj" -v k="$nk" 'BEGIN {
  x = 100 / i; y = 10 / j; z = 1 / k; m = x > y ? x : y; n = x > y ? y : x; print (m / n > 3 || m / z > 20) }')" = 1 ]; then
  shape=("${elongated[@]}")
fi

echo "channel $ni x $nj x $nk = $cells cells, cores $cores, $rounds rounds; load: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "parts  wall s  processor s  iterations  speed-up  iterations/first"
first_wall="" first_iter=""
for parts in "${counts[@]}"; do
  case="$work/case-$parts"
  "$root/scripts/make-channel.py" "$case" 100 10 1 "$ni" "$nj" "$nk" 10 \
    "W 1 50 1 1" "F 24 0" "K 1 40000 50000" "F 2 UW" "F 293 1" "F 206 $parts" \
    "F 65 $((cells + 2 * ni * nj + 1000)) $((3 * cells + 10 * cells / nk + 10000)) $((2 * cells + 10000)) 10000 1000" \
    "${recommended[@]}" ${shape[@]+"${shape[@]}"} >/dev/null
  best_wall="" best_cpu="" iterations=""
  for _ in $(seq 1 "$rounds"); do
    run="$work/run-$parts"
    rm -rf "$run"
    cp -r "$case" "$run"
    (cd "$run" && OMP_WAIT_POLICY=passive OMP_NUM_THREADS="$parts" /usr/bin/time -f "%e %U %S" -o time \
      taskset -c "$cores" "$engine" >out 2>&1) || true
    grep -q "Solution converged" "$run/rezizo.mpi1" ||
      { echo "thread-parts: $parts parts did not converge; see $run" >&2; exit 1; }
    read -r wall user system < <(tail -n 1 "$run/time")
    if [ -z "$best_wall" ] || awk -v a="$wall" -v b="$best_wall" 'BEGIN { exit !(a < b) }'; then
      best_wall=$wall
      best_cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')
      iterations=$(tail -n 1 "$run/vexlin" | cut -d' ' -f1)
    fi
  done
  first_wall=${first_wall:-$best_wall}
  first_iter=${first_iter:-$iterations}
  awk -v p="$parts" -v w="$best_wall" -v c="$best_cpu" -v i="$iterations" -v fw="$first_wall" -v fi="$first_iter" \
    'BEGIN { printf "%5d  %6.2f  %11.2f  %10d  %8.2f  %16.3f\n", p, w, c, i, fw / w, i / fi }'
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
