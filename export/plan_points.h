// Plan points of one block for the plan-view files of both viewers: the
// block's columns plus one boundary line on each side. A point takes its
// structured values as the mean of the grid points around it and its cell
// values from the nearest column of the block. Internal to export/.
#pragma once

#include <cstddef>

#include "model/records.h"
#include "model/structured_arrays.h"

namespace quelm {

// The plan points of a block need the grid lines iFirst - 1 .. iLast + 1 and
// jFirst - 1 .. jLast + 1 of the structured grid.
inline bool planFits(const Block& k) {
  return k.iFirst >= 1 && k.jFirst >= 1 && k.iFirst <= k.iLast && k.jFirst <= k.jLast &&
         static_cast<std::size_t>(k.iLast) + 1 < GridX.rows() && static_cast<std::size_t>(k.jLast) + 1 < GridX.cols();
}

// For a plan index on one axis: the nearest column of the block and the two
// grid lines whose mean the point takes. Boundary points take the line of
// the block's edge twice.
struct PlanIndex {
  int column, low, high;
};

inline PlanIndex planIndex(int i, int first, int last) {
  if (i == first - 1) return {i + 1, i, i};
  if (i == last + 1) return {i - 1, i - 1, i - 1};
  return {i, i - 1, i};
}

struct PlanPoint {
  PlanIndex i, j;
};

// The mean of a grid-point quantity over the four grid points of a plan point.
template <class Quantity>
double cornerMean(const PlanPoint& p, Quantity q) {
  return 0.25 * (q(p.i.high, p.j.high) + q(p.i.low, p.j.high) + q(p.i.low, p.j.low) + q(p.i.high, p.j.low));
}

// The number of plan points of a block on each axis.
inline int planPointsI(const Block& k) { return k.iLast - k.iFirst + 3; }
inline int planPointsJ(const Block& k) { return k.jLast - k.jFirst + 3; }

// Calls visit(i, j, point) for every plan point, j outermost.
template <class Visit>
void forEachPlanPoint(const Block& k, Visit visit) {
  for (int j = k.jFirst - 1; j <= k.jLast + 1; ++j)
    for (int i = k.iFirst - 1; i <= k.iLast + 1; ++i)
      visit(i, j, PlanPoint{planIndex(i, k.iFirst, k.iLast), planIndex(j, k.jFirst, k.jLast)});
}

// The cell at `level` whose values plan point p of block `shown` shows: the
// cell of the block's nearest column, or, where that column has no cells
// (the columns under a nested block, the closed columns of a nested block's
// outline, the ring points of a nested block's plan), the cell of the column
// of another block, nested in it or holding it, that covers the point in
// plan. 0 where no block has a cell there.
int planCell(int shown, const PlanPoint& p, int level);

}  // namespace quelm
