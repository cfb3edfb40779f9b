#!/usr/bin/env bash
# Installs what building and testing need on a Debian 12 machine, from
# Debian packages only; packages already present are left alone.
set -euo pipefail
# clang with its runtime libraries (libFuzzer and the sanitizers) and its
# OpenMP runtime build the fuzz targets.
packages=(g++ cmake ninja-build mpich libmpich-dev libgtest-dev libgmock-dev python3 openfoam python3-vtk9
          clang libclang-rt-14-dev libomp-14-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}" >/dev/null
fi
