#!/bin/sh
# The second-order time derivative of F 208: a closed basin 200 m x 10 m x
# 2 m (4 x 1 columns of 10 layers) under a wind of 10 m/s from rest, run
# 20 s with time steps of 1, 0.5 and 0.25 s, every step converged (F 54 1e-6,
# the recommended solver settings for its flat cells). The horizontal
# velocities of the top and the bed cell of the second column change by
# about a quarter as much from 0.5 to 0.25 s as from 1 to 0.5 s (errors
# falling as dt squared: 3.5 to 4.5 times; the first-order term gives a
# half).
# usage: second_order_time.sh ENGINE SOURCE_DIR WORK_DIR
set -e
engine=$1; src=$2; dir=$3
rm -rf "$dir"; mkdir -p "$dir"
for dt in 1 0.5 0.25; do
  python3 "$src/scripts/make-channel.py" --flat "$dir/$dt" 200 10 2 4 1 10 1e-20 'F 2 UW' "F 33 $dt 60" \
    "K 1 $(python3 -c "print(round(20 / $dt))") 50000" 'F 52 10 1 0' 'F 54 1e-6' 'F 208 1' 'F 94 0.001 0.01' \
    'F 168 3' 'K 5 0 0 0 10 0 0' 'K 4 1 1 1 2 1 1' 'K 3 0.9 0.9 0.9 1 0.6 0.6' 'F 171 1' >/dev/null
  printf 'O 0 2 u 20 u 11\n' > "$dir/$dt/timei"
  (cd "$dir/$dt" && "$engine" </dev/null >out.txt 2>&1) || test $? -eq 1
  if grep -q "did not converge" "$dir/$dt/rezizo.mpi1"; then echo "steps of $dt s did not converge"; exit 1; fi
done
python3 - "$dir" <<'PY'
import sys
d = sys.argv[1]
last = {dt: [float(x) for x in open(f"{d}/{dt}/timeo").read().split("\n")[-2].split()] for dt in ("1", "0.5", "0.25")}
ok = all(last[dt][0] == 20 for dt in last)
for cell, i in (("top", 1), ("bed", 2)):
    coarse, fine = last["1"][i] - last["0.5"][i], last["0.5"][i] - last["0.25"][i]
    ratio = coarse / fine if fine != 0 else 0
    print(f"{cell} cell: u {last['1'][i]:.7e} / {last['0.5'][i]:.7e} / {last['0.25'][i]:.7e}, differences falling {ratio:.2f} times")
    ok = ok and 3.5 < ratio < 4.5
print("second order" if ok else "not second order in dt")
sys.exit(0 if ok else 1)
PY
