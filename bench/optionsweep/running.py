"""Running a row: the engine in a case's folder (one process or a chain of
two), the starts the transient cases share, the continued runs, and the
row's figures and verdict."""

import hashlib
import math
import os
import re
import shutil
import subprocess
import sys

from bed_balance_runs import bed_points

from . import ROOT, compare_split
from .cases import (CHAINS, CHAIN_LIMIT, CHAIN_LIMIT_WIDE, CHAIN_WIDE_SETS, CONTINUED_LIMIT, CONTINUED_WATER,
                    FLOOD_STEPS, FLOOD_WATER_LIMIT, QUALITY_GEOMETRY, QUALITY_STEPS, RECOMMENDED, SAND_STEPS, WAVES,
                    make_channel, prepare, replace_lines)
from .files import (cell_values, compres_values, largest_field_difference, largest_field_difference_of,
                    largest_step_residual, nonfinite_files, read_koordina, read_log, read_result, read_vtk, vtk_volume)
from .references import (bed_density, booked_bed_volume, chain_bed, chain_components, channel_levels, elastic_block, flood_wave,
                         grid_bed_volume, quality_balance, reach_concentration, sand_balance, slope_safety, wave_water)
from .verdicts import Signalled, check_ends


MPIEXEC = shutil.which("mpiexec.mpich") or "mpiexec"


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


# The launcher's words when it ended a process that a signal killed.
LAUNCHER_SIGNAL = re.compile(r"KILLED BY SIGNAL: (\d+)|BAD TERMINATION.*?signal (\d+)", re.S | re.I)


def run(engine, directory, timeout, processes=0):
    """(status, standard output, standard error) of the engine run in
    `directory`: status None when it ran past `timeout` seconds, a Signalled
    when a signal ended it (or, under mpiexec, one of its processes)."""
    env = dict(os.environ, OMP_NUM_THREADS="1", OMP_WAIT_POLICY="passive", MPIR_CVAR_POLLS_BEFORE_YIELD="1")
    command = [MPIEXEC, "-n", str(processes), engine] if processes else [engine]
    try:
        p = subprocess.run(command, cwd=directory, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout,
                           env=env)
    except subprocess.TimeoutExpired:
        return None, "", ""
    out, err = p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace")
    if p.returncode < 0:
        return Signalled(p.returncode), out, err
    killed = LAUNCHER_SIGNAL.search(out + err) if processes else None
    if killed:
        return Signalled(-int(killed.group(1) or killed.group(2))), out, err
    status = p.returncode if p.returncode < 128 else p.returncode - 256
    return status, out, err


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


def no_result_asked(line):
    """True when the line turns the result file off (F 329 with a first
    value other than 1)."""
    for part in line.split("; "):
        w = part.split()
        if w[:2] == ["F", "329"] and len(w) > 2 and w[2] != "1":
            return True
    return False


def chain_limit(case, line):
    """The chain's tolerance for a row: wide for the flood's chain and the
    data sets whose chain parts more than round-off."""
    wide = case == "floodchain" or any(" ".join(part.split()[:2]) in CHAIN_WIDE_SETS for part in line.split("; "))
    return CHAIN_LIMIT_WIDE if wide else CHAIN_LIMIT


def run_chain_case(engine, directory, case, line, label, timeout):
    """The chain cases: ends, finite and parse from the one-process run, and
    the chain against it; a transient chain is compared after its steps."""
    one, two = os.path.join(directory, "one"), os.path.join(directory, "two")
    inputs = {d: {n: os.path.getmtime(os.path.join(d, n)) for n in os.listdir(d)} for d in (one, two)}
    status, out, err = run(engine, one, timeout)
    chained, chain_out, chain_err = run(engine, two, timeout, processes=2)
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
        (case in ("floodchain", "qualitychain") and "Transient computation: " in log) or case == "sandchain"
    # The chain's own end is held to the same rules as the one process's.
    chain_log = read_log(two) + "\n" + read_log(two, 2)
    _, chain_failure, chain_ended = check_ends(chained, chain_out, chain_err, chain_log, control, line)
    if chain_failure:
        fails.append(f"the chain: {chain_failure}")
    if status is None or chained is None or isinstance(status, Signalled) or isinstance(chained, Signalled):
        row["same"] = f"not compared: one process {status}, chain {chained}"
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
                              str(chain_limit(case, line))], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        said = cmp.stdout.strip().split("\n")[-1] if cmp.stdout.strip() else f"status {cmp.returncode}"
        row["same"] = said.replace("|", "/")
        if cmp.returncode != 0:
            fails.append(f"the chain parts from one process: {said}")
        if case == "sandchain":
            row["bed"] = chain_bed(one, two, fails)
        if case == "qualitychain":
            row["water"] = chain_components(one, two, fails)
    elif status == chained or (status is not None and status < 0 and chained is not None and chained < 0):
        row["same"] = f"both ended {status}" + (f" and {chained}" if chained != status else "")
    else:
        row["same"] = f"one process {status}, chain {chained}"
        reason = next((r for r in chain_err.split("\n") if r.strip()), "").strip()[:120]
        fails.append(f"the chain ended {chained} where one process ended {status} ({reason})")
    row["verdict"] = "; ".join(fails) if fails else ("refused" if ended == "refused" else "pass")
    row["digest"] = written_digest(directory)
    if not fails:
        shutil.rmtree(directory, ignore_errors=True)
    return row


