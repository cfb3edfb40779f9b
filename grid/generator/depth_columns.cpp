// The depth-following column grids (F 64 = 3, 4, 33, 5, 35, 6, 36): every
// grid line gets a number of points that grows with its water depth
// relative to the greatest depth of this generation, spread evenly from its
// bed to its water level, so that shallow water gets fewer cells than deep
// water. A column gets as many cells as its richest corner line has
// intervals.
//
// 3/4/33: a column's cells fill the slots 1..N from the bed; at a corner
//         line with fewer points the surplus cells lie flat at the surface.
//         4 keeps the top cell reaching the surface at every corner (the
//         surplus cells lie flat at the line's last point below it) and
//         links the top cells of neighbouring columns. The dry-line
//         correction and the isolated-column removal run on the counts.
// 5/35:   the cells fill the top slots and are counted down from the
//         surface; the surplus cells lie flat on the bed.
// 6/36:   at least 3 points on a wet line; the corner-fraction and pairing
//         rules of the F 64 = 8 family.
// 33, 35 and 36 build the same cells as 3, 5 and 6; they differ in the
// common tail only. Under 5/35 and 6/36 a block whose zLevelFlag is not 1
// gets no cells.
#include <algorithm>

#include "grid/generator/generator_internal.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

enum class Layout { FromBed, FromSurface, DepthPower };

Layout layoutOf(int f64) {
  if (f64 == 5 || f64 == 35) return Layout::FromSurface;
  if (f64 == 6 || f64 == 36) return Layout::DepthPower;
  return Layout::FromBed;
}

bool surfaceLayerRule() { return FSets.GridAlgorithm == kGridSurfaceLayer; }

// The depth power of the surface-counted and depth-power grids; the
// bed-counted grid takes F 87.
constexpr double kFixedExponent = 0.6;

// --- Counts -------------------------------------------------------------------

// Points of a grid line of depth h, 1..NoGridK. Without a greatest depth
// (no counted line has water) the ratio h / GenerationMaxDepth has no value
// and the line counts as dry. A line of a block that the search for the
// greatest depth leaves out may be deeper than it; the power rule holds such
// a line to NoGridK points.
int linePoints(Layout layout, double h) {
  if (layout == Layout::DepthPower) {
    const int n = generationPointCount(h, FSets.MinWaterDepth, FSets.MinWaterDepth, kFixedExponent);
    // At least 3 points on a wet line, unless there are fewer levels.
    return n == 1 ? 1 : std::min(GSets.NoGridK, std::max(3, n));
  }
  const double exponent = layout == Layout::FromBed ? FSets.CellCountExponent : kFixedExponent;
  return generationPointCount(h, DryDepth, OneCellDepth, exponent);
}

void countLinePoints(const Block& blk, Layout layout) {
  for (int j = blk.jFirst - 1; j <= blk.jLast; ++j)
    for (int i = blk.iFirst - 1; i <= blk.iLast; ++i)
      GridNoPoints[i][j] = linePointCount(i, j, depthAt(i, j), [layout](double d) { return linePoints(layout, d); });
}

void countColumnCells(const Block& blk) {
  for (int j = blk.jFirst; j <= blk.jLast; ++j)
    for (int i = blk.iFirst; i <= blk.iLast; ++i) GridNoCells[i][j] = largestCornerPoints(i, j) - 1;
}

// The edge between lines (ai, aj) and (bi, bj) shared by two columns of
// which the smaller has c cells: when neither line has c intervals, the
// deeper line (b only when strictly deeper) is raised to c points.
void raiseSharedEdge(int ai, int aj, int bi, int bj, int c) {
  const int m = std::max(GridNoPoints[ai][aj], GridNoPoints[bi][bj]);
  if (!(m - 1 < c)) return;
  const bool bDeeper = depthAt(bi, bj) > depthAt(ai, aj);
  int& p = bDeeper ? GridNoPoints[bi][bj] : GridNoPoints[ai][aj];
  p = std::max(p, c);
}

// F 231: each column's east and north edge is raised toward the smaller of
// the two columns it separates, with the cell counts from before the sweep;
// then the columns are counted again.
void smoothCellCounts(const Block& blk) {
  for (int j = blk.jFirst; j <= blk.jLast - 1; ++j) {
    for (int i = blk.iFirst; i <= blk.iLast - 1; ++i) {
      raiseSharedEdge(i, j - 1, i, j, std::min(GridNoCells[i][j], GridNoCells[i + 1][j]));
      raiseSharedEdge(i - 1, j, i, j, std::min(GridNoCells[i][j], GridNoCells[i][j + 1]));
    }
  }
  countColumnCells(blk);
}

// Point and cell counts of block b. Under the surface-counted rules a block
// without zLevelFlag 1 keeps the counts 0 of the reset and gets no cells;
// the log says so.
void countBlock(int b, const Block& blk, Layout layout) {
  if (layout != Layout::FromBed && blk.zLevelFlag != 1) {
    logNoZLevels(b);
    return;
  }
  countLinePoints(blk, layout);
  if (layout == Layout::FromBed) correctDryLines(blk.iFirst, blk.iLast, blk.jFirst, blk.jLast);
  countColumnCells(blk);
  if (layout == Layout::FromBed) {
    if (FSets.CellCountSmoothFlag == kGridSwitchOn) smoothCellCounts(blk);
    removeIsolatedColumns(blk.iFirst, blk.iLast, blk.jFirst, blk.jLast, blk.nestLevel >= 1);
  }
}

// --- Corner levels --------------------------------------------------------------

