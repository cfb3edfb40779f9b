#!/usr/bin/env bash
# Installs what is missing, builds and runs every test: the optimised build,
# then the AddressSanitizer + UndefinedBehaviorSanitizer build; then builds
# the fuzz targets with clang and runs each briefly.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
status=0
# The suite runs many tests side by side, several of them with threads of
# their own: threads that wait sleep instead of spinning, so that a loaded
# machine is not flooded with busy-waiting.
export OMP_WAIT_POLICY=passive
for type in Release Sanitize; do
  echo "== $type build"
  "$root/scripts/build.sh" "$type"
  dir="$root/build/$(echo "$type" | tr '[:upper:]' '[:lower:]')"
  # A fresh build has no record of how long each test takes, and ctest would
  # start the longest ones last. Seed it with the times of the sanitized
  # suite (tests/test_times.txt, refreshed from a build's
  # Testing/Temporary/CTestCostData.txt) so that they start first.
  costs="$dir/Testing/Temporary/CTestCostData.txt"
  if [ ! -f "$costs" ]; then
    mkdir -p "$(dirname "$costs")"
    cp "$root/tests/test_times.txt" "$costs"
  fi
  # MPICH keeps some allocations until exit; leaks inside it are not ours.
  ASAN_OPTIONS=detect_leaks=0 ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" || status=1
done
# The clang build: every reader's fuzz target a few seconds on its corpus,
# under the address and undefined-behaviour sanitizers.
echo "== Fuzz build (clang)"
FUZZ_BUILD_JOBS=$(nproc) "$root/scripts/fuzz.sh" time 10 || status=1
exit $status