def written_digest(directory):
    """A digest of every file a run's folder holds but its control and its
    process logs (which give the elapsed time; the sand slide's own log,
    rezizo, is kept): two runs of one case whose digests are equal wrote
    the same bytes."""
    digest = hashlib.sha256()
    for base, dirs, names in sorted(os.walk(directory)):
        dirs.sort()
        for name in sorted(names):
            if name == "control" or re.match(r"rezizo\.(mpi\d+|lock)$", name):
                continue
            digest.update(os.path.relpath(os.path.join(base, name), directory).encode() + b"\0")
            with open(os.path.join(base, name), "rb") as f:
                digest.update(f.read())
    return digest.hexdigest()


def mark_no_effect(rows, documented):
    """Rows that passed with the bytes of their case as it is become "no
    effect", with the reason: `documented(line)` tells a data set whose
    entry says no computation reads it."""
    bases = {r["case"]: r.get("digest") for r in rows if not r["line"] and r["verdict"] == "pass"}
    for r in rows:
        if r["line"] and r["verdict"] == "pass" and r.get("digest") and r.get("digest") == bases.get(r["case"]):
            r["verdict"] = "no effect"
            r["same"] = ("documented as read by no computation" if documented(r["line"]) else
                         "every file as the case's as it is: the value does not act on this case")


def mark_unconverged(rows, mentions_convergence):
    """Rows that ended normally without converging where their case as it
    is converged fail, unless `mentions_convergence(line)` tells that the
    value's entry speaks of its convergence (an iteration limit, a
    relaxation, a scheme documented as slow or stalling)."""
    converged = {r["case"] for r in rows if not r["line"] and r.get("ended") == "converged"}
    for r in rows:
        if r["line"] and r["case"] in converged and r.get("ended") == "not converged" and \
                r["verdict"] in ("pass", "no effect") and not mentions_convergence(r["line"]):
            r["verdict"] = "did not converge where its case does"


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
    if case in CHAINS:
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
    if case == "channel" and normal and "Solution converged" in log:
        row["water"] = "levels: " + channel_levels(directory, control, fails)
    if case == "flood" and normal:
        row["bed"] = "wave: " + flood_wave(directory, flood_start, fails)
        try:
            v0, _ = vtk_volume(os.path.join(flood_start, "ParaView3U.vtk"))
            t0, _ = read_result(os.path.join(flood_start, "result"))
            v1, _ = vtk_volume(os.path.join(directory, "ParaView3U.vtk"))
            t1, _ = read_result(os.path.join(directory, "result"))
            expected = 5.0 * (t1 - t0)
            gained = v1 - v0
            error = (gained - expected) / expected if expected else math.inf
            row["water"] = f"{gained:.2f} of {expected:.2f} m3 ({100 * error:+.2f} %)"
            if not abs(error) <= FLOOD_WATER_LIMIT:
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
            row["bed"] += "; " + sand_balance(log, control, bed_density(control), grid, fails)
        except (ValueError, IndexError, OSError) as e:
            row["bed"] = "not measured"
            fails.append(f"bed not measured ({e})")
    if case == "reach" and normal:
        row["bed"] = reach_concentration(directory, control, fails)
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
    row["verdict"] = "; ".join(fails) if fails else ("refused" if ended == "refused" else "pass")
    row["digest"] = written_digest(directory)
    if not fails:
        shutil.rmtree(directory, ignore_errors=True)
        if start:
            shutil.rmtree(start, ignore_errors=True)
    return row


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
