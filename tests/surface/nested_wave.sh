#!/bin/sh
# A flood wave through the nested window of examples/nested (its F 64 = 8
# grid): the steady flow of 10 m3/s, then 20 time steps of 1 s under the
# surface's storage (F 36 = 5) with 11 m3/s in and 10 out. The cells must
# gain the wave's 20 m3 within 1e-4 of it (they once gained 4.8 m3, lost
# three quarters of the cells and reported a normal end; later they parted
# from it by 1.4 % in the first second, then gained 20.003 m3), measured on
# the cells' volumes by the flood-wave tool, keep their count and their
# levels in the channel, and the run must end well. The example's own grid (F 64 = 0) ends naming it.
#   nested_wave.sh SOURCE_DIR ENGINE WORK_DIR WAVE_TOOL
set -u
src=$1 engine=$2 dir=$3 tool=$4
rm -rf "$dir" && mkdir -p "$dir/steady" "$dir/wave" "$dir/measure" || exit 1
cp "$src/examples/nested/control" "$src/examples/nested/unstruc" "$dir/steady/" || exit 1
cd "$dir/steady" || exit 1
sed -i 's/^F 64 0/F 64 8/; s/^F 329 .*/F 329 1 1/' control
"$engine" >/dev/null 2>&1
grep -q 'Solution converged' rezizo.mpi1 || { echo "the steady flow did not converge"; exit 1; }
cp control unstruc result ../wave/ && cd ../wave || exit 1
sed -i 's/^F 2 .*/F 2 URW/; s/^K 1 .*/K 1 20 50000/' control
printf 'F 33 1 20\nF 105 1\nF 36 5\n' >> control
printf 'N 0 1 11 10 0 0 0 0 0 0 0\nN 100000 1 11 10 0 0 0 0 0 0 0\n' > timei
cp control unstruc result timei ../measure/ || exit 1
"$engine" >/dev/null 2>&1
status=$?
tail -n 3 rezizo.mpi1
[ "$status" -eq 1 ] || { echo "status $status, not 1"; exit 1; }
! grep -q '^Error' rezizo.mpi1 || { echo "the run reported an error"; exit 1; }
cd ../measure && "$tool" measure . 20 >measure.txt 2>&1
grep -A1 'WAVE t 20.0 s' measure.txt
# WAVE t 20.0 s: gained G m3 of 20.000 (...), ... / levels along the first line: ..., cells N
awk '/WAVE t 20.0 s/ { gained = $6; found = 1; next }
     found && /levels along/ { for (i = 6; i < NF - 1; ++i) { l = $i + 0; if (l < 0.99 || l > 1.1) bad = 1 }
                               cells = $NF; found = 0 }
     END {
       if (gained == "" || (gained - 20 > 0.002) || (20 - gained > 0.002)) { print "gained " gained " of 20 m3"; exit 1 }
       if (bad) { print "a level outside 0.99 .. 1.1 m"; exit 1 }
       if (cells != 2196) { print "cells " cells ", not 2196"; exit 1 }
     }' measure.txt
[ $? -eq 0 ] || exit 1
# The example's own grid (F 64 = 0) builds the cells on the G 3 levels: the
# same wave cannot be stored, and the run ends with -1 naming that cause
# and the algorithms that move the cells under a window, not the coupling.
mkdir -p "$dir/held" && cp "$src/examples/nested/control" "$src/examples/nested/unstruc" "$dir/held/" || exit 1
cd "$dir/held" || exit 1
sed -i 's/^F 2 .*/F 2 UW/; s/^K 1 .*/K 1 3 50000/' control
printf 'F 33 1 20\nF 105 1\nF 36 5\n' >> control
printf 'N 0 1 11 10 0 0 0 0 0 0 0\nN 100000 1 11 10 0 0 0 0 0 0 0\n' > timei
"$engine" >/dev/null 2>&1
status=$?
[ "$status" -eq 255 ] || { echo "held surface: status $status, not 255 (-1)"; exit 1; }
grep -q 'The grid algorithm F 64 = 0 builds the cells of block 1 on fixed levels' rezizo.mpi1 &&
  grep -q 'With the nested window of F 130, F 64 8 or F 137 builds' rezizo.mpi1 &&
  ! grep -q 'coupling of the nested block' rezizo.mpi1 || { echo "held surface: the true cause is not named"; exit 1; }
