#!/usr/bin/env python3
"""Damaged input files: each kind of file the program reads, made valid on a
small case, then damaged in each of eleven ways, and engined2 run on it.

    bench/damaged-files.py [--engine=PATH] [--work=DIR] [--jobs=N]
                           [--kinds=a,b] [--mutations=a,b]
                           [--cases=kind:damage,kind:damage]

--kinds and --mutations run their table; --cases runs the pairs it names
(the lean table of the test suite).

A case holds when the run reads the file whole (a normal end: for the
damages that leave a file of the same meaning, as CRLF line ends; for those
that leave another valid file of its format, listed in DOCUMENTED with the
reading taken; or with a warning naming the file that the valid file does
not give), or refuses it at reading: a negative status, and a message on the
standard error or in the log naming the file and where in it (a line,
record, field, byte count, cell or surface). A crash (a signal), a sanitizer
report, a run that takes longer than its time limit, any other normal end on
a damaged file and a refusal that names no file do not hold. Every kind's
valid file is run first, and must end normally.

Prints one row per case and the count that held; exits 1 when any did not.
The engine is build/release/engined2 (--engine= another, as a sanitized
build); runs go to build/damaged-files.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NORMAL_END = 1
TIME_LIMIT = 120

# Words that say where in a file a message points.
PLACE = re.compile(r"\b(lines?|records?|fields?|bytes?|cells?|surfaces?|points?|mark|header|columns?|entry|"
                   r"entries|values?|ends|empty|holds|numbers?|crossings?|count)\b", re.I)


# ---- Cases -----------------------------------------------------------------

def channel(directory, *extra, sizes=None):
    """The 10 x 3 x 4 channel of 20 m x 3 m x 1 m, 3 m3/s."""
    args = [sys.executable, os.path.join(ROOT, "scripts", "make-channel.py"), "--flat"]
    if sizes:
        args.append(f"--sizes={sizes}")
    subprocess.run(args + [directory, "20", "3", "1", "10", "3", "4", "3"] + list(extra), check=True,
                   stdout=subprocess.DEVNULL)


def run(engine, directory):
    """Status, standard output and error of one run; None on a time-out."""
    for name in os.listdir(directory):
        if name.startswith("rezizo"):
            os.remove(os.path.join(directory, name))
    env = dict(os.environ, OMP_NUM_THREADS="1")
    try:
        done = subprocess.run([engine], cwd=directory, env=env, capture_output=True, timeout=TIME_LIMIT)
    except subprocess.TimeoutExpired:
        return None, "", ""
    return done.returncode, done.stdout.decode(errors="replace"), done.stderr.decode(errors="replace")


def control_lines(directory):
    with open(os.path.join(directory, "control")) as f:
        return f.read().splitlines()


def set_control(directory, letters, *extra, drop=()):
    """Replaces the F 2 line and adds lines to the control file."""
    lines = [line for line in control_lines(directory)
             if not line.startswith("F 2 ") and not any(line.startswith(d) for d in drop)]
    lines += list(extra) + [f"F 2 {letters}"]
    with open(os.path.join(directory, "control"), "w") as f:
        f.write("\n".join(lines) + "\n")


def write(directory, name, text):
    with open(os.path.join(directory, name), "w") as f:
        f.write(text)


def crossings(directory):
    """The grid line crossings (i, j) of koordina.t."""
    with open(os.path.join(directory, "koordina.t")) as f:
        return [tuple(int(v) for v in line.split()[:2]) for line in f if line.strip()]


class Writers:
    """The runs that write the restart files the readers take."""

    def __init__(self, engine, work):
        self.engine, self.work = engine, work

    def written(self, name, made, *lines):
        """The folder of the writing run NAME, run once with LINES: the
        folder holds the file MADE after it."""
        d = os.path.join(self.work, "writers", name)
        if not os.path.exists(os.path.join(d, made)):
            channel(d, *lines)
            self.check(d)
        return d

    def flow(self):
        return self.written("flow", "result", "F 2 UWMH", "K 1 10")

    def binary(self):
        return self.written("binary", "resultb", "F 48 15", "F 2 UWM", "K 1 10")

    def cyclic(self):
        return self.written("cyclic", "result.cyclic", "F 174 2", "F 2 UWM", "K 1 10")

    def components(self):
        return self.written("components", "compres", "F 50 1", "M 1 0 0.5", "F 2 UWME", "K 1 10")

    def sediment(self):
        return self.written("sediment", "con2res.new", "S 1 0.0002 0.025", "F 37 2", "M 1 1 0.0005", "F 41 1",
                            "F 33 10 20", "K 1 2", "F 2 US")

    def check(self, d):
        status, out, err = run(self.engine, d)
        if status != NORMAL_END:
            sys.exit(f"the writing run in {d} ended {status}:\n{out[-2000:]}\n{err[-2000:]}")


def copy_inputs(source, directory, *names):
    os.makedirs(directory, exist_ok=True)
    for name in names:
        target = name[1] if isinstance(name, tuple) else name
        shutil.copy(os.path.join(source, name[0] if isinstance(name, tuple) else name),
                    os.path.join(directory, target))


def flow_reader(w, d, letters, *extra, files=()):
    """A reading run on the flow writer's grid and files."""
    copy_inputs(w.flow(), d, "control", "unstruc", *files)
    set_control(d, letters, *extra, drop=("K 1 ",))
    write_k1(d)


