// What the corrections of the bed grid points share: the blocks and columns
// they walk, and the columns' depth.
#pragma once

#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/records.h"
#include "model/structured_arrays.h"

namespace quelm {

// The corrections change only the three-dimensional blocks that are active
// and not skipped.
inline bool correctsBed(const Block& b) { return b.blockType == 0 && b.skipFlag == 0 && b.activeFlag == 1; }

// Calls visit(block, i, j, c) for every column (i, j) with a bottom cell c
// of the blocks the corrections change, block by block, i in the outer and
// j in the inner loop.
template <class Visit>
void forEachCorrectedColumn(Visit visit) {
  for (int bn = 1; bn <= NoBlocks; ++bn) {
    const Block& b = Blocks[bn];
    if (!correctsBed(b)) continue;
    for (int i = b.iFirst; i <= b.iLast; ++i)
      for (int j = b.jFirst; j <= b.jLast; ++j) {
        const int c = columnFirstCell(i, j);
        if (c > 0) visit(b, i, j, c);
      }
  }
}

// Plan area around grid point (i, j) of block b: the areas of the (up to)
// four columns of the block that share it, wet or dry, as the bed volume of
// the grid counts them. A move dz of the point changes the bed by dz x this
// area / 4.
inline double pointPlanArea(const Block& b, int i, int j) {
  double area = 0;
  for (int ii = i; ii <= i + 1; ++ii)
    for (int jj = j; jj <= j + 1; ++jj)
      if (ii >= b.iFirst && ii <= b.iLast && jj >= b.jFirst && jj <= b.jLast) area += m_armap[ii][jj];
  return area;
}

// Water depth of column (i, j): the heights of its cells.
inline double columnDepth(int i, int j) {
  double h = 0;
  forEachColumnCell(i, j, [&h](int c) { h += 2 * Ckdist[c]; });
  return h;
}

// The way the bed face f falls: the horizontal part of its unit normal,
// taken on the side that faces up into the water.
struct Fall {
  double x = 0, y = 0;
};
inline Fall bedFall(int f) {
  const double up = FvecZ[f] < 0 ? -1 : 1;
  return {up * FvecX[f], up * FvecY[f]};
}

}  // namespace quelm
