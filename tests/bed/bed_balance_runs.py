#!/usr/bin/env python3
"""The bed options against the grid's own bed: each case runs engined2 on a
small sand channel of its own (60 m x 6 m, 1 m deep, 6 m3/s carrying 0.0005
of 0.3 mm sand, 12 x 3 columns of 4 layers, 10 s steps, the non-erodible
level 1 m below the bed unless the case says otherwise) and measures the
bed volume change from the written bed (bedres.t: each column's plan area
times the mean change of its four corners) against the bed change of the
sediment table (Bedchange over 1000 x 2.65 x 0.5 kg/m3) less the booked
bed-movement and outflow defects. Every case must keep the grid within
0.1 % of its books, log no parting of the two, and leave no grid point below
its non-erodible level; where the outflow edge is the default (F 222 1), it
takes away no more than the size of the table's bed change.

With `outlet`: the outlet line under F 222 on a surveyed bed of two sizes
(15 x 3 columns, the inflow ten times richer so that the outlet fills, 16
steps). F 222 1 takes back every rise of the outlet line's points, its bank
corners included, so that none ends above its start (the bank corners kept
their whole rise); F 222 2 holds them at the start and leaves the line
before the outlet as F 222 0 moves it (its bank points were reset).

usage: bed_balance_runs.py SOURCE_DIR ENGINE [outlet]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import checks  # noqa: E402
from checks import check  # noqa: E402

TIME_LIMIT = 300
BASE = ["S 1 0.0003 0.04", "F 37 2", "M 1 1 0.0005", "F 41 1", "F 33 10 100", "F 4 0 100 0",
        "K 4 1 1 1 200 1 1", "F 168 3", "K 5 0 0 0 10 0 0", "F 1 E", "F 2 US"]
KG_PER_M3 = 1000 * 2.65 * 0.5
COLUMN_AREA = 5.0 * 2.0

# name, shape, steps, two sizes, control lines, replaced lines
CASES = [
    ("sweeps with two sizes (F 56 5)", "--bump=2", 2, True, ["F 56 5 0.1", "F 106 0.01"], {}),
    ("sweeps with several layers (F 56 5, F 37 3)", "--bump=2", 2, True, ["F 56 5 0.1", "F 106 0.01", "F 134 4"],
     {"F 37 2": "F 37 3"}),
    ("one-size sweeps near the floor (F 56 5)", "--bump=2", 3, False, ["F 56 5 0.2"], {"F 41 1": "F 41 0.05"}),
    ("angle mode (F 56 200)", "--bump=2", 3, False, ["F 56 200 0.2"], {}),
    ("spread change (F 144 5)", "--bump=2", 4, False, ["F 144 5 0.5"], {}),
    ("segments beyond their bound (F 144 1 60)", "--bump=0.8", 3, False, ["F 144 1 60"], {}),
    ("down-slope transfer (F 144 6)", "--bump=2", 3, False, ["F 144 6 1"], {}),
    ("seepage failure (F 266)", "--bump=2", 3, False, ["F 266 1 0.1 0"], {}),
    ("outlet's open side reset (F 222 2)", "--slope=0.01", 3, False, ["F 222 2"], {}),
    ("outflow columns reset (F 222 3)", "--slope=-0.002", 3, False, ["F 222 3"], {}),
    # On a wholly wet grid the points move as the column-wise step moves
    # them: the case checks the volume, not a difference.
    ("point-based bed change (F 255 3)", "--bump=2", 4, False, ["F 255 3"], {}),
    # The default outflow edge (F 222 1) takes back only the rise of a step
    # at the outlet: a surveyed bed's relief, a bank slid towards the outlet
    # and a bump spread to it stay, and no point goes below its floor.
    ("outlet of a surveyed bed (F 222 1)", "--survey=0.4", 3, False, ["F 222 1"], {"F 41 1": "F 41 0.0005"}),
    ("bank slide near the outlet (F 56 5, F 222 1)", "--survey=0.4", 3, False, ["F 56 5 0.1"],
     {"F 41 1": "F 41 0.0005"}),
    ("bump spread to the outlet (F 144 1 500, F 222 1)", "--bump=1.5", 3, False, ["F 144 1 500"], {}),
    # Half a millimetre of sand over the non-erodible level, two sizes: what
    # a column's corners cannot give at the floor comes from the points
    # around them, so the grid loses what the water took.
    ("two sizes at the floor with sweeps (F 56 5)", "--bump=1.5", 6, True, ["F 56 5 0.1", "F 222 0"],
     {"F 41 1": "F 41 0.0005"}),
    ("two sizes at the floor with segments (F 144 1 500)", "--bump=1.5", 6, True, ["F 144 1 500", "F 222 0"],
     {"F 41 1": "F 41 0.0005"}),
    # Shaped corner weights (F 205) only say where within a column the
    # change goes: the column still moves by its whole change.
    ("most from the highest corner (F 205 3)", "--bump=2", 3, False, ["F 205 3"], {}),
    ("downstream corners less (F 205 5)", "--bump=2", 3, False, ["F 205 5"], {}),
    ("weights handed across the column (F 205 7)", "--bump=2", 3, False, ["F 205 7"], {}),
    # No erosion factor: the highest corner takes the erosion; at the floor
    # the column's other corners take what it cannot.
    ("all from the highest corner (F 205 4)", "--bump=2", 3, False, ["F 205 4"], {}),
    ("highest corner at the floor (F 205 4)", "--bump=1.5", 6, True, ["F 205 4", "F 222 0"], {"F 41 1": "F 41 0.0005"}),
    # The corner move moves the grid's bed points as the column-wise step
    # does, without a grid update (so close to the plain bed in 3 steps).
    ("corner move (F 255 2)", "--bump=2", 3, False, ["F 255 2"], {}),
    # F 68 2 solves no flow in the sediment loop: the sand moves on the
    # converged flow a first run wrote, read by letter R (on water at rest
    # the run is refused). On a converged flow the bed moves as where the
    # loop solves it.
    ("no flow solved (F 68 2)", "--bump=2", 3, False, ["F 68 2"], {}),
    # A fixed non-erodible level above the flat bed and below the bump's
    # top: the flat bed is its own floor and only the bump erodes.
    ("fixed level above part of the bed (F 42 0.5)", "--bump=2", 3, False, [], {"F 41 1": "F 42 0.5"}),
]
# Cases whose grid must equal the sand the bed layers gave or took (the
# table's BedLayerCh) within 0.1 %, with nothing booked beside it.
WATER_SAND = {"two sizes at the floor with sweeps (F 56 5)", "two sizes at the floor with segments (F 144 1 500)"}
# Cases that start from the converged flow of a first run (letter R), the
# case without the option too.
READS_FLOW = {"no flow solved (F 68 2)"}
SAME_AS_PLAIN = {"point-based bed change (F 255 3)", "outlet of a surveyed bed (F 222 1)", "corner move (F 255 2)",
                 "no flow solved (F 68 2)"}


def make(source, directory, shape, steps, sizes, extra, replaced):
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), shape, directory, "60", "6",
                    "1", "12", "3", "4", "6"] + BASE + [f"K 1 {steps}"] + extra, check=True,
                   stdout=subprocess.DEVNULL)
    path = os.path.join(directory, "control")
    with open(path) as f:
        control = f.read()
    for old, new in replaced.items():
        control = control.replace(old + "\n", new + "\n")
    if sizes:
        control = two_sizes_control(control)
    with open(path, "w") as f:
        f.write(control)


def two_sizes_control(control):
    """The control of make-channel's one-size sand channel given two sizes:
    0.5 mm (fraction 0.4) and 0.2 mm (0.6), with an inflow of each."""
    control = re.sub(r"^(G 1 .*) 1$", r"\1 2", control, flags=re.M)
    for old, new in (("N 0 1 1\n", "N 0 1 0.4\nN 0 2 0.6\n"),
                     ("S 1 0.0003 0.04", "S 1 0.0005 0.06\nS 2 0.0002 0.025"),
                     ("M 1 1 0.0005", "M 1 1 0.0002\nM 1 2 0.0003")):
        control = control.replace(old, new)
    return control


def bed_points(path):
    """Grid point (i, j) -> (first cell, bed level, non-erodible level)."""
    points = {}
    with open(path) as f:
        f.readline()
        f.readline()
        for line in f:
            p = line.split()
            if len(p) != 7:
                break
            points[(int(p[0]), int(p[1]))] = (float(p[2]), float(p[3]), float(p[5]))
    return points


def first_flow(source, engine, directory, shape):
    """Runs the channel's water alone to convergence and returns its result file."""
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), shape, directory, "60", "6",
                    "1", "12", "3", "4", "6", "K 4 1 1 1 200 1 1", "F 168 3", "K 5 0 0 0 10 0 0", "F 1 E",
                    "F 2 UWM", "K 1 3000"], check=True, stdout=subprocess.DEVNULL)
    result = subprocess.run([engine], cwd=directory, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            timeout=TIME_LIMIT)
    with open(os.path.join(directory, "rezizo.mpi1")) as f:
        converged = "Solution converged" in f.read()
    check(result.returncode == 1 and converged, "the first run's flow converges",
          f"status {result.returncode}, converged {converged}", "status 1, converged")
    return os.path.join(directory, "result")


