#!/usr/bin/env python3
"""A pier (G 13 box of 2 m x 2 m) in a straight channel 60 m x 10 m x 1 m
carrying 10 m3/s, 30 x 10 columns of 4 layers, under the grid rule the
README recommends (F 64 2): the box's columns hold no cells, every cross
section carries the discharge, and the water beside the pier runs faster by
the narrowing (10 m to 8 m: 1.25 times the mean speed upstream). A box across
the whole width is refused with -1 naming it, and so are two boxes on
neighbouring lines, each across half the width, that together leave the
water no path (they were built, and the run ended "finished ok" with no
water through them); a box over the inlet leaves the inflow group without
faces, which the refusal names.

A box in a sloping channel 60 m x 8 m x 1 m, 20 x 8 columns of 4 layers,
8 m3/s, under a grid rule of each builder of F 64 (and the columns of
F 137), and a box inside a nested window (F 130, F 64 8) on a flat channel
40 m x 8 m: no cell stands in the box, and the grid loses exactly the cells
its columns held without it (the box was once left out under F 64 3, 4, 9,
10, 12, 14 and 33, and inside the window).

With MPIEXEC, the same channel cut into a chain of two blocks (F 308, 16 and
15 columns sharing one, one control file with G 1 for the whole grid), a
pier in the whole grid's column 20 (x 36-38 m): it stands in the second
block only, its columns 5 there (before, each block took the box as its own
columns, and column 20 lay beyond both: no pier at all).

usage: pier_runs.py SOURCE_DIR ENGINE [MPIEXEC]
"""
import os
import subprocess
import sys
import tempfile

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "support"))
sys.path.insert(0, os.path.join(here, "..", "engined2"))
import checks  # noqa: E402
from checks import check  # noqa: E402
from section_discharges import read_grid, section_discharges  # noqa: E402

SETTINGS = ["W 1 35 1 1", "K 1 4000 50000", "F 168 3", "K 5 0 0 0 10 0 0", "K 4 1 1 1 2 1 1",
            "K 3 0.9 0.9 0.9 1 0.9 0.9", "F 171 1", "G 18 0 0 0 0 0.0015 0.0002", "F 2 UWMH"]
PIER = "G 13 1 16 16 6 7 2 4"     # columns i 16 (x 28-30 m), j 6-7 (y 4-6 m)
ACROSS = "G 13 1 16 16 2 11 2 4"  # the same columns across the whole width
HALVES = ["G 13 1 16 16 2 6 2 4", "G 13 1 17 17 7 11 2 4"]  # half the width each, on lines 16 and 17


def run(source, engine, case, boxes):
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), case, "60", "10", "1", "30",
                    "10", "4", "10"] + SETTINGS + boxes, check=True, stdout=subprocess.DEVNULL)
    return subprocess.run([engine], cwd=case, capture_output=True, text=True, timeout=300)


def cell_speeds(case):
    """(x, y, u) of every cell: the centre of its corners and its u."""
    xyz, corners, _ = read_grid(os.path.join(case, "unstruc"))
    u = {}
    for line in open(os.path.join(case, "result")):
        if line.startswith("C "):
            words = line.split()
            u[int(words[1])] = float(words[2])
    return [(sum(xyz[p][0] for p in c) / 8, sum(xyz[p][1] for p in c) / 8, u[n])
            for n, c in enumerate(corners[1:], 1)]


def main():
    source, engine = sys.argv[1], os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory(prefix="pier-") as work:
        case = os.path.join(work, "pier")
        result = run(source, engine, case, [PIER])
        check(result.returncode == 1, "the pier run ends normally", result.returncode, 1)
        cells = cell_speeds(case)
        check(len(cells) == 1200 - 8, "cells: the pier's two columns hold none", len(cells), 1192)
        inside = [c for c in cells if 28 < c[0] < 30 and 4 < c[1] < 6]
        check(not inside, "cells inside the pier", len(inside), 0)
        sections = section_discharges(case)
        worst = max(abs(q - 10) for q in sections.values())
        check(worst < 0.01, "every section carries 10 m3/s (largest difference)", f"{worst:.5f}", 0.01)
        upstream = [u for x, _, u in cells if 5 < x < 15]
        beside = [u for x, _, u in cells if 28 < x < 30]
        ratio = (sum(beside) / len(beside)) / (sum(upstream) / len(upstream))
        check(abs(ratio - 1.25) < 0.05, "mean speed beside the pier over the speed upstream", f"{ratio:.3f}",
              "1.25 +- 0.05")

        case = os.path.join(work, "across")
        result = run(source, engine, case, [ACROSS])
        check(result.returncode == 255 and "G 13 box 1" in result.stderr, "a box across the width is refused",
              f"{result.returncode}: {result.stderr.strip()[:120]}", "-1 naming G 13 box 1")
        case = os.path.join(work, "halves")
        result = run(source, engine, case, HALVES)
        named = "G 13 box 1 (columns i = 16 to 16, j = 2 to 6) and G 13 box 2 (columns i = 17 to 17, j = 7 to 11)"
        check(result.returncode == 255 and named in result.stderr and "together cut block 1" in result.stderr,
              "two boxes that together cut the channel are refused", f"{result.returncode}: {result.stderr.strip()[:160]}",
              "-1 naming G 13 boxes 1 and 2")
        # A box over the inlet leaves the inflow group without faces: that
        # is the reason given, not the outflow's water with nowhere to go.
        case = os.path.join(work, "inlet")
        result = run(source, engine, case, ["G 13 1 2 3 2 11 2 4"])
        check(result.returncode == 255 and "discharge group 1 is given 10 m3/s but has no faces" in result.stderr,
              "a box over the inlet leaves group 1 without faces", f"{result.returncode}: {result.stderr.strip()[:120]}",
              "-1: group 1 has no faces")
        families(source, engine, os.path.join(work, "families"))
        if len(sys.argv) > 3:
            chain(source, engine, sys.argv[3], os.path.join(work, "chain"))
    sys.exit(checks.status())


