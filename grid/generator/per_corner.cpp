// The per-corner layer grids (F 64 = 10 and 12). Every grid line divides its
// own water depth into its own number of equal layers, counted down from
// the water level; a column gets as many cells as its richest corner line
// has layers, and at a corner with fewer layers the cells between the
// bottom cell and the line's own layers have no height. The bottom cells of
// neighbouring columns face each other.
//
// 10: a line shallower than MinWaterDepth is dry, every other line gets its
//     count by the F 87 power of its depth relative to this generation's
//     greatest depth. At the shoreline the dry corners of a column's bottom
//     cell are moved along a cell edge onto the waterline (where the depth
//     interpolated between two lines is 0), at most the F 89 fraction of
//     the edge, or onto a neighbouring corner; the whole column keeps the
//     moved plan position.
// 12: the lines are dry below DryDepth and have one layer below
//     OneCellDepth, as in the depth-following grid. Two one-cell columns
//     whose shared face holds less than MinWaterDepth of water are no
//     neighbours: each gets a wall there.
//
// Only blocks with zLevelFlag 1 get cells.
#include <algorithm>

#include "grid/generator/generator_internal.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

bool waterlineCorners() { return FSets.GridAlgorithm == kGridWaterlineCorners; }

int linePoints(double h) {
  if (waterlineCorners()) return generationPointCount(h, FSets.MinWaterDepth, FSets.MinWaterDepth, FSets.CellCountExponent);
  return generationPointCount(h, DryDepth, OneCellDepth, FSets.CellCountExponent);
}

// Builds the cells of block b; false when the arrays are full.
bool buildBlock(int b) {
  const Block& blk = Blocks[b];
  startBlockRanges(b);
  if (blk.zLevelFlag == 1)
    countLinesAndColumns(blk, linePoints);
  else
    logNoZLevels(b);
  for (int j = blk.jFirst; j <= blk.jLast; ++j)
    for (int i = blk.iFirst; i <= blk.iLast; ++i)
      if (!numberColumn(i, j, false)) return false;
  return buildFamilyBlock(b, waterlineCorners() ? LayerRules::Waterline : LayerRules::ShallowWalls);
}

// --- Waterline corners -----------------------------------------------------------

// Water depth of corner line 1..4 of column (i, j); negative where the water
// level lies below the bed.
double cornerDepth(int i, int j, int corner) { return depthAt(cornerLineI(i, corner), cornerLineJ(j, corner)); }

bool noCell(int a, int b) { return GridCell[a][b][GSets.NoGridK - GridNoCells[a][b] + 1] == 0; }

// Moves corner c (and the corner above it) toward the grid line of corner o,
// to where the depth interpolated between the two lines is 0, at most the
// F 89 fraction of the edge.
void moveToward(int i, int j, int c, int o, const double h[5]) {
  double f = -h[c] / (h[o] - h[c]);
  if (f > FSets.MaxCornerFraction) f = FSets.MaxCornerFraction;
  const double xc = GridX[cornerLineI(i, c)][cornerLineJ(j, c)], yc = GridY[cornerLineI(i, c)][cornerLineJ(j, c)];
  const double xo = GridX[cornerLineI(i, o)][cornerLineJ(j, o)], yo = GridY[cornerLineI(i, o)][cornerLineJ(j, o)];
  NewCell.cornerX[c] = NewCell.cornerX[c + 4] = xo * f + xc * (1 - f);
  NewCell.cornerY[c] = NewCell.cornerY[c + 4] = yo * f + yc * (1 - f);
}

// Puts corner c (and the corner above it) onto the nearer of corners
// `first` and `second` as they stand; the second on a tie.
void snapTo(int c, int first, int second) {
  auto squared = [c](int o) {
    const double dx = NewCell.cornerX[o] - NewCell.cornerX[c], dy = NewCell.cornerY[o] - NewCell.cornerY[c];
    return dx * dx + dy * dy;
  };
  const int to = squared(first) < squared(second) ? first : second;
  NewCell.cornerX[c] = NewCell.cornerX[c + 4] = NewCell.cornerX[to];
  NewCell.cornerY[c] = NewCell.cornerY[c + 4] = NewCell.cornerY[to];
}

// The diagonal column at corner 1..4 of column (i, j).
void diagonalColumn(int i, int j, int corner, int& a, int& b) {
  a = corner == 2 || corner == 3 ? i + 1 : i - 1;
  b = corner >= 3 ? j + 1 : j - 1;
}

}  // namespace

void moveWaterlineCorners(int i, int j) {
  double h[5];
  for (int c = 1; c <= 4; ++c) h[c] = cornerDepth(i, j, c);
  auto none = [](int side) { return NewCell.neighbour[side] == 0; };
  auto openDiagonal = [i, j](int corner) {
    int a, b;
    diagonalColumn(i, j, corner, a, b);
    return noCell(a, b);
  };

  // A dry corner on a side without neighbour moves along the column's edge
  // toward the wet line across, on the side that has a neighbour.
  struct EdgeRule {
    int corner, toward, open, neighbour;
  };
  constexpr EdgeRule edges[8] = {
      {1, 4, SideS, SideW}, {2, 3, SideS, SideE}, {4, 1, SideN, SideW}, {3, 2, SideN, SideE},
      {1, 2, SideW, SideS}, {4, 3, SideW, SideN}, {2, 1, SideE, SideS}, {3, 4, SideE, SideN},
  };
  for (const EdgeRule& r : edges)
    if (h[r.corner] < 0 && h[r.toward] > 0 && none(r.open) && !none(r.neighbour) && openDiagonal(r.corner))
      moveToward(i, j, r.corner, r.toward, h);

  // A dry corner open on both its sides: toward the one wet line beside it,
  // or, when both lines beside it are dry, onto the nearer of the two
  // neighbouring corners (`snapFirst` only when strictly nearer).
  struct CornerRule {
    int corner, towardA, towardB, snapFirst, snapSecond, open1, open2;
  };
  constexpr CornerRule corners[4] = {
      {1, 4, 2, 2, 4, SideS, SideW},
      {2, 1, 3, 1, 3, SideS, SideE},
      {3, 2, 4, 2, 4, SideN, SideE},
      {4, 3, 1, 3, 1, SideN, SideW},
  };
  for (const CornerRule& r : corners) {
    if (!none(r.open1) || !none(r.open2) || !openDiagonal(r.corner) || !(h[r.corner] < 0)) continue;
    const double a = h[r.towardA], b = h[r.towardB];
    if (a > 0 && b < 0)
      moveToward(i, j, r.corner, r.towardA, h);
    else if (a < 0 && b > 0)
      moveToward(i, j, r.corner, r.towardB, h);
    else if (a < 0 && b < 0)
      snapTo(r.corner, r.snapFirst, r.snapSecond);
  }
}

bool shallowFaceWall(int i, int j, int side) {
  int a, b;
  acrossSide(i, j, side, a, b);
  if (GridNoCells[i][j] != 1 || GridNoCells[a][b] != 1) return false;
  constexpr int corners[5][2] = {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {1, 4}};
  double water = 0;
  for (int c : corners[side]) water += std::max(cornerDepth(i, j, c), 0.0);
  return water < FSets.MinWaterDepth;
}

int buildPerCornerGrid() {
  for (int b = 1; b <= NoBlocks; ++b) {
    if (Blocks[b].blockType == 1) continue;
    if (!buildBlock(b)) return reportArraysFull();
  }
  return 1;
}

}  // namespace quelm
