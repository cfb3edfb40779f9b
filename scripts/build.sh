#!/usr/bin/env bash
# Configures and builds one build type into build/<type>: everything, or
# only the targets named after the type.
# Usage: scripts/build.sh [Release|Debug|Sanitize] [target ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
type=${1:-Release}
shift || true
targets=()
for t in "$@"; do targets+=(--target "$t"); done
dir="$root/build/$(echo "$type" | tr '[:upper:]' '[:lower:]')"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" >/dev/null
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
