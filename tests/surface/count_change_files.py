#!/usr/bin/env python3
"""The files a transient run writes while its columns change their cell
counts hold the grid as the run left it, and say what a continued run needs.

usage: count_change_files.py SOURCE_DIR ENGINE WORK_DIR

The surveyed reach of count_change_reach.py (90 m x 6 m, 18 x 3 columns,
F 209 2.4, the inflow rising from 3 to 6 m3/s) in MPI block mode (F 308 1,
one process), 12 time steps of 1 s under F 36 = 5, which leave its columns
with other cell counts than the grid letter U built from its grid file (162
cells, 176 at the end). The result (letter M), the
three-dimensional viewer file and the grid written with them (letter H)
must all hold the cells of the last regeneration the log names. Without H
the log says that the result holds another number of cells than the grid
file and how to continue; a run continued from that result with the grid
file of the start is refused (status -1, "written for another grid"), and
one continued with the grid written beside the result reads it.
"""
import os
import re
import shutil
import subprocess
import sys

LINES = ["F 33 1 20", "K 1 12 50000", "K 4 1 1 1 50 1 1", "F 105 1", "F 36 5", "F 209 2.4", "F 308 1",
         "F 329 1 1 0 0 1 1 1"]
TIMEI = "N 0 1 3 3 0 0 0 0 0 0 0\nN 5 1 6 3 0 0 0 0 0 0 0\nN 100000 1 6 3 0 0 0 0 0 0 0\n"
failures = []


def check(ok, text):
    print(("ok   " if ok else "FAIL ") + text)
    if not ok:
        failures.append(text)


def make(source, case, task):
    shutil.rmtree(case, ignore_errors=True)
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), "--survey=0.3",
                    "--name=unstruc.mpi1", case, "90", "6", "1", "18", "3", "4", "3", task, *LINES],
                   check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(case, "timei"), "w") as f:
        f.write(TIMEI)


def run(engine, case):
    done = subprocess.run([engine], cwd=case, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    with open(os.path.join(case, "rezizo.mpi1")) as f:
        return done.returncode, f.read(), done.stderr


def grid_cells(path):
    with open(path) as f:
        return int(f.readline().split()[1])


def result_cells(path):
    """The cells the size line names and the cell lines the result holds."""
    with open(path) as f:
        text = f.read()
    size = re.search(r"^U \d+ (\d+) ", text, re.M)
    return int(size.group(1)) if size else None, len(re.findall(r"^C ", text, re.M))


def viewer_cells(path):
    with open(path) as f:
        found = re.search(r"^CELLS (\d+) ", f.read(), re.M)
    return int(found.group(1)) if found else None


def main():
    source, engine, work = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    os.makedirs(work, exist_ok=True)
    plain, written = os.path.join(work, "without-grid"), os.path.join(work, "with-grid")
    make(source, plain, "F 2 UWM")
    make(source, written, "F 2 UWMH")
    for case in (plain, written):
        status, log, _ = run(engine, case)
        counts = re.findall(r"Regenerating mesh from surface computation, cells: (\d+) (\d+)", log)
        # The grid letter U built from the file (its layers follow G 1).
        start = int(counts[0][0]) if counts else None
        last = int(counts[-1][1]) if counts else None
        name = os.path.basename(case)
        check(status == 1 and last is not None and last != start,
              f"{name}: status {status}, the grid of {start} cells left with {last}")
        check(result_cells(os.path.join(case, "result.mpi1")) == (last, last),
              f"{name}: result.mpi1 names and holds {result_cells(os.path.join(case, 'result.mpi1'))} cells")
        check(viewer_cells(os.path.join(case, "ParaView3U.mpi1.dat")) == last,
              f"{name}: ParaView3U.mpi1.dat holds {viewer_cells(os.path.join(case, 'ParaView3U.mpi1.dat'))} cells")
        note = f"holds the {last} cells of the grid as the run left it, the grid built from the grid file " \
               f"'unstruc.mpi1' (letter U) or written to it (letter H) {start}"
        if case == plain:
            check(note in log, f"{name}: the log notes the result's {last} cells against the grid file's {start}")
        else:
            check(grid_cells(os.path.join(case, "unstruc.mpi1")) == last,
                  f"{name}: unstruc.mpi1 written with the result holds {grid_cells(os.path.join(case, 'unstruc.mpi1'))}")
            check("Note: the last result written" not in log, f"{name}: no note when the grid is written")
    # Continued from each result with the grid beside it.
    for case, expected in ((plain, -1), (written, 1)):
        go_on = case + "-continued"
        shutil.rmtree(go_on, ignore_errors=True)
        shutil.copytree(case, go_on)
        for name in os.listdir(go_on):
            if name.startswith("rezizo"):
                os.remove(os.path.join(go_on, name))
        control = os.path.join(go_on, "control")
        with open(control) as f:
            text = re.sub(r"^F 2 \S+", "F 2 URWM", f.read(), count=1, flags=re.M)
            text = re.sub(r"^K 1 12 ", "K 1 2 ", text, count=1, flags=re.M)
        with open(control, "w") as f:
            f.write(text)
        status, log, err = run(engine, go_on)
        said = "written for another grid" in err
        check(status == (expected & 0xff) and (said if expected < 0 else not said),
              f"{os.path.basename(go_on)}: status {status}, expected {expected & 0xff}")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
