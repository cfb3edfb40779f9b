// Corrections that the depth-following algorithms apply to one block between
// counting and building its cells: dry-line correction on the point counts of
// the grid lines, and removal of isolated columns on the cell counts of the
// columns. Both may lower bed levels so that a line they make or keep wet
// has water on it.
#include <algorithm>

#include "common/stop.h"
#include "grid/generator/generator_internal.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

// Point count of a grid line; lines beyond the structured arrays count as
// having no points, so the tests that look past a block never read outside.
int pointsAt(int i, int j) {
  if (i < 0 || j < 0 || i > GSets.NoGridI + 1 || j > GSets.NoGridJ + 1) return 0;
  return GridNoPoints[i][j];
}

bool wet(int i, int j) { return pointsAt(i, j) > 1; }


void lowerBed(int i, int j, double level) { GridZ[i][j][1] = std::min(GridZ[i][j][1], level); }

// Both lines get two points and a bed just below the dry depth.
void openPair(int i1, int j1, int i2, int j2) {
  for (const auto& [i, j] : {std::pair{i1, j1}, std::pair{i2, j2}}) {
    GridNoPoints[i][j] = 2;
    lowerBed(i, j, GridZ[i][j][GSets.NoGridK] - DryDepth - 1e-6);
  }
}

// Dry pairs along i (and along j) with wet lines on both sides across them.
void openDryPairs(int iFirst, int iLast, int jFirst, int jLast) {
  for (int j = jFirst + 1; j <= jLast - 1; ++j)
    for (int i = iFirst + 1; i <= iLast; ++i)
      if (pointsAt(i, j) == 1 && pointsAt(i + 1, j) == 1 && wet(i, j - 1) && wet(i, j + 1) && wet(i + 1, j - 1) &&
          wet(i + 1, j + 1))
        openPair(i, j, i + 1, j);
  for (int j = jFirst + 1; j <= jLast; ++j)
    for (int i = iFirst + 1; i <= iLast - 1; ++i)
      if (pointsAt(i, j) == 1 && pointsAt(i, j + 1) == 1 && wet(i - 1, j) && wet(i + 1, j) && wet(i - 1, j + 1) &&
          wet(i + 1, j + 1))
        openPair(i, j, i, j + 1);
}

// Neighbouring lines whose water surface crosses the bed between them.
void dryCrossingPairs(int iFirst, int iLast, int jFirst, int jLast) {
  auto dry = [](int i1, int j1, int i2, int j2) {
    const double d1 = depthAt(i1, j1), d2 = depthAt(i2, j2);
    if (d1 * d2 < 0 && d1 + d2 < 0.1 * DryDepth) GridNoPoints[i1][j1] = GridNoPoints[i2][j2] = 1;
  };
  for (int j = jFirst + 1; j <= jLast - 1; ++j)
    for (int i = iFirst + 1; i <= iLast; ++i) dry(i, j, i + 1, j);
  for (int j = jFirst + 1; j <= jLast; ++j)
    for (int i = iFirst + 1; i <= iLast - 1; ++i) dry(i, j, i, j + 1);
}

// A dry wall two lines thick between wet lines on both sides gets a gap.
void openThinWalls(int iFirst, int iLast, int jFirst, int jLast) {
  for (int j = jFirst + 1; j <= jLast - 1; ++j)
    for (int i = iFirst + 1; i <= iLast; ++i)
      if (pointsAt(i, j) == 1 && pointsAt(i + 1, j) == 1 && pointsAt(i - 1, j) <= 1 && pointsAt(i + 2, j) <= 1 &&
          (wet(i, j + 1) || wet(i + 1, j + 1)) && (wet(i, j - 1) || wet(i + 1, j - 1)))
        openPair(i, j, i + 1, j);
  for (int j = jFirst + 1; j <= jLast; ++j)
    for (int i = iFirst + 1; i <= iLast - 1; ++i)
      if (pointsAt(i, j) == 1 && pointsAt(i, j + 1) == 1 && pointsAt(i, j - 1) <= 1 && pointsAt(i, j + 2) <= 1 &&
          (wet(i - 1, j) || wet(i - 1, j + 1)) && (wet(i + 1, j) || wet(i + 1, j + 1)))
        openPair(i, j, i, j + 1);
}

// A column whose corner lines have more points than every line around them
// is cut down to the largest count around it.
void clipStandingColumns(int iFirst, int iLast, int jFirst, int jLast) {
  for (int j = jFirst; j <= jLast; ++j) {
    for (int i = iFirst; i <= iLast; ++i) {
      const int a = std::max({pointsAt(i - 1, j - 1), pointsAt(i, j - 1), pointsAt(i, j), pointsAt(i - 1, j)});
      int b = 0;
      for (int jj = j - 2; jj <= j + 1; ++jj)
        for (int ii = i - 2; ii <= i + 1; ++ii)
          if (ii < i - 1 || ii > i || jj < j - 1 || jj > j) b = std::max(b, pointsAt(ii, jj));
      if (a > b)
        for (int ii = i - 1; ii <= i; ++ii)
          for (int jj = j - 1; jj <= j; ++jj) GridNoPoints[ii][jj] = std::min(GridNoPoints[ii][jj], b);
    }
  }
}

