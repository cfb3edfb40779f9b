#!/usr/bin/env bash
# Runs the examples and a set of variants of them with two builds of
# engined2 and compares every file each run leaves, byte for byte. Only the
# wall-time line of the process log is left out. For restructurings that
# must not change a result.
# Usage: scripts/compare-results.sh BASE_BUILD NEW_BUILD [CASE ...]
#   BASE_BUILD, NEW_BUILD: build directories holding engined2
#   CASE: names from the table below (default: all of them)
# Example: scripts/compare-results.sh build/base build/release
set -uo pipefail
case "${1:-}" in
  --help | -h) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
esac
[ $# -ge 2 ] || { sed -n '6,9p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
base=$(cd "$1" && pwd)/engined2
new=$(cd "$2" && pwd)/engined2
shift 2
for e in "$base" "$new"; do
  [ -x "$e" ] || { echo "no engined2 at $e" >&2; exit 2; }
done

# name | example folder | control lines added before the task line (";"
# separates lines) | task line in place of the example's (empty: kept)
cases=(
  "basic|basic||"
  "channel|channel||"
  "backwater|backwater||"
  "nested|nested||"
  "bedpoints|bedpoints||"
  "sediment|sediment||"
  "basic-fast-solver|basic|F 170 1|"
  "basic-modular-solver|basic|F 328 1|"
  "basic-roughness-given|basic|F 16 0.05|"
  "basic-turbulence-1|basic|F 24 1|"
  "channel-fast-solver|channel|F 170 1;K 3 0.9 0.9 0.9 0.3 0.9 0.9|"
  "sediment-modular-solver|sediment|F 328 1|"
  "sediment-formula-E|sediment|F 10 E|"
  "sediment-formula-M|sediment|F 10 M|"
  "sediment-formula-Y|sediment|F 10 Y|"
  "sediment-formula-S|sediment|F 10 S|"
  "sediment-formula-A|sediment|F 10 A|"
  "sediment-formula-I|sediment|F 10 I|"
  "sediment-slope|sediment|F 5 2;F 109 1.3 0.7 0.3|"
  "backwater-surface-4|backwater|F 36 4|"
  "backwater-surface-7|backwater|F 36 7|"
  "backwater-surface-9|backwater|F 36 9|"
  "backwater-surface-10|backwater|F 36 10|"
  "backwater-surface-fast|backwater|F 170 1|"
  "channel-one-part|channel|F 206 1|"
  "backwater-one-part|backwater|F 206 1|"
  "sediment-one-part|sediment|F 206 1|"
  "basic-kinematic|basic|F 33 0.5 20;K 1 10 50000;F 105 1;F 36 50|"
  "nested-kinematic|nested|F 64 8;F 33 0.1 20;K 1 10 50000;F 105 1;F 36 50|"
  "basic-kinematic-froude|basic|F 33 0.5 20;K 1 10 50000;F 105 1;F 36 50;F 227 2|"
  "nested-kinematic-froude|nested|F 64 8;F 33 0.1 20;K 1 10 50000;F 105 1;F 36 50;F 227 2|"
  "nested-column-balance|nested|F 64 8;F 33 0.1 20;K 1 10 50000;F 105 1;F 36 5|"
)
selected=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_case() {  # dir example extra task
  local dir=$1 example=$2 extra=$3 task=$4
  mkdir -p "$dir"
  cp -r "$root/examples/$example/." "$dir/"
  rm -f "$dir/README.md"
  python3 - "$dir/control" "$extra" "$task" <<'PY'
import sys
path, extra, task = sys.argv[1:4]
lines = open(path).read().splitlines()
add = [l.strip() for l in extra.split(";") if l.strip()]
out = []
for line in lines:
    if line.startswith("F 2 "):
        out += add
        out.append(task or line)
    else:
        out.append(line)
open(path, "w").write("\n".join(out) + "\n")
PY
}

run_one() {  # engine dir
  (cd "$2" && OMP_NUM_THREADS=2 OMP_WAIT_POLICY=passive timeout 600 "$1" >stdout 2>&1; echo "exit $?" >>stdout)
}

names=()
for c in "${cases[@]}"; do
  IFS='|' read -r name example extra task <<<"$c"
  if [ ${#selected[@]} -gt 0 ] && [[ ! " ${selected[*]} " =~ " $name " ]]; then continue; fi
  names+=("$name")
  make_case "$work/base/$name" "$example" "$extra" "$task"
  make_case "$work/new/$name" "$example" "$extra" "$task"
done
[ ${#names[@]} -gt 0 ] || { echo "no case selected" >&2; exit 2; }

export -f run_one
for name in "${names[@]}"; do
  echo "$base $work/base/$name"
  echo "$new $work/new/$name"
done | xargs -P "${COMPARE_JOBS:-4}" -L 1 bash -c 'run_one "$0" "$1"'

failed=0
for name in "${names[@]}"; do
  a=$work/base/$name b=$work/new/$name
  for d in "$a" "$b"; do
    for log in "$d"/rezizo.mpi*; do
      [ -f "$log" ] && sed -i '/^Elapsed wall time: /d' "$log"
    done
  done
  if diff -r -q "$a" "$b" >"$work/diff" 2>&1; then
    echo "same     $name ($(ls "$a" | wc -l) files, $(tail -n 1 "$a/stdout"))"
  else
    echo "DIFFERS  $name:"
    sed 's/^/    /' "$work/diff"
    failed=1
  fi
done
exit $failed
