#!/usr/bin/env python3
"""Water over uneven ground under the column volume balance (F 36 = 5, 6).

usage: wet_dry_start.py SOURCE_DIR ENGINE WORK_DIR bank|steep|dam|dam4|dam4_layers F36

bank: a channel 40 m x 12 m, 10 x 12 columns of 4 layers, its bed at 0 up to
y = 5 m and then a bank rising 0.15 m per m to 1.05 m at y = 12 m, water at
0.5 m (the dry points given water = bed), takes 1 m3/s in and out from rest
and then a wave: the inflow rising to 3 m3/s between 5 and 55 s, 60 steps
of 1 s. No grid point may end below its bed, no wet point above the highest
level of the river (bed below 0.3 m) by more than the dry depth of F 94,
0.1 m here, and the bank above 0.85 m (no water reaches it) stays dry; the
water account keeps the 61 m3 that came in net within 0.1 %, and the end
report gives the 3 and 1 m3/s the groups carried over the last step. Water
used to climb the dry bank: its points took the rise of the columns beside
them over their bed, 0.2 m of water stood on the ground at 0.9 and 1.05 m;
the account gained 0.34 m3 where columns took their first cells.
steep: the same on a bank of 0.3 m per m (to 2.1 m), dry above 0.85 m; its
first wetted points stood 0.27 m above the river.

dam: a dam break, 200 m x 1 m, 400 one-cell columns, at rest 1.0 m deep
upstream of x = 100 m and 0.5 m downstream (the levels of the grid file),
100 steps of 0.1 s, its walls without shear (F 120: Stoker's solution has
no friction). The bore must run within 3 % of Stoker's 29.58 m in 10 s and
the water between it and the rarefaction stand within 2 % of Stoker's
0.7269 m. The run used to start from the pressure of a level surface, and
the step never moved.
dam4: the same onto 0.25 m, within 3 % of Stoker's 29.46 m and 2 % of his
0.5517 m. Its residuals, scaled by an inflow it does not have, stood above
F 224's 100 at every step, which held every surface update, and the step
never moved; then the bore ran 5.5 % short: the pressure force of a step
acted on the faces its cells had at the start of the step, and at the bore,
where the cells fill within a few steps, the flow lost momentum.
dam4_layers: dam4 in columns of 3 layers with the weight of the water in
the vertical momentum (F 181 1), the bore within 4 % of Stoker's. The
pressures, carried to the regenerated cells as they stood, kept the
hydrostatic pressure of each cell's old height, and the step stood at the
dam.
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from grid_water import read_levels  # noqa: E402

DRY_DEPTH = 0.1  # m: 0.05 times the square root of the largest column area, 4 m2
# m, after 10 s: 1.0 m onto 0.5 m, and onto 0.25 m
STOKER = {0.5: (29.58, 0.7269), 0.25: (29.46, 0.5517)}


def make(source, case, args, extra, level_of):
    """The channel of make-channel.py with each grid point's bed and water
    replaced by level_of(x, y, bed, water)."""
    shutil.rmtree(case, ignore_errors=True)
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), "--flat", case] + args + extra,
                   check=True, stdout=subprocess.DEVNULL)
    path = os.path.join(case, "unstruc")
    with open(path) as f:
        lines = f.read().split("\n")
    for n, line in enumerate(lines):
        w = line.split()
        if len(w) == 5 and "." in w[1] and "." in w[3]:
            bed, level = level_of(float(w[3]), float(w[4]), float(w[1]), float(w[2]))
            lines[n] = f"{w[0]} {bed:.6f} {level:.6f} {w[3]} {w[4]} "
    with open(path, "w") as f:
        f.write("\n".join(lines))


def run(engine, case):
    subprocess.run([engine], cwd=case, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(os.path.join(case, "rezizo.mpi1")) as f:
        log = f.read()
    return log, read_levels(os.path.join(case, "koordina.t"))


NET_INFLOW = 61.0  # m3: 1 m3/s out, 1 rising to 3 m3/s in over 60 s


def bank(source, engine, work, method, slope):
    case = os.path.join(work, "bank")

    def level_of(x, y, bed, water):
        ground = max(0.0, slope * (y - 5))
        return ground, max(0.5, ground)

    make(source, case, ["40", "12", "0.5", "10", "12", "4", "1"],
         ["F 2 UWH", "F 33 1 20", "K 1 60 50000", "F 105 1", f"F 36 {method}"], level_of)
    with open(os.path.join(case, "timei"), "w") as f:
        f.write("N 0 1 1 1 0 0 0 0 0 0 0\nN 5 1 1 1 0 0 0 0 0 0 0\nN 55 1 3 1 0 0 0 0 0 0 0\n"
                "N 100000 1 3 1 0 0 0 0 0 0 0\n")
    log, levels = run(engine, case)
    points = [p for (i, j), p in levels.items() if p[0] <= 40.0001 and p[1] <= 12.0001 and i <= 11 and j <= 13]
    river = max(p[3] for p in points if p[2] < 0.3)
    lowest = min(p[3] - p[2] for p in points)
    highest = max(p[3] for p in points if p[3] - p[2] > 1e-6)
    high_ground_wet = [p for p in points if p[2] > 0.85 and p[3] - p[2] > 1e-6]
    print(f"river up to {river:.4f} m, highest wet point {highest:.4f} m, lowest depth {lowest * 1000:.2f} mm, "
          f"wet points on the ground above 0.85 m: {len(high_ground_wet)}")
    failed = not re.search(r"Transient computation: 60 time steps", log)
    # The end report gives what each group's faces carried over the last
    # step, taken before its surface update (it read 2.96 and 1.14 m3/s,
    # what the cells of the regenerated grid passed on).
    account = re.search(r"Water account at the end.*?: ([-+\d.]+) m3 apart", log)
    print(f"water account at the end: {account.group(1) if account else None} m3 apart of {NET_INFLOW} m3 net")
    if not account or abs(float(account.group(1))) > 1e-3 * NET_INFLOW:
        print("the water account is not kept within 0.1 % of the water that came in")
        failed = True
    groups = re.findall(r"Discharge group \d \(\w+\): given ([\d.]+) m3/s, through its \d+ faces ([-\d.]+)", log)
    print("groups given and carried (m3/s): " + ", ".join(f"{g} {t}" for g, t in groups))
    if len(groups) != 2 or any(abs(float(t) - float(g)) > 1e-3 * float(g) for g, t in groups) or \
            "the groups' figures are those of the last time step" not in log:
        print("the end report does not give what the groups carried over the last step")
        failed = True
    if lowest < -1e-9:
        print("a grid point ends below its bed")
        failed = True
    if highest > river + DRY_DEPTH:
        print(f"a wet point stands {highest - river:.4f} m above the river, more than the dry depth")
        failed = True
    if high_ground_wet:
        print("the bank above the water carries water")
        failed = True
    return failed


def dam(source, engine, work, method, low, layers=1):
    case = os.path.join(work, "dam")
    stoker_bore, stoker_depth = STOKER[low]

    def level_of(x, y, bed, water):
        return bed, 1.0 if x < 100 - 1e-9 else (0.5 * (1.0 + low) if x < 100 + 1e-9 else low)

    extra = ["F 181 1"] if layers > 1 else []
    make(source, case, ["200", "1", "1", "400", "1", str(layers), "1e-20"],
         ["F 2 UWH", "F 33 0.1 20", "K 1 100 50000", "K 4 1 1 1 50 1 1", "F 105 1", "F 120 0", f"F 36 {method}"] + extra,
         level_of)
    log, levels = run(engine, case)
    line = sorted((p[0], p[3]) for (i, j), p in levels.items() if j == 1 and p[0] <= 200.0001 and i <= 401)
    mid = 0.5 * (stoker_depth + low)
    front = None
    for (x0, w0), (x1, w1) in zip(line, line[1:]):
        if x0 >= 100 and w0 >= mid > w1:
            front = x0 + (w0 - mid) / (w0 - w1) * (x1 - x0) - 100
    plateau = [w for x, w in line if 100 + 0.2 * stoker_bore < x < 100 + 0.8 * stoker_bore]
    depth = sum(plateau) / len(plateau)
    print(f"bore {front} m from the dam (Stoker {stoker_bore} m), between {depth:.4f} m (Stoker {stoker_depth} m)")
    failed = "starts from rest with the pressure of those levels" not in log
    within = 0.03 if layers == 1 else 0.04
    if front is None or abs(front / stoker_bore - 1) > within:
        print(f"the bore is not within {100 * within:.0f} % of Stoker's")
        failed = True
    if abs(depth / stoker_depth - 1) > 0.02:
        print("the water behind the bore is not within 2 % of Stoker's")
        failed = True
    return failed


def main():
    source, engine, work, case, method = sys.argv[1:6]
    engine = os.path.abspath(engine)
    os.makedirs(work, exist_ok=True)
    if case in ("dam", "dam4", "dam4_layers"):
        failed = dam(source, engine, work, method, 0.5 if case == "dam" else 0.25, 3 if case == "dam4_layers" else 1)
    else:
        failed = bank(source, engine, work, method, 0.3 if case == "steep" else 0.15)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
