#!/usr/bin/env python3
"""Runs the smallest channels of the grid-shape matrix (bench/grid-matrix.sh)
with the recommended settings for their shape and checks that each converges
by its own rule and carries its discharge through every cross-section.

usage: grid_shapes.py SOURCE_DIR ENGINE CASE [SETTINGS]

CASE is one of
    long5     cells 5 m x 1 m x 0.2 m, 40 x 6 columns of 5 layers, flat bed
    surveyed  the same columns on a surveyed bed (a trough 0.5 m deep off the
              centre and a bank), water 1.5 m deep
    moving2   a sloped channel 400 m long of 5 m x 1 m cells whose surface is
              moved by the pressures (F 36 = 2)
    moving7   the same channel with the surface moved from the pressure
              gradient over nine points (F 36 = 7)
SETTINGS is "shape" (default: the recommended lines and the K 3 line that
suits the shape, which the log must name) or "plain" (the recommended lines
alone, with which the multigrid made the elongated channel diverge).

The discharge of cross-section i is the sum over its cells of u times the
cell's cross-section, dy times the column depth over the layer count, the
depths taken from the bed and water levels of the written bedres.t at the
column's corners (so a moved surface counts) and dy from the grid file.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

RECOMMENDED = ["F 168 3", "K 5 0 0 0 10 0 0", "K 4 1 1 1 2 1 1", "K 3 0.9 0.9 0.9 1 0.9 0.9", "F 171 1"]
ELONGATED = "K 3 0.9 0.9 0.9 1 0.6 0.6"
CASES = {
    "long5": ([], (200, 6, 1, 40, 6, 5, 6), []),
    "surveyed": (["--survey=0.5"], (200, 6, 1.5, 40, 6, 5, 6), []),
    "moving2": (["--slope=0.0005"], (400, 6, 1, 80, 6, 5, 6), ["F 94 0.001 0.01", "F 105 10", "F 36 2"]),
    "moving7": (["--slope=0.0005"], (400, 6, 1, 80, 6, 5, 6), ["F 94 0.001 0.01", "F 105 10", "F 36 7"]),
}


def fail(text):
    print("FAIL: " + text)
    sys.exit(1)


def main():
    if len(sys.argv) < 4 or sys.argv[3] not in CASES:
        sys.exit(__doc__)
    source, engine, case = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
    settings = sys.argv[4] if len(sys.argv) > 4 else "shape"
    options, size, extra = CASES[case]
    length, width, depth, ni, nj, nk, discharge = size
    lines = ["W 1 50 1 1", "F 24 0", "K 1 6000 50000", "F 2 UW"] + RECOMMENDED + extra
    if settings == "shape":
        lines.append(ELONGATED)
    work = tempfile.mkdtemp(prefix=f"grid-shape-{case}-")
    try:
        subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py")] + options +
                       [work] + [str(v) for v in size] + lines, check=True, stdout=subprocess.DEVNULL)
        status = subprocess.run([engine], cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        with open(os.path.join(work, "rezizo.mpi1"), errors="replace") as f:
            log = f.read()
        if status != 1:
            fail(f"{case}: exit status {status}")
        if "Solution converged" not in log:
            fail(f"{case}: not converged\n" + "\n".join(log.splitlines()[-6:]))
        iterations = re.findall(r"Flow computation ended at iteration (\d+)", log)
        print(f"{case} ({settings}): converged in {iterations[-1]} outer iterations")
        shape = re.search(r"Grid shape: the cells are up to ([\d.]+) times as long as wide and up to ([\d.]+) "
                          r"times as long as tall; the recommended settings relax k and epsilon ([\d.]+)", log)
        if not shape:
            fail(f"{case}: the log names no grid shape")
        if float(shape.group(1)) < 4.9 or shape.group(3) != "0.6":
            fail(f"{case}: the grid shape line says {shape.group(0)}")
        check_discharge(work, case, ni, nj, nk, discharge)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def check_discharge(work, case, ni, nj, nk, discharge):
    with open(os.path.join(work, "unstruc")) as f:
        points = [line.split() for line in f.read().splitlines()[-(ni + 1) * (nj + 1):]]
    y = {(i, j): float(points[i * (nj + 1) + j][4]) for i in range(ni + 1) for j in range(nj + 1)}
    depth = {}
    with open(os.path.join(work, "bedres.t")) as f:
        for line in f.read().splitlines()[2:]:
            fields = line.split()
            if len(fields) != 7:
                break
            depth[(int(fields[0]) - 1, int(fields[1]) - 1)] = float(fields[4]) - float(fields[3])
    u = {}
    with open(os.path.join(work, "result")) as f:
        for line in f:
            fields = line.split()
            if line.startswith("C ") and len(fields) >= 8:
                u[int(fields[1])] = float(fields[2])
    worst = 0
    for i in range(1, ni + 1):
        q = 0
        for j in range(1, nj + 1):
            corners = [(i - 1, j - 1), (i, j - 1), (i - 1, j), (i, j)]
            h = sum(depth[c] for c in corners) / 4
            dy = 0.5 * (y[(i - 1, j)] - y[(i - 1, j - 1)] + y[(i, j)] - y[(i, j - 1)])
            first = ((j - 1) * ni + (i - 1)) * nk + 1
            q += sum(u[first + k] for k in range(nk)) * dy * h / nk
        worst = max(worst, abs(q / discharge - 1))
    print(f"{case}: the cross-sections carry the discharge within {100 * worst:.2f} %")
    if worst > 0.02:
        fail(f"{case}: a cross-section's discharge is {100 * worst:.2f} % off {discharge} m3/s")


if __name__ == "__main__":
    main()
