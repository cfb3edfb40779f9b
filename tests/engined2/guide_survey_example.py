#!/usr/bin/env python3
"""Runs the survey example of docs/guide.md as written there: the shell block
after the line that names this test, in a fresh directory, with Q the source
tree and E the program. Then checks what the guide says of it: the run
converges, letter V says that the cells wait for letter Y, the cells of the
three-dimensional file lie on the surveyed trough (0.3 m at the banks, 0 m
on the centre line) and the plan view has its plain name.

The recipe is then run again with 6 layers, a trough 0.8 m deep and letter
H, so that letter Y builds fewer cells per column than the grid file had:
every cross-section must carry the 8 m3/s within 1 %, the log must list
both discharge groups with their discharge through their faces, and the
grid file written by H must read back.

usage: guide_survey_example.py SOURCE_DIR ENGINE
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from doc_block import doc_block, run_doc_block  # noqa: E402
from section_discharges import section_discharges  # noqa: E402


def points(path):
    """The points of a legacy VTK file as (x, y, z) tuples."""
    with open(path) as f:
        lines = f.read().split("\n")
    start = next(n for n, line in enumerate(lines) if line.startswith("POINTS "))
    count = int(lines[start].split()[1])
    values = " ".join(lines[start + 1:start + 1 + count]).split()
    return [tuple(float(v) for v in values[3 * p:3 * p + 3]) for p in range(count)]


def run_block(block, work, source, engine):
    """Runs the shell block in `work`; the log of its case."""
    status = run_doc_block(block, work, source, engine)
    if status != 0:
        sys.exit(f"the block ended with status {status}")
    return open(os.path.join(work, "survey", "rezizo.mpi1")).read()


def deeper_trough(block, source, engine, faults):
    """The recipe with 6 layers, a trough 0.8 m deep and the grid written."""
    for old, new in (("20 4 5 8", "20 4 6 8"), ("0.003 *", "0.008 *"), ("UVYWM", "UVYWHM")):
        if old not in block:
            sys.exit(f"the survey block has no '{old}' to vary")
        block = block.replace(old, new)
    with tempfile.TemporaryDirectory() as work:
        log = run_block(block, work, source, engine)
        case = os.path.join(work, "survey")
        if "Solution converged" not in log:
            faults.append("6 layers: the run does not converge")
        cells = int(open(os.path.join(case, "unstruc")).readline().split()[1])
        if cells >= 20 * 4 * 6:
            faults.append(f"6 layers: letter Y kept {cells} cells, the case no longer changes the layer count")
        sections = section_discharges(case)
        worst = max((abs(q - 8) / 8 for q in sections.values()), default=1.0)
        print("6 layers, discharge of the cross-sections:", {x: round(q, 4) for x, q in sections.items()})
        if len(sections) != 19 or worst > 0.01:
            faults.append(f"6 layers: {len(sections)} cross-sections, the worst {100 * worst:.2f} % off 8 m3/s")
        groups = re.findall(r"Discharge group (\d) \(\w+\): given ([\d.]+) m3/s, through its \d+ faces ([-\d.]+)",
                            log)
        if len(groups) != 2 or any(abs(float(t) - float(g)) > 0.01 * float(g) for _, g, t in groups):
            faults.append(f"6 layers: the groups' discharge lines are {groups}")
        # The grid file written by H reads back.
        again = os.path.join(work, "again")
        os.mkdir(again)
        shutil.copy(os.path.join(case, "unstruc"), again)
        control = open(os.path.join(case, "control")).read()
        with open(os.path.join(again, "control"), "w") as f:
            f.write(re.sub(r"^F 2 .*$", "F 2 U", control, flags=re.M))
        read = subprocess.run([engine], cwd=again, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                              env=dict(os.environ, OMP_NUM_THREADS="1"))
        if read.returncode != 1:
            faults.append(f"6 layers: the grid written by H does not read back (status {read.returncode}): "
                          + open(os.path.join(again, "rezizo.mpi1")).read()[-400:])


def main():
    source, engine = sys.argv[1], sys.argv[2]
    block = doc_block(source, "guide.md", "guide_survey_example")
    faults = []
    with tempfile.TemporaryDirectory() as work:
        log = run_block(block, work, source, engine)
        case = os.path.join(work, "survey")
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
    deeper_trough(block, source, engine, faults)
    for fault in faults:
        print("FAULT:", fault)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
