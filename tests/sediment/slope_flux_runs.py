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
(F 37 1). With two sizes (0.5 and 0.2 mm) the lateral transfer keeps every
size's balance and takes no size from the bed beyond what its two layers
hold ("Defect from erosion under non-movable bed" 0).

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


TWO_SIZES = {"S 1 0.0003 0.04": "S 1 0.0005 0.06\nS 2 0.0002 0.025\nN 0 1 0.4\nN 0 2 0.6",
             "M 1 1 0.0002": "M 1 1 0.0001\nM 1 2 0.0001"}


def run_case(source, engine, work, name, extra, sizes=1):
    directory = os.path.join(work, name)
    options = [TWO_SIZES.get(o, o) for o in OPTIONS] if sizes == 2 else OPTIONS
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), "--survey=0.5",
                    f"--sizes={sizes}", directory, "120", "12", "1.2", "24", "6", "6", "14.4"] + options + extra,
                   check=True, stdout=subprocess.DEVNULL)
    status = subprocess.run([engine], cwd=directory, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            timeout=120).returncode
    if status != 1:
        sys.exit(f"{name}: engined2 ended with {status}")
    with open(os.path.join(directory, "rezizo.mpi1")) as f:
        log = f.read().splitlines()
    starts = [n for n, line in enumerate(log) if line.startswith("Size  Inflow")]
    # Size, Inflow, Outflow, Suspension1, Suspension2, BedLayerCh, Bedchange, Defect ...
    table = [float(x) for x in log[starts[-1] + 1].split()]
    if sizes > 1:
        unplaced = [line for line in log if line.startswith("Defect from erosion under non-movable bed")][-1]
        return [[float(x) for x in log[starts[-1] + g].split()] for g in range(1, sizes + 1)], unplaced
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
        tables, unplaced = run_case(source, engine, work, "f78-3-sizes", ["F 78 3 0.6"], sizes=2)
        for size in tables:
            check(abs(size[7]) <= 1e-6 * abs(size[5]), f"F 78 3, two sizes: Defect of size {int(size[0])} (kg) "
                  f"against its bed change {size[5]} kg", size[7], f"1e-6 x {abs(size[5])}")
        check(unplaced.endswith(" 0.000000 kg"), "F 78 3, two sizes: no size taken beyond its layers", unplaced,
              "0.000000 kg")
    sys.exit(checks.status())


if __name__ == "__main__":
    main()
