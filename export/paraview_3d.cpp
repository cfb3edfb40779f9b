// The ParaView three-dimensional file: the whole grid as a legacy VTK
// unstructured grid of hexahedra, with the velocity vectors and one scalar
// field per G 24 entry as point data.
//
// The solution is stored per cell, so a point shows the mean of the cells
// that touch it, across block joints and the outline of a nested block,
// where coincident grid points are written as one point; the letters of the
// structured grid are read at the grid point the point stands on.
#include <algorithm>
#include <cstdio>
#include <string>

#include "export/export.h"
#include "export/fields.h"
#include "export/grid_points.h"
#include "export/letters.h"
#include "io/output_files.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

namespace {

constexpr int VtkHexahedron = 12;

std::FILE* openCellFile(char* name, std::size_t size) {
  if (numberedOutput()) return createNumbered(name, size, "paru3_", "paru.mpi%d.", 5, ".vtk");
  std::snprintf(name, size, "%s", plainViewerFileName(ViewerFile::ParaView3D).c_str());
  return openOrStop(name, "cannot open file '%s' ");
}

// ---- Field names ---------------------------------------------------------------------

// The "D%2d" of letter a is written with a zero for fractions below 10 %,
// so that the name stays one word. Letters not listed are named "Error".
constexpr LetterLabel CellLabels[] = {
    {'A', "Reynolds_number", LabelNumbers::None},
    {'B', "Bed_slope", LabelNumbers::None},
    {'C', "Secondary_current_angle", LabelNumbers::None},
    {'D', "Depth-averaged_velocity", LabelNumbers::None},
    {'E', "Residual_epsilon", LabelNumbers::None},
    {'F', "Froude_number", LabelNumbers::None},
    {'G', "Yield_ratio", LabelNumbers::None},
    {'H', "Residual_horizontal_velocity", LabelNumbers::None},
    {'I', "Eddy-viscosity-vert", LabelNumbers::None},
    {'K', "Residual_k", LabelNumbers::None},
    {'L', "Top_sediment_layer_thickness", LabelNumbers::None},
    {'O', "Potential_bed_concentration", LabelNumbers::None},
    {'P', "Porosity", LabelNumbers::None},
    {'R', "Residual_pressure", LabelNumbers::None},
    {'T', "Horizontal_normal_stress_(Pa)", LabelNumbers::None},
    {'V', "Horiz_velocity", LabelNumbers::None},
    {'u', "Horiz_velocity", LabelNumbers::None},
    {'W', "Residual_vertical_velocity", LabelNumbers::None},
    {'a', "D%02d_level%d", LabelNumbers::PercentLayer},
    {'b', "Bed_form_height", LabelNumbers::None},
    {'c', "Sediment_conc_size_%d", LabelNumbers::Size},
    {'d', "Eddy-viscosity", LabelNumbers::None},
    {'e', "Epsilon", LabelNumbers::None},
    {'f', "Bed_sediment_fraction_size_%d", LabelNumbers::Size},
    {'h', "Roughness/Depth", LabelNumbers::None},
    {'i', "No_cells_vertical_direction", LabelNumbers::None},
    {'k', "Turbulent_k", LabelNumbers::None},
    {'l', "Bed_sediment_thickness", LabelNumbers::None},
    {'m', "Bed_shear", LabelNumbers::None},
    {'p', "Pressure", LabelNumbers::None},
    {'q', "Water_Quality_%d ", LabelNumbers::Size},
    {'r', "Roughness", LabelNumbers::None},
    {'s', "Bed_movement", LabelNumbers::None},
    {'t', "Sediment_thickness", LabelNumbers::None},
    {'v', "Water_level", LabelNumbers::None},
    {'w', "Uz", LabelNumbers::None},
    {'x', "Temperature_gradient", LabelNumbers::None},
    {'y', "Depth", LabelNumbers::None},
    {'z', "Bed_level", LabelNumbers::None},
};

// ---- Sections of the file ----------------------------------------------------------

void writeGeometry(std::FILE* f, const char* file, const ViewerPoints& points) {
  std::fprintf(f, "# vtk DataFile Version 2.0\n");
  std::fprintf(f, "QUELM 2 %s %lf seconds\n", TSets.Title + 1, Time);
  std::fprintf(f, "ASCII\n");
  std::fprintf(f, "DATASET UNSTRUCTURED_GRID\n");
  std::fprintf(f, "POINTS %d double\n", points.count());
  FieldCheck check(file, "POINTS");
  for (int n = 1; n <= points.count(); ++n) {
    const int p = points.point(n);
    std::fprintf(f, "%lf %lf %lf\n", check(Px[p]), check(Py[p]), check(Pz[p]));
  }
  check.report();
  std::fprintf(f, "\n");
  // Corners in the cell's own order are the corner order of the hexahedron;
  // the file numbers its points from 0.
  const int cells = lastGridCell();
  std::fprintf(f, "CELLS %d %d\n", cells, 9 * cells);
  for (int c = 1; c <= cells; ++c) {
    std::fprintf(f, "8");
    for (int k = 1; k <= 8; ++k) std::fprintf(f, " %d", points.index(cellCorner(c, k)) - 1);
    std::fprintf(f, "\n");
  }
  std::fprintf(f, "CELL_TYPES %d\n", cells);
  for (int c = 1; c <= cells; ++c) std::fprintf(f, "%d\n", VtkHexahedron);
}

void writeVelocities(std::FILE* f, const char* file, const ViewerPoints& points) {
  std::fprintf(f, "POINT_DATA %d\n", points.count());
  std::fprintf(f, "VECTORS Velocity float\n");
  FieldCheck check(file, "Velocity");
  for (int n = 1; n <= points.count(); ++n) {
    double u = 0, v = 0, w = 0;
    int cells = 0;
    points.forEachCell(n, [&](int c) {
      u += U[c];
      v += V[c];
      w += W[c];
      ++cells;
    });
    std::fprintf(f, "%lf %lf %lf\n", check(u / (cells + 1e-20)), check(v / (cells + 1e-20)),
                 check(w / (cells + 1e-20)));
  }
  check.report();
}

void writeScalarField(std::FILE* f, const char* file, const ViewerPoints& points, int entry, FieldNames& names) {
  const OutputVariableRec& e = OutputVariable[entry];
  OutputSize = e.size;
  OutputLayer = std::max(e.level - 1, 0);
  const std::string name = names.unique(entryLabel(CellLabels, e), entry);
  std::fprintf(f, "\nSCALARS %s float\n", name.c_str());
  std::fprintf(f, "LOOKUP_TABLE default\n");
  LetterValues values;
  FieldCheck check(file, name);
  for (int n = 1; n <= points.count(); ++n) {
    const int p = points.point(n);
    if (isGridLetter(e.letter)) {
      std::fprintf(f, "%lf\n", check(values.atGridPoint(e.letter, Pgridi[p], Pgridj[p])));
      continue;
    }
    double sum = 0;
    int cells = 0;
    points.forEachCell(n, [&](int c) {
      sum += values.atCell(e.letter, c);
      ++cells;
    });
    std::fprintf(f, "%le\n", check(sum / (cells + 1e-20)));
  }
  check.report(values.missing, entry, e.letter);
}

}  // namespace

void writeParaView3D(int /*request: one file whoever asks*/) {
  char name[FileNameSize];
  std::FILE* f = openCellFile(name, sizeof name);
  fillPointGridIndexes();
  const ViewerPoints points(1, NoPoints);
  writeGeometry(f, name, points);
  writeVelocities(f, name, points);
  FieldNames names(name);
  for (int n = 0; n < NoOutputVariables; ++n) writeScalarField(f, name, points, n, names);
  closeWritten(f, name);
}

}  // namespace quelm
