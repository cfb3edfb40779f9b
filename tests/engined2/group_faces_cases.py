#!/usr/bin/env python3
"""A discharge group that loses every face when letter Y rebuilds the grid
ends the run with status -1 naming the group: a survey raises the bed of the
first 15 m of a channel above its water, so the columns of the inflow
section have no cells on the new grid. And a moving surface over cells that
F 64 0 builds on the G 3 table: the log says at the start that the table's
top replaced the grid's surface, giving its level, and that the updates
cannot move it, and the end of the flow computation repeats it, as does
the terminal at the end of the run. A surveyed channel under a fixed
surface with F 64 0: the start says that the table replaced its water and
bed. And the multi-neighbour grid (F 137) of
a channel deepening downstream under a level surface, whose outflow section
has more cells than the columns upstream of it: its groups report the
3 m3/s they carry, counting the face of a top cell that lists the deeper
cells beside it once (it was counted with those cells' own faces: 3.84
m3/s, and the flow was called unconverged).

usage: group_faces_cases.py SOURCE_DIR ENGINE
"""
import os
import re
import subprocess
import sys
import tempfile


def main():
    source, engine = sys.argv[1], sys.argv[2]
    faults = []
    with tempfile.TemporaryDirectory() as work:
        case = os.path.join(work, "dry")
        subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), case, "200", "20", "1",
                        "20", "4", "5", "8", "K 1 50 50000", "F 2 UVYWM"], check=True)
        with open(os.path.join(case, "geodata"), "w") as f:
            for i in range(52):
                for j in range(-1, 12):
                    x, y = 4.0 * i - 1, 2.0 * j + 1
                    f.write("E %g %g %.4f\n" % (x, y, 1.5 if x < 15 else 0.003 * (y - 10) ** 2))
            f.write("Z\n")
        run = subprocess.run([os.path.abspath(engine)], cwd=case, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                             env=dict(os.environ, OMP_NUM_THREADS="1"))
        log = open(os.path.join(case, "rezizo.mpi1")).read()
        if run.returncode != 255:
            faults.append(f"the run ended with status {run.returncode}, not -1")
        if "Error: discharge group 1 is given 8 m3/s but has no faces on the grid rebuilt" not in log:
            faults.append("the log does not name group 1 as without faces:\n" + log[-600:])
        if "Residual columns" in log:
            faults.append("the flow was computed without the inflow")
    with tempfile.TemporaryDirectory() as work:
        case = os.path.join(work, "lid")
        subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), case, "100", "5", "0.5",
                        "20", "2", "5", "1", "F 64 0", "G 3 0 0.1 0.2 0.3 0.4 0.5 0.7", "F 36 2", "F 105 10",
                        "F 94 0.001 0.01", "K 1 30 50000", "F 2 UW"], check=True)
        run = subprocess.run([os.path.abspath(engine)], cwd=case, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             text=True, env=dict(os.environ, OMP_NUM_THREADS="1"))
        log = open(os.path.join(case, "rezizo.mpi1")).read()
        start = ("the grid's water surface was replaced by the level table's top (G 3), 0.7000 m, and the updates "
                 "of the free-surface method F 36 = 2 cannot move it")
        end = "Note: the water surface of block 1 stayed at 0.7000 m, where F 64 = 0 put it"
        if run.returncode != 1 or start not in log or end not in log or log.index(start) > log.index(end):
            faults.append(f"F 64 0: status {run.returncode}, the log does not say that the table's top replaced "
                          "the surface, at the start and at the end:\n" + log[-800:])
        told = "the water surface of block 1 was held at 0.7000 m by the grid algorithm (F 64 = 0): the free " \
               "surface was not computed: see the log"
        if told not in run.stdout:
            faults.append("F 64 0: the terminal is not told that the surface was held:\n" + run.stdout[-400:])
    with tempfile.TemporaryDirectory() as work:
        # A surveyed channel under a fixed surface: F 64 0 puts its bed and
        # water on the G 3 levels, and the start says what they replaced.
        case = os.path.join(work, "survey")
        subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), "--survey=0.3",
                        "--slope=0.001", case, "80", "8", "1", "16", "8", "5", "4", "F 64 0", "K 1 2 50000",
                        "F 2 UW"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run([os.path.abspath(engine)], cwd=case, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       env=dict(os.environ, OMP_NUM_THREADS="1"))
        log = open(os.path.join(case, "rezizo.mpi1")).read()
        note = ("Note: the grid algorithm F 64 = 0 builds the cells on the levels of G 3: at 153 of the 153 grid "
                "lines it replaced the grid's own water surface (0.9200 to 1.0000 m) by the table's top, 0.6000 m, "
                "and its bed by the table level at or below it (moved by up to 0.3904 m)")
        if note not in log or log.index(note) > log.find("Residual columns"):
            faults.append("F 64 0 on a surveyed channel: the start does not say what the table replaced:\n" +
                          log[:1500])
        case = os.path.join(work, "multi")
        subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), "--slope=0.01", "--flat",
                        case, "60", "6", "1", "12", "3", "4", "3", "W 1 35 1 1", "K 1 600 50000", "F 168 3",
                        "K 5 0 0 0 10 0 0", "K 4 1 1 1 2 1 1", "K 3 0.9 0.9 0.9 1 0.9 0.9", "F 171 1",
                        "G 18 0 0 0 0 0.0015 0.0002", "F 137 1", "F 2 UW"], check=True, stdout=subprocess.DEVNULL)
        run = subprocess.run([os.path.abspath(engine)], cwd=case, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             text=True, env=dict(os.environ, OMP_NUM_THREADS="1"))
        log = open(os.path.join(case, "rezizo.mpi1")).read()
        groups = re.findall(r"^Discharge group (\d) \((\w+)\): given 3\.0000 m3/s, through its (\d+) faces "
                            r"(\S+) m3/s(.*)$", log, re.M)
        carried = [(g, int(faces), float(q)) for g, kind, faces, q, note in groups
                   if "not what it is given" not in note and "not on the grid" not in note]
        if run.returncode != 1 or "Solution converged" not in log or len(carried) != 2 or \
                any(abs(q - 3) > 0.01 for g, faces, q in carried) or carried[1][1] <= carried[0][1]:
            faults.append(f"F 137: status {run.returncode}, groups {groups}: not both carrying 3 m3/s, the "
                          "outflow through more faces than the inflow, in a converged flow:\n" + log[-800:])
    for fault in faults:
        print("FAULT:", fault)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
