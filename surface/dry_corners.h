// The edge of the wet area under the column volume balance: a corner at its
// bed (dry) rises no higher than the water of the wet corners beside it, a
// wet corner at the edge no higher than the water inside the wet area beside
// it, no corner falls below its bed, and the water a limit takes from a
// corner (or gives it) goes to the wet corners of the same water columns, so
// that the water of the reach is kept.
#pragma once

#include <vector>

#include "flow/discretisation/column_storage.h"

namespace quelm {

// The corners of a structured grid of ni x nj water columns: corner (i, j),
// i = 0..ni, j = 0..nj, at index i * (nj + 1) + j; column (i, j), i = 1..ni,
// j = 1..nj, between the corners (i - 1, j - 1) and (i, j), at the same
// index. A column of plan area 0 holds no water and is left out; a dry
// column (no cells) counts its area, since its corners hold the edge of the
// water beside it.
struct CornerGrid {
  int ni = 0, nj = 0;
  std::vector<double> level, bed;  // of the corners (m)
  std::vector<double> area;        // of the columns (m2)
  int index(int i, int j) const { return i * (nj + 1) + j; }
};

// Limits the levels of g, moved by an update from `before` (the corner
// levels before it): a corner that was dry stands no higher than the
// highest wet corner of the water columns around it (or its bed; the
// levels as they stand at the start of each pass of the limit), a wet
// corner at the edge (one that shares a water column with a corner that was
// dry) no higher than the highest wet corner inside the wet area around it
// (none when it has none), and no corner below its bed. Each corner counts a quarter of the plan area of
// every water column around it; what a limit removes there is spread as an
// equal rise over the wet, unlimited corners of those columns. A corner
// with no such corners keeps its level (the water stays). Returns the
// number of corners limited.
int limitDryCorners(CornerGrid& g, const std::vector<double>& before);

}  // namespace quelm
