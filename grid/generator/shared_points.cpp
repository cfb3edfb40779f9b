// The shared-point column grids (F 64 = 14 and 15). Every grid line gets its
// points once, spread evenly from its bed to its water level, and every cell
// around the line takes its corners from them (GridPoint), so that the cells
// of a block share their points. A line's points fill its top level slots;
// the slots below repeat its bed point. A column has one cell fewer than its
// richest corner line has points, fewer where the bed is steep across it,
// and its cells fill the top level slots. The cells, their neighbours and
// their surfaces are written here directly, without the cell builder.
//
// 14: the cell in slot k spans slots k-1..k of its corner lines: at a line
//     with fewer points the lowest cells of the column lie flat on its bed.
// 15: in a column that the steep-bed rule leaves whole the bottom cell
//     reaches from the bed to the second point of every corner line and the
//     flat cells lie on that point; the bottom cells of two such
//     neighbouring columns are paired. A reduced column follows the slots.
//
// A side face without height (both its vertical edges of zero height) gets
// no surface; the two cells beside it stay neighbours. A face with one such
// edge is a triangle that water flows through, and gets its surface. Cells
// of different blocks are not linked here (each block's edges are walls):
// the common tail joins blocks.
#include <algorithm>
#include <vector>

#include "common/stop.h"
#include "grid/generator/generator_internal.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

bool pairsBottomCells() { return FSets.GridAlgorithm == kGridSharedPointsPaired; }

Vec1<int>& cornerOf(int corner) {
  Vec1<int>* a[9] = {nullptr, &Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4, &Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8};
  return *a[corner];
}

Vec1<int>& neighbourOf(int side) {
  Vec1<int>* a[7] = {nullptr, &Ccells, &Ccelle, &Ccelln, &Ccellw, &Ccellb, &Ccellt};
  return *a[side];
}

Vec1<int>& surfaceOf(int side) {
  Vec1<int>* a[7] = {nullptr, &Csurfs, &Csurfe, &Csurfn, &Csurfw, &Csurfb, &Csurft};
  return *a[side];
}

int oppositeSide(int side) {
  constexpr int o[5] = {0, SideN, SideW, SideS, SideE};
  return o[side];
}

// The corners of each side's surface in their order, and for the four
// lateral sides the two bottom corners whose vertical edges bound the face.
struct Face {
  int corners[4];
  int edgeA, edgeB;
};
constexpr Face kFaces[7] = {
    {{0, 0, 0, 0}, 0, 0}, {{1, 5, 6, 2}, 1, 2}, {{2, 3, 7, 6}, 2, 3}, {{4, 8, 7, 3}, 3, 4},
    {{1, 4, 8, 5}, 1, 4}, {{1, 2, 3, 4}, 0, 0}, {{5, 6, 7, 8}, 0, 0},
};

// Up to six surfaces a cell may make.
bool roomForSurfaces() { return NoSurface + 6 <= FSets.MaxFlater - 1; }

// --- Grid lines ---------------------------------------------------------------

int linePoints(double h) {
  return generationPointCount(h, DryDepth, OneCellDepth, FSets.CellCountExponent, layerPointCount);
}

// The n points of line (i, j) in its slots NoGridK - n + 1..NoGridK, evenly
// from its bed up to its water level; the slots below hold its bed point.
// A single point stands on the bed.
void placeLinePoints(int i, int j, int n) {
  Row<int> slot = GridPoint[i][j];
  const double zb = GridZ[i][j][1], h = depthAt(i, j);
  const int kb = GSets.NoGridK - n + 1;
  for (int k = kb; k <= GSets.NoGridK; ++k) {
    slot[k] = ++NoPoints;
    Px[NoPoints] = GridX[i][j];
    Py[NoPoints] = GridY[i][j];
    Pz[NoPoints] = n >= 2 ? zb + h * (k - kb) / (n - 1) : zb;
  }
  for (int k = 0; k < kb; ++k) slot[k] = slot[kb];
}

// False, having made no point beyond the capacity, when the points of a
// line do not fit.
bool makeLinePoints(const Block& blk) {
  for (int j = blk.jFirst - 1; j <= blk.jLast; ++j) {
    for (int i = blk.iFirst - 1; i <= blk.iLast; ++i) {
      const int n = linePointCount(i, j, depthAt(i, j), linePoints);
      if (NoPoints + n > FSets.MaxPoints - 1) return false;
      GridNoPoints[i][j] = n;
      placeLinePoints(i, j, n);
    }
  }
  return true;
}

// --- Columns ------------------------------------------------------------------

