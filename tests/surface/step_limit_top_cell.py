#!/usr/bin/env python3
"""F 36 = 11 runs at a step below the one it states.

usage: step_limit_top_cell.py SOURCE_DIR ENGINE WORK_DIR

A surveyed channel 90 m x 6 m (scripts/make-channel.py --survey=0.3), 1 m
deep, 18 x 3 columns of 4 layers, 3 m3/s, converges under its fixed surface;
from that flow F 36 = 11 moves the surface. Its statement before the first
step must give the top-cell rule's limit, below 0.6 s (where this flow
diverged in its first step; the surface's own bound is 1.85 s), and 40
steps at 0.95 times the stated limit must end normally, without a
divergence and without a warning of the limit.
"""
import os
import re
import shutil
import subprocess
import sys

GEOMETRY = ["--survey=0.3", "{}", "90", "6", "1", "18", "3", "4", "3"]


def channel(source, directory, lines):
    shutil.rmtree(directory, ignore_errors=True)
    args = [a.format(directory) for a in GEOMETRY]
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), *args, "F 94 0.001 0.01",
                    *lines], check=True, stdout=subprocess.DEVNULL)


def run(engine, directory):
    p = subprocess.run([engine], cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    with open(os.path.join(directory, "rezizo.mpi1"), errors="replace") as f:
        return p.returncode, f.read()


def transient(source, engine, work, name, step, steps):
    directory = os.path.join(work, name)
    channel(source, directory, ["F 2 URW", f"F 33 {step} 30", f"K 1 {steps} 50000", "K 4 1 1 1 50 1 1", "F 36 11",
                                "F 105 1"])
    shutil.copy(os.path.join(work, "steady", "result"), directory)
    return run(engine, directory)


def main():
    source, engine, work = sys.argv[1], os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    channel(source, os.path.join(work, "steady"), ["F 2 UWM", "K 1 3000"])
    status, log = run(engine, os.path.join(work, "steady"))
    if status != 1 or "Solution converged" not in log:
        print("the steady flow did not converge")
        sys.exit(1)
    _, log = transient(source, engine, work, "stated", 0.01, 1)
    stated = re.search(r"its time step limit here is (\S+) s \([^)]*\): the top-cell rule's", log)
    if not stated:
        print("the statement does not give the top-cell rule's limit")
        sys.exit(1)
    limit = float(stated.group(1))
    print(f"stated limit {limit} s")
    failed = not limit < 0.6
    status, log = transient(source, engine, work, "below", round(0.95 * limit, 4), 40)
    print(f"at {0.95 * limit:.4f} s: status {status}")
    failed |= status != 1 or "Solution diverged" in log or "Error: the flow diverged" in log
    failed |= "above the limit" in log or "above its limit" in log
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
