#!/usr/bin/env python3
"""Bank points level with the river under the column volume balance (F 36 = 5).

usage: bank_level.py SOURCE_DIR ENGINE WORK_DIR

A channel 60 m x 16 m, 12 x 8 columns of 4 layers, its main channel 6 m
wide along the centre line (bed at 0) between banks that rise at a slope
to the side walls. From its steady flow the inflow rises within 10 s and
the outflow keeps its discharge for 60 steps of 1 s (20 inner iterations,
as the recipes give), so the reach fills and the water climbs the banks:
  1:5 bank, water at 0.6 m, 2 -> 6 m3/s (the level rises about 0.23 m);
  1:20 bank, water at 0.12 m, 0.3 -> 0.5 m3/s.
Every wet bank point must stand within 1 cm of the highest level of the
river (the points on its bed) in its own cross-section, no point below its
bed, and the water that came in net must be in the run's own account and
in the levels of the grid written (plan area times mean corner depth)
within 1e-4 of it. A half-wet bank column stored its gain over its whole
plan area while only its wet corners could rise, and its pressure drifted
from the water it held over unconverged steps: its wet edge stood 2-9 cm
above the river.
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from grid_water import read_levels, water  # noqa: E402

LENGTH, WIDTH, NI, NJ, NK = 60, 16, 12, 8, 4
MAIN_HALF_WIDTH = 3.0
WITHIN = 0.01  # m
KEPT = 1e-4    # of the net inflow


def make(source, case, slope, level, discharge, lines):
    shutil.rmtree(case, ignore_errors=True)
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), "--flat", case, str(LENGTH),
                    str(WIDTH), str(level), str(NI), str(NJ), str(NK), str(discharge)] + lines,
                   check=True, stdout=subprocess.DEVNULL)
    path = os.path.join(case, "unstruc")
    with open(path) as f:
        text = f.read().split("\n")
    for n, line in enumerate(text):
        w = line.split()
        if len(w) == 5 and "." in w[1] and "." in w[3]:
            ground = max(0.0, slope * (abs(float(w[4]) - WIDTH / 2) - MAIN_HALF_WIDTH))
            text[n] = f"{w[0]} {ground:.6f} {max(level, ground):.6f} {w[3]} {w[4]} "
    with open(path, "w") as f:
        f.write("\n".join(text))


def bank(source, engine, work, name, slope, level, q0, q1):
    steady = os.path.join(work, name, "steady")
    wave = os.path.join(work, name, "wave")
    make(source, steady, slope, level, q0, ["F 2 UWMH", "K 1 3000", "F 94 0.001 0.01"])
    subprocess.run([engine], cwd=steady, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    make(source, wave, slope, level, q0, ["F 2 URWH", "F 33 1 20", "K 1 60 50000", "K 4 1 1 1 50 1 1", "F 105 1",
                                          "F 36 5", "F 94 0.001 0.01"])
    shutil.copy(os.path.join(steady, "result"), wave)
    with open(os.path.join(wave, "timei"), "w") as f:
        f.write(f"N 0 1 {q0} {q0} 0 0 0 0 0 0 0\nN 10 1 {q1} {q0} 0 0 0 0 0 0 0\n"
                f"N 100000 1 {q1} {q0} 0 0 0 0 0 0 0\n")
    subprocess.run([engine], cwd=wave, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(os.path.join(wave, "rezizo.mpi1")) as f:
        log = f.read()
    account = re.search(r"Water account at the end.*?([-+\d.]+) m3 net: ([-+\d.]+) m3 apart", log)
    net = float(account.group(1)) if account else 0.0
    gained = water(read_levels(os.path.join(wave, "koordina.t"))) - water(read_levels(os.path.join(steady, "koordina.t")))
    levels = read_levels(os.path.join(wave, "koordina.t"))
    worst, lowest, where = 0.0, 0.0, None
    for i in range(1, NI + 2):
        line = [levels[(i, j)] for j in range(1, NJ + 2)]
        river = max(p[3] for p in line if p[2] < 1e-9)
        for x, y, bed, z in line:
            lowest = min(lowest, z - bed)
            if bed > 1e-9 and z - bed > 1e-6 and abs(z - river) > abs(worst):
                worst, where = z - river, (x, y)
    apart = float(account.group(2)) if account else None
    print(f"{name}: wet bank points up to {worst * 100:+.2f} cm from the river beside them (at {where}); "
          f"net inflow {net:.4f} m3, "
          f"the account {apart} m3 apart, the grid's levels gained {gained:.4f} m3")
    failed = False
    if abs(worst) > WITHIN:
        print(f"{name}: a wet bank point stands more than {WITHIN * 100:g} cm from the river")
        failed = True
    if lowest < -1e-9:
        print(f"{name}: a grid point ends below its bed")
        failed = True
    if apart is None or abs(apart) > KEPT * net or abs(gained - net) > KEPT * net:
        print(f"{name}: the water that came in is not kept within {KEPT:g} of it")
        failed = True
    return failed


def main():
    source, engine, work = sys.argv[1:4]
    engine = os.path.abspath(engine)
    os.makedirs(work, exist_ok=True)
    failed = bank(source, engine, work, "1:5", 0.2, 0.6, 2.0, 6.0)
    failed |= bank(source, engine, work, "1:20", 0.05, 0.12, 0.3, 0.5)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
