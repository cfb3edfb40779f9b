#!/usr/bin/env python3
"""Heat and a tracer carried by a rising wave keep their mass.

usage: wave_tracer.py SOURCE_DIR ENGINE WORK_DIR F36 [F105 [MPIEXEC]]

A flat channel 120 m x 6 m, 1 m deep, 24 x 3 columns of 3 layers (F 94),
carries 3 m3/s under a fixed surface; then 20 steps of 1 s (F 33 1 60)
under the surface method F36, the time series raising the inflow to 4.5
m3/s over 2 s and holding the outflow at 3, the water at 15 degrees with
tracer 0 and the inflow at 20 degrees carrying tracer 2.5 (F 67 1, F 50 2,
M data sets). The tracer's front moves about 10 m, far from the outlet,
so the cells (unstruc with compres) must hold the heat above 15 degrees
and the tracer that came in: 5 and 2.5 times the water the groups brought
in (the log's water account), within 1e-4 of it. Before, the inflow
carried the groups' F 237 discharge, not the time series' (-13.96 %), and
the surface update spread each column's stored water over its neighbours
without its heat and tracer (+0.067 %). A second run with the inflow at 15
degrees and no tracer stays uniform. With MPIEXEC the channel is a chain
of two blocks (F 308, one process each, sharing the column from 55 to 60
m), whose update moves water across the join too.
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "surface"))
from window_wave import read_grid  # noqa: E402

STEPS = 20


def fail(text):
    print(text)
    sys.exit(1)


MPIEXEC = None


def run(engine, case):
    command = [MPIEXEC, "-n", "2", engine] if MPIEXEC else [engine]
    done = subprocess.run(command, cwd=case, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          env=dict(os.environ, OMP_NUM_THREADS="1"))
    return done.returncode


# The files of the blocks and the x from which each counts its cells: the
# second block leaves the column it shares with the first to it.
BLOCKS = {False: [("", -1.0)], True: [(".mpi1", -1.0), (".mpi2", 60.0)]}


def cell_contents(case):
    """The water of the cells and their heat above 15 degrees and tracer."""
    water = heat = tracer = 0.0
    values = []
    for suffix, start in BLOCKS[MPIEXEC is not None]:
        w, h, t, v = block_contents(case, suffix, start)
        water, heat, tracer, values = water + w, heat + h, tracer + t, values + v
    return water, heat, tracer, values


def block_contents(case, suffix, start):
    xyz, corners = read_grid(os.path.join(case, "unstruc" + suffix))
    with open(os.path.join(case, "compres" + suffix)) as f:
        values = [[float(v) for v in line.split()] for line in f
                  if line.strip() and not line.startswith("restart mark:")]
    water = heat = tracer = 0.0
    for c, (t, s) in zip(corners, values):
        p = [xyz[n] for n in c]
        if sum(q[0] for q in p[:4]) / 4 < start:
            continue
        area = 0.5 * abs((p[0][0] - p[2][0]) * (p[1][1] - p[3][1]) - (p[1][0] - p[3][0]) * (p[0][1] - p[2][1]))
        v = area * sum(p[m + 4][2] - p[m][2] for m in range(4)) / 4
        water, heat, tracer = water + v, heat + v * (t - 15), tracer + v * s
    return water, heat, tracer, values


def wave(source, engine, work, steady, name, method, interval, inflow):
    case = os.path.join(work, name)
    os.makedirs(case)
    for f in os.listdir(steady):
        if f.startswith(("control", "unstruc", "result")):
            shutil.copy(os.path.join(steady, f), case)
    with open(os.path.join(case, "control")) as f:
        lines = [line for line in f.read().splitlines() if not line.startswith(("F 2 ", "K 1 "))]
    lines += ["F 2 URWHE", f"K 1 {STEPS} 50000", "F 33 1 60", f"F 36 {method}", f"F 105 {interval}", "F 67 1",
              "F 50 2", "G 40 1 100 15", "M 1 0 20", "M 1 1 2.5"]
    with open(os.path.join(case, "control"), "w") as f:
        f.write("\n".join(lines) + "\n")
    with open(os.path.join(case, "timei"), "w") as f:
        for t, q in ((0, 3), (2, 4.5), (100000, 4.5)):
            f.write(f"N {t} 1 {q:g} 3 0 0 0 0 0 0 0 {inflow}\n")
    status = run(engine, case)
    if status != 1:
        fail(f"{name}: status {status}")
    with open(os.path.join(case, "rezizo.mpi1")) as f:
        account = re.findall(r"Water account at the end.*brought ([0-9.]+) m3 in", f.read())
    if not account:
        fail(f"{name}: no water account at the end")
    return case, float(account[0])


def main():
    global MPIEXEC
    source, engine, work, method = sys.argv[1:5]
    interval = sys.argv[5] if len(sys.argv) > 5 else "1"
    MPIEXEC = sys.argv[6] if len(sys.argv) > 6 else None
    engine = os.path.abspath(engine)
    shutil.rmtree(work, ignore_errors=True)
    steady = os.path.join(work, "steady")
    lines = ["F 2 UWMH", "K 1 5000", "F 94 0.001 0.01", "K 4 1 1 1 50 1 1"]
    blocks = [([], "120", "24")] if not MPIEXEC else [(["--name=unstruc.mpi1"], "60", "12"),
                                                      (["--x0=55", "--name=unstruc.mpi2"], "65", "13")]
    for options, length, columns in blocks:
        extra = ["F 308 1"] if MPIEXEC else []
        subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), "--flat"] + options +
                       [steady, length, "6", "1", columns, "3", "3", "3"] + lines + extra,
                       check=True, stdout=subprocess.DEVNULL)
    if run(engine, steady) != 1:
        fail("the steady flow did not finish")
    case, came_in = wave(source, engine, work, steady, "front", method, interval, "20 2.5")
    water, heat, tracer, values = cell_contents(case)
    outlet = max(s for _, s in values[-9:])
    print(f"F 36 = {method}, F 105 = {interval}: the groups brought {came_in:.4f} m3 in; the cells hold "
          f"{water:.4f} m3, heat {heat:.4f} of {5 * came_in:.4f}, tracer {tracer:.4f} of {2.5 * came_in:.4f}; the "
          f"outlet column's tracer {outlet:.2e}")
    if outlet > 1e-6:
        fail("the tracer reached the outlet: what left is not 0")
    for name, held, want in (("heat", heat, 5 * came_in), ("tracer", tracer, 2.5 * came_in)):
        if abs(held - want) > 1e-4 * want:
            fail(f"the cells hold {name} {held:.4f}, not {want:.4f} within 1e-4 of it")
    case, _ = wave(source, engine, work, steady, "uniform", method, interval, "15 0")
    _, _, _, values = cell_contents(case)
    spread = max(max(abs(t - 15), abs(s)) for t, s in values)
    print(f"inflow at 15 degrees without tracer: the cells depart by {spread:.1e} at most")
    if spread > 1e-9:
        fail("a uniform field did not stay uniform")


if __name__ == "__main__":
    main()
