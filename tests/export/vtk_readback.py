#!/usr/bin/python3
"""Viewer files of two small runs, read back by VTK's own readers.

Usage: vtk_readback.py ENGINE CHANNEL_FIXTURE_DIR NESTED_EXAMPLE_DIR

Runs ENGINE on the straight channel (10 x 3 columns of 4 cells) with the
letters U, W and M, every viewer file and the Tuplo cell file asked for by
F 329, and a G 24 list of many letters: some whose arrays the run does not
keep, some whose names repeat. Then reads the files with
vtkUnstructuredGridReader, vtkStructuredGridReader and vtkTecplotReader and
checks counts, field names and sizes, the cells, and that every point's
velocity is the mean of the cells VTK finds around it (eight inside the
water, four on the bed, one at a corner of the domain at the bed), the cell
velocities taken from the Tuplo file.

Then runs the channel with a nested block (examples/nested, 40 outer
iterations) and checks what a viewer shows of it: no point written twice,
every point the mean of all cells around it across the outline of the
nested block, so that no point is still where the cells around it flow; the
plan views with the flow at their edges; one Tecplot plan per block beside
the whole-grid plan, each with a speed column that agrees with its Ux and Uy
on every line.

Runs under a python3 with VTK's modules: Debian's python3 with python3-vtk9,
or ParaView's own (tests/export/vtk-python.sh chooses).
"""
import os
import shutil
import subprocess
import sys
import tempfile

import math

from vtkmodules.vtkCommonCore import vtkIdList
from vtkmodules.vtkFiltersVerdict import vtkMeshQuality
from vtkmodules.vtkIOGeometry import vtkTecplotReader
from vtkmodules.vtkIOLegacy import vtkStructuredGridReader, vtkUnstructuredGridReader

# G 24 entries (letter, level, size) with the field names of the
# three-dimensional and the plan-view file (whose cell letters are named by
# the plot level they show, 2 here, whatever their entry's level). P, G, q, N and M read arrays this
# run does not allocate; "Error" and repeated letters get the entry number.
ENTRIES = [
    ("k", 2, 0, "Turbulent_k", "Turbulent_k_2"),
    ("k", 2, 0, "Turbulent_k_1", "Turbulent_k_2_1"),
    ("e", 0, 0, "Epsilon", "Epsilon_2"),
    ("p", 1, 0, "Pressure", "Pressure_2"),
    ("V", 0, 0, "Horiz_velocity", "Horiz_velocity"),
    ("u", 0, 0, "Horiz_velocity_5", "Horiz_velocity_5"),
    ("F", 0, 0, "Froude_number", "Froude_number"),
    ("A", 0, 0, "Reynolds_number", "Reynolds_number"),
    ("D", 0, 0, "Depth-averaged_velocity", "Depth-averaged_velocity"),
    ("B", 0, 0, "Bed_slope", "Bed_slope"),
    ("C", 0, 0, "Secondary_current_angle", "Secondary_current_angle"),
    ("G", 0, 0, "Yield_ratio", "Yield_ratio"),
    ("P", 0, 0, "Porosity", "Porosity_2"),
    ("q", 0, 0, "Water_Quality_0", "Water_Quality_2"),
    ("z", 0, 0, "Bed_level", "Bed_level"),
    ("y", 0, 0, "Depth", "Depth"),
    ("v", 0, 0, "Water_level", "Water_level"),
    ("s", 0, 0, "Bed_movement", "Bed_movement"),
    ("t", 0, 0, "Sediment_thickness", "Sediment_thickness"),
    ("i", 0, 0, "No_cells_vertical_direction", "No_cells_vertical_direction"),
    ("m", 0, 0, "Bed_shear", "Bed_shear"),
    ("w", 0, 0, "Uz", "Uz_2"),
    ("R", 1, 0, "Residual_pressure", "Residual_pressure_2"),
    ("K", 1, 0, "Residual_k", "Residual_k_2"),
    ("a", 2, 0, "D50_level2", "D50_level_2"),
    ("c", 1, 1, "Sediment_conc_size_1", "Sediment_conc_lev_2_size_1"),
    ("r", 0, 0, "Roughness", "Roughness"),
    ("h", 0, 0, "Roughness/Depth", "Roughness/Depth"),
    ("b", 0, 0, "Bed_form_height", "Bed_form_height"),
    ("l", 0, 0, "Bed_sediment_thickness", "Bed_sediment_thickness"),
    ("L", 0, 0, "Top_sediment_layer_thickness", "Sediment_layer_thickness_level_1"),
    ("J", 0, 0, "Error", "Max_kinetic_energy"),
    ("N", 0, 0, "Error_32", "Bed_sediment_fraction_layer_0"),
    ("M", 0, 0, "Error_33", "Slide_movement_(meters)"),
    ("x", 0, 0, "Temperature_gradient", "Temperature_gradient"),
    ("I", 0, 0, "Eddy-viscosity-vert", "Eddy-viscosity-vert_2"),
    ("g", 0, 0, "Error_36", "Error"),
]
POINTS, CELLS = 220, 120  # the channel: 11 x 4 grid lines of 5 points
PLAN_I, PLAN_J = 12, 5  # columns 2..11 by 2..4 and the ring around them
VTK_HEXAHEDRON = 12
VTK_DOUBLE = 11

