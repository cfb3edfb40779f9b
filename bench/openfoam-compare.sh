#!/usr/bin/env bash
# Times the flow solution of the same straight channel (100 m x 10 m x 1 m,
# 1 m3/s per metre of width, rough walls of Strickler 50, k-epsilon) by
# engined2 with the recommended settings (bench/recommended.sh) and by
# OpenFOAM's simpleFoam (the case in bench/openfoam-channel: first-order
# upwind, residuals below 1e-4), run alternately on the same cores, and
# prints each run and the ratios of the times (engined2 / OpenFOAM).
#   bench/openfoam-compare.sh [NI NJ NK [PROCS [ROUNDS]]]
# PROCS 1 (default) pins both to one core (the last this script may use, as
# taskset gives them, or BENCH_CORES); PROCS 4 runs engined2 in 4 thread
# parts (F 206 4) and simpleFoam in 4 processes, both on the first 4 of
# those cores.
# Both report wall-clock and processor seconds; on a loaded machine the
# processor seconds are the steadier figure. CHANNEL="LENGTH WIDTH DEPTH"
# (metres, default "100 10 1") gives the channel another size, always at
# 1 m/s (a discharge of WIDTH x DEPTH m3/s); engined2 then takes the k and
# epsilon relaxation of bench/recommended.sh that suits the cells' shape.
# OpenFOAM's case starts from the flow of its inlet (1 m/s, k 0.0015,
# epsilon 0.0002 in every cell), engined2 from rest with the same k and
# epsilon (the fixed-surface start of bench/recommended.sh); SAME_START=1
# gives engined2 OpenFOAM's start field, velocity included (G 18 1 ...),
# so that the two solvers are compared from the same field.
# OPENFOAM_MALLOC=tuned runs simpleFoam with glibc's allocator told to keep
# its memory (MALLOC_MMAP_THRESHOLD_=33554432 MALLOC_TRIM_THRESHOLD_=
# 4294967296 MALLOC_TOP_PAD_=268435456): as installed, simpleFoam spends a
# quarter or more of its processor time in the kernel's page faults of
# allocations it returns and takes again every iteration; so tuned it runs
# the same iterations to the same field, faster. engined2 runs as it is.
# The OpenFOAM case uses first-order upwind for U, k and epsilon and the
# roughness of Strickler 50 on the bed and on the sides alike.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
ni=${1:-100}
nj=${2:-20}
nk=${3:-10}
procs=${4:-1}
rounds=${5:-3}
# shellcheck source=bench/recommended.sh
source "$root/bench/recommended.sh"
build="$root/build/bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUELM_BUILD_BENCH=ON -DQUELM_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target channel_bench >/dev/null
work="$root/build/openfoam-compare/${ni}x${nj}x${nk}-p$procs${CHANNEL:+-$(echo "$CHANNEL" | tr ' ' x)}"
rm -rf "$work"
mkdir -p "$work"
# The cores this script may use (taskset's), in order: one run takes the
# last of them, PROCS runs the first PROCS.
mapfile -t allowed < <(python3 -c 'import os; print("\n".join(map(str, sorted(os.sched_getaffinity(0)))))')
if [ "${#allowed[@]}" -lt "$procs" ]; then
  echo "openfoam-compare: $procs processes need $procs cores, this process may use ${#allowed[@]}" >&2
  exit 1
fi
if [ "$procs" -gt 1 ]; then
  default_cores=$(IFS=,; echo "${allowed[*]:0:$procs}")
else
  default_cores=${allowed[-1]}
fi
cores=${BENCH_CORES:-$default_cores}

read -r length width depth <<<"${CHANNEL:-100 10 1}"
discharge=$(awk -v w="$width" -v d="$depth" 'BEGIN { print w * d }')
shape=()
if [ "$(awk -v l="$length" -v w="$width" -v d="$depth" -v i="$ni" -v j="$nj" -v k="$nk" 'BEGIN {
  x = l / i; y = w / j; z = d / k; m = x > y ? x : y; n = x > y ? y : x; print (m / n > 3 || m / z > 20) }')" = 1 ]; then
  shape=("${elongated[@]}")
fi

# engined2's case, made once and copied for every run.
cells=$((ni * nj * nk))
"$root/scripts/make-channel.py" "$work/quelm-case" "$length" "$width" "$depth" "$ni" "$nj" "$nk" "$discharge" \
  "W 1 50 1 1" "F 24 0" "K 1 40000 50000" "F 2 UW" "F 206 $([ "$procs" -gt 1 ] && echo "$procs" || echo 0)" \
  "F 65 $((cells + 2 * ni * nj + 1000)) $((3 * cells + 10 * cells / nk + 10000)) $((2 * cells + 10000)) 10000 1000" \
  "${recommended[@]}" ${shape[@]+"${shape[@]}"} \
  "${SAME_START:+G 18 1 0 0 0 0.0015 0.0002}${SAME_START:-${fixed_surface_start[0]}}" >/dev/null

