// Arrays over the structured grid: grid lines (i, j) with i 0..NoGridI + 1
// and j 0..NoGridJ + 1, levels k 0..NoGridK + 1. The lines 0 and NoGridI + 1
// (0 and NoGridJ + 1) are a margin around the grid.
#pragma once

#include "common/arrays.h"

namespace quelm {

inline Table2<double> GridX, GridY;  // [i][j] plan position of grid line (i, j), m
// [i][j][k]: level of grid point k, 1 the bed .. NoGridK the water surface;
// k = 0 holds the column's bottom cell as a double, NoGridK + 1 the water
// level of the previous surface update.
inline Table3<double> GridZ;
// [plane][i][j], the planes below (5 planes, 7 with F 236 >= 1).
inline Table3<double> Grid2D;
namespace grid2d {
inline constexpr int initialBedLevel = 0;
inline constexpr int bedMovement = 1;
inline constexpr int nonErodibleLevel = 3;
inline constexpr int surfaceChange = 4;
inline constexpr int interfaceLevel = 5;
inline constexpr int slideMovement = 6;
}  // namespace grid2d
inline Table2<double> m_armap;  // [i][j] plan area of column (i, j), m2

}  // namespace quelm
