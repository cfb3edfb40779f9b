#!/usr/bin/env python3
"""Sediment balances of whole runs of engined2 on a sand channel of its own
(60 m x 6 m, 1 m deep, 6 m3/s carrying 0.0005 of 0.2 mm sand over an
erodible bed, 12 x 3 columns of 4 layers, 10 s steps), read from the logs.

usage: sediment_balance_runs.py SOURCE_DIR ENGINE MPIEXEC CASE [STEPS]

chain    one step in one block, after which every column has a fifth cell:
         each cell moves with its column and the suspended sand is kept;
         then the channel in one block and in three blocks sharing a column at
         each join (MPI block mode), with F 209 so that the erosion gives
         every column a fifth cell after the first step: every step runs,
         the grid changes move no suspended sand, the chain's balance in the
         log closes within 0.1 % of its terms, its bed balance (each column
         once) within 0.1 % of the books, and its outflow is the one-block
         run's within 1 %.
restart  a run continued from its written bed, concentrations and results:
         the balance counts the suspension it starts with (Defect at
         round-off) and the log gives the time the results were written at.
sizes    the channel with a bed of two sizes (0.5 mm and 0.2 mm, fractions
         0.4 and 0.6), 3 steps and then 3 more continued from its written
         files (bedres and con2res renamed, letters R and O, F 306 1), against
         6 steps uninterrupted: the continued steps change the bed and carry
         out what the uninterrupted steps 4 to 6 do. Continued without
         F 306, the N data sets replace the restored bed and the log says so,
         naming F 306 1.
multi    the channel with the bed of two sizes on the multi-neighbour grid
         (F 137 1), 4 steps with the pick-up bed (F 37 2) and 2 with the
         multi-layer bed (F 37 3), and with one size 3 steps with the fixed
         bed concentration (F 37 1): with two sizes the erosion leaves
         columns of different cell counts side by side, and every step's
         balance closes within 1e-4 % of its terms, the bed giving what the
         suspension and the outflow gained (its layers following the bed
         level with one size).
shortened
         a channel of its own (50 m x 12 m, 1.2 m deep, 12 m3/s carrying
         0.0002 of 0.3 mm sand, 10 x 6 columns of 5 layers, nine 10 s steps)
         with F 209 at the starting depth, so that a grid line whose bed
         rises back above its start loses the point the erosion gave it: in
         steps 7 to 9 lines two and three columns upstream of the join and
         then the upstream line of the shared column lose one while their
         columns keep their cells. One block against two blocks joined at
         x = 30 to 35 m: the grid changes move sand within a block (the
         chain's suspension is restored as a whole), the chain's balance
         closes to the join iterations' tolerance, and the chain carries out,
         holds and takes from the bed what one block does.
slide    a surveyed reach of its own (60 m x 12 m, 1.2 m deep, 14.4 m3/s, a
         bed of two sizes, 12 x 6 columns of 4 layers, four 10 s steps) with
         the sand slide of five sweeps (F 56 5 0.1), in one block and in two
         blocks sharing column 7: the slide moves sand across the join, and
         the chain keeps every size (Defect within 1e-4 kg), its grid's bed
         agrees with its layers, and each size's bed change is the one
         block's.
layers   the sand channel at 60 m x 6 m, 24 x 3 columns, with a bed of two
         sizes in a stack of layers (F 37 3), STEPS steps (5 by default; over 20
         the top layers keep their fractions smooth), in one block and in
         two blocks sharing column 13: both copies of the shared column hold
         the same bed layers and the same suspended sand of each size, and
         every column's layers (thicknesses and fractions) are the one
         block's within 1e-5.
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
# (x0, length, columns): columns 1-5, 5-9 and 9-12 of 5 m.
PARTS = [(0.0, 25.0, 5), (20.0, 25.0, 5), (40.0, 20.0, 4)]
OPTIONS = ["S 1 0.0002 0.025", "F 37 2", "M 1 1 0.0005", "F 41 1", "F 33 10 100", "F 4 0 100 0",
           "K 4 1 1 1 200 1 1", "F 168 3", "K 5 0 0 0 10 0 0", "F 1 E"]


def make(source, directory, length, columns, extra, x0=0.0, name="unstruc"):
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), f"--x0={x0}",
                    f"--name={name}", directory, str(length), "6", "1", str(columns), "3", "4", "6"] + OPTIONS + extra,
                   check=True, stdout=subprocess.DEVNULL)


def run(command, directory):
    result = subprocess.run(command, cwd=directory, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            timeout=TIME_LIMIT)
    return result.returncode


def read(path):
    with open(path) as f:
        return f.read()


def numbers(line):
    return [float(v) for v in line.split()]


def last_table_row(log):
    """The last size-1 row of the continuity table: size, Inflow, Outflow,
    Suspension1, Suspension2, BedLayerCh, Bedchange, Defect, ..."""
    rows = re.findall(r"^Size  Inflow.*\n(.*)$", log, re.M)
    return numbers(rows[-1])


def terms(row):
    return abs(row[1]) + abs(row[2]) + abs(row[4]) + abs(row[5])


def first_step(source, engine, work):
    """One step in one block: the grid grows from 4 to 5 cells per column at
    the end of it, and every new column carries its flow and its sand."""
    case = os.path.join(work, "first")
    make(source, case, 60, 12, ["K 1 1", "F 209 1", "F 2 US"])
    check(run([engine], case) == 1, "one step ends normally", "", "status 1")
    log = read(os.path.join(case, "rezizo.mpi1"))
    moved = abs(float(re.search(r"^Susp. volume change defect: (\S+) kg", log, re.M).group(1)))
    check(moved < 1e-6, "first step: suspended sand the grid change moved (kg)", moved, 1e-6)
    u = {}
    for line in open(os.path.join(case, "result")):
        if line.startswith("C "):
            p = line.split()
            u[int(p[1])] = float(p[2])
    check(len(u) == 180, "first step: cells after the grid change", len(u), 180)
    # The cells of a column are numbered upwards, 5 to a column; a cell left
    # without its column's values would stand still.
    lowest = min(u[5 * k + m] / (sum(u[5 * k + n] for n in range(1, 6)) / 5) for k in range(36) for m in range(1, 6))
    check(lowest > 0.8, "first step: slowest cell's u against its column's mean", lowest, 0.8)


def chain(source, engine, mpiexec, work):
    first_step(source, engine, work)
    steps = ["K 1 6", "F 209 1", "F 308 1", "F 2 US"]
    one = os.path.join(work, "one")
    make(source, one, 60, 12, steps, name="unstruc.mpi1")
    check(run([engine], one) == 1, "one block ends normally", "", "status 1")
    three = os.path.join(work, "three")
    for block, (x0, length, columns) in enumerate(PARTS, 1):
        make(source, three, length, columns, steps, x0=x0, name=f"unstruc.mpi{block}")
    check(run([mpiexec, "-n", "3", engine], three) == 1, "three blocks end normally", "", "status 1")

    single = read(os.path.join(one, "rezizo.mpi1"))
    outflow_one = last_table_row(single)[2]
    for name, log in [("one block", single)] + [
            (f"block {p}", read(os.path.join(three, f"rezizo.mpi{p}"))) for p in (1, 2, 3)]:
        cells = [int(v) for v in re.findall(r"^Grid size: Cells: (\d+)", log, re.M)]
        check(len(cells) == 1 and cells[0] % 5 == 0 and "diverg" not in log.lower(),
              f"{name}: every step ran and every column holds 5 cells", cells, "5 per column")
        moved = max(abs(float(v)) for v in re.findall(r"^Susp. volume change defect: (\S+) kg", log, re.M))
        check(moved < 1e-6, f"{name}: suspended sand the grid changes moved (kg)", moved, 1e-6)
    row = last_table_row(single)
    check(abs(row[7]) < 1e-6 * terms(row), "one block: Defect (kg)", row[7], "1e-6 of the terms")

    log = read(os.path.join(three, "rezizo.mpi1"))
    table = re.search(r"^Continuity of the chain of 3 processes.*\n.*\n(.*)$", log, re.M)
    check(table is not None, "block 1 logs the chain's balance", "", "present")
    if table is None:
        return
    size, inflow, outflow, start, suspension, bed, defect, percent = numbers(table.group(1))
    check(abs(percent) < 0.1, "chain: Defect in % of the terms", percent, 0.1)
    # A block's table lacks what crosses its downstream join: where the
    # chain's balance closes no block warns of lost sand.
    warned = [p for p in (1, 2, 3) if "the sand is not conserved" in read(os.path.join(three, f"rezizo.mpi{p}"))]
    check(not warned, "chain: blocks that warn of lost sand", warned, "none")
    check(abs(inflow - row[1]) < 1e-6 * row[1], "chain: inflow (kg) against one block", inflow, row[1])
    check(abs(outflow - outflow_one) < 0.01 * outflow_one, "chain: outflow (kg) against one block", outflow,
          f"{outflow_one} within 1 %")
    # The chain's bed balance counts each column once: it holds, and no
    # block warns of its own balance, which counts its shared columns.
    bed = re.search(r"^Bed balance of the chain \(each column once\): grid (\S+) m3, books (\S+) m3", log, re.M)
    check(bed is not None and abs(float(bed.group(1)) - float(bed.group(2))) <= 1e-3 * abs(float(bed.group(2))),
          "chain: the grid's bed against the books (m3)", bed.groups() if bed else None, "0.1 %")
    warned = sum(read(os.path.join(three, f"rezizo.mpi{p}")).count("Warning: the grid's bed parts") for p in (1, 2, 3))
    check(warned == 0, "chain: warnings of a block's own bed balance", warned, 0)


def restart(source, engine, work):
    case = os.path.join(work, "restart")
    make(source, case, 60, 12, ["K 1 4", "F 2 US"])
    check(run([engine], case) == 1, "first run ends normally", "", "status 1")
    os.replace(os.path.join(case, "bedres.t"), os.path.join(case, "bedres"))
    os.replace(os.path.join(case, "con2res.new"), os.path.join(case, "con2res"))
    os.remove(os.path.join(case, "rezizo.mpi1"))
    control = read(os.path.join(case, "control")).replace("F 2 US", "F 2 UROS")
    with open(os.path.join(case, "control"), "w") as f:
        f.write(control)
    check(run([engine], case) == 1, "continued run ends normally", "", "status 1")
    log = read(os.path.join(case, "rezizo.mpi1"))
    start = re.search(r"^Suspension at the start of the run: (\S+) kg", log, re.M)
    check(start is not None and float(start.group(1)) > 100, "suspension at the start (kg)",
          start and start.group(1), "> 100")
    row = last_table_row(log)
    check(abs(row[7]) < 1e-6 * terms(row), "continued run: Defect (kg)", row[7], "1e-6 of the terms")
    check(re.search(r"^The results read were written at 40\.000000 seconds", log, re.M) is not None,
          "the log gives the time of the results read", "", "40 s")
    # It goes on from there: 4 more steps of 10 s end at 80 s, as the
    # uninterrupted run would (its clock started again from 0 and ended at 40).
    written = read(os.path.join(case, "result")).split("\n", 1)[0].strip()
    check(written == "80.000000 seconds", "the continued run's results are written at", written, "80 s")


def two_sizes(source, directory, steps, letters, extra=()):
    make(source, directory, 60, 12, [f"K 1 {steps}", f"F 2 {letters}"] + list(extra))
    path = os.path.join(directory, "control")
    control = re.sub(r"^(G 1 .*) 1$", r"\1 2", read(path), flags=re.M)
    for one, two in (("N 0 1 1\n", "N 0 1 0.4\nN 0 2 0.6\n"), ("S 1 0.0002 0.025", "S 1 0.0005 0.06\nS 2 0.0002 0.025"),
                     ("M 1 1 0.0005", "M 1 1 0.0001\nM 1 2 0.0002")):
        control = control.replace(one, two)
    with open(path, "w") as f:
        f.write(control)


def step_totals(log):
    """The bed change and the outflow (kg) since the start of the run, after
    every step."""
    return [(float(b), float(o)) for b, o in
            re.findall(r"^Continuity: Bedchange (\S+) kg, Inflow \S+ kg, Outflow (\S+) kg", log, re.M)]


def continued_sizes(source, engine, work):
    whole = os.path.join(work, "whole")
    two_sizes(source, whole, 6, "US")
    check(run([engine], whole) == 1, "uninterrupted run ends normally", "", "status 1")
    full = step_totals(read(os.path.join(whole, "rezizo.mpi1")))
    first = os.path.join(work, "first")
    two_sizes(source, first, 3, "US")
    check(run([engine], first) == 1, "first part ends normally", "", "status 1")
    for case, extra in (("continued", ["F 306 1"]), ("replaced", [])):
        directory = os.path.join(work, case)
        two_sizes(source, directory, 3, "UROS", extra)
        for name in ("unstruc", "result"):
            shutil.copy(os.path.join(first, name), directory)
        shutil.copy(os.path.join(first, "bedres.t"), os.path.join(directory, "bedres"))
        shutil.copy(os.path.join(first, "con2res.new"), os.path.join(directory, "con2res"))
        check(run([engine], directory) == 1, f"{case} run ends normally", "", "status 1")
    log = read(os.path.join(work, "continued", "rezizo.mpi1"))
    part = step_totals(log)
    check(len(full) >= 6 and len(part) >= 3, "steps of both runs", (len(full), len(part)), "6 and 3")
    if checks.failures:
        return
    for k in range(3):
        bed = full[k + 3][0] - full[k + 2][0]
        out = full[k + 3][1] - full[2][1]
        check(abs(part[k][0] - (part[k - 1][0] if k else 0) - bed) <= 1e-5 * abs(bed),
              f"continued step {k + 1}: bed change against uninterrupted step {k + 4} (kg)",
              part[k][0] - (part[k - 1][0] if k else 0), f"{bed} within 1e-5")
        check(abs(part[k][1] - out) <= 1e-5 * abs(out), f"continued: outflow to step {k + 1} (kg)", part[k][1],
              f"{out} within 1e-5")
    check("F 306" not in log, "the continued run's log has no warning", "", "no F 306 line")
    replaced = read(os.path.join(work, "replaced", "rezizo.mpi1"))
    check(re.search(r"^Warning: the bed layers read from the bedres file are replaced .*Give F 306 1", replaced, re.M)
          is not None, "continued without F 306: the log says the N data sets replace the bed", "", "F 306 1 named")


def table_rows(log, sizes):
    """Every step's rows of the continuity table, sizes 1..sizes each."""
    rows = []
    for block in re.split(r"^Size  Inflow.*$", log, flags=re.M)[1:]:
        rows.append([numbers(line) for line in block.splitlines() if re.match(r"^\s+\d+\s", line)][:sizes])
    return rows


