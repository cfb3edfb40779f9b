#!/usr/bin/env python3
"""The mean water level of the outflow section of a straight channel from
koordina.t (i j x y bed level per grid point; the file holds one line more
each way than the grid has): usage outlet_level.py KOORDINA EXPECTED LIMIT
[SPREAD]. Prints the mean over the last grid line and exits 1 when it stands
further than LIMIT from EXPECTED, or, with SPREAD, when its corners stand
further apart across than SPREAD."""
import sys

rows = [line.split() for line in open(sys.argv[1])]
points = {(int(f[0]), int(f[1])): float(f[5]) for f in rows if len(f) >= 6}
last = max(i for i, _ in points) - 1
section = [z for (i, j), z in points.items() if i == last and j < max(k for _, k in points)]
mean = sum(section) / len(section)
spread = max(section) - min(section)
print(f"outlet section i={last}: mean level {mean:.4f} m over {len(section)} points, {spread * 1000:.2f} mm across")
ok = abs(mean - float(sys.argv[2])) <= float(sys.argv[3])
if len(sys.argv) > 4:
    ok = ok and spread <= float(sys.argv[4])
sys.exit(0 if ok else 1)