# Per case: its name, the make-channel.py arguments, its lines, the box and
# the box's plan area (x0, x1, y0, y1).
FAMILY_CHANNEL = (["--slope=0.0004"], ["60", "8", "1.0", "20", "8", "4", "8"])
FAMILY_BOX = ("G 13 0 10 11 5 6 2 6", (24, 30, 3, 5))  # columns of 3 m x 1 m from column 2 at x 0
FAMILY_CASES = [(f"F 64 {f}", FAMILY_CHANNEL, [f"F 64 {f}"]) + FAMILY_BOX
                for f in (0, 3, 4, 7, 8, 9, 10, 14)]
FAMILY_CASES.append(("F 137", FAMILY_CHANNEL, ["F 64 0", "F 137 1"]) + FAMILY_BOX)
FAMILY_CASES.append(("a nested window", (["--flat"], ["40", "8", "1.0", "20", "8", "4", "8"]),
                     ["F 64 8", "F 130 9 11 4 6"], "G 13 0 10 10 5 5 2 6", (16, 18, 3, 4)))


def grid_centres(case):
    xyz, corners, _ = read_grid(os.path.join(case, "unstruc"))
    return [(sum(xyz[p][0] for p in c) / 8, sum(xyz[p][1] for p in c) / 8) for c in corners[1:]]


def families(source, engine, work):
    for name, channel, lines, box, (x0, x1, y0, y1) in FAMILY_CASES:
        centres = {}
        for with_box in (False, True):
            case = os.path.join(work, f"{name.replace(' ', '-')}-{with_box}")
            subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py")] + channel[0] + [case] +
                           channel[1] + lines + ["K 1 1 50000", "F 2 UWH"] + ([box] if with_box else []),
                           check=True, stdout=subprocess.DEVNULL)
            with open(os.path.join(case, "control")) as f:  # room for the window's fine block
                control = f.read().replace("G 1 23 11 ", "G 1 23 30 ")
            with open(os.path.join(case, "control"), "w") as f:
                f.write(control)
            result = subprocess.run([engine], cwd=case, capture_output=True, text=True, timeout=300)
            check(result.returncode == 1, f"{name}{' with the box' if with_box else ''} ends normally",
                  f"{result.returncode} {result.stderr.strip()[:120]}", 1)
            centres[with_box] = grid_centres(case) if result.returncode == 1 else []
        under = [c for c in centres[False] if x0 < c[0] < x1 and y0 < c[1] < y1]
        inside = [c for c in centres[True] if x0 < c[0] < x1 and y0 < c[1] < y1]
        check(under and not inside, f"{name}: cells in the box without it and with it", (len(under), len(inside)),
              "some, 0")
        check(len(centres[True]) == len(centres[False]) - len(under), f"{name}: cells with the box",
              len(centres[True]), len(centres[False]) - len(under))


def chain(source, engine, mpiexec, case):
    lines = SETTINGS[:1] + ["K 1 2 50000"] + SETTINGS[2:-1] + ["F 2 UWH", "F 308 1", "G 13 1 20 20 6 7 2 4"]
    for options, length, columns in ((["--name=unstruc.mpi1"], "32", "16"),
                                     (["--x0=30", "--name=unstruc.mpi2"], "30", "15")):
        subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py")] + options +
                       [case, length, "10", "1", columns, "10", "4", "10"] + lines, check=True,
                       stdout=subprocess.DEVNULL)
    with open(os.path.join(case, "control")) as f:
        control = f.read()
    with open(os.path.join(case, "control"), "w") as f:  # G 1 of the whole grid, 30 x 10 columns
        f.write(control.replace("G 1 18 13 6 1", "G 1 33 13 6 1"))
    result = subprocess.run([mpiexec, "-n", "2", engine], cwd=case, capture_output=True, text=True, timeout=300)
    check(result.returncode == 1, "the chain with a pier ends normally", result.returncode, 1)
    for block, count, x0 in ((1, 640, 0), (2, 592, 30)):
        xyz, corners, _ = read_grid(os.path.join(case, f"unstruc.mpi{block}"))
        centres = [(sum(xyz[p][0] for p in c) / 8, sum(xyz[p][1] for p in c) / 8) for c in corners[1:]]
        check(len(centres) == count, f"cells of block {block}", len(centres), count)
        inside = [c for c in centres if 36 < c[0] < 38 and 4 < c[1] < 6]
        check(not inside, f"cells of block {block} inside the pier", len(inside), 0)


if __name__ == "__main__":
    main()
