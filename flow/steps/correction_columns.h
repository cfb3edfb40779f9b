// Column helpers shared by the SIMPLE corrections and the velocity step.
#pragma once

#include "grid/column_walk.h"
#include "model/arrays.h"

namespace quelm::corrections {

inline double areaOf(int s) { return isSurface(s) ? Fareas[s] : 0.0; }

// How many of the four horizontal neighbours of c exist.
inline int horizontalNeighbours(int c) {
  return isCell(Ccelle[c]) + isCell(Ccellw[c]) + isCell(Ccells[c]) + isCell(Ccelln[c]);
}

// min(1, depth / MinWaterDepth) squared: 1 where the quotient is not below
// 1 or is no number (MinWaterDepth 0).
inline double shallowFade(double depth, double minDepth) {
  const double r = depth / minDepth;
  return r < 1 ? r * r : 1.0;
}

}  // namespace quelm::corrections
