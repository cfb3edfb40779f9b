// How far the water surface stands from where the top-cell pressures put
// it: the measure that a steady run's surface must meet to count as
// settled, the same for every free-surface method.
#pragma once

#include <vector>

namespace quelm {

// One water column (i, j): the pressure head of its top cell less the level
// of the top of that cell (m).
struct ColumnHeadGap {
  double gap = 0;
  int i = 0, j = 0;
};

// The column whose gap lies furthest from the median gap, and by how much
// (m; positive where the pressures would put the surface higher): the
// pressure has a free constant, so only the differences between columns
// count. No columns, or none with a finite gap, give 0 at column (0, 0).
struct SurfaceDeparture {
  double departure = 0;
  int i = 0, j = 0;
};
SurfaceDeparture largestDeparture(const std::vector<ColumnHeadGap>& columns);

// largestDeparture over the wet columns of the level blocks of this process,
// from Pres and the cell levels.
SurfaceDeparture surfaceDepartureFromPressures();

}  // namespace quelm
