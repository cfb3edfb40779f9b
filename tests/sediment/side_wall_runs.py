#!/usr/bin/env python3
"""Sand beside the side walls of a straight reach (120 m x 12 m, 1.2 m deep,
14.4 m3/s over 0.3 mm sand, fed near what it carries, 24 columns along of
6 layers), 3 and 6 columns across, 100 steps of 10 s. A side wall slows the
water beside it, so over the middle third of the reach the bed along the
walls may not fall below the bed of the lines between the columns by more
than 1 mm, and no column may carry more than 10 % more sand per metre of
width than the middle columns (the sum of U x c over its layers, which are
of equal height). The wall columns carried 2.6 times the middle's, and
their bed fell by 30 and 15 mm where the middle fell by 13 mm or rose.
Each run takes about 20 s.

usage: side_wall_runs.py SOURCE_DIR ENGINE
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import checks  # noqa: E402
from checks import check  # noqa: E402

NI, NK, STEPS = 24, 6, 100
OPTIONS = ["S 1 0.0003 0.04", "F 37 2", "M 1 1 0.00045", "F 41 1", "F 33 10 200", f"K 1 {STEPS}",
           "K 4 1 1 1 200 1 1", "F 168 3", "K 5 0 0 0 10 0 0", "F 2 USM"]


def bed_levels(directory):
    """Bed level of every grid line (i, j) of the first table of bedres.t."""
    bed = {}
    with open(os.path.join(directory, "bedres.t")) as f:
        for line in f:
            t = line.split()
            if len(t) >= 6 and re.fullmatch(r"\d+", t[0]) and re.fullmatch(r"\d+", t[1]):
                key = (int(t[0]), int(t[1]))
                if bed and key[0] < max(k[0] for k in bed):
                    break
                bed[key] = float(t[3])
    return bed


def column_transport(directory, nj):
    """Sum of U x c over the layers of every column across (j = 0 .. nj - 1),
    summed over the columns of the middle third along. The result numbers
    the columns j outer, i inner, each from its bottom cell up."""
    u = {}
    with open(os.path.join(directory, "result")) as f:
        for line in f:
            t = line.split()
            if t and t[0] == "C":
                u[int(t[1])] = float(t[2])
    with open(os.path.join(directory, "con2res.new")) as f:
        conc = [float(line.split()[0]) for line in f.read().splitlines()[1:]]
    cells = NI * nj * NK
    if len(u) != cells or len(conc) != cells:
        sys.exit(f"{directory}: {len(u)} velocities and {len(conc)} concentrations for {cells} cells")
    q = []
    for j in range(nj):
        total = 0
        for i in range(NI // 3, 2 * NI // 3):
            first = (j * NI + i) * NK + 1
            total += sum(u[c] * conc[c - 1] for c in range(first, first + NK))
        q.append(total)
    return q


def run(source, engine, work, nj):
    directory = os.path.join(work, f"across-{nj}")
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), directory, "120", "12",
                    "1.2", str(NI), str(nj), str(NK), "14.4"] + OPTIONS, check=True, stdout=subprocess.DEVNULL)
    status = subprocess.run([engine], cwd=directory, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            timeout=600).returncode
    if status != 1:
        sys.exit(f"{nj} columns: engined2 ended with {status}")
    return bed_levels(directory), column_transport(directory, nj)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, engine = sys.argv[1], os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory(prefix="side-wall-") as work:
        for nj in (3, 6):
            bed, q = run(source, engine, work, nj)
            i0, i1 = min(i for i, _ in bed), max(i for i, _ in bed)
            j0, j1 = min(j for _, j in bed), max(j for _, j in bed)
            lo, hi = i0 + (i1 - i0) // 3, i0 + 2 * (i1 - i0) // 3

            def line_change(j):
                return sum(bed[(i, j)] for i in range(lo, hi + 1)) / (hi - lo + 1)

            print(f"{nj} columns: bed change of each line across over the middle third (mm):",
                  [round(line_change(j) * 1000, 2) for j in range(j0, j1 + 1)])
            walls = min(line_change(j0), line_change(j1))
            interior = min(line_change(j) for j in range(j0 + 1, j1))
            check(walls >= interior - 0.001, f"{nj} columns: the walls' bed change over the middle third (m) against "
                  f"the lowest line between the columns {interior:.5f} m", walls, f"at least {interior - 0.001:.5f}")
            middle = q[(nj - 1) // 2] if nj % 2 else 0.5 * (q[nj // 2 - 1] + q[nj // 2])
            ratios = [x / middle for x in q]
            check(max(ratios) <= 1.1, f"{nj} columns: sand per metre of each column against the middle's",
                  [round(r, 3) for r in ratios], "at most 1.1")
    sys.exit(checks.status())


if __name__ == "__main__":
    main()
