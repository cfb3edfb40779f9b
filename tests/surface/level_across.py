#!/usr/bin/env python3
"""The level difference across a straight channel from koordina.t (i j x y
bed level per grid point): far side less near side at the column centres of
the first, the middle and the last column along, in metres. Exits 1 when any
exceeds LIMIT."""
import sys

levels = {}
for line in open(sys.argv[1]):
    f = line.split()
    if len(f) >= 6:
        levels[(int(f[0]), int(f[1]))] = float(f[5])
# the grid points run 1..NI+1, 1..NJ+1; the file holds one more line each way
ni = max(k[0] for k in levels) - 2
nj = max(k[1] for k in levels) - 2


def column(i, j):
    return 0.25 * (levels[(i, j)] + levels[(i + 1, j)] + levels[(i, j + 1)] + levels[(i + 1, j + 1)])


across = [column(i, nj) - column(i, 1) for i in (1, ni // 2 + 1, ni)]
print("level difference across (m):", " ".join(f"{a:.4f}" for a in across))
sys.exit(0 if all(abs(a) <= float(sys.argv[2]) for a in across) else 1)
