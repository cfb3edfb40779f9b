#!/bin/sh
# A wind-driven time step ends at its balance: a closed basin 1000 m x 10 m
# x 2 m (20 x 1 columns of 50 m, 5 layers, depth-averaged F 68 1) under a
# wind of 10 m/s, one step of 1 s with the default F 54. The wind's stress,
# 0.0012 f(10 m/s) = 0.16414 Pa (F 73 0), over the 950 m between the end
# columns' centres and the 2 m depth holds a pressure difference of
# 77.967 Pa (the water cannot flow out of a closed basin, so at once the
# pressure gradient carries the stress). Then the wind ramped from 10 to
# 0 m/s over 300 s by the time series: at 300 s the difference has gone
# (under 1 Pa; a step that stopped short of its balance kept 1.8 Pa, the
# stress of a wind of 1.8 m/s).
# usage: wind_step_balance.sh ENGINE SOURCE_DIR WORK_DIR
set -e
engine=$1; src=$2; dir=$3
rm -rf "$dir"; mkdir -p "$dir"
basin() {
  python3 "$src/scripts/make-channel.py" --flat "$dir/$1" 1000 10 2 20 1 5 1e-20 'F 2 UWM' "F 33 $2 20" "K 1 $3 50000" \
    'F 52 10 1 0' 'F 68 1' 'F 94 0.001 0.01' >/dev/null
}
run() { (cd "$dir/$1" && "$engine" </dev/null >out.txt 2>&1) || test $? -eq 1; }
# The pressure of the bed cell of the last column less that of the first
# (each column's pressure is one value under F 68 1), from result.
difference() { awk '$1=="C" && $2==1 {a=$8} $1=="C" && $2==96 {b=$8} END {printf "%.4f", b-a}' "$dir/$1/result"; }
basin step 1 1; run step
basin ramp 10 30
printf 'I 0 1e-20 1e-20 0 0 10 1 0\nI 300 1e-20 1e-20 0 0 0 1 0\nI 10000 1e-20 1e-20 0 0 0 1 0\n' > "$dir/ramp/timei"
run ramp
step=$(difference step); ramp=$(difference ramp)
echo "after one step of 1 s: $step Pa (balance 77.967 Pa); at 300 s of the ramp: $ramp Pa"
python3 - "$step" "$ramp" <<'PY'
import sys
step, ramp = float(sys.argv[1]), float(sys.argv[2])
ok = abs(step - 77.967) <= 0.015 * 77.967 and abs(ramp) < 1
print("balanced" if ok else "the steps stop short of their balance")
sys.exit(0 if ok else 1)
PY
