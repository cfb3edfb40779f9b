#!/usr/bin/env bash
# Runs the steady flow solver on a matrix of channel shapes with the
# recommended settings for each shape (bench/recommended.sh: the elongated
# line for cells more than 3 times as long as wide or 20 times as long as
# tall, its fixed-surface form under a fixed surface, and the elongated line
# for a moving surface; the start from rest with k and epsilon for a fixed
# surface) and prints for each case
# whether it converged by its own rule, the outer iterations and the
# processor seconds. The cases cover cells from a quarter to ten times as
# long as wide and 16 to 200 times as long as tall, 4 to 20 layers, 3 to 60
# columns across; flat, sloped and surveyed beds (a trough and a bank); a
# straight and a widening channel; a fixed surface and one moved by F 36 = 2
# and 7.
#   bench/grid-matrix.sh [CASE ...]        (default: every case)
#   GRID_MATRIX_SETTINGS="line;line" adds control lines to every case.
#   GRID_MATRIX_OPENFOAM=1 also runs OpenFOAM's simpleFoam (the case of
#   bench/openfoam-channel at the same size, cells and velocity) on the
#   straight flat-bed rigid-lid cases and prints its iterations, processor
#   seconds and the ratio of engined2's to them ("pcg": its GAMG pressure
#   solves stalled and the run was repeated with conjugate gradients).
#   OPENFOAM_MALLOC=tuned runs simpleFoam with glibc's allocator told to
#   keep its memory, as bench/openfoam-compare.sh does.
# The engine is build/release/engined2 (ENGINE= another); runs go to
# build/grid-matrix/CASE.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
engine=${ENGINE:-$root/build/release/engined2}
# shellcheck source=bench/recommended.sh
source "$root/bench/recommended.sh"
moving=("F 94 0.001 0.01" "F 105 10")

# name | make-channel options | length width depth ni nj nk discharge | extra lines (;-separated)
cases=(
  "square|-|100 10 1 50 10 8 10|"
  "wide|-|20 12 1 40 6 5 12|"
  "long5|-|200 6 1 40 6 5 6|"
  "long10|-|400 6 1 40 6 5 6|"
  "flat83|-|320 8 0.3 64 8 5 2.4|"
  "flat200|-|400 6 0.2 40 3 4 1.2|"
  "layers20|-|200 6 2 40 6 20 12|"
  "across60|-|200 60 1 40 60 5 60|"
  "sloped|--slope=0.001|200 6 1 40 6 5 6|"
  "surveyed|--survey=0.5|200 6 1.5 40 6 5 6|"
  "widening|--widen=2|200 6 1 40 6 5 6|"
  "moving2|--slope=0.0005|400 6 1 80 6 5 6|F 36 2"
  "moving7|--slope=0.0005|400 6 1 80 6 5 6|F 36 7"
  "survmov2|--survey=0.5 --slope=0.0005|200 6 1.5 40 6 5 6|F 36 2"
  "survshal|--survey=0.2 --slope=0.0008|300 8 0.45 60 8 6 1.2|F 36 2"
)

wanted=" $* "
printf '%-9s %6s %-6s %-7s %-4s %-12s %8s %s\n' case cells "dx:dy" "dx:dz" k/e result cpu-s \
  "${GRID_MATRIX_OPENFOAM:+ OpenFOAM: iterations cpu-s ratio}"
