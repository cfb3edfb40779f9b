"""The sweep's cases: their geometry, control lines and time series, and
the building of a case's folder with a varied line put in."""

import os
import shutil
import subprocess
import sys

from bed_balance_runs import two_sizes_control

from . import ROOT


MAKE = os.path.join(ROOT, "scripts", "make-channel.py")


# The channel: 100 m x 20 m, 1.5 m deep, 30 m3/s, Strickler's M of W 1.
CHANNEL_GEOMETRY = ["100", "20", "1.5", "20", "4", "4", "30"]
CHANNEL_Q, CHANNEL_WIDTH, CHANNEL_DEPTH, CHANNEL_STRICKLER = 30.0, 20.0, 1.5, 35.0
# The surface slope the channel's pressure shows against Manning-Strickler's
# friction slope at its depth (less a wind's): the model's log law at the
# bed and walls and Strickler's power law agree to some 15 % in slope here
# (5 % in the normal depth); the limit is 25 % of the friction slope.
CHANNEL_SLOPE_LIMIT = 0.25
RECOMMENDED = ["W 1 35 1 1", "K 1 2000 50000", "F 168 3", "K 5 0 0 0 10 0 0", "K 4 1 1 1 2 1 1",
               "K 3 0.9 0.9 0.9 1 0.9 0.9", "F 171 1", "G 18 0 0 0 0 0.0015 0.0002", "F 329 1 1 0 0 1 1 1",
               "F 2 UWM"]


FLOOD_STEPS, FLOOD_DT = 20, 1.0


FLOOD = ["F 2 URWM", "F 33 1 20", f"K 1 {FLOOD_STEPS} 50000", "K 4 1 1 1 50 1 1", "F 105 1", "F 36 5",
         "F 329 1 1 0 0 1 1 1"]


SAND = ["S 1 0.0003 0.04", "F 37 2", "M 1 1 0.0005", "F 41 1", "F 33 10 100", "F 4 0 100 0",
        "K 4 1 1 1 200 1 1", "F 168 3", "K 5 0 0 0 10 0 0", "F 1 E", "F 2 US", "F 329 1 1 0 0 1 1 1"]


SAND_STEPS = 3
# The sand entering (6 m3/s at each M 1 concentration of the sand's density)
# less what left and what stays in suspension, against the bed's change
# measured from the grid: within 0.1 % of the largest of them plus 0.01 kg.
SAND_Q, SAND_LIMIT = 6.0, 1e-3


SAND_COLUMN_AREA = 5.0 * 2.0


# A uniform reach for the sand's reference concentration: 100 m x 30 m x
# 1 m, 20 x 5 columns of 6 layers, 30 m3/s of clean water over a bed of
# 0.3 mm sand (roughness 0.01 m, the critical Shields parameter fixed at
# 0.05, an active layer of 0.2 m so that pick-up is not limited), 3 steps of
# 10 s. Its bottom cells in the middle of the reach hold van Rijn's
# reference concentration at their centres for the bed shear of the log
# law that carries 1 m/s at its depth.
REACH_GEOMETRY = ["100", "30", "1", "20", "5", "6", "30"]
REACH_Q, REACH_WIDTH, REACH_COLUMN_AREA = 30.0, 30.0, 5.0 * 6.0
REACH = ["S 1 0.0003 0.04", "F 11 2.65 0.05", "F 16 0.01", "F 37 2", "M 1 1 0", "F 41 1", "F 106 0.2",
         "F 33 10 100", "F 4 0 100 0", "K 4 1 1 1 200 1 1", "F 168 3", "K 5 0 0 0 10 0 0", "F 2 US",
         "F 329 1 1 0 0 1 1 1", "K 1 3"]
# The bottom cells' concentration against the reference: the flow still
# develops along the middle of the reach (its bed shear rises 7 % there),
# 1.5 times that in the concentration.
REACH_LIMIT = 0.2


# The channel's chain writes its grids (letter H), so that a value that builds
# other cells (F 87, F 137, G 13) is compared cell by cell at their places.
CHAIN = ["K 1 600 50000", "K 4 1 1 1 200 1 1", "F 2 UWMH", "F 308 1"]


