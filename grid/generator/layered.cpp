// The layered vertical algorithms (F 64 = 0/30, 1/31 and 2/32): the points of
// every grid line, the cells of every column and the corner levels of every
// cell, walked through the shared column loop.
//
// 0/30: the fixed levels of the G 3 table, the bed moved down onto a table
//       level, every column a stack of flat layers.
// 1/31: the G 3 levels above the bed, the levels below it moved onto the bed;
//       steep columns lose bottom cells.
// 2/32: a point count per grid line that follows its depth, corner levels
//       dividing the line evenly between surface and bed; steep columns lose
//       bottom cells.
// A block whose zLevelFlag is not 1 gets uniform levels in all three.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/log.h"
#include "grid/boxes.h"
#include "grid/generator/generator_internal.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

enum class Rule { TableLevels, BedFollowing, DepthCount };

Rule ruleOf(int algorithm) {
  if (algorithm == 0 || algorithm == 30) return Rule::TableLevels;
  if (algorithm == 1 || algorithm == 31) return Rule::BedFollowing;
  return Rule::DepthCount;
}

bool uniform(const Block& k) { return k.zLevelFlag != 1; }

// --- Grid lines ---------------------------------------------------------------

void uniformLine(const Block& k, int i, int j, Rule rule) {
  const int L = k.uniformLevels;
  const double T = k.uniformThickness, Z = k.uniformTop;
  GridNoPoints[i][j] = L + 1;
  if (rule == Rule::DepthCount) {
    // The corner rule spreads the points evenly between these two levels.
    GridZ[i][j][GSets.NoGridK] = Z;
    GridZ[i][j][1] = Z - T;
    return;
  }
  for (int n = GSets.NoGridK - L; n <= GSets.NoGridK; ++n) GridZ[i][j][n] = Z - T * (GSets.NoGridK - n) / L;
}

// What the table levels replaced of the grid's own levels in one build: the
// grid lines whose water surface or bed they moved by more than a
// millimetre, the range of the surfaces they replaced and the largest move
// of a bed.
struct TableReplacement {
  int lines = 0, moved = 0;
  double surfaceLow = HUGE_VAL, surfaceHigh = -HUGE_VAL, bedMove = 0;
};
TableReplacement replaced;

// A move of a level that counts as replacing it (m).
constexpr double kLevelReplaced = 0.001;

void recordReplacement(double surface, double bed, const Row<double>& z) {
  ++replaced.lines;
  const double bedMove = std::fabs(z[1] - bed);
  if (!(std::fabs(z[GSets.NoGridK] - surface) > kLevelReplaced || bedMove > kLevelReplaced)) return;
  ++replaced.moved;
  replaced.surfaceLow = std::min(replaced.surfaceLow, surface);
  replaced.surfaceHigh = std::max(replaced.surfaceHigh, surface);
  replaced.bedMove = std::max(replaced.bedMove, bedMove);
}

// The table's levels replace the grid's own water surface (and with F 64 0
// its bed): a grid of a surveyed bed and its water then computes another
// channel, which the run says once, at its first build.
void noteTableReplacement() {
  static bool told = false;
  if (told || replaced.moved == 0) return;
  told = true;
  char bed[160] = " (its bed kept)";
  if (ruleOf(FSets.GridAlgorithm) == Rule::TableLevels)
    std::snprintf(bed, sizeof bed, ", and its bed by the table level at or below it (moved by up to %.4f m)",
                  replaced.bedMove);
  logWrite("Note: the grid algorithm F 64 = %d builds the cells on the levels of G 3: at %d of the %d grid lines it "
           "replaced the grid's own water surface (%.4f to %.4f m) by the table's top, %.4f m%s. F 64 2 builds the "
           "cells between the grid's own bed and water surface.\n",
           FSets.GridAlgorithm, replaced.moved, replaced.lines, replaced.surfaceLow, replaced.surfaceHigh,
           GSets.VerticalDistribution[GSets.NoGridK], bed);
}

