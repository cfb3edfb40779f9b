#!/usr/bin/env python3
"""A steep reach under the column volume balance (F 36 = 5 and 6).

usage: steep_reach.py SOURCE_DIR ENGINE WORK_DIR

A channel 200 m x 10 m on a slope of 0.015, 12 m3/s, Strickler 60, 40 x 4
columns of 4 layers, the water at its normal depth of 0.356 m (Froude number
1.8). Its flow under the fixed surface is computed first; from that flow
F 36 = 5 and 6 run 30 time steps of 1 s at the constant discharge: the
reach must keep its water (the log's account and the levels written within
1e-3 m3 of the 712 m3 at the start) and every grid point its normal depth
within 5 %. Started from rest instead, the last columns drain at the outflow
that takes its 12 m3/s at once until its faces have no area; the run must
stop with -1 naming the outflow group, and not go on making the water the
group no longer takes (it gained 12 m3 a step).

The flow under the fixed surface converges (k and epsilon relaxed 0.9: they
used to flip from one iteration to the next in the thin top cells and stall
near 1e3), under the modular solver (F 328 = 1) too (its own k and epsilon
steps stalled the same way, not converged after 3 000 iterations; 158 now). The steady Froude-weighted update (F 36 = 4) from the same flow,
under the default schedule of F 224 (which waits for the residuals), moves
the surface and holds the supercritical columns at the normal depth of their
line's discharge, the outlet's columns too (supercritical water takes no
level from downstream), and the run must end converged: every grid point
within 1 % of the normal depth of the Strickler law, 0.3371 m, both groups
carrying their 12 m3/s, and the log saying that the held columns' pressures
were left out of the surface's agreement and how far they stand from it.
Before, the first update raised the reach by up to 7 m and the flow
diverged; later the outlet held at its starting depth of 0.356 m kept the
last lines zigzagging (0.327 to 0.344 m) and the held columns' pressures,
0.3 m of head from the surface, kept the run from ending. A method
of the steady update that computes subcritical reaches only (F 36 = 2 here)
is refused at the start, in the log and on the standard error, naming the
normal and critical depths and the methods that compute the reach; the
README's mild channel (Froude number 0.26) is not.
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from grid_water import read_levels, water  # noqa: E402

NORMAL_DEPTH = 0.356
START_WATER = 200 * 10 * NORMAL_DEPTH
# The normal depth of the Strickler law (M = 60) on the slope, which F 36 = 4
# holds a supercritical column at: (q / (M sqrt(S)))^0.6 with q = 1.2 m2/s.
STRICKLER_DEPTH = (1.2 / (60 * 0.015 ** 0.5)) ** 0.6
SETTINGS = ["W 1 60", "F 94 0.001 0.01", "F 168 3", "K 5 0 0 0 10 0 0", "K 4 1 1 1 2 1 1", "K 3 0.9 0.9 0.9 1 0.9 0.9",
            "F 171 1", "G 18 0 0 0 0 0.0015 0.0002"]
SERIES = "N 0 1 12 12 0 0 0 0 0 0 0\nN 100000 1 12 12 0 0 0 0 0 0 0\n"


def channel(source, case, lines):
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), "--slope=0.015", case, "200",
                    "10", str(NORMAL_DEPTH), "40", "4", "4", "12"] + SETTINGS + lines, check=True,
                   stdout=subprocess.DEVNULL)
    with open(os.path.join(case, "timei"), "w") as f:
        f.write(SERIES)


def run(engine, case):
    done = subprocess.run([engine], cwd=case, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                          env=dict(os.environ, OMP_NUM_THREADS="2"))
    with open(os.path.join(case, "rezizo.mpi1")) as f:
        return done.returncode, f.read()


def from_flow(source, engine, work, method):
    case = os.path.join(work, f"flow-{method}")
    channel(source, case, ["F 2 URWH", "F 33 1 20", "K 1 30 50000", "K 4 1 1 1 50 1 1", "F 105 1", f"F 36 {method}"])
    shutil.copy(os.path.join(work, "steady", "result"), case)
    status, log = run(engine, case)
    faults = []
    end = re.findall(r"Water account at the end, time [0-9.]+ s: the reach holds ([-0-9.]+) m3.*: ([-+0-9.]+) m3 apart",
                     log)
    if status != 1 or len(end) != 1:
        return [f"F 36 = {method} from the flow: status {status}, {len(end)} end accounts"]
    levels = read_levels(os.path.join(case, "koordina.t"))
    measured = water(levels)
    depths = [p[3] - p[2] for (i, j), p in levels.items() if 1 <= i <= 41 and 1 <= j <= 5]
    worst = max(abs(d / NORMAL_DEPTH - 1) for d in depths)
    print(f"F 36 = {method} from the flow: the reach holds {measured:.4f} m3 (start {START_WATER:.4f}), account "
          f"apart {float(end[0][1]):+.4f} m3, depths {min(depths):.4f} to {max(depths):.4f} m "
          f"(largest difference to the normal depth {100 * worst:.2f} %)")
    if abs(measured - START_WATER) > 1e-3 or abs(float(end[0][1])) > 1e-3:
        faults.append(f"F 36 = {method}: the water is not kept")
    if worst > 0.05:
        faults.append(f"F 36 = {method}: a depth differs from the normal depth by {100 * worst:.1f} %")
    if "does not keep the water" in log:
        faults.append(f"F 36 = {method}: warned that the water is not kept")
    return faults


def from_rest(source, engine, work, method):
    case = os.path.join(work, f"rest-{method}")
    channel(source, case, ["F 2 UWH", "F 33 1 20", "K 1 30 50000", "F 105 1", f"F 36 {method}"])
    status, log = run(engine, case)
    named = r"Error: discharge group 2 is given 12 m3/s but its \d+ faces on the grid rebuilt at iteration \d+\nhave no area"
    print(f"F 36 = {method} from rest: status {status}")
    faults = []
    if status != 255 or not re.search(named, log):
        faults.append(f"F 36 = {method} from rest: status {status}, the outflow group's faces without area not named:\n"
                      + log[-700:])
    if "does not keep the water" in log:
        faults.append(f"F 36 = {method} from rest: the levels gained water before the run stopped")
    return faults


def steady_froude(source, engine, work):
    case = os.path.join(work, "froude-4")
    channel(source, case, ["F 2 URWH", "K 1 3200 50000", "F 36 4"])
    shutil.copy(os.path.join(work, "steady", "result"), case)
    status, log = run(engine, case)
    updates = log.count("Regenerating mesh from surface computation")
    done = re.search(r"Flow computation ended at iteration (\d+)", log)
    if status != 1 or updates == 0 or "Solution converged" not in log:
        return [f"F 36 = 4 from the flow: status {status}, {updates} surface updates, not converged\n" + log[-900:]]
    levels = read_levels(os.path.join(case, "koordina.t"))
    depths = [p[3] - p[2] for (i, j), p in levels.items() if 1 <= i <= 41 and 1 <= j <= 5]
    worst = max(abs(d / STRICKLER_DEPTH - 1) for d in depths)
    groups = re.findall(r"Discharge group \d \((?:inflow|outflow)\): given 12.0000 m3/s, through its \d+ faces "
                        r"([0-9.]+) m3/s", log)
    held = re.search(r"Note: F 36 = 4 held (\d+) of the (\d+) water columns supercritical .* would put their surface "
                     r"up to ([0-9.]+) m from it", log)
    print(f"F 36 = 4 from the flow: converged at iteration {done.group(1) if done else '?'} after {updates} surface "
          f"updates, depths {min(depths):.4f} to {max(depths):.4f} m (largest difference to the Strickler normal "
          f"depth {100 * worst:.2f} %), groups {', '.join(groups)} m3/s, "
          f"{'held ' + held.group(1) + ' of ' + held.group(2) + ' columns' if held else 'no note of held columns'}")
    faults = []
    if worst > 0.01:
        faults.append(f"F 36 = 4: a depth differs from the normal depth by {100 * worst:.1f} %")
    if len(groups) != 2 or any(abs(float(q) - 12) > 1e-3 for q in groups):
        faults.append(f"F 36 = 4: the groups do not carry their 12 m3/s: {groups}")
    if not held or held.group(1) != held.group(2):
        faults.append("F 36 = 4: the log does not say that every column was held supercritical")
    if "leaves the reach supercritically" not in log:
        faults.append("F 36 = 4: the outlet was not left to the supercritical flow")
    return faults


def start_refusal(source, engine, work):
    told = ("Error: the 12 m3/s of discharge group 1 (inflow) run on a steep bed: their normal depth, about 0.3371 m "
            "(Strickler law on the bed slope), lies below the critical depth, about 0.5275 m")
    only = "The free-surface method F 36 = 2 computes subcritical reaches only"
    keeps = "F 36 = 4 holds supercritical columns at their normal depth in a steady run; F 36 = 5 and 6"
    case = os.path.join(work, "pressure-2")
    channel(source, case, ["F 2 UW", "K 1 2 50000", "F 36 2"])
    done = subprocess.run([engine], cwd=case, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                          env=dict(os.environ, OMP_NUM_THREADS="2"))
    with open(os.path.join(case, "rezizo.mpi1")) as f:
        log = f.read()
    faults = []
    if done.returncode != 255 or told not in log or only not in log or keeps not in log or told not in done.stderr \
            or "Iter: 1," in log:
        faults.append(f"F 36 = 2 on the steep reach: status {done.returncode}, not refused at the start:\n"
                      + log[-800:])
    mild = os.path.join(work, "mild-2")
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), mild, "200", "20", "1.5", "40",
                    "8", "6", "30", "W 1 35 1 1", "K 1 2 50000", "F 36 2", "F 2 UW"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([engine], cwd=mild, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   env=dict(os.environ, OMP_NUM_THREADS="2"))
    with open(os.path.join(mild, "rezizo.mpi1")) as f:
        if "supercritical" in f.read():
            faults.append("F 36 = 2 on the mild channel: told that it is supercritical")
    print(f"F 36 = 2: {'refused' if not faults else 'not refused'} at the start")
    return faults


def main():
    source, engine, work = sys.argv[1], os.path.abspath(sys.argv[2]), sys.argv[3]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    steady = os.path.join(work, "steady")
    channel(source, steady, ["F 2 UWM", "K 1 300 50000"])
    status, log = run(engine, steady)
    done = re.search(r"Flow computation ended at iteration (\d+)", log)
    print(f"fixed surface: status {status}, {done.group(0) if done else 'no end'}")
    faults = [] if status == 1 and "Solution converged" in log else [f"the flow under the fixed surface did not "
                                                                      f"converge:\n" + log[-700:]]
    modular = os.path.join(work, "modular")
    channel(source, modular, ["F 2 UW", "K 1 300 50000", "F 328 1"])
    status, log = run(engine, modular)
    done = re.search(r"Flow computation ended at iteration (\d+)", log)
    print(f"fixed surface, modular solver: status {status}, {done.group(0) if done else 'no end'}")
    if status != 1 or "Solution converged" not in log:
        faults.append("the modular solver's flow under the fixed surface did not converge:\n" + log[-700:])
    faults += start_refusal(source, engine, work) + steady_froude(source, engine, work)
    for method in (5, 6):
        faults += from_flow(source, engine, work, method)
        faults += from_rest(source, engine, work, method)
    for fault in faults:
        print(fault)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
