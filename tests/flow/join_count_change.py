#!/usr/bin/env python3
"""A flood wave whose rising water gives the shared column of a chain more
cells than the column beside it inside a block, against the same channel in
one block. The sweep's flood (400 m x 10 m x 1 m, 20 x 2 columns, 10 m3/s
raised to 15 m3/s, 20 steps of 1 s, F 36 5) with a one-cell depth of 1.02 m
(F 94): every column starts with one cell and those whose water rises past
1.02 m get three. The blocks share column 5 (x 80-100 m), which the rise
reaches at the 15th step while column 6 keeps one cell. Compared by column
(scripts/compare-split.py --columns): the levels within TOLERANCE of the
greatest depth, the depth-averaged and the cell velocities within TOLERANCE
of the largest speed. The shared column's lower cells, which have no
neighbour in the second block, once got no pressure force along the channel
there: 2.4e-2 of the largest speed and 0.7 mm apart after 20 s.

usage: join_count_change.py SOURCE_DIR ENGINE MPIEXEC TOLERANCE
"""
import os
import shutil
import subprocess
import sys
import tempfile

SHARED = 5
LINE = "F 94 0.001 1.02"


def main():
    source, engine, mpiexec, tolerance = sys.argv[1:5]
    engine = os.path.abspath(engine)
    sys.dont_write_bytecode = True
    sys.path.insert(0, os.path.join(source, "bench"))
    from optionsweep import cases, running
    running.MPIEXEC = mpiexec
    # The two blocks of columns 1-5 and 5-20.
    cases.FLOOD_TWO = [(["--flat", "--x0=0", "--name=unstruc.mpi1"], [str(20 * SHARED), "10", "1", str(SHARED), "2",
                                                                        "3", "10"]),
                       (["--flat", f"--x0={20 * (SHARED - 1)}", "--name=unstruc.mpi2"],
                        [str(20 * (21 - SHARED)), "10", "1", str(21 - SHARED), "2", "3", "10"])]
    with tempfile.TemporaryDirectory() as work:
        start, case = os.path.join(work, "start"), os.path.join(work, "case")
        # The steady start with the same one-cell depth, its result read by the wave.
        cases.prepare("floodchain", start, LINE, steps=0)
        cases.prepare("floodchain", case, LINE)
        for sub, names in (("one", ["result.mpi1"]), ("two", ["result.mpi1", "result.mpi2"])):
            status = running.run(engine, os.path.join(start, sub), 600, processes=2 if sub == "two" else 0)[0]
            if status != 1:
                sys.exit(f"the steady start in {sub} ended with {status}")
            for name in names:
                shutil.copy(os.path.join(start, sub, name), os.path.join(case, sub))
        for sub in ("one", "two"):
            status, _, err = running.run(engine, os.path.join(case, sub), 600, processes=2 if sub == "two" else 0)
            if status != 1:
                sys.exit(f"the wave in {sub} ended with {status}: {err[-1000:]}")
        counts = [line.split()[-1] for line in open(os.path.join(case, "two", "rezizo.mpi2"))
                  if line.startswith("Regenerating mesh from surface computation")]
        if not counts or counts[0] == counts[-1]:
            sys.exit(f"the second block's columns kept their cells ({counts}): the case no longer tests the join")
        compare = subprocess.run([sys.executable, os.path.join(source, "scripts", "compare-split.py"), "--columns",
                                  os.path.join(case, "one"), os.path.join(case, "two"), tolerance],
                                 capture_output=True, text=True)
        print(compare.stdout + compare.stderr)
        sys.exit(compare.returncode)


if __name__ == "__main__":
    main()
