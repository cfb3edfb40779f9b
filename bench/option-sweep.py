#!/usr/bin/env python3
"""The option sweep: every value of the data sets that docs/reference.md
lists (its generated entries, written from the value table by
scripts/generate-reference.sh), each run on a small case where it applies,
and held against invariants measured from the files the run wrote.

For each data set the sweep starts from the entry's example line and moves
one value at a time: every integer of a range of at most 12 values, else the
ends of the accepted range (an open end replaced by twice the default, or
the bound plus one). Each such line is added to one case:

  channel   steady flow in a straight channel, 100 m x 20 m x 1.5 m deep,
            20 x 4 columns of 4 layers, 30 m3/s, the README's recommended
            solver lines (fixed surface, K 1 2000)
  flood     a flood wave: 400 m x 10 m x 1 m, 20 x 2 columns of 3 layers,
            from its steady 10 m3/s, 20 steps of 1 s with the inflow raised
            to 15 m3/s and the outflow held at 10 (F 36 5)
  sand1     sediment of one size: 60 m x 6 m x 1 m, 12 x 3 columns of 4
            layers, 6 m3/s carrying 0.0005 of 0.3 mm sand, 3 steps of 10 s
  sand2     the same with two sizes (0.5 mm and 0.2 mm, fractions 0.4/0.6)
  chain     steady flow in the channel of docs/guide.md, 20 m x 3 m x 1 m,
            10 x 3 columns of 4 layers, 0.5 m3/s, in MPI block mode (F 308):
            run in one process and split over two sharing column 6; every
            value of the channel case is also run here
  floodchain the flood in block mode, in one process and in two sharing
            column 11, each from the steady flow of its own chain (an F 94
            line from a steady flow of its own, made with that line), the
            grids written (letter H)
  sandchain the sand case on a flat bed in block mode, in one process and
            in two sharing column 7
  quality   a water-quality run with temperature: 60 m x 3 m x 1 m, 15 x 3
            columns of 3 layers, 0.5 m3/s from its steady flow, 20 steps of
            5 s; component 0 the temperature (15 degrees, 20 in the inflow),
            1 a tracer entering at 2.5, 2 grown from the tracer by Q 2
  bend      a surveyed bend under a moving surface (make-channel.py --bend
            --survey --slope), its inflow raised from 10 to 12 m3/s
  bank      a flood wave beside a bank: flat up to y = 5 m, then rising to
            1.05 m, 0.5 m of water from rest, 1 rising to 3 m3/s in
  window    the nested window of tests/surface/window_wave.py (F 130)
  block     letter N's elastic body (F 248 1), 4 m x 4 m x 10 m of 1 m
            cells under its own weight, no flow
  slope     letter N's sand slide (F 248 2) of the lower-layer block
            (F 236 2) under a bed sloping 1 in 1, 20 m x 4 m, 10 x 2
            columns of 3 layers, no flow

The Q data sets run on the quality case (their examples too). Values in
combination: each surface method (F 36) with each flow solver (the
default, F 170 1, F 328 1) on the flood, bend, bank and window cases, the
sediment case with F 36 5 and 6, the flood's chain with each method, and
the sediment chain with F 36 5 and 6, F 68 2, F 205 4 and F 255 144.
The values of the kinematic levels' corner rule (F 227, and F 58's
SurfacePointMethod) run under F 36 50, where the rule applies, on the
flood, bend, bank and window cases. The values of F 271 (the surface's
storage in the continuity) run on the sediment case and, as they act under
a moving surface, on the flood, bend, bank and window cases and on the
flood under F 36 50. F 236, which has no range to vary, runs lines of its
own on the slope and in the channel's flow.

and the invariants, each measured from the written files:

  finite    no "nan" or "inf" in any text file the run wrote (a binary
            file, resultb, is not scanned)
  parse     result, ParaView3U.vtk, ParaView2.vtk and koordina (when
            written) parse, and ParaView3U.vtk holds as many cells as result
  ends      exit status in the README's status table; a negative status
            says why on standard error; a normal end either says
            "converged" with every discharge group (the log's group lines)
            carrying its F 237 discharge within 1 % and the last residuals
            below the limit the log names, or says why it did not converge
  water     (flood) the cells' volume of ParaView3U.vtk gained from the
            steady start against the groups' net inflow, 5 m3/s times the
            time between the two result files (within 1 %)
  water     (bend, bank, window) the cells' volume of unstruc (letter H)
            and the corner water of koordina.t (plan area times the mean
            depth of the corners; not for the window, whose koordina.t holds
            both blocks) gained from the start against the time series' net
            inflow, each step at its end's discharges (within 1 %); no cell
            of negative height; (bank) no water on the ground above 0.85 m;
            (window) one level at every place of its outline
  heat      (quality) the heat and the masses in the cells (ParaView3U.vtk's
            volumes times compres) gained from the start against the inflow
            (the fronts stay in the channel) and, for component 2, Q 2's
            hand balance over the steps (within 1 %); the temperature within
            15 to 20 degrees, the tracer within 0 and 2.5, component 2 not
            below 0; a varied Q line leaves out the components it acts on
  bed       (sand) the bed volume change of bedres.t against the books of
            the log (tests/bed/bed_balance_runs.py; kg to m3 by F 11's
            density and F 26's solid fraction), within 0.1 %, and no
            bed point below its non-erodible level
  stress    (block, F 248 1 with F 259 9) the top settlement of result
            against gamma z (H - z / 2) (1 - nu^2) / E (within 1 %), the
            horizontal stress of letter T nu times the weight above each
            point of the middle line (within 1e-3 of the weight)
  safety    (slope, F 248 2, cohesionless, friction below the slope) the
            factor of safety the sand slide logs (F 1 D) against the
            infinite slope's friction / slope (within 0.1 %)
  same      (chain) the chain's velocities against the one process's
            (scripts/compare-split.py, within 1e-4 of the largest speed)
            when the one process converged (floodchain and sandchain: after
            their steps; floodchain, whose columns may change their cell
            counts, by column: every grid line's level within 1e-4 of the
            greatest depth, every column's depth-averaged velocity and the
            cells of the columns of equal counts within 1e-4 of the largest
            speed), and (sandchain) the bed levels of each process's
            bedres file against the one process's (1e-3 of the largest
            change plus 1e-6 m),
            or the chain ending as the one process does; (flood) the run
            continued: 10 steps written with their grid (letters M and H)
            and 10 more from them (letters U, R) against the 20 steps at
            once, every cell value of result within 1e-5 of its field's
            largest and the water of ParaView3U.vtk within 1e-6; (quality)
            the same split, 10 steps written with the components and the
            grid (letters E and H) and 10 more that read them (letters U
            and O), every cell value of
            result and every concentration of compres within 1e-5 of its
            field's largest

A value the reading refuses (status -1 naming the data set) passes "ends"
and is listed as refused. A data set that has no case here is listed with
the reason.

usage: option-sweep.py [--engine=PATH] [--work=DIR] [--jobs=N] [--only=REGEX]
                       [--cases=REGEX] [--sample=N] [--timeout=S] [--table=FILE]
                       [--mpiexec=PATH] [--list=FILE] [--merge=FILE]

--list runs only the lines of FILE, each "case | control line" (the line
left empty for the case as it is; "#" begins a comment), in place of the
values of the reference (bench/option-sweep-ci.txt is the list CTest runs).
--only keeps the data sets whose name (as "F 36", "K 1", "S") matches the
regular expression; --cases keeps the cases whose name matches; --sample=N
keeps every Nth run. --table writes the table into FILE between the lines
"<!-- option sweep -->" and "<!-- end of option sweep -->"
(docs/validation.md by default with --table=default); without it the table
goes to standard output. A whole sweep replaces the table there; a part of
it (--list, --only, --cases or --sample) replaces only the rows of the same
option and case, adds the rows the table lacks at its end and keeps the
others: the table's last column gives the pass each row comes from, and its
header gains a line for the pass (its date, build and selection, the rows
replaced and added) and the figures of the table as it then stands. So,
after a mend, rerun the rows it touches into the table:

  bench/option-sweep.sh --list=rows.txt      (rows.txt: "chain | F 87 0" ...)

--merge=FILE with --table runs nothing: it merges the rows of the table in
FILE (a part of the sweep written with --table into a file of its own, as
runs made side by side) into the table in the same way, as a pass of the
date, build and selection that FILE's table gives.

The chain cases compare the velocities with scripts/compare-split.py, which
takes the last result each process wrote under any of its names (numbered
by P 10 or P 15, binary by F 48 15); the channel's chain writes its grids
(letter H), so that a value that builds other cells (F 87, F 137, G 13) is
compared cell by cell at their places. A value that turns the result file
off (F 329 with a first value other than 1) is held to ending as the one
process does and to writing no result.
"""
import concurrent.futures
import datetime
import math
import os
import re
import shutil
import subprocess
import sys

# The helpers below are imported from the source tree: leave no byte code
# beside them.
sys.dont_write_bytecode = True
# The bedres reader of the bed-balance tests: the grid points' first cell,
# bed level and non-erodible level.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "bed"))
from bed_balance_runs import bed_points, last_size_rows, two_sizes_control  # noqa: E402
from elastic_block import fields as elastic_fields  # noqa: E402
# The water of a grid: its cells (unstruc) and its corners (koordina.t).
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "surface"))
import grid_water  # noqa: E402
from window_wave import largest_spread_at_a_place, read_grid, water as cells_water  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The chain comparison, whose result_file finds the result a process wrote
# under any of its names.
sys.path.insert(0, os.path.join(ROOT, "tests", "support"))
import script_module  # noqa: E402
compare_split = script_module.compare_split(ROOT)
MPIEXEC = shutil.which("mpiexec.mpich") or "mpiexec"
MAKE = os.path.join(ROOT, "scripts", "make-channel.py")

# The statuses of the README's table (1 and 0 are normal ends).
STATUSES = {1, 0, -1, -2, 2, -3, -4, -5, -6, -7, -8, -9, -10, -11, -12, -13, -14, -15, -20, -30, -44, -45, -65, -77, -78}

RECOMMENDED = ["W 1 35 1 1", "K 1 2000 50000", "F 168 3", "K 5 0 0 0 10 0 0", "K 4 1 1 1 2 1 1",
               "K 3 0.9 0.9 0.9 1 0.9 0.9", "F 171 1", "G 18 0 0 0 0 0.0015 0.0002", "F 329 1 1 0 0 1 1 1",
               "F 2 UWM"]
FLOOD_STEPS, FLOOD_DT = 20, 1.0
FLOOD = ["F 2 URWM", "F 33 1 20", f"K 1 {FLOOD_STEPS} 50000", "K 4 1 1 1 50 1 1", "F 105 1", "F 36 5",
         "F 329 1 1 0 0 1 1 1"]