def write_k1(d, iterations=3):
    with open(os.path.join(d, "control"), "a") as f:
        f.write(f"K 1 {iterations}\n")


def setup_control(w, d):
    flow_reader(w, d, "UWM")


def setup_unstruc(w, d):
    flow_reader(w, d, "UWM")


def setup_koordina(w, d):
    flow_reader(w, d, "UWM", files=[("koordina.t", "koordina")])


def setup_koomin(w, d):
    flow_reader(w, d, "UWM", files=[("koomin.bed", "koomin")])


def setup_bedrough(w, d):
    flow_reader(w, d, "UWM", "F 90 1")
    write(d, "bedrough", "".join(f"B {i} {j} 0.05\n" for i, j in crossings(w.flow())))


def setup_bedangle(w, d):
    flow_reader(w, d, "UWM", "F 274 1")
    # The crossings of the columns with cells (the first column is i = 2, j = 2).
    write(d, "bedangle", "".join(f"{i} {j} 32.0 31.0 0.5 30.0\n" for i in range(2, 12) for j in range(2, 5)))


def setup_timei(w, d):
    flow_reader(w, d, "UWM", "F 33 1 3")
    write(d, "timei", "".join(f"H {t} 1 1\nQ {t} {q} {q} 0 0 0 0 0 0 0\n" for t, q in ((0, 3), (10, 3.5), (100, 3))))


def setup_result(w, d):
    flow_reader(w, d, "URWM", files=["result"])


def restart_reader(source, d, letters, *files, iterations=3):
    """A run continued from the files a writing run left in SOURCE."""
    copy_inputs(source, d, "control", "unstruc", *files)
    set_control(d, letters, drop=("K 1 ",))
    write_k1(d, iterations)


SEDIMENT_RESTART = ("result", ("bedres.t", "bedres"), ("con2res.new", "con2res"))


def setup_resultb(w, d):
    restart_reader(w.binary(), d, "URWM", "resultb")


def setup_cyclic(w, d):
    restart_reader(w.cyclic(), d, "URWM", "result", "result.cyclic")


def setup_bedres(w, d):
    restart_reader(w.sediment(), d, "URS", *SEDIMENT_RESTART, iterations=1)


def setup_compres(w, d):
    restart_reader(w.components(), d, "UROWM", "result", "compres")


def setup_con2res(w, d):
    restart_reader(w.sediment(), d, "UROS", *SEDIMENT_RESTART, iterations=1)


def setup_fracres(w, d):
    copy_inputs(w.flow(), d, "control", "unstruc")
    set_control(d, "UOS", "S 1 0.0004 0.05", "S 2 0.0002 0.025", "F 37 2", "F 41 1", "F 33 10 5",
                drop=("K 1 ", "N ", "G 1 "))
    lines = control_lines(d)
    lines.insert(1, "G 1 13 6 6 2")
    write(d, "control", "\n".join(lines) + "\n")
    write_k1(d, 1)
    write(d, "fracres", "".join(f"{i} {j} 0.0004 0.6 0.4 1.0 0.5 0.5\n" for i in range(2, 12) for j in range(2, 5)))


def setup_geodata(w, d):
    flow_reader(w, d, "UVWM")
    points = []
    for i in range(0, 21, 2):
        for j in range(0, 4):
            points.append(f"E {i} {j} {-0.05 * (i % 3):.3f}")
    write(d, "geodata", "\n".join(points) + "\n")


def setup_interpol(w, d):
    flow_reader(w, d, "UWM", "F 48 2")
    write(d, "interpol", "M 5.0 1.5\nM 10.0 1.5\nM 15.0 0.5\n")


def setup_inflow(w, d):
    flow_reader(w, d, "UWM")
    # The inlet's 3 columns of 4 cells: i = 2..4, k = 2..5.
    write(d, "inflow", "".join(f"D {i} {k} 1.0 0.0 0.0 0.001 0.0001\n" for i in range(2, 5) for k in range(2, 6)))


