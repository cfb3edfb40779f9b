// Records that the grid builders hand to each other: the cell being built
// and the block connection records.
#pragma once

namespace quelm {

// Side numbers of a cell, the index order of NewCellRecord's lists.
inline constexpr int SideS = 1, SideE = 2, SideN = 3, SideW = 4, SideB = 5, SideT = 6;

// The cell being built, filled by a grid builder before each call of the
// cell builder. Corners 1 to 4 lie at the bottom on the grid lines
// (i-1, j-1), (i, j-1), (i, j), (i-1, j) of column (i, j); corners 5 to 8
// lie above 1 to 4. Element 0 of every list is not used.
struct NewCellRecord {
  double cornerX[9] = {0};
  double cornerY[9] = {0};
  double cornerZ[9] = {0};
  // Neighbour cell on each side in the order s, e, n, w, b, t (1..6); 0 none.
  int neighbour[7] = {0};
  // Surface made earlier by the neighbour on that side (1..6, same order);
  // below 1 the cell makes its own.
  int knownSurface[7] = {0};
};

inline NewCellRecord NewCell;

// Two structured grid points, (i1, j1) and (i2, j2), that are one point of
// the plan. Both i indexes come first, as the grid file stores them.
struct Connection {
  int i1 = 0, i2 = 0, j1 = 0, j2 = 0;
};

inline constexpr int MaxConnections = 200;
inline Connection Connections[MaxConnections];  // records 0..NoConnections - 1
inline int NoConnections = 0;

}  // namespace quelm
