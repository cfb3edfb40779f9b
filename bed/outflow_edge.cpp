// Bed levels at the open edges of outflow columns (F 222). Option 1 keeps
// the bed of the open side of an outflow column at the boundary no higher
// than the water surface minus the column's depth, so that the outflow
// face does not rise with deposition, and books the sediment removed;
// options 2 and 3 hold the open side, or the whole outflow column, at the
// initial bed level.
#include <cmath>

#include "bed/bed.h"
#include "bed/corrections.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

// A bed cell carries a boundary flux (kg/s) beyond this; outflow is negative.
constexpr double NoFlux = 1e-10;

bool onBlockEdge(const Block& blk, int i, int j) {
  return i == blk.iFirst || i == blk.iLast || j == blk.jFirst || j == blk.jLast;
}

// A side of column (i, j) and its two end points.
struct Side {
  int i1, j1, i2, j2;
};
Side eastSide(int i, int j) { return {i, j, i, j - 1}; }
Side westSide(int i, int j) { return {i - 1, j, i - 1, j - 1}; }
Side southSide(int i, int j) { return {i - 1, j - 1, i, j - 1}; }
Side northSide(int i, int j) { return {i, j, i - 1, j}; }

void lowerPoint(int i, int j, double zmax, int b) {
  double& z = GridZ[i][j][1];
  if (z <= zmax) return;
  BedOutflowDefect += Barea[b] * (z - zmax) * 0.25 * 1000 * SedDensity * SolidFraction;
  z = zmax;
}

// Option 1: the one side without a neighbour cell, when the other three
// have one, is lowered.
void lowerOpenSide(const Block& blk, int i, int j, int c, int b) {
  if (Boutflow[b] >= -NoFlux || !onBlockEdge(blk, i, j)) return;
  const bool e = Ccelle[c] > 0, w = Ccellw[c] > 0, s = Ccells[c] > 0, n = Ccelln[c] > 0;
  if (e + w + s + n != 3) return;
  const Side side = !e ? eastSide(i, j) : !w ? westSide(i, j) : !s ? southSide(i, j) : northSide(i, j);
  const double depth = columnDepth(i, j);
  lowerPoint(side.i1, side.j1, GridZ[side.i1][side.j1][NoGridK] - depth, b);
  lowerPoint(side.i2, side.j2, GridZ[side.i2][side.j2][NoGridK] - depth, b);
}

void resetPoint(int i, int j) { GridZ[i][j][1] = Grid2D[grid2d::initialBedLevel][i][j]; }
void resetSide(const Side& s) { resetPoint(s.i1, s.j1), resetPoint(s.i2, s.j2); }

// Option 2: a side on the block's edge that faces out of the wet area.
void resetOpenSide(const Block& blk, int i, int j, int c, int b) {
  if (std::fabs(Boutflow[b]) <= NoFlux) return;
  if (i == blk.iLast && Ccelle[c] <= 0 && Ccellw[c] > 0) resetSide(eastSide(i, j));
  if (i == blk.iFirst && Ccellw[c] <= 0 && Ccelle[c] > 0) resetSide(westSide(i, j));
  if (j == blk.jFirst && Ccells[c] <= 0 && Ccelln[c] > 0) resetSide(southSide(i, j));
  if (j == blk.jLast && Ccelln[c] <= 0 && Ccells[c] > 0) resetSide(northSide(i, j));
}

// Option 3: every corner of an outflow column.
void resetOutflowColumn(int i, int j, int b) {
  if (Boutflow[b] >= -NoFlux) return;
  resetSide(eastSide(i, j));
  resetSide(westSide(i, j));
}

}  // namespace

void adjustOutflowBedLevel() {
  const int option = EdgeBedOption;
  if (option == kEdgeBedOff) return;
  forEachCorrectedColumn([option](const Block& blk, int i, int j, int c) {
    const int b = Cbed[c];
    if (b <= 0) return;
    switch (option) {
      case kEdgeBedLowerOpenSide: lowerOpenSide(blk, i, j, c, b); break;
      case kEdgeBedResetOpenSide: resetOpenSide(blk, i, j, c, b); break;
      case kEdgeBedResetOutflow: resetOutflowColumn(i, j, b); break;
      default: break;
    }
  });
}

}  // namespace quelm