// A wet line with four dry direct neighbours becomes dry; its bed stays.
void drySingleWetLines(int iFirst, int iLast, int jFirst, int jLast) {
  for (int j = jFirst - 1; j <= jLast; ++j)
    for (int i = iFirst - 1; i <= iLast; ++i)
      if (wet(i, j) && pointsAt(i - 1, j) <= 1 && pointsAt(i + 1, j) <= 1 && pointsAt(i, j - 1) <= 1 &&
          pointsAt(i, j + 1) <= 1)
        GridNoPoints[i][j] = 1;
}

// Every boundary line of the block gets at least the points of the line
// next to it inside the block.
void raiseBoundaryLines(int iFirst, int iLast, int jFirst, int jLast) {
  auto raise = [](int i, int j, int fromI, int fromJ) {
    GridNoPoints[i][j] = std::max(GridNoPoints[i][j], GridNoPoints[fromI][fromJ]);
  };
  for (int j = jFirst; j <= jLast; ++j) {
    for (int i = iFirst; i <= iLast; ++i) {
      if (i == iFirst) raise(iFirst - 1, j, iFirst, j);
      if (i == iLast) raise(iLast, j, iLast - 1, j);
      if (j == jFirst) raise(i, jFirst - 1, i, jFirst);
      if (j == jLast) raise(i, jLast, i, jLast - 1);
    }
  }
}

// --- Columns ------------------------------------------------------------------

bool hasCells(int i, int j) { return GridNoCells[i][j] > 0; }

// Sides of column (i, j) across which a column with cells lies and at least
// one of the two lines of the shared edge is wet.
int wetSides(int i, int j) {
  int n = 0;
  n += hasCells(i + 1, j) && (wet(i, j) || wet(i, j - 1));
  n += hasCells(i - 1, j) && (wet(i - 1, j) || wet(i - 1, j - 1));
  n += hasCells(i, j + 1) && (wet(i, j) || wet(i - 1, j));
  n += hasCells(i, j - 1) && (wet(i - 1, j - 1) || wet(i, j - 1));
  return n;
}

// A quarter of the mean depth of the column's four corner lines.
double quarterMeanDepth(int i, int j) {
  return (depthAt(i - 1, j - 1) + depthAt(i, j - 1) + depthAt(i, j) + depthAt(i - 1, j)) / 16;
}

// The edge between column 1 and column 2 (lines (i1, j1) and (i2, j2)),
// with `beyond1` and `beyond2` the columns on the far side of each.
void deepenEdge(int c1i, int c1j, int c2i, int c2j, int b1i, int b1j, int b2i, int b2j, int i1, int j1, int i2,
                int j2) {
  if (!hasCells(c1i, c1j) || !hasCells(c2i, c2j)) return;
  const double d1 = depthAt(i1, j1), d2 = depthAt(i2, j2);
  auto lowerBoth = [&](double depth, bool wetOnly) {
    for (const auto& [i, j] : {std::pair{i1, j1}, std::pair{i2, j2}})
      if (!wetOnly || GridNoPoints[i][j] > 1) lowerBed(i, j, GridZ[i][j][GSets.NoGridK] - depth);
  };
  // The deepened depth of variants 5, 6 and 8: a lone one-cell column at a
  // dead end keeps the quarter of its mean depth.
  auto endDepth = [&](double g) {
    if (GridNoCells[c1i][c1j] == 1 && !hasCells(b1i, b1j)) g = std::max(g, quarterMeanDepth(c1i, c1j));
    if (GridNoCells[c2i][c2j] == 1 && !hasCells(b2i, b2j)) g = std::max(g, quarterMeanDepth(c2i, c2j));
    return g;
  };
  switch (FSets.DryLineVariant) {
    case 1:
      if (d1 + d2 < 1.6 * DryDepth) lowerBoth(0.8 * DryDepth, false);
      break;
    case 4:
      if (d1 + d2 < 4 * DryDepth) lowerBoth(2 * DryDepth, false);
      break;
    case 7:
      if (d1 + d2 < OneCellDepth) lowerBoth(OneCellDepth, false);
      break;
    case 5: {
      const double g = endDepth(DryDepth);
      if ((d1 + d2) / 2 < g) lowerBoth(g, false);
      break;
    }
    case 6: {
      const double g = std::max({DryDepth, quarterMeanDepth(c1i, c1j), quarterMeanDepth(c2i, c2j)});
      if ((d1 + d2) / 2 < g) lowerBoth(g, false);
      break;
    }
    case 8: {
      const double g = endDepth(OneCellDepth);
      if ((d1 + d2) / 2 < g) lowerBoth(g, true);
      break;
    }
    default: break;
  }
}

