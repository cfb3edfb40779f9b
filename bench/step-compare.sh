#!/usr/bin/env bash
# Where the flow reattaches behind a backward-facing step, by engined2 and
# by OpenFOAM's simpleFoam on the same grid with the same turbulence model.
# The channel: 6 m long, WIDTH m wide (default 0.5), its bed dropping by
# 0.2 m at x = 1 m, the water level fixed at 0.8 m above the upper bed
# (0.8 m deep upstream, 1 m downstream), 0.5 m/s at the inlet, bed and side
# walls of roughness 1 mm, k-epsilon.
#   bench/step-compare.sh [DX ...]
# DX (default 0.1 0.05) is the cells' length and height (the columns are
# 0.1 m across); each size is run by both programs. engined2's grid puts
# the drop in the column between x = 1 and 1 + DX (its bed there a ramp to
# the level of the next column's layers, the rest of the drop a vertical
# face below it); simpleFoam's case (bench/openfoam-step) is run three
# times: with a vertical step at x = 1, with a ramp over the column from 1
# to 1 + DX (both of blockMesh's blocks, whose layers stay level above the
# upstream bed), and on engined2's own grid (bench/unstruc_to_gmsh.py,
# gmshToFoam). Both programs take first-order upwind convection and the same
# inflow k and epsilon at every grid size, 6.2e-4 m2/s2 and 1.4e-5 m2/s3
# (engined2's own estimate on cells 0.1 m tall, given to it by F 200 1: it
# derives epsilon from the inlet cells' height, 2.0e-5 on cells 0.05 m
# tall, where simpleFoam's case holds 1.4e-5). SCHEME=vanleer gives the velocities of both van Leer's
# limiter instead (engined2 K 6 14 14 14 0 0 0, simpleFoam vanLeerV), k and
# epsilon staying upwind.
# Prints, per grid, the reattachment length of each run in metres and in
# step heights (bench/step_reattachment.py) and whether it converged.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(0.1 0.05)
width=${WIDTH:-0.5}
scheme=${SCHEME:-upwind}
case $scheme in
  upwind) engine_scheme=() ;;
  vanleer) engine_scheme=("K 6 14 14 14 0 0 0") ;;
  *) echo "step-compare: SCHEME is upwind or vanleer" >&2; exit 1 ;;
esac
engine="$root/build/release/engined2"
cmake --build "$root/build/release" --target engined2 >/dev/null
work="$root/build/step-compare-$scheme"
rm -rf "$work"
mkdir -p "$work"
# shellcheck source=bench/recommended.sh
source "$root/bench/recommended.sh"
set +u
# shellcheck disable=SC1091
source /usr/share/openfoam/etc/bashrc >/dev/null 2>&1
set -u

count() { python3 -c "print(max(1, round($1)))"; }
# Relaxation 0.5 for U, V and W and 0.3 for k and epsilon: the step
# column's sheared cells stall the recommended 0.8 and 0.6 (at 0.1 m, k's
# residual at 1e-1 after 8000 iterations); these converge in 235 (0.1 m)
# and 457 (0.05 m) iterations, to the same eddy at 0.05 m.
step_relaxation=("K 3 0.5 0.5 0.5 1 0.3 0.3")
# The inflow k and epsilon of simpleFoam's case (bench/openfoam-step/0).
step_inflow=("F 200 1 0.00062 0.000014")

# engined2's grid as an OpenFOAM mesh: its boundary faces in the case's
# patches, the bed and sides walls and the surface a symmetry plane.
engine_mesh() {  # RUN OFDIR
  "$root/bench/unstruc_to_gmsh.py" "$1" 6 "$width" 0.8 "$2/engined2.msh"
  (cd "$2" && gmshToFoam engined2.msh >log.gmshToFoam 2>&1) || return 1
  python3 - "$2/constant/polyMesh/boundary" <<'PY'
import re, sys
path = sys.argv[1]
with open(path) as f:
    text = f.read()
for patch, kind in (("bed", "wall"), ("sides", "wall"), ("surface", "symmetryPlane")):
    text = re.sub(r"(\n\s*%s\s*\{[^}]*?type\s+)\w+;" % patch, r"\g<1>%s;" % kind, text)
text = re.sub(r"\n\s*physicalType\s+\w+;", "", text)
with open(path, "w") as f:
    f.write(text)
PY
}

