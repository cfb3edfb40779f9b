#!/usr/bin/env python3
"""The water account of a transient run whose surface moves.

usage: water_account.py SOURCE_DIR ENGINE WORK_DIR F36 KEEPS [F105 [CONTROL LINE]]

A flat channel 60 m x 4 m, water 1 m deep at rest, 12 x 2 columns of 4
layers kept by F 94, takes 3.2 m3/s in and gives 3.2 m3/s out (the time
series) for 20 time steps of 0.5 s, the surface moved by F36 after each, the
results written every 10 steps (P 10 10). The log must give the account at
both numbered result writes and at the end; the reach's water it names at
the end must be the water of the levels written (koordina.t, plan area times
mean corner depth) within 1e-3 m3. KEEPS 1: the method keeps the water (the
account apart by less than 1e-3 m3, no warning); KEEPS 0: the method loses
more than 1 % of it, and the log and the standard error warn once, naming
the method and the methods that keep the water, and the run's line on the
standard output says its water was not kept. That line names the time
steps that did not converge, as many as the log's warning counts. With F105 above 1 the
inflow rises by 3 m3/s over the first 10 s and the surface moves every F105
steps: F 36 = 5 then sums the gain of every step since the last move and
keeps the water (it stored the gain of the step that moved it for all of
them, 6 m3 too much at the end). A CONTROL LINE is added to the control
file (F 170 1: the coupled solver of the fast flow solver, which diverged
in the first step under the storage of F 36 = 5 and 6).
"""
import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from grid_water import read_levels, water  # noqa: E402

WARNING = "Warning: F 36 = {} does not keep the water of the reach"
KEEPING = "The column volume balance, F 36 = 5 and 6, keeps the water"
UNCONVERGED = re.compile(r"Warning: (\d+) of the (\d+) time steps did not converge")


def main():
    source, engine, work, method, keeps = sys.argv[1:6]
    interval = sys.argv[6] if len(sys.argv) > 6 else "1"
    extra = sys.argv[7:8]
    engine = os.path.abspath(engine)
    shutil.rmtree(work, ignore_errors=True)
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), "--flat", work, "60", "4", "1",
                    "12", "2", "4", "3.2", "F 2 UWH", "F 33 0.5 20", "K 1 20 50000", "K 4 1 1 1 50 1 1", f"F 105 {interval}",
                    f"F 36 {method}", "F 94 0.001 0.01", "P 10 10"] + extra, check=True, stdout=subprocess.DEVNULL)
    with open(os.path.join(work, "timei"), "w") as f:
        if interval == "1":
            f.write("N 0 1 3.2 3.2 0 0 0 0 0 0 0\nN 100000 1 3.2 3.2 0 0 0 0 0 0 0\n")
        else:
            f.write("N 0 1 3.2 3.2 0 0 0 0 0 0 0\nN 10 1 6.2 3.2 0 0 0 0 0 0 0\nN 100000 1 6.2 3.2 0 0 0 0 0 0 0\n")
    run = subprocess.run([engine], cwd=work, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    with open(os.path.join(work, "rezizo.mpi1")) as f:
        log = f.read()
    failed = False
    writes = re.findall(r"Water account at the result write, time [0-9.]+ s: ", log)
    end = re.findall(r"Water account at the end, time [0-9.]+ s: the reach holds ([-0-9.]+) m3.*: ([-+0-9.]+) m3 apart", log)
    print(f"account lines: {len(writes)} at result writes, {len(end)} at the end")
    if len(writes) != 2 or len(end) != 1:
        failed = True
    else:
        held, apart = float(end[0][0]), float(end[0][1])
        measured = water(read_levels(os.path.join(work, "koordina.t")))
        print(f"the end: the reach holds {held:.4f} m3 (koordina.t {measured:.4f}), apart {apart:+.4f} m3")
        failed |= abs(held - measured) > 1e-3
        failed |= (abs(apart) > 1e-3) if keeps == "1" else (abs(apart) <= 0)
    warning = WARNING.format(method)
    in_log = log.count(warning)
    on_stderr = run.stderr.count(warning)
    print(f"warnings: {in_log} in the log, {on_stderr} on the standard error")
    expected = 0 if keeps == "1" else 1
    failed |= in_log != expected or on_stderr != expected
    # A run that did not keep its water, or whose steps did not converge,
    # does not end as a plain success.
    steps = UNCONVERGED.search(log)
    said = [f"its flow not converged in {steps[1]} of its {steps[2]} time steps"] if steps else []
    said += [] if keeps == "1" else ["its water not kept"]
    end = "of 1 finished with status 1, " + " and ".join(said) + "\n" if said else "of 1 finished ok\n"
    print(f"standard output: {run.stdout.strip().splitlines()[-1:] if run.stdout.strip() else ''}")
    if run.returncode != 1 or end not in run.stdout:
        print(f"the standard output does not end: {end}")
        failed = True
    if expected and KEEPING not in log:
        print(f"the warning does not say: {KEEPING}")
        failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
