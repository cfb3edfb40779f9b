#!/usr/bin/env python3
"""A chain of two blocks whose join stands on a bed feature, against the
same channel in one block: 90 m x 6 m, 18 x 3 columns of 5 m x 2 m, 1 m
deep, 4 layers (F 87 0: the same in every column), 3 m3/s, a bump 0.35 m
high (a bell 3 m wide) on the shared column 7 (x 30-35 m). The blocks are
columns 1-7 and 7-18. Both runs go to round-off, and the velocities of the
two blocks must be those of the one block within TOLERANCE of the largest
speed (a one-sided pressure difference at the join made them 5 % apart).

usage: bump_join.py SOURCE_DIR ENGINE MPIEXEC TOLERANCE
"""
import math
import os
import subprocess
import sys
import tempfile

COLUMN = 5.0
BUMP_X, BUMP_HEIGHT, BUMP_WIDTH = 32.5, 0.35, 3.0
CONTROL = ["F 308 1", "F 87 0", "F 94 0.001 0.01", "K 1 2500 50000", "K 4 1 1 1 200 1 1", "F 2 UWM"]


def with_bump(path, centre=BUMP_X, height=BUMP_HEIGHT, width=BUMP_WIDTH):
    """Raises the bed of the grid line crossings of `path` by a bell of
    `height` centred at x = `centre`, falling by 1/e at `width` from it."""
    lines = open(path).read().split("\n")
    block = lines[1].split()
    count = int(block[1]) * int(block[3])
    end = len(lines) - 1 if lines[-1] == "" else len(lines)
    for n in range(end - count, end):
        cell, bed, water, x, y = lines[n].split()
        raised = float(bed) + height * math.exp(-((float(x) - centre) / width) ** 2)
        lines[n] = f"{cell} {raised:.6f} {water} {x} {y} "
    open(path, "w").write("\n".join(lines))


def channel(source, directory, parts):
    """The channel in blocks of (first column, last column); one control
    for all, sized for the whole channel with 4 layers."""
    for block, (first, last) in enumerate(parts, 1):
        subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"),
                        f"--x0={(first - 1) * COLUMN}", f"--name=unstruc.mpi{block}", directory,
                        str((last - first + 1) * COLUMN), "6", "1", str(last - first + 1), "3", "4", "3"] + CONTROL,
                       check=True, stdout=subprocess.DEVNULL)
        with_bump(os.path.join(directory, f"unstruc.mpi{block}"))
    control = os.path.join(directory, "control")
    text = [("G 1 21 6 5 1" if l.startswith("G 1 ") else l) for l in open(control).read().splitlines()]
    open(control, "w").write("\n".join(text) + "\n")


def run(engine, mpiexec, directory, processes):
    env = dict(os.environ, OMP_NUM_THREADS="1")
    status = subprocess.run([mpiexec, "-n", str(processes), engine], cwd=directory, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    if status != 1:
        sys.exit(f"{directory}: status {status}, expected 1")
    for n in range(1, processes + 1):
        if "Converged: the largest residual is below 0.001" not in open(os.path.join(directory, f"rezizo.mpi{n}")).read():
            sys.exit(f"{directory}/rezizo.mpi{n} does not end converged")


def main():
    source, engine, mpiexec, tolerance = sys.argv[1:5]
    with tempfile.TemporaryDirectory() as work:
        one, two = os.path.join(work, "one"), os.path.join(work, "two")
        channel(source, one, [(1, 18)])
        channel(source, two, [(1, 7), (7, 18)])
        run(engine, mpiexec, one, 1)
        run(engine, mpiexec, two, 2)
        compare = [sys.executable, os.path.join(source, "scripts", "compare-split.py"), one, two, tolerance]
        sys.exit(subprocess.run(compare).returncode)


if __name__ == "__main__":
    main()
