// The depth-power column grid with steep-bed lines (F 64 = 7 and 37). Every
// grid line gets a point count from its depth (1 dry, 2 shallow, else the
// F 87 power of its depth relative to this generation's greatest depth),
// corrected for dry lines; a column gets as many cells as its richest
// corner line has intervals, and the cells follow each corner line's own
// layers down from the water level, as in the depth-power grid.
//
// Where the bed steps steeply between two neighbouring lines (slope above
// 2), the higher line is marked: its points are not held at its bed but go
// on below it with the line's own spacing, so that the cells beside the
// step keep their layers instead of being squeezed onto the bed, and the
// columns on either side of it pair their cells slot by slot.
//
// Blocks whose zLevelFlag is not 1 get uniform levels: every column that
// has water gets the block's uniformLevels equal layers between
// uniformTop - uniformThickness and uniformTop at all four corners.
//
// The cells are built from their own corners, as in the depth-power grid:
// the structured builder would give the cells of a tall column that face
// no cell of a shorter west or south column the bottom corners of that
// column's bottom cell, which lie on the bed where these cells' corners
// stop a layer higher, and so turn them inside out.
//
// 37 builds the same cells as 7; they differ in the common tail only.
#include "grid/generator/generator_internal.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/params.h"
#include "model/records.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

// Bed slope above which the higher line of an edge is marked.
constexpr double kSteepBedSlope = 2.0;

constexpr int kMarkedHigh = 1;    // the high side of a steep bed step
constexpr int kLayersShort = -1;  // a column had more cells below a slot than the line has layers

// --- Counts -------------------------------------------------------------------

void countLinePoints(const Block& blk) {
  for (int j = blk.jFirst - 1; j <= blk.jLast; ++j) {
    for (int i = blk.iFirst - 1; i <= blk.iLast; ++i) {
      for (int k = 1; k <= GSets.NoGridK; ++k) GridCell[i][j][k] = 0;
      GridNoPoints[i][j] = linePointCount(i, j, depthAt(i, j), [](double d) {
        return generationPointCount(d, DryDepth, OneCellDepth, FSets.CellCountExponent);
      });
    }
  }
}

void countColumnCells(const Block& blk) {
  for (int j = blk.jFirst; j <= blk.jLast; ++j)
    for (int i = blk.iFirst; i <= blk.iLast; ++i) GridNoCells[i][j] = largestCornerPoints(i, j) - 1;
}

// A column of a uniform block that has water gets the block's uniform
// layers: its four corner lines take the block's surface and bed levels and
// one point more than the column has cells, so that the corner rule spreads
// the cells evenly between them.
void useUniformLevels(const Block& blk, int i, int j) {
  GridNoCells[i][j] = blk.uniformLevels;
  for (int corner = 1; corner <= 4; ++corner) {
    const int li = cornerLineI(i, corner), lj = cornerLineJ(j, corner);
    GridZ[li][lj][GSets.NoGridK] = blk.uniformTop;
    GridZ[li][lj][1] = blk.uniformTop - blk.uniformThickness;
    GridNoPoints[li][lj] = blk.uniformLevels + 1;
  }
}

// Numbers every cell of the block before the first is built. False when
// the cell capacity is reached.
bool numberBlock(const Block& blk) {
  for (int j = blk.jFirst; j <= blk.jLast; ++j) {
    for (int i = blk.iFirst; i <= blk.iLast; ++i) {
      if (GridNoCells[i][j] >= 1 && blk.zLevelFlag != 1) useUniformLevels(blk, i, j);
      if (!numberColumn(i, j, false)) return false;
    }
  }
  return true;
}

// True when a grid line of side SideS..SideW of column (i, j) is marked as
// the high side of a steep bed step.
bool sideTouchesMarkedLine(int i, int j, int side) {
  constexpr int corners[5][2] = {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {1, 4}};
  for (int c : corners[side])
    if (GridColumnMark[cornerLineI(i, c)][cornerLineJ(j, c)] == kMarkedHigh) return true;
  return false;
}

// Fraction of the line's depth below its water level of a bottom corner
// `below` layers under the surface, on a line with `points` points and mark
// `mark` (which it may set to kLayersShort). `aboveBottom`: the cell is not
// its column's bottom cell.
double bottomFraction(int below, int points, int& mark, bool aboveBottom) {
  const double d = points - 1 + 1e-10, cap = 1 - 1 / d;
  double f = below / d;
  if (mark != kMarkedHigh && f > 1) {
    mark = kLayersShort;
    if (aboveBottom && !(f < cap)) f = cap;
    if (!(f < 1)) f = 1;
  }
  if (mark < kMarkedHigh && f > 0.99999) f = 1;
  if (f < 1e-10) f = 0;
  return f;
}

// The same for a top corner.
double topFraction(int below, int points, int mark) {
  const double d = points - 1 + 1e-10, cap = 1 - 1 / d;
  double f = below / d;
  if (mark == kLayersShort && !(f < cap)) f = cap;
  if (f < 1e-10) f = 0;
  if (mark < kMarkedHigh && f > 0.99999) f = 1;
  return f;
}

// Builds the cells of block b; false when the arrays are full.
bool buildBlock(int b) {
  const Block& blk = Blocks[b];
  startBlockRanges(b);
  countLinePoints(blk);
  correctDryLines(blk.iFirst, blk.iLast, blk.jFirst, blk.jLast);
  countColumnCells(blk);
  if (!numberBlock(blk)) return false;
  // Read after the numbering, so that uniform blocks are marked on their
  // own levels.
  markSteepBedLines(blk, kSteepBedSlope, true);
  return buildFamilyBlock(b, LayerRules::SteepBed);
}

}  // namespace

void setSteepBedCornerLevels(int i, int j, int k, int position) {
  const int below = GSets.NoGridK - k + 1;
  // Each line's bottom corner before its top corner: the bottom corner may
  // mark the line as short of layers, which caps the top corner.
  for (int c = 1; c <= 4; ++c) {
    const int li = cornerLineI(i, c), lj = cornerLineJ(j, c);
    const int points = GridNoPoints[li][lj];
    const double zs = GridZ[li][lj][GSets.NoGridK], zb = GridZ[li][lj][1];
    int& mark = GridColumnMark[li][lj];
    NewCell.cornerZ[c] = levelAtFraction(bottomFraction(below, points, mark, position >= 2), zs, zb);
    NewCell.cornerZ[c + 4] = levelAtFraction(topFraction(below - 1, points, mark), zs, zb);
  }
}

int steepBedPairedSlot(const Block& blk, int i, int j, int k, int side) {
  if (onBlockEdge(blk, i, j, side)) return 0;
  int a, b;
  acrossSide(i, j, side, a, b);
  if (GridNoCells[a][b] <= 0) return 0;
  if (GridNoCells[a][b] != GridNoCells[i][j] && sideTouchesMarkedLine(i, j, side))
    return GridCell[a][b][k] != 0 ? k : 0;
  return pairedSlot(blk, i, j, k, side);
}

int buildSteepBedGrid() {
  // The dry-line correction reads the line before every block it counts.
  refuseBlocksBelowLine2(true);
  refuseBadUniformBlocks(GSets.NoGridK);
  for (int b = 1; b <= NoBlocks; ++b) {
    if (Blocks[b].blockType == 1) continue;
    if (!buildBlock(b)) return reportArraysFull();
  }
  return 1;
}

}  // namespace quelm
