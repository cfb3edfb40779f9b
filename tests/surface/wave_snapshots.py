#!/usr/bin/env python3
"""The numbered snapshots of a flood wave hold the water of the time they
are labelled with.

usage: wave_snapshots.py SOURCE_DIR ENGINE WORK_DIR

A 200 m x 10 m channel, flat bed, water at rest 1 m deep, 20 x 2 columns of
one cell, takes 15 m3/s through its inlet and gives 10 m3/s through its
outlet (the time series, from time 0) for 20 time steps of 1 s, the surface
moved by the column volume balance after each (F 36 5), the results written
every 5 steps (P 10 5) with the ParaView 3D file, and once more at the
end (letter M). The channel then holds
2000 m3 + 5 m3/s x t at time t: each snapshot's water, from its cells, must
be that of the time in its result file within 0.5 m3 (a snapshot one step
behind lacks 5 m3).
"""
import glob
import os
import re
import shutil
import subprocess
import sys

AREA, DEPTH, ADDED = 200.0 * 10.0, 1.0, 5.0
LIMIT = 0.5  # m3


def cells_volume(path):
    """The water of a ParaView 3D file whose cells are whole columns over a
    flat bed on rectangles: each holds its plan area times the mean height
    of its four top corners over its four bottom ones (exact for a bilinear
    top)."""
    with open(path) as f:
        words = f.read().split()
    at = words.index("POINTS")
    n = int(words[at + 1])
    xyz = [float(v) for v in words[at + 3:at + 3 + 3 * n]]
    points = [xyz[3 * k:3 * k + 3] for k in range(n)]
    at = words.index("CELLS")
    cells = int(words[at + 1])
    ids = [int(v) for v in words[at + 3:at + 3 + 9 * cells]]
    volume = 0.0
    for c in range(cells):
        p = [points[k] for k in ids[9 * c + 1:9 * c + 9]]
        bottom, top = p[:4], p[4:]
        dx = max(q[0] for q in bottom) - min(q[0] for q in bottom)
        dy = max(q[1] for q in bottom) - min(q[1] for q in bottom)
        volume += dx * dy * (sum(q[2] for q in top) - sum(q[2] for q in bottom)) / 4
    return volume


def main():
    source, engine, work = sys.argv[1:4]
    shutil.rmtree(work, ignore_errors=True)
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), "--flat", work, "200", "10",
                    str(DEPTH), "20", "2", "1", "10", "F 2 UWM", "F 33 1 20", "K 1 20 50000", "K 4 1 1 1 50 1 1",
                    "F 105 1", "F 36 5", "P 10 5", "F 329 1 0 0 0 0 1"], check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(work, "timei"), "w") as f:
        f.write("N 0 1 15 10 0 0 0 0 0 0 0\nN 100000 1 15 10 0 0 0 0 0 0 0\n")
    status = subprocess.run([engine], cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    failures = 0 if status == 1 else 1
    print(f"{'ok  ' if status == 1 else 'FAIL'} the run ends normally: status {status}")
    results = sorted(glob.glob(os.path.join(work, "result.[0-9][0-9][0-9][0-9]")))
    if len(results) < 4:
        print(f"FAIL four numbered results and the final one expected, found {len(results)}")
        return 1
    for result in results:
        number = int(result[-4:])
        with open(result) as f:
            time = float(re.match(r"\s*([-0-9.eE+]+) seconds", f.readline()).group(1))
        water = cells_volume(os.path.join(work, f"paru3_{number:05d}.vtk"))
        expected = AREA * DEPTH + ADDED * time
        ok = abs(water - expected) <= LIMIT
        failures += 0 if ok else 1
        print(f"{'ok  ' if ok else 'FAIL'} snapshot {number} at {time:g} s holds {water:.3f} m3, "
              f"{expected:.3f} m3 expected (limit {LIMIT})")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
