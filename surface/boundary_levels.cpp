// The levels at the edges of the water after the level change of an update
// (F 187): the level carried across a column onto its dry side, the outlet
// group's boundary held at the reference level with the lines behind it
// raised to it, or the corners of a group's boundary held just above the
// bed.
#include <algorithm>
#include <functional>

#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "surface/corner_levels.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

namespace quelm {

namespace {

// The corner lifted above the bed by mode -1 stands this much deeper than
// the dry depth, so that its column counts as wet.
constexpr double kAboveDryDepth = 1.0001;

// A column counts as wet when its bottom cell has a bed cell; a column
// without cells, or outside the grid, is dry.
bool wetColumn(int i, int j) {
  const int c = columnFirstCell(i, j);
  return c > 0 && Cbed[c] != 0;
}

// The level carried across column (i, j) onto its one dry side: the first
// of north, south, east and west that is dry while the opposite side is
// wet takes the levels of the corners on the opposite side.
void copyAcrossColumn(int i, int j) {
  const bool north = wetColumn(i, j + 1), south = wetColumn(i, j - 1);
  const bool east = wetColumn(i + 1, j), west = wetColumn(i - 1, j);
  if (!north && south) {
    copyCornerLevel(i, j, i, j - 1);
    copyCornerLevel(i - 1, j, i - 1, j - 1);
  } else if (!south && north) {
    copyCornerLevel(i, j - 1, i, j);
    copyCornerLevel(i - 1, j - 1, i - 1, j);
  } else if (!east && west) {
    copyCornerLevel(i, j, i - 1, j);
    copyCornerLevel(i, j - 1, i - 1, j - 1);
  } else if (!west && east) {
    copyCornerLevel(i - 1, j, i, j);
    copyCornerLevel(i - 1, j - 1, i, j - 1);
  }
}

// One boundary side of a column: the corners on it, and the direction
// (di, dj) from it into the column and the corners behind.
struct BoundarySide {
  int i1, j1, i2, j2;
  int di, dj;
};

// The sides of the bottom cell b of column (i, j) that have no neighbour
// cell, in the order east, west, north, south. With `crossing`, a side
// counts only when the cell has both neighbours across it.
template <class Act>
void forEachOpenSide(int b, int i, int j, bool crossing, Act act) {
  const bool eastWest = !crossing || (isCell(Ccelln[b]) && isCell(Ccells[b]));
  const bool northSouth = !crossing || (isCell(Ccelle[b]) && isCell(Ccellw[b]));
  if (Ccelle[b] == 0 && eastWest) act(BoundarySide{i, j, i, j - 1, -1, 0});
  if (Ccellw[b] == 0 && eastWest) act(BoundarySide{i - 1, j, i - 1, j - 1, 1, 0});
  if (Ccelln[b] == 0 && northSouth) act(BoundarySide{i, j, i - 1, j, 0, -1});
  if (Ccells[b] == 0 && northSouth) act(BoundarySide{i - 1, j - 1, i, j - 1, 0, 1});
}

bool cornerInBlock(const Block& b, int i, int j) {
  return i >= b.iFirst - 1 && i <= b.iLast && j >= b.jFirst - 1 && j <= b.jLast;
}

// Raises a corner to at least level x.
void raiseCornerTo(int i, int j, double x) {
  if (cornerInGrid(i, j)) setCornerLevel(i, j, std::max(cornerLevel(i, j), x));
}

// The boundary side at level x, and the `lines` grid lines behind it,
// counted from the column's other side, raised to at least x. The walk
// stops at the edge of the column's block and of the grid.
void holdBoundaryLine(const BoundarySide& side, int block, int lines, double x) {
  setCornerLevel(side.i1, side.j1, x);
  setCornerLevel(side.i2, side.j2, x);
  for (int m = 1; m <= lines; ++m) {
    const int i1 = side.i1 + m * side.di, j1 = side.j1 + m * side.dj;
    const int i2 = side.i2 + m * side.di, j2 = side.j2 + m * side.dj;
    if (!cornerInGrid(i1, j1) || !cornerInGrid(i2, j2)) break;
    if (block > 0 && (!cornerInBlock(Blocks[block], i1, j1) || !cornerInBlock(Blocks[block], i2, j2))) break;
    raiseCornerTo(i1, j1, x);
    raiseCornerTo(i2, j2, x);
  }
}

void holdOutletBoundary(int lines, double x) {
  forEachGroupTopColumn(GSets.SurfaceRefGroup1, [&](int b, int i, int j) {
    const int block = blockOfCell(b);
    forEachOpenSide(b, i, j, false, [&](const BoundarySide& side) { holdBoundaryLine(side, block, lines, x); });
  });
}

void liftCornerAboveBed(int i, int j) {
  if (cornerInGrid(i, j)) setCornerLevel(i, j, std::max(cornerLevel(i, j), GridZ[i][j][1] + kAboveDryDepth * DryDepth));
}

void liftBoundaryAboveBed() {
  forEachGroupTopColumn(GSets.SurfaceRefGroup2, [](int b, int i, int j) {
    forEachOpenSide(b, i, j, true, [](const BoundarySide& side) {
      liftCornerAboveBed(side.i1, side.j1);
      liftCornerAboveBed(side.i2, side.j2);
    });
  });
}

}  // namespace

int blockOfCell(int c) {
  for (int bn = 1; bn <= NoBlocks; ++bn)
    if (c >= Blocks[bn].firstCell && c <= Blocks[bn].lastCell) return bn;
  return 0;
}

void forEachGroupTopColumn(int g, const std::function<void(int, int, int)>& act) {
  if (g < 1 || g >= MaxDischargeGroups || !Bkooi.allocated() || !Cbed.allocated()) return;
  const DischargeGroup& group = DischargeGroups[g];
  for (int n = 0; n < group.surfaceCount; ++n) {
    const int s = group.surfaceList[n];
    if (!isSurface(s)) continue;
    const int cell = Fcell1[s] != 0 ? Fcell1[s] : Fcell2[s];
    if (!isCell(cell) || Ccellt[cell] != 0) continue;
    const int b = bottomCellOf(cell);
    const int bed = Cbed[b];
    if (bed <= 0 || static_cast<std::size_t>(bed) >= Bkooi.size()) continue;
    act(b, Bkooi[bed], Bkooj[bed]);
  }
}

void copyLevelsToDryEdges() {
  if (!Cbed.allocated()) return;
  for (int bn = 1; bn <= NoBlocks; ++bn) {
    const Block& b = Blocks[bn];
    if (!surfaceLevelBlock(bn) || !blockCornersInGrid(b)) continue;
    for (int i = b.iFirst - 1; i <= b.iLast; ++i)
      for (int j = b.jFirst - 1; j <= b.jLast; ++j)
        if (columnFirstCell(i, j) > 0) copyAcrossColumn(i, j);
  }
}

void setBoundarySurfaceLevels(double level) {
  const int option = FSets.BoundaryLevelOption;
  if (option == 1)
    copyLevelsToDryEdges();
  else if (option >= 2 && GSets.SurfaceRefGroup1 > 0)
    holdOutletBoundary(option, level);
  else if (option == -1 && GSets.SurfaceRefGroup2 > 0)
    liftBoundaryAboveBed();
}

}  // namespace quelm
