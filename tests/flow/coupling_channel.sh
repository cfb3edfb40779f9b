#!/bin/sh
# A pressure-velocity coupling (F 171) on a straight channel, 100 m x 20 m x
# 1.5 m (20 x 4 columns of 4 layers, 30 m3/s, the recommended multigrid
# lines with the default two sweeps of the pressure equation), held against
# the consistent coupling's field on the same grid: the run converges with
# its continuity residual measured, each discharge group carries 30 m3/s
# within 0.01 %, and every velocity comes within 1e-3 of the largest speed
# of the consistent coupling's.
# usage: coupling_channel.sh ENGINE SOURCE_DIR WORK_DIR "F 171 v" "K 3 ..."
set -e
engine=$1; src=$2; dir=$3; coupling=$4; relax=$5
rm -rf "$dir"; mkdir -p "$dir"
run() {
  python3 "$src/scripts/make-channel.py" "$dir/$1" 100 20 1.5 20 4 4 30 'W 1 35 1 1' 'K 1 2000 50000' 'F 168 3' \
    'K 5 0 0 0 10 0 0' 'K 4 1 1 1 2 1 1' 'G 18 0 0 0 0 0.0015 0.0002' 'F 2 UWM' "$2" "$3" >/dev/null
  status=0
  (cd "$dir/$1" && "$engine" </dev/null >out 2>&1) || status=$?
  if [ "$status" -ne 1 ] || ! grep -q 'Solution converged' "$dir/$1/rezizo.mpi1"; then
    echo "$2 with $3: status $status, not converged"; tail -3 "$dir/$1/rezizo.mpi1"; exit 1
  fi
}
run consistent 'F 171 1' 'K 3 0.9 0.9 0.9 1 0.9 0.9'
run coupling "$coupling" "$relax"
log="$dir/coupling/rezizo.mpi1"
grep 'Flow computation ended' "$log"
# The continuity residual is the fourth of the residuals; 0 means unmeasured.
if grep 'Flow computation ended' "$log" | awk '{ exit !($17 + 0 == 0) }'; then
  echo "the continuity residual was not measured"; exit 1
fi
for group in inflow outflow; do
  if ! grep -Eq "\\($group\\): given 30.0000 m3/s, through its 16 faces (29\\.99[7-9]|30\\.00[0-2])" "$log"; then
    echo "the $group group does not carry 30 m3/s:"; grep "($group)" "$log"; exit 1
  fi
done
python3 "$src/tests/flow/same_velocity_field.py" "$dir/coupling/result" "$dir/consistent/result" 1e-3
