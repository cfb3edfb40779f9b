// The ParaView plan-view file: one block as a legacy VTK structured grid of
// one layer of points on the bed, one scalar field per G 24 entry and the
// velocity vectors at the plot level.
//
// The plan points are the block's columns and one boundary line on each
// side. A point takes its structured values as the mean of the grid points
// around it, and its cell values from the nearest column of the block.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "common/log.h"
#include "export/export.h"
#include "export/fields.h"
#include "export/letters.h"
#include "export/plan_points.h"
#include "io/output_files.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

// ---- Shown block and plan points ---------------------------------------------------

// The whole-grid plan shows block 1, or with F 268 = 1 the last nested block.
int wholeGridBlock() {
  if (FSets.PlotBlock != kPlotOrdinaryBlocks) return 1;
  int shown = 1;
  for (int b = 1; b <= NoBlocks; ++b)
    if (Blocks[b].nestLevel > 0) shown = b;
  return shown;
}

// ---- File --------------------------------------------------------------------------

// A plan is numbered when P 10 asks for a series; otherwise each write
// replaces the plain name, as the three-dimensional file does, so that runs
// repeated in one directory do not pile up copies. P 15 numbers no plan.
bool numberedPlan(int /*request*/, int /*block*/) { return PSets.ResultInterval != 0; }

// The family of numbered names: prefix, or in block mode blockPrefix with
// the block number, then five digits and ".vtk".
struct NumberedFamily {
  char prefix[FileNameSize];
  char blockPrefix[FileNameSize];
  bool perProcess;
};

NumberedFamily numberedFamily(int block) {
  NumberedFamily n{};
  if (block < 1) {
    std::snprintf(n.prefix, sizeof n.prefix, "pav2_");
    std::snprintf(n.blockPrefix, sizeof n.blockPrefix, "pav2.mpi%%d.");
    n.perProcess = true;
  } else {
    std::snprintf(n.prefix, sizeof n.prefix, "pav2_n%d_", block);
  }
  return n;
}

void plainPlanName(int block, char* name, std::size_t size) {
  if (block < 1) {
    std::snprintf(name, size, "%s", plainViewerFileName(ViewerFile::ParaViewPlan).c_str());
    return;
  }
  char stem[FileNameSize];
  std::snprintf(stem, sizeof stem, "ParaView2_n%d", block);
  processFileName(name, size, stem, ".vtk");
}

std::FILE* openPlanFile(int request, int block, char* name, std::size_t size) {
  if (numberedPlan(request, block)) {
    const NumberedFamily n = numberedFamily(block);
    return createNumbered(name, size, n.prefix, n.perProcess ? n.blockPrefix : nullptr, 5, ".vtk");
  }
  plainPlanName(block, name, size);
  return openOrStop(name, "cannot open file '%s' ");
}

// The block a call shows; 0 when the structured grid has no grid lines for
// its plan.
int shownBlock(int block) {
  const int shown = block >= 1 ? block : wholeGridBlock();
  if (shown > NoBlocks || shown >= MaxBlocks || !planFits(Blocks[shown])) return 0;
  return shown;
}

// ---- Field names ---------------------------------------------------------------------