def setup_vegdata(w, d):
    flow_reader(w, d, "UWM", "F 115 1", "F 201 1 4 1")
    write(d, "vegdata", "".join(f"V {i} {j} 0 0.3 0.6 1.0 0.5 0.5 0.5 0.5\n"
                                 for i in range(2, 12) for j in range(2, 5)))


# The writing run whose files a kind's case takes.
WRITER = {"resultb": "binary", "result.cyclic": "cyclic", "compres": "components", "bedres": "sediment",
          "con2res": "sediment"}

# Kind: (file, setup).
KINDS = {
    "control": ("control", setup_control),
    "unstruc": ("unstruc", setup_unstruc),
    "koordina": ("koordina", setup_koordina),
    "koomin": ("koomin", setup_koomin),
    "bedrough": ("bedrough", setup_bedrough),
    "bedangle": ("bedangle", setup_bedangle),
    "timei": ("timei", setup_timei),
    "result": ("result", setup_result),
    "resultb": ("resultb", setup_resultb),
    "result.cyclic": ("result.cyclic", setup_cyclic),
    "bedres": ("bedres", setup_bedres),
    "compres": ("compres", setup_compres),
    "con2res": ("con2res", setup_con2res),
    "fracres": ("fracres", setup_fracres),
    "geodata": ("geodata", setup_geodata),
    "interpol": ("interpol", setup_interpol),
    "inflow": ("inflow", setup_inflow),
    "vegdata": ("vegdata", setup_vegdata),
}


# ---- Damages ---------------------------------------------------------------

NUMBER = re.compile(rb"(?<![\w.+-])[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?(?![\w.])")
INTEGER = re.compile(rb"(?<![\w.+-])\d+(?![\w.eE])")


def text_lines(data):
    return data.split(b"\n")


