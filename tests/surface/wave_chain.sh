#!/bin/sh
# A flood wave carried by a chain of two blocks (F 308, one process each,
# sharing the column from 75 to 80 m) against the same channel in one block:
# 150 m x 12 m, flat bed, 1.2 m deep, 30 x 6 columns of five layers
# (F 209 1.7 holds the cell counts), 12 m3/s under a fixed surface until
# converged, then 10 time steps of 1 s from that flow with the time series
# raising the inflow to 18 m3/s and holding the outflow at 12, the surface
# moved by the column volume balance after each. Both must gain the added
# inflow's water to round-off (1e-9 of it) and the chain's levels must be
# the one block's within 1 mm. BED is flat (the default) or survey: a
# surveyed bed (make-channel.py --survey=0.6, a trough 0.6 m deep, a bank
# and an irregularity from point to point), whose sloping bed faces are
# larger than the columns' plan areas.
#   wave_chain.sh SOURCE_DIR ENGINE FLOOD_WAVE_RUN MPIEXEC WORK_DIR steady [BED]
#       the flows under the fixed surface, in one block and in two
#   wave_chain.sh SOURCE_DIR ENGINE FLOOD_WAVE_RUN MPIEXEC WORK_DIR F36 [BED]
#       the wave from those flows with the surface method F36, compared
set -e
source=$1 engine=$2 run=$3 mpiexec=$4 work=$5 method=$6 bed=${7:-flat}
case $bed in
  flat) shape=--flat ;;
  survey) shape=--survey=0.6 ;;
  *) echo "wave_chain.sh: unknown bed $bed" >&2; exit 2 ;;
esac
# block OPTIONS DIR LENGTH COLUMNS [CONTROL LINES]: a block of the channel
# (OPTIONS of make-channel.py separated by |).
block() {
  options=$1 into=$2 length=$3 columns=$4
  shift 4
  IFS='|'
  # shellcheck disable=SC2086
  python3 "$source/scripts/make-channel.py" $shape $options "$into" "$length" 12 1.2 "$columns" 6 5 12 "F 209 1.7" "$@" \
    >/dev/null
  unset IFS
}
# channel DIR PROCESSES [CONTROL LINES]: the channel in one block or two.
channel() {
  case=$1 blocks=$2
  shift 2
  if [ "$blocks" = 1 ]; then
    block "" "$case" 150 30 "$@"
  else
    block "--name=unstruc.mpi1" "$case" 80 16 "F 308 1" "$@"
    block "--x0=75|--name=unstruc.mpi2" "$case" 75 15 "F 308 1" "$@"
  fi
}
if [ "$method" = steady ]; then
  rm -rf "$work"
  for processes in 1 2; do
    channel "$work/blocks-$processes" $processes "F 2 UWM" "K 1 3000"
    (cd "$work/blocks-$processes" && "$mpiexec" -n $processes "$engine" >/dev/null 2>&1 || test $? -eq 1)
  done
  exit 0
fi
for processes in 1 2; do
  dir=$work/wave-$method-$processes
  rm -rf "$dir"
  channel "$dir" $processes "F 2 URW" "F 33 1 20" "K 1 10 50000" "K 4 1 1 1 50 1 1" "F 105 1" "F 36 $method"
  cp "$work/blocks-$processes"/result* "$dir/"
  printf 'N 0 1 18 12 0 0 0 0 0 0 0\nN 100000 1 18 12 0 0 0 0 0 0 0\n' >"$dir/timei"
  "$mpiexec" -n $processes "$run" measure "$dir" 10
done
"$run" compare "$work/wave-$method-1" "$work/wave-$method-2" 1e-9 1e-3
