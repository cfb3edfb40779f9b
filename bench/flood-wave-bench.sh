#!/usr/bin/env bash
# A flood wave in a straight channel with every transient surface method:
# 2 km x 10 m, flat bed, 1 m deep, 100 x 2 columns of NK layers, carrying
# 10 m3/s under a fixed surface until converged (or K 1 5000), then STEPS
# time steps of 1 s from that flow (20 inner iterations, the surface moved
# after each) with the time series raising the inflow to 15 m3/s and
# holding the outflow at 10. The water the channel gains should be
# 5 m3/s times the time, and a front of about 0.12 m should run down the
# channel at sqrt(g h) + U, about 4.2 m/s. Prints one line per method: how
# the run ended, the time steps, the volume error against the added inflow,
# the front's distance against the celerity's, the front's speed over the
# second half of the run against the celerity and the processor seconds (a
# run that stops gives the time of its last report before the stop).
#   bench/flood-wave-bench.sh [NK [STEPS [METHODS...]]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
nk=${1:-3}
steps=${2:-300}
shift $(($# < 2 ? $# : 2))
methods=("$@")
[ ${#methods[@]} -gt 0 ] || methods=(1 5 6 11 12 13 14 15 16 17 50)
# QUELM_BUILD names a Release build that already has the two programs.
build=${QUELM_BUILD:-$root/build/flood-bench}
if [ -z "${QUELM_BUILD:-}" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j "$(nproc)" --target engined2 flood_wave_run >/dev/null
fi
run="$root/build/flood-wave-bench/nk$nk"
mkdir -p "$run"
export OMP_NUM_THREADS=${OMP_NUM_THREADS:-1} OMP_WAIT_POLICY=passive MPIR_CVAR_POLLS_BEFORE_YIELD=1
if [ ! -s "$run/steady/result" ]; then
  rm -rf "$run/steady"
  "$root/scripts/make-channel.py" --flat "$run/steady" 2000 10 1 100 2 "$nk" 10 "F 2 UWM" "K 1 5000" >/dev/null
  (cd "$run/steady" && "$build/engined2" >/dev/null 2>&1) || true
fi
printf "%-6s %-8s %6s %12s %10s %13s %12s %15s %7s\n" "F 36" "ended" "steps" "volume" "front (m)" "celerity (m)" \
  "speed (m/s)" "celerity (m/s)" "proc s"
for m in "${methods[@]}"; do
  dir="$run/f36-$m"
  rm -rf "$dir"
  "$root/scripts/make-channel.py" --flat "$dir" 2000 10 1 100 2 "$nk" 10 "F 2 URW" "F 33 1 20" "K 1 $steps 50000" \
    "K 4 1 1 1 50 1 1" "F 105 1" "F 36 $m" >/dev/null
  cp "$run/steady/result" "$dir/"
  printf 'N 0 1 15 10 0 0 0 0 0 0 0\nN 100000 1 15 10 0 0 0 0 0 0 0\n' >"$dir/timei"
  TIMEFORMAT=%U,%S
  t=$( { time "$build/tests/flood_wave_run" measure "$dir" 10 >"$dir/out.txt" 2>&1; } 2>&1 || true)
  seconds=$(echo "$t" | tail -n 1 | awk -F, '{printf "%.1f", $1 + $2}')
  line=$(grep '^WAVE' "$dir/out.txt" | tail -n 1 || true)
  ended=$(grep -o 'ended [01]' "$dir/out.txt" | tail -n 1 | cut -c7- || true)
  done_steps=$(grep -o '[0-9]* time steps' "$dir/out.txt" | tail -n 1 | cut -d' ' -f1 || true)
  # A run that stops prints no summary: its last report gives the time.
  [ -n "$done_steps" ] || done_steps="<$(echo "$line" | sed -n 's/^WAVE t \([0-9]*\).*/\1/p')"
  volume=$(echo "$line" | sed -n 's/.*(\([-+0-9.]* %\)).*/\1/p')
  front=$(echo "$line" | sed -n 's/.*front \([-0-9.]*\) m (celerity.*/\1/p')
  celerity=$(echo "$line" | sed -n 's/.*front [-0-9.]* m (celerity \([-0-9.]*\) m).*/\1/p')
  speed=$(echo "$line" | sed -n 's/.*second half \([-0-9.]*\) m\/s.*/\1/p')
  wave=$(echo "$line" | sed -n 's/.*second half [-0-9.]* m\/s (celerity \([-0-9.]*\) m\/s).*/\1/p')
  status=$([ "$ended" = 1 ] && echo normal || echo "stopped")
  printf "%-6s %-8s %6s %12s %10s %13s %12s %15s %7s\n" "$m" "$status" "${done_steps:--}" "${volume:--}" \
    "${front:--}" "${celerity:--}" "${speed:--}" "${wave:--}" "$seconds"
done

# ---- The wave in a chain of blocks ------------------------------------------
# The channel in one block and cut into two and three blocks whose
# neighbours share a column (F 308, one process each), every run with the
# greatest depth of the cell counts given (F 209 1.5, which a chain needs),
# each from its own flow under a fixed surface. Prints per method and
# chain: the water gained against the added inflow, the level 1 040 m from
# the inlet (20 m below the join of two blocks), the largest level
# difference to one block along the channel, and the processor seconds of
# all processes. Runs with QUELM_FLOOD_CHAIN=1 (F 36 5 and 6, the NK and
# STEPS given).
mpiexec=${MPIEXEC:-mpiexec.mpich}
# (blocks, x0 length columns of each part): 20 m columns, 100 along.
chain_parts=("1:0 2000 100" "2:0 1020 51,1000 1000 50" "3:0 680 34,660 680 34,1320 680 34")
chain_case() {  # DIR BLOCKS PARTS LINES...
  local dir=$1 blocks=$2 parts=$3 n=1
  shift 3
  local chain=()
  [ "$blocks" -gt 1 ] && chain=("F 308 1")
  IFS=, read -ra list <<<"$parts"
  for part in "${list[@]}"; do
    read -r x0 length columns <<<"$part"
    local name=unstruc
    [ "$blocks" -gt 1 ] && name=unstruc.mpi$n
    "$root/scripts/make-channel.py" --flat --x0="$x0" --name="$name" "$dir" "$length" 10 1 "$columns" 2 "$nk" 10 \
      "F 209 1.5" "${chain[@]}" "$@" >/dev/null
    n=$((n + 1))
  done
}
chain_section() {
  echo
  printf "%-6s %-7s %10s %8s %12s %14s %7s\n" "F 36" "blocks" "gained" "error" "level 1040 m" "to one block" "proc s"
  for m in 5 6; do
    for entry in "${chain_parts[@]}"; do
      blocks=${entry%%:*}
      parts=${entry#*:}
      base="$run/chain-$blocks"
      if [ ! -s "$base/steady/done" ]; then
        rm -rf "$base/steady"
        chain_case "$base/steady" "$blocks" "$parts" "F 2 UWM" "K 1 5000"
        (cd "$base/steady" && "$mpiexec" -n "$blocks" "$build/engined2" >/dev/null 2>&1; touch done) || true
      fi
      dir="$base/f36-$m"
      rm -rf "$dir"
      chain_case "$dir" "$blocks" "$parts" "F 2 URWM" "F 33 1 20" "K 1 $steps 50000" "K 4 1 1 1 50 1 1" "F 105 1" \
        "F 36 $m"
      cp "$base"/steady/result* "$dir/"
      printf 'N 0 1 15 10 0 0 0 0 0 0 0\nN 100000 1 15 10 0 0 0 0 0 0 0\n' >"$dir/timei"
      TIMEFORMAT=%U,%S
      t=$( { time "$mpiexec" -n "$blocks" "$build/tests/flood_wave_run" measure "$dir" 10 >"$dir/out.txt" 2>&1; } 2>&1 \
        || true)
      seconds=$(echo "$t" | tail -n 1 | awk -F, '{printf "%.1f", $1 + $2}')
      gained=$(awk '/^gained/ {printf "%.3f", $2}' "$dir/wave-end.txt" 2>/dev/null || true)
      error=$(grep '^WAVE' "$dir/out.txt" | tail -n 1 | sed -n 's/.*(\([-+0-9.]* %\)).*/\1/p')
      level=$(awk '$1 == "1040.000000" {printf "%.4f", $2}' "$dir/wave-end.txt" 2>/dev/null || true)
      apart=-
      [ "$blocks" -gt 1 ] && apart=$("$build/tests/flood_wave_run" compare "$run/chain-1/f36-$m" "$dir" 1 1 |
        sed -n 's/.*levels at most \([0-9.]*\) m apart.*/\1 m/p')
      printf "%-6s %-7s %10s %8s %12s %14s %7s\n" "$m" "$blocks" "${gained:--}" "${error:--}" "${level:--}" "${apart:--}" \
        "$seconds"
    done
  done
}
if [ "${QUELM_FLOOD_CHAIN:-0}" = 1 ]; then chain_section; fi

# Multi-layer columns and the one-cell depth of F 94. Unless F 94 gives it,
# a grid line shallower than 0.1 x sqrt(largest column area) gets one cell:
# 1 m on the 20 m x 5 m columns here, the channel's whole depth, so the
# layers go as the water moves. F36_F94_LAYERS (default "3 4") lists the
# layer counts, each run with F 36 = 5 under the default F 94 and under
# F 94 0.001 0.01, for STEPS steps; the cells are those of the grid after
# the first update and at the end. Runs with QUELM_FLOOD_F94=1.
f94_section() {
  f94_layers=${F36_F94_LAYERS:-3 4}
  echo
  echo "Multi-layer columns, F 36 = 5, the default F 94 against F 94 0.001 0.01:"
  printf "%-4s %-15s %-8s %6s %12s %12s %10s %13s %12s %15s\n" "NK" "F 94" "ended" "steps" "cells" "volume" \
    "front (m)" "celerity (m)" "speed (m/s)" "celerity (m/s)"
  for nk in $f94_layers; do
    for f94 in default "0.001 0.01"; do
      lines=()
      [ "$f94" = default ] || lines=("F 94 $f94")
      tag=${f94// /-}
      base="$root/build/flood-wave-bench/f94-$tag-nk$nk"
      mkdir -p "$base"
      if [ ! -s "$base/steady/result" ]; then
        rm -rf "$base/steady"
        "$root/scripts/make-channel.py" --flat "$base/steady" 2000 10 1 100 2 "$nk" 10 "F 2 UWM" "K 1 5000" \
          "${lines[@]}" >/dev/null
        (cd "$base/steady" && "$build/engined2" >/dev/null 2>&1) || true
      fi
      dir="$base/wave"
      rm -rf "$dir"
      "$root/scripts/make-channel.py" --flat "$dir" 2000 10 1 100 2 "$nk" 10 "F 2 URW" "F 33 1 20" "K 1 $steps 50000" \
        "K 4 1 1 1 50 1 1" "F 105 1" "F 36 5" "${lines[@]}" >/dev/null
      cp "$base/steady/result" "$dir/"
      printf 'N 0 1 15 10 0 0 0 0 0 0 0\nN 100000 1 15 10 0 0 0 0 0 0 0\n' >"$dir/timei"
      "$build/tests/flood_wave_run" measure "$dir" 1 >"$dir/out.txt" 2>&1 || true
      first=$(grep -o 'cells [0-9]*' "$dir/out.txt" | head -n 1 | cut -d' ' -f2)
      last=$(grep -o 'cells [0-9]*' "$dir/out.txt" | tail -n 1 | cut -d' ' -f2)
      line=$(grep '^WAVE' "$dir/out.txt" | tail -n 1 || true)
      ended=$(grep -o 'ended [01]' "$dir/out.txt" | tail -n 1 | cut -c7- || true)
      done_steps=$(grep -o '[0-9]* time steps' "$dir/out.txt" | tail -n 1 | cut -d' ' -f1 || true)
      volume=$(echo "$line" | sed -n 's/.*gained \([-0-9.]*\) m3 of \([-0-9.]*\) (\([-+0-9.]* %\)).*/\1 of \2 (\3)/p')
      front=$(echo "$line" | sed -n 's/.*front \([-0-9.]*\) m (celerity.*/\1/p')
      celerity=$(echo "$line" | sed -n 's/.*front [-0-9.]* m (celerity \([-0-9.]*\) m).*/\1/p')
      speed=$(echo "$line" | sed -n 's/.*second half \([-0-9.]*\) m\/s.*/\1/p')
      wave=$(echo "$line" | sed -n 's/.*second half [-0-9.]* m\/s (celerity \([-0-9.]*\) m\/s).*/\1/p')
      status=$([ "$ended" = 1 ] && echo normal || echo "stopped")
      printf "%-4s %-15s %-8s %6s %12s %12s %10s %13s %12s %15s\n" "$nk" "$f94" "$status" "${done_steps:--}" \
        "${first:--} -> ${last:--}" "${volume:--}" "${front:--}" "${celerity:--}" "${speed:--}" "${wave:--}"
    done
  done
}
if [ "${QUELM_FLOOD_F94:-0}" = 1 ]; then f94_section; fi
