#!/usr/bin/env python3
"""A flood wave runs down a channel as a surge, keeping its water, under a
surface method that moves the levels at every time step: the kinematic
levels (F 36 50, the default) or the column volume balance inside the last
inner iteration (F 36 6), whose steps all converge before that iteration.

usage: kinematic_wave.py SOURCE_DIR ENGINE WORK_DIR [F36 [CONTROL LINE]]

A flat channel 400 m x 10 m, 1 m deep, 20 x 5 columns of 20 m x 2 m in 3
layers (held by F 94), carries 10 m3/s steady; then 20 time steps of 1 s
(F 33 1 60) with 15 m3/s in and 10 m3/s out. A gravity wave crosses a
column's 2 m in 0.64 s, so the step is above that. Measured from the files
the run writes:
  - every step converges and the cells (unstruc, letter H) gain the 100 m3
    the groups brought, within 1e-4 of it;
  - at x = 40 m, reached by the surge after about 10 s, the level has risen
    by the surge height dq / (u + sqrt(g h)) = 0.5 / 4.13 = 0.121 m within
    20 %;
  - at x = 200 and 300 m, beyond the reach of a front at u + sqrt(g h) in
    20 s (83 m), the level moves by less than 1 mm at every output (timeo).
A CONTROL LINE is added to the wave's control file (F 170 1: the fast flow
solver). Under F 36 6 the steps that converged early once left the surface
where it stood: no level moved and the cells gained nothing.
Without the surface's storage under these levels such a wave was refused
at this step; below it the raise left through the first columns' surface
(on a like channel of 20 m x 5 m columns: levels 0.4 m up and down along
the reach within 20 s, no step converged).
"""
import math
import os
import shutil
import subprocess
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_wave import edit_control, fail, read_grid, run, water  # noqa: E402

STEPS, DT, Q0, Q1, WIDTH, DEPTH = 20, 1.0, 10.0, 15.0, 10.0, 1.0
WATER_IN = (Q1 - Q0) * STEPS * DT
SPEED = Q0 / (WIDTH * DEPTH)
SURGE = (Q1 - Q0) / WIDTH / (SPEED + math.sqrt(9.81 * DEPTH))
# Grid points along the middle line j = 3: x = 0, 40, 100, 200, 300 m.
POINTS = [(1, 3), (3, 3), (6, 3), (11, 3), (16, 3)]


def main():
    source, engine, work = sys.argv[1:4]
    method = sys.argv[4] if len(sys.argv) > 4 else "50"
    extra = sys.argv[5:6]
    engine = os.path.abspath(engine)
    shutil.rmtree(work, ignore_errors=True)
    steady, wave = os.path.join(work, "steady"), os.path.join(work, "wave")
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), "--flat", steady, "400",
                    str(WIDTH), str(DEPTH), "20", "5", "3", str(Q0), "F 2 UWMH", "K 1 5000", "F 94 0.001 0.01",
                    "K 4 1 1 1 50 1 1"], check=True, stdout=subprocess.DEVNULL)
    status, log = run(engine, steady)
    if status != 1 or "converged" not in log.lower():
        fail(f"the steady flow ended with status {status}")
    os.makedirs(wave)
    for name in ("control", "unstruc", "result"):
        shutil.copy(os.path.join(steady, name), wave)
    edit_control(os.path.join(wave, "control"), {"F 2": "F 2 URWH", "K 1": f"K 1 {STEPS} 50000"},
                 [f"F 33 {DT:g} 60", f"F 36 {method}", "F 105 1"] + extra)
    with open(os.path.join(wave, "timei"), "w") as f:
        f.write(f"N 0 1 {Q1:g} {Q0:g} 0 0 0 0 0 0 0\nN 100000 1 {Q1:g} {Q0:g} 0 0 0 0 0 0 0\n")
        f.write(f"O 0 {len(POINTS)} " + " ".join(f"h {i} {j}" for i, j in POINTS) + "\n")
    status, log = run(engine, wave)
    errors = [line for line in log.splitlines() if line.startswith("Error")]
    if status != 1 or errors:
        fail(f"the wave ended with status {status}: {errors[:1]}")
    unconverged = log.count("did not converge:")
    gained = water(*read_grid(os.path.join(wave, "unstruc"))) - water(*read_grid(os.path.join(steady, "unstruc")))
    with open(os.path.join(wave, "timeo")) as f:
        rows = [[float(v) for v in line.split()] for line in f if line.strip()]
    start = [DEPTH] * len(POINTS)
    rise40 = rows[-1][2] - start[1]
    far = max(abs(r[k + 1] - start[k]) for r in rows for k in (3, 4))
    print(f"{unconverged} of {STEPS} steps unconverged; the cells gained {gained:.6f} of {WATER_IN:g} m3; at x = 40 m "
          f"the level rose {rise40:.4f} m (surge {SURGE:.4f} m); at x = 200 and 300 m it moved {far:.2e} m at most")
    if unconverged:
        fail(f"{unconverged} time steps did not converge")
    if abs(gained - WATER_IN) > 1e-4 * WATER_IN:
        fail(f"the cells gained {gained:.6f} m3, not {WATER_IN:g} within 1e-4 of it")
    if abs(rise40 - SURGE) > 0.2 * SURGE:
        fail(f"the level at x = 40 m rose {rise40:.4f} m, not the surge's {SURGE:.4f} m within 20 %")
    if far > 1e-3:
        fail(f"the level beyond the front's reach moved {far:.2e} m")


if __name__ == "__main__":
    main()
