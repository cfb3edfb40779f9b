#include "flow/watchers/grid_shape.h"

#include <algorithm>
#include <cstdio>

#include "common/log.h"
#include "common/stop.h"
#include "flow/flow.h"
#include "model/option_codes.h"
#include "model/run_values.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

GridShape withCell(GridShape shape, double dx, double dy, double dz) {
  if (!(dx > 0) || !(dy > 0) || !(dz > 0)) return shape;
  const double longer = std::max(dx, dy);
  shape.lengthToWidth = std::max(shape.lengthToWidth, longer / std::min(dx, dy));
  shape.lengthToHeight = std::max(shape.lengthToHeight, longer / dz);
  return shape;
}

bool nearSquareCells(const GridShape& shape) {
  // A cell exactly at a bound counts as near-square also when the sides
  // taken from its corner coordinates put it a round-off above.
  constexpr double roundOff = 1 + 1e-9;
  return shape.lengthToWidth <= kNearSquareLengthToWidth * roundOff &&
         shape.lengthToHeight <= kNearSquareLengthToHeight * roundOff;
}

// A moving surface takes k and epsilon relaxed 0.6 whatever the cells: on a
// bend of radius 60 m (250 m x 18 m, 50 x 9 x 5 near-square cells, F 36 2)
// 0.9 took 2580 outer iterations, 0.6 484.
std::string recommendedRelaxationLine(const GridShape& shape, bool surfaceMoves, double pressureRelax) {
  const char* velocities = surfaceMoves || nearSquareCells(shape) ? "0.9" : "0.8";
  const char* turbulence = !surfaceMoves && nearSquareCells(shape) ? "0.9" : "0.6";
  char line[80];
  std::snprintf(line, sizeof line, "K 3 %s %s %s %g %s %s", velocities, velocities, velocities, pressureRelax,
                turbulence, turbulence);
  return line;
}

GridShape gridShape() {
  GridShape shape;
  if (!Cidist.allocated() || !Cjdist.allocated() || !Ckdist.allocated()) return shape;
  for (int c = 1; c <= NoCells; ++c) shape = withCell(shape, 2 * Cidist[c], 2 * Cjdist[c], 2 * Ckdist[c]);
  return shape;
}

int tallestColumnCells() {
  int tallest = 0;
  for (int c = 1; c <= NoCells; ++c) {
    if (isCell(Ccellb[c])) continue;
    int count = 1;
    for (int t = Ccellt[c]; isCell(t) && count <= NoCells; t = Ccellt[t]) ++count;
    tallest = std::max(tallest, count);
  }
  return tallest;
}

ColumnCount countColumns() {
  ColumnCount count;
  for (int c = 1; c <= NoCells; ++c) {
    if (isCell(Ccellb[c])) continue;
    ++count.columns;
    if (isCell(Ccelle[c]) && isCell(Ccellw[c]) && isCell(Ccelln[c]) && isCell(Ccells[c])) ++count.awayFromWalls;
  }
  return count;
}

std::string sideWallColumnsNote(int model, const ColumnCount& count, int columnCells) {
  if (model != kKEpsilon || count.columns < 1 || count.awayFromWalls > 0 || columnCells <= 1) return {};
  return "; every column touches a side wall or an end, so the side-wall law sets epsilon in every cell and the "
         "k-epsilon model computes no turbulence of its own (the residual of epsilon reads 0, the velocity profile "
         "comes out far too flat): give the channel at least 4 columns across";
}

// The fast solver corrects the pressure as the plain SIMPLE loop does: the
// unrelaxed pressure correction of the recommended lines is for the
// consistent coupling (F 171 1), which it does not apply. Under a fixed
// surface the same lines with the pressure correction relaxed 0.3 converged
// on straight channels of 4 000 near-square cells in 56, 65 and 41 outer
// iterations (the default relaxation: 153, 193, 53) and of 1 200 cells 5
// times as long as wide in 86 (113); with 1 the example channel diverged at
// outer iteration 11. Under a moving surface the default relaxation did
// better: the backwater example (F 36 2) converged in 331, with
// K 3 0.9 0.9 0.9 0.3 0.6 0.6 in 576. With a nested window the relaxed lines
// diverged (the window example at outer iteration 934 with
// K 3 0.9 0.9 0.9 0.3 0.9 0.9; not converged in 4 000 with
// K 3 0.8 0.8 0.8 0.3 0.6 0.6), the default relaxation converged in 273.
std::string coupledSolverRelaxationAdvice(const GridShape& shape, bool surfaceMoves, bool window) {
  const std::string head =
      "the fast solver (F 170) has no consistent coupling (F 171 1), so its pressure correction diverges "
      "unrelaxed: ";
  if (surfaceMoves) return head + "under a moving surface give it no K 3 line (the default relaxation)";
  if (window) return head + "with a nested window (F 130) give it no K 3 line (the default relaxation)";
  return head + "give it " + recommendedRelaxationLine(shape, false, kCoupledSolverPressureRelax) +
         " for such cells (the recommended line with the pressure correction relaxed 0.3), or no K 3 line (the "
         "default relaxation, slower)";
}

std::string coupledSolverDivergenceNote(bool fastSolver, double pressureRelax) {
  if (!fastSolver || !(pressureRelax > 0.5)) return {};
  char text[400];
  std::snprintf(text, sizeof text,
                "The fast solver (F 170) has no consistent coupling (F 171 1): with its pressure correction relaxed "
                "%g (K 3 value 4) it diverges; relax it 0.3 (as K 3 0.9 0.9 0.9 0.3 0.9 0.9; the log's \"Grid "
                "shape\" line gives the line for this grid) or give no K 3 line.\n",
                pressureRelax);
  return text;
}

