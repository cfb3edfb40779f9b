#!/usr/bin/env python3
"""A flood over a bend that wets part of its dry bank, run as built and
turned in plan: the water knows no north.

usage: turned_bend.py SOURCE_DIR ENGINE WORK_DIR

A bend of radius 20 m (make-channel.py --bend=20 --survey=0.6), 80 m x
12 m, 16 x 6 columns of 3 layers, water at 0.5 m at rest; over the far
third across the ground rises 2.4 m per 12 m (the bank, dry above the
water). The inflow rises from 1 to 3 m3/s between 2 and 12 s, the outflow
held at 1, 20 steps of 1 s under F 36 5 with F 94 0.001 0.1: the flood wets
the foot of the bank and columns there change their cell counts. The same
case is run with every grid point turned by 30 degrees about (17, -5).
Measured from the files the runs write:
  - turned against as built: the corner levels (koordina.t) and the cells'
    speeds (result, the velocity turned back) cell by cell;
  - the water of the cells (unstruc, letter H) and of the corner levels
    (koordina.t) gained from the start against the 27 m3 of net inflow
    (a plain mean of the columns' changes at the corners made 0.05 m3 on
    the bend's unequal columns);
  - no point of the bank wet above the highest level of the water beside
    it, the cell counts of the columns that changed;
  - no nan or inf; ParaView3U.vtk holds the result's cells and their water.
"""
import math
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from grid_water import read_levels, water as corner_water  # noqa: E402
from window_wave import read_grid, water as cell_water  # noqa: E402

GEOMETRY = ["80", "12", "0.5", "16", "6", "3", "1"]
NJ, WIDTH = 6, 12.0
ANGLE, CENTRE = math.radians(30), (17.0, -5.0)
TIMEI = ["N 0 1 1 1 0 0 0 0 0 0 0", "N 2 1 1 1 0 0 0 0 0 0 0", "N 12 1 3 1 0 0 0 0 0 0 0",
         "N 100000 1 3 1 0 0 0 0 0 0 0"]
NET_INFLOW = 27.0  # 1 m3/s from 2 to 12 s, then 2 m3/s, each step at its end's discharges
RUN = ["F 2 UWMH", "F 33 1 20", "K 1 20 50000", "K 4 1 1 1 50 1 1", "F 105 1", "F 36 5", "F 94 0.001 0.1",
       "F 329 1 1 0 0 1 1 1"]


def turn(x, y):
    dx, dy = x - CENTRE[0], y - CENTRE[1]
    return (CENTRE[0] + dx * math.cos(ANGLE) - dy * math.sin(ANGLE),
            CENTRE[1] + dx * math.sin(ANGLE) + dy * math.cos(ANGLE))


def build(source, directory, lines, turned):
    """The case's control and grid: the bank raised over the far third, its
    dry points' level at their ground, every point turned if asked."""
    shutil.rmtree(directory, ignore_errors=True)
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), "--bend=20", "--survey=0.6",
                    directory] + GEOMETRY + lines, check=True, stdout=subprocess.DEVNULL)
    path = os.path.join(directory, "unstruc")
    with open(path) as f:
        text = f.read().split("\n")
    points = [n for n, t in enumerate(text) if len(t.split()) == 5 and "." in t.split()[3]]
    for k, n in enumerate(points):
        w = text[n].split()
        bed = float(w[1]) + 0.2 * WIDTH * max(0.0, (k % (NJ + 1)) / NJ - 0.6)
        x, y = float(w[3]), float(w[4])
        if turned:
            x, y = turn(x, y)
        text[n] = f"{w[0]} {bed:.6f} {max(float(w[2]), bed):.6f} {x:.6f} {y:.6f} "
    with open(path, "w") as f:
        f.write("\n".join(text))


def run(engine, directory):
    p = subprocess.run([engine], cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                       env=dict(os.environ, OMP_NUM_THREADS="1"))
    if p.returncode != 1:
        sys.exit(f"{directory}: status {p.returncode}\n{p.stderr}")


def read_cells(path):
    """{cell: (u, v, w)} of a result file."""
    cells = {}
    with open(path) as f:
        f.readline()
        for line in f:
            w = line.split()
            if w and w[0] == "C":
                cells[int(w[1])] = tuple(float(v) for v in w[2:5])
    return cells


def read_vtk(path):
    """Points and 8-point cells of a legacy ASCII VTK file."""
    with open(path) as f:
        words = f.read().split()
    n = words.index("POINTS")
    count = int(words[n + 1])
    values = [float(v) for v in words[n + 3:n + 3 + 3 * count]]
    xyz = [tuple(values[3 * k:3 * k + 3]) for k in range(count)]
    n = words.index("CELLS")
    cells = [[int(v) for v in words[n + 3 + 9 * k + 1:n + 3 + 9 * k + 9]] for k in range(int(words[n + 1]))]
    return xyz, cells


