#!/usr/bin/env python3
"""Compares the flow of a case split over processes in MPI block mode with
the same case in one process: the largest difference of a velocity
component in any cell, relative to the largest speed of the one-process run
(in m/s when that run is at rest, as one that solves no flow).

usage: compare-split.py [--columns | [--components] [--pressure[=PTOL]]] ONE_DIR SPLIT_DIR [TOLERANCE]

ONE_DIR holds unstruc.mpi1 and the result of the whole grid (a block-mode
run with one process), SPLIT_DIR the unstruc.mpiN and results of the parts.
A process's result is the last it wrote: result.mpiN, the numbered
result.mpiN.NNNN of a run that writes results on the way (P 10, P 15) or the
binary resultb.mpiN (F 48 15), whichever is newest.

A grid the run wrote itself (unstruc version 2 or 3, letter H of F 2) holds its
cells: each cell of a part is compared with the cell of the whole grid at
its place (the same plan position, the same place from the bottom of its
column), so grids whose columns hold different numbers of cells, or that
have blocked columns, compare as well; so does a grid with a nested window
(F 130), whose fine cells stand at plan positions of their own. A grid as scripts/make-channel.py
writes it (version 4, straight or with its crossings moved, as a bend) has
every column with the same number of layers, cells numbered along i first
and upwards in a column; a part is placed where its grid lines match lines
of the whole grid. A version 4 grid whose result holds other cells (a grid
the run regenerated: write it with letter H), a part that matches no
stretch of the whole grid or whose cells stand where the whole grid has
none, or a result that does not fit its grid is refused with the reason and
exit status 2, and so is a folder without the results of its run (a chain
that stopped before writing) or whose parts leave cells of the whole grid
uncompared. Exits with 1 when the difference exceeds TOLERANCE, naming the
largest difference, the velocity component and the column and layer where
it stands, and the tolerance.

--components compares the component concentrations of compres.mpiN as
well, cell by cell as the velocities: the largest difference of each
component relative to its largest value in the one-process run; exits with
1 naming the component and its cell when one exceeds TOLERANCE.

The pressure of every cell is compared as well and its largest difference
printed, in Pa and relative to the largest pressure difference within the
one-process run (the spread between its lowest and highest pressure): a
chain whose blocks kept pressure levels of their own shows it as a
constant there, where the velocities agree. --pressure holds that figure
within TOLERANCE, or within PTOL where given; exits with 1 naming the cell.

--columns compares grids the runs wrote (letter H) whose columns may hold
different numbers of cells, as a transient run's grid whose columns change
their cell counts with the moving surface: the water level at every grid
line (the highest point at its plan position), the depth-averaged velocity
(u and v, each cell weighted by its height) of every column, and the cells
of the columns that hold as many cells in both runs. A column with cells in
one run and none in the other is compared as still water. The levels are
held within TOLERANCE of the one-process run's greatest depth, the
velocities within TOLERANCE of its largest (depth-averaged or cell) speed;
exits with 1 naming the largest difference that exceeds it.
"""
import glob
import os
import struct
import sys


def refuse(why):
    print(f"compare-split.py: {why}; it compares grids laid out as scripts/make-channel.py writes them, with the "
          "same layers in every column, or grids the runs wrote themselves (letter H)", file=sys.stderr)
    sys.exit(2)


def header(path):
    """(version, cells, surfaces, points) of an unstruc file; version 0 for
    a file without one."""
    words = open(path).readline().split()
    if len(words) < 8:
        refuse(f"{path} does not begin with an unstruc header")
    first, cells, surfaces = int(words[0]), int(words[1]), int(words[2])
    if first <= 10:
        return first, cells, surfaces, int(words[7])
    return 0, cells, surfaces, first


