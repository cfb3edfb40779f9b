#!/usr/bin/env bash
# Installs what building and testing need on a Debian 12 machine, from
# Debian packages only; packages already present are left alone, and
# nothing is installed that would remove a package the machine has.
# Usage: scripts/setup.sh [--dry-run]   (--dry-run only lists what is missing)
set -euo pipefail
dry_run=0
[ "${1:-}" = "--dry-run" ] && dry_run=1

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# VTK's Python modules for the viewer read-back tests. python3-vtk9
# conflicts with python3-paraview (installing it removes ParaView's Python,
# and pvpython and pvbatch with it); where python3-paraview is installed its
# own VTK serves the tests instead.
vtk_python_package() {
  if installed python3-paraview; then echo python3-paraview; else echo python3-vtk9; fi
}

# clang with its runtime libraries (libFuzzer and the sanitizers) and its
# OpenMP runtime build the fuzz targets; valgrind counts the instructions of
# bench/channel-iterations.sh (INSTRUCTIONS=1).
packages=(g++ cmake ninja-build mpich libmpich-dev libgtest-dev libgmock-dev python3 openfoam "$(vtk_python_package)"
          clang libclang-rt-14-dev libomp-14-dev valgrind)
missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  [ "$dry_run" -eq 1 ] && echo "setup: nothing to install"
  exit 0
fi
echo "setup: installing ${missing[*]}"
[ "$dry_run" -eq 1 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
# --no-remove: apt stops rather than remove a package the machine has.
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-remove "${missing[@]}" >/dev/null
