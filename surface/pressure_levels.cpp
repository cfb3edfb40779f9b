// The level methods that read the pressures under the surface: the corner
// correction of F 36 = 0 and 2, which moves every surface corner by the
// pressure head under it against the reference column, and the level field
// of F 36 = 10, solved from the reference level along the surface flow and
// raised by the local pressure head.
#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "surface/corners.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

namespace quelm {

namespace {

// Metres of water per pascal of the level-from-pressure method: the head
// that the reference pressure is taken off with, so that a surface whose
// top cells all hold the reference pressure stays at the reference level.
constexpr double kLevelHeadPerPascal = kHeadPerPascal;
// Coefficient of a neighbour the surface flow does not point at.
constexpr double kUpwindFloor = 1e-20;
constexpr double kHeldColumn = 1e20;
// Bounds of the slope limit before any neighbour narrows them.
constexpr double kOpenSlopeBound = 100000;

void walkUp(CornerColumns& k) {
  k.a = topCellOf(k.a), k.b = topCellOf(k.b), k.c = topCellOf(k.c), k.d = topCellOf(k.d);
}

// The corner's columns as top cells, the missing ones filled from their
// neighbours `fills` times when there is more than one block.
CornerColumns cornerTopCells(int i, int j, int fills) {
  CornerColumns k = storedColumns(i, j);
  if (columnWalksUp()) walkUp(k);
  if (NoBlocks > 1)
    for (int n = 0; n < fills; ++n) fillOnce(k);
  walkUp(k);
  return k;
}

bool columnPressureFromBed() {
  return columnMeanPressure() && Bpres.allocated() && Cbed.allocated();
}

double columnPressure(int top, bool fromBed) { return fromBed && top > 0 ? Bpres[Cbed[top]] : Pres[top]; }

// Mean over the present columns of the corner; the missing ones read the
// cell-0 sentinels and add nothing.
template <class Value>
double cornerMean(const CornerColumns& k, Value value) {
  const int n = k.count();
  return n > 0 ? (value(k.a) + value(k.b) + value(k.c) + value(k.d)) / n : 0;
}

// The reference pressure and level a corner is measured against: with a
// second reference both are weighted by the corner's distance to the two
// reference columns.
struct CornerReference {
  double pressure, level;
};

CornerReference referenceAt(int i, int j, double pressureRef) {
  if (SurfaceRefCell2 == 0 || iSurfLocal2 <= 0 || iSurfLocal <= 0) return {pressureRef, ZRef};
  const double x = GridX[i][j], y = GridY[i][j];
  const double d1 = std::hypot(x - Cxcenter[iSurfLocal], y - Cycenter[iSurfLocal]);
  const double d2 = std::hypot(x - Cxcenter[iSurfLocal2], y - Cycenter[iSurfLocal2]);
  const double w = d1 / (d1 + d2 + 1e-20);
  return {(1 - w) * pressureRef + w * PresRef2, (1 - w) * ZRef + w * ZRef2};
}

bool twoReferences() { return SurfaceRefCell2 != 0 && iSurfLocal2 > 0; }

// The upper and lower level a corner may take next to the corners beside
// it in its block; corners moved earlier in the visit count with their new
// levels.
SlopeBounds slopeBoundsAt(const Block& b, int i, int j, double slope) {
  SlopeBounds s{kOpenSlopeBound, -kOpenSlopeBound};
  auto neighbour = [&](int ni, int nj) {
    const double zn = GridZ[ni][nj][GSets.NoGridK];
    const double d = std::hypot(GridX[ni][nj] - GridX[i][j], GridY[ni][nj] - GridY[i][j]);
    s.upper = std::min(s.upper, zn + slope * d);
    s.lower = std::max(s.lower, zn - slope * d);
  };
  if (i > b.iFirst - 1) neighbour(i - 1, j);
  if (i < b.iLast) neighbour(i + 1, j);
  if (j < b.jLast) neighbour(i, j + 1);
  if (j > b.jFirst - 1) neighbour(i, j - 1);
  return s;
}

// Steps 4 to 7 of one corner: the level change from its pressure p, limited
// by the Froude floor (velocities u, v; skipped when `froude` is false) and
// the slope bounds, added to the corner.
void moveCorner(const Block& b, int i, int j, double p, double pressureRef, bool froude, double u, double v) {
  double& z = GridZ[i][j][GSets.NoGridK];
  const CornerReference ref = referenceAt(i, j, pressureRef);
  double c = pressureLevelChange(GSets.SurfaceRefRelax, p, ref.pressure, z, ref.level);
  const double bed = GridZ[i][j][1];
  if (froude && FSets.LimitFroude > 0.5 && bed < z) c = froudeLimitedChange(c, u, v, FSets.LimitFroude, z - bed);
  if (FSets.MaxSurfaceSlope > 0) c = slopeLimitedChange(c, z, slopeBoundsAt(b, i, j, FSets.MaxSurfaceSlope));
  z += c;
  GridZ[i][j][GSets.NoGridK + 1] = z;
}

template <class Visit>
void forEachLevelBlock(Visit visit) {
  for (int bn = 1; bn <= NoBlocks; ++bn)
    if (surfaceLevelBlock(bn)) visit(Blocks[bn]);
}

// The corner correction from the top-cell pressures. `columnPressures`
// false reads Pres of the top cells whatever F 233 says, and `froude` false
// leaves out the Froude floor (the default driver with two references).
void correctFromTopPressures(bool columnPressures, bool froude) {
  Pres[0] = 0;
  if (Bpres.allocated()) Bpres[0] = 0;
  U[0] = V[0] = 0;
  const bool fromBed = columnPressures && columnPressureFromBed();
  // Each corner once, also on a grid line that two blocks share.
  forEachSurfaceCorner([&](const Block& b, int i, int j) {
    const CornerColumns k = cornerTopCells(i, j, 2);
    if (k.stored <= 0 || k.count() == 0) return;
    const double p = cornerMean(k, [&](int t) { return t > 0 ? columnPressure(t, fromBed) : 0.0; });
    const double u = cornerMean(k, [](int t) { return U[t]; });
    const double v = cornerMean(k, [](int t) { return V[t]; });
    moveCorner(b, i, j, p, GlobPresRef, froude, u, v);
  });
}

// The sampled top pressures of every column reduced to one value each
// (F 143), kept in GridPresSum.
void reduceSampledPressures() {
  forEachLevelBlock([](const Block& b) {
    for (int i = b.iFirst; i <= b.iLast; ++i)
      for (int j = b.jFirst; j <= b.jLast; ++j) {
        const PressureSamples s{static_cast<double>(GridPresCount[i][j]), GridPresSum[i][j],
                                static_cast<double>(GridPresSumIter[i][j]),
                                static_cast<double>(GridPresSumIter2[i][j]), GridPresSumIterPres[i][j]};
        GridPresSum[i][j] = sampledColumnPressure(s, FSets.SurfacePresAveraging, PresSampleIter);
      }
  });
}

double sampledPressureOf(int i, int j) { return columnFirstCell(i, j) > 0 ? GridPresSum[i][j] : 0.0; }

// The corner correction from the sampled column pressures: corners from the
// block's first column line on, velocities of the stored columns' top cells.
void correctFromSampledPressures() {
  reduceSampledPressures();
  U[0] = V[0] = 0;
  const double pressureRef = sampledPressureOf(iPres, jPres);
  forEachLevelBlock([&](const Block& b) {
    for (int i = b.iFirst; i <= b.iLast; ++i)
      for (int j = b.jFirst; j <= b.jLast; ++j) {
        CornerColumns k = storedColumns(i, j);
        if (k.stored <= 0 || k.count() == 0) continue;
        const double p = (sampledPressureOf(i, j) + sampledPressureOf(i, j + 1) + sampledPressureOf(i + 1, j + 1) +
                          sampledPressureOf(i + 1, j)) /
                         k.count();
        walkUp(k);
        const double u = cornerMean(k, [](int t) { return U[t]; });
        const double v = cornerMean(k, [](int t) { return V[t]; });
        moveCorner(b, i, j, p, pressureRef, true, u, v);
      }
  });
}

// --- Level from the reference pressure ----------------------------------------

void clearColumnRows(double level) {
  for (int c = FirstCell; c <= LastCell; ++c) {
    if (Ccellb[c] != 0) continue;
    Cae[c] = Caw[c] = Can[c] = Cas[c] = Csource[c] = 0;
    Cap[c] = 1e-4;
    Cf[c] = level;
  }
}

void holdColumnAt(int c, double value) {
  Cap[c] = kHeldColumn;
  Csource[c] = kHeldColumn * value;
}

// The coefficient towards neighbour n of column cell a: how far the surface
// flow of the column (top cell t) points at it.
double alongFlow(int a, int n, int t) {
  if (n <= 0) return 0;
  return std::max((Cxcenter[n] - Cxcenter[a]) * U[t] + (Cycenter[n] - Cycenter[a]) * V[t], kUpwindFloor);
}

// A supercritical column keeps at least its critical depth above the bed,
// less the pressure head of its top cell.
double criticalLevelOf(int a, int t, int bedCell) {
  const double depth = columnHeightFrom(a);
  const double froude = Bfroude[bedCell];
  const double hc = std::pow(std::pow(std::sqrt(kGravity * depth) * froude * depth, 2) / kGravity, 0.3333333);
  return hc + (Czcenter[a] - Ckdist[a]) - kLevelHeadPerPascal * Pres[t];
}

void assembleLevelEquation(double level) {
  forEachLevelBlock([&](const Block& b) {
    for (int i = b.iFirst - 1; i <= b.iLast; ++i)
      for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
        const int a = columnFirstCell(i, j);
        if (a == 0) continue;
        const int t = topCellOf(a);
        Caw[a] = alongFlow(a, Ccellw[a], t);
        Can[a] = alongFlow(a, Ccelln[a], t);
        Cae[a] = alongFlow(a, Ccelle[a], t);
        Cas[a] = alongFlow(a, Ccells[a], t);
        Cap[a] = Caw[a] + Can[a] + Cae[a] + Cas[a];
        const int bed = Cbed.allocated() ? Cbed[a] : 0;
        if (bed > 0 && Bfroude.allocated() && Bfroude[bed] > 1)
          holdColumnAt(a, std::max(level, criticalLevelOf(a, t, bed)));
      }
  });
}

// Each corner moves towards the mean over its columns of the solved level
// (at the bottom cell, where the equation lives) plus the pressure head of
// the top cell.
void moveCornersToPressureLevel() {
  forEachSurfaceCorner([](const Block&, int i, int j) {
    CornerColumns k = storedColumns(i, j);
    if (k.stored <= 0) return;
    if (NoBlocks > 1) {
      fillOnce(k);
      k.a = bottomCellOf(k.a), k.b = bottomCellOf(k.b), k.c = bottomCellOf(k.c), k.d = bottomCellOf(k.d);
    }
    const int n = k.count();
    if (n == 0) return;
    double sum = 0;
    for (int a : {k.a, k.b, k.c, k.d})
      if (a > 0) sum += kLevelHeadPerPascal * Pres[topCellOf(a)] + Cf[a];
    double& z = GridZ[i][j][GSets.NoGridK];
    z += (sum / n - z) * GSets.SurfaceRefRelax;
    GridZ[i][j][GSets.NoGridK + 1] = z;
  });
}

}  // namespace

