// Structured-grid work arrays of the grid generator and the solvers, created
// with the unstructured arrays. An [i][j] table has NoGridI + 2 rows of
// NoGridJ + 2 elements.
#pragma once

#include "common/arrays.h"

namespace quelm {

inline Table2<int> GridNoPoints;   // grid points on line (i, j); 1 dry
inline Table2<int> GridNoCells;    // cells in column (i, j)
inline Table3<int> GridCell;       // [i][j][k], k length max(F 168, NoGridK, multigrid levels) + 2
inline Table3<int> GridPoint;      // [i][j][k], k length NoGridK + 2 (F 64 = 14 or 15)
inline Table2<int> GridNoPoints2, GridNoCells2;
inline Table2<int> GridColumnMark;
inline Table2<int> GridSlopeClassI, GridSlopeClassJ, GridSlopeClassMin;  // F 64 = 9
inline Vec1<double> LineBuffer1, LineBuffer2;  // max(NoGridI, NoGridJ, NoGridK) + 2

}  // namespace quelm
