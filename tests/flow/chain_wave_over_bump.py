#!/usr/bin/env python3
"""A flood wave in a chain of two blocks over a bump of the bed, against the
same channel in one block: 120 m x 6 m on a slope of 0.0005, 24 x 3 columns
of 5 m x 2 m, 1 m deep, 4 layers, 3 m3/s, a bell 0.35 m high and 4 m wide
at x = BUMP_X. The blocks are columns 1-10 and 10-24. Both runs start from
the steady flow under a moving surface (F 36 2) of their own chain, then
take 3 steps of 1 s with the inflow raised to 4.5 m3/s (F 36 5). Compared
by column (scripts/compare-split.py --columns): the levels within TOLERANCE
of the greatest depth, the velocities within TOLERANCE of the largest speed.

With the bump inside the second block, the rising water of the first made
the blocks differ in greatest depth: the second counted the layers of the
columns on the bump against its own, built them with other layers than one
block does, and the chain parted from it by 5.4e-2 of the largest speed and
2.3 mm after 3 s.

With the shared column on the bump's steep flank (BUMP_X = 52.5), the
surface's storage scaled the interface cells' pressure force but not the
join's correction of it to the central difference across the join: the
chain parted from one block by 2.0e-4 of the largest speed after 3 s.

usage: chain_wave_over_bump.py SOURCE_DIR ENGINE MPIEXEC TOLERANCE [BUMP_X]
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bump_join import with_bump  # noqa: E402

COLUMN, COLUMNS, SHARED = 5.0, 24, 10
BUMP_HEIGHT, BUMP_WIDTH = 0.35, 4.0
STEADY = ["F 2 UWMH", "K 1 600 50000", "W 1 35 1 1", "F 168 3", "K 5 0 0 0 10 0 0", "K 4 1 1 1 2 1 1",
          "K 3 0.9 0.9 0.9 1 0.6 0.6", "F 171 1", "F 36 2", "F 94 0.001 0.01", "F 105 10", "F 308 1"]
WAVE = {"F 2": "F 2 URWMH", "K 1": "K 1 3 50000", "K 4": "K 4 1 1 1 50 1 1", "F 105": "F 105 1",
        "F 36": "F 36 5", "F 33": "F 33 1 20"}
TIMEI = "N 0 1 4.5 3 0 0 0 0 0 0 0\nN 100000 1 4.5 3 0 0 0 0 0 0 0\n"


def channel(source, directory, parts, centre):
    """The channel in blocks of (first column, last column); one control
    for all, sized for the whole channel."""
    for block, (first, last) in enumerate(parts, 1):
        subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), "--slope=0.0005",
                        f"--x0={(first - 1) * COLUMN}", f"--name=unstruc.mpi{block}", directory,
                        str((last - first + 1) * COLUMN), "6", "1", str(last - first + 1), "3", "4", "3"] + STEADY,
                       check=True, stdout=subprocess.DEVNULL)
        with_bump(os.path.join(directory, f"unstruc.mpi{block}"), centre, BUMP_HEIGHT, BUMP_WIDTH)
    control = os.path.join(directory, "control")
    text = [(f"G 1 {COLUMNS + 3} 6 6 1" if l.startswith("G 1 ") else l) for l in open(control).read().splitlines()]
    open(control, "w").write("\n".join(text) + "\n")


def as_wave(directory):
    """The control of the wave, from the steady run's grids and results."""
    control = os.path.join(directory, "control")
    rows = open(control).read().splitlines()
    rows = [next((line for key, line in WAVE.items() if r.startswith(key + " ")), r) for r in rows]
    rows += [line for key, line in WAVE.items() if not any(r.startswith(key + " ") for r in rows)]
    open(control, "w").write("\n".join(rows) + "\n")
    open(os.path.join(directory, "timei"), "w").write(TIMEI)


def run(engine, mpiexec, directory, processes, what):
    env = dict(os.environ, OMP_NUM_THREADS="1")
    done = subprocess.run([mpiexec, "-n", str(processes), engine], cwd=directory, env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 1:
        sys.exit(f"{what} in {directory} ended with status {done.returncode}: {done.stderr[-1000:]}")


def main():
    source, engine, mpiexec, tolerance = sys.argv[1:5]
    engine = os.path.abspath(engine)
    centre = float(sys.argv[5]) if len(sys.argv) > 5 else 80.0
    with tempfile.TemporaryDirectory() as work:
        one, two = os.path.join(work, "one"), os.path.join(work, "two")
        channel(source, one, [(1, COLUMNS)], centre)
        channel(source, two, [(1, SHARED), (SHARED, COLUMNS)], centre)
        for directory, processes in ((one, 1), (two, 2)):
            run(engine, mpiexec, directory, processes, "the steady start")
            as_wave(directory)
            run(engine, mpiexec, directory, processes, "the wave")
        compare = subprocess.run([sys.executable, os.path.join(source, "scripts", "compare-split.py"), "--columns",
                                  one, two, tolerance], capture_output=True, text=True)
        print(compare.stdout + compare.stderr)
        sys.exit(compare.returncode)


if __name__ == "__main__":
    main()
