#!/bin/sh
# A transient run continued from the results of a first one goes on from
# their time: a channel whose inflow the time series ramps from 1 to 3 m3/s
# over 10 s, run 10 s at once and run 5 s then continued 5 s from its
# results, ends at the same time with the same velocity (timeo).
# usage: continued_clock.sh ENGINE SOURCE_DIR WORK_DIR
set -e
engine=$1; src=$2; dir=$3
rm -rf "$dir"; mkdir -p "$dir"
make() {
  python3 "$src/scripts/make-channel.py" --flat "$dir/$1" 100 10 1 10 2 1 1 "$2" 'F 33 1 10' "K 1 $3 50000" >/dev/null
  printf 'N 0 1 1 1 0 0 0 0 0 0 0\nN 10 1 3 3 0 0 0 0 0 0 0\nO 0 1 u 5\n' > "$dir/$1/timei"
}
run() { (cd "$dir/$1" && "$engine" </dev/null >out.txt 2>&1) || test $? -eq 1; }
make full 'F 2 UW' 10; run full
make first 'F 2 UWM' 5; run first
make continued 'F 2 URW' 5; cp "$dir/first/result" "$dir/continued/"; run continued
full=$(tail -1 "$dir/full/timeo"); continued=$(tail -1 "$dir/continued/timeo")
echo "full: $full; continued: $continued"
grep -q "The results read were written at 5.000000 seconds" "$dir/continued/rezizo.mpi1"
python3 - "$full" "$continued" <<'PY'
import sys
a = [float(x) for x in sys.argv[1].split()]
b = [float(x) for x in sys.argv[2].split()]
ok = a[0] == b[0] == 10 and abs(a[1] - b[1]) <= 1e-6 * abs(a[1])
print("same time and velocity" if ok else "the continued run parts from the whole one")
sys.exit(0 if ok else 1)
PY
