#!/usr/bin/env python3
"""Runs the sediment case of docs/sediment.md as written there: the shell
block after the line that names this test, in a fresh directory, with Q the
source tree and E the program. Checks what the page says of it: every
step's flow ends below F 54's 0.002, the inflow is discharge x
concentration x time x 2650 kg/m3, the bed lost sand, and the sand balance
closes (the Defect equals the suspension change of the grid updates within
1e-4 of the terms).

usage: sediment_doc_example.py SOURCE_DIR ENGINE
"""
import os
import re
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from doc_block import doc_block, run_doc_block  # noqa: E402


def last_table_row(log):
    """The numbers of the last row of size 1 under a balance table header."""
    rows = re.findall(r"^Size  Inflow.*\n\s+1\s+(.*)$", log, re.M)
    if not rows:
        sys.exit("no balance table in the log")
    return [float(v) for v in rows[-1].split()]


def main():
    source, engine = sys.argv[1], sys.argv[2]
    block = doc_block(source, "sediment.md", "sediment_doc_example")
    with tempfile.TemporaryDirectory() as work:
        status = run_doc_block(block, work, source, engine)
        if status != 0:
            sys.exit(status)
        log = open(os.path.join(work, "sand", "rezizo.mpi1")).read()
    steps = [[float(v) for v in l.split("Resid:")[1].split()] for l in log.splitlines() if l.startswith("Iter:")]
    if len(steps) != 20 or any(max(s) >= 0.002 for s in steps):
        sys.exit(f"expected 20 steps ending below 0.002: {steps}")
    inflow, outflow, _, suspension, bed_layers = last_table_row(log)[:5]
    if abs(inflow - 14.4 * 0.0002 * 200 * 2650) > 1e-6 * inflow:
        sys.exit(f"inflow {inflow} kg")
    if not bed_layers < 0:
        sys.exit(f"the bed gained sand: {bed_layers} kg")
    defect = inflow - outflow - suspension - bed_layers
    grid_change = float(re.findall(r"^Susp\. volume change defect: (\S+)", log, re.M)[-1])
    terms = abs(inflow) + abs(outflow) + abs(suspension) + abs(bed_layers)
    if abs(defect - grid_change) > 1e-4 * terms:
        sys.exit(f"the sand balance does not close: defect {defect} kg, grid updates {grid_change} kg")
    print(f"sediment_doc_example: inflow {inflow} kg, outflow {outflow} kg, defect {defect:.4g} kg")


if __name__ == "__main__":
    main()