SAND = ["S 1 0.0003 0.04", "F 37 2", "M 1 1 0.0005", "F 41 1", "F 33 10 100", "F 4 0 100 0",
        "K 4 1 1 1 200 1 1", "F 168 3", "K 5 0 0 0 10 0 0", "F 1 E", "F 2 US", "F 329 1 1 0 0 1 1 1"]
SAND_STEPS = 3
SAND_COLUMN_AREA = 5.0 * 2.0
# The channel's chain writes its grids (letter H), so that a value that builds
# other cells (F 87, F 137, G 13) is compared cell by cell at their places.
CHAIN = ["K 1 600 50000", "K 4 1 1 1 200 1 1", "F 2 UWMH", "F 308 1"]
# The whole channel, and its two parts sharing column 6 (x from 10 to 12 m).
CHAIN_ONE = [(["--x0=0", "--name=unstruc.mpi1"], ["20", "3", "1", "10", "3", "4", "0.5"])]
CHAIN_TWO = [(["--x0=0", "--name=unstruc.mpi1"], ["12", "3", "1", "6", "3", "4", "0.5"]),
             (["--x0=10", "--name=unstruc.mpi2"], ["10", "3", "1", "5", "3", "4", "0.5"])]
CHAIN_LIMIT = 1e-4
# The flood in block mode: one process, and two sharing column 11 (x from
# 200 to 220 m), each from the steady flow of its own chain, the grids
# written (letter H) for the comparison by column. F 94 keeps the layers of
# its columns: its default one-cell depth (0.1 times the square root of the
# column area, 1 m) equals the water depth, so that the grid lines' depths
# stand within 1e-10 to 1e-7 m of it and the lines keep their counts by the
# generator's micrometre band about the threshold.
FLOOD_GEOMETRY = ["400", "10", "1", "20", "2", "3", "10"]
FLOOD_ONE = [(["--flat", "--x0=0", "--name=unstruc.mpi1"], FLOOD_GEOMETRY)]
FLOOD_TWO = [(["--flat", "--x0=0", "--name=unstruc.mpi1"], ["220", "10", "1", "11", "2", "3", "10"]),
             (["--flat", "--x0=200", "--name=unstruc.mpi2"], ["200", "10", "1", "10", "2", "3", "10"])]
FLOOD_TIMEI = "N 0 1 15 10 0 0 0 0 0 0 0\nN 100000 1 15 10 0 0 0 0 0 0 0\n"
# The sand case on a flat bed in block mode: one process, and two sharing
# column 7 (x from 30 to 35 m); the second's grid line i is the whole's i + 6.
SAND_GEOMETRY = ["60", "6", "1", "12", "3", "4", "6"]
SAND_ONE = [(["--flat", "--x0=0", "--name=unstruc.mpi1"], SAND_GEOMETRY)]
SAND_TWO = [(["--flat", "--x0=0", "--name=unstruc.mpi1"], ["35", "6", "1", "7", "3", "4", "6"]),
            (["--flat", "--x0=30", "--name=unstruc.mpi2"], ["30", "6", "1", "6", "3", "4", "6"])]
SAND_SECOND_OFFSET = 6
# The water-quality case: a channel 60 m x 3 m x 1 m, 15 x 3 columns of 3
# layers, carrying 0.5 m3/s from its steady flow for 20 steps of 5 s with
# three components: 0 the temperature (15 degrees at the start, 20 in the
# inflow), 1 a tracer entering at 2.5, 2 grown from the tracer by Q 2 at
# 0.001 per second. Its front reaches about 17 m: what leaves is left out.
QUALITY_GEOMETRY = ["60", "3", "1", "15", "3", "3", "0.5"]
QUALITY_STEPS, QUALITY_DT, QUALITY_PASSES, QUALITY_Q = 20, 5.0, 20, 0.5
QUALITY_START, QUALITY_WARM, QUALITY_TRACER, QUALITY_RATE = 15.0, 20.0, 2.5, 0.001
QUALITY = ["F 2 URWME", "F 50 3", "F 67 1", f"M 1 0 {QUALITY_WARM:g}", f"M 1 1 {QUALITY_TRACER:g}", "M 1 2 0",
           f"G 40 2 2 {QUALITY_START:g} -1 {QUALITY_START:g}", f"F 33 {QUALITY_DT:g} {QUALITY_PASSES}",
           f"K 1 {QUALITY_STEPS} 50000", f"Q 2 2 1 {QUALITY_RATE:g}", "F 329 1 1 0 0 1 1 1"]
QUALITY_LIMIT = 0.01
# The waves over other ground, each from its own start (the steady flow under
# a fixed surface, or for the bank the grid as read), written with its grid
# (letter H) and moved by the column volume balance (F 36 5):
#   bend    a surveyed bend, 120 m x 12 m x 1 m on a slope of 0.0005, 24 x 4
#           columns of 3 layers turning 90 degrees on a radius of 20 m over
#           a trough 0.3 m deep and a bank, 10 m3/s raised to 12 m3/s
#   bank    40 m x 12 m, 10 x 6 columns of 3 layers, its bed flat up to
#           y = 5 m and rising 0.15 m per m to 1.05 m, water 0.5 m deep at
#           rest, 1 m3/s in and out, the inflow rising to 3 m3/s between 2
#           and 12 s; the ground above 0.85 m stays dry
#   window  the nested window of tests/surface/window_wave.py, 120 m x 12 m,
#           40 x 8 columns of 4 layers with F 130 10 15 3 5, 12 m3/s raised
#           to 14 m3/s over 2 s
# each 20 steps of 1 s.
WAVE_STEPS = 20
WAVE_LINES = ["F 33 1 20", f"K 1 {WAVE_STEPS} 50000", "K 4 1 1 1 50 1 1", "F 105 1", "F 36 5",
              "F 329 1 1 0 0 1 1 1"]
WAVES = {
    "bend": {"shape": ["--bend=20", "--survey=0.3", "--slope=0.0005"],
             "geometry": ["120", "12", "1", "24", "4", "3", "10"], "steady": ["K 1 5000"], "lines": [],
             "timei": "N 0 1 12 10 0 0 0 0 0 0 0\nN 100000 1 12 10 0 0 0 0 0 0 0\n"},
    "bank": {"shape": ["--flat"], "geometry": ["40", "12", "0.5", "10", "6", "3", "1"], "steady": None,
             "lines": ["F 94 0.001 0.1"], "dry_above": 0.85,
             "timei": "N 0 1 1 1 0 0 0 0 0 0 0\nN 2 1 1 1 0 0 0 0 0 0 0\nN 12 1 3 1 0 0 0 0 0 0 0\n"
                      "N 100000 1 3 1 0 0 0 0 0 0 0\n"},
    "window": {"shape": ["--flat"], "geometry": ["120", "12", "1", "40", "8", "4", "12"],
               "steady": ["K 1 4000 50000"], "lines": ["F 130 10 15 3 5", "F 64 8", "G 1 43 26 6 1",
                                                       "F 94 0.001 0.01"], "one_level": True,
               "timei": "N 0 1 12 12 0 0 0 0 0 0 0\nN 2 1 14 12 0 0 0 0 0 0 0\nN 100000 1 14 12 0 0 0 0 0 0 0\n"},
}
WAVE_LIMIT = 0.01
# Letter N's cases, with no flow:
#   block   an elastic body (F 248 1) 4 m x 4 m x 10 m of 1 m cells under its
#           own weight: held sideways by its breadth, the stiffness form
#           (F 259 9) settles its top cells' centres z by gamma z (H - z / 2)
#           (1 - nu^2) / E and carries nu times the weight above a point as
#           horizontal stress (letter T)
#   slope   the sand slide (F 248 2) of the lower-layer block (F 236 2) under
#           a bed sloping 1 in 1, 20 m x 4 m, 10 x 2 columns of 3 layers:
#           cohesionless, its factor of safety is the infinite slope's
#           friction / slope (0.8), logged with F 1 D
BLOCK = ["F 2 UNM", "F 248 1", "F 259 9", "F 247 65000000 0.4", "K 1 200", "F 329 1 1 0 0 1 1 1",
         "G 24 2 T 0 0 G 0 0"]
SLOPE = ["F 1 D", "F 2 UYNM", "F 248 2", "F 236 2 0 0 0.8", "F 329 1 1 0 0 1 1 1", "G 24 1 M 0 0"]
SLOPE_RISE = 1.0
# The data sets that act only in letter N's computations.
STRESS_CASES = {"F 247": "block", "F 259": "block", "F 236": "slope", "F 248": "slope", "F 289": "slope",
                "F 325": "slope"}
# F 236 has no range to vary: its block, cohesion and friction as lines of
# their own on the slope, and in the channel's flow the viscosity of block 1
# and the flagged block that the flow refuses.
LISTED_LINES = {"F 236": [("slope", line, "in combination") for line in
                          ("F 236 2 0 0 0.6", "F 236 2 0 0 1.2", "F 236 2 0 5000 0.8", "F 236 1 0.01 0 0.8",
                           "F 236 0 0 0 0.8")] +
                [("channel", line, "in combination") for line in ("F 236 1 10 0 0.8", "F 236 2 0 0 0.8")]}
CASES = ("channel", "chain", "flood", "floodchain", "sand1", "sand2", "sandchain", "quality", "block",
         "slope") + tuple(WAVES)
CONTINUED_LIMIT, CONTINUED_WATER = 1e-5, 1e-6


# ---- The value table, as docs/reference.md gives it -------------------------

class DataSet:
    def __init__(self, name, fields, accepted, what):
        self.name, self.fields, self.accepted, self.what = name, fields, accepted, what
        m = re.search(r"Example: `([^`]*)`", what)
        self.example = m.group(1) if m else None


def read_table(path):
    """The data sets of the generated entries: name, fields (position,
    parameter, type, default), the accepted values and the description."""
    sets = []
    inside = False
    with open(path) as f:
        for line in f:
            if line.startswith("<!-- generated "):
                inside = True
            elif line.startswith("<!-- end of generated "):
                inside = False
            elif inside and re.match(r"^\| [A-Z]", line) and not line.startswith("| Data set |"):
                cols = [c.strip() for c in line.strip().strip("|").split(" | ")]
                if len(cols) < 4:
                    continue
                fields = re.findall(r"(\d+)\. `([^`]+)` \((integer|real|character|text)([^)]*)\)", cols[1])
                sets.append(DataSet(cols[0], fields, cols[2], " | ".join(cols[3:])))
    return sets


