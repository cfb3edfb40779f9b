// Walking the cells of one water column of the structured grid.
#pragma once

#include <cstddef>

#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/structured_arrays.h"

namespace quelm {

// The bottom cell of column (i, j) as GridZ[i][j][0] holds it; 0 for a
// column without cells, outside the grid or holding no cell of the grid.
inline int columnFirstCell(int i, int j) {
  if (i < 0 || j < 0 || static_cast<std::size_t>(i) >= GridZ.size0() || static_cast<std::size_t>(j) >= GridZ.size1() ||
      GridZ.size2() == 0)
    return 0;
  const double first = GridZ[i][j][0];
  return (first >= 1 && first <= NoCells) ? static_cast<int>(first) : 0;
}

// The top cell of cell c's column, up through Ccellt, and its bottom cell,
// down through Ccellb; 0 when c is no cell. Each walk stops after NoCells
// cells, so a broken link cannot loop.
inline int topCellOf(int c) {
  if (!isCell(c)) return 0;
  for (int steps = 0; isCell(Ccellt[c]) && steps < NoCells; ++steps) c = Ccellt[c];
  return c;
}

inline int bottomCellOf(int c) {
  if (!isCell(c)) return 0;
  for (int steps = 0; isCell(Ccellb[c]) && steps < NoCells; ++steps) c = Ccellb[c];
  return c;
}

// Calls visit(c) for cell `first` and the cells that follow it through
// `next`: Ccellt up the column, Ccellb down it. Ends where a link names no
// cell, and after NoCells cells, so a broken link cannot loop.
template <class Visit>
void forEachCellFrom(int first, const Vec1<int>& next, Visit visit) {
  int c = first;
  for (int steps = 0; isCell(c) && steps < NoCells; ++steps) {
    visit(c);
    c = next[c];
  }
}

// Calls visit(c) for every cell of column (i, j), from the bottom cell
// upwards.
template <class Visit>
void forEachColumnCell(int i, int j, Visit visit) {
  forEachCellFrom(columnFirstCell(i, j), Ccellt, visit);
}

// Half the height of cell `first` and the cells above it: their half
// heights Ckdist summed upwards (columnHeightFrom / 2); 0 when `first` is no
// cell.
inline double columnHalfDepth(int first) {
  double h = 0;
  forEachCellFrom(first, Ccellt, [&h](int c) { h += Ckdist[c]; });
  return h;
}

// The height of cell `first` and the cells above it (twice their half
// heights Ckdist, summed upwards); 0 when `first` is no cell.
inline double columnHeightFrom(int first) {
  double h = 0;
  forEachCellFrom(first, Ccellt, [&h](int c) { h += 2 * Ckdist[c]; });
  return h;
}

}  // namespace quelm
