#!/bin/sh
# A flood wave through the nested window of examples/nested (its F 64 = 8
# grid): the steady flow of 10 m3/s, then 20 time steps of 1 s under the
# surface's storage (F 36 = 5) with 11 m3/s in and 10 out. The run must keep
# the wave's water within 0.1 % or end with the reason: it ends, -1, at the
# update where the cells part from the account of the given discharges
# (where it once gained 4.8 of the 20 m3, lost three quarters of its cells
# and reported a normal end).
#   nested_wave.sh SOURCE_DIR ENGINE WORK_DIR
set -u
src=$1 engine=$2 dir=$3
rm -rf "$dir" && mkdir -p "$dir/steady" "$dir/wave" || exit 1
cp "$src/examples/nested/control" "$src/examples/nested/unstruc" "$dir/steady/" || exit 1
cd "$dir/steady" || exit 1
sed -i 's/^F 64 0/F 64 8/; s/^F 329 .*/F 329 1 1/' control
"$engine" >/dev/null 2>&1
grep -q 'Solution converged' rezizo.mpi1 || { echo "the steady flow did not converge"; exit 1; }
cp control unstruc result ../wave/ && cd ../wave || exit 1
sed -i 's/^F 2 .*/F 2 URW/; s/^K 1 .*/K 1 20 50000/' control
printf 'F 33 1 20\nF 105 1\nF 36 5\n' >> control
printf 'N 0 1 11 10 0 0 0 0 0 0 0\nN 100000 1 11 10 0 0 0 0 0 0 0\n' > timei
"$engine" >/dev/null 2>&1
status=$?
if [ "$status" -eq 1 ]; then
  echo "the wave ran to its end: its water must then be checked here (status 1)"
  exit 1
fi
tail -n 3 rezizo.mpi1
[ "$status" -eq 255 ] || { echo "status $status, not -1"; exit 1; }
grep -q "Error: the water of the cells parted from the run's account at time step" rezizo.mpi1 &&
  grep -q 'The coupling of the nested block (F 130) does not keep the water' rezizo.mpi1