def read_flow(directory, result):
    """Lets the case read the flow in `result` (letter R) before its sand."""
    shutil.copy(result, os.path.join(directory, "result"))
    path = os.path.join(directory, "control")
    with open(path) as f:
        control = f.read()
    with open(path, "w") as f:
        f.write(control.replace("F 2 US\n", "F 2 URS\n"))


def grid_volume(start, end):
    volume = 0
    for (i, j), (first, _, _) in end.items():
        corners = [(i, j), (i - 1, j), (i, j - 1), (i - 1, j - 1)]
        if first <= 0 or not all(c in end for c in corners):
            continue
        volume += COLUMN_AREA * 0.25 * sum(end[c][1] - start[c][1] for c in corners)
    return volume


def last_size_rows(log):
    """The rows of the last per-size balance table of the log, one for each
    size; the note that a size's Defect is too large may stand between
    two rows."""
    tables = re.findall(r"^Size  Inflow.*\n((?:(?:  +\d+ .*|The Defect of size .*)\n)+)", log, re.M)
    return [row for row in tables[-1].split("\n") if re.match(r"  +\d+ ", row)]


def booked_volume(log):
    bedchange = sum(float(row.split()[6]) for row in last_size_rows(log))
    defects = float(re.findall(r"^BedMoveDefAbs\+Move: \S+ (\S+) \(kg\)", log, re.M)[-1])
    defects += float(re.findall(r"^Bed outflow move defect: (\S+) \(kg\)", log, re.M)[-1])
    return (bedchange - defects) / KG_PER_M3