def grid(path):
    """(columns in i, columns in j, layers, the (x, y) crossings of each grid line i)."""
    lines = open(path).read().split("\n")
    try:
        header, block = lines[0].split(), lines[1].split()
        ni, nj = int(block[1]) - 1, int(block[3]) - 1
        cells = int(header[1])
    except (IndexError, ValueError):
        refuse(f"{path} does not begin with the grid's cell count and its block's grid lines")
    if ni < 1 or nj < 1 or cells % (ni * nj):
        refuse(f"{path}: {cells} cells do not fill its {ni} x {nj} columns with the same layers")
    crossings = [l.split() for l in lines[-(ni + 1) * (nj + 1) - 1:] if l.strip()]
    if len(crossings) != (ni + 1) * (nj + 1) or any(len(c) != 5 for c in crossings):
        refuse(f"{path} does not end with its {(ni + 1) * (nj + 1)} grid line crossings")
    try:
        xy = [[(float(c[3]), float(c[4])) for c in crossings[i * (nj + 1):(i + 1) * (nj + 1)]]
              for i in range(ni + 1)]
    except ValueError:
        refuse(f"{path}: a grid line crossing holds no number")
    return ni, nj, cells // (ni * nj), xy


def cell_places(path):
    """{cell number: (x, y, place from the bottom of its column)} of a grid
    the run wrote (its points and cells listed): a column is the cells of
    one plan position (the mean x and y of a cell's corners, to the
    millimetre), its cells counted upwards from 1."""
    _, cells, _, points = header(path)
    with open(path) as f:
        lines = f.read().split("\n")
    try:
        xyz = [tuple(float(v) for v in line.split()[:3]) for line in lines[1:1 + points]]
        corners = [[int(v) - 1 for v in line.split()[:8]] for line in lines[1 + points:1 + points + cells]]
        if len(xyz) != points or any(len(p) != 3 for p in xyz) or len(corners) != cells or \
                any(len(c) != 8 for c in corners):
            refuse(f"{path} does not begin with the grid its header gives: {points} points and {cells} cells")
        centres = [tuple(sum(xyz[n][d] for n in c) / 8 for d in range(3)) for c in corners]
    except (ValueError, IndexError):
        refuse(f"{path}: its points and cells do not parse")
    columns = {}
    for n, (x, y, z) in enumerate(centres, 1):
        columns.setdefault((round(x, 3), round(y, 3)), []).append((z, n))
    places = {}
    for (x, y), stack in columns.items():
        for k, (_, n) in enumerate(sorted(stack), 1):
            places[n] = (x, y, k)
    return places, {place: len(stack) for place, stack in columns.items()}


def result_file(directory, block):
    """The last result a process wrote: result.mpiN, its numbered files
    result.mpiN.NNNN or the binary resultb.mpiN, the newest of them; None
    when there is none."""
    names = [os.path.join(directory, f"result.mpi{block}"), os.path.join(directory, f"resultb.mpi{block}")]
    names += [p for p in glob.glob(os.path.join(directory, f"result.mpi{block}.*"))
              if p.rsplit(".", 1)[1].isdigit()]
    found = [p for p in names if os.path.isfile(p)]
    return max(found, key=lambda p: (os.path.getmtime(p), p)) if found else None


def cell_values(directory, block, grid_path):
    """{cell number: (u, v, w, p)} of the last result of a process; a binary
    result holds u, v, w, k, epsilon and p of cells 0 to N (0 unused), then
    the surfaces' fluxes, in doubles; a text result a line "C cell u v w k
    epsilon p ..." per cell."""
    path = result_file(directory, block)
    _, cells, surfaces, _ = header(grid_path)
    if os.path.basename(path).startswith("resultb"):
        data = open(path, "rb").read()
        size = 8 * (6 * (cells + 1) + surfaces + 1)
        # The values, then (from files with a restart mark) the mark's line.
        if len(data) != size and not data[size:].startswith(b"restart mark:"):
            refuse(f"{path} holds {len(data)} bytes, not the {cells} cells and {surfaces} surfaces of its grid")
        values = struct.unpack(f"<{6 * (cells + 1)}d", data[:48 * (cells + 1)])
        n = cells + 1
        return {c: (values[c], values[n + c], values[2 * n + c], values[5 * n + c]) for c in range(1, n)}
    found = {}
    for number, line in enumerate(open(path), 1):
        if line.startswith("C "):
            p = line.split()
            try:
                found[int(p[1])] = tuple(float(v) for v in p[2:5] + p[7:8])
            except (ValueError, IndexError):
                refuse(f"{path}, line {number}: a cell's values do not parse")
            if len(found[int(p[1])]) != 4:
                refuse(f"{path}, line {number}: a cell without its pressure")
    return found


