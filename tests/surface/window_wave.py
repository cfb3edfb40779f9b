#!/usr/bin/env python3
"""A flood wave through a nested window keeps its water and one level at
every place.

usage: window_wave.py SOURCE_DIR ENGINE WORK_DIR [kinematic]

A channel 120 m x 12 m, 1 m deep, 40 x 8 columns of 4 layers (F 64 8),
12 m3/s, with the window F 130 10 15 3 5 (its ring reaches the bank), run
steady until converged; then 20 time steps of 1 s under the column volume
balance (F 36 5, F 105 1, F 94) with the inflow raised from 12 to 14 m3/s
over the first 2 s and 12 m3/s out: 39 m3 come in. Measured on the grids
the two runs write (unstruc: each cell's plan area times its mean height,
as the program measures it), the cells must gain the 39 m3 within 1e-4 of
it, and the grid points that lie at one place (the coarse point of the
window's outline and the fine points moved onto it) must hold one water
level. The plain mean of the columns around each point gave each of them
its own level and lost 0.0223 m3 by the fifth second; the run stopped.

With "kinematic" the same wave runs under the kinematic levels (F 36 50).
Their levels moved block 1's columns alone and each grid point by its own
columns: at 0.125 s steps the run lost 0.66 m3 by its eleventh step and
stopped. With those mended and no storage under the surface, the whole
wave ended with a level below the bed at every step tried (water piled at
the outline's downstream corner, 1.80 m against 1.0 m after 7 s).
"""
import os
import re
import shutil
import subprocess
import sys

WATER_IN = 39.0
CONTROL = ["F 2 UWMH", "K 1 4000 50000", "F 130 10 15 3 5"]
WAVE = ["F 33 1 20", "F 36 5", "F 105 1", "F 94 0.001 0.01"]
TIMEI = "N 0 1 12 12 0 0 0 0 0 0 0\nN 2 1 14 12 0 0 0 0 0 0 0\nN 100000 1 14 12 0 0 0 0 0 0 0\n"


def fail(text):
    print(text)
    sys.exit(1)


def run(engine, work):
    done = subprocess.run([engine], cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(os.path.join(work, "rezizo.mpi1")) as f:
        return done.returncode, f.read()


def edit_control(path, replace, append):
    """Replaces the lines whose first two words are a key of `replace` and
    appends the lines of `append`."""
    with open(path) as f:
        lines = f.read().splitlines()
    lines = [replace.get(" ".join(line.split()[:2]), line) for line in lines]
    with open(path, "w") as f:
        f.write("\n".join(lines + append) + "\n")


def read_grid(path):
    """The points (x, y, z) and each cell's 8 point numbers (0-based) of an
    unstruc file."""
    with open(path) as f:
        lines = f.read().splitlines()
    header = lines[0].split()
    cells, points = int(header[1]), int(header[7])
    xyz = [tuple(float(v) for v in line.split()[:3]) for line in lines[1:1 + points]]
    corners = [[int(p) - 1 for p in line.split()[:8]] for line in lines[1 + points:1 + points + cells]]
    return xyz, corners


def water(xyz, corners):
    """Sum over the cells of the plan area of the bottom times the mean
    height of the four vertical edges."""
    total = 0.0
    for c in corners:
        p = [xyz[n] for n in c]
        area = 0.5 * abs((p[0][0] - p[2][0]) * (p[1][1] - p[3][1]) - (p[1][0] - p[3][0]) * (p[0][1] - p[2][1]))
        total += area * sum(p[m + 4][2] - p[m][2] for m in range(4)) / 4
    return total


def largest_spread_at_a_place(xyz, corners):
    """The largest difference of level between grid points of the water
    surface (top corners of a cell that are no cell's bottom corner) at one
    place, and the number of places with more than one such point."""
    bottoms = {n for c in corners for n in c[:4]}
    tops = {n for c in corners for n in c[4:]} - bottoms
    places = {}
    for n in tops:
        x, y, z = xyz[n]
        places.setdefault((round(x, 6), round(y, 6)), []).append(z)
    shared = [levels for levels in places.values() if len(levels) > 1]
    return max((max(levels) - min(levels) for levels in shared), default=0.0), len(shared)


def main():
    source, engine, work = sys.argv[1:4]
    lines, steps = WAVE, "K 1 20 50000"
    if sys.argv[4:5] == ["kinematic"]:
        lines = [("F 36 50" if line == "F 36 5" else line) for line in WAVE]
    engine = os.path.abspath(engine)
    shutil.rmtree(work, ignore_errors=True)
    steady, wave = os.path.join(work, "steady"), os.path.join(work, "wave")
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), "--flat", steady, "120", "12",
                    "1", "40", "8", "4", "12"] + CONTROL, check=True, stdout=subprocess.DEVNULL)
    # F 64 8 builds the cells under the moving surface; the window's fine
    # block needs grid lines up to j = 25.
    edit_control(os.path.join(steady, "control"), {"F 64": "F 64 8", "G 1": "G 1 43 26 6 1"}, [])
    status, log = run(engine, steady)
    if status != 1 or "Solution converged" not in log:
        fail(f"the steady flow did not converge (status {status})")
    os.makedirs(wave)
    for name in ("control", "unstruc", "result"):
        shutil.copy(os.path.join(steady, name), wave)
    edit_control(os.path.join(wave, "control"), {"F 2": "F 2 URWH", "K 1": steps}, lines)
    with open(os.path.join(wave, "timei"), "w") as f:
        f.write(TIMEI)
    status, log = run(engine, wave)
    errors = [line for line in log.splitlines() if line.startswith("Error")]
    if status != 1 or errors:
        fail(f"the wave ended with status {status}: {errors[:1]}")
    start = water(*read_grid(os.path.join(steady, "unstruc")))
    xyz, corners = read_grid(os.path.join(wave, "unstruc"))
    gained = water(xyz, corners) - start
    spread, places = largest_spread_at_a_place(xyz, corners)
    account = re.search(r"Water account at the end.*: ([-+0-9.]+) m3 apart", log)
    print(f"the cells gained {gained:.6f} m3 of {WATER_IN} (start {start:.6f} m3, {len(corners)} cells); the account: "
          f"{account.group(1) if account else 'none'} m3 apart; {places} places of the surface hold several grid points, "
          f"their levels {spread:.2e} m apart at most")
    if abs(gained - WATER_IN) > 1e-4 * WATER_IN:
        fail(f"the cells gained {gained:.6f} m3, not {WATER_IN} within 1e-4 of it")
    if not account or abs(float(account.group(1))) > 1e-4 * WATER_IN:
        fail("the water account at the end is missing or apart by more than 1e-4 of the wave")
    if places == 0 or spread > 1e-6:
        fail(f"grid points at one place hold levels {spread:.2e} m apart")


if __name__ == "__main__":
    main()
