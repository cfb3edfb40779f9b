// The grid corners of the water surface and the water columns around them,
// as the corner-moving routines of the free-surface update read them.
#pragma once

#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/records.h"
#include "model/state.h"
#include "surface/surface_internal.h"

namespace quelm {

// The four columns around corner (i, j) as cell numbers, 0 for a missing
// one: a the column (i, j) south-west of the corner, b (i, j + 1) north-west,
// c (i + 1, j + 1) north-east, d (i + 1, j) south-east.
struct CornerColumns {
  int a = 0, b = 0, c = 0, d = 0;
  int stored = 0;  // sum of the stored cell numbers: a corner without columns has 0
  int count() const { return (a > 0) + (b > 0) + (c > 0) + (d > 0); }
};

// The bottom cells that GridZ[..][0] stores for the columns of corner (i, j).
inline CornerColumns storedColumns(int i, int j) {
  CornerColumns k;
  k.a = columnFirstCell(i, j);
  k.b = columnFirstCell(i, j + 1);
  k.c = columnFirstCell(i + 1, j + 1);
  k.d = columnFirstCell(i + 1, j);
  k.stored = k.a + k.b + k.c + k.d;
  return k;
}

// A column missing at a block edge taken from the cells beside its
// neighbours, which may belong to the next block; each column from its
// first neighbour with a link, in a fixed order.
inline void fillOnce(CornerColumns& k) {
  auto link = [](const Vec1<int>& side, int cell) { return cell > 0 ? side[cell] : 0; };
  if (k.a == 0) k.a = link(Ccells, k.b) != 0 ? link(Ccells, k.b) : link(Ccellw, k.d);
  if (k.b == 0) k.b = link(Ccelln, k.a) != 0 ? link(Ccelln, k.a) : link(Ccellw, k.c);
  if (k.c == 0) k.c = link(Ccelle, k.b) != 0 ? link(Ccelle, k.b) : link(Ccelln, k.d);
  if (k.d == 0) k.d = link(Ccelle, k.a) != 0 ? link(Ccelle, k.a) : link(Ccells, k.c);
}

// True when a block before bn that `moves` accepts has corner (i, j) in its
// range: the corner lies on a grid line the two blocks share.
template <class Moves>
bool cornerOfEarlierBlock(Moves moves, int bn, int i, int j) {
  for (int m = 1; m < bn; ++m) {
    if (!moves(m)) continue;
    const Block& b = Blocks[m];
    if (i >= b.iFirst - 1 && i <= b.iLast && j >= b.jFirst - 1 && j <= b.jLast) return true;
  }
  return false;
}

// Calls visit(block, i, j) for every corner of the blocks that `moves`
// accepts, i outer and j inner, block by block; a corner on a grid line
// shared by two blocks only with the first of them, so that an update moves
// it once.
template <class Moves, class Visit>
void forEachCornerOfBlocks(Moves moves, Visit visit) {
  for (int bn = 1; bn <= NoBlocks; ++bn) {
    if (!moves(bn)) continue;
    const Block& b = Blocks[bn];
    for (int i = b.iFirst - 1; i <= b.iLast; ++i)
      for (int j = b.jFirst - 1; j <= b.jLast; ++j)
        if (!cornerOfEarlierBlock(moves, bn, i, j)) visit(b, i, j);
  }
}

// The same over the level blocks (computed, with a free surface).
template <class Visit>
void forEachSurfaceCorner(Visit visit) {
  forEachCornerOfBlocks(surfaceLevelBlock, visit);
}

// Calls visit(s) for the bottom cell s of every wet column of the level
// blocks, block by block, i outer and j inner, the columns on the grid
// lines before each block included.
template <class Visit>
void forEachLevelColumn(Visit visit) {
  for (int bn = 1; bn <= NoBlocks; ++bn) {
    if (!surfaceLevelBlock(bn)) continue;
    const Block& b = Blocks[bn];
    for (int i = b.iFirst - 1; i <= b.iLast; ++i)
      for (int j = b.jFirst - 1; j <= b.jLast; ++j)
        if (const int s = columnFirstCell(i, j)) visit(s);
  }
}

}  // namespace quelm
