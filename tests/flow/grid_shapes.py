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
    shallow   a surveyed channel 0.45 m deep under a surface moved by F 36 = 2,
              whose shallow columns over the bank lose cells as the surface
              settles (the grid algorithm F 64 2 fits a column's layers to its
              depth)
SETTINGS is "shape" (default: the recommended lines and the K 3 line that
suits the shape, which the log must name) or "plain" (the recommended lines
alone, with which the multigrid made the elongated channel diverge).

The discharge of each slab of cells between two cross-sections is the sum
over its cells of u times the cell's volume over the slab's length, the
cells taken from the grid the run writes at its end (letter H).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
from optionsweep.files import cells_with_u  # noqa: E402

RECOMMENDED = ["F 168 3", "K 5 0 0 0 10 0 0", "K 4 1 1 1 2 1 1", "K 3 0.9 0.9 0.9 1 0.9 0.9", "F 171 1"]
# The K 3 line for cells more than 3 times as long as wide or 20 times as
# long as tall: under a fixed surface, and under a moving one.
ELONGATED_FIXED = "K 3 0.8 0.8 0.8 1 0.6 0.6"
ELONGATED_MOVING = "K 3 0.9 0.9 0.9 1 0.6 0.6"
CASES = {
    "long5": ([], (200, 6, 1, 40, 6, 5, 6), []),
    "surveyed": (["--survey=0.5"], (200, 6, 1.5, 40, 6, 5, 6), []),
    "moving2": (["--slope=0.0005"], (400, 6, 1, 80, 6, 5, 6), ["F 94 0.001 0.01", "F 105 10", "F 36 2"]),
    "moving7": (["--slope=0.0005"], (400, 6, 1, 80, 6, 5, 6), ["F 94 0.001 0.01", "F 105 10", "F 36 7"]),
    "shallow": (["--survey=0.2", "--slope=0.0008"], (150, 6, 0.45, 30, 6, 6, 0.9),
                ["F 94 0.001 0.01", "F 105 10", "F 36 2", "K 1 20000 50000"]),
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
    lines = ["W 1 50 1 1", "F 24 0", "K 1 6000 50000", "F 2 UWH"] + RECOMMENDED + extra
    moving = any(line.startswith("F 36 ") for line in extra)
    elongated = ELONGATED_MOVING if moving else ELONGATED_FIXED
    if settings == "shape":
        lines.append(elongated)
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
        if float(shape.group(1)) < 4.9 or shape.group(3) != "0.6" or f"({elongated})" not in log:
            fail(f"{case}: the grid shape line does not name {elongated}")
        check_discharge(work, case, length, ni, discharge)
    finally:
        shutil.rmtree(work, ignore_errors=True)


def check_discharge(work, case, length, ni, discharge):
    """Each slab of cells between two cross-sections carries the discharge:
    the sum over its cells of u times the cell's volume, over the slab's
    length. The cells come from the grid the run wrote at its end, so
    columns that a moved surface gave fewer cells count as they are."""
    dx = length / ni
    carried = [0.0] * ni
    cells = cells_with_u(work)
    for corner, u in cells:
        bottom = corner[:4]
        area = 0.5 * abs(sum(bottom[m][0] * bottom[(m + 1) % 4][1] - bottom[(m + 1) % 4][0] * bottom[m][1] for m in range(4)))
        height = sum(corner[m + 4][2] - corner[m][2] for m in range(4)) / 4
        slab = min(ni - 1, int(sum(p[0] for p in bottom) / 4 / dx))
        carried[slab] += u * area * height / dx
    worst = max(abs(q / discharge - 1) for q in carried)
    print(f"{case}: the cross-sections carry the discharge within {100 * worst:.2f} % ({len(cells)} cells)")
    if worst > 0.02:
        fail(f"{case}: a cross-section's discharge is {100 * worst:.2f} % off {discharge} m3/s")


if __name__ == "__main__":
    main()