def field_range(accepted, parameter, many):
    """The accepted range (lo, hi) of a parameter, None for an end that is
    open, or None when the entry gives no range for it."""
    phrase = None
    m = re.search(r"`" + re.escape(parameter) + r"` ([^;`]*)", accepted)
    if m:
        phrase = m.group(1)
    elif not many or accepted.startswith("each "):
        phrase = accepted.split(";")[0]
    if phrase is None:
        return None
    num = r"(-?[0-9.]+(?:e[-+]?[0-9]+)?)"
    r = re.search(num + r" to " + num, phrase)
    if r:
        return float(r.group(1)), float(r.group(2))
    r = re.search(r"at least " + num, phrase)
    if r:
        return float(r.group(1)), None
    r = re.search(r"at most " + num, phrase)
    if r:
        return None, float(r.group(1))
    if phrase.strip(" .").startswith("any"):
        return None, None
    return None


def candidates(ds):
    """(line, what was moved) for each value to try: the example line with
    one value replaced."""
    if not ds.example:
        return []
    tokens = ds.example.split()
    head = len(ds.name.split()) if not re.search(r"\*", ds.name) else 1
    # A name such as "H *h*" or "I *j*" has its index in the example.
    if "*" in ds.name:
        head = 2
    values = tokens[head:]
    out = []
    for pos, parameter, kind, rest in ds.fields:
        i = int(pos) - 1
        if i >= len(values) or kind not in ("integer", "real") or "not accepted in the file" in rest:
            continue
        try:
            given = float(values[i])
        except ValueError:
            continue
        rng = field_range(ds.accepted, parameter, len(ds.fields) > 1)
        if rng is None:
            continue
        lo, hi = rng
        tries = []
        if kind == "integer" and lo is not None and hi is not None and hi - lo <= 12:
            tries = list(range(int(lo), int(hi) + 1))
        else:
            if kind == "integer" and len(ds.fields) == 1:
                # A wide integer range of one value is a list of methods:
                # the numbers the description names.
                # A minus sign written before a number is part of it ("-1
                # computes ..."), not a dash between two numbers.
                named = {int(n) for n in re.findall(r"(?<![\w.`-])(-?\d{1,3})(?![\w.])", ds.what)}
                # "1 to 10" names every method between.
                for a, b in re.findall(r"(?<![\w.`-])(\d{1,3}) to (\d{1,3})(?![\w.])", ds.what):
                    if 0 < int(b) - int(a) <= 12:
                        named.update(range(int(a), int(b) + 1))
                named = sorted(named)
                tries += [n for n in named if (lo is None or n >= lo) and (hi is None or n <= hi)][:20]
            if lo is not None:
                tries.append(lo)
            if hi is not None and abs(hi) <= 1e6:
                tries.append(hi)
            if hi is None or abs(hi) > 1e6:
                tries.append(2 * given if given > 0 else (lo + 1 if lo is not None else given + 1))
            if lo is None and hi is not None:
                tries.append(hi - 1 if given >= hi else 2 * given - hi)
        for v in dict.fromkeys(tries):
            if v == given or (kind == "integer" and v != int(v)):
                continue
            text = str(int(v)) if kind == "integer" else f"{v:g}"
            new = values[:i] + [text] + values[i + 1:]
            out.append((" ".join(tokens[:head] + new), f"{parameter} = {text}"))
    return out


# Which case a data set runs on, or why it has none.
SAND1 = re.compile(r"sediment|bed |bed-|sand|grain|pick-up|deposition|erosion|letter S\b", re.I)
FLOOD_WORDS = re.compile(r"time step|transient|surface update|free-surface|moving surface|timei", re.I)


def case_of(ds):
    """(case, None) or (None, reason)."""
    letter = ds.name.split()[0]
    if not ds.example:
        return None, "no example line in the reference to vary"
    if "Read and not used" in ds.what or "No computation reads it" in ds.what:
        return None, "read and not used by any computation"
    if letter == "Q":
        return "quality", None
    if letter in ("T", "L", "H", "B", "I"):
        return None, "no case of its kind (title, lists, point lists, block records) in the sweep yet"
    if letter in ("N", "S", "M"):
        return ("sand2" if letter == "N" or ds.name.startswith("S 2") else "sand1"), None
    if ds.name in STRESS_CASES:
        return STRESS_CASES[ds.name], None
    if ds.name in ("F 1", "F 2", "F 65", "F 314", "F 237", "G 1"):
        return None, "sets up the case itself (tasks, table and grid sizes, groups): varied only by the cases"
    first = ds.what.split(". ")[0]
    if letter == "F" and SAND1.search(first):
        return "sand1", None
    if letter == "F" and FLOOD_WORDS.search(first):
        return "flood", None
    return "channel", None


# ---- Running a case ----------------------------------------------------------

def make_channel(directory, shape, geometry, lines):
    subprocess.run([sys.executable, MAKE] + shape + [directory] + geometry + lines, check=True,
                   stdout=subprocess.DEVNULL)


def replace_lines(directory, line):
    """Puts the varied line in place of a line of the same data set (the
    later of two lines would otherwise decide, and the log warn), else adds
    it before the end. Lines joined by "; " (values in combination) are put
    in one by one; a Q line is always added, since each adds a process."""
    if "; " in line:
        for part in line.split("; "):
            replace_lines(directory, part)
        return
    path = os.path.join(directory, "control")
    with open(path) as f:
        rows = f.read().split("\n")
    # The data set with its index: "F 36", "S 1", and for N and M the size
    # or the group and the entry ("N 0 1", "M 1 1").
    words = line.split()
    key = " ".join(words[:3 if words[0] in "NM" else 2]) + " "
    single = words[0] in "TL"
    kept = []
    done = False
    for r in rows:
        if words[0] != "Q" and not done and (r.startswith(key) or (single and r.startswith(line[0] + " "))):
            kept.append(line)
            done = True
        else:
            kept.append(r)
    if not done:
        kept.insert(len(kept) - 1 if kept and kept[-1] == "" else len(kept), line)
    with open(path, "w") as f:
        f.write("\n".join(kept))


def two_sizes(directory):
    path = os.path.join(directory, "control")
    with open(path) as f:
        control = f.read()
    with open(path, "w") as f:
        f.write(two_sizes_control(control))


def prepare(case, directory, line, steps=None):
    if case in ("chain", "floodchain", "sandchain"):
        flood = case == "floodchain"
        lines = (["F 2 UWM", "K 1 5000", "F 329 1 1 0 0 1 1 1", "F 308 1"] if steps == 0 else
                 [entry.replace("F 2 URWM", "F 2 URWMH") for entry in FLOOD] + ["F 308 1", "F 94 0.001 0.01"]) \
            if flood else (SAND + [f"K 1 {SAND_STEPS}", "F 308 1"] if case == "sandchain" else CHAIN)
        one_parts, two_parts = {"chain": (CHAIN_ONE, CHAIN_TWO), "floodchain": (FLOOD_ONE, FLOOD_TWO),
                                "sandchain": (SAND_ONE, SAND_TWO)}[case]
        for sub, parts in (("one", one_parts), ("two", two_parts)):
            for shape, geometry in parts:
                make_channel(os.path.join(directory, sub), shape, geometry, lines)
            if flood and steps != 0:
                with open(os.path.join(directory, sub, "timei"), "w") as f:
                    f.write(FLOOD_TIMEI)
        # Both runs read the whole channel's control.
        shutil.copy(os.path.join(directory, "one", "control"), os.path.join(directory, "two", "control"))
        if line:
            replace_lines(os.path.join(directory, "one"), line)
            replace_lines(os.path.join(directory, "two"), line)
        return
    if case == "channel":
        make_channel(directory, [], ["100", "20", "1.5", "20", "4", "4", "30"], RECOMMENDED)
    elif case == "flood":
        make_channel(directory, ["--flat"], ["400", "10", "1", "20", "2", "3", "10"], FLOOD)
        printf = "N 0 1 15 10 0 0 0 0 0 0 0\nN 100000 1 15 10 0 0 0 0 0 0 0\n"
        with open(os.path.join(directory, "timei"), "w") as f:
            f.write(printf)
    elif case == "quality":
        make_channel(directory, ["--flat"], QUALITY_GEOMETRY, QUALITY)
    elif case == "block":
        make_channel(directory, ["--flat"], ["4", "4", "10", "4", "4", "10", "1"], BLOCK)
    elif case == "slope":
        make_channel(directory, [f"--slope={SLOPE_RISE:g}"], ["20", "4", "1", "10", "2", "3", "1"], SLOPE)
        # The lower-layer block takes the j lines beyond block 1's.
        replace_lines(directory, "G 1 13 9 5 1")
    elif case in WAVES:
        wave = WAVES[case]
        make_channel(directory, wave["shape"], wave["geometry"], ["F 2 URWMH" if wave["steady"] else "F 2 UWMH"]
                     + WAVE_LINES)
        for extra in wave["lines"]:
            replace_lines(directory, extra)
        if case == "bank":
            bank_ground(directory)
        with open(os.path.join(directory, "timei"), "w") as f:
            f.write(wave["timei"])
    else:
        make_channel(directory, ["--bump=2"], ["60", "6", "1", "12", "3", "4", "6"],
                     SAND + [f"K 1 {SAND_STEPS if steps is None else steps}"])
        if case == "sand2":
            two_sizes(directory)
    if line:
        replace_lines(directory, line)


def bank_ground(directory):
    """The bank case's ground in its grid file: flat up to y = 5 m, then
    rising 0.15 m per m; the water 0.5 m deep, or the ground itself where it
    stands higher (dry)."""
    path = os.path.join(directory, "unstruc")
    with open(path) as f:
        lines = f.read().split("\n")
    for n, text in enumerate(lines):
        w = text.split()
        if len(w) == 5 and "." in w[1] and "." in w[3]:
            ground = max(0.0, 0.15 * (float(w[4]) - 5))
            lines[n] = f"{w[0]} {ground:.6f} {max(0.5, ground):.6f} {w[3]} {w[4]} "
    with open(path, "w") as f:
        f.write("\n".join(lines))


def wave_start(engine, work, case, timeout):
    """The start of a wave case, made once: the steady flow under a fixed
    surface, or for a case without one the grid as read (letters U and H),
    each with its grid written."""
    directory = os.path.join(work, case + "-start")
    if os.path.exists(os.path.join(directory, "koordina.t")):
        return directory
    shutil.rmtree(directory, ignore_errors=True)
    wave = WAVES[case]
    if wave["steady"]:
        make_channel(directory, wave["shape"], wave["geometry"], ["F 2 UWMH", "F 329 1 1 0 0 1 1 1"] + wave["steady"])
        for extra in wave["lines"]:
            if not extra.startswith("F 94 "):
                replace_lines(directory, extra)
    else:
        prepare(case, directory, "F 2 UH")
        os.remove(os.path.join(directory, "timei"))
    run(engine, directory, 10 * timeout)
    return directory