def multi_neighbour(source, engine, work):
    for bed, steps, sizes in (("F 37 2", 4, 2), ("F 37 3", 2, 2), ("F 37 1", 3, 1)):
        case = os.path.join(work, bed.replace(" ", ""))
        if sizes == 2:
            two_sizes(source, case, steps, "US", ["F 137 1"])
        else:
            make(source, case, 60, 12, [f"K 1 {steps}", "F 2 US", "F 137 1"])
        path = os.path.join(case, "control")
        control = read(path).replace("F 37 2", bed)
        with open(path, "w") as f:
            f.write(control)
        check(run([engine], case) == 1, f"{bed}: the run ends normally", "", "status 1")
        log = read(os.path.join(case, "rezizo.mpi1"))
        cells = [int(v) for v in re.findall(r"^Grid size: Cells: (\d+)", log, re.M)]
        if sizes == 2:
            check(len(cells) == 1 and cells[0] % 36 != 0, f"{bed}: the 36 columns end with different cell counts",
                  cells, "not a multiple of 36")
        rows = table_rows(log, sizes)
        check(len(rows) == steps, f"{bed}: steps with a continuity table", len(rows), steps)
        worst = max((abs(row[9]) for step in rows for row in step), default=float("inf"))
        check(worst < 1e-4, f"{bed}: largest Defect of a size in % of its terms", worst, 1e-4)
        bed_change = sum(row[5] for row in rows[-1]) if rows else 0
        check(bed_change < 0, f"{bed}: the bed gives the sand (bed-layer change, kg)", bed_change, "< 0")


