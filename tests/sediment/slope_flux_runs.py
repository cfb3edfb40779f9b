#!/usr/bin/env python3
"""The transverse bed-slope flux on a channel with a surveyed bed (120 m x
12 m, 1.2 m deep, 14.4 m3/s carrying 0.0002 of 0.3 mm sand, 24 x 6 columns
of 6 layers, a trough 0.5 m deep off the centre and a bank along the far
side), four 10 s steps without it, with the velocity deflection (F 78 1)
and with the lateral transfer (F 78 3): with either the sediment balance
closes (Defect within 1e-6 of the bed change) and the sand moves down the
slope: against the run without, the bed ends lower at some points and
higher at others, the higher ones where the bed is low. The deflection
keeps the balance also where the bottom cells take the bed's value
(F 37 1).

usage: slope_flux_runs.py SOURCE_DIR ENGINE
"""
import os
import re
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import checks  # noqa: E402
from checks import check  # noqa: E402

OPTIONS = ["S 1 0.0003 0.04", "F 37 2", "M 1 1 0.0002", "F 41 1", "F 33 10 200", "K 1 4", "K 4 1 1 1 200 1 1",
           "F 168 3", "K 5 0 0 0 10 0 0", "F 1 E", "F 2 USM"]


def run_case(source, engine, work, name, extra):
    directory = os.path.join(work, name)
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), "--survey=0.5", directory,
                    "120", "12", "1.2", "24", "6", "6", "14.4"] + OPTIONS + extra,
                   check=True, stdout=subprocess.DEVNULL)
    status = subprocess.run([engine], cwd=directory, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            timeout=120).returncode
    if status != 1:
        sys.exit(f"{name}: engined2 ended with {status}")
    with open(os.path.join(directory, "rezizo.mpi1")) as f:
        log = f.read().splitlines()
    rows = [log[n + 1] for n, line in enumerate(log) if line.startswith("Size  Inflow")]
    # Size, Inflow, Outflow, Suspension1, Suspension2, BedLayerCh, Bedchange, Defect ...
    table = [float(x) for x in rows[-1].split()]
    bed = {}
    with open(os.path.join(directory, "bedres.t")) as f:
        for line in f:
            t = line.split()
            if len(t) >= 6 and re.fullmatch(r"\d+", t[0]) and re.fullmatch(r"\d+", t[1]):
                bed[(int(t[0]), int(t[1]))] = float(t[3])
    return table, bed


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, engine = sys.argv[1], os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory(prefix="slope-flux-") as work:
        _, without = run_case(source, engine, work, "none", [])
        for option in ("1", "3"):
            table, bed = run_case(source, engine, work, "f78-" + option, [f"F 78 {option} 0.6"])
            bed_change, defect = table[5], table[7]
            check(abs(defect) <= 1e-6 * abs(bed_change), f"F 78 {option}: Defect (kg) against the bed change "
                  f"{bed_change} kg", defect, f"1e-6 x {abs(bed_change)}")
            points = sorted(without)
            extra = [bed[p] - without[p] for p in points]
            lower = sum(1 for x in extra if x < -1e-5)
            higher = sum(1 for x in extra if x > 1e-5)
            check(lower > 10 and higher > 10, f"F 78 {option}: points lower / higher than without", (lower, higher),
                  "more than 10 each")
            corr = statistics.correlation([without[p] for p in points], extra)
            check(corr < -0.3, f"F 78 {option}: correlation of the extra bed change with the bed level", round(corr, 3),
                  "below -0.3")
        table, _ = run_case(source, engine, work, "f78-1-fixed", ["F 78 1 0.6", "F 37 1"])
        check(abs(table[7]) <= 1e-6 * abs(table[5]), f"F 78 1, F 37 1: Defect (kg) against the bed change "
              f"{table[5]} kg", table[7], f"1e-6 x {abs(table[5])}")
    sys.exit(checks.status())


if __name__ == "__main__":
    main()
