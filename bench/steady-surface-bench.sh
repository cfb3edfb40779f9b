#!/usr/bin/env bash
# Runs every steady free-surface method (F 36 = 0, 2, 4, 7, 8, 10) on three
# channels, each fresh (from rest) and restarted from the converged flow
# under the fixed starting surface (letter R and its `result`), and prints
# per run whether it converged by its own rule, the outer iterations, the
# processor seconds, the level left across the channel and the depth
# against a one-dimensional energy line.
#
# The channels (scripts/make-channel.py, the recommended settings for a
# moving surface of bench/recommended.sh, F 94 0.001 0.01, F 105 10):
#   tilted       200 m x 10 m, bed slope 0.0005, 1 m deep, 8 m3/s, 40 x 10
#                columns of 5 layers, the starting surface tilted 4 cm across
#   bend         a 90-degree bend of radius 60 m (centreline) between two
#                straight reaches, 200 m along the centreline, 12 m wide,
#                1.5 m deep, bed slope 0.0004, 20 m3/s, 40 x 6 columns of
#                5 layers
#   contraction  200 m, narrowing evenly from 20 m to 10 m (the j = 0 bank
#                straight, the other closing in), bed slope 0.0005, 1 m deep
#                at the start, 10 m3/s, 40 x 10 columns of 5 layers
# F 36 = 0 takes its reference cell from G 6 (cell 1, relaxation 0.1) every
# 10 iterations (K 1 second value).
#
# Columns: across, in mm: tilted, the largest level difference across the
# channel at the grid lines x = 5, 100 and 195 m; bend, how much higher
# the outer bank stands than the inner at the middle of the bend (the
# estimate U^2 B / (g R) is printed above the table); contraction, the
# largest level difference across over the reach. depth: the largest depth error along the centreline over the
# middle 80 % of the reach against a standard-step energy line from the
# run's own outlet depth, with the Strickler coefficient the fresh F 36 = 2
# run of the tilted channel gives (its mean energy slope over that part of
# the reach); the bend's line takes the centreline's length and no bend
# loss.
#
# The runs stop at K 1 = 5000 iterations (BENCH_ITERATIONS) to keep the
# bench within about 15 minutes on a loaded machine; a run that reaches it
# shows "NOT". BENCH_JOBS runs go side by side (default 3), each on one
# thread. The engine is build/release/engined2 (ENGINE= another); runs go
# to build/surface-bench/CASE/NAME; BENCH_REPORT_ONLY=1 prints the table of
# the runs already there.
#   bench/steady-surface-bench.sh [CASE ...]     (default: every case)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
engine=${ENGINE:-$root/build/release/engined2}
iterations=${BENCH_ITERATIONS:-5000}
jobs=${BENCH_JOBS:-3}
out=$root/build/surface-bench
# shellcheck source=bench/recommended.sh
source "$root/bench/recommended.sh"
base=("W 1 50 1 1" "F 24 0" "K 1 $iterations 10" "${recommended[@]}" "${elongated[@]}" "F 94 0.001 0.01" "F 105 10")
methods=(0 2 4 7 8 10)

