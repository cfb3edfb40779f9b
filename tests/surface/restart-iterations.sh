#!/usr/bin/env bash
# A steady run with a moving surface restarted from the converged flow under
# its fixed starting surface needs no more outer iterations than the same
# run started from rest, and ends at the same surface.
#
# usage: restart-iterations.sh ENGINE SOURCE_DIR WORKDIR METHOD
#
# The case: a channel narrowing from 20 m to 10 m over 200 m (40 x 10
# columns of 5 layers, bed slope 0.0005, 1 m deep, 10 m3/s, the recommended
# settings for a moving surface): F 36 = 4, 7 and 8 settle slowly there, and
# their restarts used to take 5 to 14 % more iterations than their fresh
# runs. "fixed" converges under the starting
# surface and writes its result; "fresh" moves the surface by F 36 = METHOD
# from rest; "restart" reads the result of "fixed" (letter R) and moves the
# surface the same way. Both must end "Solution converged", the restart in
# no more iterations than the fresh run, and the water levels of every grid
# crossing (koordina.t, written by letter H) within 1 mm of each other.
set -uo pipefail
engine=$1 source=$2 work=$3 method=$4

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# shellcheck source=bench/recommended.sh
source "$source/bench/recommended.sh"
lines=("W 1 50 1 1" "F 24 0" "K 1 6000 50000" "${recommended[@]}" "${elongated[@]}" "F 94 0.001 0.01" "F 105 10")

# run NAME EXTRA-LINES...: makes the case in WORKDIR/NAME and runs it.
run() {
  local name=$1
  shift
  python3 "$source/scripts/make-channel.py" --widen=0.5 --slope=0.0005 "$work/$name" 200 20 1 40 10 5 10 \
    "${lines[@]}" "$@" >/dev/null || fail "cannot make the case $name"
  [ "$name" = restart ] && cp "$work/fixed/result" "$work/restart/result"
  (cd "$work/$name" && "$engine" >/dev/null 2>&1)
  grep -q "^Solution converged" "$work/$name/rezizo.mpi1" || fail "$name did not converge; see $work/$name/rezizo.mpi1"
}

iterations() { sed -n 's/^Flow computation ended at iteration \([0-9]*\).*/\1/p' "$work/$1/rezizo.mpi1" | tail -n 1; }

rm -rf "$work"
mkdir -p "$work"
run fixed "F 2 UWM"
run fresh "F 36 $method" "F 2 UWH"
run restart "F 36 $method" "F 2 URWH"
fresh=$(iterations fresh) restart=$(iterations restart)
echo "F 36 = $method: fresh run $fresh iterations, restart from the fixed surface's result $restart"
[ -n "$fresh" ] && [ -n "$restart" ] || fail "no iteration count in the logs"
[ "$restart" -le "$fresh" ] || fail "the restart took $restart iterations, the fresh run $fresh"

# koordina.t: "i j x y bed water" per grid crossing.
difference=$(paste "$work/fresh/koordina.t" "$work/restart/koordina.t" |
  awk 'NF == 12 { d = $6 - $12; if (d < 0) d = -d; if (d > m) m = d; n++ } END { printf "%d %.6f", n, m }')
read -r crossings largest <<<"$difference"
echo "largest difference of the water levels at $crossings crossings: $largest m"
[ "$crossings" -gt 100 ] || fail "koordina.t holds $crossings crossings"
awk -v d="$largest" 'BEGIN { exit !(d < 0.001) }' || fail "the surfaces differ by $largest m"
