// A nested block's surface tied to the block it lies in (F 238): its corners
// take the levels of the parent columns and are smoothed twice (3 and 5),
// or its pressures are shifted so that their mean matches the parents' (4).
#include <algorithm>

#include "common/log.h"
#include "grid/column_walk.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/structured_arrays.h"
#include "surface/corner_levels.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

namespace quelm {

namespace {

// Weight of the corner smoothing after the copy: half the corner, an
// eighth of each neighbour.
constexpr double kNestedSmoothingWeight = 0.5;

bool validBedCell(int b, const Vec1<int>& a) { return b > 0 && static_cast<std::size_t>(b) < a.size(); }

// The parent bed cell of column (i, j); 0 when the column has no cells or
// maps to none.
int parentOfColumn(int i, int j) {
  const int c = columnFirstCell(i, j);
  const int bed = c > 0 ? Cbed[c] : 0;
  return validBedCell(bed, Bnest) ? Bnest[bed] : 0;
}

// The parent of the column whose north-east corner is (i, j), the first
// column or row on the block's west and south edges; a column without
// one borrows the parent of a neighbour, east, west, north, south.
int parentOfCorner(const Block& b, int i, int j) {
  const int ci = std::max(b.iFirst, i), cj = std::max(b.jFirst, j);
  int p = parentOfColumn(ci, cj);
  const int tries[4][2] = {{ci + 1, cj}, {ci - 1, cj}, {ci, cj + 1}, {ci, cj - 1}};
  for (int n = 0; n < 4 && p == 0; ++n) p = parentOfColumn(tries[n][0], tries[n][1]);
  return p;
}

void copyParentLevels(const Block& b) {
  for (int j = b.jFirst - 1; j <= b.jLast; ++j)
    for (int i = b.iFirst - 1; i <= b.iLast; ++i) {
      const int p = parentOfCorner(b, i, j);
      if (!validBedCell(p, Bcellt) || !isCell(Bcellt[p])) continue;
      cornerLevel(i, j) = cellTopLevel(topCellOf(Bcellt[p]));
    }
}

void smoothNestedCorner(int i, int j) {
  cornerLevel(i, j) = smoothedLevel(kNestedSmoothingWeight, cornerLevel(i, j), cornerLevel(i, j + 1),
                                    cornerLevel(i - 1, j), cornerLevel(i, j - 1), cornerLevel(i + 1, j));
}

// Two sweeps over the inner corners, the second backwards; the copied
// edge corners stay as they are.
void smoothNestedCorners(const Block& b) {
  for (int j = b.jFirst; j <= b.jLast - 1; ++j)
    for (int i = b.iFirst; i <= b.iLast - 1; ++i) smoothNestedCorner(i, j);
  for (int j = b.jLast - 1; j >= b.jFirst; --j)
    for (int i = b.iLast - 1; i >= b.iFirst; --i) smoothNestedCorner(i, j);
}

}  // namespace

void setNestedBlockLevels() {
  if (!Bnest.allocated() || !Bcellt.allocated() || !Cbed.allocated()) return;
  Bnest[0] = 0;
  if (FSets.NestedLevelOption == kNestedLevelsMapped) mapNestedBlockPoints();
  // Block 1 is never nested in another block.
  for (int bn = 2; bn <= NoBlocks; ++bn) {
    const Block& b = Blocks[bn];
    if (b.nestLevel <= 0 || !blockCornersInGrid(b)) continue;
    copyParentLevels(b);
    smoothNestedCorners(b);
  }
}

void matchNestedPressure() {
  if (!CnestParent.allocated()) return;
  for (int bn = 1; bn <= NoBlocks; ++bn) {
    const Block& b = Blocks[bn];
    if (b.nestLevel <= 0) continue;
    const int first = std::max(b.firstCell, 1), last = std::min(b.lastCell, NoCells);
    double own = 0, parents = 0;
    int k = 0;
    for (int c = first; c <= last; ++c) {
      const int p = CnestParent[c];
      if (!isCell(p)) continue;
      own += Pres[c];
      parents += Pres[p];
      ++k;
    }
    if (k == 0) continue;  // no parent: the shift is 0
    const double shift = parents / k - own / k;
    for (int c = first; c <= last; ++c) Pres[c] += shift;
  }
}

}  // namespace quelm
