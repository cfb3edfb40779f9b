#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the optimised build,
# then the AddressSanitizer + UndefinedBehaviorSanitizer build; then builds
# the fuzz targets with clang and runs each briefly. Ends with the time of
# each phase: wall clock, and processor time (user + system) of everything
# the phase started.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
jobs=$(nproc)

# phase NAME COMMAND...: runs the command as one phase of the table; a
# failing phase marks the run failed and the next phase still runs.
phase_names=()
phase_walls=()
phase_cpus=()
children_cpu() {
  # Processor seconds of the finished children of this shell, into cpu_now
  # (the second line of `times`: user and system, as XmY.ZZZs). `times`
  # must run in this shell, not in a command substitution's subshell.
  local user sys
  times >"$times_file"
  { read -r _ _; read -r user sys; } <"$times_file"
  cpu_now=$(awk -v u="$user" -v s="$sys" 'BEGIN { split(u, a, /[ms]/); split(s, b, /[ms]/); print a[1] * 60 + a[2] + b[1] * 60 + b[2] }')
}
phase() {
  local name=$1
  shift
  echo "== $name"
  local start cpu0 rc=0
  start=$(date +%s.%N)
  children_cpu
  cpu0=$cpu_now
  "$@" || rc=$?
  if [ $rc -ne 0 ]; then
    status=1
    name="$name (failed)"
  fi
  phase_names+=("$name")
  phase_walls+=("$(awk -v a="$(date +%s.%N)" -v b="$start" 'BEGIN { print a - b }')")
  children_cpu
  phase_cpus+=("$(awk -v a="$cpu_now" -v b="$cpu0" 'BEGIN { print a - b }')")
  return 0
}
table() {
  local i wall=0 cpu=0
  echo
  echo "Phase times on $jobs cores (load before the run: $load):"
  printf '  %-24s %9s %12s\n' phase "wall s" "processor s"
  for i in "${!phase_names[@]}"; do
    printf '  %-24s %9.0f %12.0f\n' "${phase_names[$i]}" "${phase_walls[$i]}" "${phase_cpus[$i]}"
    wall=$(awk -v a="$wall" -v b="${phase_walls[$i]}" 'BEGIN { print a + b }')
    cpu=$(awk -v a="$cpu" -v b="${phase_cpus[$i]}" 'BEGIN { print a + b }')
  done
  printf '  %-24s %9.0f %12.0f\n' total "$wall" "$cpu"
}
load=$(cut -d' ' -f1-3 /proc/loadavg)
times_file=$(mktemp)
trap 'table; rm -f "$times_file"' EXIT

phase setup "$root/scripts/setup.sh"
# The suite runs many tests side by side, several of them with threads of
# their own: threads that wait sleep instead of spinning, so that a loaded
# machine is not flooded with busy-waiting.
export OMP_WAIT_POLICY=passive
# An MPI process that waits for another polls; a test of three processes on
# a machine of two cores then waits for the one that is not running. Waiting
# processes give the processor up at every poll (a test of 3 processes on
# 2 cores: 258 s -> 148 s; 3 s on 3 cores). Each test of several processes
# also takes as many of ctest's slots (tests/CMakeLists.txt).
export MPIR_CVAR_POLLS_BEFORE_YIELD=1
# MPICH keeps some allocations until exit; leaks inside it are not ours.
export ASAN_OPTIONS=detect_leaks=0

# run_tests DIR SEED [CTEST ARGUMENTS]: a fresh build has no record of how
# long each test takes, and ctest would start the longest ones last. Seed it
# with the times of a previous run of the same build type (refreshed from a
# build's Testing/Temporary/CTestCostData.txt) so that they start first.
run_tests() {
  local dir=$1 seed=$2
  shift 2
  local costs="$dir/Testing/Temporary/CTestCostData.txt"
  if [ ! -f "$costs" ] && [ -f "$seed" ]; then
    mkdir -p "$(dirname "$costs")"
    cp "$seed" "$costs"
  fi
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" "$@"
}

# The optimised build runs every test. The sanitized build runs every unit
# test and the end-to-end cases that are quick under the sanitizers; the
# long end-to-end cases (label release_only, see tests/CMakeLists.txt) run
# in the optimised build only.
# A compiler warning fails the optimised build: the build stays free of them.
phase "Release build" "$root/scripts/build.sh" Release -DQUELM_WERROR=ON
phase "Release tests" run_tests "$root/build/release" "$root/tests/test_times_release.txt"
phase "Sanitize build" "$root/scripts/build.sh" Sanitize
phase "Sanitize tests" run_tests "$root/build/sanitize" "$root/tests/test_times.txt" -LE release_only

# The clang build: every reader's fuzz target a few seconds on its corpus,
# under the address and undefined-behaviour sanitizers.
export FUZZ_BUILD_JOBS=$jobs
phase "Fuzz build (clang)" "$root/scripts/fuzz.sh" build
phase "Fuzz runs" "$root/scripts/fuzz.sh" time 10
exit $status