def cell_velocities(directory, block, grid_path):
    """{cell number: (u, v, w)} of the last result of a process."""
    return {c: v[:3] for c, v in cell_values(directory, block, grid_path).items()}


def velocities(directory, block, whole=None):
    """(global column i, j, layer) -> (u, v, w) of one process's result; a
    part is placed by matching its grid lines with those of the whole grid."""
    keys = column_keys(directory, block, whole)
    cells = cell_velocities(directory, block, os.path.join(directory, f"unstruc.mpi{block}"))
    if len(cells) != len(keys):
        refuse(f"{os.path.basename(result_file(directory, block))} in {directory} holds {len(cells)} cells, "
               f"its grid {len(keys)} (a grid the run regenerated, as one with a nested window (F 130): write it "
               "with letter H of F 2)")
    return {key: cells[n] for n, key in keys.items()}


def column_keys(directory, block, whole=None):
    """{cell number: (global column i, j, layer)} of a grid laid out as
    scripts/make-channel.py writes it; a part is placed by matching its grid
    lines with those of the whole grid."""
    path = os.path.join(directory, f"unstruc.mpi{block}")
    ni, nj, nk, xy = grid(path)
    first = 1
    if whole is not None:
        wni, wnj, wnk, wxy = whole
        if (nj, nk) != (wnj, wnk):
            refuse(f"{path} has {nj} columns across and {nk} layers, the whole grid {wnj} and {wnk}")
        starts = [s for s in range(wni - ni + 1) if all(same_line(xy[i], wxy[s + i]) for i in range(ni + 1))]
        if not starts:
            refuse(f"the grid lines of {path} match no stretch of lines of the whole grid")
        first = starts[0] + 1
    # Columns are numbered along i first, the cells of a column upwards.
    return {(j * ni + i) * nk + k + 1: (first + i, j, k) for j in range(nj) for i in range(ni) for k in range(nk)}


def component_values(directory, block, cells):
    """{cell number: (concentration of each component)} of compres.mpiN: a
    line of values per cell, then the restart mark's line."""
    path = os.path.join(directory, f"compres.mpi{block}")
    if not os.path.isfile(path):
        refuse(f"{directory} holds no compres.mpi{block}: the run wrote no components (letter E of F 2)")
    rows = []
    for number, line in enumerate(open(path), 1):
        if not line.strip() or line.startswith("restart mark:"):
            continue
        try:
            rows.append(tuple(float(v) for v in line.split()))
        except ValueError:
            refuse(f"{path}, line {number}: a concentration holds no number")
    if len(rows) != cells or len({len(r) for r in rows}) != 1:
        refuse(f"{path} holds {len(rows)} lines of {sorted({len(r) for r in rows})} components, not one line of "
               f"the same components for each of the {cells} cells of its grid")
    return {n: r for n, r in enumerate(rows, 1)}


def placed_velocities(directory, block):
    """(x, y, place in the column) -> (u, v, w) of one process's result on
    the grid the run wrote."""
    path = os.path.join(directory, f"unstruc.mpi{block}")
    places, heights = cell_places(path)
    cells = cell_velocities(directory, block, path)
    if set(cells) != set(places):
        refuse(f"{os.path.basename(result_file(directory, block))} in {directory} holds {len(cells)} cells, "
               f"its grid {len(places)}")
    return {places[c]: v for c, v in cells.items()}, heights


