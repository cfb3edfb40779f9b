#!/bin/sh
# A level series drives the reach under F 36 = 2: a channel 500 m x 10 m x
# 1 m (25 x 2 columns) of 1 m3/s from rest, the series (timei H lines)
# moving the outlet from 1.0 m to 1.1 m, and in a second run to 0.9 m,
# over 100 s. At 200 s the outlet stands at the series' level, and the
# inlet and the middle have moved from 1.0 m towards it without passing it
# (measured: 1.054 and 1.055 m rising, 0.941 and 0.942 m falling).
# usage: level_series.sh ENGINE SOURCE_DIR WORK_DIR
set -e
engine=$1; src=$2; dir=$3
rm -rf "$dir"; mkdir -p "$dir"
for level in 1.1 0.9; do
  python3 "$src/scripts/make-channel.py" --flat "$dir/$level" 500 10 1 25 2 1 1 'F 2 UWM' 'F 33 2 20' 'K 1 100 50000' \
    'F 36 2' >/dev/null
  printf "H 0 1 1\nH 100 $level $level\nH 100000 $level $level\nO 0 3 h 2 2 h 13 2 h 26 2\n" > "$dir/$level/timei"
  (cd "$dir/$level" && "$engine" </dev/null >out.txt 2>&1) || test $? -eq 1
done
python3 - "$dir" <<'PY'
import sys
d = sys.argv[1]
ok = True
for level in ("1.1", "0.9"):
    t, inlet, middle, outlet = [float(x) for x in open(f"{d}/{level}/timeo").read().split("\n")[-2].split()]
    z = float(level)
    print(f"outlet to {level} m: at {t:g} s inlet {inlet:.4f} m, middle {middle:.4f} m, outlet {outlet:.4f} m")
    moved = all(abs(h - 1) >= 0.03 and (h - 1) * (z - 1) > 0 and abs(h - 1) <= abs(z - 1) + 0.01 for h in (inlet, middle))
    ok = ok and t == 200 and abs(outlet - z) < 1e-6 and moved
print("the reach follows its outlet" if ok else "the reach does not follow the level series")
sys.exit(0 if ok else 1)
PY