failures = 0


def check(ok, what):
    global failures
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures += 1


def run_engine(engine, work, control):
    with open(os.path.join(work, "control"), "w") as f:
        f.write(control)
    env = dict(os.environ)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
    env["OMP_NUM_THREADS"] = "1"
    run = subprocess.run([engine], cwd=work, env=env, capture_output=True, text=True, timeout=120)
    check(run.returncode == 1, "the run ends normally (exit status %d)" % run.returncode)
    if run.returncode != 1:
        print(run.stdout + run.stderr)
        sys.exit(1)


def run_channel(engine, fixture, work):
    shutil.copy(os.path.join(fixture, "unstruc"), work)
    with open(os.path.join(fixture, "control")) as f:
        control = f.read().replace("F 2 U\n", "F 2 UWM\n")
    entries = " ".join("%s %d %d" % (e[0], e[1], e[2]) for e in ENTRIES)
    control += "K 1 20\nF 329 1 1 1 1 1 1 1 1 1\nG 24 %d %s\n" % (len(ENTRIES), entries)
    run_engine(engine, work, control)


# The nested example after 40 outer iterations, enough for every cell to
# carry flow, with every viewer file, the Tuplo cell file and the letters
# V (speed), D (depth-averaged speed) and z.
def run_nested(engine, example, work):
    shutil.copy(os.path.join(example, "unstruc"), work)
    with open(os.path.join(example, "control")) as f:
        control = f.read()
    check("K 1 4000 50000\n" in control, "the nested example sets K 1 4000 50000")
    control = control.replace("K 1 4000 50000\n", "K 1 40 50000\n")
    control += "F 329 1 1 1 1 1 1 1 1 1\nG 24 3 V 0 0 D 0 0 z 0 0\n"
    run_engine(engine, work, control)


def point_fields(data):
    pd = data.GetPointData()
    return {pd.GetArrayName(n): pd.GetArray(n) for n in range(pd.GetNumberOfArrays())}


def check_fields(fields, names, points, vectors):
    expected = set(names) | {vectors}
    check(set(fields) == expected, "field names: missing %s, unexpected %s"
          % (sorted(expected - set(fields)), sorted(set(fields) - expected)))
    for name in names:
        a = fields.get(name)
        check(a is not None and a.GetNumberOfTuples() == points and a.GetNumberOfComponents() == 1,
              "field %s has %d values" % (name, points))
    v = fields.get(vectors)
    check(v is not None and v.GetNumberOfTuples() == points and v.GetNumberOfComponents() == 3,
          "vectors %s for %d points" % (vectors, points))


def tuplo_velocities(work):
    cells = []
    with open(os.path.join(work, "TuploPkt.dat")) as f:
        for line in f:
            w = line.split()
            cells.append((float(w[3]), float(w[4]), float(w[5])))
    return cells