// The "D%2d" of letter a is written with a zero for fractions below 10 %,
// so that the name stays one word.
constexpr LetterLabel PlanLabels[] = {
    {'A', "Reynolds_number", LabelNumbers::None},
    {'B', "Bed_slope", LabelNumbers::None},
    {'C', "Secondary_current_angle", LabelNumbers::None},
    {'D', "Depth-averaged_velocity", LabelNumbers::None},
    {'E', "Residual_epsilon_%d", LabelNumbers::Level},
    {'F', "Froude_number", LabelNumbers::None},
    {'G', "Yield_ratio", LabelNumbers::None},
    {'H', "Residual_horizontal_velocity_%d", LabelNumbers::Level},
    {'I', "Eddy-viscosity-vert_%d", LabelNumbers::Level},
    {'J', "Max_kinetic_energy", LabelNumbers::None},
    {'K', "Residual_k_%d", LabelNumbers::Level},
    {'L', "Sediment_layer_thickness_level_%d", LabelNumbers::Layer},
    {'M', "Slide_movement_(meters)", LabelNumbers::None},
    {'N', "Bed_sediment_fraction_layer_%d", LabelNumbers::Level},
    {'O', "Potential_sediment_concentration_%d", LabelNumbers::Size},
    {'P', "Porosity_%d", LabelNumbers::Level},
    {'R', "Residual_pressure_%d", LabelNumbers::Level},
    {'T', "Horizontal_normal_stress_(Pa)", LabelNumbers::None},
    {'V', "Horiz_velocity", LabelNumbers::None},
    {'u', "Horiz_velocity", LabelNumbers::None},
    {'W', "Residual_vertical_velocity_%d", LabelNumbers::Level},
    {'a', "D%02d_level_%d", LabelNumbers::PercentLayer},
    {'b', "Bed_form_height", LabelNumbers::None},
    {'c', "Sediment_conc_lev_%d_size_%d", LabelNumbers::LevelSize},
    {'d', "Eddy-viscosity_%d", LabelNumbers::Level},
    {'e', "Epsilon_%d", LabelNumbers::Level},
    {'f', "Bed_sediment_fraction_size_%d", LabelNumbers::Size},
    {'h', "Roughness/Depth", LabelNumbers::None},
    {'i', "No_cells_vertical_direction", LabelNumbers::None},
    {'k', "Turbulent_k_%d", LabelNumbers::Level},
    {'l', "Bed_sediment_thickness", LabelNumbers::None},
    {'m', "Bed_shear", LabelNumbers::None},
    {'p', "Pressure_%d", LabelNumbers::Level},
    {'q', "Water_Quality_%d ", LabelNumbers::Level},
    {'r', "Roughness", LabelNumbers::None},
    {'s', "Bed_movement", LabelNumbers::None},
    {'t', "Sediment_thickness", LabelNumbers::None},
    {'v', "Water_level", LabelNumbers::None},
    {'w', "Uz_%d", LabelNumbers::Level},
    {'x', "Temperature_gradient", LabelNumbers::None},
    {'y', "Depth", LabelNumbers::None},
    {'z', "Bed_level", LabelNumbers::None},
};

// ---- Values --------------------------------------------------------------------------

// With a bed quantity chosen by P 4 every field shows it.
bool bedMode(const Block& k) {
  return Plot2DLetter != '\0' && std::strchr("brflLNaOS", Plot2DLetter) && NoBedCells > 0 && pointbed.allocated() &&
         pointbed[k.iFirst][k.jFirst] != 0;
}

bool isPlanGridLetter(char letter) { return isGridLetter(letter) || letter == 'M'; }

double planValue(LetterValues& values, char letter, bool bed, int shown, const PlanPoint& p) {
  if (bed) return values.atBedCell(Plot2DLetter, pointbed[p.i.column][p.j.column], PSets.PlotSize);
  if (isPlanGridLetter(letter))
    return cornerMean(p, [&](int i, int j) { return values.atGridPoint(letter, i, j); });
  return values.atCell(letter, planCell(shown, p, PSets.PlotLevel));
}

void writeScalarField(std::FILE* f, const char* file, int shown, int entry, FieldNames& names, bool bed) {
  const Block& k = Blocks[shown];
  const OutputVariableRec& e = OutputVariable[entry];
  OutputLayer = std::max(e.level - 1, 0);
  // A cell letter is named by the level it shows, the plot level of P 3,
  // not the level of its G 24 entry (in bed mode every field shows the bed).
  OutputVariableRec label = e;
  if (!bed && !isBedLetter(e.letter)) label.level = PSets.PlotLevel;
  const std::string name = names.unique(entryLabel(PlanLabels, label), entry);
  std::fprintf(f, "\nSCALARS %s float\n", name.c_str());
  std::fprintf(f, "LOOKUP_TABLE default\n");
  OutputSize = e.size;
  LetterValues values;
  FieldCheck check(file, name);
  int row = k.jFirst - 1;
  forEachPlanPoint(k, [&](int, int j, const PlanPoint& p) {
    if (j != row) {
      std::fprintf(f, "\n");
      row = j;
    }
    const double v = check(planValue(values, e.letter, bed, shown, p));
    if (std::fabs(v) < 1e-14)
      std::fprintf(f, " 0.0");
    else
      std::fprintf(f, " %lg", v);
  });
  std::fprintf(f, "\n");
  check.report(values.missing, entry, e.letter);
}

