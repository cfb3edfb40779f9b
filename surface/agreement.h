// How far the water surface stands from where the top-cell pressures put
// it: the measure that a steady run's surface must meet to count as
// settled, the same for every free-surface method.
#pragma once

#include <vector>

namespace quelm {

// One water column (i, j): the pressure head of its top cell less the level
// of the top of that cell (m); `heldByMethod` for a column whose level the
// surface method sets by a rule of its own (columnHeldByMethod).
struct ColumnHeadGap {
  double gap = 0;
  int i = 0, j = 0;
  bool heldByMethod = false;
};

// The column whose gap lies furthest from the median gap, and by how much
// (m; positive where the pressures would put the surface higher): the
// pressure has a free constant, so only the differences between columns
// count. No columns, or none with a finite gap, give 0 at column (0, 0).
// Columns held by the method are left out: their pressures do not place
// their surface, so a difference there is no sign of a surface still to
// settle.
struct SurfaceDeparture {
  double departure = 0;
  int i = 0, j = 0;
};
SurfaceDeparture largestDeparture(const std::vector<ColumnHeadGap>& columns);

// The same over the columns held by the method alone, with their count: how
// far the pressures under them would put their surface from where the
// method holds it, which the run reports but does not wait for, with the
// count of held columns and of all columns.
struct HeldDeparture {
  SurfaceDeparture departure;
  int columns = 0, allColumns = 0;
};
HeldDeparture largestHeldDeparture(const std::vector<ColumnHeadGap>& columns);

// The gaps of the wet columns of the level blocks of this process, from Pres
// and the cell levels.
std::vector<ColumnHeadGap> columnHeadGaps();

// largestDeparture over columnHeadGaps.
SurfaceDeparture surfaceDepartureFromPressures();

// The sawtooth of a run of levels along a grid line: where four second
// differences in a row (each level against the mean of its two neighbours)
// alternate in sign, the smallest of the four; the largest such over the
// line, and at `at` the index of the second level of that four (-1 for
// none). A smooth surface, a single step, a single bump or a single spike
// has none.
double lineSawtooth(const std::vector<double>& levels, int* at);

// The largest sawtooth of the wet corners of the level blocks of this
// process, along and across their grid lines, and the corner where it
// stands.
struct SurfaceSawtooth {
  double height = 0;
  int i = 0, j = 0;
};
SurfaceSawtooth surfaceSawtooth();

// The columns whose level the latest surface update set by a rule of its own
// in place of their pressures: the supercritical columns that F 36 = 4 holds
// at the depth the water from upstream gives them (the normal depth of the
// Strickler law on a steep bed, the critical depth or the gradually varied
// flow on a mild one). Each assembly of that method notes its columns anew;
// other methods hold none.
void forgetColumnsHeldByMethod();
void noteColumnHeldByMethod(int i, int j);
bool columnHeldByMethod(int i, int j);

}  // namespace quelm
