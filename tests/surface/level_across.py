#!/usr/bin/env python3
"""The level difference across a straight channel from koordina.t (i j x y
bed level per grid point): far side less near side at the column centres of
the first, the middle and the last column along, in metres. Exits 1 when any
exceeds LIMIT.

With --corners: the largest spread (highest less lowest) of the corner
levels of one grid line across, over the grid lines of the middle 80 % of
the reach, in metres; it sees a zigzag of the corners across that the
column centres hide. Exits 1 when it exceeds LIMIT.

usage: level_across.py [--corners] KOORDINA LIMIT"""
import sys

args = [a for a in sys.argv[1:] if a != "--corners"]
corners = len(args) < len(sys.argv) - 1
levels = {}
for line in open(args[0]):
    f = line.split()
    if len(f) >= 6:
        levels[(int(f[0]), int(f[1]))] = float(f[5])
# the grid points run 1..NI+1, 1..NJ+1; the file holds one more line each way
ni = max(k[0] for k in levels) - 2
nj = max(k[1] for k in levels) - 2
limit = float(args[1])

if corners:
    lines = [i for i in range(1, ni + 2) if 0.1 * ni <= i - 1 <= 0.9 * ni]
    spread = max(max(levels[(i, j)] for j in range(1, nj + 2)) - min(levels[(i, j)] for j in range(1, nj + 2))
                 for i in lines)
    print(f"largest spread of the corner levels across over the middle of the reach (m): {spread:.5f}")
    sys.exit(0 if spread <= limit else 1)


def column(i, j):
    return 0.25 * (levels[(i, j)] + levels[(i + 1, j)] + levels[(i, j + 1)] + levels[(i + 1, j + 1)])


across = [column(i, nj) - column(i, 1) for i in (1, ni // 2 + 1, ni)]
print("level difference across (m):", " ".join(f"{a:.4f}" for a in across))
sys.exit(0 if all(abs(a) <= limit for a in across) else 1)