def make_sand(source, directory, x0, columns, name):
    options = ["S 1 0.0003 0.04", "F 37 2", "M 1 1 0.0002", "F 41 1", "F 33 10 200", "K 4 1 1 1 200 1 1", "F 1 E",
               "F 308 1", "F 209 1.2", "K 1 9", "F 2 US"]
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), "--flat", f"--x0={x0}",
                    f"--name={name}", directory, str(5 * columns), "12", "1.2", str(columns), "6", "5", "12"] + options,
                   check=True, stdout=subprocess.DEVNULL)


def chain_table(log):
    """Size, Inflow, Outflow, SuspStart, Suspension, BedLayerCh, Defect, Def,PST
    of the chain's balance, or None."""
    table = re.search(r"^Continuity of the chain of \d+ processes.*\n.*\n(.*)$", log, re.M)
    return numbers(table.group(1)) if table else None


def shortened(source, engine, mpiexec, work):
    one = os.path.join(work, "one")
    make_sand(source, one, 0, 10, "unstruc.mpi1")
    check(run([engine], one) == 1, "one block ends normally", "", "status 1")
    two = os.path.join(work, "two")
    # The larger block last: the control file takes its G 1.
    make_sand(source, two, 30, 4, "unstruc.mpi2")
    make_sand(source, two, 0, 7, "unstruc.mpi1")
    check(run([mpiexec, "-n", "2", engine], two) == 1, "two blocks end normally", "", "status 1")

    single = last_table_row(read(os.path.join(one, "rezizo.mpi1")))
    logs = [read(os.path.join(two, f"rezizo.mpi{p}")) for p in (1, 2)]
    moved = max(abs(float(v)) for log in logs for v in re.findall(r"^Susp. volume change defect: (\S+) \(kg\)", log, re.M))
    check(moved > 0.1, "the grid changes moved sand within a block (kg)", moved, "> 0.1")
    table = chain_table(logs[0])
    check(table is not None, "block 1 logs the chain's balance", "", "present")
    if table is None:
        return
    size, inflow, outflow, start, suspension, bed, defect, percent = table
    check(abs(percent) < 1e-4, "chain: Defect in % of the terms", percent, 1e-4)
    check(abs(outflow - single[2]) < 5e-4 * single[2], "chain: outflow (kg) against one block", outflow,
          f"{single[2]} within 0.05 %")
    check(abs(suspension - single[4]) < 2e-3 * single[4], "chain: suspension (kg) against one block", suspension,
          f"{single[4]} within 0.2 %")
    check(abs(bed - single[5]) < 1e-3 * abs(single[5]), "chain: bed-layer change (kg) against one block", bed,
          f"{single[5]} within 0.1 %")
    apart = re.search(r"^Shared columns: their two copies differ by at most (\S+) of the largest concentration", logs[0],
                      re.M)
    check(apart is not None and float(apart.group(1)) < 3e-3, "chain: the copies of the shared column apart by",
          apart and apart.group(1), "3e-3 of the largest concentration")


