#!/usr/bin/env python3
"""A column that gains a cell when the surface moves changes no level away
from it.

usage: count_change.py SOURCE_DIR ENGINE WORK_DIR F36

A flat channel 60 m x 4 m, water 1 m deep at rest, 12 x 2 columns of 4
layers, takes 3.2 m3/s in and gives 3.2 m3/s out (the time series) for 2
time steps of 1 s, the surface moved by F36 after each. With F 209 1.8 the
inlet columns rise past a layer's depth and gain a cell at both updates (72,
74, 76 cells); with F 209 2.5 no column changes. Every grid line from the
third on (10 m and more from the inlet, beyond the columns that gain cells)
must stand within 1 mm of the run without a change, and both runs hold the
240 m3 they started with. The values of the cells used to be left on their
old numbers at the first time step's change, so every cell after the inlet
columns took its neighbour's values: the outlet stood 47 mm low after 2 s.
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from grid_water import read_levels, water  # noqa: E402

LIMIT = 0.001  # m
WATER = 240.0  # m3


def run(source, engine, work, method, greatest):
    case = os.path.join(work, f"f209-{greatest}")
    shutil.rmtree(case, ignore_errors=True)
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), "--flat", case, "60", "4",
                    "1", "12", "2", "4", "3.2", "F 2 UWH", "F 33 1 20", "K 1 2 50000", "K 4 1 1 1 50 1 1", "F 105 1",
                    f"F 36 {method}", f"F 209 {greatest}"], check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(case, "timei"), "w") as f:
        f.write("N 0 1 3.2 3.2 0 0 0 0 0 0 0\nN 100000 1 3.2 3.2 0 0 0 0 0 0 0\n")
    subprocess.run([engine], cwd=case, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(os.path.join(case, "rezizo.mpi1")) as f:
        counts = re.findall(r"Regenerating mesh from surface computation, cells: (\d+) (\d+)", f.read())
    return counts, read_levels(os.path.join(case, "koordina.t"))


def main():
    source, engine, work, method = sys.argv[1:5]
    engine = os.path.abspath(engine)
    os.makedirs(work, exist_ok=True)
    changing, with_change = run(source, engine, work, method, "1.8")
    holding, without = run(source, engine, work, method, "2.5")
    failed = False
    if changing != [("72", "74"), ("74", "76")] or any(a != b for a, b in holding):
        print(f"cell counts of the updates: F 209 1.8 {changing}, 2.5 {holding} (expected 72-74-76 and no change)")
        failed = True
    ni = max(i for i, _ in without) - 1
    worst, where = 0.0, None
    for (i, j), p in without.items():
        if 3 <= i <= ni and j <= max(k for _, k in without) - 1:
            d = abs(with_change[(i, j)][3] - p[3])
            if d > worst:
                worst, where = d, (p[0], p[1])
    print(f"largest level difference from x = 10 m on: {worst * 1000:.3f} mm at x, y = {where}")
    failed |= worst > LIMIT
    for name, levels in (("with the change", with_change), ("without", without)):
        v = water(levels)
        print(f"water {name}: {v:.6f} m3")
        failed |= abs(v - WATER) > 1e-6 * WATER
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