def booked_defects(log):
    """The last balance line's booked defects and bed change (m3)."""
    bed, booked = re.findall(r"^Bed balance: .*\(bed change (\S+) m3, booked defects (\S+) m3\)", log, re.M)[-1]
    return float(booked), float(bed)


def layer_volume(log):
    """The bed layers' change of the table's last step, all sizes (m3)."""
    return sum(float(row.split()[5]) for row in last_size_rows(log)) / KG_PER_M3


def outlet_volumes(log):
    """What the outflow edge took away and the size of the table's bed change (m3)."""
    bedchange = sum(abs(float(row.split()[6])) for row in last_size_rows(log))
    edge = float(re.findall(r"^Bed outflow move defect: (\S+) \(kg\)", log, re.M)[-1])
    return edge / KG_PER_M3, bedchange / KG_PER_M3


def run_case(source, engine, work, case):
    name, shape, steps, sizes, extra, replaced = case
    directory = os.path.join(work, re.sub(r"\W+", "-", name))
    start, plain = os.path.join(directory, "start"), os.path.join(directory, "plain")
    # The starting bed: the same case written before its first step; and the
    # case without the option, which must leave another bed.
    make(source, start, shape, 0, sizes, extra, replaced)
    make(source, plain, shape, steps, sizes, [], {k: v for k, v in replaced.items() if k != "F 41 1"})
    make(source, directory, shape, steps, sizes, extra, replaced)
    if name in READS_FLOW:
        flow = first_flow(source, engine, os.path.join(directory, "flow"), shape)
        for d in (start, plain, directory):
            read_flow(d, flow)
    for d in (start, plain, directory):
        result = subprocess.run([engine], cwd=d, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                timeout=TIME_LIMIT)
        check(result.returncode == 1, f"{name}: run ends normally", result.returncode, 1)
    first = bed_points(os.path.join(start, "bedres.t"))
    last = bed_points(os.path.join(directory, "bedres.t"))
    with open(os.path.join(directory, "rezizo.mpi1")) as f:
        log = f.read()
    other = bed_points(os.path.join(plain, "bedres.t"))
    acted = max(abs(last[p][1] - other[p][1]) for p in last)
    if name not in SAME_AS_PLAIN:
        check(acted > 1e-5, f"{name}: the option moves the bed (m)", f"{acted:.6f}", "above 1e-5")
    grid, books = grid_volume(first, last), booked_volume(log)
    check(abs(grid - books) <= 1e-3 * abs(books) + 1e-6, f"{name}: grid's bed change against the books (m3)",
          f"{grid:.6f} against {books:.6f}", "0.1 %")
    check("Warning: the grid's bed parts" not in log, f"{name}: the log's bed balance holds", "", "no warning")
    lowest = min(z - floor for _, z, floor in last.values())
    check(lowest >= -1e-9, f"{name}: lowest bed above its non-erodible level (m)", f"{lowest:.7f}", 0)
    note = "The booked defects" in log.split("Bed balance")[-2] if log.count("Bed balance") >= 2 else False
    booked, bedchange = booked_defects(log)
    exceeds = abs(booked) > 0.1 * abs(bedchange) and abs(booked) > 1e-6
    check(note == exceeds, f"{name}: the log names the rules when the booked defects exceed 10 % of the bed change",
          f"booked {booked:.6f} m3 of {bedchange:.6f} m3, note {note}", "a note exactly then")
    if name in WATER_SAND:
        layers = layer_volume(log)
        check(abs(grid - layers) <= 1e-3 * abs(layers), f"{name}: grid's bed change against the layers' (m3)",
              f"{grid:.6f} against {layers:.6f}", "0.1 %")
    if not any(line.startswith("F 222 ") and line != "F 222 1" for line in extra):
        edge, moved = outlet_volumes(log)
        check(edge <= moved + 1e-6, f"{name}: F 222 1 takes no more than the bed change moved (m3)",
              f"{edge:.6f} against {moved:.6f}", "at most the bed change")