// The velocities of the plot cell of the nearest column of the block, as
// the scalar fields take it: the points of the boundary ring show the flow
// through the block's edges, and a point whose column has no cells shows the
// cell of the block nested in it or around it.
void writeVelocities(std::FILE* f, const char* file, int shown) {
  const Block& k = Blocks[shown];
  std::fprintf(f, "\nVECTORS Velocities float\n");
  U[0] = V[0] = W[0] = 0;
  FieldCheck check(file, "Velocities");
  forEachPlanPoint(k, [&](int, int, const PlanPoint& p) {
    const int c = planCell(shown, p, PSets.PlotLevel);
    const double u = check(U[c]), v = check(V[c]), w = check(W[c]);
    std::fprintf(f, "%lf %lf %lf\n", u, v, w);
  });
  check.report();
}

}  // namespace

std::string paraView2DFileName(int request, int block) {
  if (shownBlock(block) == 0) return "";
  char name[FileNameSize];
  if (!numberedPlan(request, block)) {
    plainPlanName(block, name, sizeof name);
    return name;
  }
  const NumberedFamily n = numberedFamily(block);
  char start[FileNameSize];
  if (MpiBlock > 0 && n.perProcess)
    std::snprintf(start, sizeof start, n.blockPrefix, MpiBlock);
  else
    std::snprintf(start, sizeof start, "%s", n.prefix);
  // The first name of the family that no file has, as the writer takes it.
  char numbered[2 * FileNameSize];
  for (int number = 0; number <= 999998; ++number) {
    std::snprintf(numbered, sizeof numbered, "%s%05d.vtk", start, number);
    std::error_code error;
    if (!std::filesystem::exists(numbered, error)) break;
  }
  return numbered;
}

void writeParaView2D(int request, int block) {
  const int shown = shownBlock(block);
  if (shown == 0) {
    logWrite("Warning: no ParaView plan-view file: block %d has no grid lines in the structured grid\n",
             block >= 1 ? block : wholeGridBlock());
    return;
  }
  const Block& k = Blocks[shown];
  const int ni = planPointsI(k), nj = planPointsJ(k);

  char name[FileNameSize];
  std::FILE* f = openPlanFile(request, block, name, sizeof name);
  std::fprintf(f, "# vtk DataFile Version 2.0\n");
  // The plan lies on the bed but shows the cells of one level: say which.
  std::fprintf(f, "QUELM 2 %s %lf seconds. Cell values and velocities at level %d (P 3), points on the bed.\n",
               TSets.Title + 1, Time, PSets.PlotLevel);
  std::fprintf(f, "ASCII\n");
  std::fprintf(f, "DATASET STRUCTURED_GRID\n");
  std::fprintf(f, "DIMENSIONS %d %d %d\n", ni, nj, 1);
  std::fprintf(f, "POINTS %d double\n", ni * nj);

  // The plan lies on the bed whatever the plot level.
  FieldCheck points(name, "POINTS");
  forEachPlanPoint(k, [&](int, int, const PlanPoint& p) {
    const double x = cornerMean(p, [](int i, int j) { return GridX[i][j]; });
    const double y = cornerMean(p, [](int i, int j) { return GridY[i][j]; });
    const double z = cornerMean(p, [](int i, int j) { return GridZ[i][j][1]; });
    std::fprintf(f, "%lf %lf %lf\n", points(x), points(y), points(z));
  });
  points.report();
  std::fprintf(f, "\nPOINT_DATA %d\n", ni * nj);

  const bool bed = bedMode(k);
  FieldNames names(name);
  for (int n = 0; n < NoOutputVariables; ++n) writeScalarField(f, name, shown, n, names, bed);
  writeVelocities(f, name, shown);
  closeWritten(f, name);
  if (block < 1) std::snprintf(LastPlanViewFileName, sizeof LastPlanViewFileName, "%s", name);

  std::snprintf(StatusText, sizeof StatusText, "have written ParaView 2D file  ");
  updateStatus();
}

}  // namespace quelm