double pressureLevelChange(double relax, double p, double pressureRef, double z, double levelRef) {
  return relax * (kHeadPerPascal * (p - pressureRef) - (z - levelRef));
}

double froudeLimitedChange(double change, double u, double v, double limitFroude, double depth) {
  return std::max(change, (u * u + v * v) / (limitFroude * limitFroude * kGravity) - depth);
}

double slopeLimitedChange(double change, double z, SlopeBounds bounds) {
  if (bounds.lower > bounds.upper) return 0;
  change = std::min(change, bounds.upper - z);
  return std::max(change, bounds.lower - z);
}

double sampledColumnPressure(const PressureSamples& s, int mode, double counter) {
  const double n = s.count;
  if (n <= 1) return s.sum;
  const double mean = s.sum / n;
  if (mode == 2) return mean;
  const double spread = (s.sumIter2 - s.sumIter * s.sumIter / n) / (n - 1);
  // Samples all at one counter give no line: their mean stands.
  if (!(std::fabs(spread) > 0)) return mean;
  const double slope = ((s.sumIterPres - s.sumIter * s.sum / n) / (n - 1)) / spread;
  return mean + slope * (counter - s.sumIter / n);
}

void correctSurfacePressure() { correctFromTopPressures(true, true); }

void correctSurfaceFromPressures() {
  if (FSets.SurfacePresAveraging == kPressureSamplesMean || FSets.SurfacePresAveraging == kPressureSamplesMeanAlways) {
    if (GridPresSum.allocated()) {
      correctFromSampledPressures();
      return;
    }
  }
  const bool two = twoReferences();
  correctFromTopPressures(!two, !two);
}

void setSurfaceFromPressureLevel(int r, double x) {
  Pres[0] = 0;
  Cf[0] = 0;
  clearColumnRows(x);
  assembleLevelEquation(x);
  if (isCell(r)) holdColumnAt(bottomCellOf(r), x);
  solveSurfaceEquation(SurfaceSolveLines);
  moveCornersToPressureLevel();
}

double averageColumnPressure(int c1, int c2, int c3, int c4) {
  double sum = 0;
  for (int c : {c1, c2, c3, c4}) {
    if (!isCell(c)) continue;
    double columnSum = 0;
    int cells = 0;
    forEachCellFrom(c, Ccellb, [&](int m) { columnSum += Pres[m], ++cells; });
    sum += columnSum / cells;
  }
  return sum;
}

}  // namespace quelm
