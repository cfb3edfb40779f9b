#!/usr/bin/env python3
"""Writes the control, unstruc and geodata files of a meandering channel
240 m long and 16 m wide along its centreline (40 m straight, 60 m turning
right and 60 m turning left on a radius of 40 m, then straight), 40 x 8
columns of 6 layers, bed sloping 0.0004, 15 m3/s. The grid file has a plain
sloping bed; geodata (a box record, then points every 3 m along and 1.5 m
across) gives the surveyed bed: a trough 0.5 m deep at the outer bank of
each bend and a bank rising BANK metres on the left. With the water DEPTH m
above the plain bed the bank stands partly dry.

usage: make-meander.py DIR DEPTH BANK [extra control lines...]
"""
import math
import os
import sys

LENGTH, WIDTH, RADIUS = 240.0, 16.0, 40.0
NI, NJ, NK = 40, 8, 6
SLOPE = 0.0004


def centreline(s):
    """Position and heading of the centreline at distance s."""
    if s <= 40:
        return s, 0.0, 0.0
    if s <= 100:
        theta = (s - 40) / RADIUS
        return 40 + RADIUS * math.sin(theta), -RADIUS + RADIUS * math.cos(theta), -theta
    x1, y1, h1 = centreline(100)
    if s <= 160:
        cx, cy = x1 - RADIUS * math.sin(h1), y1 + RADIUS * math.cos(h1)
        h = h1 + (s - 100) / RADIUS
        return cx + RADIUS * math.sin(h), cy - RADIUS * math.cos(h), h
    x2, y2, h2 = centreline(160)
    return x2 + (s - 160) * math.cos(h2), y2 + (s - 160) * math.sin(h2), h2


def plan(s, n):
    """Plan position of the point s along and n across from the right bank."""
    x, y, h = centreline(s)
    off = n - WIDTH / 2
    return x - off * math.sin(h), y + off * math.cos(h)


def surveyed_bed(s, n, bank):
    v = n / WIDTH
    trough = 0.8 if 40 < s <= 100 else (0.2 if 100 < s <= 160 else 0.5)
    return -SLOPE * s - 0.5 * math.exp(-((v - trough) / 0.2) ** 2) + bank * max(0.0, (v - 0.75) / 0.25) ** 2


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    out, depth, bank = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
    os.makedirs(out, exist_ok=True)
    cells = NI * NJ * NK
    surfaces = (NI + 1) * NJ * NK + NI * (NJ + 1) * NK + NI * NJ * (NK + 1)
    points = (NI + 1) * (NJ + 1) * (NK + 1)
    lines = [f"4 {cells} {surfaces} 1 0 0 0 {points}",
             f"2 {NI + 1} 2 {NJ + 1} 0 1 0 0 0 0 1 {cells} 1 {surfaces} 1 {points} 0 0.000000 0.000000"]
    for _ in range(9):
        lines += ["1 0 0 1 151 0 0 0.000000 0.000000", ""]
    lines += ["0 0 0.000000 "] * 10
    for i in range(NI + 1):
        for j in range(NJ + 1):
            cell = 0 if i == 0 or j == 0 else ((j - 1) * NI + (i - 1)) * NK + 1
            s, n = i * LENGTH / NI, j * WIDTH / NJ
            x, y = plan(s, n)
            lines.append(f"{cell} {-SLOPE * s:.6f} {-SLOPE * s + depth:.6f} {x:.6f} {y:.6f} ")
    with open(os.path.join(out, "unstruc"), "w") as f:
        f.write("\n".join(lines) + "\n")
    survey = []
    for a in range(int(LENGTH / 3) + 1):
        for b in range(int(WIDTH / 1.5) + 1):
            x, y = plan(3.0 * a, 1.5 * b)
            survey.append((x, y, surveyed_bed(3.0 * a, 1.5 * b, bank)))
    xs, ys = [p[0] for p in survey], [p[1] for p in survey]
    with open(os.path.join(out, "geodata"), "w") as f:
        f.write(f"S {min(xs):.3f} {min(ys):.3f} {max(xs):.3f} {max(ys):.3f}\n")
        f.write("".join(f"E {x:.3f} {y:.3f} {z:.4f}\n" for x, y, z in survey) + "Z\n")
    control = [f"Meander 240 m x 16 m, {NI} x {NJ} columns of {NK} layers, surveyed bed, water {depth:g} m deep",
               f"G 1 {NI + 3} {NJ + 3} {NK + 2} 1", "N 0 1 1", "F 64 2", "F 314 1 1", "F 237 1 15", "F 237 2 15",
               "F 94 0.001 0.01"] + sys.argv[4:]
    with open(os.path.join(out, "control"), "w") as f:
        f.write("\n".join(control) + "\n")


if __name__ == "__main__":
    main()