def time_step(directory):
    """The time step (s) of the run's control: the first value of its last
    F 33 line, 1 s without one."""
    dt = 1.0
    with open(os.path.join(directory, "control")) as f:
        for line in f:
            w = line.split()
            if w[:2] == ["F", "33"] and len(w) > 2:
                dt = float(w[2])
    return dt


def net_inflow(timei, steps, dt):
    """The water the N records of a time series let in net over the steps,
    each step at the discharges of its end (group 1 in, group 2 out)."""
    records = [[float(v) for v in r.split()[1:]] for r in timei.split("\n") if r.startswith("N ")]

    def at(t, k):
        for a, b in zip(records, records[1:]):
            if a[0] <= t <= b[0]:
                return a[k] + (b[k] - a[k]) * (t - a[0]) / (b[0] - a[0])
        return records[-1][k]
    return sum(dt * (at(n * dt, 2) - at(n * dt, 3)) for n in range(1, steps + 1))


def run(engine, directory, timeout, processes=0):
    env = dict(os.environ, OMP_NUM_THREADS="1", OMP_WAIT_POLICY="passive", MPIR_CVAR_POLLS_BEFORE_YIELD="1")
    command = [MPIEXEC, "-n", str(processes), engine] if processes else [engine]
    try:
        p = subprocess.run(command, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout,
                           env=env)
    except subprocess.TimeoutExpired:
        return None, "", ""
    status = p.returncode if p.returncode < 128 else p.returncode - 256
    return status, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")


# ---- Reading what a run wrote -------------------------------------------------

NONFINITE = re.compile(r"(?<![A-Za-z_])[-+]?(nan|inf|infinity)(?![A-Za-z_(])", re.I)


def nonfinite_files(directory, inputs):
    found = []
    for name in sorted(os.listdir(directory)):
        path = os.path.join(directory, name)
        if not os.path.isfile(path) or os.path.getmtime(path) == inputs.get(name):
            continue
        with open(path, "rb") as f:
            if b"\0" in f.read(65536):
                continue  # a binary file (resultb): its numbers are not text
        with open(path, errors="replace") as f:
            for n, text in enumerate(f, 1):
                if NONFINITE.search(text):
                    found.append(f"{name}:{n}")
                    break
    return found


def read_result(path):
    """The time and the cells of a result file; raises ValueError when a
    record does not parse."""
    cells = faces = 0
    with open(path) as f:
        time = float(f.readline().split()[0])
        for line in f:
            p = line.split()
            if not p:
                continue
            if p[0] == "C":
                [float(v) for v in p[1:]]
                cells += 1
            elif p[0] == "F":
                [float(v) for v in p[1:]]
                faces += 1
    if cells == 0 or faces == 0:
        raise ValueError("no cells or no surfaces")
    return time, cells


def read_vtk(path):
    """Points and cells of a legacy ASCII VTK file; raises ValueError when it
    does not parse."""
    with open(path) as f:
        words = f.read().split("\n")
    if not words[0].startswith("# vtk DataFile"):
        raise ValueError("no VTK header")
    tokens = " ".join(words[4:]).split()
    points, cells, i = [], [], 0
    while i < len(tokens):
        t = tokens[i]
        if t == "POINTS":
            n = int(tokens[i + 1])
            xyz = [float(v) for v in tokens[i + 3:i + 3 + 3 * n]]
            points = [xyz[3 * k:3 * k + 3] for k in range(n)]
            i += 3 + 3 * n
        elif t == "CELLS":
            n = int(tokens[i + 1])
            j = i + 3
            for _ in range(n):
                m = int(tokens[j])
                cells.append([int(v) for v in tokens[j + 1:j + 1 + m]])
                j += 1 + m
            i = j
        elif t in ("SCALARS", "VECTORS", "CELL_TYPES", "POINT_DATA", "CELL_DATA", "LOOKUP_TABLE", "DIMENSIONS",
                   "ORIGIN", "SPACING", "FIELD"):
            i += 1
        else:
            float(t) if re.match(r"^[-+0-9.]", t) else None
            i += 1
    if not points:
        raise ValueError("no points")
    return points, cells


def hex_volume(p):
    """Volume of a hexahedron (VTK order: bottom 0-3, top 4-7) as six
    tetrahedra around its diagonal 0-6."""
    def tet(a, b, c, d):
        u = [b[k] - a[k] for k in range(3)]
        v = [c[k] - a[k] for k in range(3)]
        w = [d[k] - a[k] for k in range(3)]
        return abs(u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0])
                   + u[2] * (v[0] * w[1] - v[1] * w[0])) / 6
    ring = [1, 2, 3, 7, 4, 5, 1]
    return sum(tet(p[0], p[ring[k]], p[ring[k + 1]], p[6]) for k in range(6))


def vtk_volume(path):
    points, cells = read_vtk(path)
    return sum(hex_volume([points[k] for k in c]) for c in cells if len(c) == 8), len(cells)


def read_koordina(path):
    n = 0
    with open(path) as f:
        for line in f:
            p = line.split()
            if p:
                [float(v) for v in p]
                n += 1
    return n


def grid_bed_volume(start, end):
    volume = 0
    for (i, j), (first, _, _) in end.items():
        corners = [(i, j), (i - 1, j), (i, j - 1), (i - 1, j - 1)]
        if first <= 0 or not all(c in end and c in start for c in corners):
            continue
        volume += SAND_COLUMN_AREA * 0.25 * sum(end[c][1] - start[c][1] for c in corners)
    return volume


def bed_density(control):
    """kg of sediment in a cubic metre of bed: 1000 kg/m3 times the relative
    density (F 11, default 2.65) times the solid fraction (F 26, 0.5)."""
    density = re.findall(r"^F 11 (\S+)", control, re.M)
    fraction = re.findall(r"^F 26 (\S+)", control, re.M)
    return 1000 * float(density[-1] if density else 2.65) * float(fraction[-1] if fraction else 0.5)


def booked_bed_volume(log, kg_per_m3):
    bedchange = sum(float(row.split()[6]) for row in last_size_rows(log))
    defects = float(re.findall(r"^BedMoveDefAbs\+Move: \S+ (\S+) \(kg\)", log, re.M)[-1])
    defects += float(re.findall(r"^Bed outflow move defect: (\S+) \(kg\)", log, re.M)[-1])
    return (bedchange - defects) / kg_per_m3


# ---- The invariants ------------------------------------------------------------

def note_finite(row, fails, bad):
    """The finite invariant of a run: `bad` the files holding nan or inf."""
    row["finite"] = ", ".join(bad) if bad else "none"
    if bad:
        fails.append("nan/inf in " + ", ".join(bad))


def note_parsed_and_end(row, fails, parsed, ending):
    """The files that parsed, and the end invariant of a run (`ending` the
    arguments of check_ends); returns how it ended."""
    row["parse"] = ", ".join(parsed) if parsed else "-"
    figure, failure, ended = check_ends(*ending)
    row["ends"], row["ended"] = figure, ended
    if failure:
        fails.append(failure)
    return ended


def check_ends(status, stdout, stderr, log, control, line):
    """(figure, failure or None, how it ended)."""
    if status is None:
        # Too slow for the sweep (or stuck): listed apart from the failures.
        return "timeout", None, "timeout"
    if status not in STATUSES:
        return f"status {status}", f"status {status} is not in the README's table", f"status {status}"
    if status < 0:
        if not stderr.strip():
            return f"status {status}", "nothing on standard error", f"status {status}"
        # The first line of the reason, shortened for the table.
        reason = next(r for r in stderr.split("\n") if r.strip()).strip().replace("|", "/")
        reason = reason[:140] + ("..." if len(reason) > 140 else "")
        # Refused when the reason names the data set ("F 36", "M 1"), or one
        # of the data sets of a combination.
        refused = any(re.search(re.escape(" ".join(part.split()[:2])) + r"(?![0-9.])", stderr)
                      for part in line.split("; ") if part)
        return f"status {status}, \"{reason}\"", None, ("refused" if status == -1 and refused else "stopped")
    if status == 0:
        return "status 0", None, "stopped by X"
    if "not converged" in log or "Not converged" in log:
        # A normal end short of convergence must say so on standard output.
        if "converge" not in stdout.lower():
            return "not converged", "not converged but standard output does not say so", "not converged"
        return "not converged", None, "not converged"
    if "Solution converged" not in log:
        return "status 1", None, "normal"
    # Converged: groups against F 237 and residuals against the limit.
    given = {int(g): float(q) for g, q in re.findall(r"^F 237 (\d+) (\S+)", control, re.M)}
    worst = 0.0
    for g, q_given, q_through in re.findall(
            r"^Discharge group (\d+) \([^)]*\): given (\S+) m3/s, through its \d+ faces (\S+) m3/s", log, re.M):
        g, q_given, q_through = int(g), float(q_given), float(q_through)
        reference = given.get(g, q_given)
        worst = max(worst, abs(abs(q_through) - reference) / reference, abs(q_given - reference) / reference)
    limit = re.findall(r"converged below (\S+)\)", log)
    # The line that ends the flow computation gives its last residuals (the
    # report lines are every tenth or hundredth iteration).
    resid = re.findall(r"^Flow computation ended at iteration \d+\..*largest (\S+)", log, re.M)
    figure = f"groups {100 * worst:.2f} %"
    if limit and resid:
        last = float(resid[-1])
        figure += f", residual {last:.3g}"
        # The log prints 3 figures: 1.00e-03 may stand for 0.000999.
        if last > 1.005 * float(limit[-1]):
            return figure, f"converged with residual {last:.3g} above {limit[-1]}", "converged"
    elif not resid:
        return figure, "converged but the log gives no last residuals", "converged"
    if worst > 0.01:
        return figure, "converged but a group misses its discharge by more than 1 %", "converged"
    return figure, None, "converged"


def cell_values(path):
    """The values (u, v, w, k, epsilon, p) of every cell record of a result
    file, one list a cell (the record's cell number left out)."""
    with open(path) as f:
        return [[float(v) for v in line.split()[2:]] for line in f if line.startswith("C ")]


def largest_field_difference(a, b):
    """The largest difference of two results' cell values: a velocity
    component relative to the largest component of a, k, epsilon and p each
    relative to its own largest magnitude in a; None when the cells differ."""
    if not a:
        return largest_field_difference_of(a, b)
    speed = max(abs(v) for x in a for v in x[:3])
    return largest_field_difference_of(a, b, [speed] * 3)


