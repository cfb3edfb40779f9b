#!/usr/bin/env python3
"""Columns that change their cell count while a wave fills a reach leave its
levels where fixed layers put them.

usage: count_change_reach.py SOURCE_DIR ENGINE WORK_DIR

A surveyed channel 90 m x 6 m (scripts/make-channel.py --survey=0.3), 1 m
deep, 18 x 3 columns, 3 m3/s at rest; the inflow rises to 6 m3/s over 5 s
and the outflow holds 3 m3/s, 30 time steps of 1 s under F 36 = 5 (84 m3 come
in). With F 209 2.4 the columns of three cells gain and lose a fourth one as
the wave passes (more than ten count changes); with F 87 0 and four levels
every column keeps three cells. Every grid line from 10 m on (beyond the
inflow's columns, whose own layers differ most) must stand within 1 mm of
the run with fixed layers after 30 s (0.39 mm now), and both runs keep the
84 m3. A column of four cells here has a thin bottom cell, a wedge on the
bed at the corners whose grid lines have one point less; its bed shear,
taken from that wedge alone, was a quarter above the three-layer column's,
the water stood 1 mm higher along the four-cell columns and the levels
rocked 1.56 mm away at 30 s (2.6 mm at 25 s). The bed's wall law now
samples such a cell together with the cell above it. The values carried
onto a column of another count keep the column's momentum (without that the
levels tilted by 7.2 mm). The fast solver (F 170, its steps given 60 inner
iterations, which its coupled equations need here) holds the same 1 mm: it
stood 1.43 mm away at 30 s and 2.8 mm at 24 s while its wall law sampled
the wedges alone. The same reach carrying 0.3 mm sand over an erodible bed
(letter S, clear water in) erodes as much with F 209 2.4 as in fixed layers
(within 8 %, every bed point within 0.6 mm from 10 m on): the sediment
routines take the bed shear of a wedge from the k of its layer with the cell
above, as the wall law does (from the wedge's own k the reach lost 25 % more
bed, points up to 1.17 mm lower).
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from grid_water import read_levels  # noqa: E402

LIMIT = 0.001  # m
CAME_IN = 84.0  # m3


SAND = ["F 2 USMH", "S 1 0.0003 0.04", "F 37 2", "F 41 1"]
BED_LIMIT = 0.0006  # m
ERODED_APART = 0.08


def run(source, engine, work, name, lines, levels=None):
    case = os.path.join(work, name)
    shutil.rmtree(case, ignore_errors=True)
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), "--survey=0.3", case, "90", "6",
                    "1", "18", "3", "4", "3", "F 2 UWH", "F 33 1 20", "K 1 30 50000", "K 4 1 1 1 50 1 1", "F 105 1",
                    "F 36 5", *lines], check=True, stdout=subprocess.DEVNULL)
    if levels:
        control = os.path.join(case, "control")
        with open(control) as f:
            text = re.sub(r"^G 1 (\d+) (\d+) \d+", rf"G 1 \1 \2 {levels}", f.read(), count=1, flags=re.M)
        with open(control, "w") as f:
            f.write(text)
    with open(os.path.join(case, "timei"), "w") as f:
        f.write("N 0 1 3 3 0 0 0 0 0 0 0\nN 5 1 6 3 0 0 0 0 0 0 0\nN 100000 1 6 3 0 0 0 0 0 0 0\n")
    subprocess.run([engine], cwd=case, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(os.path.join(case, "rezizo.mpi1")) as f:
        log = f.read()
    counts = re.findall(r"Regenerating mesh from surface computation, cells: (\d+) (\d+)", log)
    changes = sum(1 for a, b in counts if a != b)
    if "F 2 USMH" in lines:
        eroded = re.findall(r"Bed balance: grid ([-0-9.e]+) m3, books ([-0-9.e]+) m3", log)
        return eroded[-1] if eroded else None, None, read_levels(os.path.join(case, "koordina.t"))
    gained = re.findall(r"Water account at the end, time [0-9.]+ s: the reach holds [-0-9.]+ m3, ([-+0-9.]+) m3 since", log)
    return changes, float(gained[0]) if gained else None, read_levels(os.path.join(case, "koordina.t"))


def compare(source, engine, work, solver, lines):
    """True when the runs under `solver` fail."""
    prefix = solver.replace(" ", "-")
    changing = run(source, engine, work, f"{prefix}-f209-2.4", ["F 209 2.4", *lines])
    fixed = run(source, engine, work, f"{prefix}-fixed-layers", ["F 87 0", *lines], levels=4)
    print(f"{solver}: count changes: {changing[0]} with F 209 2.4, {fixed[0]} with fixed layers")
    failed = changing[0] < 10 or fixed[0] != 0
    for name, (_, gained, _) in (("F 209 2.4", changing), ("fixed layers", fixed)):
        print(f"{solver}: water gained, {name}: {gained} m3 of {CAME_IN}")
        failed |= gained is None or abs(gained - CAME_IN) > 1e-3
    worst, where = 0.0, None
    for key, p in fixed[2].items():
        if p[0] < 10 - 1e-6:
            continue
        d = abs(changing[2][key][3] - p[3])
        if d > worst:
            worst, where = d, (p[0], p[1])
    print(f"{solver}: largest level difference: {worst * 1000:.3f} mm at x, y = {where}")
    return failed or worst > LIMIT


def compare_bed(source, engine, work):
    """True when the sand runs fail."""
    changing = run(source, engine, work, "sand-f209-2.4", ["F 209 2.4", *SAND])
    fixed = run(source, engine, work, "sand-fixed-layers", ["F 87 0", *SAND], levels=4)
    if changing[0] is None or fixed[0] is None:
        print("sand: no bed balance in the logs")
        return True
    (grid, books), (fixed_grid, fixed_books) = [tuple(map(float, r[0])) for r in (changing, fixed)]
    apart = grid / fixed_grid - 1
    worst = max(abs(changing[2][key][2] - p[2]) for key, p in fixed[2].items() if p[0] >= 10 - 1e-6)
    print(f"sand: bed change {grid:.4f} m3 with F 209 2.4, {fixed_grid:.4f} m3 in fixed layers ({100 * apart:+.1f} %), "
          f"largest bed level difference {worst * 1000:.3f} mm")
    return (abs(apart) > ERODED_APART or worst > BED_LIMIT or abs(grid - books) > 1e-6
            or abs(fixed_grid - fixed_books) > 1e-6)


def main():
    source, engine, work = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    os.makedirs(work, exist_ok=True)
    failed = compare(source, engine, work, "three-dimensional solver", [])
    failed |= compare(source, engine, work, "fast solver", ["F 170 1", "F 33 1 60"])
    failed |= compare_bed(source, engine, work)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