bool numberColumns(const Block& blk) {
  for (int j = blk.jFirst; j <= blk.jLast; ++j) {
    for (int i = blk.iFirst; i <= blk.iLast; ++i) {
      const int lost = steepColumnReduction(i, j, shorterEdgeAtCorner3(i, j));
      GridNoCells[i][j] = largestCornerPoints(i, j) - 1 - lost;
      if (pairsBottomCells()) GridColumnMark[i][j] = lost;
      if (!numberColumn(i, j, true)) return false;
    }
  }
  return true;
}

// --- Cells --------------------------------------------------------------------

int cellInBlock(const Block& blk, int i, int j, int k) {
  if (i < blk.iFirst || i > blk.iLast || j < blk.jFirst || j > blk.jLast) return 0;
  return GridCell[i][j][k];
}

// The corner points of cell c in slot k of column (i, j). Under 15 a column
// that kept all its cells raises every corner to at least the second point
// of its line, the bottom corners of its bottom cell excepted.
void setCorners(int c, int i, int j, int k) {
  const bool raise = pairsBottomCells() && GridColumnMark[i][j] == 0;
  const bool cellBelow = GridCell[i][j][k - 1] >= 1;
  for (int corner = 1; corner <= 4; ++corner) {
    const int li = cornerLineI(i, corner), lj = cornerLineJ(j, corner);
    Row<int> line = GridPoint[li][lj];
    int bottom = line[k - 1], top = line[k];
    const int n = GridNoPoints[li][lj];
    if (raise && n >= 2) {
      // Points of a line grow upwards, so the larger number lies higher.
      const int second = line[GSets.NoGridK - n + 2];
      top = std::max(top, second);
      if (cellBelow) bottom = std::max(bottom, second);
    }
    cornerOf(corner)[c] = bottom;
    cornerOf(corner + 4)[c] = top;
  }
}

// True when a vertical edge of the face on `side` of cell c has height.
bool faceOpen(int c, int side) {
  const Face& f = kFaces[side];
  return cornerOf(f.edgeA)[c] != cornerOf(f.edgeA + 4)[c] || cornerOf(f.edgeB)[c] != cornerOf(f.edgeB + 4)[c];
}

// A new surface on `side` of cell c between cells first and second.
int newSurface(int c, int side, int first, int second) {
  const int f = ++NoSurface;
  Fcell1[f] = first;
  Fcell2[f] = second;
  Vec1<int>* points[4] = {&Fpoint1, &Fpoint2, &Fpoint3, &Fpoint4};
  for (int n = 0; n < 4; ++n) (*points[n])[f] = cornerOf(kFaces[side].corners[n])[c];
  return f;
}

// The cell in slot k of column (i, j): corners, the neighbours in the same
// slot inside the block, and its surfaces. The bottom, west and south faces
// are made by the cell itself and given to the cell across them; the top,
// east and north faces only where no cell lies across.
void buildCell(const Block& blk, int i, int j, int k) {
  const int c = GridCell[i][j][k];
  setCorners(c, i, j, k);
  Ccells[c] = cellInBlock(blk, i, j - 1, k);
  Ccelle[c] = cellInBlock(blk, i + 1, j, k);
  Ccelln[c] = cellInBlock(blk, i, j + 1, k);
  Ccellw[c] = cellInBlock(blk, i - 1, j, k);
  Ccellb[c] = GridCell[i][j][k - 1];
  Ccellt[c] = GridCell[i][j][k + 1];

  for (int side : {SideB, SideW, SideS}) {
    if (side != SideB && !faceOpen(c, side)) continue;
    const int other = neighbourOf(side)[c];
    const int f = newSurface(c, side, other, c);
    surfaceOf(side)[c] = f;
    if (other >= 1) surfaceOf(side == SideB ? SideT : oppositeSide(side))[other] = f;
  }
  if (k == GSets.NoGridK) Csurft[c] = newSurface(c, SideT, c, 0);
  for (int side : {SideE, SideN})
    if (neighbourOf(side)[c] == 0 && faceOpen(c, side)) surfaceOf(side)[c] = newSurface(c, side, c, 0);
}

bool buildCells(const Block& blk) {
  for (int j = blk.jFirst; j <= blk.jLast; ++j) {
    for (int i = blk.iFirst; i <= blk.iLast; ++i) {
      for (int k = GSets.NoGridK - GridNoCells[i][j] + 1; k <= GSets.NoGridK; ++k) {
        if (!roomForSurfaces()) return false;
        buildCell(blk, i, j, k);
      }
    }
  }
  return true;
}

// --- Bottom-cell pairing (F 64 = 15) ---------------------------------------------

int bottomCell(int i, int j) { return GridCell[i][j][GSets.NoGridK - GridNoCells[i][j] + 1]; }

