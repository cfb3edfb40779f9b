#!/usr/bin/env bash
# Writes the OpenFOAM case of a grid with engined2 and checks that the
# installed blockMesh and checkMesh accept it.
#
# usage: openfoam-case.sh ENGINE FIXTURE WORKDIR DATASETS CELLS PATCH=FACES...
#
# Copies the files of FIXTURE (control, unstruc and side files such as
# geodata) into WORKDIR, adds the data sets DATASETS (separated by ';', an
# F 298 among them) to the control file (which gives the F 2 letters), runs
# ENGINE there, requires the eight case files, places them in a case
# (system/blockMeshDict, a minimal system/controlDict with empty fvSchemes
# and fvSolution, the fields in 0/),
# runs blockMesh and checkMesh, and requires "Mesh OK.", CELLS cells, each
# PATCH with FACES faces, no other patch and no face left to the default
# patch. patchSummary then reads the fields with the turbulence libraries
# loaded: every boundary type must be one that OpenFOAM knows. Without
# OpenFOAM the test is skipped (exit 77).
set -uo pipefail
# shellcheck source=openfoam-lib.sh
source "$(dirname "$0")/openfoam-lib.sh"
engine=$1 fixture=$2 work=$3 datasets=$4 cells=$5
shift 5

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work/run"
cp "$fixture"/* "$work/run/" || fail "cannot copy $fixture"
tr ';' '\n' <<<"$datasets" >>"$work/run/control"
(cd "$work/run" && "$engine" >/dev/null 2>&1)
status=$?
[ "$status" -eq 1 ] || fail "engined2 ended with status $status, see $work/run/rezizo.mpi1"
for file in blockMeshDict alpha1 U k epsilon nut p_rgh levels; do
  [ -s "$work/run/$file" ] || fail "$file was not written"
done

foam_case "$work/run" "$work/case"
foam_environment
cd "$work/case" || fail "no case directory"
blockMesh >blockMesh.log 2>&1 || fail "blockMesh refused the case, see $work/case/blockMesh.log"
checkMesh >checkMesh.log 2>&1 || fail "checkMesh failed, see $work/case/checkMesh.log"

grep -q '^Mesh OK\.' checkMesh.log || fail "checkMesh does not report 'Mesh OK.', see $work/case/checkMesh.log"
# A face of a collapsed block with fewer than three points that blockMesh
# pairs with no other goes to the default patch and vanishes as the block
# collapses; a face with an area left there is a fault.
grep -q 'Number of undefined boundary faces : 0$' blockMesh.log ||
  fail "blockMesh left faces to the default patch, see $work/case/blockMesh.log"
found=$(awk '$1 == "cells:" { print $2 }' checkMesh.log)
[ "$found" = "$cells" ] || fail "the mesh has ${found:-no} cells, $cells expected"

# The patch table of checkMesh: name and face count of each patch.
awk '/^Checking patch topology/ { table = 1; next } table && NF == 0 { exit } table && $1 != "Patch" { print $1, $2 }' \
  checkMesh.log | grep -v '^defaultFaces 0$' >patches.txt
expected=$(printf '%s\n' "$@" | tr '=' ' ')
[ "$(cat patches.txt)" = "$expected" ] || fail "patches and face counts differ: found
$(cat patches.txt)
expected
$expected"
patchSummary >patchSummary.log 2>&1 || fail "patchSummary could not read the fields, see $work/case/patchSummary.log"
grep -q 'Valid fields:' patchSummary.log || fail "patchSummary found no fields, see $work/case/patchSummary.log"
! grep -q 'generic$' patchSummary.log || fail "a field has a boundary type OpenFOAM does not know, see $work/case/patchSummary.log"

echo "OpenFOAM case of $fixture: $cells cells, patches $*"