def outlet_line(source, engine, work):
    richer = {"M 1 1 0.0002\nM 1 2 0.0003": "M 1 1 0.002\nM 1 2 0.003"}
    beds = {}
    for name, steps, extra in (("start", 0, []), ("off", 16, ["F 222 0"]), ("lowered", 16, ["F 222 1"]),
                               ("reset", 16, ["F 222 2"])):
        directory = os.path.join(work, f"outlet-{name}")
        subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), "--survey=0.4", directory,
                        "60", "6", "1", "15", "3", "4", "6"] + BASE + [f"K 1 {steps}"] + extra, check=True,
                       stdout=subprocess.DEVNULL)
        path = os.path.join(directory, "control")
        with open(path) as f:
            control = two_sizes_control(f.read())
        for old, new in richer.items():
            control = control.replace(old, new)
        with open(path, "w") as f:
            f.write(control)
        result = subprocess.run([engine], cwd=directory, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                timeout=TIME_LIMIT)
        check(result.returncode == 1, f"outlet {name}: run ends normally", result.returncode, 1)
        beds[name] = bed_points(os.path.join(directory, "bedres.t"))
    start = beds["start"]

    def rise(name, i):
        return [beds[name][(i, j)][1] - start[(i, j)][1] for j in range(1, 5)]

    check(max(rise("off", 16)) > 1e-4, "F 222 0: the outlet line rises (m)", f"{max(rise('off', 16)):.6f}", "above 1e-4")
    check(max(rise("lowered", 16)) <= 1e-9, "F 222 1: highest rise of the outlet line's points (m)",
          f"{max(rise('lowered', 16)):.6f}", 0)
    check(max(abs(r) for r in rise("reset", 16)) <= 1e-9, "F 222 2: outlet line's points off their start (m)",
          f"{max(abs(r) for r in rise('reset', 16)):.6f}", 0)
    apart = max(abs(a - b) for a, b in zip(rise("reset", 15), rise("off", 15)))
    check(apart < 1e-4, "F 222 2: the line before the outlet against F 222 0's (m)", f"{apart:.6f}", 1e-4)


def main():
    source, engine = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="bed-balance-") as work:
        if sys.argv[3:] == ["outlet"]:
            outlet_line(source, engine, work)
        else:
            for case in CASES:
                run_case(source, engine, work, case)
    sys.exit(checks.status())


if __name__ == "__main__":
    main()
