// The structured-grid arrays that the grid files read and write. They belong
// with the structured arrays of the data model, which the control reader
// allocates; until those exist in model/ they are declared here, with the
// same names and shapes, and this header goes when they come.
#pragma once

#include "common/arrays.h"

namespace quelm {

inline Table2<double> GridX, GridY;  // [i][j], NoGridI + 2 rows of NoGridJ + 2
// [i][j][k], k 0..NoGridK + 1: 0 the bottom cell of column (i, j) stored as a
// double, 1 the bed, NoGridK the water surface, NoGridK + 1 the previous one.
inline Table3<double> GridZ;
inline Table3<double> Grid2D;  // [plane][i][j]
inline constexpr int Grid2DInitialBedLevel = 0;

}  // namespace quelm
