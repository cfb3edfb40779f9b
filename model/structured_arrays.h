// Arrays over the structured grid: grid lines (i, j) with i 0..NoGridI + 1
// and j 0..NoGridJ + 1, levels k 0..NoGridK + 1. The lines 0 and NoGridI + 1
// (0 and NoGridJ + 1) are a margin around the grid. An [i][j] table has
// NoGridI + 2 rows of NoGridJ + 2 elements. allocateStructuredArrays creates
// them once the control file is read.
#pragma once

#include "common/arrays.h"

namespace quelm {

// The level table G 3 has 1000 entries: NoGridK + 2 must stay below it.
inline constexpr int MaxGridLevelEntries = 999;

inline Table2<double> GridX, GridY;  // [i][j] plan position of grid line (i, j), m
// [i][j][k]: level of grid point k, 1 the bed .. NoGridK the water surface;
// k = 0 holds the column's bottom cell as a double, NoGridK + 1 the water
// level of the previous surface update.
inline Table3<double> GridZ;
inline Table2<double> GridP, GridQ;  // control terms of the elliptic grid smoothing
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

inline Table2<double> GridRoughness;     // bed roughness of grid point (i, j)
inline Table2<int> pointbed;             // bed cell of column (i, j), 0 none
inline Table2<int> GridBlocked;          // 1: column (i, j) gets no cells
inline Table2<int> GridFirstCell_old;    // bottom cell of each column before a regeneration
inline Table3<int> GridNest;             // [i][j][2]: nearest point of the enclosing block (F 261, F 238)

// Surface-pressure samples per column (F 143).
inline Table2<double> GridPresSum, GridPresSumIterPres;
inline Table2<int> GridPresSumIter, GridPresSumIter2, GridPresCount;

// Sediment inflow of the inspace file per time (F 294): the times, and per
// time and size (rows 0..19) the values 1..10.
inline constexpr int InspaceSizeRows = 20;
inline constexpr int InspaceValueSlots = 20;
inline Table3<double> InspaceC;
inline Vec1<double> InspaceTime;

}  // namespace quelm
