"""Which values run on which case: the data sets of docs/reference.md, the
values tried of each, the case each runs on (or why none), the values in
combination and the lists of runs CTest holds."""

import re
import sys

from .cases import CASES, STRESS_CASES, WAVES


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
    # An open low end: the end itself is tried, and its refusal is the row.
    r = re.search(r"above " + num, phrase)
    if r:
        return float(r.group(1)), None
    r = re.search(r"at most " + num, phrase)
    if r:
        return None, float(r.group(1))
    if phrase.strip(" .").startswith("any"):
        return None, None
    return None


def naming_words(ds, parameter):
    """The words of the description that name a field's methods: the whole
    description for a data set of one field; for one of several, the part
    that begins with the field's name, or, when the fields share one range
    ("each 0 to 100"), the description's first sentence; else none."""
    if len(ds.fields) == 1:
        return ds.what
    own = re.search(r"`" + re.escape(parameter) + r"`: (.*?)(?=`[^`]+`: |$)", ds.what)
    if own:
        return own.group(1)
    if ds.accepted.startswith("each "):
        return ds.what.split(". ")[0]
    return ""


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
            words = naming_words(ds, parameter)
            if kind == "integer" and words:
                # A wide integer range is a list of methods: the numbers the
                # description names.
                # A minus sign written before a number is part of it ("-1
                # computes ..."), not a dash between two numbers.
                named = {int(n) for n in re.findall(r"(?<![\w.`-])(-?\d{1,3})(?![\w.])", words)}
                # "1 to 10" names every method between.
                for a, b in re.findall(r"(?<![\w.`-])(\d{1,3}) to (\d{1,3})(?![\w.])", words):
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


# Data sets that act only beside another value, or on another case than
# their words point to: the case and the line each of their values runs
# with. F 73's drag acts under a wind (the channel's slope holds the wind's
# stress), F 278 under the level equation of F 36 7 (on the steady chain: a
# transient run refuses F 36 7 with a discharge the time series changes),
# F 110 under F 60 1 (the reference level it shapes; refused without), and
# F 36 moves the flood's
# surface (its description names the bed, which sent it to the sand case),
# and G 41's initial profiles start the components of the quality case.
ACTS_WITH = {"F 73": ("channel", "F 52 40 1 0"), "F 278": ("chain", "F 36 7"), "F 110": ("sand1", "F 60 1 0"),
             "F 36": ("flood", None), "G 41": ("quality", None)}


def case_of(ds):
    """(case, None) or (None, reason)."""
    if ds.name in ACTS_WITH and ds.example:
        return ACTS_WITH[ds.name][0], None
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


def with_companion(ds, line):
    """The line of a value with the value its data set acts beside."""
    companion = ACTS_WITH.get(ds.name, (None, None))[1]
    return f"{companion}; {line}" if companion else line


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
    # The components over a chain's join, also under a wind.
    runs += [("qualitychain", "F 52 5 2 0", "in combination")]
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