openfoam_run() {  # DIR DX GRID(vertical|ramp|engined2) [ENGINED2RUN]
  local of=$1 dx=$2 grid=$3
  cp -r "$root/bench/openfoam-step" "$of"
  local nj rx
  nj=$(count "$width / 0.1")
  rx=$(python3 -c "print(1 + $( [ "$grid" = ramp ] && echo 1 || echo 0 ) * $dx)")
  sed -e "s/NI1/$(count "1 / $dx")/; s/NI2/$(count "5 / $dx")/g; s/NU/$(count "0.8 / $dx")/g" \
      -e "s/ND/$(count "0.2 / $dx")/; s/NJ/$nj/g; s/RAMP/$rx/g; s/\([( ]\)W /\1$width /g; s/SIDES/wall/" \
      "$of/system/blockMeshDict.in" >"$of/system/blockMeshDict"
  sed -i 's/type SIDES; //' "$of"/0/*
  [ "$scheme" = upwind ] || sed -i 's/div(phi,U)      bounded Gauss upwind;/div(phi,U)      bounded Gauss vanLeerV;/' "$of/system/fvSchemes"
  if [ "$grid" = engined2 ]; then
    engine_mesh "$4" "$of" || { echo "step-compare: gmshToFoam failed; see $of" >&2; exit 1; }
  else
    (cd "$of" && blockMesh >log.blockMesh 2>&1) || { echo "step-compare: blockMesh failed; see $of" >&2; exit 1; }
  fi
  (cd "$of" && simpleFoam >log.simpleFoam 2>&1 &&
    simpleFoam -postProcess -func writeCellCentres -latestTime >log.centres 2>&1) ||
    { echo "step-compare: simpleFoam failed; see $of" >&2; exit 1; }
  local state="unconverged"
  grep -q "SIMPLE solution converged" "$of/log.simpleFoam" && state="converged"
  local name="vertical step"
  [ "$grid" = ramp ] && name="ramp"
  [ "$grid" = engined2 ] && name="engined2's grid"
  echo "  simpleFoam, $name ($state): $("$root/bench/step_reattachment.py" openfoam "$of" "$dx")"
}

for dx in "${sizes[@]}"; do
  echo "cells $dx m:"
  run="$work/engined2-$dx"
  "$root/scripts/make-channel.py" --flat --step=0.2@1.0 "$run" 6 "$width" 0.8 \
    "$(count "6 / $dx")" "$(count "$width / 0.1")" "$(count "1 / $dx")" "$(python3 -c "print(0.5 * 0.8 * $width)")" \
    "W 1 50 1 1" "F 16 0.001" "F 24 0" "K 1 8000 50000" "F 2 UWHM" "${recommended[@]}" "${step_relaxation[@]}" "${step_inflow[@]}" \
    "${fixed_surface_start[@]}" ${engine_scheme[@]+"${engine_scheme[@]}"} >/dev/null
  (cd "$run" && "$engine" >log 2>&1) || true
  state="unconverged"
  grep -q "Solution converged" "$run/rezizo.mpi1" && state="converged"
  echo "  engined2 ($state): $("$root/bench/step_reattachment.py" engined2 "$run" "$dx")"
  openfoam_run "$work/openfoam-vertical-$dx" "$dx" vertical
  openfoam_run "$work/openfoam-ramp-$dx" "$dx" ramp
  openfoam_run "$work/openfoam-engined2-$dx" "$dx" engined2 "$run"
done
