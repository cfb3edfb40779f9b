#!/usr/bin/python3
"""ParaView files of a small run, read back by VTK's own legacy readers.

Usage: vtk_readback.py ENGINE CHANNEL_FIXTURE_DIR

Runs ENGINE on the straight channel (10 x 3 columns of 4 cells) with the
letters U, W and M, the two ParaView files, the per-block plan and the
Tuplo cell file asked for by F 329, and a G 24 list of many letters: some
whose arrays the run does not keep, some whose names repeat. Then reads the
files with vtkUnstructuredGridReader and vtkStructuredGridReader and checks
counts, field names and sizes, the cells, and that every point's velocity
is the mean of the cells VTK finds around it (eight inside the water, four
on the bed, one at a corner of the domain at the bed), the cell velocities
taken from the Tuplo file.

Runs under Debian's python3, which python3-vtk9 serves.
"""
import os
import shutil
import subprocess
import sys
import tempfile

from vtkmodules.vtkCommonCore import vtkIdList
from vtkmodules.vtkFiltersVerdict import vtkMeshQuality
from vtkmodules.vtkIOLegacy import vtkStructuredGridReader, vtkUnstructuredGridReader

# G 24 entries (letter, level, size) with the field names of the
# three-dimensional and the plan-view file. P, G, q, N and M read arrays this
# run does not allocate; "Error" and repeated letters get the entry number.
ENTRIES = [
    ("k", 2, 0, "Turbulent_k", "Turbulent_k_2"),
    ("k", 2, 0, "Turbulent_k_1", "Turbulent_k_2_1"),
    ("e", 0, 0, "Epsilon", "Epsilon"),
    ("p", 1, 0, "Pressure", "Pressure_1"),
    ("V", 0, 0, "Horiz_velocity", "Horiz_velocity"),
    ("u", 0, 0, "Horiz_velocity_5", "Horiz_velocity_5"),
    ("F", 0, 0, "Froude_number", "Froude_number"),
    ("A", 0, 0, "Reynolds_number", "Reynolds_number"),
    ("D", 0, 0, "Depth-averaged_velocity", "Depth-averaged_velocity"),
    ("B", 0, 0, "Bed_slope", "Error"),
    ("C", 0, 0, "Secondary_current_angle", "Error_10"),
    ("G", 0, 0, "Error", "Error_11"),
    ("P", 0, 0, "Porosity", "Porosity_0"),
    ("q", 0, 0, "Water_Quality_0", "Water_Quality_0"),
    ("z", 0, 0, "Bed_level", "Bed_level"),
    ("y", 0, 0, "Depth", "Depth"),
    ("v", 0, 0, "Water_level", "Water_level"),
    ("s", 0, 0, "Bed_movement", "Bed_movement"),
    ("t", 0, 0, "Sediment_thickness", "Sediment_thickness"),
    ("i", 0, 0, "No_cells_vertical_direction", "No_cells_vertical_direction"),
    ("m", 0, 0, "Bed_shear", "Bed_shear"),
    ("w", 0, 0, "Uz", "Uz_0"),
    ("R", 1, 0, "Residual_pressure", "Residual_pressure_1"),
    ("K", 1, 0, "Residual_k", "Residual_k_1"),
    ("a", 2, 0, "D50_level2", "D50_level_2"),
    ("c", 1, 1, "Sediment_conc_size_1", "Sediment_conc_lev_1_size_1"),
    ("r", 0, 0, "Roughness", "Roughness"),
    ("h", 0, 0, "Roughness/Depth", "Roughness/Depth"),
    ("b", 0, 0, "Bed_form_height", "Bed_form_height"),
    ("l", 0, 0, "Bed_sediment_thickness", "Bed_sediment_thickness"),
    ("L", 0, 0, "Top_sediment_layer_thickness", "Sediment_layer_thickness_level_1"),
    ("J", 0, 0, "Error_31", "Max_kinetic_energy"),
    ("N", 0, 0, "Error_32", "Bed_sediment_fraction_layer_0"),
    ("M", 0, 0, "Error_33", "Slide_movement_(meters)"),
    ("x", 0, 0, "Temperature_gradient", "Temperature_gradient"),
    ("g", 0, 0, "Error_35", "Error_35"),
]
POINTS, CELLS = 220, 120  # the channel: 11 x 4 grid lines of 5 points
PLAN_I, PLAN_J = 12, 5  # columns 2..11 by 2..4 and the ring around them
VTK_HEXAHEDRON = 12

failures = 0


def check(ok, what):
    global failures
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures += 1


def run_channel(engine, fixture, work):
    shutil.copy(os.path.join(fixture, "unstruc"), work)
    with open(os.path.join(fixture, "control")) as f:
        control = f.read().replace("F 2 U\n", "F 2 UWM\n")
    entries = " ".join("%s %d %d" % (e[0], e[1], e[2]) for e in ENTRIES)
    control += "K 1 20\nF 329 1 0 0 0 0 1 1 1 1\nG 24 %d %s\n" % (len(ENTRIES), entries)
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


def check_cell_file(work):
    reader = vtkUnstructuredGridReader()
    reader.SetFileName(os.path.join(work, "ParaView3U.vtk"))
    reader.ReadAllScalarsOn()
    reader.ReadAllVectorsOn()
    reader.Update()
    grid = reader.GetOutput()
    check(grid.GetNumberOfPoints() == POINTS, "3D file: %d points" % grid.GetNumberOfPoints())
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
    check_fields(point_fields(grid), [e[4] for e in ENTRIES], PLAN_I * PLAN_J, "Velocities")


def main():
    engine, fixture = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="vtk-readback-")
    try:
        run_channel(engine, fixture, work)
        check_cell_file(work)
        check_plan_file(work, "pav2_00000.vtk")
        check_plan_file(work, "ParaView2_n1.vtk")
        with open(os.path.join(work, "rezizo.mpi1")) as f:
            log = f.read()
        for letter in "PGqN":
            check("(letter %s); field" % letter in log, "the log names letter %s as having no data" % letter)
        check("field name Horiz_velocity is used by an earlier G 24 entry; entry 5" in log,
              "the log names the repeated field name")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
