// The water level and the previous level of the structured grid corners, as
// the routines that set, copy and smooth corner levels read and write them.
// Every access that may leave a block's corner range goes through the
// checks here, so no rule reads or writes outside the grid.
#pragma once

#include <cstddef>

#include "model/arrays.h"
#include "model/records.h"
#include "model/structured_arrays.h"

namespace quelm {

inline bool cornerInGrid(int i, int j) {
  return i >= 0 && j >= 0 && static_cast<std::size_t>(i) < GridZ.size0() && static_cast<std::size_t>(j) < GridZ.size1() &&
         static_cast<std::size_t>(GSets.NoGridK + 1) < GridZ.size2();
}

// True when every corner of block b, iFirst - 1..iLast by jFirst - 1..jLast,
// lies in the grid; a block that does not is left alone.
inline bool blockCornersInGrid(const Block& b) {
  return b.iFirst >= 1 && b.jFirst >= 1 && b.iLast >= b.iFirst && b.jLast >= b.jFirst && cornerInGrid(b.iLast, b.jLast);
}

inline double& cornerLevel(int i, int j) { return GridZ[i][j][GSets.NoGridK]; }
inline double& previousLevel(int i, int j) { return GridZ[i][j][GSets.NoGridK + 1]; }

// Sets a corner's level and counts it as the level before the update too,
// so the change is not taken for a change of the update.
inline void setCornerLevel(int i, int j, double z) {
  if (!cornerInGrid(i, j)) return;
  cornerLevel(i, j) = z;
  previousLevel(i, j) = z;
}

// Copies the level of corner (fi, fj) to corner (ti, tj), previous level
// included.
inline void copyCornerLevel(int ti, int tj, int fi, int fj) {
  if (cornerInGrid(fi, fj)) setCornerLevel(ti, tj, cornerLevel(fi, fj));
}

}  // namespace quelm