bool deepeningVariant(int v) { return v == 1 || (v >= 4 && v <= 8); }

}  // namespace

void refuseBlocksBelowLine2(bool everyLevelFlag) {
  for (int b = 1; b <= NoBlocks; ++b) {
    const Block& k = Blocks[b];
    if (k.blockType == 1 || (k.zLevelFlag != 1 && !everyLevelFlag)) continue;
    if (k.iFirst < 2 || k.jFirst < 2)
      stopRun(-1,
              "Error: block %d starts at column i = %d, j = %d; the depth-following grid of F 64 = %d\n"
              "needs the first columns of a block at i >= 2 and j >= 2\n",
              b, k.iFirst, k.jFirst, FSets.GridAlgorithm);
  }
}

void correctDryLines(int iFirst, int iLast, int jFirst, int jLast) {
  if (FSets.DryLineVariant == kDryLinesOpened || FSets.DryLineVariant == kDryLinesOpenedCrossingDried || FSets.DryLineVariant == kDryLinesOpenedWallsOpened) openDryPairs(iFirst, iLast, jFirst, jLast);
  if (FSets.DryLineVariant == kDryLinesOpenedCrossingDried) dryCrossingPairs(iFirst, iLast, jFirst, jLast);
  if (FSets.DryLineVariant == kDryLinesOpenedWallsOpened || FSets.DryLineVariant == kDryWallsOpened) openThinWalls(iFirst, iLast, jFirst, jLast);
  if (FSets.StandingColumnClip == kGridSwitchOn) clipStandingColumns(iFirst, iLast, jFirst, jLast);
  if (PressureDebugDump != kPressureDebugSingleWetLinesKept) drySingleWetLines(iFirst, iLast, jFirst, jLast);
  if (FSets.ColumnSettling == kBoundaryLinePass) raiseBoundaryLines(iFirst, iLast, jFirst, jLast);
}

void removeIsolatedColumns(int iFirst, int iLast, int jFirst, int jLast, bool outlineJoined) {
  const int i0 = FSets.FixedColumnSweeps == kGridSwitchOn ? iFirst + 1 : iFirst;
  const int i1 = FSets.FixedColumnSweeps == kGridSwitchOn ? iLast - 1 : iLast;
  // The outline columns of a nested block are joined to the coarse cells
  // outside it, which this block's index space does not show: they are
  // never isolated, whatever their neighbours inside the block.
  const int j0 = outlineJoined ? jFirst + 1 : jFirst;
  const int j1 = outlineJoined ? jLast - 1 : jLast;
  const int si0 = outlineJoined ? iFirst + 1 : i0;
  const int si1 = outlineJoined ? iLast - 1 : i1;

  if (FSets.FixedColumnSweeps == kGridSwitchOn) {
    for (int sweep = 0; sweep < 30; ++sweep)
      for (int j = j0; j <= j1; ++j)
        for (int i = si0; i <= si1; ++i)
          if (wetSides(i, j) <= 1) GridNoCells[i][j] = 0;
  }

  if (FSets.ColumnSettling == kSettlingSweeps) {
    int previous = 0;
    for (int sweep = 0; sweep < 30; ++sweep) {
      int sum = 0;
      for (int j = j0; j <= j1; ++j) {
        for (int i = si0; i <= si1; ++i) {
          if (!hasCells(i, j)) continue;
          if (wetSides(i, j) == 0) GridNoCells[i][j] = 0;
          sum += GridNoCells[i][j];
        }
      }
      if (sum == previous) break;
      previous = sum;
    }
  }

  if (deepeningVariant(FSets.DryLineVariant)) {
    for (int j = jFirst; j <= jLast - 1; ++j)
      for (int i = i0; i <= i1; ++i) deepenEdge(i, j, i, j + 1, i, j - 1, i, j + 2, i - 1, j, i, j);
    for (int j = jFirst; j <= jLast; ++j)
      for (int i = i0; i <= i1 - 1; ++i) deepenEdge(i, j, i + 1, j, i - 1, j, i + 2, j, i, j - 1, i, j);
  }

  if (FSets.CornerLevelRule == kWetCornerMinimumDepth) {
    for (int j = jFirst; j <= jLast; ++j) {
      for (int i = i0; i <= i1; ++i) {
        if (!hasCells(i, j)) continue;
        for (const auto& [li, lj] : {std::pair{i, j}, std::pair{i - 1, j}, std::pair{i - 1, j - 1}, std::pair{i, j - 1}})
          if (GridNoPoints[li][lj] > 1) lowerBed(li, lj, GridZ[li][lj][GSets.NoGridK] - OneCellDepth);
      }
    }
  }
}

}  // namespace quelm
