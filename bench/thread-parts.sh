#!/usr/bin/env bash
# Times the steady flow solution of one straight channel (100 m x 10 m x 1 m
# at 1 m/s, rough walls of Strickler 50, k-epsilon, the recommended settings
# of bench/recommended.sh) in several thread-part counts (F 206).
#   bench/thread-parts.sh [NI NJ NK ["PARTS ..." [ROUNDS]]]
# Default: the 96 000-cell channel, 200 x 40 x 12, in 1 2 4 parts, 5 rounds.
#
# The wall time of a virtual machine drifts from minute to minute, also when
# it is idle, by more than the gain of a part count. So every round runs each
# count once, one after the other, and the speed-up of a count is taken
# within a round (the first count's wall time over this count's), then the
# median over the rounds: drift that lasts a round hits both sides of the
# ratio. Each round also runs every count for one outer iteration that
# writes its results: that run is the work outside the outer iterations
# (reading, grid and arrays, results), which the parts share least.
#
# Printed for each count: the median wall and processor seconds, the outer
# iterations (lowest and highest over the rounds), the median, lowest and
# highest speed-up within a round, the median of the processor seconds over
# the first count's within a round, the seconds outside the outer
# iterations, and the speed-up of the outer iterations alone; then each
# round's speed-up and processor ratio of the last count. The parts do the
# same work as one part, so a processor ratio well above 1 says that other
# work on the host (on these cores or on ones that share their hardware)
# slowed the parts' threads in that round: on the test machine the speed-up
# of 4 parts fell from about 3.2 to about 2.1 in rounds whose processor
# ratio rose from about 1.0 to about 1.2. Then, for the last count
# p: the serial fraction its median speed-up S implies (Karp and Flatt,
# (1/S - 1/p) / (1 - 1/p)), and Amdahl's bound 1 / (f + (1 - f) / p) with f
# the share of the first count's time spent outside the outer iterations.
#
# The runs are bound to BENCH_CORES (default 4-7) and wait as the program
# does by default (passive after a short spin; WAIT_POLICY=passive or
# active sets OMP_WAIT_POLICY instead); a part count above the number of those
# cores is run all the same. The engine is build/release/engined2 (ENGINE=
# another); runs go to build/thread-parts/NIxNJxNK. The machine's load is
# printed before and after, since other work on the same cores slows the
# parallel runs first. A run counts by the "Solution converged" line of its
# log (a finished run ends with status 1).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
engine=${ENGINE:-$root/build/release/engined2}
ni=${1:-200}
nj=${2:-40}
nk=${3:-12}
read -r -a counts <<<"${4:-1 2 4}"
rounds=${5:-5}
cores=${BENCH_CORES:-4-7}
policy=${WAIT_POLICY:-}
# The environment of a run: the wait policy asked for, else neither the
# policy nor a spin count, so that the program's own default holds.
if [ -n "$policy" ]; then
  waiting=(env "OMP_WAIT_POLICY=$policy")
else
  waiting=(env -u OMP_WAIT_POLICY -u GOMP_SPINCOUNT)
fi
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

# make_case DIR PARTS OUTER_ITERATIONS [LINE ...]
make_case() {
  local dir=$1 parts=$2 outer=$3
  shift 3
  "$root/scripts/make-channel.py" "$dir" 100 10 1 "$ni" "$nj" "$nk" 10 \
    "W 1 50 1 1" "F 24 0" "K 1 $outer 50000" "F 2 UW" "F 293 1" "F 206 $parts" \
    "F 65 $((cells + 2 * ni * nj + 1000)) $((3 * cells + 10 * cells / nk + 10000)) $((2 * cells + 10000)) 10000 1000" \
    "${recommended[@]}" ${shape[@]+"${shape[@]}"} "$@" >/dev/null
}