// Pairs the bottom cell c0 of whole column (i, j) with the bottom cell o0 of
// the whole column across `side` (west or south, inside the block) when
// their cell counts differ: both span the bed to the second point of the
// shared lines, so they face each other there. The cell that faced the
// shorter column's bottom cell in its slot, whose face there has zero
// height, loses that link. A surface that only that cell still names would
// count the face twice: it goes into `dropped` when it was the bottom cell's
// face, and becomes a wall of the cell when it was that cell's own face.
void pairAcross(const Block& blk, int i, int j, int side, std::vector<int>& dropped) {
  int a, b;
  acrossSide(i, j, side, a, b);
  if (a < blk.iFirst || b < blk.jFirst) return;
  const int nOther = GridNoCells[a][b], d = GridNoCells[i][j] - nOther;
  if (nOther < 1 || d == 0 || GridColumnMark[a][b] != 0) return;
  const int far = oppositeSide(side);
  const int c0 = bottomCell(i, j), o0 = bottomCell(a, b);
  if (d >= 1) {
    // This column reaches lower: its cell beside o0 faces o0 no more.
    if (const int x = neighbourOf(far)[o0]; x >= 1) {
      neighbourOf(side)[x] = 0;
      if (const int f = surfaceOf(side)[x]; f >= 1) Fcell1[f] = 0;
    }
    surfaceOf(far)[o0] = surfaceOf(side)[c0];
    if (const int f = surfaceOf(side)[c0]; f >= 1) Fcell1[f] = o0;
  } else {
    // The column across reaches lower: its cell beside c0 faces c0 no more,
    // and the face c0 made towards it goes.
    const int f = surfaceOf(side)[c0];
    if (const int y = neighbourOf(side)[c0]; y >= 1) {
      neighbourOf(far)[y] = 0;
      if (f >= 1 && surfaceOf(far)[y] == f) surfaceOf(far)[y] = 0;
    }
    if (f >= 1) dropped.push_back(f);
    surfaceOf(side)[c0] = surfaceOf(far)[o0];
    if (const int f = surfaceOf(far)[o0]; f >= 1) Fcell2[f] = c0;
  }
  neighbourOf(side)[c0] = o0;
  neighbourOf(far)[o0] = c0;
}

// Removes the surfaces in `dropped` (all of block b) and closes the gaps,
// renumbering the block's later surfaces in the cells that name them.
void removeSurfaces(const Block& blk, std::vector<int>& dropped) {
  if (dropped.empty()) return;
  std::sort(dropped.begin(), dropped.end());
  const int first = blk.firstSurface, last = NoSurface;
  std::vector<int> renumbered(last - first + 1, 0);
  Vec1<int>* arrays[6] = {&Fcell1, &Fcell2, &Fpoint1, &Fpoint2, &Fpoint3, &Fpoint4};
  int next = first;
  for (int f = first; f <= last; ++f) {
    if (std::binary_search(dropped.begin(), dropped.end(), f)) continue;
    renumbered[f - first] = next;
    for (Vec1<int>* a : arrays) (*a)[next] = (*a)[f];
    ++next;
  }
  for (int f = next; f <= last; ++f) Fcell1[f] = Fcell2[f] = 0;
  NoSurface = next - 1;
  for (int c = blk.firstCell; c <= NoCells; ++c)
    for (int side = SideS; side <= SideT; ++side)
      if (int& f = surfaceOf(side)[c]; f >= first) f = renumbered[f - first];
}

void pairBottomCells(const Block& blk) {
  std::vector<int> dropped;
  for (int j = blk.jFirst; j <= blk.jLast; ++j) {
    for (int i = blk.iFirst; i <= blk.iLast; ++i) {
      if (GridColumnMark[i][j] != 0 || GridNoCells[i][j] < 1) continue;
      pairAcross(blk, i, j, SideW, dropped);
      pairAcross(blk, i, j, SideS, dropped);
    }
  }
  removeSurfaces(blk, dropped);
}

// Builds block b; false when the arrays are full.
bool buildBlock(int b) {
  const Block& blk = Blocks[b];
  startBlockRanges(b);
  if (!makeLinePoints(blk) || !numberColumns(blk) || !buildCells(blk)) return false;
  if (pairsBottomCells()) pairBottomCells(blk);
  endBlockRanges(b);
  return true;
}

}  // namespace

int buildSharedPointGrid() {
  if (!GridPoint.allocated())
    stopRun(-1, "Error: the grid point table of F 64 = %d was not allocated; F 64 was changed after allocation\n",
            FSets.GridAlgorithm);
  for (int b = 1; b <= NoBlocks; ++b) {
    if (Blocks[b].blockType == 1) continue;
    if (!buildBlock(b)) return reportArraysFull();
  }
  return 1;
}

}  // namespace quelm