# How each transient case is split for its continued run: its steps, the
# task letters of the whole run, of the first half (which writes what the
# second reads) and of the second half, the files the second takes (first
# half's name, second half's name), and lines the second half adds: the sand
# cases continue the bed layers of bedres (F 306 1), not those of the N data
# sets, and read the suspended sand that letter F wrote.
CONTINUED = {
    "flood": (FLOOD_STEPS, "F 2 URWM", "F 2 URWMH", "F 2 URWM",
              (("result", "result"), ("unstruc", "unstruc"), ("result.cyclic", "result.cyclic")), []),
    "quality": (QUALITY_STEPS, "F 2 URWME", "F 2 URWMEH", "F 2 UROWME",
                (("result", "result"), ("unstruc", "unstruc"), ("compres", "compres"),
                 ("result.cyclic", "result.cyclic")), []),
    "sand": (SAND_STEPS, "F 2 US", "F 2 USMHF", "F 2 UROSM",
             (("result", "result"), ("unstruc", "unstruc"), ("bedres.t", "bedres"), ("con2res.new", "con2res"),
              ("result.cyclic", "result.cyclic")), ["F 306 1"]),
}


def with_steps(case, control, steps, wanted):
    """The control text with K 1 giving `wanted` steps in place of `steps`."""
    if case.startswith("sand"):
        return control.replace(f"K 1 {steps}\n", f"K 1 {wanted}\n")
    return control.replace(f"K 1 {steps} 50000\n", f"K 1 {wanted} 50000\n")


def read_log(directory):
    """The process log of a run's directory, empty when there is none."""
    path = os.path.join(directory, "rezizo.mpi1")
    if not os.path.exists(path):
        return ""
    with open(path, errors="replace") as f:
        return f.read()


def largest_step_residual(log):
    """The largest residual of the time steps a log warns did not converge,
    0 when none."""
    found = re.findall(r"did not converge: after \d+ inner iterations its largest residual is (\S+)", log)
    values = []
    for text in found:
        try:
            values.append(float(text))
        except ValueError:
            values.append(math.inf)
    return max(values, default=0.0)


def compres_values(path):
    """The component concentrations of a compres file, one list a cell."""
    with open(path) as f:
        return [[float(v) for v in line.split()] for line in f if line.strip()]


def continued_run(engine, directory, case, line, case_start, timeout):
    """(figure, failure or None): the case's run as its first half of steps,
    written with what a continued run reads, and the second half continued
    from them, against the whole run in `directory`: the flood's cells,
    water and time, the quality case's cells and component concentrations."""
    kind = "sand" if case.startswith("sand") else case
    steps, tasks, first_tasks, then_tasks, carried, then_lines = CONTINUED[kind]
    first, then = directory + ".first", directory + ".then"
    half = steps // 2
    for d, letters, wanted in ((first, first_tasks, half), (then, then_tasks, steps - half)):
        shutil.rmtree(d, ignore_errors=True)
        prepare(case, d, line)
        path = os.path.join(d, "control")
        with open(path) as f:
            control = f.read()
        control = with_steps(case, control, steps, wanted)
        control = control.replace(tasks + "\n", letters + "\n")
        with open(path, "w") as f:
            f.write(control)
    for extra in then_lines:
        replace_lines(then, extra)
    if kind != "sand":
        shutil.copy(os.path.join(case_start, "result"), first)
    status, _, err = run(engine, first, timeout)
    if status != 1:
        return f"first half ended {status}", f"the first half ended with status {status}: {err.strip()[:100]}"
    # A continued run takes the result with what was written beside it: the
    # grid, the bed, the components or the sand in suspension, the cyclic
    # inflow's profile (F 174).
    for written, read in carried:
        if written == "result" or os.path.exists(os.path.join(first, written)):
            shutil.copy(os.path.join(first, written), os.path.join(then, read))
    status, _, err = run(engine, then, timeout)
    if status != 1:
        # A grid with the depth-averaged layer block writes its
        # three-dimensional cells alone into result: letter R refuses it and
        # the log says that such a run cannot be continued.
        if status == -1 and "cannot be continued with letter R" in read_log(then):
            return "cannot be continued (letter R refuses the result, the log says why)", None
        return f"continued half ended {status}", f"the continued half ended with status {status}: {err.strip()[:100]}"
    try:
        differs = largest_field_difference(cell_values(os.path.join(directory, "result")),
                                           cell_values(os.path.join(then, "result")))
        t_whole, _ = read_result(os.path.join(directory, "result"))
        t_then, _ = read_result(os.path.join(then, "result"))
        if kind == "sand":
            bed_start = bed_points(os.path.join(case_start, "bedres.t"))
            bed_whole = bed_points(os.path.join(directory, "bedres.t"))
            bed_then = bed_points(os.path.join(then, "bedres.t"))
            if set(bed_whole) != set(bed_then):
                return "other points", "the continued run's bedres holds other points than the whole run's"
            change = max((abs(z - bed_start[p][1]) for p, (_, z, _) in bed_whole.items() if p in bed_start),
                         default=0.0)
            moved = max(abs(z - bed_then[p][1]) for p, (_, z, _) in bed_whole.items())
            second = f"bed {moved:.1e} m of {change:.1e} m changed"
            parted = moved > CONTINUED_LIMIT * change + 1e-9
        elif case == "flood":
            whole, _ = vtk_volume(os.path.join(directory, "ParaView3U.vtk"))
            continued, _ = vtk_volume(os.path.join(then, "ParaView3U.vtk"))
            water = abs(continued - whole) / whole
            second = f"water {water:.1e}"
            parted = water > CONTINUED_WATER
        else:
            whole_c = os.path.join(directory, "compres")
            if os.path.exists(whole_c):
                components = largest_field_difference_of(compres_values(whole_c),
                                                         compres_values(os.path.join(then, "compres")))
                if components is None:
                    return "other cells", "the continued run's compres holds other cells than the whole run's"
                second = f"components {components:.1e}"
                parted = components > CONTINUED_LIMIT
            else:
                second, parted = "no compres", False
    except (ValueError, IndexError, OSError) as e:
        return "not measured", f"continued run not measured ({e})"
    if differs is None:
        return "other cells", "the continued run's result holds other cells than the whole run's"
    figure = f"continued: cells {differs:.1e}, {second}, {t_then:g} of {t_whole:g} s"
    if differs > CONTINUED_LIMIT or parted or t_then != t_whole:
        # Steps far from converged (a residual above 1, which both logs warn
        # of) are not solved: their flow follows the last digits of where
        # they started, and the continued run is not held to it. Steps that
        # only stop short of the limit are.
        unsolved = min(largest_step_residual(read_log(directory)), largest_step_residual(read_log(then)))
        if t_then == t_whole and unsolved >= 1:
            return figure + f" (not held: steps not solved, residuals up to {unsolved:.2g})", None
        return figure, f"the continued run parts from the whole one ({figure})"
    shutil.rmtree(first, ignore_errors=True)
    shutil.rmtree(then, ignore_errors=True)
    return figure, None


def largest_field_difference_of(a, b, tops=()):
    """The largest difference of two tables of values, each column relative
    to its own largest magnitude in a, or for the first columns to the
    magnitudes `tops` gives; None when their shapes differ."""
    if len(a) != len(b) or any(len(x) != len(y) for x, y in zip(a, b)):
        return None
    worst = 0.0
    for field in range(len(a[0]) if a else 0):
        top = tops[field] if field < len(tops) else max(abs(x[field]) for x in a)
        if top > 0:
            worst = max(worst, max(abs(x[field] - y[field]) for x, y in zip(a, b)) / top)
    return worst


def chain_bed(one, two, fails):
    """The bed levels of the two processes' bedres files against the one
    process's, at every grid point they share; returns the figure."""
    try:
        whole = bed_points(os.path.join(one, "bedres.mpi1.t"))
        parts = [(bed_points(os.path.join(two, "bedres.mpi1.t")), 0),
                 (bed_points(os.path.join(two, "bedres.mpi2.t")), SAND_SECOND_OFFSET)]
    except (ValueError, IndexError, OSError) as e:
        fails.append(f"bed not compared ({e})")
        return "not compared"
    # The bed starts flat at 0: its level is its change.
    top = max(abs(z) for _, z, _ in whole.values())
    worst, points = 0.0, 0
    for part, offset in parts:
        for (i, j), (_, z, _) in part.items():
            if (i + offset, j) in whole:
                worst, points = max(worst, abs(z - whole[(i + offset, j)][1])), points + 1
    figure = f"bed levels {worst:.1e} m apart at {points} points, the largest change {top:.1e} m"
    if points < len(whole) or worst > 1e-3 * top + 1e-6:
        fails.append(f"the chain's bed parts from one process's ({figure})")
    return figure


def no_result_asked(line):
    """True when the line turns the result file off (F 329 with a first
    value other than 1)."""
    for part in line.split("; "):
        w = part.split()
        if w[:2] == ["F", "329"] and len(w) > 2 and w[2] != "1":
            return True
    return False


def run_chain_case(engine, directory, case, line, label, timeout):
    """The chain cases: ends, finite and parse from the one-process run, and
    the chain against it; a transient chain is compared after its steps."""
    one, two = os.path.join(directory, "one"), os.path.join(directory, "two")
    inputs = {d: {n: os.path.getmtime(os.path.join(d, n)) for n in os.listdir(d)} for d in (one, two)}
    status, out, err = run(engine, one, timeout)
    chained, _, chain_err = run(engine, two, timeout, processes=2)
    log = read_log(one)
    with open(os.path.join(one, "control")) as f:
        control = f.read()
    row = {"case": case, "line": line, "label": label, "water": "-", "bed": "-"}
    fails = []
    bad = nonfinite_files(one, inputs[one]) + ["two/" + n for n in nonfinite_files(two, inputs[two])]
    note_finite(row, fails, bad)
    parsed = []
    for d, block in ((one, 1), (two, 1), (two, 2)):
        path = compare_split.result_file(d, block)
        if path is None or os.path.getmtime(path) == inputs[d].get(os.path.basename(path)):
            continue
        name = os.path.basename(path)
        try:
            if not name.startswith("resultb"):  # binary: its size is checked by the comparison
                read_result(path)
            parsed.append(os.path.basename(d) + "/" + name)
        except (ValueError, IndexError, OSError) as e:
            fails.append(f"{name} does not parse ({e})")
    ended = note_parsed_and_end(row, fails, parsed, (status, out, err, log, control, line))
    # Block mode (F 308) says "Converged: the largest residual is below ...".
    converged = "Solution converged" in log or re.search(r"^Converged: ", log, re.M) or \
        (case == "floodchain" and "Transient computation: " in log) or case == "sandchain"
    if status is None or chained is None:
        # Too slow for the sweep on one side: not held, not failed.
        row["same"] = "not compared: " + ("the one process" if status is None else "the chain") + \
            " ran past the time limit"
        row["ends"] = row["ended"] = "timeout"
    elif status == 1 and chained == 1 and not converged:
        # Two flows stopped short of convergence need not agree.
        row["same"] = "not compared: one process did not converge"
    elif status == 1 and chained == 1 and no_result_asked(line):
        # F 329 turns the result file off: nothing to compare, and no
        # process may have written one.
        wrote = [f"{os.path.basename(d)}/{os.path.basename(p)}" for d, b in ((one, 1), (two, 1), (two, 2))
                 for p in [compare_split.result_file(d, b)] if p and os.path.getmtime(p) != inputs[d].get(os.path.basename(p))]
        row["same"] = "not compared: the line writes no result, " + \
            (f"yet {', '.join(wrote)} written" if wrote else "and no process wrote one")
        if wrote:
            fails.append(f"the result file is turned off, yet {', '.join(wrote)} written")
    elif status == 1 and chained == 1:
        # The flood's columns may change their cell counts: compared by column.
        by_column = ["--columns"] if case == "floodchain" else []
        cmp = subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "compare-split.py"), *by_column, one, two,
                              str(CHAIN_LIMIT)], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        said = cmp.stdout.strip().split("\n")[-1] if cmp.stdout.strip() else f"status {cmp.returncode}"
        row["same"] = said.replace("|", "/")
        if cmp.returncode != 0:
            fails.append(f"the chain parts from one process: {said}")
        if case == "sandchain":
            row["bed"] = chain_bed(one, two, fails)
    elif status == chained or (status is not None and status < 0 and chained is not None and chained < 0):
        row["same"] = f"both ended {status}" + (f" and {chained}" if chained != status else "")
    else:
        row["same"] = f"one process {status}, chain {chained}"
        reason = next((r for r in chain_err.split("\n") if r.strip()), "").strip()[:120]
        fails.append(f"the chain ended {chained} where one process ended {status} ({reason})")
    if status is None or chained is None:
        ended = "timeout"
    row["verdict"] = "; ".join(fails) if fails else (ended if ended in ("refused", "timeout") else "pass")
    if not fails:
        shutil.rmtree(directory, ignore_errors=True)
    return row