// Bed weight (1 the bed, 0 the water level) of a corner `above` intervals
// over the bed of a line with `points` points. `bounded` (F 64 = 4): the
// corner lies no higher than the line's last point below the surface.
double bedWeight(int above, int points, bool bounded) {
  // The 1e-10 keeps a dry line (one point) from dividing by zero: its bed
  // point keeps weight 1 and every point above goes to the surface.
  const double d = points - 1 + 1e-10;
  double w = 1 - above / d;
  if (bounded && points >= 3) w = std::max(w, 1 / d);
  if (w < 1e-10) w = 0;
  if (w > 0.99999) w = 1;
  return w;
}

// Corner 1..8 of the cell in slot k of a column counted from the bed.
double fromBedCorner(int i, int j, int k, int corner) {
  const int li = cornerLineI(i, corner), lj = cornerLineJ(j, corner);
  const int n = GridNoPoints[li][lj];
  const bool top = corner >= 5;
  const bool bounded = surfaceLayerRule() && (!top || (k != GridNoCells[i][j] && k >= n - 1));
  const double w = bedWeight(top ? k : k - 1, n, bounded);
  return levelAtFraction(w, GridZ[li][lj][GSets.NoGridK], GridZ[li][lj][1]);
}

// Corner 1..8 of the cell in slot k of a column counted from the surface.
double fromSurfaceCorner(int i, int j, int k, int corner) {
  const int li = cornerLineI(i, corner), lj = cornerLineJ(j, corner);
  const int below = GSets.NoGridK - k + (corner >= 5 ? 0 : 1);
  const double f = cornerFraction(below, GridNoPoints[li][lj], false);
  return levelAtFraction(f, GridZ[li][lj][GSets.NoGridK], GridZ[li][lj][1]);
}

// --- Surface layer links (F 64 = 4) -----------------------------------------------

int oppositeSide(int side) {
  constexpr int o[5] = {0, SideN, SideW, SideS, SideE};
  return o[side];
}

// The slot that the cell in slot k of column (i, j) names across `side`:
// a top cell names the top cell of the column across, a cell at or above
// that column's top faces none, the others face the same slot. Cells in
// slot 1 and sides on the block's edge keep the same slot.
int surfaceLayerSlot(const Block& blk, int i, int j, int k, int side) {
  if (k < 2 || onBlockEdge(blk, i, j, side)) return k;
  int a, b;
  acrossSide(i, j, side, a, b);
  const int nb = GridNoCells[a][b];
  if (k == GridNoCells[i][j]) return nb;
  return k >= nb ? 0 : k;
}

// The side links of the surface layer rule. A link is kept only where both
// cells name each other: the one cell of a one-cell column faces the bottom
// cell of a taller neighbour, whose top cell therefore faces none there.
void linkSurfaceLayer(const Block& blk, int i, int j, int k) {
  NewCellRecord& c = NewCell;
  for (int side = SideS; side <= SideW; ++side) {
    const int slot = surfaceLayerSlot(blk, i, j, k, side);
    int a, b;
    acrossSide(i, j, side, a, b);
    const bool mutual = slot >= 1 && surfaceLayerSlot(blk, a, b, slot, oppositeSide(side)) == k;
    c.neighbour[side] = mutual ? GridCell[a][b][slot] : 0;
  }
  c.knownSurface[SideW] = i > blk.iFirst && c.neighbour[SideW] != 0 ? Csurfe[c.neighbour[SideW]] : 0;
  c.knownSurface[SideS] = j > blk.jFirst && c.neighbour[SideS] != 0 ? Csurfn[c.neighbour[SideS]] : 0;
}

// --- Numbering and building ----------------------------------------------------------

bool numberBlock(const Block& blk, Layout layout) {
  for (int j = blk.jFirst; j <= blk.jLast; ++j)
    for (int i = blk.iFirst; i <= blk.iLast; ++i)
      if (!numberColumn(i, j, true, layout == Layout::FromBed)) return false;
  return true;
}

// The cells of a block counted from the bed or from the surface, each
// checked for room before it is built.
bool buildSlotBlock(int b, Layout layout) {
  const Block& blk = Blocks[b];
  for (int j = blk.jFirst; j <= blk.jLast; ++j) {
    for (int i = blk.iFirst; i <= blk.iLast; ++i) {
      const int n = GridNoCells[i][j];
      const int first = layout == Layout::FromBed ? 1 : GSets.NoGridK - n + 1;
      for (int k = first; k < first + n; ++k) {
        const int cell = GridCell[i][j][k];
        if (!roomForCell(cell)) return false;
        prepareColumnCell(i, j, k, blk.iFirst, blk.jFirst);
        if (k == first) NewCell.neighbour[SideB] = 0;
        for (int corner = 1; corner <= 8; ++corner)
          NewCell.cornerZ[corner] =
              layout == Layout::FromBed ? fromBedCorner(i, j, k, corner) : fromSurfaceCorner(i, j, k, corner);
        if (surfaceLayerRule() && k >= 2) linkSurfaceLayer(blk, i, j, k);
        makeCell(cell);
      }
    }
  }
  endBlockRanges(b);
  return true;
}

bool buildBlock(int b, Layout layout) {
  const Block& blk = Blocks[b];
  startBlockRanges(b);
  countBlock(b, blk, layout);
  if (!numberBlock(blk, layout)) return false;
  if (layout == Layout::DepthPower) return buildFamilyBlock(b, LayerRules::Plain);
  return buildSlotBlock(b, layout);
}

}  // namespace

int buildDepthColumnGrid() {
  const Layout layout = layoutOf(FSets.GridAlgorithm);
  // The dry-line correction reads the line before every block it counts.
  if (layout == Layout::FromBed) refuseBlocksBelowLine2(true);
  for (int b = 1; b <= NoBlocks; ++b) {
    if (Blocks[b].blockType == 1) continue;
    if (!buildBlock(b, layout)) return reportArraysFull();
  }
  return 1;
}

}  // namespace quelm