# OpenFOAM's case, its mesh made (and cut for PROCS) once.
of="$work/openfoam-case"
cp -r "$root/bench/openfoam-channel" "$of"
sed -e "s/NI/$ni/; s/NJ/$nj/; s/NK/$nk/; s/LENGTH/$length/g; s/WIDTH/$width/g; s/DEPTH/$depth/g" "$of/system/blockMeshDict.in" \
  >"$of/system/blockMeshDict"
sed -i "s/numberOfSubdomains .*/numberOfSubdomains $procs;/; s/n  *(4 1 1);/n           ($procs 1 1);/" "$of/system/decomposeParDict"
set +u
# shellcheck disable=SC1091
source /usr/share/openfoam/etc/bashrc >/dev/null 2>&1
set -u
(cd "$of" && blockMesh >log.blockMesh 2>&1 && if [ "$procs" -gt 1 ]; then decomposePar -force >log.decomposePar 2>&1; fi) ||
  { echo "openfoam-compare: the OpenFOAM mesh was not made; see $of" >&2; exit 1; }
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 OMP_WAIT_POLICY=passive

# Runs a command on the cores with its output to LOG, prints "WALL CPU"
# seconds.
#   timed LOG COMMAND ...
timed() {
  local log=$1
  shift
  /usr/bin/time -f "%e %U %S" -o "$work/time" taskset -c "$cores" "$@" >"$log" 2>&1
  awk '{printf "%.2f %.2f", $1, $2 + $3}' "$work/time"
}

quelm_run() {
  local run="$work/quelm-run"
  rm -rf "$run"
  cp -r "$work/quelm-case" "$run"
  local t
  t=$(cd "$run" && OMP_NUM_THREADS=$procs timed out "$build/bench/channel_bench")
  grep -q "Solution converged" "$run/rezizo.mpi1" || { echo "openfoam-compare: engined2 did not converge; see $run" >&2; exit 1; }
  local iterations
  iterations=$(sed -n 's/.*iterations \([0-9]*\) .*/\1/p' "$run/out" | head -n 1)
  echo "$iterations $t"
}

openfoam_run() {
  (cd "$of" && foamListTimes -rm >/dev/null 2>&1 || true; rm -rf processor*/[1-9]*)
  local t
  local -a malloc=()
  if [ "${OPENFOAM_MALLOC:-}" = tuned ]; then
    malloc=(env MALLOC_MMAP_THRESHOLD_=33554432 MALLOC_TRIM_THRESHOLD_=4294967296 MALLOC_TOP_PAD_=268435456)
  fi
  if [ "$procs" -gt 1 ]; then
    # Open MPI binds its processes to cores of its own choosing, outside
    # taskset's set; unbound they stay on the cores given.
    t=$(cd "$of" && timed log.simpleFoam ${malloc[@]+"${malloc[@]}"} mpirun --bind-to none -np "$procs" simpleFoam -parallel)
  else
    t=$(cd "$of" && timed log.simpleFoam ${malloc[@]+"${malloc[@]}"} simpleFoam)
  fi
  grep -q "SIMPLE solution converged" "$of/log.simpleFoam" ||
    { echo "openfoam-compare: simpleFoam did not converge; see $of/log.simpleFoam" >&2; exit 1; }
  echo "$(grep -c '^Time = ' "$of/log.simpleFoam") $t"
}

echo "channel ${ni} x ${nj} x ${nk} = $cells cells, $procs core(s) ($cores), $rounds rounds${SAME_START:+, the same start field}, simpleFoam's allocator ${OPENFOAM_MALLOC:-as installed}"
echo "round  engined2: iterations wall cpu   OpenFOAM: iterations wall cpu   ratio wall cpu"
for round in $(seq 1 "$rounds"); do
  read -r qi qw qc <<<"$(quelm_run)"
  read -r oi ow oc <<<"$(openfoam_run)"
  echo "$round  $qi $qw $qc   $oi $ow $oc   $(awk -v a="$qw" -v b="$ow" -v c="$qc" -v d="$oc" 'BEGIN{printf "%.2f %.2f", a/b, c/d}')"
done
echo "engined2 field: $(grep 'pressure gradient' "$work/quelm-run/out")"