# The whole channel, and its two parts sharing column 6 (x from 10 to 12 m).
CHAIN_ONE = [(["--x0=0", "--name=unstruc.mpi1"], ["20", "3", "1", "10", "3", "4", "0.5"])]


CHAIN_TWO = [(["--x0=0", "--name=unstruc.mpi1"], ["12", "3", "1", "6", "3", "4", "0.5"]),
             (["--x0=10", "--name=unstruc.mpi2"], ["10", "3", "1", "5", "3", "4", "0.5"])]


# The chain's velocities against one process's, of the largest speed: the
# steady chain agrees to round-off (99 % of its rows within 1.6e-5); the
# surface methods on it (F 36) and the pressure schemes that pass over low
# faces (F 114) part by up to 6e-5, and the flood's chain, compared by
# column, by up to 3e-6.
CHAIN_LIMIT = 2e-5
CHAIN_LIMIT_WIDE, CHAIN_WIDE_SETS = 1e-4, ("F 36", "F 114")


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


# The flood's water: the cells' gain against the groups' net inflow (the
# column balance keeps it to some 1e-4 of the gain).
FLOOD_WATER_LIMIT = 0.002
# The flood's wave: a rise of 5 m3/s entering 10 m3/s in 10 m x 1 m.
FLOOD_RISE, FLOOD_FLOW, FLOOD_WIDTH, FLOOD_DEPTH = 5.0, 10.0, 10.0, 1.0
# The level of the reach behind the wave's front against the long wave's
# rise, and the water gained beyond 1.5 times the front's travel.
FLOOD_LEVEL_LIMIT, FLOOD_BEYOND_LIMIT = 0.10, 0.05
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


# The water-quality case's components in the chain's channel, from rest,
# its grids and components written (letters H and E): in one process and
# in two sharing column 6.
QUALITY_CHAIN = [line.replace("F 2 URWME", "F 2 UWMEH") for line in QUALITY] + ["F 308 1", "K 4 1 1 1 200 1 1"]
CHAINS = ("chain", "floodchain", "sandchain", "qualitychain")
CASES = ("channel", "chain", "flood", "floodchain", "sand1", "sand2", "sandchain", "reach", "quality",
         "qualitychain", "block", "slope") + tuple(WAVES)


CONTINUED_LIMIT, CONTINUED_WATER = 1e-5, 1e-6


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
    if case in CHAINS:
        flood = case == "floodchain"
        lines = (["F 2 UWM", "K 1 5000", "F 329 1 1 0 0 1 1 1", "F 308 1"] if steps == 0 else
                 [entry.replace("F 2 URWM", "F 2 URWMH") for entry in FLOOD] + ["F 308 1", "F 94 0.001 0.01"]) \
            if flood else {"sandchain": SAND + [f"K 1 {SAND_STEPS}", "F 308 1"], "chain": CHAIN,
                           "qualitychain": QUALITY_CHAIN}[case]
        one_parts, two_parts = {"chain": (CHAIN_ONE, CHAIN_TWO), "floodchain": (FLOOD_ONE, FLOOD_TWO),
                                "sandchain": (SAND_ONE, SAND_TWO), "qualitychain": (CHAIN_ONE, CHAIN_TWO)}[case]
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
        make_channel(directory, [], CHANNEL_GEOMETRY, RECOMMENDED)
    elif case == "flood":
        make_channel(directory, ["--flat"], FLOOD_GEOMETRY, FLOOD)
        printf = "N 0 1 15 10 0 0 0 0 0 0 0\nN 100000 1 15 10 0 0 0 0 0 0 0\n"
        with open(os.path.join(directory, "timei"), "w") as f:
            f.write(printf)
    elif case == "quality":
        make_channel(directory, ["--flat"], QUALITY_GEOMETRY, QUALITY)
    elif case == "reach":
        make_channel(directory, ["--flat"], REACH_GEOMETRY, REACH)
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