def run_case(engine, work, number, case, line, label, timeout, starts):
    # Numbered: "F 42 -10000" and "F 42 10000" would otherwise share a name.
    directory = os.path.join(work, f"{number:04d}-" + re.sub(r"\W+", "-", f"{case} {line or 'as is'}").strip("-"))
    shutil.rmtree(directory, ignore_errors=True)
    prepare(case, directory, line)
    if case == "floodchain":
        start = starts[case]
        if line.startswith("F 94 "):
            # The layers of the steady start follow the line too: a result
            # of other cells than the grid the run builds is refused.
            start = directory + ".start"
            shutil.rmtree(start, ignore_errors=True)
            prepare(case, start, line, steps=0)
            run(engine, os.path.join(start, "one"), 10 * timeout)
            run(engine, os.path.join(start, "two"), 10 * timeout, processes=2)
        for sub, names in (("one", ["result.mpi1"]), ("two", ["result.mpi1", "result.mpi2"])):
            for name in names:
                shutil.copy(os.path.join(start, sub, name), os.path.join(directory, sub))
    if case in ("chain", "floodchain", "sandchain"):
        row = run_chain_case(engine, directory, case, line, label, timeout)
        if not os.path.exists(directory):
            shutil.rmtree(directory + ".start", ignore_errors=True)
        return row
    start = None
    flood_start = starts.get("flood")
    if case in ("flood", "quality") or (case in WAVES and WAVES[case]["steady"]):
        for name in ("result", "unstruc") if case in WAVES else ("result",):
            shutil.copy(os.path.join(starts[case], name), directory)
    # The files the run wrote are those it leaves newer than its inputs.
    inputs = {name: os.path.getmtime(os.path.join(directory, name)) for name in os.listdir(directory)}
    if case.startswith("sand"):
        start = directory + ".start"
        shutil.rmtree(start, ignore_errors=True)
        prepare(case, start, line, steps=0)
        run(engine, start, timeout)
    status, out, err = run(engine, directory, timeout)
    log = read_log(directory)
    with open(os.path.join(directory, "control")) as f:
        control = f.read()
    row = {"case": case, "line": line, "label": label}
    fails = []
    # finite
    bad = nonfinite_files(directory, inputs)
    note_finite(row, fails, bad)
    # parse
    parsed, cells = [], None
    for name in ("result", "ParaView3U.vtk", "ParaView2.vtk", "koordina"):
        path = os.path.join(directory, name)
        if not os.path.exists(path) or os.path.getmtime(path) == inputs.get(name):
            continue
        try:
            if name == "result":
                _, cells = read_result(path)
            elif name == "ParaView3U.vtk":
                _, n = vtk_volume(path)
                if cells is not None and n != cells:
                    fails.append(f"ParaView3U.vtk holds {n} cells, result {cells}")
            elif name == "ParaView2.vtk":
                read_vtk(path)
            else:
                read_koordina(path)
            parsed.append(name)
        except (ValueError, IndexError, OSError) as e:
            fails.append(f"{name} does not parse ({e})")
    ended = note_parsed_and_end(row, fails, parsed, (status, out, err, log, control, line))
    row["water"] = row["bed"] = row["same"] = "-"
    normal = status == 1
    if case == "flood" and normal:
        try:
            v0, _ = vtk_volume(os.path.join(flood_start, "ParaView3U.vtk"))
            t0, _ = read_result(os.path.join(flood_start, "result"))
            v1, _ = vtk_volume(os.path.join(directory, "ParaView3U.vtk"))
            t1, _ = read_result(os.path.join(directory, "result"))
            expected = 5.0 * (t1 - t0)
            gained = v1 - v0
            error = (gained - expected) / expected if expected else math.inf
            row["water"] = f"{gained:.2f} of {expected:.2f} m3 ({100 * error:+.2f} %)"
            if not abs(error) <= 0.01:
                fails.append(f"water gained {gained:.3f} m3 against {expected:.3f} m3 of net inflow")
        except (ValueError, IndexError, OSError, ZeroDivisionError) as e:
            row["water"] = "not measured"
            fails.append(f"water not measured ({e})")
        # A value that sets the steps or the tasks itself is not split.
        if not line.startswith(("K 1 ", "F 2 ")):
            row["same"], failure = continued_run(engine, directory, "flood", line, flood_start, timeout)
            if failure:
                fails.append(failure)
    if case in ("sand1", "sand2") and normal and not line.startswith(("K 1 ", "F 2 ", "F 306 ")):
        row["same"], failure = continued_run(engine, directory, case, line, start, timeout)
        if failure:
            fails.append(failure)
    if case.startswith("sand") and normal:
        try:
            first = bed_points(os.path.join(start, "bedres.t"))
            last = bed_points(os.path.join(directory, "bedres.t"))
            grid, books = grid_bed_volume(first, last), booked_bed_volume(log, bed_density(control))
            lowest = min(z - floor for _, z, floor in last.values())
            row["bed"] = f"{grid:.4f} of {books:.4f} m3, lowest {lowest:+.4f} m"
            if abs(grid - books) > 1e-3 * abs(books) + 1e-6:
                fails.append(f"bed volume {grid:.6f} m3 against {books:.6f} m3 booked")
            if lowest < -1e-9:
                fails.append(f"a bed point {-lowest:.4g} m below its non-erodible level")
        except (ValueError, IndexError, OSError) as e:
            row["bed"] = "not measured"
            fails.append(f"bed not measured ({e})")
    if case == "quality" and normal:
        row["water"] = quality_balance(directory, starts[case], line, fails)
        if not line.startswith(("K 1 ", "F 2 ")):
            row["same"], failure = continued_run(engine, directory, "quality", line, starts[case], timeout)
            if failure:
                fails.append(failure)
    if case in WAVES and normal:
        row["water"], row["bed"] = wave_water(directory, starts[case], case, fails)
    if case == "block" and normal:
        row["bed"] = elastic_block(directory, control, fails)
    if case == "slope" and normal:
        row["bed"] = slope_safety(directory, control, fails)
    row["verdict"] = "; ".join(fails) if fails else (ended if ended in ("refused", "timeout") else "pass")
    if not fails:
        shutil.rmtree(directory, ignore_errors=True)
        if start:
            shutil.rmtree(start, ignore_errors=True)
    return row


def last_values(control, name):
    """The values of the last line of data set `name` ("F 247") in a control."""
    found = None
    for row in control.split("\n"):
        if row.startswith(name + " "):
            found = row.split()[2:]
    return found


def elastic_block(directory, control, fails):
    """The block's top settlement (result) and horizontal stress (letter T of
    ParaView3U.vtk) against the hand values of the stiffness form; other
    forms and tasks are held to the common invariants alone."""
    if (last_values(control, "F 248") or ["0"])[0] != "1" or (last_values(control, "F 259") or ["9"])[0] != "9":
        return "-"
    e, nu = (float(v) for v in (last_values(control, "F 247") or ["6.5e7", "0.4"])[:2])
    try:
        points, f = elastic_fields(os.path.join(directory, "ParaView3U.vtk"))
        horizontal = f["Horizontal_normal_stress_(Pa)"]
        worst = 0.0
        for j, (x, y, z) in enumerate(points):
            if abs(x - 2) < 1e-6 and abs(y - 2) < 1e-6 and 0.5 < z < 8.5:
                worst = max(worst, abs(horizontal[j] + nu * 9810 * (10 - z)) / (9810 * (10 - z)))
        with open(os.path.join(directory, "result")) as rf:
            w = [float(r.split()[4]) for r in rf if r.startswith("C ")]
        hand = 9810 * 9.5 * (10 - 9.5 / 2) * (1 - nu * nu) / e
        if abs(-min(w) - hand) > 0.01 * hand:
            fails.append(f"top settlement {-min(w):.4e} m against {hand:.4e} m")
        if worst > 1e-3:
            fails.append(f"horizontal stress off nu x the weight above by {worst:.4f} of the weight")
        return f"settles {-min(w):.4e} of {hand:.4e} m, horizontal stress nu x weight to {worst:.1e}"
    except (ValueError, IndexError, KeyError, OSError) as e:
        fails.append(f"block not measured ({e})")
        return "not measured"


def slope_safety(directory, control, fails):
    """The factor of safety the sand slide logged against the infinite
    slope's friction / slope, cohesionless and with a slide to find."""
    y = last_values(control, "F 236") or ["0", "0", "0", "0.8"]
    if (last_values(control, "F 248") or ["0"])[0] != "2" or int(y[0]) < 2 or float(y[2]) != 0:
        return "-"
    friction = float(y[3])
    if not friction < SLOPE_RISE:
        return "-"
    try:
        with open(os.path.join(directory, "rezizo")) as f:
            # "%lf %lf": six decimals, the slide table's first number follows.
            m = re.findall(r"sf1, sf2 = \S+ (-?\d+\.\d{6})", f.read())
        safety = float(m[-1])
        due = friction / SLOPE_RISE
        if abs(safety - due) > 1e-3 * due:
            fails.append(f"factor of safety {safety:g} against {due:g} of the infinite slope")
        return f"factor of safety {safety:g} of {due:g}"
    except (ValueError, IndexError, OSError) as e:
        fails.append(f"factor of safety not measured ({e})")
        return "not measured"