for entry in "${cases[@]}"; do
  IFS='|' read -r name opts size extra <<<"$entry"
  [ $# -gt 0 ] && [[ $wanted != *" $name "* ]] && continue
  read -r length width depth ni nj nk q <<<"$size"
  run="$root/build/grid-matrix/$name"
  rm -rf "$run"
  lines=("W 1 50 1 1" "F 24 0" "K 1 ${GRID_MATRIX_ITERATIONS:-20000} 50000" "F 2 UW" "${recommended[@]}")
  [ -n "$extra" ] && lines+=("${moving[@]}" "$extra")
  read -r dx dy dz <<<"$(awk -v l="$length" -v w="$width" -v d="$depth" -v i="$ni" -v j="$nj" -v k="$nk" \
    'BEGIN { print l / i, w / j, d / k }')"
  shape=$(awk -v a="$dx" -v b="$dy" -v c="$dz" 'BEGIN { m = a > b ? a : b; n = a > b ? b : a; print (m / n > 3 || m / c > 20) }')
  if [ -n "$extra" ]; then lines+=("${elongated[@]}")
  elif [ "$shape" = 1 ]; then lines+=("${elongated_fixed[@]}"); fi
  [ -z "$extra" ] && lines+=("${fixed_surface_start[@]}")
  if [ -n "${GRID_MATRIX_SETTINGS:-}" ]; then
    IFS=';' read -r -a more <<<"$GRID_MATRIX_SETTINGS"
    lines+=("${more[@]}")
  fi
  # shellcheck disable=SC2086
  "$root/scripts/make-channel.py" $([ "$opts" != - ] && echo "$opts") "$run" "$length" "$width" "$depth" \
    "$ni" "$nj" "$nk" "$q" "${lines[@]}" >/dev/null
  start=$(date +%s.%N)
  (cd "$run" && OMP_NUM_THREADS=1 OMP_WAIT_POLICY=passive /usr/bin/time -f "%U" -o cpu "$engine" >out 2>&1)
  log="$run/rezizo.mpi1"
  iterations=$(sed -n 's/^Flow computation ended at iteration \([0-9]*\).*/\1/p' "$log" | tail -n 1)
  if grep -q "^Converged" "$log"; then result="conv-$iterations"
  elif grep -q "diverged" "$log"; then result="DIVERGED-$(sed -n 's/.*inner and \([0-9]*\) outer.*/\1/p' "$log" | head -n 1)"
  else result="NOT-$iterations"; fi
  relax=$(grep -q "^K 3 .* 0.6 0.6" "$run/control" && echo 0.6 || echo 0.9)
  openfoam=""
  if [ -n "${GRID_MATRIX_OPENFOAM:-}" ] && [ "$opts" = - ] && [ -z "$extra" ]; then
    of="$run/openfoam"
    cp -r "$root/bench/openfoam-channel" "$of"
    sed -e "s/NI/$ni/; s/NJ/$nj/; s/NK/$nk/; s/LENGTH/$length/g; s/WIDTH/$width/g; s/DEPTH/$depth/g" \
      "$of/system/blockMeshDict.in" >"$of/system/blockMeshDict"
    (
      set +u
      # shellcheck disable=SC1091
      source /usr/share/openfoam/etc/bashrc >/dev/null 2>&1
      if [ "${OPENFOAM_MALLOC:-}" = tuned ]; then
        export MALLOC_MMAP_THRESHOLD_=33554432 MALLOC_TRIM_THRESHOLD_=4294967296 MALLOC_TOP_PAD_=268435456
      fi
      cd "$of" && blockMesh >log.blockMesh 2>&1 && /usr/bin/time -f "%U %S" -o time simpleFoam >log.simpleFoam 2>&1
      # On very flat cells GAMG with Gauss-Seidel smoothing stalls: each
      # pressure solve runs to its limit of 1000 cycles and the time is
      # mostly lost there. A user would change the pressure solver, so the
      # run is repeated with conjugate gradients (DIC) and that one counts,
      # marked "pcg".
      if grep -q "Solving for p.*No Iterations 1000$" log.simpleFoam; then
        mv log.simpleFoam log.simpleFoam.gamg
        foamListTimes -rm >/dev/null 2>&1
        sed -i 's/solver          GAMG;/solver          PCG; preconditioner DIC;/; /smoother        GaussSeidel;/d' \
          system/fvSolution
        /usr/bin/time -f "%U %S" -o time simpleFoam >log.simpleFoam 2>&1
        touch pcg
      fi
    )
    ofcpu=$(awk '{ printf "%.2f", $1 + $2 }' "$of/time")
    ofconv=$(grep -q "SIMPLE solution converged" "$of/log.simpleFoam" && echo conv || echo NOT)
    openfoam=" $ofconv-$(grep -c '^Time = ' "$of/log.simpleFoam") $ofcpu $(awk -v a="$(tail -n 1 "$run/cpu")" -v b="$ofcpu" \
      'BEGIN { printf "%.2f", a / b }')$([ -e "$of/pcg" ] && echo " pcg")"
  fi
  printf '%-9s %6d %-6s %-7s %-4s %-12s %8s %s\n' "$name" $((ni * nj * nk)) \
    "$(awk -v a="$dx" -v b="$dy" 'BEGIN { printf "%g", a / b }')" \
    "$(awk -v a="$dx" -v b="$dy" -v c="$dz" 'BEGIN { printf "%.3g", (a > b ? a : b) / c }')" \
    "$relax" "$result" "$(tail -n 1 "$run/cpu")" "$openfoam"
done
