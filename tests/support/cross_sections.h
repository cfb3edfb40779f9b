// The discharges through the cross-sections of a channel along x, and the
// cells of its water columns.
#pragma once

#include <cmath>
#include <map>
#include <vector>

#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/model.h"
#include "model/surface_arrays.h"

namespace quelm::test {

// Net discharge (kg/s, along +x) through every interior cross-section x =
// const, keyed by x, over the surfaces 1..lastSurface (the grid's own
// surfaces, without the coarse levels of F 152 appended after them).
inline std::map<long, double> crossSectionDischarges(int lastSurface = NoSurface) {
  std::map<long, double> q;
  for (int s = 1; s <= lastSurface; ++s) {
    const int a = Fcell1[s], b = Fcell2[s];
    if (a <= 0 || b <= 0) continue;
    if (std::fabs(Fareax[s]) < 10 * (std::fabs(Fareay[s]) + std::fabs(Fareaz[s]))) continue;
    const double sign = Cxcenter[b] > Cxcenter[a] ? 1.0 : -1.0;
    const long key = std::lround(500.0 * (Cxcenter[a] + Cxcenter[b]));
    q[key] += sign * Fflux[s];
  }
  return q;
}

// The column of cells above the bottom cell nearest to (x, y), bottom first.
inline std::vector<int> columnAt(double x, double y) {
  int best = 0;
  double nearest = 1e30;
  for (int c = 1; c <= NoCells; ++c) {
    if (Ccellb[c] != 0) continue;
    const double d = std::hypot(Cxcenter[c] - x, Cycenter[c] - y);
    if (d < nearest) nearest = d, best = c;
  }
  std::vector<int> cells;
  for (int c = best; c > 0; c = Ccellt[c]) cells.push_back(c);
  return cells;
}

}  // namespace quelm::test
