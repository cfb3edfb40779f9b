#!/usr/bin/env bash
# The discharge interres14 gives across a compound section, against the
# discharge the reach carries. The reach: 800 m x 40 m, 40 x 10 columns of
# 20 m x 4 m, a main channel 16 m wide with 1:4 banks up to floodplains 1 m
# higher, the water level at 2 m (2 m deep in the main channel, 1 m on the
# floodplains), 40 m3/s, the recommended settings. Its cells lie on the
# fixed levels of G 3 (F 64 0), 6 layers in the main channel and 3 on the
# floodplains, so a bank column has other cell counts than its neighbours;
# LAYERS=sigma spreads 6 cells over every column instead (F 64 2).
# For each polyline from bank to bank (x = 390, 400 and 790 m, points every
# 4, 1 and 0.25 m) the flow is computed to convergence and the line
# "Discharge Q" of interres14 printed beside the columns' discharge at that
# x (each column's unit discharge times its width) and the discharge
# through the outflow group, with its difference from the columns'.
#   bench/compound-reach.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
engine="$root/build/release/engined2"
run="$root/build/compound-reach"
case ${LAYERS:-levels} in
  levels) layers=("F 64 0" "G 3 0 0.333333 0.666667 1 1.333333 1.666667 2") nk=5 ;;
  sigma) layers=("F 64 2") nk=6 ;;
  *) echo "compound-reach: LAYERS is levels or sigma" >&2; exit 2 ;;
esac
# shellcheck source=bench/recommended.sh
source "$root/bench/recommended.sh"
rm -rf "$run"
"$root/scripts/make-channel.py" --flat --compound=16,1 "$run" 800 40 2 40 10 "$nk" 40 \
  "${layers[@]}" "W 1 50 1 1" "K 1 4000 50000" "${recommended[@]}" "F 48 14" "F 2 UWM"
# make-channel.py gives F 64 2 first; the last F 64 holds.
sed -i "1s/, $nk layers,/, 6 layers (${LAYERS:-levels}),/" "$run/control"
# Writes the points of a line across the reach at x from y = 0 to 40 m
# every `spacing` metres, or at the column centres (y = 2, 6 ... 38 m).
line() {
  python3 -c "
x, s = $1, '$2'
ys = [2 + 4 * k for k in range(10)] if s == 'centres' else [k * float(s) for k in range(round(40 / float(s)) + 1)]
print('\n'.join('M %g %g' % (x, y) for y in ys))" > "$run/interpol"
}
compute() {
  # A normal end is status 1.
  local status=0
  (cd "$run" && rm -f rezizo.mpi1 && "$engine" > /dev/null) || status=$?
  [ "$status" -eq 1 ] || { echo "compound-reach: the run ended with status $status" >&2; exit 1; }
  grep -q "Solution converged" "$run/rezizo.mpi1" || { echo "compound-reach: no convergence, see $run/rezizo.mpi1" >&2; exit 1; }
}
printf '%-6s %-8s %-12s %-10s %-10s %s\n' x spacing interres14 columns outflow "against the columns"
for x in 390 400 790; do
  # The columns' discharge at x: the unit discharge of each column (at its
  # centre) times its width, 4 m.
  line "$x" centres
  compute
  columns=$(awk '/^Q /{ q += 4 * $4 } END { printf "%.4f", q }' "$run/interres14")
  outflow=$(sed -n 's/^Discharge group 2 (outflow): given [0-9.]* m3\/s, through its [0-9]* faces \([0-9.]*\) m3\/s.*/\1/p' "$run/rezizo.mpi1" | tail -n 1)
  for spacing in 4 1 0.25; do
    line "$x" "$spacing"
    compute
    q=$(sed -n 's/^Discharge //p' "$run/interres14")
    awk -v x="$x" -v s="$spacing" -v q="$q" -v c="$columns" -v o="$outflow" \
      'BEGIN { printf "%-6s %-8s %-12.4f %-10.4f %-10.4f %+.3f %%\n", x, s, q, c, o, 100 * (q - c) / c }'
  done
done