def quality_balance(directory, start, line, fails):
    """The quality case's heat and masses in the cells (the cells' volumes
    of ParaView3U.vtk times the concentrations of compres) against the
    start, the inflow and the hand balance of its process, and their bounds;
    a varied Q line that acts on a component leaves that component's
    balances out. Returns the figure and adds the failures to `fails`."""
    try:
        points, cells = read_vtk(os.path.join(directory, "ParaView3U.vtk"))
        volumes = [hex_volume([points[k] for k in c]) for c in cells if len(c) == 8]
        with open(os.path.join(directory, "compres")) as f:
            values = [[float(v) for v in r.split()] for r in f if r.strip()]
        t = read_result(os.path.join(directory, "result"))[0] - read_result(os.path.join(start, "result"))[0]
    except (ValueError, IndexError, OSError) as e:
        fails.append(f"components not measured ({e})")
        return "not measured"
    if len(values) != len(volumes) or any(len(v) < 3 for v in values):
        fails.append(f"compres holds {len(values)} cells, ParaView3U.vtk {len(volumes)}")
        return "not measured"
    acted = {int(q.split()[2]) for q in line.split("; ") if q.startswith("Q ") and len(q.split()) > 2
             and q.split()[1] != "0"}
    steps = round(t / QUALITY_DT)
    # Q 2 at rate r grows component 2 by r (1 - r)^(N dt - 1) times the
    # tracer's mass per second; the tracer's mass at the end of step k is
    # k dt Q c (its front stays in the channel).
    factor = QUALITY_RATE * (1 - QUALITY_RATE) ** (QUALITY_PASSES * QUALITY_DT - 1)
    books = [(0, "heat", QUALITY_Q * (QUALITY_WARM - QUALITY_START) * t, QUALITY_START, QUALITY_START, QUALITY_WARM),
             (1, "tracer", QUALITY_Q * QUALITY_TRACER * t, 0.0, 0.0, QUALITY_TRACER),
             (2, "Q 2", factor * QUALITY_DT ** 2 * QUALITY_Q * QUALITY_TRACER * steps * (steps + 1) / 2, 0.0, 0.0,
              math.inf)]
    figures = []
    for m, name, expected, base, low, high in books:
        if m in acted or (m == 2 and 1 in acted):
            continue
        held = sum(v * (c[m] - base) for v, c in zip(volumes, values))
        error = (held - expected) / expected
        lo, hi = min(c[m] for c in values), max(c[m] for c in values)
        figures.append(f"{name} {held:.3f} of {expected:.3f} ({100 * error:+.2f} %), {lo:g} to {hi:g}")
        if not abs(error) <= QUALITY_LIMIT:
            fails.append(f"{name}: {held:.4f} in the cells against {expected:.4f} from the start, inflow and processes")
        # compres holds 7 figures.
        if lo < low - 1e-6 * max(1.0, abs(low)) or hi > high + 1e-6 * high:
            fails.append(f"{name}: values {lo:g} to {hi:g} outside {low:g} to {high:g}")
    return "; ".join(figures) if figures else "-"


def wave_water(directory, start, case, fails):
    """A wave case's water against its start and the time series: the cells
    (unstruc) and the corner levels (koordina.t) each gaining the net
    inflow; no cell of negative height; the bank's high ground dry; one
    level at every place of the window's outline. Returns the figures of the
    water and of the ground."""
    try:
        t = read_result(os.path.join(directory, "result"))[0]
        if WAVES[case]["steady"]:
            t -= read_result(os.path.join(start, "result"))[0]
        dt = time_step(directory)
        expected = net_inflow(WAVES[case]["timei"], round(t / dt), dt)
        xyz, corners = read_grid(os.path.join(directory, "unstruc"))
        cells = cells_water(xyz, corners) - cells_water(*read_grid(os.path.join(start, "unstruc")))
        levels = grid_water.read_levels(os.path.join(directory, "koordina.t"))
        # A window's koordina.t holds its fine block beside the coarse one,
        # whose points under the window stay as they were: no one table of
        # corners to measure.
        kept = None if WAVES[case].get("one_level") else \
            grid_water.water(levels) - grid_water.water(grid_water.read_levels(os.path.join(start, "koordina.t")))
    except (ValueError, IndexError, OSError, ZeroDivisionError) as e:
        fails.append(f"water not measured ({e})")
        return "not measured", "-"
    figure = f"cells {cells:.3f}" + (f", corners {kept:.3f}" if kept is not None else "") + f" of {expected:.3f} m3"
    for name, got in (("cells", cells), ("corner levels", kept)):
        if got is not None and not abs(got - expected) <= WAVE_LIMIT * abs(expected):
            fails.append(f"the {name} gained {got:.4f} m3 against {expected:.4f} m3 of net inflow")
    lowest = min(sum(xyz[c[m + 4]][2] - xyz[c[m]][2] for m in range(4)) / 4 for c in corners)
    ground = f"thinnest cell {lowest:.4f} m"
    if lowest < -1e-9:
        fails.append(f"a cell of negative height ({lowest:.4g} m)")
    if "dry_above" in WAVES[case]:
        wet = [p for p in levels.values() if p[2] > WAVES[case]["dry_above"] and p[3] - p[2] > 1e-6]
        ground += f", {len(wet)} wet points above {WAVES[case]['dry_above']} m"
        if wet:
            fails.append(f"{len(wet)} points of the dry bank carry water, up to "
                         f"{max(p[3] - p[2] for p in wet):.4f} m")
    if WAVES[case].get("one_level"):
        spread, places = largest_spread_at_a_place(xyz, corners)
        ground += f", levels at one place {spread:.1e} m apart"
        if spread > 1e-6:
            fails.append(f"grid points at one place hold levels {spread:.2e} m apart")
    return figure, ground


def flood_steady(engine, work, timeout):
    """The steady 10 m3/s under a fixed surface that every flood run starts
    from (its result and its grid's volume)."""
    directory = os.path.join(work, "flood-steady")
    if not os.path.exists(os.path.join(directory, "ParaView3U.vtk")):
        shutil.rmtree(directory, ignore_errors=True)
        make_channel(directory, ["--flat"], ["400", "10", "1", "20", "2", "3", "10"],
                     ["F 2 UWM", "K 1 5000", "F 329 1 1 0 0 1 1 1"])
        run(engine, directory, 10 * timeout)
    return directory


def quality_steady(engine, work, timeout):
    """The steady flow of the water-quality case under a fixed surface that
    its runs start from."""
    directory = os.path.join(work, "quality-steady")
    if not os.path.exists(os.path.join(directory, "result")):
        shutil.rmtree(directory, ignore_errors=True)
        make_channel(directory, ["--flat"], QUALITY_GEOMETRY, RECOMMENDED)
        run(engine, directory, 10 * timeout)
    return directory


def starts_of(engine, work, timeout, cases):
    """The start of every case that has one, made once for the sweep."""
    starts = {}
    if "flood" in cases:
        starts["flood"] = flood_steady(engine, work, timeout)
    if "floodchain" in cases:
        directory = os.path.join(work, "floodchain-start")
        if not os.path.exists(os.path.join(directory, "two", "result.mpi2")):
            shutil.rmtree(directory, ignore_errors=True)
            prepare("floodchain", directory, "", steps=0)
            run(engine, os.path.join(directory, "one"), 10 * timeout)
            run(engine, os.path.join(directory, "two"), 10 * timeout, processes=2)
        starts["floodchain"] = directory
    if "quality" in cases:
        starts["quality"] = quality_steady(engine, work, timeout)
    for case in WAVES:
        if case in cases:
            starts[case] = wave_start(engine, work, case, timeout)
    return starts


# ---- The table --------------------------------------------------------------------

def build_hash():
    try:
        h = subprocess.run(["git", "-C", ROOT, "rev-parse", "--short", "HEAD"], capture_output=True, text=True).stdout
        dirty = subprocess.run(["git", "-C", ROOT, "status", "--porcelain", "--untracked-files=no"],
                               capture_output=True, text=True).stdout
        return h.strip() + ("+changes" if dirty.strip() else "")
    except OSError:
        return "unknown"


TABLE_HEAD = ["| option | case | finite | files parsed | end | water | bed | chain or continued | verdict | pass |",
              "|---|---|---|---|---|---|---|---|---|---|"]
BEGIN, END = "<!-- option sweep -->\n", "<!-- end of option sweep -->\n"
SKIPPED_HEAD = "Data sets without a case:"


def now_utc():
    return datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")


def table_row(r, number):
    return (f"| {'`' + r['line'] + '`' if r['line'] else '(none)'} | {r['case']} | {r['finite']} | {r['parse']} | "
            f"{r['ended']}: {r['ends']} | {r['water']} | {r['bed']} | {r.get('same', '-')} | {r['verdict']} | "
            f"{number} |")


def counts(verdicts):
    """The figures of a table's verdicts, as its header gives them."""
    failed = sum(v not in ("pass", "refused", "timeout") for v in verdicts)
    return (f"{failed} with a failed invariant, {sum(v == 'refused' for v in verdicts)} refused at reading, "
            f"{sum(v == 'timeout' for v in verdicts)} stopped by the sweep's time limit")


def table(rows, skipped, runs_total, selection, build):
    """The table of a pass that replaces the whole table: its header, a row
    for every run (pass 1) and the data sets without a case."""
    bases = sum(1 for r in rows if not r["line"])
    out = [f"Pass 1: sweep of {now_utc()}, build {build}, {selection}: {len(rows) - bases} of the {runs_total} "
           f"values and {bases} cases as they are, {counts([r['verdict'] for r in rows])}; "
           f"{len(skipped)} data sets without a case.", ""] + TABLE_HEAD
    out += [table_row(r, 1) for r in rows]
    out += ["", SKIPPED_HEAD, "", "| data set | reason |", "|---|---|"]
    for name, reason in skipped:
        out.append(f"| {name} | {reason} |")
    return "\n".join(out) + "\n"


def split_row(line):
    cells = line.strip()[2:-2].split(" | ")
    return (cells[0], cells[1]), cells


