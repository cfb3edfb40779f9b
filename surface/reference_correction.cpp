// The reference-level correction (F 116 = 1 to 9), which replaces the steps
// of the surface update: with F 36 = 4 the reference column and the columns
// of the reference group are pulled towards the reference level and the
// corners around them follow, relaxed; then the copy to dry edges, the
// smoothing, the levels of the interface lines exchanged with the
// neighbouring processes and the grid regeneration.
#include "common/log.h"
#include "flow/flow.h"
#include "grid/column_walk.h"
#include "io/timei_series.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "surface/corner_levels.h"
#include "surface/corners.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

namespace quelm {

namespace {

// Cap and Csource factor that holds a cell at its value.
constexpr double kHeldCell = 1e20;
// Centre coefficient of a cell the correction leaves free: its value is 0.
constexpr double kFreeCell = 1e-4;

// Set while the reference column stays dry, so that a dry spell is logged
// once.
bool dryReferenceLogged = false;

void logDryReferenceOnce(bool levelFromSeries) {
  if (dryReferenceLogged) return;
  dryReferenceLogged = true;
  if (levelFromSeries)
    logWrite("Reference-level correction: the reference column %d %d is dry and is not held\n", iPres, jPres);
  else
    logWrite("Reference-level correction: the reference column %d %d is dry, there is no reference level and the "
             "levels are not corrected\n",
             iPres, jPres);
}

void clearEquation() {
  for (int c = 0; c <= NoCells; ++c) {
    Cae[c] = Caw[c] = Can[c] = Cas[c] = Cat[c] = Cab[c] = Csource[c] = 0;
    Cf[c] = 0;
    Cap[c] = kFreeCell;
  }
}

// The bottom cells of the columns get the sum of their (zero) neighbour
// coefficients as centre coefficient.
void setColumnCentres() {
  for (int bn = 1; bn <= NoBlocks; ++bn) {
    const Block& b = Blocks[bn];
    for (int i = b.iFirst - 1; i <= b.iLast; ++i)
      for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
        const int c = columnFirstCell(i, j);
        if (c > 0) Cap[c] = Caw[c] + Cae[c] + Cas[c] + Can[c] + 1e-20;
      }
  }
}

// Holds cell c at the change that brings the surface of its column, whose
// top cell is t, to level zr.
void holdAtLevel(int c, int t, double zr) {
  Csource[c] = kHeldCell * (zr - cellTopLevel(t));
  Cap[c] = kHeldCell;
}

// The bottom cells of the reference group's columns, each at its surface's
// change to zr; surfaces of cells above the bottom are passed over.
void holdReferenceGroup(double zr) {
  const int g = GSets.SurfaceRefGroup1;
  if (g < 1 || g >= MaxDischargeGroups) return;
  const DischargeGroup& group = DischargeGroups[g];
  for (int n = 0; n < group.surfaceCount; ++n) {
    const int s = group.surfaceList[n];
    if (!isSurface(s)) continue;
    const int c = Fcell1[s] != 0 ? Fcell1[s] : Fcell2[s];
    if (isCell(c) && Ccellb[c] == 0) holdAtLevel(c, topCellOf(c), zr);
  }
}

// Every corner touching columns moves by the relaxed mean of their changes;
// its previous level follows it.
void moveCorners() {
  for (int bn = 1; bn <= NoBlocks; ++bn) {
    const Block& b = Blocks[bn];
    if (!blockCornersInGrid(b)) continue;
    for (int i = b.iFirst - 1; i <= b.iLast; ++i)
      for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
        CornerColumns k = storedColumns(i, j);
        if (k.stored <= 0) continue;
        fillOnce(k);
        const double change = (Cf[k.a] + Cf[k.b] + Cf[k.c] + Cf[k.d]) / k.count();
        setCornerLevel(i, j, cornerLevel(i, j) + GSets.SurfaceRefRelax * change);
      }
  }
}

// F 36 = 4: the level changes of the held columns as the solution of an
// equation without neighbour coefficients (each cell's Csource / Cap, 0 for
// the free cells), and the corners moved by them.
void correctLevels() {
  const int top = columnTopCell(iPres, jPres);
  const bool fromSeries = timeSeriesGivesLevel();
  if (top == 0) logDryReferenceOnce(fromSeries);
  dryReferenceLogged = top == 0;
  if (top == 0 && !fromSeries) return;
  const double zr = fromSeries ? seriesLevelAt(TimeiZRef) : cellTopLevel(top);
  clearEquation();
  setColumnCentres();
  if (top > 0) holdAtLevel(bottomCellOf(top), top, zr);
  holdReferenceGroup(zr);
  for (int c = 0; c <= NoCells; ++c) Cf[c] = Csource[c] / Cap[c];
  moveCorners();
}

}  // namespace

void surface2DLL() {
  if (!transientSediment() && SurfaceMethodChoice.referenceColumn) Time += TimeStep;
  if (SurfaceMethodChoice.method == SurfaceMethod::FroudeWeighted) correctLevels();
  if (FSets.BoundaryLevelOption == kBoundaryLevelsToDryEdges) copyLevelsToDryEdges();
  if (FSets.SurfaceSmoothingOption == kSurfaceSmoothingEveryMethod) smoothSurfaceLevels();
  writeRegridResults(RegridOrigin::Surface2DLL, RegridMoment::Before);
  // Each process moves the corners of its own columns only, so the two
  // copies of a grid line shared with a neighbour would drift apart.
  exchangeSurfaceLevelsMPI();
  if (!transientSediment()) {
    keepOldValues(1, NoCells, false);
    regenerateGridAfter(RegridOrigin::Surface2DLL);
  }
  RemetricFlag = 1;
}

}  // namespace quelm