// The table levels from the top down to the first one at or below the bed;
// that level becomes the bed and every level beneath it.
void tableLevelsLine(int i, int j) {
  Row<double> z = GridZ[i][j];
  const double bed = z[1], surface = z[GSets.NoGridK];
  int p = 0, stop = 1;
  for (int n = GSets.NoGridK; n >= 1; --n) {
    z[n] = GSets.VerticalDistribution[n];
    ++p;
    if (GSets.VerticalDistribution[n] < bed + 1e-8) {
      stop = n;
      break;
    }
  }
  for (int n = stop; n >= 1; --n) z[n] = GSets.VerticalDistribution[stop];
  GridNoPoints[i][j] = p;
  recordReplacement(surface, bed, z);
}

// The table levels above the bed; the levels from the first one below the
// bed down to level 2 are moved onto the bed. Level 1 stays the bed.
void bedFollowingLine(int i, int j) {
  Row<double> z = GridZ[i][j];
  const double bed = z[1], surface = z[GSets.NoGridK];
  int p = 0;
  for (int n = GSets.NoGridK; n >= 2; --n) {
    z[n] = GSets.VerticalDistribution[n];
    ++p;
    if (GSets.VerticalDistribution[n] < bed + 1e-6) {
      for (int m = n; m >= 2; --m) z[m] = bed;
      break;
    }
  }
  GridNoPoints[i][j] = p;
  recordReplacement(surface, bed, z);
}

// A point count from the line's depth: 1 dry, 2 shallow, else growing with
// the depth relative to the greatest depth. The levels stay as they are.
void depthCountLine(int i, int j) {
  GridNoPoints[i][j] =
      linePointCount(i, j, depthAt(i, j), [](double d) { return depthPointCount(d, d / (MaxDepth + 1e-10)); });
}

// --- Columns ------------------------------------------------------------------

// Length scale of the F 64 = 1 reduction: the square root of the signed plan
// area; negative (corners running clockwise) means no reduction.
bool areaScale(int i, int j, double& s) {
  const double x1 = GridX[i - 1][j - 1], x2 = GridX[i][j - 1], x3 = GridX[i][j], x4 = GridX[i - 1][j];
  const double y1 = GridY[i - 1][j - 1], y2 = GridY[i][j - 1], y3 = GridY[i][j], y4 = GridY[i - 1][j];
  const double area = 0.5 * ((x3 - x1) * (y4 - y2) - (x4 - x2) * (y3 - y1));
  if (area < 0) return false;
  s = std::sqrt(area);
  return true;
}

void countColumnCellsOfRule(const Block& k, int i, int j, Rule rule) {
  if (uniform(k)) {
    GridNoCells[i][j] = k.uniformLevels;
    return;
  }
  GridNoCells[i][j] = largestCornerPoints(i, j) - 1;
  switch (rule) {
    case Rule::TableLevels:
      if (GridBlocked[i][j] != 0) GridNoCells[i][j] = 0;
      break;
    case Rule::BedFollowing: {
      double s;
      if (areaScale(i, j, s)) GridNoCells[i][j] -= steepColumnReduction(i, j, s);
      break;
    }
    case Rule::DepthCount:
      GridNoCells[i][j] -= steepColumnReduction(i, j, shorterEdgeAtCorner3(i, j));
      break;
  }
}

// Whether column (i, j) lies in a G 13 box (a pier, a building): such a
// column gets no cells under every layered rule, as in the other families.
bool inBlockedBox(int i, int j) {
  for (int n = 1; n <= std::min(GSets.NoG13, MaxG13); ++n) {
    const G13Rec box = boxInThisPart(n);
    if (box.i1 <= i && i <= box.i2 && box.j1 <= j && j <= box.j2) return true;
  }
  return false;
}

void countColumnCells(const Block& k, int i, int j, Rule rule) {
  countColumnCellsOfRule(k, i, j, rule);
  if (inBlockedBox(i, j)) GridNoCells[i][j] = 0;
}

// Every level a column's cells use is set, on its four corner lines, to the
// lowest of the four; in place, so later columns see the lowered lines.
void flattenColumns(const Block& k) {
  for (int j = k.jFirst; j <= k.jLast; ++j) {
    for (int i = k.iFirst; i <= k.iLast; ++i) {
      for (int n = GSets.NoGridK; n >= GSets.NoGridK - GridNoCells[i][j]; --n) {
        double& z1 = GridZ[i - 1][j - 1][n];
        double& z2 = GridZ[i][j - 1][n];
        double& z3 = GridZ[i][j][n];
        double& z4 = GridZ[i - 1][j][n];
        z1 = z2 = z3 = z4 = std::min({z1, z2, z3, z4});
      }
    }
  }
}

