#!/usr/bin/env bash
# Builds the fuzz targets with clang (build/fuzz, the Fuzz build type) and
# runs each target on its corpus (fuzz/corpus/<target>) for a time or a
# number of inputs. Inputs that end in a sanitizer report, a crash or a hang
# are kept as build/fuzz/findings/<target>-*.
# Usage: scripts/fuzz.sh time SECONDS [target ...]
#        scripts/fuzz.sh runs INPUTS [target ...]
#        scripts/fuzz.sh build
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir="$root/build/fuzz"
mode=${1:-time}
limit=${2:-10}
shift 2 2>/dev/null || shift $#
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(control unstruc timei result bedres side_files inflow interpol)

# A clang warning stops the build, as a gcc warning stops the optimised one.
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Fuzz -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DQUELM_WERROR=ON >/dev/null
cmake --build "$dir" -j "${FUZZ_BUILD_JOBS:-4}"
[ "$mode" = build ] && exit 0

case "$mode" in
  time) stop=(-max_total_time="$limit") ;;
  runs) stop=(-runs="$limit") ;;
  *) echo "usage: $0 time SECONDS | runs INPUTS | build" >&2; exit 2 ;;
esac

# The targets write their files for every input: a memory file system keeps
# them off the disk. Each target makes its own working directory there; one
# scratch directory per run holds them all, so that a target that ends
# without its exit handlers leaves nothing behind.
base=${TMPDIR:-/tmp}
[ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && base=/dev/shm
TMPDIR=$(mktemp -d "$base/quelm-fuzz-run-XXXXXX")
export TMPDIR
trap 'rm -rf "$TMPDIR"' EXIT
mkdir -p "$dir/findings"

# run_target T: one target on its corpus, its output in build/fuzz/T.log and
# its exit status in build/fuzz/T.status.
run_target() {
  local t=$1 rc=0
  # New inputs go to a scratch corpus; the seeds in the source tree stay.
  local scratch="$dir/corpus-$t"
  mkdir -p "$scratch"
  # Leaks are checked after every input; MPICH keeps some allocations until
  # the process ends, which are not ours.
  ASAN_OPTIONS=detect_leaks=1:leak_check_at_exit=0 LSAN_OPTIONS=suppressions="$root/fuzz/lsan.supp" \
    UBSAN_OPTIONS=print_stacktrace=1 OMP_NUM_THREADS=1 \
    "$dir/fuzz/${t}_fuzz" "${stop[@]}" -rss_limit_mb=2048 -timeout=20 -print_final_stats=1 \
    -artifact_prefix="$dir/findings/$t-" "$scratch" "$root/fuzz/corpus/$t" >"$dir/$t.log" 2>&1 || rc=$?
  echo "$rc" >"$dir/$t.status"
}

# The targets run side by side, as many at a time as there are cores
# (FUZZ_JOBS), each on one core; their reports follow in the targets' order.
jobs=${FUZZ_JOBS:-$(nproc)}
pids=()
for i in "${!targets[@]}"; do
  if [ "$i" -ge "$jobs" ]; then
    wait "${pids[$((i - jobs))]}" 2>/dev/null || true
  fi
  rm -f "$dir/${targets[$i]}.status"
  run_target "${targets[$i]}" &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  echo "== $t"
  wait "${pids[$i]}" 2>/dev/null || true
  rc=$(cat "$dir/$t.status" 2>/dev/null || echo missing)
  if [ "$rc" != 0 ]; then
    status=1
    echo "$t: finding, see $dir/$t.log"
    tail -40 "$dir/$t.log"
  fi
  grep -E "^stat::number_of_executed_units|^stat::average_exec_per_sec|^stat::peak_rss_mb" "$dir/$t.log" || true
done
exit $status
