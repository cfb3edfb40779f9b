// The six sides of a cell for the wall laws: the surface array of each side
// and the half extent of the cell across it.
#pragma once

#include "model/arrays.h"

namespace quelm::turbulence {

enum Side { East, West, South, North, Top, Bottom };

// Csurfe .. Csurfb by side.
inline const Vec1<int>& faceArray(Side s) {
  static const Vec1<int>* const faces[6] = {&Csurfe, &Csurfw, &Csurfs, &Csurfn, &Csurft, &Csurfb};
  return *faces[s];
}

// Cidist for east and west, Cjdist for south and north, Ckdist for top and
// bottom: the distance from the cell centre to a wall on that side.
inline const Vec1<double>& halfExtent(Side s) {
  if (s == East || s == West) return Cidist;
  if (s == South || s == North) return Cjdist;
  return Ckdist;
}

}  // namespace quelm::turbulence
