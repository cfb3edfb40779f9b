#!/usr/bin/env python3
"""Runs an example case from a clean copy and checks the figures its README
quotes.

usage: check_example.py ENGINE EXAMPLE_DIR

The example directory is copied to a new temporary directory (the copy is
removed afterwards), ENGINE is run there, and every row of the table under
the README heading "## Checked figures" is checked:

    | What | Found in | Value | Tolerance |
    |---|---|---|---|
    | outer iterations | `result`, number after `Results, iter =` | 238 | 15 % |

"Found in" is one of
    exit status                              the exit status of the run
    `FILE` contains `TEXT`                   Value yes or no
    `FILE`, number after `TEXT`              the number after the last TEXT
    `FILE`, mean u                           the mean of u over the cell lines
                                             ("C n u v w k e p") of a result file
    `FILE`, depth at I J                     water minus bed level, and the
    `FILE`, bed level at I J                 bed level, at grid line crossing
                                             (I, J) of a bedres file
Tolerance is absolute ("0.01") or relative ("15 %"); empty means exact.
The README must also name its run command, `scripts/run-example.sh NAME`.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

NUMBER = r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?"


class Fault(Exception):
    pass


def read(case, name):
    path = os.path.join(case, name)
    if not os.path.exists(path):
        raise Fault(f"the run wrote no file '{name}'")
    with open(path, errors="replace") as f:
        return f.read()


def number_after(case, name, text):
    content = read(case, name)
    at = content.rfind(text)
    if at < 0:
        raise Fault(f"'{name}' has no '{text}'")
    match = re.match(r"\s*(" + NUMBER + ")", content[at + len(text):])
    if not match:
        raise Fault(f"no number after '{text}' in '{name}'")
    return float(match.group(1))


def mean_u(case, name):
    values = [float(line.split()[2]) for line in read(case, name).splitlines()
              if line.startswith("C ") and len(line.split()) >= 8]
    if not values:
        raise Fault(f"'{name}' has no cell lines")
    return sum(values) / len(values)


def crossing(case, name, i, j):
    """Bed and water level of grid line crossing (i, j): the grid-point lines
    of a bedres file are "i j first-cell bed water non-erodible movement"."""
    for line in read(case, name).splitlines()[2:]:
        fields = line.split()
        if len(fields) != 7:
            break  # the bed-cell lines follow the grid-point lines
        if int(fields[0]) == i and int(fields[1]) == j:
            return float(fields[3]), float(fields[4])
    raise Fault(f"'{name}' has no grid line crossing ({i}, {j})")


def measure(case, where, status):
    """The figure that `where` names, from the finished run in `case`."""
    if where == "exit status":
        return status
    m = re.fullmatch(r"`([^`]+)` contains `([^`]+)`", where)
    if m:
        return "yes" if m.group(2) in read(case, m.group(1)) else "no"
    m = re.fullmatch(r"`([^`]+)`, number after `([^`]+)`", where)
    if m:
        return number_after(case, m.group(1), m.group(2))
    m = re.fullmatch(r"`([^`]+)`, mean u", where)
    if m:
        return mean_u(case, m.group(1))
    m = re.fullmatch(r"`([^`]+)`, (depth|bed level) at (\d+) (\d+)", where)
    if m:
        bed, water = crossing(case, m.group(1), int(m.group(3)), int(m.group(4)))
        return water - bed if m.group(2) == "depth" else bed
    raise Fault(f"unknown figure source: {where}")


def figures(readme):
    """The rows of the table under "## Checked figures": (what, where,
    value, tolerance) as written."""
    lines = readme.splitlines()
    try:
        start = next(n for n, line in enumerate(lines) if line.strip() == "## Checked figures")
    except StopIteration:
        raise Fault("the README has no '## Checked figures' section")
    rows = []
    for line in lines[start + 1:]:
        if line.startswith("#"):
            break
        if not line.startswith("|"):
            if rows:
                break
            continue
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 4:
            raise Fault(f"a figure row needs four cells: {line}")
        if cells[0] == "What" or set(cells[0]) <= set("-: "):
            continue
        rows.append(tuple(cells))
    if not rows:
        raise Fault("the '## Checked figures' section has no table rows")
    return rows


def check(found, value, tolerance):
    if value in ("yes", "no"):
        return found == value
    expected = float(value)
    if not tolerance:
        allowed = 0.0
    elif tolerance.endswith("%"):
        allowed = abs(expected) * float(tolerance[:-1]) / 100
    else:
        allowed = float(tolerance)
    return abs(found - expected) <= allowed


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    engine, example = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    name = os.path.basename(example.rstrip("/"))
    readme_path = os.path.join(example, "README.md")
    if not os.path.exists(readme_path):
        sys.exit(f"examples/{name} has no README.md")
    with open(readme_path) as f:
        readme = f.read()
    if f"scripts/run-example.sh {name}" not in readme:
        sys.exit(f"the README of examples/{name} does not name its command, scripts/run-example.sh {name}")
    try:
        rows = figures(readme)
    except Fault as fault:
        sys.exit(f"examples/{name}: {fault}")

    case = tempfile.mkdtemp(prefix=f"quelm-example-{name}-")
    failed = 0
    try:
        shutil.copytree(example, case, dirs_exist_ok=True)
        run = subprocess.run([engine], cwd=case, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        # exit(-3) arrives as 253; a signal as a negative code, shown by name
        status = run.returncode if 0 <= run.returncode < 128 else run.returncode - 256
        if run.returncode < 0:
            status = f"signal {-run.returncode}"
        print(run.stdout.decode(errors="replace"), end="")
        for what, where, value, tolerance in rows:
            try:
                found = measure(case, where, status)
                ok = check(found, value, tolerance)
            except (Fault, ValueError) as fault:
                found, ok = f"({fault})", False
            shown = f"{found:.6g}" if isinstance(found, float) else str(found)
            limit = f" +- {tolerance}" if tolerance else ""
            print(f"{'ok  ' if ok else 'FAIL'} {what}: {shown}, README {value}{limit}")
            failed += not ok
        if failed:
            log = os.path.join(case, "rezizo.mpi1")
            if os.path.exists(log):
                with open(log, errors="replace") as f:
                    print("-- end of rezizo.mpi1:\n" + "".join(f.readlines()[-15:]), end="")
    finally:
        shutil.rmtree(case, ignore_errors=True)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