# run CASE RUN PARTS: runs the engine; prints "wall processor iterations"
run() {
  rm -rf "$2"
  cp -r "$1" "$2"
  (cd "$2" && "${waiting[@]}" OMP_NUM_THREADS="$3" /usr/bin/time -f "%e %U %S" -o time \
    taskset -c "$cores" "$engine" >out 2>&1) || true
  local wall user system
  read -r wall user system < <(tail -n 1 "$2/time")
  echo "$wall $(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }') $(tail -n 1 "$2/vexlin" | cut -d' ' -f1)"
}

for parts in "${counts[@]}"; do
  make_case "$work/case-$parts" "$parts" 40000
  make_case "$work/short-$parts" "$parts" 1 "P 10 1"  # writes the results after its iteration
done

echo "channel $ni x $nj x $nk = $cells cells, cores $cores, wait policy ${policy:-the program default}, $rounds rounds; load: $(cut -d' ' -f1-3 /proc/loadavg)"
table="$work/rounds"
: >"$table"
for round in $(seq 1 "$rounds"); do
  for parts in "${counts[@]}"; do
    read -r wall cpu iterations < <(run "$work/case-$parts" "$work/run-$parts" "$parts")
    grep -q "Solution converged" "$work/run-$parts/rezizo.mpi1" ||
      { echo "thread-parts: $parts parts did not converge; see $work/run-$parts" >&2; exit 1; }
    read -r short _ _ < <(run "$work/short-$parts" "$work/run-short-$parts" "$parts")
    echo "$round $parts $wall $cpu $iterations $short" >>"$table"
  done
done

# Medians and ratios of the rounds' table: round parts wall processor
# iterations one-iteration-wall.
awk -v first="${counts[0]}" -v last="${counts[${#counts[@]} - 1]}" -v order="${counts[*]}" '
  function median(list, n,   a, i, j, t) {
    split(list, a, " ")
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { wall[$1, $2] = $3; proc[$1, $2] = $4; cpu[$2] = cpu[$2] " " $4; walls[$2] = walls[$2] " " $3; short[$2] = short[$2] " " $6
    it = $5; if (!($2 in lo) || it < lo[$2]) lo[$2] = it; if (!($2 in hi) || it > hi[$2]) hi[$2] = it
    n[$2]++; if ($1 > rounds) rounds = $1 }
  END {
    print "parts  wall s  processor s  iterations  speed-up (low-high)  processor/first  outside iterations s  iterations speed-up"
    m = split(order, ps, " ")
    f1 = median(short[first], n[first]); w1 = median(walls[first], n[first])
    for (q = 1; q <= m; ++q) {
      p = ps[q]; list = ""; plist = ""; rounds_of[p] = ""
      for (r = 1; r <= rounds; ++r) {
        s = wall[r, first] / wall[r, p]; list = list " " s; plist = plist " " proc[r, p] / proc[r, first]
        rounds_of[p] = rounds_of[p] sprintf(" %.2f/%.2f", s, proc[r, p] / proc[r, first])
        if (r == 1 || s < slo) slo = s; if (r == 1 || s > shi) shi = s
      }
      S[p] = median(list, rounds); w = median(walls[p], n[p]); f = median(short[p], n[p])
      its = lo[p] == hi[p] ? lo[p] : lo[p] "-" hi[p]
      printf "%5d  %6.2f  %11.2f  %10s  %4.2f (%4.2f-%4.2f)  %15.2f  %20.2f  %19.2f\n", p, w, median(cpu[p], n[p]), its,
        S[p], slo, shi, median(plist, rounds), f, (w1 - f1) / (w - f)
    }
    printf "%d parts, speed-up / processor ratio in each round:%s\n", last, rounds_of[last]
    if (last > 1) {
      e = (1 / S[last] - 1 / last) / (1 - 1 / last); s0 = f1 / w1
      printf "%d parts: median speed-up %.2f; serial fraction it implies %.3f; outside the outer iterations %.3f of the %d-part time, Amdahl bound %.2f\n",
        last, S[last], e, s0, first, 1 / (s0 + (1 - s0) / last)
    }
  }' "$table"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
