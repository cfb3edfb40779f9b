#!/usr/bin/env python3
"""Bed forms that feed the flow's roughness settle: a uniform sand channel of
its own (60 m x 6 m, 1 m deep, 6 m3/s of clear water over 0.5 mm sand, 12 x 3
columns of 4 layers, 10 s steps) with the bed-form roughness of van Rijn
(F 90 3, F 103 0) writes its bed after every step (P 10 1). The roughness the
flow uses (each bed cell's cell roughness in the numbered bedres files)
must stand above the grain roughness (the forms are there) and, once the
forms stand, change by less than 1 % from step to step: taken from the total
shear, which holds the forms' own roughness, the stage flipped the bed
between about 0.02 and 0.05 m at every step.

usage: bed_form_runs.py SOURCE_DIR ENGINE
"""
import glob
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import checks  # noqa: E402
from checks import check  # noqa: E402

STEPS = 8
CONTROL = ["S 1 0.0005 0.07", "F 37 2", "F 41 1", "F 33 10 100", f"K 1 {STEPS}", "K 4 1 1 1 200 1 1", "F 168 3",
           "K 5 0 0 0 10 0 0", "F 1 E", "F 2 US", "F 90 3", "F 103 0", "P 10 1"]


def mean_roughness(path):
    """The mean cell roughness of the bed cells of a bedres file."""
    with open(path) as f:
        lines = f.read().split("\n")
    bed_cells = int(lines[1].split()[5])
    rows = [line.split() for line in lines[2:] if line.strip()][-bed_cells:]
    return sum(float(r[3]) for r in rows) / len(rows)


def main():
    source, engine = sys.argv[1], os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory(prefix="bed-forms-") as work:
        subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), work, "60", "6", "1", "12",
                        "3", "4", "6"] + CONTROL, check=True, stdout=subprocess.DEVNULL)
        result = subprocess.run([engine], cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
        check(result.returncode == 1, "the run ends normally", result.returncode, 1)
        # One file per step, each written after its step's bed change.
        roughness = [mean_roughness(f) for f in sorted(glob.glob(os.path.join(work, "bedres.0*")))]
        check(len(roughness) == STEPS, "a bed written after every step", len(roughness), STEPS)
        grains = 3 * 0.0005
        check(min(roughness) > 10 * grains, "the forms roughen the bed (m)", f"{min(roughness):.4f}",
              f"above {10 * grains}")
        change = max(abs(b - a) / a for a, b in zip(roughness[3:], roughness[4:]))
        check(change < 0.01, "step-to-step change of the roughness once the forms stand",
              " ".join(f"{r:.4f}" for r in roughness), "1 %")
    sys.exit(checks.status())


if __name__ == "__main__":
    main()