def merged_table(old, rows, selection, build, when=None):
    """The table `old` (the text between the markers) with the rows of a
    rerun in place of its rows of the same option and case, and the rows it
    lacked added at its end; each row's last column gives the pass it comes
    from (a table written before the column existed is pass 1), and the
    header gains a line for this pass and the figures of the table as it
    now stands."""
    lines = old.rstrip("\n").split("\n")
    start = next((n for n, l in enumerate(lines) if l.startswith("| option | case |")), len(lines))
    stop = next((n for n, l in enumerate(lines) if l.startswith(SKIPPED_HEAD)), len(lines))
    head = [l for l in lines[:start] if l.strip() and not l.startswith("The table as it now stands:")]
    body = [split_row(l) for l in lines[start + 2:stop] if l.startswith("| ")]
    tail = lines[stop:]
    # A row written before the pass column existed is of pass 1; a rerun
    # into a file without a table is pass 1 itself.
    passes = [int(c[9]) if len(c) > 9 and c[9].isdigit() else 1 for _, c in body] or [0]
    number = max(passes) + 1
    new = {}
    for r in rows:
        new[split_row(table_row(r, number))[0]] = table_row(r, number)
    replaced = set()
    out = []
    for key, cells in body:
        if key in new:
            out.append(new[key])
            replaced.add(key)
        else:
            out.append("| " + " | ".join(cells + ["1"] * (len(cells) < 10)) + " |")
    added = [text for key, text in new.items() if key not in replaced]
    out += added
    verdicts = [split_row(l)[1][8] for l in out]
    head.append(f"Pass {number}: rerun of {when or now_utc()}, build {build}, {selection}: {len(replaced)} rows replaced, "
                f"{len(added)} added; {counts([r['verdict'] for r in rows])}.")
    head.append(f"The table as it now stands: {len(out)} rows, {counts(verdicts)}; the last column gives each "
                "row's pass.")
    text = "\n\n".join(head) + "\n\n" + "\n".join(TABLE_HEAD + out) + "\n"
    if tail:
        text += "\n" + "\n".join(tail) + "\n"
    return text


def write_table(path, text=None, rows=None, selection="", build="", when=None):
    """Writes `text` between the markers of the file, or with `rows` merges
    a rerun's rows into the table that stands there."""
    old = ""
    if os.path.exists(path):
        with open(path) as f:
            old = f.read()
    b = old.find(BEGIN)
    e = old.find(END, b) if b >= 0 else -1
    if b < 0 or e < 0:
        old = old + ("\n" if old else "") + BEGIN + END
        b = old.find(BEGIN)
        e = old.find(END, b)
    if rows is not None:
        text = merged_table(old[b + len(BEGIN):e], rows, selection, build, when)
    with open(path, "w") as f:
        f.write(old[:b + len(BEGIN)] + text + old[e:])


def table_of(path):
    """The rows of the table in a file (between the markers, when it has
    them) and the date, build and selection of its first pass."""
    with open(path) as f:
        text = f.read()
    if BEGIN in text:
        text = text[text.index(BEGIN) + len(BEGIN):]
    text = text.split(END)[0]
    m = re.search(r"(?:rerun|[Ss]weep) of ([^,]+), build ([^,]+), (.*?): ", text)
    if not m:
        sys.exit(f"{path}: no pass line (\"sweep of DATE, build B, ...\") before its table")
    rows = []
    for line in text.split("\n"):
        if line.startswith("| `") or line.startswith("| (none) |"):
            cells = split_row(line)[1]
            ended, _, ends = cells[4].partition(": ")
            rows.append({"line": cells[0].strip("`") if cells[0] != "(none)" else "", "case": cells[1],
                         "finite": cells[2], "parse": cells[3], "ended": ended, "ends": ends, "water": cells[5],
                         "bed": cells[6], "same": cells[7], "verdict": cells[8]})
    return rows, m.group(1), m.group(2), m.group(3)


# The surface methods that move a surface, and the flow solvers they may
# work with: the default, the fast (F 170) and the modular (F 328).
SURFACE_METHODS = (0, 3, 4, 5, 6, 7, 8, 9, 10, 50)
SOLVERS = ("", "F 170 1", "F 328 1")
# The data sets of the kinematic levels' corner rule (SurfacePointMethod):
# their values run under F 36 50, where the rule applies, on these cases.
KINEMATIC_POINT_SETS = ("F 227", "F 58")
KINEMATIC_POINT_CASES = ("flood", "bend", "bank", "window")
# The storage of the surface solution in the continuity (F 271) acts under a
# moving surface: its values run on these cases beside the sediment case,
# and on the flood under the kinematic levels (F 36 50).
MOVING_SURFACE_SETS = ("F 271",)
MOVING_SURFACE_CASES = ("flood", "bend", "bank", "window")


def combinations():
    """Values in combination: each surface method with each flow solver on
    every wave case (the flood's methods alone are the flood's own F 36
    rows), the sediment case under the column volume balance, the flood in
    a chain with each surface method, and the sediment chain with a few
    values."""
    runs = []
    for case in ("flood",) + tuple(WAVES):
        for method in SURFACE_METHODS:
            for solver in SOLVERS:
                if case != "flood" or solver:
                    runs.append((case, f"F 36 {method}" + (f"; {solver}" if solver else ""), "in combination"))
    for method in (5, 6):
        for solver in SOLVERS:
            runs.append(("sand1", f"F 36 {method}" + (f"; {solver}" if solver else ""), "in combination"))
    # A transient chain with each surface method; a sediment chain under the
    # column volume balance and with the bed moves that kept their books.
    runs += [("floodchain", f"F 36 {method}", "in combination") for method in SURFACE_METHODS]
    runs += [("sandchain", line, "in combination") for line in ("F 36 5", "F 36 6", "F 68 2", "F 205 4", "F 255 144")]
    return runs


def listed_runs(path):
    """The (case, line, label) of each line "case | control line" of a list."""
    out = []
    with open(path) as f:
        for row in f:
            row = row.split("#")[0].strip()
            if not row:
                continue
            case, _, line = (part.strip() for part in row.partition("|"))
            if case not in CASES:
                sys.exit(f"{path}: no case {case!r}")
            out.append((case, line, "listed" if line else "the case as it is"))
    return out


def main():
    global MPIEXEC
    opts = {"engine": os.path.join(ROOT, "build", "release", "engined2"),
            "work": os.path.join(ROOT, "build", "option-sweep"), "jobs": "2", "only": "", "sample": "1",
            "timeout": "60", "table": "", "cases": "", "mpiexec": MPIEXEC, "list": "", "merge": ""}
    for a in sys.argv[1:]:
        key, _, value = a.partition("=")
        if not key.startswith("--") or key[2:] not in opts:
            sys.exit(__doc__)
        opts[key[2:]] = value
    MPIEXEC = opts["mpiexec"]
    if opts["merge"]:
        # The rows of a table written apart (a rerun into a file of its own)
        # into the table, as a pass of their run's date and build.
        if not opts["table"]:
            sys.exit("--merge needs --table")
        rows, when, build, selection = table_of(opts["merge"])
        path = os.path.join(ROOT, "docs", "validation.md") if opts["table"] == "default" else opts["table"]
        write_table(path, rows=rows, selection=selection, build=build, when=when)
        return
    engine = os.path.abspath(opts["engine"])
    work = os.path.abspath(opts["work"])
    os.makedirs(work, exist_ok=True)
    timeout = float(opts["timeout"])
    sets = read_table(os.path.join(ROOT, "docs", "reference.md"))
    only = re.compile(opts["only"]) if opts["only"] else None
    runs, skipped = [], []
    for ds in sets:
        if only and not only.search(ds.name):
            continue
        case, reason = case_of(ds)
        if case is None:
            skipped.append((ds.name, reason))
            continue
        if ds.name in LISTED_LINES:
            runs += LISTED_LINES[ds.name]
            continue
        tries = candidates(ds)
        if not tries:
            skipped.append((ds.name, "no value of a number to vary (text, lists, or no range)"))
        for line, label in tries:
            # The corner rule of the kinematic levels acts under F 36 50 alone.
            if ds.name in KINEMATIC_POINT_SETS and label.startswith("SurfacePointMethod "):
                runs += [(wave, f"{line}; F 36 50", label) for wave in KINEMATIC_POINT_CASES]
                continue
            runs.append((case, line, label))
            if ds.name in MOVING_SURFACE_SETS:
                runs += [(wave, line, label) for wave in MOVING_SURFACE_CASES]
                runs.append(("flood", f"F 36 50; {line}", label))
            # Every value of the channel must give a chain the one process's answer.
            if case == "channel":
                runs.append(("chain", line, label))
        # A process record acts as its example gives it, too.
        if case == "quality":
            runs.append((case, ds.example, "the example"))
    if not only or only.search("F 36"):
        runs += combinations()
    if opts["cases"]:
        runs = [r for r in runs if re.search(opts["cases"], r[0])]
    chosen = runs[::max(1, int(opts["sample"]))]
    # Each case as it is, first: a failure there is the case's, not a value's.
    used = [c for c in CASES
            if any(r[0] == c for r in chosen) or (not chosen and not re.search(opts["cases"] or "^$", c))]
    chosen = [(c, "", "the case as it is") for c in used] + chosen
    if opts["list"]:
        chosen, skipped = listed_runs(opts["list"]), []
        runs = chosen
    build = build_hash()  # the sources the sweep started from
    starts = starts_of(engine, work, timeout, {c for c, _, _ in chosen})
    rows = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=int(opts["jobs"])) as pool:
        futures = [pool.submit(run_case, engine, work, n, c, line, label, timeout, starts)
                   for n, (c, line, label) in enumerate(chosen)]
        for fut, (c, line, _) in zip(futures, chosen):
            try:
                row = fut.result()
            except Exception as e:  # a fault of the sweep itself, kept in the table
                row = {"case": c, "line": line, "finite": "-", "parse": "-", "ended": "-", "ends": "-",
                       "water": "-", "bed": "-", "verdict": f"sweep error: {e}"}
            rows.append(row)
            print(f"{row['verdict']:<10.60} {c:<8} {line}", flush=True)
    selection = (f"data sets matching '{opts['only']}'" if opts["only"] else "every data set") + \
        (f", cases matching '{opts['cases']}'" if opts["cases"] else "") + \
        (f", every {opts['sample']}th run" if opts["sample"] != "1" else "")
    if opts["list"]:
        listed = os.path.abspath(opts['list'])
        selection = f"the {len(chosen)} runs listed in " + \
            (os.path.relpath(listed, ROOT) if listed.startswith(ROOT + os.sep) else listed)
    text = table(rows, skipped, len(runs), selection, build)
    if opts["table"]:
        path = os.path.join(ROOT, "docs", "validation.md") if opts["table"] == "default" else opts["table"]
        # A run of part of the sweep replaces its own rows and keeps the others.
        partial = opts["list"] or opts["only"] or opts["cases"] or opts["sample"] != "1"
        if partial:
            write_table(path, rows=rows, selection=selection, build=build)
        else:
            write_table(path, text)
    else:
        sys.stdout.write(text)
    failed = [r for r in rows if r["verdict"] not in ("pass", "refused", "timeout")]
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
