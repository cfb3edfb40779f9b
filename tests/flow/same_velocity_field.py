#!/usr/bin/env python3
"""Compares the cell velocities of two result files of the same grid.

Usage: same_velocity_field.py RESULT_A RESULT_B LIMIT

Passes when both hold the same cells and the largest horizontal velocity
difference of any cell is below LIMIT times the largest speed of B.
"""
import math
import sys


def velocities(path):
    cells = {}
    with open(path) as f:
        for line in f:
            if line.startswith("C "):
                words = line.split()
                cells[int(words[1])] = (float(words[2]), float(words[3]))
    return cells


def main():
    a, b, limit = velocities(sys.argv[1]), velocities(sys.argv[2]), float(sys.argv[3])
    if not a or a.keys() != b.keys():
        print(f"the results hold different cells: {len(a)} and {len(b)}")
        return 1
    largest = max(math.hypot(u, v) for u, v in b.values())
    difference = max(math.hypot(a[c][0] - b[c][0], a[c][1] - b[c][1]) for c in a)
    ratio = difference / largest if largest > 0 else math.inf
    print(f"largest velocity difference {difference:.3e} m/s, {ratio:.3e} of the largest speed {largest:.4f} m/s")
    return 0 if ratio < limit else 1


if __name__ == "__main__":
    sys.exit(main())