def make_slide_reach(source, directory, x0, columns, name):
    options = ["S 1 0.0005 0.06", "S 2 0.0002 0.025", "F 37 2", "M 1 1 0.0001", "M 1 2 0.0002", "F 41 1",
               "F 33 10 100", "F 4 0 100 0", "K 4 1 1 1 200 1 1", "F 1 E", "F 56 5 0.1", "F 308 1", "K 1 4", "F 2 US"]
    subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), "--survey=0.6", "--sizes=2",
                    f"--x0={x0}", f"--name={name}", directory, str(5 * columns), "12", "1.2", str(columns), "6", "4",
                    "14.4"] + options, check=True, stdout=subprocess.DEVNULL)


def chain_rows(log):
    """The rows of the chain's balance, one per size."""
    block = re.search(r"^Continuity of the chain of \d+ processes.*\n.*\n((?:\s+\d+\s.*\n)+)", log, re.M)
    return [numbers(line) for line in block.group(1).splitlines() if line.strip()] if block else []


def slide(source, engine, mpiexec, work):
    one = os.path.join(work, "one")
    make_slide_reach(source, one, 0, 12, "unstruc.mpi1")
    check(run([engine], one) == 1, "one block ends normally", "", "status 1")
    two = os.path.join(work, "two")
    make_slide_reach(source, two, 30, 6, "unstruc.mpi2")
    make_slide_reach(source, two, 0, 7, "unstruc.mpi1")
    check(run([mpiexec, "-n", "2", engine], two) == 1, "two blocks end normally", "", "status 1")
    single = table_rows(read(os.path.join(one, "rezizo.mpi1")), 2)[-1]
    log = read(os.path.join(two, "rezizo.mpi1"))
    rows = chain_rows(log)
    check(len(rows) == 2, "block 1 logs the chain's balance of both sizes", len(rows), 2)
    for row, alone in zip(rows, single):
        size, bed, defect = int(row[0]), row[5], row[6]
        check(abs(defect) < 1e-4, f"chain: Defect of size {size} (kg)", defect, 1e-4)
        check(abs(bed - alone[5]) < 1e-4 * abs(alone[5]), f"chain: bed-layer change of size {size} against one block",
              bed, f"{alone[5]} within 0.01 %")
    bed = re.search(r"^Bed balance of the chain \(each column once\): grid (\S+) m3, books (\S+) m3", log, re.M)
    check(bed is not None and abs(float(bed.group(1)) - float(bed.group(2))) < 1e-6 * abs(float(bed.group(2))),
          "chain: the grid's bed against the layers (m3)", bed.groups() if bed else None, "1e-6 apart")