# name | make-channel options | length width depth ni nj nk discharge
all=(
  "tilted|--slope=0.0005 --tilt=0.04|200 10 1 40 10 5 8"
  "bend|--slope=0.0004 --bend=60|200 12 1.5 40 6 5 20"
  "contraction|--slope=0.0005 --widen=0.5|200 20 1 40 10 5 10"
)
cases=()
for entry in "${all[@]}"; do
  [ $# -gt 0 ] && [[ " $* " != *" ${entry%%|*} "* ]] && continue
  cases+=("$entry")
done

# make_case CASE-ENTRY NAME LINE...: writes the case into $out/CASE/NAME.
make_case() {
  local name opts size
  IFS='|' read -r name opts size <<<"$1"
  local dir=$out/$name/$2
  shift 2
  rm -rf "$dir"
  # shellcheck disable=SC2086
  "$root/scripts/make-channel.py" $opts "$dir" $size "${base[@]}" "$@" >/dev/null
}

# run DIR: runs the case there on one thread and keeps its processor seconds.
run() {
  (cd "$1" && OMP_NUM_THREADS=1 OMP_WAIT_POLICY=passive MPIR_CVAR_POLLS_BEFORE_YIELD=1 \
    /usr/bin/time -f "%U" -o cpu "$engine" >out 2>&1)
}
export -f run
export engine

# The flows under the fixed starting surfaces, whose results the restarts read.
if [ -z "${BENCH_REPORT_ONLY:-}" ]; then
fixed=()
for entry in "${cases[@]}"; do
  make_case "$entry" fixed "F 2 UWM"
  fixed+=("$out/${entry%%|*}/fixed")
done
printf '%s\n' "${fixed[@]}" | xargs -P "$jobs" -I{} bash -c 'run {}'

runs=()
for entry in "${cases[@]}"; do
  name=${entry%%|*}
  grep -q "^Solution converged" "$out/$name/fixed/rezizo.mpi1" ||
    echo "steady surface bench: the flow of $name under the fixed surface did not converge" >&2
  for method in "${methods[@]}"; do
    reference=()
    [ "$method" = 0 ] && reference=("G 6 1 0 0 0.1 10")
    make_case "$entry" "$method-fresh" "F 36 $method" "${reference[@]}" "F 2 UWH"
    make_case "$entry" "$method-restart" "F 36 $method" "${reference[@]}" "F 2 URWH"
    cp "$out/$name/fixed/result" "$out/$name/$method-restart/result"
    runs+=("$out/$name/$method-fresh" "$out/$name/$method-restart")
  done
done
printf '%s\n' "${runs[@]}" | xargs -P "$jobs" -I{} bash -c 'run {}'
fi

python3 - "$out" "${cases[@]}" <<'EOF'
import math, os, re, sys

out, entries = sys.argv[1], sys.argv[2:]
g = 9.81


def log_figures(d):
    log = open(os.path.join(d, "rezizo.mpi1")).read()
    ended = re.findall(r"^Flow computation ended at iteration (\d+)", log, re.M)
    result = "conv" if re.search(r"^Converged", log, re.M) else "DIVERGED" if "diverged" in log else "NOT"
    cpu = open(os.path.join(d, "cpu")).read().split()[-1] if os.path.exists(os.path.join(d, "cpu")) else "?"
    return result, int(ended[-1]) if ended else 0, cpu


def levels(d, ni, nj):
    """The crossings of koordina.t (i = 1..ni+1, j = 1..nj+1; the file
    holds one line more of each, outside the grid) as {(i, j): (x, y, bed,
    water)}."""
    grid = {}
    path = os.path.join(d, "koordina.t")
    if not os.path.exists(path):
        return grid
    for line in open(path):
        v = line.split()
        if len(v) == 6 and int(v[0]) <= ni + 1 and int(v[1]) <= nj + 1:
            grid[int(v[0]), int(v[1])] = tuple(float(x) for x in v[2:])
    return grid


def sections(grid):
    """Per grid line i along the channel: (distance along the centreline,
    width, bed and water level at the centre, level across j=last minus j=first)."""
    ii = sorted({i for i, _ in grid})
    jj = sorted({j for _, j in grid})
    mid = jj[len(jj) // 2]
    rows, s, prev = [], 0.0, None
    for i in ii:
        x, y, bed, water = grid[i, mid]
        if prev:
            s += math.hypot(x - prev[0], y - prev[1])
        prev = (x, y)
        a, b = grid[i, jj[0]], grid[i, jj[-1]]
        rows.append((s, math.hypot(b[0] - a[0], b[1] - a[1]), bed, water, b[3] - a[3]))
    return rows


def friction(q, width, h, m):
    area = width * h
    radius = area / (width + 2 * h)
    return (q / (m * area * radius ** (2 / 3))) ** 2


def energy_line(rows, q, m):
    """Depths of a standard-step line upstream from the outlet depth."""
    depths = [0.0] * len(rows)
    depths[-1] = rows[-1][3] - rows[-1][2]
    for n in range(len(rows) - 2, -1, -1):
        s1, b1, z1, _, _ = rows[n + 1]
        s0, b0, z0, _, _ = rows[n]
        h1 = depths[n + 1]
        e1 = z1 + h1 + (q / (b1 * h1)) ** 2 / (2 * g)
        f1 = friction(q, b1, h1, m)

        def gap(h):
            return z0 + h + (q / (b0 * h)) ** 2 / (2 * g) - e1 - 0.5 * (s1 - s0) * (f1 + friction(q, b0, h, m))

        # The subcritical branch: from just above the critical depth.
        lo, hi = 1.01 * ((q / b0) ** 2 / g) ** (1 / 3), h1 + 5
        for _ in range(100):
            mid = 0.5 * (lo + hi)
            if gap(mid) > 0:
                hi = mid
            else:
                lo = mid
        depths[n] = 0.5 * (lo + hi)
    return depths


def middle(rows):
    length = rows[-1][0]
    return [n for n, r in enumerate(rows) if 0.1 * length - 1e-6 <= r[0] <= 0.9 * length + 1e-6]


def calibrated_strickler(rows, q):
    """The Strickler coefficient of the mean energy slope over the middle of the reach."""
    ns = middle(rows)
    a, b = rows[ns[0]], rows[ns[-1]]
    head = lambda r: r[3] + (q / (r[1] * (r[3] - r[2]))) ** 2 / (2 * g)
    slope = (head(a) - head(b)) / (b[0] - a[0])
    ms = [q / (r[1] * (r[3] - r[2]) * ((r[1] * (r[3] - r[2])) / (r[1] + 2 * (r[3] - r[2]))) ** (2 / 3) * math.sqrt(slope))
          for r in (rows[n] for n in ns)]
    return sum(ms) / len(ms)


cases = [e.split("|") for e in entries]
m = None
for name, _, size in cases:
    if name == "tilted":
        v = size.split()
        rows = sections(levels(os.path.join(out, name, "2-fresh"), int(v[3]), int(v[4])))
        if rows:
            m = calibrated_strickler(rows, float(size.split()[6]))
source = "the fresh F 36 = 2 run of the tilted channel"
if m is None:
    m, source = 30.0, "taken, the tilted channel not run"
print(f"energy line: Strickler {m:.1f} ({source})")
for name, _, size in cases:
    length, width, depth, ni, nj, nk, q = (float(v) for v in size.split())
    if name == "bend":
        u = q / (width * depth)
        print(f"bend: U^2 B / (g R) = {1000 * u * u * width / (g * 60):.1f} mm")
print(f"{'case':<12} {'F 36':>4} {'run':<8} {'result':<8} {'iterations':>10} {'cpu-s':>7} {'across-mm':>22} {'depth-%':>8}")
for name, _, size in cases:
    v = size.split()
    q, ni, nj = float(v[6]), int(v[3]), int(v[4])
    for method in (0, 2, 4, 7, 8, 10):
        for mode in ("fresh", "restart"):
            d = os.path.join(out, name, f"{method}-{mode}")
            result, its, cpu = log_figures(d)
            rows = sections(levels(d, ni, nj))
            across, error = "-", "-"
            if rows:
                if name == "tilted":
                    picks = [1, len(rows) // 2, len(rows) - 2]
                    across = " / ".join(f"{1000 * abs(rows[n][4]):.1f}" for n in picks)
                elif name == "bend":
                    # The middle of the bend: the grid line halfway along the centreline.
                    n = min(range(len(rows)), key=lambda k: abs(rows[k][0] - rows[-1][0] / 2))
                    across = f"{1000 * rows[n][4]:.1f}"
                else:
                    across = f"{1000 * max(abs(r[4]) for r in rows):.2f}"
                line = energy_line(rows, q, m)
                error = f"{100 * max(abs(rows[n][3] - rows[n][2] - line[n]) / line[n] for n in middle(rows)):.2f}"
            print(f"{name:<12} {method:>4} {mode:<8} {result:<8} {its:>10} {cpu:>7} {across:>22} {error:>8}")
EOF