def same_line(a, b):
    return all(abs(p[0] - q[0]) <= 1e-6 * max(1.0, abs(q[0])) and
               abs(p[1] - q[1]) <= 1e-6 * max(1.0, abs(q[1])) for p, q in zip(a, b))


def require_results(directory, blocks, what):
    """Refuses a folder that lacks the grid or the result of a process: a run
    that stopped before writing has nothing to compare."""
    for block in blocks:
        if not os.path.isfile(os.path.join(directory, f"unstruc.mpi{block}")):
            refuse(f"{directory} holds no unstruc.mpi{block}: {what} did not write its results "
                   "(did it end with status 1?)")
        if result_file(directory, block) is None:
            refuse(f"{directory} holds no result.mpi{block} (nor numbered or binary results): {what} did not "
                   "write its results (did it end with status 1?)")


def split_blocks(directory):
    """The process numbers 1..N of the split grids unstruc.mpiN in the folder."""
    numbers = set()
    for path in glob.glob(os.path.join(directory, "unstruc.mpi*")):
        suffix = path.rsplit(".mpi", 1)[1]
        if suffix.isdigit():
            numbers.add(int(suffix))
    if not numbers:
        refuse(f"{directory} holds no unstruc.mpiN: it is not the folder of a split case")
    if numbers != set(range(1, max(numbers) + 1)):
        refuse(f"{directory} holds the grids of processes {sorted(numbers)}, not of 1 to {max(numbers)}")
    return max(numbers)


def written_by_runs(one, two, parts):
    """True when every grid is one the runs wrote (version 2 or 3, with its
    cells), False when none is; a mixture is refused."""
    paths = [os.path.join(one, "unstruc.mpi1")] + [os.path.join(two, f"unstruc.mpi{b}") for b in range(1, parts + 1)]
    written = [header(p)[0] in (2, 3) for p in paths]
    if any(written) and not all(written):
        refuse("some grids were written by the runs (letter H) and others not: the cells cannot be placed alike")
    return written[0]


def where_text(key, placed):
    if placed:
        x, y, k = key
        return f"the cell at x={x:g}, y={y:g}, place {k} from the bottom of its column"
    i, j, k = key
    return f"column i={i}, j={j + 1}, layer {k + 1}"


def written_grid(path):
    """(points (x, y, z), the eight corner point indexes of every cell) of a
    grid the run wrote; refused when the file is a grid as read."""
    version, cells, _, points = header(path)
    if version not in (2, 3):
        refuse(f"{path} is not a grid the run wrote (letter H of F 2): --columns compares the cells the runs built")
    with open(path) as f:
        lines = f.read().split("\n")
    try:
        xyz = [tuple(float(v) for v in line.split()[:3]) for line in lines[1:1 + points]]
        corners = [[int(v) - 1 for v in line.split()[:8]] for line in lines[1 + points:1 + points + cells]]
    except (ValueError, IndexError):
        refuse(f"{path}: its points and cells do not parse")
    if len(xyz) != points or any(len(p) != 3 for p in xyz) or len(corners) != cells or \
            any(len(c) != 8 or min(c) < 0 or max(c) >= points for c in corners):
        refuse(f"{path} does not begin with the grid its header gives: {points} points and {cells} cells")
    return xyz, corners