def bed_layers(path, first):
    """(global column i, j) -> the layer values of each bed cell of a
    bedres file of the sand channel (3 columns across, 4 layers), its first
    column numbered `first`."""
    lines = read(path).splitlines()
    cells = int(lines[1].split()[7])
    per_row = cells // 3
    layers = {}
    for line in lines[2:]:
        v = line.split()
        if len(v) < 11 or not v[0].isdigit() or not v[1].isdigit():
            continue
        c = int(v[1])
        if c > 0:
            layers[(first + (c - 1) % per_row // 4, (c - 1) // per_row + 1)] = [float(x) for x in v[5:]]
    return layers


def stacked_layers(source, engine, mpiexec, work, steps):
    scratch = os.path.join(work, "scratch")
    two_sizes(source, scratch, steps, "US", ["F 308 1"])
    control = read(os.path.join(scratch, "control")).replace("F 37 2", "F 37 3")
    control = re.sub(r"^G 1 \S+", "G 1 27", control, count=1, flags=re.M)  # room for the 24 columns

    def part(directory, x0, columns, name):
        subprocess.run([sys.executable, os.path.join(source, "scripts", "make-channel.py"), f"--x0={x0}",
                        f"--name={name}", directory, str(2.5 * columns), "6", "1", str(columns), "3", "4", "6"],
                       check=True, stdout=subprocess.DEVNULL)
        with open(os.path.join(directory, "control"), "w") as f:
            f.write(control)

    one, two = os.path.join(work, "one"), os.path.join(work, "two")
    part(one, 0, 24, "unstruc.mpi1")
    part(two, 30, 12, "unstruc.mpi2")
    part(two, 0, 13, "unstruc.mpi1")
    check(run([engine], one) == 1, "one block ends normally", "", "status 1")
    check(run([mpiexec, "-n", "2", engine], two) == 1, "two blocks end normally", "", "status 1")
    if checks.failures:
        return
    single = bed_layers(os.path.join(one, "bedres.mpi1.t"), 1)
    # The flow and the bed change vary smoothly along the channel, and so do
    # the top layer's fractions (its coarse fraction is the second value).
    jump = max(abs(single[(i + 1, j)][1] - single[(i, j)][1]) for i in range(1, 24) for j in (1, 2, 3))
    check(jump <= 0.1, "one block: the top layer's coarse fraction from column to column changes by", jump, 0.1)
    upstream = bed_layers(os.path.join(two, "bedres.mpi1.t"), 1)
    downstream = bed_layers(os.path.join(two, "bedres.mpi2.t"), 13)
    apart = max(abs(a - b) for j in (1, 2, 3) for a, b in zip(upstream[(13, j)], downstream[(13, j)]))
    check(apart <= 1e-6, "the two copies of the shared column's bed layers apart by", apart, 1e-6)
    suspended = re.search(r"^Shared columns: their two copies differ by at most (\S+) of the largest concentration",
                          read(os.path.join(two, "rezizo.mpi1")), re.M)
    check(suspended is not None and float(suspended.group(1)) < 1e-7,
          "the two copies of the shared column's suspended sand apart by", suspended and suspended.group(1),
          "1e-7 of the largest concentration")
    worst = max(abs(a - b) for copy in (upstream, downstream) for key, values in copy.items()
                for a, b in zip(values, single[key]))
    check(len(upstream) + len(downstream) == 75 and worst <= 1e-5, "every column's bed layers against one block",
          f"{worst:.1e} over {len(upstream) + len(downstream)} bed cells", "1e-5 over 75")


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    source, engine, mpiexec, case = sys.argv[1:5]
    work = tempfile.mkdtemp(prefix=f"sediment-balance-{case}-", dir=os.getcwd())
    try:
        if case == "chain":
            chain(source, engine, mpiexec, work)
        elif case == "restart":
            restart(source, engine, work)
        elif case == "sizes":
            continued_sizes(source, engine, work)
        elif case == "multi":
            multi_neighbour(source, engine, work)
        elif case == "shortened":
            shortened(source, engine, mpiexec, work)
        elif case == "layers":
            stacked_layers(source, engine, mpiexec, work, int(sys.argv[5]) if len(sys.argv) > 5 else 5)
        elif case == "slide":
            slide(source, engine, mpiexec, work)
        else:
            sys.exit(__doc__)
    finally:
        if checks.failures == 0:
            shutil.rmtree(work, ignore_errors=True)
    sys.exit(checks.status())


if __name__ == "__main__":
    main()