void logGridShape() {
  const GridShape shape = gridShape();
  if (shape.lengthToWidth <= 0) return;
  const bool moves = SurfaceMethodChoice.freeSurface;
  const bool square = nearSquareCells(shape);
  const int tallest = tallestColumnCells();
  // The grid named is the one computed, which the generator may have built
  // with fewer layers than the grid file held.
  if (FlowSolverChoice == FlowSolver::Coupled) {
    logWrite("Grid shape: the cells are up to %.3g times as long as wide and up to %.3g times as long as tall; "
             "%s; the grid computed holds %d cells, up to %d in a column%s\n",
             shape.lengthToWidth, shape.lengthToHeight, coupledSolverRelaxationAdvice(shape, moves, NoNestBoundSurf > 0).c_str(), NoCells, tallest,
             sideWallColumnsNote(FSets.TurbulenceModel, countColumns(), tallest).c_str());
    return;
  }
  logWrite("Grid shape: the cells are up to %.3g times as long as wide and up to %.3g times as long as tall; "
           "the recommended settings relax k and epsilon %s and U, V and W %s for such cells under a %s surface "
           "(%s); the grid computed holds %d cells, up to %d in a column%s\n",
           shape.lengthToWidth, shape.lengthToHeight, square && !moves ? "0.9" : "0.6", square || moves ? "0.9" : "0.8",
           moves ? "moving" : "fixed", recommendedRelaxationLine(shape, moves).c_str(), NoCells, tallest,
           sideWallColumnsNote(FSets.TurbulenceModel, countColumns(), tallest).c_str());
}

namespace {

// K 6 1 and the limiters 10 to 17: the schemes above first order.
bool higherOrder(int scheme) {
  return scheme == kSecondOrderStencil || (scheme >= kLimitedSchemeFirst && scheme < kLimiterFirstOrderUpwind);
}

// The schemes that did not converge on k and epsilon even relaxed 0.6.
bool turbulenceStalls(int scheme) {
  return scheme == kSecondOrderStencil || scheme == kLimiterSmart || scheme == kLimiterHQuick ||
         scheme == kLimiterSecondOrderUpwind;
}

}  // namespace

std::string schemeRelaxationAdvice(const int scheme[7], double relaxK, double relaxEps) {
  std::string advice;
  char line[480];
  const int k = scheme[5], e = scheme[6];
  if ((higherOrder(k) || higherOrder(e)) && std::max(relaxK, relaxEps) > 0.6) {
    std::snprintf(line, sizeof line,
                  "Warning: K 6 gives k and epsilon the schemes %d and %d, with their relaxation %.3g and %.3g (K 3): "
                  "a higher-order scheme on k or epsilon diverged within 5 outer iterations relaxed above 0.6 on a "
                  "straight channel; relax k and epsilon 0.6 (K 3 values 5 and 6), or keep them at 0 in K 6 "
                  "(docs/reference.md, K 6)\n",
                  k, e, relaxK, relaxEps);
    advice += line;
  }
  if (turbulenceStalls(k) || turbulenceStalls(e)) {
    std::snprintf(line, sizeof line,
                  "Warning: K 6 %d on k or epsilon did not converge on a straight channel even relaxed 0.6; use it "
                  "on U, V and W only (K 6 values 5 and 6 at 0)\n",
                  turbulenceStalls(k) ? k : e);
    advice += line;
  }
  for (int eq = 1; eq <= 3; ++eq)
    if (scheme[eq] == kLimiterSmart) {
      advice += "Warning: K 6 12 (SMART) stalled on U, V and W on a straight channel; K 6 10, 11 or 14 to 17 "
                "converged there\n";
      break;
    }
  // Superbee on U, V and W stalled on a channel of 80 x 10 x 8 cells of
  // 1 m x 1 m x 0.125 m (10 m3/s, the recommended lines), where K 6 0
  // converged in 181 outer iterations and 14 and 16 in 184.
  for (int eq = 1; eq <= 3; ++eq)
    if (scheme[eq] == kLimiterSuperbee) {
      advice += "Warning: K 6 15 (superbee) on U, V and W stalled on a straight channel of 1 m x 1 m x 0.125 m "
                "cells (the largest residual 3.4e-2 from iteration 165, where K 6 0 converged in 181 outer "
                "iterations, 14 and 16 in 184); use K 6 14 or 16\n";
      break;
    }
  return advice;
}

std::string turbulenceModelGridRefusal(int model, int columnCells) {
  if (model != kWallSourcesOnly || columnCells <= 1) return {};
  char text[640];
  std::snprintf(text, sizeof text,
                "Error in control file: F 24 %d sets k and epsilon in every cell from the wall law at half the "
                "cell's horizontal size, the same at every height, so over the %d cells of this grid's columns the "
                "eddy viscosity is uniform and the velocity profile nearly flat, without the log law of the bed.\n"
                "Allowed for F 24 %d: a grid of one cell per column; on layered grids use F 24 0 (k-epsilon)\n",
                model, columnCells, model);
  return text;
}

void refuseTurbulenceModelForGrid() {
  // Only the wall-law model needs the columns counted.
  if (FSets.TurbulenceModel != kWallSourcesOnly) return;
  const std::string why = turbulenceModelGridRefusal(FSets.TurbulenceModel, tallestColumnCells());
  if (!why.empty()) stopRun(-1, "%s", why.c_str());
}

void logSchemeAdvice() {
  const std::string advice = schemeRelaxationAdvice(SchemeFlag, relaxationFactor(5), relaxationFactor(6));
  if (!advice.empty()) logWrite("%s", advice.c_str());
}

}  // namespace quelm
