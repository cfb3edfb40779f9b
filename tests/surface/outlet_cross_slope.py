#!/usr/bin/env python3
"""The cross slope of a channel's last grid lines from koordina.t (i j x y
bed level per grid point; the file holds one line more each way than the
grid has): usage outlet_cross_slope.py KOORDINA EXPECTED LIMIT LEAST SHARE.
The tilt of a line is its last corner's level less its first's. Exits 1
unless the outlet line's mean stands within LIMIT of EXPECTED, the line
before tilts by at least LEAST (the flow's cross slope), and the outlet's
tilt differs from the line before's by at most SHARE of it: the cross slope
runs out through the outlet without a jump over the last column."""
import sys

rows = [line.split() for line in open(sys.argv[1])]
points = {(int(f[0]), int(f[1])): float(f[5]) for f in rows if len(f) >= 6}
last = max(i for i, _ in points) - 1
across = max(j for _, j in points) - 1


def line(i):
    return [points[(i, j)] for j in range(1, across + 1)]


outlet, before = line(last), line(last - 1)
# The width-weighted mean of corners evenly spaced across.
mean = (sum(outlet) - 0.5 * (outlet[0] + outlet[-1])) / (len(outlet) - 1)
tilt, tilt_before = outlet[-1] - outlet[0], before[-1] - before[0]
print(f"outlet line i={last}: mean {mean:.4f} m, tilt {tilt * 1000:+.2f} mm; line before {tilt_before * 1000:+.2f} mm")
ok = abs(mean - float(sys.argv[2])) <= float(sys.argv[3])
ok = ok and abs(tilt_before) >= float(sys.argv[4])
ok = ok and abs(tilt - tilt_before) <= float(sys.argv[5]) * abs(tilt_before)
sys.exit(0 if ok else 1)
