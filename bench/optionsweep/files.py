"""Reading what a run wrote: its log, result, viewer files, grids and
component files, and the differences of two results."""

import math
import os
import re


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


def cells_with_u(work):
    """The eight corner points (x, y, z) and the velocity along x of each
    cell of the grid (unstruc) and result a run wrote in WORK."""
    with open(os.path.join(work, "unstruc")) as f:
        lines = f.read().splitlines()
    header = lines[0].split()
    cells, points = int(header[1]), int(header[7])
    xyz = [tuple(float(v) for v in line.split()[:3]) for line in lines[1:1 + points]]
    u = {}
    with open(os.path.join(work, "result")) as f:
        for line in f:
            fields = line.split()
            if line.startswith("C ") and len(fields) >= 8:
                u[int(fields[1])] = float(fields[2])
    return [([xyz[int(p) - 1] for p in line.split()[:8]], u[c])
            for c, line in enumerate(lines[1 + points:1 + points + cells], start=1)]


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


def read_log(directory, process=1):
    """The log of a run's process (1 the first), empty when there is none."""
    path = os.path.join(directory, f"rezizo.mpi{process}")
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


def is_mark(line):
    """The line of a restart file that names the grid and the moment it
    belongs to; no value of a cell."""
    return line.startswith("restart mark:")


def compres_values(path):
    """The component concentrations of a compres file, one list a cell."""
    with open(path) as f:
        return [[float(v) for v in line.split()] for line in f if line.strip() and not is_mark(line)]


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


def last_values(control, name):
    """The values of the last line of data set `name` ("F 247") in a control."""
    found = None
    for row in control.split("\n"):
        if row.startswith(name + " "):
            found = row.split()[2:]
    return found
