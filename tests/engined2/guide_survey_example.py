#!/usr/bin/env python3
"""Runs the survey example of docs/guide.md as written there: the shell block
after the line that names this test, in a fresh directory, with Q the source
tree and E the program. Then checks what the guide says of it: the run
converges, letter V says that the cells wait for letter Y, the cells of the
three-dimensional file lie on the surveyed trough (0.3 m at the banks, 0 m
on the centre line) and the plan view has its plain name.

usage: guide_survey_example.py SOURCE_DIR ENGINE
"""
import os
import re
import subprocess
import sys
import tempfile


def points(path):
    """The points of a legacy VTK file as (x, y, z) tuples."""
    with open(path) as f:
        lines = f.read().split("\n")
    start = next(n for n, line in enumerate(lines) if line.startswith("POINTS "))
    count = int(lines[start].split()[1])
    values = " ".join(lines[start + 1:start + 1 + count]).split()
    return [tuple(float(v) for v in values[3 * p:3 * p + 3]) for p in range(count)]


def main():
    source, engine = sys.argv[1], sys.argv[2]
    guide = open(os.path.join(source, "docs", "guide.md")).read()
    m = re.search(r"guide_survey_example.*?\n```sh\n(.*?)\n```", guide, re.S)
    if not m:
        sys.exit("no survey block in docs/guide.md")
    faults = []
    with tempfile.TemporaryDirectory() as work:
        env = dict(os.environ, Q=source, E=engine)
        run = subprocess.run(["bash", "-euo", "pipefail", "-c", m.group(1)], cwd=work, env=env,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        print(run.stdout)
        if run.returncode != 0:
            sys.exit(f"the block ended with status {run.returncode}")
        case = os.path.join(work, "survey")
        log = open(os.path.join(case, "rezizo.mpi1")).read()
        if "Solution converged" not in log:
            faults.append("the run does not converge")
        if "the cells keep their levels until letter Y regenerates them" not in log:
            faults.append("the log does not say that letter V leaves the cells to letter Y")
        cells = points(os.path.join(case, "ParaView3U.vtk"))
        # The lowest point at each bank and on the centre line of the inlet.
        for y, expected in ((0.0, 0.3), (10.0, 0.0), (20.0, 0.3)):
            at = [z for (px, py, z) in cells if abs(px) < 1e-6 and abs(py - y) < 1e-6]
            if not at or abs(min(at) - expected) > 0.03:
                faults.append(f"the cells at x 0, y {y:g} begin at {min(at) if at else None}, "
                              f"the survey at {expected:g}")
        names = os.listdir(case)
        if "ParaView2.vtk" not in names or any(n.startswith("pav2_") for n in names):
            faults.append(f"the plan view is not written as ParaView2.vtk alone: {sorted(names)}")
    for fault in faults:
        print("FAULT:", fault)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