def column_flow(directory, block):
    """(levels, columns, cells) of one process's result on the grid it wrote:
    levels {(x, y): the highest point of the cells' corners there}, columns
    {(x, y) of the column's centre: (depth-averaged u, v, height, cells)},
    cells {(x, y, place from the bottom): (u, v, w)}."""
    path = os.path.join(directory, f"unstruc.mpi{block}")
    xyz, corners = written_grid(path)
    velocities = cell_velocities(directory, block, path)
    if set(velocities) != set(range(1, len(corners) + 1)):
        refuse(f"{os.path.basename(result_file(directory, block))} in {directory} holds {len(velocities)} cells, "
               f"its grid {len(corners)}")
    levels, stacks = {}, {}
    for n, c in enumerate(corners, 1):
        for p in c:
            x, y, z = xyz[p]
            key = (round(x, 3), round(y, 3))
            levels[key] = max(levels.get(key, z), z)
        bottom = sum(xyz[p][2] for p in c[:4]) / 4
        top = sum(xyz[p][2] for p in c[4:]) / 4
        centre = (round(sum(xyz[p][0] for p in c) / 8, 3), round(sum(xyz[p][1] for p in c) / 8, 3))
        stacks.setdefault(centre, []).append(((bottom + top) / 2, max(top - bottom, 0.0), n))
    columns, cells = {}, {}
    for (x, y), stack in stacks.items():
        height = sum(h for _, h, _ in stack)
        u = sum(h * velocities[n][0] for _, h, n in stack) / height if height > 0 else 0.0
        v = sum(h * velocities[n][1] for _, h, n in stack) / height if height > 0 else 0.0
        columns[(x, y)] = (u, v, height, len(stack))
        for k, (_, _, n) in enumerate(sorted(stack), 1):
            cells[(x, y, k)] = velocities[n]
    return levels, columns, cells


def compare_columns(one_dir, two_dir, parts, tolerance):
    levels, columns, cells = column_flow(one_dir, 1)
    depth = max((c[2] for c in columns.values()), default=0.0) or 1.0
    speed = max([(c[0] ** 2 + c[1] ** 2) ** 0.5 for c in columns.values()] +
                [sum(a * a for a in v) ** 0.5 for v in cells.values()], default=0.0) or 1.0
    # The largest difference of each kind: (relative figure, text).
    worst = {"level": (0.0, None), "depth-averaged": (0.0, None), "cell": (0.0, None)}

    def note(kind, figure, text):
        if worst[kind][1] is None or figure > worst[kind][0]:
            worst[kind] = (figure, text)

    seen_levels, seen_columns, other_counts = set(), set(), set()
    for block in range(1, parts + 1):
        part_levels, part_columns, part_cells = column_flow(two_dir, block)
        for key, z in part_levels.items():
            if key not in levels:
                refuse(f"the grid line at x={key[0]:g}, y={key[1]:g} of process {block} stands where the whole "
                       "grid has none")
            seen_levels.add(key)
            note("level", abs(z - levels[key]) / depth,
                 f"the level at x={key[0]:g}, y={key[1]:g} (process {block}): {z:.6f} m split, "
                 f"{levels[key]:.6f} m in one process")
        for key in part_columns:
            mine = part_columns.get(key, (0.0, 0.0, 0.0, 0))
            whole = columns.get(key, (0.0, 0.0, 0.0, 0))
            seen_columns.add(key)
            if mine[3] != whole[3]:
                other_counts.add(key)
            for field, a, b in zip("uv", mine[:2], whole[:2]):
                note("depth-averaged", abs(a - b) / speed,
                     f"the depth-averaged {field} of the column at x={key[0]:g}, y={key[1]:g} (process {block}, "
                     f"{mine[3]} cells split, {whole[3]} in one process): {a:.6g} m/s split, {b:.6g} m/s in one "
                     "process")
            if mine[3] == whole[3]:
                for k in range(1, mine[3] + 1):
                    for field, a, b in zip("uvw", part_cells[key + (k,)], cells[key + (k,)]):
                        note("cell", abs(a - b) / speed,
                             f"{field} of the cell at x={key[0]:g}, y={key[1]:g}, place {k} from the bottom of its "
                             f"column (process {block}): {a:.6g} m/s split, {b:.6g} m/s in one process")
    # A column the whole grid has and no part: water there against none (its
    # grid lines, which no cell of a part has, are not compared).
    for key in sorted(set(columns) - seen_columns):
        other_counts.add(key)
        u, v, _, n = columns[key]
        note("depth-averaged", (u * u + v * v) ** 0.5 / speed,
             f"the column at x={key[0]:g}, y={key[1]:g}: no cells split, {n} in one process")
    print(f"{parts} processes against 1, by column: largest level difference {worst['level'][0] * depth:.2e} m "
          f"({worst['level'][0]:.2e} of the greatest depth, {depth:g} m), largest depth-averaged velocity difference "
          f"{worst['depth-averaged'][0]:.2e} and cell velocity difference {worst['cell'][0]:.2e} of the largest "
          f"speed ({speed:g} m/s); {len(other_counts)} of {len(seen_columns)} columns with other cell counts")
    if tolerance is None:
        return
    over = [(kind, figure, text) for kind, (figure, text) in worst.items() if not figure <= tolerance]
    if over:
        kind, figure, text = max(over, key=lambda o: o[1])
        measure = "the greatest depth" if kind == "level" else "the largest speed"
        print(f"compare-split.py: the difference exceeds the tolerance: {figure:.2e} of {measure} > "
              f"{tolerance:.2e}, in {text}", file=sys.stderr)
        sys.exit(1)


