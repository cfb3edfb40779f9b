// The cell builder: one hexahedral cell from NewCell into the unstructured
// arrays, sharing the surfaces and points that its neighbours already made.
#include <cmath>

#include "grid/grid.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/option_codes.h"
#include "model/params.h"

namespace quelm {

namespace {

// For each side: the cell corner in each of a surface's four point slots
// (cyclic, and slot n of an s surface lies where slot n of the southern
// neighbour's n surface lies; likewise w against e and b against t), the
// corners in ascending number, and whether a new surface of that side has
// the cell as its first side cell (e, n, t) or its second (s, w, b).
struct SideLayout {
  int slotCorner[4];
  int ascending[4];
  bool cellFirst;
};

constexpr SideLayout kSide[7] = {
    {{0, 0, 0, 0}, {0, 0, 0, 0}, false},
    {{1, 5, 6, 2}, {1, 2, 5, 6}, false},  // s
    {{2, 3, 7, 6}, {2, 3, 6, 7}, true},   // e
    {{4, 8, 7, 3}, {3, 4, 7, 8}, true},   // n
    {{1, 4, 8, 5}, {1, 4, 5, 8}, false},  // w
    {{1, 2, 3, 4}, {1, 2, 3, 4}, false},  // b
    {{5, 6, 7, 8}, {5, 6, 7, 8}, true},   // t
};

Vec1<int>& surfaceOf(int side) {
  Vec1<int>* a[7] = {nullptr, &Csurfs, &Csurfe, &Csurfn, &Csurfw, &Csurfb, &Csurft};
  return *a[side];
}

Vec1<int>& neighbourOf(int side) {
  Vec1<int>* a[7] = {nullptr, &Ccells, &Ccelle, &Ccelln, &Ccellw, &Ccellb, &Ccellt};
  return *a[side];
}

Vec1<int>& fpoint(int slot) {
  Vec1<int>* a[4] = {&Fpoint1, &Fpoint2, &Fpoint3, &Fpoint4};
  return *a[slot];
}

Vec1<int>& cpoint(int corner) {
  Vec1<int>* a[9] = {nullptr, &Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4, &Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8};
  return *a[corner];
}

// Order in which a new surface's missing corners receive new points.
enum class PointOrder { Ascending, Slots };

// Corner points of the cell being built; element 0 not used.
using Corners = int[9];

bool known(int side) { return NewCell.knownSurface[side] >= 1; }

// A top corner less than 1e-8 above its bottom corner.
bool thin(int m) { return NewCell.cornerZ[m + 4] - NewCell.cornerZ[m] < 1e-8; }

void takeKnownPoints(Corners& p) {
  for (int side = SideS; side <= SideT; ++side) {
    if (!known(side)) continue;
    const int f = NewCell.knownSurface[side];
    for (int slot = 0; slot < 4; ++slot) p[kSide[side].slotCorner[slot]] = fpoint(slot)[f];
  }
}

void collapseThinCorners(Corners& p) {
  if (!gridSwitchSet(FSets.CollapseThinCells)) return;
  for (int m = 1; m <= 4; ++m)
    if (p[m] > 0 && thin(m)) p[m + 4] = p[m];
}

int newPoint(int corner) {
  const int n = ++NoPoints;
  Px[n] = NewCell.cornerX[corner];
  Py[n] = NewCell.cornerY[corner];
  Pz[n] = NewCell.cornerZ[corner];
  return n;
}

// Makes the cell's surface on `side`, with new points for its corners that
// have none yet, and returns its number.
int newSurface(int cell, int side, Corners& p, PointOrder order) {
  const SideLayout& s = kSide[side];
  const int f = ++NoSurface;
  Fcell1[f] = s.cellFirst ? cell : 0;
  Fcell2[f] = s.cellFirst ? 0 : cell;
  surfaceOf(side)[cell] = f;
  const int* corners = order == PointOrder::Ascending ? s.ascending : s.slotCorner;
  for (int n = 0; n < 4; ++n)
    if (p[corners[n]] == 0) p[corners[n]] = newPoint(corners[n]);
  for (int slot = 0; slot < 4; ++slot) fpoint(slot)[f] = p[s.slotCorner[slot]];
  return f;
}

// Enters the cell into a surface its neighbour made: the free first slot,
// else the second.
void enterKnown(int cell, int side) {
  const int f = NewCell.knownSurface[side];
  surfaceOf(side)[cell] = f;
  if (Fcell1[f] == 0)
    Fcell1[f] = cell;
  else
    Fcell2[f] = cell;
}

void makeSides(int cell, Corners& p, PointOrder order, bool structured) {
  for (int side = SideS; side <= SideT; ++side) {
    if (!known(side)) {
      newSurface(cell, side, p, order);
    } else if (structured && side == SideB) {
      surfaceOf(side)[cell] = NewCell.knownSurface[side];
      Fcell2[NewCell.knownSurface[side]] = cell;
    } else if (structured && side == SideT) {
      surfaceOf(side)[cell] = NewCell.knownSurface[side];
      Fcell1[NewCell.knownSurface[side]] = cell;
    } else {
      enterKnown(cell, side);
    }
  }
}

void storeCell(int cell, const Corners& p) {
  for (int corner = 1; corner <= 8; ++corner) cpoint(corner)[cell] = p[corner];
  for (int side = SideS; side <= SideT; ++side) neighbourOf(side)[cell] = NewCell.neighbour[side];
}

// The lowest cell of column (i, j) at level k or above, 0 when none.
int lowestCellFrom(int i, int j, int k) {
  for (int kk = k; kk <= GSets.NoGridK; ++kk)
    if (GridCell[i][j][kk] > 0) return GridCell[i][j][kk];
  return 0;
}

// Corner points from the west and south columns, which may start at other
// heights than this one.
void takeNeighbourColumnPoints(int cell, int i, int j, int k, Corners& p) {
  if (!known(SideW)) {
    const int d = GridCell[i - 1][j][k + 1];
    if (d > 0 && p[5] == 0 && p[8] == 0) {
      p[5] = Cpoint2[d];
      p[8] = Cpoint3[d];
    }
  }
  if (!known(SideS)) {
    const int d = GridCell[i][j - 1][k + 1];
    if (d > 0 && p[5] == 0 && p[6] == 0) {
      p[5] = Cpoint4[d];
      p[6] = Cpoint3[d];
    }
  }
  if (FSets.GridAlgorithm != kGridCellsFromBed) return;

  // A corner at or above the neighbouring column's lowest point on the
  // shared grid line takes that point for its whole vertical edge.
  auto share = [&p](int bottom, int point) {
    if (p[bottom] == 0 && Pz[point] - NewCell.cornerZ[bottom] < 1e-8) p[bottom] = p[bottom + 4] = point;
  };
  if (!known(SideS)) {
    if (const int d = lowestCellFrom(i, j - 1, k)) {
      share(1, Cpoint4[d]);
      share(2, Cpoint3[d]);
    }
  }
  if (!known(SideW)) {
    if (const int d = lowestCellFrom(i - 1, j, k)) {
      share(1, Cpoint2[d]);
      share(4, Cpoint3[d]);
    }
  }
  if (GridCell[i][j][k - 1] == 0) {
    // The bottom cell of its column: its bottom surface first, then its
    // zero-height corners collapse whatever F 299 says.
    NewCell.knownSurface[SideB] = newSurface(cell, SideB, p, PointOrder::Slots);
    for (int m = 1; m <= 4; ++m)
      if (thin(m)) p[m + 4] = p[m];
  }
}

}  // namespace

int makeCell(int cell) {
  Corners p = {0};
  takeKnownPoints(p);
  collapseThinCorners(p);
  makeSides(cell, p, PointOrder::Ascending, false);
  storeCell(cell, p);
  return 0;
}

int makeCellIJK(int cell, int i, int j, int k) {
  Corners p = {0};
  takeKnownPoints(p);
  collapseThinCorners(p);
  takeNeighbourColumnPoints(cell, i, j, k, p);
  makeSides(cell, p, PointOrder::Slots, true);
  storeCell(cell, p);
  return 0;
}

int compareEdges(double xA, double xB, double xC, double xD, double yA, double yB, double yC, double yD) {
  const double tol = FSets.BlockMatchTolerance;
  auto meet = [tol](double x1, double y1, double x2, double y2) {
    return std::fabs(x1 - x2) < tol && std::fabs(y1 - y2) < tol;
  };
  if (meet(xA, yA, xC, yC) && meet(xB, yB, xD, yD)) return 1;
  if (meet(xA, yA, xD, yD) && meet(xB, yB, xC, yC)) return 2;
  return 0;
}

}  // namespace quelm