def data_line(lines):
    """The index of a line in the middle of the file that holds a number."""
    numbered = [k for k, line in enumerate(lines) if NUMBER.search(line) and not line.startswith(b"restart mark")]
    return numbered[len(numbered) // 2] if numbered else 0


def last_number_replaced(line, text):
    found = list(NUMBER.finditer(line))
    if not found:
        return line + b" " + text
    m = found[-1]
    return line[:m.start()] + text + line[m.end():]


def first_number_replaced(line, text):
    m = NUMBER.search(line)
    return line[:m.start()] + text + line[m.end():] if m else line + b" " + text


def first_integer_replaced(data, text, kind):
    """The first count of the file (the size line's first number; in a
    file without counts, the first index), replaced by `text`."""
    lines = text_lines(data)
    start = 0
    if kind == "control":
        start = next(k for k, line in enumerate(lines) if line.startswith(b"G 1 "))
    elif kind == "result":
        start = next(k for k, line in enumerate(lines) if line.startswith(b"U "))
    elif kind == "result.cyclic":
        return re.sub(rb"levels = \d+", b"levels = " + text, data, count=1)
    if not any(INTEGER.search(line) for line in lines if not line.startswith(b"restart mark")):
        # A file of numbers alone: the value stands where a count would.
        return on_data_line(data, lambda l: first_number_replaced(l, text))
    for k in range(start, len(lines)):
        m = INTEGER.search(lines[k])
        if m and not lines[k].startswith(b"restart mark"):
            lines[k] = lines[k][:m.start()] + text + lines[k][m.end():]
            return b"\n".join(lines)
    return data


def on_data_line(data, change):
    lines = text_lines(data)
    k = data_line(lines)
    lines[k] = change(lines[k])
    return b"\n".join(lines)


DIGITS_5000 = b"1" + b"7" * 4999


def text_damages(kind):
    return {
        "half": lambda d: d[:len(d) // 2],
        "empty": lambda d: b"",
        "line missing": lambda d: b"\n".join(l for k, l in enumerate(text_lines(d)) if k != data_line(text_lines(d))),
        "extra number": lambda d: on_data_line(d, lambda l: l.rstrip(b"\r ") + b" 7"),
        "binary bytes": lambda d: on_data_line(d, lambda l: l[:len(l) // 2] + b"\x00\xff\x80\x01" + l[len(l) // 2:]),
        "5000 digits": lambda d: on_data_line(d, lambda l: last_number_replaced(l, DIGITS_5000)),
        "1e300": lambda d: on_data_line(d, lambda l: last_number_replaced(l, b"1e300")),
        "negative count": lambda d: first_integer_replaced(d, b"-4", kind),
        "huge count": lambda d: first_integer_replaced(d, b"99999999999999", kind),
        "nan": lambda d: on_data_line(d, lambda l: last_number_replaced(l, b"nan")),
        "crlf": lambda d: d.replace(b"\n", b"\r\n"),
    }


def binary_damages():
    """resultb: doubles, then the mark's line."""
    import struct

    def values(d):
        return d.index(b"restart mark:") if b"restart mark:" in d else len(d)

    def at_middle(d, raw):
        middle = (values(d) // 16) * 8
        return d[:middle] + raw + d[middle + len(raw):]

    def in_mark(d, old, new):
        v = values(d)
        return d[:v] + re.sub(old, new, d[v:], count=1)

    return {
        "half": lambda d: d[:len(d) // 2],
        "empty": lambda d: b"",
        "line missing": lambda d: d[:values(d) // 2] + d[values(d) // 2 + 8:],
        "extra number": lambda d: d[:values(d)] + struct.pack("<d", 7.0) + d[values(d):],
        "binary bytes": lambda d: d[:values(d)] + b"\x00\xff\x80\x01" + d[values(d):],
        "5000 digits": lambda d: in_mark(d, rb"iter \d+", b"iter " + DIGITS_5000),
        "1e300": lambda d: at_middle(d, struct.pack("<d", 1e300)),
        "negative count": lambda d: in_mark(d, rb"plan \d+", b"plan -4"),
        "huge count": lambda d: in_mark(d, rb"plan \d+", b"plan 99999999999999"),
        "nan": lambda d: at_middle(d, struct.pack("<d", float("nan"))),
        "crlf": lambda d: d[:-1] + b"\r\n",
    }


MUTATIONS = list(text_damages("x").keys())

# Damages after which the file keeps its meaning: a normal end is right
# (CRLF line ends are line ends).
SAME_MEANING = {"crlf"}

# Damages that leave a file of another meaning that the format allows, each
# with what the run then does and, where it says so, the words it says.
DOCUMENTED = {
    ("control", "empty"): (r"No task letters in F 2: nothing was computed",
                           "no data set, no task letter: nothing is computed, and the log says so"),
    ("control", "half"): (r"No task letters in F 2: nothing was computed",
                          "the data sets left hold no task letter: nothing is computed, and the log says so"),
    ("control", "line missing"): (None, "a data set not given takes its default"),
    ("control", "extra number"): (None, "text between data sets is passed over as a comment"),
    ("geodata", "line missing"): (None, "scattered points: one point fewer"),
    ("geodata", "negative count"): (None, "no count: x = -4 m is a point as any other"),
    ("interpol", "line missing"): (None, "profile points: one point fewer"),
    ("interpol", "negative count"): (None, "no count: x = -4 m is a profile point as any other"),
    ("vegdata", "line missing"): (None, "a column without a record has no vegetation"),
}


# ---- Judging ---------------------------------------------------------------

def read_logs(directory):
    text = ""
    for name in sorted(os.listdir(directory)):
        if name.startswith("rezizo") and not name.endswith(".lock"):
            with open(os.path.join(directory, name), errors="replace") as f:
                text += f.read()
    return text


def warnings_naming(file_name, text):
    """The warning lines of a run that name the file."""
    base = re.escape(os.path.basename(file_name))
    return {l.strip() for l in text.splitlines()
            if "arning" in l and re.search(r"(?<![\w.])'?" + base + r"(?![\w])", l)}


def judge(file_name, mutation, status, out, err, log, valid_warnings):
    """(held, what happened)."""
    if status is None:
        return False, f"no end within {TIME_LIMIT} s"
    if status < 0:
        return False, f"signal {-status}"
    if "runtime error:" in err or "Sanitizer" in err:
        return False, "sanitizer report: " + next(l for l in err.splitlines() if "runtime error" in l or "Sanitizer" in l)
    if status == NORMAL_END:
        if mutation in SAME_MEANING:
            return True, "read whole, normal end"
        if (file_name, mutation) in DOCUMENTED:
            pattern, reason = DOCUMENTED[(file_name, mutation)]
            if pattern is None or re.search(pattern, out + "\n" + log):
                return True, f"read whole: {reason}"
        # Read as what it now says, and the log says what it lacks.
        new = sorted(warnings_naming(file_name, out + "\n" + err + "\n" + log) - valid_warnings)
        if new:
            return True, f"read, with a warning: {new[0][:150]}"
        return False, "normal end on a damaged file"
    signed = status - 256 if status > 127 else status
    text = err + "\n" + log
    # The message: the last lines that name the file.
    base = os.path.basename(file_name)
    lines = text.splitlines()
    # A message naming the file, with the two lines after it.
    named = [" ".join(lines[k:k + 3]) for k, l in enumerate(lines)
             if re.search(r"(?<![\w.])'?" + re.escape(base) + r"(?![\w])", l) and re.search(r"rror|efuse|annot|not", l)]
    if signed >= 0:
        return False, f"status {status} (not negative): {(named or text.splitlines() or [''])[-1][:150]}"
    if not named:
        last = [l for l in text.splitlines() if l.strip()]
        return False, f"status {signed}, no message naming '{base}': {(last or [''])[-1][:150]}"
    where = [l for l in named if PLACE.search(l)]
    message = (where or named)[-1].strip()
    if not where and mutation != "empty":
        return False, f"status {signed}, the message names no place: {message[:150]}"
    return True, f"refused {signed}: {message[:150]}"


# ---- Running ---------------------------------------------------------------

def one_case(engine, work, kind, mutation, writers, valid_warnings=None):
    file_name, setup = KINDS[kind]
    d = os.path.join(work, "cases", kind.replace(".", "_"), mutation.replace(" ", "_"))
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    setup(writers, d)
    path = os.path.join(d, file_name)
    if mutation != "valid":
        with open(path, "rb") as f:
            data = f.read()
        damages = binary_damages() if kind == "resultb" else text_damages(kind)
        damaged = damages[mutation](data)
        if damaged == data:
            return kind, mutation, False, "the damage left the file as it was (no place for it)", None
        with open(path, "wb") as f:
            f.write(damaged)
    status, out, err = run(engine, d)
    log = read_logs(d)
    if mutation == "valid":
        ok = status == NORMAL_END and "runtime error:" not in err
        warnings = warnings_naming(file_name, out + "\n" + err + "\n" + log)
        return kind, mutation, ok, ("normal end" if ok else f"status {status}: {(err or out)[-300:]}"), warnings
    held, what = judge(file_name, mutation, status, out, err, log, valid_warnings or set())
    return kind, mutation, held, what, None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--engine", default=os.path.join(ROOT, "build", "release", "engined2"))
    parser.add_argument("--work", default=os.path.join(ROOT, "build", "damaged-files"))
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--kinds", default=",".join(KINDS))
    parser.add_argument("--mutations", default=",".join(MUTATIONS))
    parser.add_argument("--cases", default="")
    args = parser.parse_args()
    engine = os.path.abspath(args.engine)
    work = os.path.abspath(args.work)
    kinds = args.kinds.split(",")
    mutations = args.mutations.split(",")
    pairs = [tuple(c.split(":", 1)) for c in args.cases.split(",")] if args.cases else []
    if pairs:
        kinds = list(dict.fromkeys(k for k, _ in pairs))
        mutations = list(dict.fromkeys(m for _, m in pairs))
    for k in kinds:
        if k not in KINDS:
            sys.exit(f"unknown kind {k}; kinds: {', '.join(KINDS)}")
    for m in mutations:
        if m not in MUTATIONS + ["valid"]:
            sys.exit(f"unknown damage {m}; damages: {', '.join(MUTATIONS)}")
    shutil.rmtree(os.path.join(work, "cases"), ignore_errors=True)
    writers = Writers(engine, work)
    # The writers first, one at a time (each case copies their files).
    for needed in sorted({WRITER.get(k, "flow") for k in kinds}):
        getattr(writers, needed)()
    results, warned = {}, {}

    def note(kind, mutation, held, what):
        results[(kind, mutation)] = held
        print(f"{'held' if held else 'FAILS':5}  {kind:14} {mutation:15} {what}", flush=True)

    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        # The valid files first: the warnings they give are no word on a damage.
        for kind, mutation, held, what, warnings in pool.map(
                lambda k: one_case(engine, work, k, "valid", writers), kinds):
            warned[kind] = warnings
            note(kind, mutation, held, what)
        jobs = pairs or [(k, m) for k in kinds for m in mutations]
        for kind, mutation, held, what, _ in pool.map(
                lambda j: one_case(engine, work, j[0], j[1], writers, warned[j[0]]), jobs):
            note(kind, mutation, held, what)
    valid = [k for k in kinds if not results[(k, "valid")]]
    damaged = pairs or [(k, m) for k in kinds for m in mutations]
    held = sum(results[c] for c in damaged)
    shape = f"{len(kinds)} kinds x {len(mutations)} damages" if not pairs else f"{len(kinds)} kinds"
    print(f"\n{held} of {len(damaged)} damaged files held ({shape})"
          + (f"; valid files that did not run: {', '.join(valid)}" if valid else ""))
    return 0 if held == len(damaged) and not valid else 1


if __name__ == "__main__":
    sys.exit(main())