def column_counts(path):
    """Cells per column, the column by its bottom's centre in plan."""
    xyz, corners = read_grid(path)
    counts = {}
    for c in corners:
        key = tuple(round(sum(xyz[p][a] for p in c[:4]) / 4, 3) for a in (0, 1))
        counts[key] = counts.get(key, 0) + 1
    return counts


def main():
    source, engine, work = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
    fails = []
    dirs = {}
    for name, turned in (("plain", False), ("turned", True)):
        start, wave = os.path.join(work, name + "-start"), os.path.join(work, name)
        build(source, start, ["F 2 UH", "F 329 1 1 0 0 1 1 1"], turned)
        run(engine, start)
        build(source, wave, RUN, turned)
        with open(os.path.join(wave, "timei"), "w") as f:
            f.write("\n".join(TIMEI) + "\n")
        run(engine, wave)
        dirs[name] = (start, wave)

        levels, before = (read_levels(os.path.join(d, "koordina.t")) for d in (wave, start))
        cells = cell_water(*read_grid(os.path.join(wave, "unstruc"))) - \
            cell_water(*read_grid(os.path.join(start, "unstruc")))
        corners = corner_water(levels) - corner_water(before)
        print(f"{name}: the cells gained {cells:.4f} m3, the corner levels {corners:.4f} m3 of {NET_INFLOW}")
        for what, got in (("cells", cells), ("corner levels", corners)):
            if abs(got - NET_INFLOW) > 1e-3:
                fails.append(f"{name}: the {what} gained {got:.4f} m3 of {NET_INFLOW} m3")

        # The bank: a point dry at the start and wet now stands no higher
        # than the highest level of the points beside it that were wet.
        wetted = [k for k, p in levels.items() if p[3] - p[2] > 1e-6 and before[k][3] - before[k][2] <= 1e-6]
        for i, j in wetted:
            beside = [levels[(i + a, j + b)][3] for a in (-1, 0, 1) for b in (-1, 0, 1)
                      if (i + a, j + b) in levels and before[(i + a, j + b)][3] - before[(i + a, j + b)][2] > 1e-6]
            if not beside or levels[(i, j)][3] > max(beside) + 1e-6:
                fails.append(f"{name}: point {i}, {j} wet at {levels[(i, j)][3]:.4f} m above the water beside it")
        was, now = column_counts(os.path.join(start, "unstruc")), column_counts(os.path.join(wave, "unstruc"))
        changed = {k: (was.get(k, 0), now.get(k, 0)) for k in set(was) | set(now) if was.get(k, 0) != now.get(k, 0)}
        print(f"{name}: {len(wetted)} points of the bank wetted; columns that changed their cells: "
              f"{sorted(changed.values())}")
        if not wetted or not changed:
            fails.append(f"{name}: the flood wetted no point of the bank or changed no column's cells")

        for fn in os.listdir(wave):
            with open(os.path.join(wave, fn), errors="replace") as f:
                words = set(f.read().lower().split())
            if words & {"nan", "-nan", "inf", "-inf"}:
                fails.append(f"{name}: {fn} holds nan or inf")
        result = read_cells(os.path.join(wave, "result"))
        vtk = read_vtk(os.path.join(wave, "ParaView3U.vtk"))
        grid = read_grid(os.path.join(wave, "unstruc"))
        print(f"{name}: result {len(result)} cells, ParaView3U.vtk {len(vtk[1])} cells holding "
              f"{cell_water(*vtk):.4f} m3, unstruc {cell_water(*grid):.4f} m3")
        if len(vtk[1]) != len(result) or abs(cell_water(*vtk) - cell_water(*grid)) > 1e-3:
            fails.append(f"{name}: the viewer file does not hold the result's cells and their water")

    plain, turned = (read_levels(os.path.join(dirs[n][1], "koordina.t")) for n in ("plain", "turned"))
    level = max(abs(plain[k][3] - turned[k][3]) for k in plain)
    up, ut = (read_cells(os.path.join(dirs[n][1], "result")) for n in ("plain", "turned"))
    fastest = max(math.hypot(*v) for v in up.values())
    speed = max(math.hypot(u * math.cos(ANGLE) - v * math.sin(ANGLE) - ut[c][0],
                           u * math.sin(ANGLE) + v * math.cos(ANGLE) - ut[c][1], w - ut[c][2])
                for c, (u, v, w) in up.items()) if set(up) == set(ut) else math.inf
    print(f"turned against as built: levels {level:.2e} m apart, velocities {speed:.2e} m/s of {fastest:.3f} m/s")
    # The flow's steps end at the solver's tolerance, and a cell that the
    # flood has just made is the slowest to settle: a direction-dependent
    # rule parts them by centimetres.
    if level > 1e-5 or speed > 2e-3 * fastest:
        fails.append("the turned run parts from the one as built")
    for f in fails:
        print("FAIL:", f)
    sys.exit(1 if fails else 0)


if __name__ == "__main__":
    main()
