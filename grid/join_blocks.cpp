// Joining the cells of two blocks that touch along a grid line row: the
// touching cells become neighbours and their two coinciding boundary
// surfaces become two-sided, each pair recorded in ConnSurfPair.
#include <cstdio>

#include "common/log.h"
#include "grid/column_walk.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

namespace {

Vec1<int>& neighbourOf(int side) {
  Vec1<int>* a[5] = {nullptr, &Ccells, &Ccelle, &Ccelln, &Ccellw};
  return *a[side];
}

Vec1<int>& surfaceOf(int side) {
  Vec1<int>* a[5] = {nullptr, &Csurfs, &Csurfe, &Csurfn, &Csurfw};
  return *a[side];
}

// The end points of a cell's bottom edge on side 1..4.
void bottomEdge(int c, int side, int& from, int& to) {
  switch (side) {
    case SideS: from = Cpoint1[c], to = Cpoint2[c]; break;
    case SideE: from = Cpoint2[c], to = Cpoint3[c]; break;
    case SideN: from = Cpoint3[c], to = Cpoint4[c]; break;
    default: from = Cpoint4[c], to = Cpoint1[c]; break;
  }
}

// A surface of side e or n has its own cell first, one of side s or w second.
bool cellFirstOn(int side) { return side == SideE || side == SideN; }

// Makes `other` the neighbour of `own` across its surface on `side`.
void link(int own, int side, int other) {
  neighbourOf(side)[own] = other;
  const int f = surfaceOf(side)[own];
  // A face of zero height has no surface (F 64 = 14, 15).
  if (f == 0) return;
  Fcell1[f] = cellFirstOn(side) ? own : other;
  Fcell2[f] = cellFirstOn(side) ? other : own;
}

// Undoes own's link on `side`: no neighbour, and the other cell's slot of
// its surface empty.
void unlink(int own, int side) {
  neighbourOf(side)[own] = 0;
  const int f = surfaceOf(side)[own];
  if (f == 0) return;
  (cellFirstOn(side) ? Fcell2 : Fcell1)[f] = 0;
}

// Stores the pair of partner m's surface on q and cell's surface on side in
// row n, the surface on the west or south of the joint first.
void recordPair(int n, int m, int q, int cell, int side) {
  const int fm = surfaceOf(q)[m];
  const int fc = surfaceOf(side)[cell];
  ConnSurfPair[n][0] = cellFirstOn(q) ? fm : fc;
  ConnSurfPair[n][1] = cellFirstOn(q) ? fc : fm;
}

// Grid algorithms whose joined columns are always joined at their bottom cells.
bool joinsBottomCells() {
  const int a = FSets.GridAlgorithm;
  return (a >= 8 && a <= 13) || (a >= 30 && a <= 40) || a >= 100;
}

}  // namespace

int joinBlockCells(int pointA, int pointB, int cell, int side) {
  int m = 0, q = 0;
  for (int c = FirstCell; c <= LastCell && m == 0; ++c) {
    if (c == cell || Ccellt[c] != 0) continue;
    for (int s = SideS; s <= SideW; ++s) {
      if (neighbourOf(s)[c] != 0) continue;
      int from, to;
      bottomEdge(c, s, from, to);
      if (compareEdges(Px[pointA], Px[pointB], Px[from], Px[to], Py[pointA], Py[pointB], Py[from], Py[to]) != 0) {
        m = c;
        q = s;
        break;
      }
    }
  }
  if (m == 0) return 0;

  for (;;) {
    link(m, q, cell);
    link(cell, side, m);
    if (NoConnSurfaces + 1 >= FSets.MaxConnSurfaces) {
      // The table is full: the cells stay linked, the pair is not recorded
      // and the count stays at the last recorded row.
      if (!appendToFile("rezizo", "Error, increase 5th integer on F 65 data set, now at: %d\n", NoConnSurfaces + 1))
        std::snprintf(StatusText, sizeof StatusText, "cannot open file 'rezizo' ");
      return -47;
    }
    ++NoConnSurfaces;
    recordPair(NoConnSurfaces, m, q, cell, side);
    if (Ccellb[m] == 0 || Ccellb[cell] == 0) break;
    m = Ccellb[m];
    cell = Ccellb[cell];
  }

  const bool partnerGoesOn = Ccellb[m] != 0, cellGoesOn = Ccellb[cell] != 0;
  if (joinsBottomCells() && partnerGoesOn != cellGoesOn) {
    if (partnerGoesOn) {
      unlink(m, q);
      m = bottomCellOf(m);
    } else {
      unlink(cell, side);
      cell = bottomCellOf(cell);
    }
    link(m, q, cell);
    link(cell, side, m);
    recordPair(NoConnSurfaces, m, q, cell, side);
  }
  return 1;
}

}  // namespace quelm
