#!/usr/bin/env bash
# Counts the outer iterations the straight channel of
# bench/channel-iterations.sh (100 m x 10 m x 1 m, 10 m3/s, Strickler 50,
# k-epsilon, the recommended lines and the fixed-surface start of
# bench/recommended.sh, one thread per process) takes in one process and
# split into a chain of two (MPI block mode, F 308 1: block 1 holds the
# columns up to the middle one, block 2 that column and the rest), first
# with the block coupling of the defaults, then with `F 316 3` added, and
# prints the three counts and the chains' ratios to the one process.
# In block mode no process stops at the convergence limit (every block runs
# on until its residuals reach round-off, docs/guide.md section 7), so a
# chain's count is the first outer iteration at which the largest residual
# of every process, as vexlin lists them, is below 0.001: the iteration at
# which one process would have said "Solution converged".
# Fails (exit 1) when a run does not reach the limit, or when the chain
# with F 316 3 takes more than 10 % more iterations than one process.
#   bench/chain-iterations.sh              (100 x 20 x 10 = 20 000 cells)
#   bench/chain-iterations.sh NI NJ NK [control lines added to every run]
# CHAIN_K1 (default 300) is the chains' K 1 limit. The engine is
# build/release/engined2 (ENGINE= another), MPIEXEC (default
# mpiexec.mpich) the launcher; runs go to build/chain-iterations/NIxNJxNK.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
engine=${ENGINE:-$root/build/release/engined2}
mpiexec=${MPIEXEC:-mpiexec.mpich}
k1=${CHAIN_K1:-300}
# shellcheck source=bench/recommended.sh
source "$root/bench/recommended.sh"

ni=${1:-100}
nj=${2:-20}
nk=${3:-10}
shift $(($# >= 3 ? 3 : $#))
extra=("$@")
if [ $((ni % 2)) -ne 0 ]; then
  echo "chain-iterations: NI must be even" >&2
  exit 2
fi
cells=$((ni * nj * nk))
work="$root/build/chain-iterations/${ni}x${nj}x${nk}"
rm -rf "$work"
mkdir -p "$work"
mk="$root/scripts/make-channel.py"
lines=("W 1 50 1 1" "F 24 0" "K 1 $k1 50000" "F 206 0" "F 293 1"
  "F 65 $((cells + 2 * ni * nj + 1000)) $((3 * cells + 10 * cells / nk + 10000)) $((2 * cells + 10000)) 10000 1000"
  "${recommended[@]}" "${fixed_surface_start[@]}" "${extra[@]}")
half=$((ni / 2))
# Column length in metres and the two blocks' lengths and offset.
read -r first second offset < <(python3 -c "d = 100 / $ni; print(($half + 1) * d, ($ni - $half) * d, $half * d)")

# The first iteration of vexlin whose largest residual over all its lines
# (one per process) is below 0.001; empty when none is.
first_below() {
  awk 'NR > 1 { m = 0; for (i = 2; i <= 7; i++) if ($i > m) m = $i
                if (!($1 in mx) || m > mx[$1]) mx[$1] = m; if ($1 > last) last = $1 }
       END { for (i = 1; i <= last; i++) if ((i in mx) && mx[i] < 0.001) { print i; exit } }' "$1"
}

"$mk" "$work/one" 100 10 1 "$ni" "$nj" "$nk" 10 "${lines[@]}" "F 2 UW" >/dev/null
for coupling in 0 3; do
  run="$work/two-$coupling"
  "$mk" --name=unstruc.mpi1 "$run" "$first" 10 1 $((half + 1)) "$nj" "$nk" 10 >/dev/null
  "$mk" --name=unstruc.mpi2 --x0="$offset" "$run" "$second" 10 1 $((ni - half)) "$nj" "$nk" 10 >/dev/null
  # Every process reads the control of the whole channel (its grid sizes and
  # groups), with block mode on.
  "$mk" "$run.whole" 100 10 1 "$ni" "$nj" "$nk" 10 "${lines[@]}" "F 316 $coupling" "F 308 1" "F 2 UW" >/dev/null
  cp "$run.whole/control" "$run/control"
  rm -rf "$run.whole"
done

(cd "$work/one" && OMP_NUM_THREADS=1 "$engine" >out 2>&1)
one=$(first_below "$work/one/vexlin")
status=0
if [ -z "$one" ]; then
  echo "chain-iterations: one process did not converge; see $work/one/rezizo.mpi1" >&2
  exit 1
fi
line="$cells cells: one process $one outer iterations"
for coupling in 0 3; do
  run="$work/two-$coupling"
  (cd "$run" && OMP_NUM_THREADS=1 "$mpiexec" -n 2 "$engine" >out 2>&1)
  two=$(first_below "$run/vexlin")
  if [ -z "$two" ]; then
    echo "chain-iterations: the chain with F 316 $coupling did not reach 0.001 within $k1 iterations; see $run" >&2
    status=1
    line+=", two processes (F 316 $coupling) more than $k1"
    continue
  fi
  line+=", two processes (F 316 $coupling) $two ($(awk -v a="$two" -v b="$one" 'BEGIN { printf "%.2f", a / b }'))"
  if [ "$coupling" = 3 ] && [ $((two * 10)) -gt $((one * 11)) ]; then
    echo "chain-iterations: the chain with F 316 3 took $two outer iterations, more than 1.1 x $one" >&2
    status=1
  fi
done
echo "$line"
exit $status
