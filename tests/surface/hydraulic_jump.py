#!/usr/bin/env python3
"""A hydraulic jump under the Froude-weighted level change (F 36 = 4).

usage: hydraulic_jump.py SOURCE_DIR ENGINE WORK_DIR

A channel 200 m x 10 m, 12 m3/s, Strickler 60, 80 x 4 columns of 4 layers,
its bed falling 0.0169 over the first 100 m and 0.0019 over the rest. By
the Strickler law the steep reach runs at its normal depth of 0.325 m; the
supercritical flow rises on the mild bed (the gradually varied flow) until
its depth is the conjugate of the depth below, 0.659 m, by Belanger's
momentum balance: 0.415 m, 18.5 m below the break. Started with the step
from 0.356 to 0.659 m at the break, from the flow under the fixed surface,
F 36 = 4 must move the jump there: the steep reach within 5 % of its normal
depth, the depths before and after the jump within 5 % of each other's
conjugates, and the jump within 5 m of its place (before, the floor of the
supercritical columns added up along the steep reach and the flow
diverged at the first update).
"""
import math
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from grid_water import read_levels  # noqa: E402

STEEP, MILD, BREAK, LENGTH, Q = 0.0169, 0.0019, 100.0, 200.0, 1.2
SETTINGS = ["W 1 60", "F 94 0.001 0.01", "F 168 3", "K 5 0 0 0 10 0 0", "K 4 1 1 1 2 1 1", "K 3 0.9 0.9 0.9 1 0.9 0.9",
            "F 171 1", "G 18 0 0 0 0 0.0015 0.0002"]


def channel(source, case, lines):
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), case, str(LENGTH), "10", "0.5",
                    "80", "4", "4", "12"] + SETTINGS + lines, check=True, stdout=subprocess.DEVNULL)
    path = os.path.join(case, "unstruc")
    out = []
    for line in open(path):
        w = line.split()
        if len(w) == 5 and "." in w[3]:  # a grid point: cell, bed, surface, x, y
            x = float(w[3])
            bed = MILD * (LENGTH - x) + (STEEP * (BREAK - x) if x < BREAK else 0)
            line = f"{w[0]} {bed:.6f} {bed + (0.356 if x < BREAK else 0.659):.6f} {w[3]} {w[4]} \n"
        out.append(line)
    with open(path, "w") as f:
        f.write("".join(out))


def run(engine, case):
    done = subprocess.run([engine], cwd=case, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          env=dict(os.environ, OMP_NUM_THREADS="2"))
    return done.returncode


def conjugate(y):
    return 0.5 * y * (math.sqrt(1 + 8 * Q * Q / (9.81 * y ** 3)) - 1)


def main():
    source, engine, work = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    steady = os.path.join(work, "steady")
    channel(source, steady, ["F 2 UWMH", "K 1 400 50000"])
    run(engine, steady)
    case = os.path.join(work, "froude-4")
    channel(source, case, ["F 2 URWH", "K 1 2000 50000", "F 36 4", "F 224 1e9"])
    shutil.copy(os.path.join(steady, "result"), case)
    status = run(engine, case)
    if status != 1:
        print(f"F 36 = 4: status {status}")
        sys.exit(1)
    levels = read_levels(os.path.join(case, "koordina.t"))
    faults = []
    normal = (Q / (60 * math.sqrt(STEEP))) ** 0.6
    critical = (Q * Q / 9.81) ** (1 / 3)
    # The jump's place by the gradually varied flow from the normal depth of
    # the steep reach to the conjugate of the depth below.
    y, x, below = normal, BREAK, 0.659
    while y < conjugate(below):
        y += 0.01 * (MILD - (Q / (60 * y ** (5 / 3))) ** 2) / (1 - Q * Q / (9.81 * y ** 3))
        x += 0.01
    for j in range(1, 6):
        # The grid points of line j (the file holds one line more each way).
        line = sorted((p[0], p[3] - p[2]) for (i, jj), p in levels.items() if jj == j and 1 <= i <= 81)
        steep = [d for px, d in line if 10 <= px <= 90]
        # The front: the first point below the break above the critical
        # depth. The corners of the column before it take the mean of the
        # columns on both sides: the depth before the jump is the greatest
        # on the mild bed a column further up.
        front = next(px for px, d in line if px > BREAK and d > critical)
        before = max(d for px, d in line if BREAK < px < front - 3)
        after = sum(d for px, d in line if 130 <= px <= 150) / len([1 for px, _ in line if 130 <= px <= 150])
        print(f"line j={j}: steep reach {min(steep):.3f}-{max(steep):.3f} m (normal {normal:.3f}), jump from "
              f"{before:.3f} to {after:.3f} m (conjugates {conjugate(after):.3f} and {conjugate(before):.3f}), its front "
              f"at {front:.1f} m (by the gradually varied flow {x:.1f} m)")
        if max(abs(d / normal - 1) for d in steep) > 0.05:
            faults.append(f"line j={j}: the steep reach off its normal depth")
        if abs(before / conjugate(after) - 1) > 0.05 or abs(after / conjugate(before) - 1) > 0.05:
            faults.append(f"line j={j}: the depths of the jump are not conjugate")
        if abs(front - x) > 5:
            faults.append(f"line j={j}: the jump's front {front:.1f} m, not near {x:.1f} m")
    for fault in faults:
        print(fault)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
