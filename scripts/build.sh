#!/usr/bin/env bash
# Configures and builds one build type into build/<type>: everything, or
# only the targets named after the type. Arguments -DNAME=VALUE go to CMake
# (for instance -DQUELM_WERROR=ON: a warning stops the build).
# Usage: scripts/build.sh [Release|Debug|Sanitize] [-DNAME=VALUE ...] [target ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
type=${1:-Release}
shift || true
targets=()
options=()
for t in "$@"; do
  case $t in
    -D*) options+=("$t") ;;
    *) targets+=(--target "$t") ;;
  esac
done
dir="$root/build/$(echo "$type" | tr '[:upper:]' '[:lower:]')"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${options[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
