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
  qualitychain the quality case's components in the chain's channel from
            rest, in one process and in two sharing column 6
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
own on the slope and in the channel's flow. F 73 runs on the channel under
a wind (F 52 40 1 0), F 278 on the flood under F 36 7, F 110 on the sand
case under F 60 1, F 36 on the flood, G 41 on the quality case; the quality
chain also under a wind.
A field of a data set of several takes the values its words name, as a
data set of one field does.

and the invariants, each measured from the written files:

  finite    no "nan" or "inf" in any text file the run wrote (a binary
            file, resultb, is not scanned)
  parse     result, ParaView3U.vtk, ParaView2.vtk and koordina (when
            written) parse, and ParaView3U.vtk holds as many cells as result
  ends      a normal end (see Verdicts below), which either says
            "converged" with every discharge group (the log's group lines)
            carrying its F 237 discharge within 1 % and the last residuals
            below the limit the log names, or says why it did not converge
  water     (flood) the cells' volume of ParaView3U.vtk gained from the
            steady start against the groups' net inflow, 5 m3/s times the
            time between the two result files (within 0.2 %)
  wave      (flood) the long wave of the 5 m3/s rise: the columns within
            half the front's travel ((u + sqrt(g h)) t) stand
            rise / (B (u + sqrt(g h))) higher (within 10 %), at most 5 % of
            the water gained beyond 1.5 times the front's travel
  levels    (channel, converged) the surface slope of the top cells'
            pressure against Manning-Strickler's friction slope less a
            wind's stress over rho g h (within 25 % of the friction slope)
  sand      (sand) the sand entering (6 m3/s at the M 1 concentrations)
            less what left and what stays suspended (the log's last table)
            against the bed's gain from the grid (within 0.1 % + 0.01 kg)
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
            and (qualitychain) every component of compres against the one
            process's at the same place (1e-4 of its largest),
            when the one process converged (floodchain and sandchain: after
            their steps; floodchain, whose columns may change their cell
            counts, by column: every grid line's level within 1e-4 of the
            greatest depth, every column's depth-averaged velocity and the
            cells of the columns of equal counts within 1e-4 of the largest
            speed), and (sandchain) the bed levels of each process's
            bedres file against the one process's (1e-3 of the largest
            change plus 1e-6 m),
            or the chain ending as the one process does, its own end held
            to the verdicts below; (flood) the run
            continued: 10 steps written with their grid (letters M and H)
            and 10 more from them (letters U, R) against the 20 steps at
            once, every cell value of result within 1e-5 of its field's
            largest and the water of ParaView3U.vtk within 1e-6; (quality)
            the same split, 10 steps written with the components and the
            grid (letters E and H) and 10 more that read them (letters U
            and O), every cell value of
            result and every concentration of compres within 1e-5 of its
            field's largest

Verdicts: a normal end is held to the invariants; a refusal at reading (a
documented negative status before the log shows any computation, standard
error naming the varied data set and saying why) is listed as refused with
its reason; a death by signal, a stop during the run, the water account's
"water not kept", a hang past --timeout, a stop at reading that names no
data set and an undocumented status fail. A data set that has no case here is listed with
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

A row that ends without converging where its case as it is converges
fails, unless its data set's entry speaks of convergence.

A row that passes having written every file (but its logs) byte for byte as
its case as it is, is listed "no effect", with the reason: its data set is
documented as read by no computation, or the value does not act on that
case (an option placed where it cannot act, or a fault).
"""
import concurrent.futures
import os
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from optionsweep import ROOT, running  # noqa: E402
from optionsweep.cases import CASES, LISTED_LINES, bank_ground  # noqa: E402,F401 (bank_ground: the bank test's ground)
from optionsweep.running import run_case, starts_of  # noqa: E402
from optionsweep.table import BEGIN, END, SKIPPED_HEAD, build_hash, table, table_of, write_table  # noqa: E402,F401
from optionsweep.values import (KINEMATIC_POINT_CASES, KINEMATIC_POINT_SETS, MOVING_SURFACE_CASES,  # noqa: E402
                                MOVING_SURFACE_SETS, candidates, case_of, combinations, listed_runs, read_table,
                                with_companion)


def main():
    opts = {"engine": os.path.join(ROOT, "build", "release", "engined2"),
            "work": os.path.join(ROOT, "build", "option-sweep"), "jobs": "2", "only": "", "sample": "1",
            "timeout": "60", "table": "", "cases": "", "mpiexec": running.MPIEXEC, "list": "", "merge": ""}
    for a in sys.argv[1:]:
        key, _, value = a.partition("=")
        if not key.startswith("--") or key[2:] not in opts:
            sys.exit(__doc__)
        opts[key[2:]] = value
    running.MPIEXEC = opts["mpiexec"]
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
            line = with_companion(ds, line)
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
    # A value that passed with its case's bytes did nothing there.
    unread = {ds.name for ds in sets if "No computation reads it" in ds.what or "no computation reads it" in ds.what
              or "Read and not used" in ds.what}
    running.mark_no_effect(rows, lambda line: all(" ".join(p.split()[:2]) in unread for p in line.split("; ")))
    # A value whose entry does not speak of convergence must converge where
    # its case does.
    speaks = {ds.name for ds in sets if "converg" in ds.what.lower()}
    running.mark_unconverged(rows, lambda line: any(" ".join(p.split()[:2]) in speaks for p in line.split("; ")))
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
    failed = [r for r in rows if r["verdict"] not in ("pass", "refused", "no effect")]
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
