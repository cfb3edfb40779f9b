#!/usr/bin/env python3
"""Compares the flow of a case split over processes in MPI block mode with
the same case in one process: the largest difference of a velocity
component in any cell, relative to the largest speed of the one-process run.

usage: compare-split.py ONE_DIR SPLIT_DIR [TOLERANCE]

ONE_DIR holds unstruc.mpi1 and result.mpi1 of the whole grid (a block-mode
run with one process), SPLIT_DIR the unstruc.mpiN and result.mpiN of the
parts. The grids must be the channel grids of scripts/make-channel.py: the
columns of a part are placed by the x of its first grid line. Exits with 1
when the difference exceeds TOLERANCE.
"""
import glob
import os
import sys


def grid(path):
    """(columns in i, columns in j, layers, x of the first line, column length)."""
    lines = open(path).read().split("\n")
    header, block = lines[0].split(), lines[1].split()
    ni, nj = int(block[1]) - 1, int(block[3]) - 1
    cells = int(header[1])
    columns = [l.split() for l in lines[-(ni + 1) * (nj + 1) - 1:] if l.strip()]
    x0, x1 = float(columns[0][3]), float(columns[nj + 1][3])
    return ni, nj, cells // (ni * nj), x0, x1 - x0


def velocities(directory, block):
    """(global column i, j, layer) -> (u, v, w) of one process's result."""
    ni, nj, nk, x0, dx = grid(os.path.join(directory, f"unstruc.mpi{block}"))
    first = round(x0 / dx) + 1
    cells = {}
    for line in open(os.path.join(directory, f"result.mpi{block}")):
        if line.startswith("C "):
            p = line.split()
            cells[int(p[1])] = tuple(float(v) for v in p[2:5])
    # Columns are numbered along i first, the cells of a column upwards.
    return {(first + i, j, k): cells[(j * ni + i) * nk + k + 1]
            for j in range(nj) for i in range(ni) for k in range(nk)}


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    one = velocities(sys.argv[1], 1)
    parts = len(glob.glob(os.path.join(sys.argv[2], "result.mpi*")))
    speed = max(sum(c * c for c in v) ** 0.5 for v in one.values())
    worst = 0.0
    for block in range(1, parts + 1):
        for key, v in velocities(sys.argv[2], block).items():
            worst = max(worst, max(abs(a - b) for a, b in zip(v, one[key])) / speed)
    print(f"{parts} processes against 1: largest velocity difference {worst:.2e} of the largest speed")
    if len(sys.argv) > 3 and not worst <= float(sys.argv[3]):
        sys.exit(1)


if __name__ == "__main__":
    main()
