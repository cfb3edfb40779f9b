#!/usr/bin/env python3
"""k and epsilon in the films a flood spreads over a dry bank.

usage: wetting_edge_turbulence.py SOURCE_DIR ENGINE WORK_DIR

A channel 40 m x 12 m, 10 x 6 columns of 3 layers, its bed flat up to
y = 5 m and rising 0.15 m per m beyond, water 0.5 m deep at rest, dry
above it. The inflow rises from 1 to 3 m3/s between 2 and 12 s, the
outflow held at 1: 8 steps of 1 s under F 36 5 with F 94 0.001 0.1 and
200 inner iterations. The flood spreads films 0.5 to 5 mm deep up the
bank, thinner than the bed's roughness (about 0.02 m). Measured from the
files the run writes:
  - the k and epsilon residuals of every step (the log's "Iter:" lines):
    a film's k held at (u / u+)^2 / sqrt(Cmu) with the log law's floor
    u+ = 1 swung with the square of its speed, and the steps that wetted
    the bank ended their 200 iterations at k residuals of 1.6 to 3.8 and
    epsilon residuals of 225 to 372;
  - in the films thinner than the roughness that move (above 0.2 m/s) the
    turbulence intensity sqrt(k) / speed: near a rough bed it is a few
    tenths; the floor made it 0.6 to 1.8, turbulence faster than the flow.
The same flood under the transitional law (F 15 8), whose fully rough
branch had the same logarithm below 1 (u+ at its floor 0.025): it diverged
at the step that wetted the bank; it must end normally, its films' intensity
as above.
"""
import math
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "surface"))
from window_wave import read_grid  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from script_module import load_script  # noqa: E402

GEOMETRY = ["40", "12", "0.5", "10", "6", "3", "1"]
LINES = ["F 2 UWMH", "F 33 1 200", "K 1 8 50000", "K 4 1 1 1 50 1 1", "F 105 1", "F 36 5", "F 94 0.001 0.1",
         "F 329 1 1 0 0 1 1 1"]
TIMEI = ["N 0 1 1 1 0 0 0 0 0 0 0", "N 2 1 1 1 0 0 0 0 0 0 0", "N 12 1 3 1 0 0 0 0 0 0 0",
         "N 100000 1 3 1 0 0 0 0 0 0 0"]
ROUGHNESS = 0.0198  # the bed's, as the result file gives it


def build(source, directory, extra):
    shutil.rmtree(directory, ignore_errors=True)
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), "--flat", directory]
                   + GEOMETRY + LINES + extra, check=True, stdout=subprocess.DEVNULL)
    # The option sweep's bank: flat up to y = 5 m, then rising 0.15 m per m,
    # 0.5 m of water where the ground is lower.
    load_script("option_sweep", os.path.join(source, "bench", "option-sweep.py")).bank_ground(directory)
    with open(os.path.join(directory, "timei"), "w") as f:
        f.write("\n".join(TIMEI) + "\n")


def residuals(work, fails):
    """Every step's k and epsilon residuals from the log."""
    with open(os.path.join(work, "rezizo.mpi1")) as f:
        steps = [line.split() for line in f if line.startswith("Iter:")]
    if len(steps) != 8:
        fails.append(f"{len(steps)} Iter: lines for 8 steps")
    for w in steps:
        step, k, eps = w[1].rstrip(","), float(w[7]), float(w[8])
        print(f"step {step} k residual {k:.2e}, epsilon {eps:.2e}")
        if not (k < 0.01 and eps < 1):
            fails.append(f"step {step}: k residual {k:.2e}, epsilon {eps:.2e}")


def films(work, fails):
    """The turbulence intensity of the moving films thinner than the roughness."""
    xyz, corners = read_grid(os.path.join(work, "unstruc"))
    with open(os.path.join(work, "result")) as f:
        cells = {int(w[1]): [float(v) for v in w[2:7]] for w in map(str.split, f) if w and w[0] == "C"}
    count = 0
    for n, c in enumerate(corners, 1):
        height = sum(xyz[c[m + 4]][2] - xyz[c[m]][2] for m in range(4)) / 4
        u, v, w, k, eps = cells[n]
        speed = math.sqrt(u * u + v * v + w * w)
        if not (height < ROUGHNESS and speed > 0.2):
            continue
        count += 1
        print(f"cell {n}: {1000 * height:.2f} mm, {speed:.3f} m/s, k {k:.2e}, intensity {math.sqrt(k) / speed:.3f}")
        if not math.sqrt(k) / speed < 0.5:
            fails.append(f"{work}: cell {n}, {1000 * height:.2f} mm deep at {speed:.3f} m/s: k {k:.3e}")
    if count == 0:
        fails.append(f"{work}: the flood spread no moving film over the bank")


def main():
    source, engine, work = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
    fails = []
    for name, extra in (("rough", []), ("transitional", ["F 15 8"])):
        directory = os.path.join(work, name)
        build(source, directory, extra)
        p = subprocess.run([engine], cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                           env=dict(os.environ, OMP_NUM_THREADS="1"))
        print(f"{name}: status {p.returncode}")
        if p.returncode != 1:
            fails.append(f"{name}: status {p.returncode}: {p.stderr.strip()[:300]}")
            continue
        if name == "rough":
            residuals(directory, fails)
        films(directory, fails)
    for line in fails:
        print("FAIL:", line)
    sys.exit(1 if fails else 0)


if __name__ == "__main__":
    main()