def compare_components(one_dir, two_dir, parts, placed, whole):
    """The largest difference of each component of compres between the parts
    and the whole run, relative to the largest value of that component in
    the whole run (absolute where it is 0 everywhere): a list of (figure,
    text naming where it stands) per component."""
    def keyed(directory, block, grid_of):
        path = os.path.join(directory, f"unstruc.mpi{block}")
        keys = cell_places(path)[0] if placed else column_keys(directory, block, grid_of)
        values = component_values(directory, block, len(keys))
        return {keys[n]: v for n, v in values.items()}

    one = keyed(one_dir, 1, None)
    count = len(next(iter(one.values())))
    top = [max(abs(v[c]) for v in one.values()) or 1.0 for c in range(count)]
    worst = [(0.0, None)] * count
    for block in range(1, parts + 1):
        part = keyed(two_dir, block, whole)
        for key, values in part.items():
            if len(values) != count:
                refuse(f"compres.mpi{block} in {two_dir} holds {len(values)} components, the whole run's {count}")
            for c, (a, b) in enumerate(zip(values, one[key])):
                figure = abs(a - b) / top[c]
                if worst[c][1] is None or figure > worst[c][0]:
                    worst[c] = (figure, f"component {c + 1} of {where_text(key, placed)} (process {block}): "
                                        f"{a:.6g} split, {b:.6g} in one process (largest {top[c]:.6g})")
    return worst


def compare_pressure(one_dir, two_dir, parts, placed, whole):
    """(largest pressure difference between the parts and the whole run
    relative to the whole run's pressure spread, in Pa, the spread in Pa,
    the text naming where it stands)."""
    def keyed(directory, block, grid_of):
        path = os.path.join(directory, f"unstruc.mpi{block}")
        keys = cell_places(path)[0] if placed else column_keys(directory, block, grid_of)
        return {keys[n]: v[3] for n, v in cell_values(directory, block, path).items() if n in keys}

    one = keyed(one_dir, 1, None)
    spread = max(one.values()) - min(one.values()) or 1.0
    worst, text = 0.0, None
    for block in range(1, parts + 1):
        for key, p in keyed(two_dir, block, whole).items():
            if key in one and (text is None or abs(p - one[key]) > worst):
                worst = abs(p - one[key])
                text = (f"p of {where_text(key, placed)} (process {block}): {p:.6g} Pa split, {one[key]:.6g} Pa "
                        "in one process")
    return worst / spread, worst, spread, text


def pressure_tolerance(flags, tolerance):
    """The tolerance of the pressure from --pressure or --pressure=PTOL;
    None when the pressure is only reported."""
    for flag in flags:
        if flag == "--pressure":
            return tolerance
        if flag.startswith("--pressure="):
            try:
                return float(flag.split("=", 1)[1])
            except ValueError:
                sys.exit(__doc__)
    return None


