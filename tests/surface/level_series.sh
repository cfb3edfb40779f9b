#!/bin/sh
# A level series (timei H lines) on a channel 500 m x 10 m x 1 m (25 x 2
# columns of 2 layers, 1 m3/s, 2 s steps). Raising or lowering the outlet
# by 0.1 m over 20 s asks the reach to store or give up 500 m3 that no group brings:
# under F 36 = 2 and 17, whose flow stores no water, the run is refused
# before its first step, naming the levels and the way out. A series that
# holds the outlet at its starting level runs, with the outlet held there.
# usage: level_series.sh ENGINE SOURCE_DIR WORK_DIR
set -e
engine=$1; src=$2; dir=$3
rm -rf "$dir"; mkdir -p "$dir"
run() {  # name method outlet-level-from-20-s
  python3 "$src/scripts/make-channel.py" --flat "$dir/$1" 500 10 1 25 2 2 1 'F 2 UWM' 'F 33 2 20' 'K 1 10 50000' 'F 94 0.001 0.01' \
    "F 36 $2" >/dev/null
  printf "H 0 1 1\nH 20 $3 $3\nH 100000 $3 $3\nO 0 3 h 2 2 h 13 2 h 26 2\n" > "$dir/$1/timei"
  (cd "$dir/$1" && { "$engine" </dev/null >out.txt 2>err.txt && echo 0 || echo $?; } >status)
}
fail() { echo "$1"; exit 1; }
for method in 2 17; do
  for level in 1.1 0.9; do
    run "refused-$method-$level" $method $level
    d="$dir/refused-$method-$level"
    test "$(cat "$d/status")" -eq 255 || fail "F 36 = $method, outlet to $level m: status $(cat "$d/status"), not refused"
    low=1.0000; high=$level; test "$level" = 0.9 && low=0.9000 && high=1.0000
    grep -q "moves the level the outlet is held at between $low and $high.* m in this transient run, and the free-surface method F 36 = $method .*comes from no group.*The run stops.*F 36 = 5 or 6" "$d/err.txt" ||
      fail "F 36 = $method, outlet to $level m: no reason given: $(cat "$d/err.txt")"
    ! grep -q "Water account" "$d/rezizo.mpi1" || fail "F 36 = $method, outlet to $level m: a step was computed"
  done
done
run held 2 1
d="$dir/held"
test "$(cat "$d/status")" -eq 1 || fail "a constant series: status $(cat "$d/status"): $(cat "$d/err.txt")"
grep -q "holds the outlet at the level of the time series (timei), 1.0000 m" "$d/rezizo.mpi1" || fail "outlet not held"
! grep -q "moves the level" "$d/rezizo.mpi1" || fail "a constant series refused"
echo "a moving level series is refused under F 36 = 2 and 17; a constant one holds the outlet"
