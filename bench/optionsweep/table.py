"""The sweep's table in docs/validation.md: written whole, or a rerun's rows
merged into it as a pass of their own."""

import datetime
import os
import re
import subprocess
import sys

from . import ROOT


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
    failed = sum(v not in ("pass", "refused", "no effect") for v in verdicts)
    return (f"{failed} failed, {sum(v == 'refused' for v in verdicts)} refused at reading, "
            f"{sum(v == 'no effect' for v in verdicts)} of no effect")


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
