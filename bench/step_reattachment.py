#!/usr/bin/env python3
"""Prints where the flow behind the backward-facing step of
bench/step-compare.sh reattaches: the last point behind the step, along
the channel's middle, where the velocity along x of the lowest cells turns
from upstream to downstream (linear between cell centres), in metres behind
the step's edge at x = 1 m and in step heights (0.2 m).

usage: step_reattachment.py engined2 DIR DX
       step_reattachment.py openfoam DIR DX

engined2: DIR holds the grid (unstruc) and the result (result) of a run;
openfoam: DIR is the case, its last time holding U and the cell centres C
(writeCellCentres). DX is the cells' length.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from optionsweep.files import cells_with_u  # noqa: E402

STEP_X, STEP_HEIGHT = 1.0, 0.2


def engine_bed_row(work):
    """(x, u) of the lowest cell of each column along the middle row."""
    lowest = {}
    for corner, u in cells_with_u(work):
        x, y, z = (sum(p[m] for p in corner) / 8 for m in range(3))
        key = (round(x, 4), round(y, 4))
        if key not in lowest or z < lowest[key][0]:
            lowest[key] = (z, u)
    rows = sorted({y for _, y in lowest})
    middle = rows[len(rows) // 2]
    return sorted((x, v[1]) for (x, y), v in lowest.items() if y == middle)


def openfoam_field(case, time, name, vector):
    with open(os.path.join(case, time, name)) as f:
        text = f.read()
    body = text[text.index("internalField"):]
    count = int(re.search(r"\n(\d+)\n\(", body).group(1))
    body = body.split("(", 1)[1]
    if vector:
        return [tuple(map(float, v.split())) for v in re.findall(r"\(([^()]*)\)", body)[:count]]
    return [float(v) for v in body.split(")")[0].split()[:count]]


def openfoam_bed_row(case, dx):
    """(x, u) of the cells of the lowest layer behind the step along the
    middle row of cells across."""
    time = max((t for t in os.listdir(case) if re.fullmatch(r"[0-9.]+", t) and float(t) > 0), key=float)
    centres = openfoam_field(case, time, "C", True)
    velocity = openfoam_field(case, time, "U", True)
    ys = sorted({round(c[1], 4) for c in centres})
    middle = ys[len(ys) // 2]
    return sorted((c[0], u[0]) for c, u in zip(centres, velocity)
                  if c[0] > STEP_X and c[2] < -STEP_HEIGHT + dx and round(c[1], 4) == middle)


def reattachment(row):
    """The last turn from upstream to downstream behind the step: a corner
    eddy at the step's foot turns the other way inside the main eddy, and
    the first turn would be its end."""
    previous, found = None, None
    for x, u in row:
        if x <= STEP_X:
            continue
        if previous and previous[1] < 0 <= u:
            found = previous[0] + (x - previous[0]) * -previous[1] / (u - previous[1])
        previous = (x, u)
    return found


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("engined2", "openfoam"):
        sys.exit(__doc__)
    kind, where, dx = sys.argv[1], sys.argv[2], float(sys.argv[3])
    row = engine_bed_row(where) if kind == "engined2" else openfoam_bed_row(where, dx)
    x = reattachment(row)
    if x is None:
        print("no recirculation behind the step")
    else:
        print(f"reattaches {x - STEP_X:.3f} m behind the step: {(x - STEP_X) / STEP_HEIGHT:.2f} step heights")


if __name__ == "__main__":
    main()
