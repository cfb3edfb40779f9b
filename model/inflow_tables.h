// Inflow descriptions read from the side files cyclic, inflow and inspace at
// the end of the control reading. Their flags and counts (CyclicFlag,
// InflowMaxI, InflowMaxK, NoInspaceTimes) are in model/state.h; the inspace
// tables over time are in model/structured_arrays.h.
#pragma once

#include "model/control_values.h"

namespace quelm {

// cyclic: velocity, turbulent kinetic energy and dissipation per level
// 1..NoGridK. Room for every level the level table allows.
inline constexpr int CyclicTableSize = VerticalDistributionSize;
inline double CyclicU[CyclicTableSize] = {0};
inline double CyclicK[CyclicTableSize] = {0};
inline double CyclicE[CyclicTableSize] = {0};
// The levels the averaged profile holds: 1..NoGridK + 1, as far as the table
// reaches.
inline int cyclicProfileTop(int noGridK) { return noGridK + 1 < CyclicTableSize - 1 ? noGridK + 1 : CyclicTableSize - 1; }

// inflow: values per point i 0..499 of the inflow cross-section and
// vertical point k 0..49.
inline constexpr int InflowPointsI = 500;
inline constexpr int InflowPointsK = 50;
inline double InflowU[InflowPointsI + 1][InflowPointsK + 1] = {{0}};
inline double InflowV[InflowPointsI + 1][InflowPointsK + 1] = {{0}};
inline double InflowValue3[InflowPointsI + 1][InflowPointsK + 1] = {{0}};
inline double InflowK[InflowPointsI + 1][InflowPointsK + 1] = {{0}};
inline double InflowEps[InflowPointsI + 1][InflowPointsK + 1] = {{0}};
// Whether a D record gave the values of point [i][k].
inline bool InflowGiven[InflowPointsI + 1][InflowPointsK + 1] = {{false}};

// inspace: the integer of the A data set, and the values 1..10 of one size
// (1..19) constant in time.
inline int InspaceA = 0;
inline double InspaceB[20][20] = {{0}};

}  // namespace quelm