def check_momentum_viscosity(work):
    # The viewers show the eddy viscosity of the momentum equations,
    # 1000 x 0.09 k^2 / epsilon with k-epsilon, not the epsilon equation's
    # 1/1.3 of it that the arrays hold after the last equation of a step.
    ratios = []
    with open(os.path.join(work, "TuploPkt.dat")) as f:
        for line in f:
            w = [float(x) for x in line.split()]
            k, eps, gamma = w[7], w[8], w[9]
            if eps > 0 and k > 1e-4:
                ratios.append(gamma / (90 * k * k / eps))
    ratios.sort()
    middle = ratios[len(ratios) // 2] if ratios else 0
    check(abs(middle - 1) < 0.02, "the eddy viscosity is 1000 x 0.09 k^2 / epsilon (median ratio %.4f)" % middle)


def check_cell_file(work):
    reader = vtkUnstructuredGridReader()
    reader.SetFileName(os.path.join(work, "ParaView3U.vtk"))
    reader.ReadAllScalarsOn()
    reader.ReadAllVectorsOn()
    reader.Update()
    grid = reader.GetOutput()
    check(grid.GetNumberOfPoints() == POINTS, "3D file: %d points" % grid.GetNumberOfPoints())
    # Survey coordinates (a northing of 5 432 km) keep their millimetres
    # only where the reader stores the points in double.
    check(grid.GetPoints().GetDataType() == VTK_DOUBLE, "3D file: points stored in double")
    check(grid.GetNumberOfCells() == CELLS, "3D file: %d cells" % grid.GetNumberOfCells())
    check(all(grid.GetCellType(c) == VTK_HEXAHEDRON for c in range(grid.GetNumberOfCells())),
          "3D file: every cell a hexahedron")
    quality = vtkMeshQuality()
    quality.SetInputData(grid)
    quality.SetHexQualityMeasureToVolume()
    quality.Update()
    volumes = quality.GetOutput().GetCellData().GetArray("Quality")
    smallest = min(volumes.GetValue(c) for c in range(volumes.GetNumberOfTuples()))
    check(smallest > 0, "3D file: every hexahedron has a positive volume (smallest %g m3)" % smallest)
    fields = point_fields(grid)
    check_fields(fields, [e[3] for e in ENTRIES], POINTS, "Velocity")

    cells = tuplo_velocities(work)
    check(len(cells) == CELLS, "Tuplo file: %d cells" % len(cells))
    check_momentum_viscosity(work)
    velocity = fields["Velocity"]
    counts = {}
    worst = 0.0
    ids = vtkIdList()
    for p in range(grid.GetNumberOfPoints()):
        grid.GetPointCells(p, ids)
        around = [ids.GetId(n) for n in range(ids.GetNumberOfIds())]
        counts[len(around)] = counts.get(len(around), 0) + 1
        for axis in range(3):
            mean = sum(cells[c][axis] for c in around) / len(around)
            worst = max(worst, abs(velocity.GetComponent(p, axis) - mean))
    check(worst < 2e-6, "every point's velocity is the mean of its cells (largest difference %g)" % worst)
    # 10 x 3 columns of 4 cells: 18 inner grid lines with 3 points in the
    # water and 2 on the bed and the surface, 22 edge lines and 4 corner
    # lines of the domain.
    check(counts == {8: 18 * 3, 4: 18 * 2 + 22 * 3, 2: 22 * 2 + 4 * 3, 1: 4 * 2},
          "points average 8 cells inside the water, 4 on the bed, 1 at a domain corner: %s" % sorted(counts.items()))
    speeds = [abs(velocity.GetComponent(p, 0)) for p in range(POINTS)]
    check(max(speeds) > 0.05, "the run has a flow (largest point speed %g m/s)" % max(speeds))


def check_plan_file(work, name):
    reader = vtkStructuredGridReader()
    reader.SetFileName(os.path.join(work, name))
    reader.ReadAllScalarsOn()
    reader.ReadAllVectorsOn()
    reader.Update()
    grid = reader.GetOutput()
    check(tuple(grid.GetDimensions()) == (PLAN_I, PLAN_J, 1), "%s: dimensions %s" % (name, grid.GetDimensions()))
    check(grid.GetNumberOfPoints() == PLAN_I * PLAN_J, "%s: %d points" % (name, grid.GetNumberOfPoints()))
    check(grid.GetPoints().GetDataType() == VTK_DOUBLE, "%s: points stored in double" % name)
    check_fields(point_fields(grid), [e[4] for e in ENTRIES], PLAN_I * PLAN_J, "Velocities")


# ---- What a viewer shows ---------------------------------------------------------

def speed(vectors, p):
    return math.hypot(vectors.GetComponent(p, 0), vectors.GetComponent(p, 1))


def check_shown_points(label, grid, velocity, cells):
    """Points of a three-dimensional file: none written twice, each the mean
    of the cells around it, none still where every cell around it flows.
    velocity(p) gives a point's (u, v), cells the (u, v, w) of every cell."""
    seen = {}
    for p in range(grid.GetNumberOfPoints()):
        key = tuple(round(c, 4) for c in grid.GetPoint(p))
        seen[key] = seen.get(key, 0) + 1
    twice = [k for k, n in seen.items() if n > 1]
    check(not twice, "%s: no point written twice (%d positions are, e.g. %s)" % (label, len(twice), twice[:3]))
    ids = vtkIdList()
    worst, still, lonely = 0.0, [], 0
    for p in range(grid.GetNumberOfPoints()):
        grid.GetPointCells(p, ids)
        around = [ids.GetId(n) for n in range(ids.GetNumberOfIds())]
        if not around:
            lonely += 1
            continue
        u, v = velocity(p)
        for axis, value in enumerate((u, v)):
            worst = max(worst, abs(value - sum(cells[c][axis] for c in around) / len(around)))
        flowing = all(math.hypot(cells[c][0], cells[c][1]) > 1e-3 for c in around)
        if flowing and math.hypot(u, v) < 1e-9:
            still.append(grid.GetPoint(p))
    check(lonely == 0, "%s: every point is a corner of a cell (%d are not)" % (label, lonely))
    check(worst < 2e-6, "%s: every point's velocity is the mean of the cells around it (largest difference %g)"
          % (label, worst))
    check(not still, "%s: no point is still where every cell around it flows (%d are, e.g. %s)"
          % (label, len(still), still[:3]))


def read_cell_file(work):
    reader = vtkUnstructuredGridReader()
    reader.SetFileName(os.path.join(work, "ParaView3U.vtk"))
    reader.ReadAllScalarsOn()
    reader.ReadAllVectorsOn()
    reader.Update()
    return reader.GetOutput()


def read_tecplot(work, name):
    """The zone of a Tecplot file as VTK's reader gives it, with its points
    placed at X1, X2, X3 (which the reader does not take as coordinates)."""
    reader = vtkTecplotReader()
    reader.SetFileName(os.path.join(work, name))
    reader.Update()
    out = reader.GetOutput()
    check(out.GetNumberOfBlocks() == 1, "%s: one zone" % name)
    zone = out.GetBlock(0)
    pd = zone.GetPointData()
    x, y, z = (pd.GetArray(n) for n in ("X1", "X2", "X3"))
    points = zone.GetPoints()
    for p in range(zone.GetNumberOfPoints()):
        points.SetPoint(p, x.GetValue(p), y.GetValue(p), z.GetValue(p))
    return zone


def check_cell_files(label, work):
    cells = tuplo_velocities(work)
    grid = read_cell_file(work)
    check(grid.GetNumberOfCells() == len(cells), "%s 3D file: %d cells" % (label, grid.GetNumberOfCells()))
    velocity = point_fields(grid)["Velocity"]
    check_shown_points(label + " ParaView3U.vtk", grid, lambda p: velocity.GetTuple3(p)[:2], cells)

    zone = read_tecplot(work, "tecplfe.dat")
    check(zone.GetNumberOfCells() == len(cells), "%s tecplfe.dat: %d elements" % (label, zone.GetNumberOfCells()))
    check(zone.GetNumberOfPoints() == grid.GetNumberOfPoints(),
          "%s tecplfe.dat: the nodes of the 3D file (%d)" % (label, zone.GetNumberOfPoints()))
    pd = zone.GetPointData()
    ux, uy = pd.GetArray("Ux"), pd.GetArray("Uy")
    check_shown_points(label + " tecplfe.dat", zone, lambda p: (ux.GetValue(p), uy.GetValue(p)), cells)


def check_plan_flow(label, work, name, dims, depth_averaged):
    """A plan view: the flow shows wherever the column a point takes its
    values from has water moving (its depth-averaged speed above 0), on the
    ring of points round the block too."""
    reader = vtkStructuredGridReader()
    reader.SetFileName(os.path.join(work, name))
    reader.ReadAllScalarsOn()
    reader.ReadAllVectorsOn()
    reader.Update()
    grid = reader.GetOutput()
    check(tuple(grid.GetDimensions()) == dims + (1,), "%s %s: dimensions %s" % (label, name, grid.GetDimensions()))
    fields = point_fields(grid)
    vectors, column = fields["Velocities"], fields[depth_averaged]
    still = [grid.GetPoint(p) for p in range(grid.GetNumberOfPoints())
             if column.GetValue(p) > 1e-3 and speed(vectors, p) < 1e-9]
    check(not still, "%s %s: every point over flowing water shows it (%d do not, e.g. %s)"
          % (label, name, len(still), still[:3]))
    ring = [p for p in range(grid.GetNumberOfPoints())
            if p % dims[0] in (0, dims[0] - 1) or p // dims[0] in (0, dims[1] - 1)]
    moving = sum(1 for p in ring if speed(vectors, p) > 1e-3)
    return grid, moving, len(ring)


def check_tecplot_plan(label, work, name, dims, level):
    zone = read_tecplot(work, name)
    check(tuple(zone.GetDimensions()[:2]) == dims, "%s %s: %s points" % (label, name, zone.GetDimensions()))
    with open(os.path.join(work, name)) as f:
        title = f.readline()
    check(title.rstrip().endswith(", level %d\"" % level), "%s %s: the title names level %d: %s"
          % (label, name, level, title.strip()))
    pd = zone.GetPointData()
    ux, uy, v = pd.GetArray("Ux"), pd.GetArray("Uy"), pd.GetArray("Horiz. velocity")
    worst = max(abs(v.GetValue(p) - math.hypot(ux.GetValue(p), uy.GetValue(p)))
                for p in range(zone.GetNumberOfPoints()))
    check(worst < 2e-6, "%s %s: speed = sqrt(Ux^2 + Uy^2) on every line (largest difference %g)"
          % (label, name, worst))
    return zone


def check_nested(work):
    check_cell_files("nested", work)
    # Block 1 is 50 x 10 columns, the nested block 2 18 x 18; each plan has
    # a ring of points round the block's columns.
    plans = {"ParaView2.vtk": (52, 12), "ParaView2_n1.vtk": (52, 12), "ParaView2_n2.vtk": (20, 20)}
    for name, dims in plans.items():
        grid, moving, ring = check_plan_flow("nested", work, name, dims, "Depth-averaged_velocity")
        if dims == (52, 12):
            check(moving == ring, "nested %s: the flow shows on all %d points of the outer ring (%d do)"
                  % (name, ring, moving))
            positions = {tuple(round(c, 4) for c in grid.GetPoint(p)) for p in range(grid.GetNumberOfPoints())}
            check(len(positions) == grid.GetNumberOfPoints(), "nested %s: no point written twice" % name)
        # A point whose own column has no cells shows the cell of the block
        # nested in it or around it: the whole channel flows in the plan of
        # block 1, and in the nested block's plan only the closed columns of
        # its outline, which no cell covers, stand still.
        vectors = point_fields(grid)["Velocities"]
        still = sum(1 for p in range(grid.GetNumberOfPoints()) if speed(vectors, p) < 1e-9)
        limit = 48 if name == "ParaView2_n2.vtk" else 0
        check(still <= limit, "nested %s: %d points show still water, at most %d may" % (name, still, limit))
    tecplot = {"tecplot2.dat": (52, 12), "tecplot2_n1.dat": (52, 12), "tecplot2_n2.dat": (20, 20)}
    for name, dims in tecplot.items():
        check_tecplot_plan("nested", work, name, dims, 2)
    with open(os.path.join(work, "tecplot2.dat")) as f:
        title = f.readline()
    check("Written by letter M after letter W" in title, "nested tecplot2.dat: the title says that letter M "
          "wrote the results of letter W: %s" % title.strip())
    whole = read_tecplot(work, "tecplot2.dat").GetPointData().GetArray("X1")
    check(whole.GetRange()[1] - whole.GetRange()[0] > 99, "nested tecplot2.dat: the plan of the whole channel")


def main():
    engine, fixture, nested = sys.argv[1], sys.argv[2], sys.argv[3]
    work = tempfile.mkdtemp(prefix="vtk-readback-")
    try:
        run_channel(engine, fixture, work)
        check_cell_file(work)
        check_plan_file(work, "ParaView2.vtk")
        check_plan_file(work, "ParaView2_n1.vtk")
        check_cell_files("channel", work)
        with open(os.path.join(work, "rezizo.mpi1")) as f:
            log = f.read()
        for letter in "PGqN":
            check("(letter %s); field" % letter in log, "the log names letter %s as having no data" % letter)
        check("field name Horiz_velocity is used by an earlier G 24 entry; entry 5" in log,
              "the log names the repeated field name")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    work = tempfile.mkdtemp(prefix="vtk-readback-nested-")
    try:
        run_nested(engine, nested, work)
        check_nested(work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