// --- Cells --------------------------------------------------------------------

// Corner level of the cell in slot k on a line with p points, at the fraction
// f of the way from the surface down to the bed (the surface when it lies
// below the bed).
double depthCountLevel(int i, int j, int k, bool top) {
  const int p = GridNoPoints[i][j];
  double f = (GSets.NoGridK - k + (top ? 0 : 1)) / (p - 1 + 1e-20);
  if (f < 1e-10) f = 0;
  if (f > 0.99999) f = 1;
  const double zs = GridZ[i][j][GSets.NoGridK], zb = GridZ[i][j][1];
  const double base = zb < zs ? zb : zs;
  return zs * (1 - f) + base * f;
}

void setCornerLevels(int i, int j, int k, Rule rule) {
  for (int corner = 1; corner <= 8; ++corner) {
    const int li = cornerLineI(i, corner), lj = cornerLineJ(j, corner);
    const bool top = corner >= 5;
    NewCell.cornerZ[corner] =
        rule == Rule::DepthCount ? depthCountLevel(li, lj, k, top) : GridZ[li][lj][top ? k : k - 1];
  }
}

// Builds the cells of block b; false when the arrays are full.
bool buildBlock(int b, Rule rule) {
  const Block& k = Blocks[b];
  startBlockRanges(b);

  for (int j = k.jFirst - 1; j <= k.jLast; ++j) {
    for (int i = k.iFirst - 1; i <= k.iLast; ++i) {
      if (rule == Rule::DepthCount)
        for (int n = 1; n <= GSets.NoGridK; ++n) GridCell[i][j][n] = 0;
      if (uniform(k)) {
        uniformLine(k, i, j, rule);
        continue;
      }
      switch (rule) {
        case Rule::TableLevels: tableLevelsLine(i, j); break;
        case Rule::BedFollowing: bedFollowingLine(i, j); break;
        case Rule::DepthCount: depthCountLine(i, j); break;
      }
    }
  }

  for (int j = k.jFirst; j <= k.jLast; ++j)
    for (int i = k.iFirst; i <= k.iLast; ++i) countColumnCells(k, i, j, rule);
  if (rule == Rule::TableLevels && !uniform(k)) flattenColumns(k);

  // Every cell of the block is numbered before the first is built, so the
  // cells east, north and above are known as neighbours.
  // The depth-count rule cleared the slots in its grid-line pass.
  for (int j = k.jFirst; j <= k.jLast; ++j)
    for (int i = k.iFirst; i <= k.iLast; ++i)
      if (!numberColumn(i, j, rule != Rule::DepthCount)) return false;

  for (int j = k.jFirst; j <= k.jLast; ++j) {
    for (int i = k.iFirst; i <= k.iLast; ++i) {
      for (int n = GSets.NoGridK - GridNoCells[i][j] + 1; n <= GSets.NoGridK; ++n) {
        const int cell = GridCell[i][j][n];
        if (!roomForCell(cell)) return false;
        prepareColumnCell(i, j, n, k.iFirst, k.jFirst);
        setCornerLevels(i, j, n, rule);
        if (rule == Rule::BedFollowing)
          makeCell(cell);
        else
          makeCellIJK(cell, i, j, n);
      }
    }
  }

  endBlockRanges(b);
  return true;
}

}  // namespace

bool layeredGridAlgorithm(int algorithm) {
  return algorithm == 0 || algorithm == 30 || algorithm == 1 || algorithm == 31 || algorithm == 2 || algorithm == 32;
}

bool levelsFromTable(int algorithm) { return layeredGridAlgorithm(algorithm) && ruleOf(algorithm) != Rule::DepthCount; }

int buildLayeredGrid() {
  // A uniform line holds one point more than its column has cells, and
  // level 0 holds the first cell: at most NoGridK - 1 cells.
  refuseBadUniformBlocks(GSets.NoGridK - 1);
  const Rule rule = ruleOf(FSets.GridAlgorithm);
  replaced = TableReplacement{};
  for (int b = 1; b <= NoBlocks; ++b) {
    if (Blocks[b].blockType == 1) continue;
    if (!buildBlock(b, rule)) return reportArraysFull();
  }
  noteTableReplacement();
  return 1;
}

}  // namespace quelm
