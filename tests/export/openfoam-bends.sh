#!/usr/bin/env bash
# Writes the OpenFOAM case of surveyed bends made by scripts/make-channel.py
# and checks that the installed blockMesh and checkMesh accept each one.
#
# usage: openfoam-bends.sh ENGINE MAKE_CHANNEL WORKDIR RADIUS:SURVEY:DEPTH...
#
# Each case is a channel 250 m long and 18 m wide of 50 x 9 columns of 5
# layers on a slope of 0.0005 carrying 20 m3/s, turned on a centreline of
# RADIUS metres, its bed surveyed SURVEY metres deep under water DEPTH metres
# deep. The survey leaves cells without height at one, two or three corners,
# whose blocks blockMesh checks face by face. Each case must end with status
# 1, blockMesh must build it, checkMesh report "Mesh OK." with one cell per
# block written and no face left to the default patch. Without OpenFOAM the
# test is skipped (exit 77).
set -uo pipefail
# shellcheck source=openfoam-lib.sh
source "$(dirname "$0")/openfoam-lib.sh"
engine=$1 make_channel=$2 work=$3
shift 3

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

foam_environment
rm -rf "$work"
for bend in "$@"; do
  IFS=: read -r radius survey depth <<<"$bend"
  run=$work/r$radius-s$survey-d$depth
  python3 "$make_channel" --slope=0.0005 --bend="$radius" --survey="$survey" "$run" 250 18 "$depth" 50 9 5 20 \
    "F 298 0 1e20 1e20" "F 2 U" >/dev/null || fail "make-channel.py could not make $run"
  (cd "$run" && "$engine" >/dev/null 2>&1)
  status=$?
  [ "$status" -eq 1 ] || fail "engined2 ended with status $status, see $run/rezizo.mpi1"
  blocks=$(sed -n 's/.*blockMeshDict (\([0-9]*\) blocks.*/\1/p' "$run/rezizo.mpi1")
  [ -n "$blocks" ] || fail "the log does not say the case is written, see $run/rezizo.mpi1"
  foam_case "$run" "$run/case"
  (cd "$run/case" && blockMesh >blockMesh.log 2>&1) || fail "blockMesh refused $run/case, see $run/case/blockMesh.log"
  (cd "$run/case" && checkMesh >checkMesh.log 2>&1) || fail "checkMesh failed, see $run/case/checkMesh.log"
  grep -q '^Mesh OK\.' "$run/case/checkMesh.log" || fail "checkMesh does not report 'Mesh OK.', see $run/case/checkMesh.log"
  grep -q 'Number of undefined boundary faces : 0$' "$run/case/blockMesh.log" ||
    fail "blockMesh left faces to the default patch, see $run/case/blockMesh.log"
  found=$(awk '$1 == "cells:" { print $2 }' "$run/case/checkMesh.log")
  [ "$found" = "$blocks" ] || fail "$run: the mesh has ${found:-no} cells, $blocks blocks were written"
  echo "bend R $radius m, survey $survey m, depth $depth m: $blocks cells, Mesh OK"
done
