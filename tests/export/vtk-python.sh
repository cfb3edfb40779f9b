#!/usr/bin/env bash
# Runs a python script under a python3 that has VTK's modules: Debian's
# python3, served by python3-vtk9 or by ParaView's own VTK (python3-paraview,
# which conflicts with python3-vtk9), or else ParaView's pvpython.
# Usage: vtk-python.sh SCRIPT [ARGS...]
set -euo pipefail
probe=$(mktemp)
trap 'rm -f "$probe"' EXIT
echo 'import vtkmodules.vtkIOLegacy, vtkmodules.vtkIOGeometry' >"$probe"
for python in /usr/bin/python3 pvpython; do
  if command -v "$python" >/dev/null && "$python" "$probe" >/dev/null 2>&1; then
    rm -f "$probe"
    trap - EXIT
    exec "$python" "$@"
  fi
done
echo "vtk-python.sh: no python3 with VTK's modules; install python3-vtk9 (scripts/setup.sh does) or python3-paraview" >&2
exit 1