def main():
    flags = {a for a in sys.argv[1:] if a.startswith("--")}
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    pressure_flags = {f for f in flags if f == "--pressure" or f.startswith("--pressure=")}
    if len(args) < 2 or not flags - pressure_flags <= {"--columns", "--components"} or len(pressure_flags) > 1 or \
            ("--columns" in flags and len(flags) > 1):
        sys.exit(__doc__)
    by_column, components = "--columns" in flags, "--components" in flags
    one_dir, two_dir = args[0], args[1]
    tolerance = float(args[2]) if len(args) > 2 else None
    held_pressure = pressure_tolerance(pressure_flags, tolerance)
    if by_column:
        require_results(one_dir, [1], "the one-process run")
        parts = split_blocks(two_dir)
        require_results(two_dir, range(1, parts + 1), "the split run")
        compare_columns(one_dir, two_dir, parts, tolerance)
        return
    require_results(one_dir, [1], "the one-process run")
    parts = split_blocks(two_dir)
    require_results(two_dir, range(1, parts + 1), "the split run")
    placed = written_by_runs(one_dir, two_dir, parts)
    whole = None
    if placed:
        one, whole_heights = placed_velocities(one_dir, 1)
    else:
        whole = grid(os.path.join(one_dir, "unstruc.mpi1"))
        one = velocities(one_dir, 1)
    speed = max(sum(c * c for c in v) ** 0.5 for v in one.values())
    if speed == 0:
        # Water at rest (a run that solves no flow): the differences are
        # measured in m/s, so any flow of the split run shows.
        speed = 1.0
    worst, where = 0.0, None
    compared = set()
    for block in range(1, parts + 1):
        if placed:
            part, heights = placed_velocities(two_dir, block)
            for (x, y), n in sorted(heights.items()):
                if whole_heights.get((x, y), n) != n:
                    refuse(f"the column at x={x:g}, y={y:g} holds {n} cells in process {block}, "
                           f"{whole_heights[(x, y)]} in the whole grid (--columns compares such grids by column)")
        else:
            part = velocities(two_dir, block, whole)
        for key, v in part.items():
            if key not in one:
                refuse(f"{where_text(key, placed)} of process {block} stands where the whole grid has no cell")
            compared.add(key)
            for field, a, b in zip("uvw", v, one[key]):
                d = abs(a - b) / speed
                if where is None or d > worst:
                    worst, where = d, (key, field, block, a, b)
    missing = set(one) - compared
    if missing:
        refuse(f"the parts in {two_dir} leave {len(missing)} cells of the whole grid uncompared "
               f"(the first {where_text(min(missing), placed)})")
    print(f"{parts} processes against 1: largest velocity difference {worst:.2e} of the largest speed")
    over = []
    if tolerance is not None and not worst <= tolerance:
        key, field, block, a, b = where
        over.append(f"{worst:.2e} of the largest speed ({speed:.6g} m/s) > {tolerance:.2e}, in {field} of "
                    f"{where_text(key, placed)} (process {block}): {a:.6g} m/s split, {b:.6g} m/s in one process")
    figure, pascals, spread, text = compare_pressure(one_dir, two_dir, parts, placed, whole)
    print(f"{parts} processes against 1: largest pressure difference {pascals:.2e} Pa ({figure:.2e} of the largest "
          f"pressure difference in one process, {spread:.6g} Pa)")
    if held_pressure is not None and not figure <= held_pressure:
        over.append(f"{figure:.2e} of the largest pressure difference ({spread:.6g} Pa) > {held_pressure:.2e}, in "
                    f"{text}")
    if components:
        found = compare_components(one_dir, two_dir, parts, placed, whole)
        print(f"{parts} processes against 1: largest difference of each component, relative to its largest value "
              "in one process: " + ", ".join(f"{c + 1}: {figure:.2e}" for c, (figure, _) in enumerate(found)))
        over += [f"{figure:.2e} > {tolerance:.2e}, in {text}" for figure, text in found
                 if tolerance is not None and not figure <= tolerance]
    for text in over:
        print(f"compare-split.py: the difference exceeds the tolerance: {text}", file=sys.stderr)
    if over:
        sys.exit(1)


if __name__ == "__main__":
    main()
