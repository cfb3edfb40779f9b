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
    `FILE`, volume of the cells              the summed volume of the hexahedra
                                             of a VTK unstructured grid (m3)
Two prefixes measure a second run instead of the first:
    with `LINE`, ...                         a copy of the case whose control
                                             line of the same letter and number
                                             is replaced by LINE (added when
                                             there is none); several lines as
                                             with `LINE` and `LINE`, ...
    after a restart from `bedres.t`, ...     a copy of the finished first run
                                             with bedres.t renamed bedres and
                                             the letter R added after U in F 2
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


def hexahedron_volume(p):
    """Volume of a hexahedron of VTK order (bottom 0-3, top 4-7), its faces
    split into four triangles about their mean point."""
    faces = [(0, 3, 2, 1), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
    volume = 0.0
    for face in faces:
        q = [p[n] for n in face]
        m = [sum(c[d] for c in q) / 4 for d in range(3)]
        for n in range(4):
            a, b = q[n], q[(n + 1) % 4]
            volume += (a[0] * (b[1] * m[2] - b[2] * m[1]) - a[1] * (b[0] * m[2] - b[2] * m[0])
                       + a[2] * (b[0] * m[1] - b[1] * m[0])) / 6
    return volume


def cells_volume(case, name):
    words = read(case, name).split()
    at = words.index("POINTS")
    count = int(words[at + 1])
    points = [tuple(float(v) for v in words[at + 3 + 3 * n:at + 6 + 3 * n]) for n in range(count)]
    at = words.index("CELLS")
    volumes, n = [], at + 3
    for _ in range(int(words[at + 1])):
        size = int(words[n])
        volumes.append(hexahedron_volume([points[int(v)] for v in words[n + 1:n + 1 + size]]))
        n += size + 1
    # the corner order may turn every cell inside out alike
    return abs(sum(volumes))


def run(engine, case):
    done = subprocess.run([engine], cwd=case, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    print(done.stdout.decode(errors="replace"), end="")
    # exit(-3) arrives as 253; a signal as a negative code, shown by name
    if done.returncode < 0:
        return f"signal {-done.returncode}"
    return done.returncode if done.returncode < 128 else done.returncode - 256


def variant(engine, example, base, runs, prefix):
    """The case and status of the run that `prefix` names, run once."""
    if prefix in runs:
        return runs[prefix]
    case = base + "-" + str(len(runs))
    given = re.findall(r"`([^`]*)`", prefix)
    if re.fullmatch(r"with `[A-Z] \d+[^`]*`(?: and `[A-Z] \d+[^`]*`)*, ", prefix):
        shutil.copytree(example, case)
        control = os.path.join(case, "control")
        with open(control) as f:
            lines = f.read().splitlines()
        for line in given:
            key = " ".join(line.split()[:2]) + " "
            found = [n for n, text in enumerate(lines) if text.startswith(key)]
            if found:
                lines[found[0]] = line
            else:
                lines.insert(1, line)
        with open(control, "w") as f:
            f.write("\n".join(lines) + "\n")
    elif prefix == "after a restart from `bedres.t`, ":
        shutil.copytree(runs[""][0], case)
        if not os.path.exists(os.path.join(case, "bedres.t")):
            raise Fault("the first run wrote no 'bedres.t'")
        os.replace(os.path.join(case, "bedres.t"), os.path.join(case, "bedres"))
        for name in os.listdir(case):
            if name.startswith("rezizo"):
                os.remove(os.path.join(case, name))
        control = os.path.join(case, "control")
        with open(control) as f:
            text = f.read()
        text, n = re.subn(r"^F 2 (\S*?)U", r"F 2 \1UR", text, count=1, flags=re.M)
        if not n:
            raise Fault("the control file has no F 2 line with the letter U")
        with open(control, "w") as f:
            f.write(text)
    else:
        raise Fault(f"unknown run: {prefix}")
    runs[prefix] = (case, run(engine, case))
    return runs[prefix]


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
    m = re.fullmatch(r"`([^`]+)`, volume of the cells", where)
    if m:
        return cells_volume(case, m.group(1))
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

    top = tempfile.mkdtemp(prefix=f"quelm-example-{name}-")
    case = os.path.join(top, "case")
    failed = 0
    try:
        shutil.copytree(example, case)
        runs = {"": (case, run(engine, case))}
        for what, where, value, tolerance in rows:
            try:
                m = re.match(r"(with `[^`]+`(?: and `[^`]+`)*, |after a restart from `bedres.t`, )", where)
                prefix = m.group(1) if m else ""
                at, status = variant(engine, example, case, runs, prefix)
                found = measure(at, where[len(prefix):], status)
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
        shutil.rmtree(top, ignore_errors=True)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
