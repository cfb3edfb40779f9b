#!/usr/bin/env python3
"""Compares the flow of a case split over processes in MPI block mode with
the same case in one process: the largest difference of a velocity
component in any cell, relative to the largest speed of the one-process run
(in m/s when that run is at rest, as one that solves no flow).

usage: compare-split.py ONE_DIR SPLIT_DIR [TOLERANCE]

ONE_DIR holds unstruc.mpi1 and result.mpi1 of the whole grid (a block-mode
run with one process), SPLIT_DIR the unstruc.mpiN and result.mpiN of the
parts. The grids must be laid out as scripts/make-channel.py writes them,
straight or with their crossings moved (a bend): every column with the same
number of layers, cells numbered along i first and upwards in a column. A
part is placed where its grid lines match lines of the whole grid. Any other
grid, a part that matches no stretch of the whole grid, or a result whose
cell count differs from its grid's (a grid regenerated with other layer
counts) is refused with the reason and exit status 2, and so is a folder
without the results of its run (a chain that stopped before writing
result.mpiN) or whose parts leave cells of the whole grid uncompared. Exits with 1 when the
difference exceeds TOLERANCE, naming the largest difference, the velocity
component and the column and layer where it stands, and the tolerance.
"""
import glob
import os
import sys


def refuse(why):
    print(f"compare-split.py: {why}; it compares only grids laid out as scripts/make-channel.py "
          "writes them, with the same layers in every column", file=sys.stderr)
    sys.exit(2)


def grid(path):
    """(columns in i, columns in j, layers, the (x, y) crossings of each grid line i)."""
    lines = open(path).read().split("\n")
    try:
        header, block = lines[0].split(), lines[1].split()
        ni, nj = int(block[1]) - 1, int(block[3]) - 1
        cells = int(header[1])
    except (IndexError, ValueError):
        refuse(f"{path} does not begin with the grid's cell count and its block's grid lines")
    if ni < 1 or nj < 1 or cells % (ni * nj):
        refuse(f"{path}: {cells} cells do not fill its {ni} x {nj} columns with the same layers")
    crossings = [l.split() for l in lines[-(ni + 1) * (nj + 1) - 1:] if l.strip()]
    if len(crossings) != (ni + 1) * (nj + 1) or any(len(c) != 5 for c in crossings):
        refuse(f"{path} does not end with its {(ni + 1) * (nj + 1)} grid line crossings")
    try:
        xy = [[(float(c[3]), float(c[4])) for c in crossings[i * (nj + 1):(i + 1) * (nj + 1)]]
              for i in range(ni + 1)]
    except ValueError:
        refuse(f"{path}: a grid line crossing holds no number")
    return ni, nj, cells // (ni * nj), xy


def same_line(a, b):
    return all(abs(p[0] - q[0]) <= 1e-6 * max(1.0, abs(q[0])) and
               abs(p[1] - q[1]) <= 1e-6 * max(1.0, abs(q[1])) for p, q in zip(a, b))


def velocities(directory, block, whole=None):
    """(global column i, j, layer) -> (u, v, w) of one process's result; a
    part is placed by matching its grid lines with those of the whole grid."""
    path = os.path.join(directory, f"unstruc.mpi{block}")
    ni, nj, nk, xy = grid(path)
    first = 1
    if whole is not None:
        wni, wnj, wnk, wxy = whole
        if (nj, nk) != (wnj, wnk):
            refuse(f"{path} has {nj} columns across and {nk} layers, the whole grid {wnj} and {wnk}")
        starts = [s for s in range(wni - ni + 1) if all(same_line(xy[i], wxy[s + i]) for i in range(ni + 1))]
        if not starts:
            refuse(f"the grid lines of {path} match no stretch of lines of the whole grid")
        first = starts[0] + 1
    cells = {}
    for line in open(os.path.join(directory, f"result.mpi{block}")):
        if line.startswith("C "):
            p = line.split()
            cells[int(p[1])] = tuple(float(v) for v in p[2:5])
    if len(cells) != ni * nj * nk:
        refuse(f"result.mpi{block} in {directory} holds {len(cells)} cells, its grid {ni * nj * nk}")
    # Columns are numbered along i first, the cells of a column upwards.
    return {(first + i, j, k): cells[(j * ni + i) * nk + k + 1]
            for j in range(nj) for i in range(ni) for k in range(nk)}


def require_results(directory, blocks, what):
    """Refuses a folder that lacks the grid or the result of a process: a run
    that stopped before writing has nothing to compare."""
    for block in blocks:
        for name in (f"unstruc.mpi{block}", f"result.mpi{block}"):
            if not os.path.isfile(os.path.join(directory, name)):
                refuse(f"{directory} holds no {name}: {what} did not write its results (did it end with status 1?)")


def split_blocks(directory):
    """The process numbers 1..N of the split grids unstruc.mpiN in the folder."""
    numbers = set()
    for path in glob.glob(os.path.join(directory, "unstruc.mpi*")):
        suffix = path.rsplit(".mpi", 1)[1]
        if suffix.isdigit():
            numbers.add(int(suffix))
    if not numbers:
        refuse(f"{directory} holds no unstruc.mpiN: it is not the folder of a split case")
    if numbers != set(range(1, max(numbers) + 1)):
        refuse(f"{directory} holds the grids of processes {sorted(numbers)}, not of 1 to {max(numbers)}")
    return max(numbers)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    require_results(sys.argv[1], [1], "the one-process run")
    whole = grid(os.path.join(sys.argv[1], "unstruc.mpi1"))
    one = velocities(sys.argv[1], 1)
    parts = split_blocks(sys.argv[2])
    require_results(sys.argv[2], range(1, parts + 1), "the split run")
    speed = max(sum(c * c for c in v) ** 0.5 for v in one.values())
    if speed == 0:
        # Water at rest (a run that solves no flow): the differences are
        # measured in m/s, so any flow of the split run shows.
        speed = 1.0
    worst, where = 0.0, None
    compared = set()
    for block in range(1, parts + 1):
        for key, v in velocities(sys.argv[2], block, whole).items():
            compared.add(key)
            for field, a, b in zip("uvw", v, one[key]):
                d = abs(a - b) / speed
                if where is None or d > worst:
                    worst, where = d, (key, field, block, a, b)
    missing = set(one) - compared
    if missing:
        i, j, k = min(missing)
        refuse(f"the parts in {sys.argv[2]} leave {len(missing)} cells of the whole grid uncompared "
               f"(the first in column i={i}, j={j + 1})")
    print(f"{parts} processes against 1: largest velocity difference {worst:.2e} of the largest speed")
    if len(sys.argv) > 3 and not worst <= float(sys.argv[3]):
        tolerance = float(sys.argv[3])
        (i, j, k), field, block, a, b = where
        print(f"compare-split.py: the difference exceeds the tolerance: {worst:.2e} of the largest speed "
              f"({speed:.6g} m/s) > {tolerance:.2e}, in {field} of column i={i}, j={j + 1}, layer {k + 1} "
              f"(process {block}): {a:.6g} m/s split, {b:.6g} m/s in one process", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
