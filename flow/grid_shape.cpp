/*
 * Folds the cells one by one into the grid's largest side ratios, then logs them with the
 * relaxation they call for. The two maxima may come from different cells.
 */
#include "flow/grid_shape.h"

#include <algorithm>

#include "common/log.h"
#include "model/arrays.h"
#include "model/state.h"

namespace quelm {

GridShape withCell(GridShape shape, double dx, double dy, double dz) {
  // The negated comparisons also skip a NaN side, which dx <= 0 would let through.
  if (!(dx > 0) || !(dy > 0) || !(dz > 0)) return shape;
  // Sides 4, 2 and 0.5 give length to width 2 and length to height 8, also with dx and dy swapped.
  const double longer = std::max(dx, dy);
  shape.lengthToWidth = std::max(shape.lengthToWidth, longer / std::min(dx, dy));
  shape.lengthToHeight = std::max(shape.lengthToHeight, longer / dz);
  return shape;
}

bool nearSquareCells(const GridShape& shape) {
  // A cell exactly at a bound counts as near-square also when the sides
  // taken from its corner coordinates put it a round-off above.
  constexpr double roundOff = 1 + 1e-9;
  return shape.lengthToWidth <= kNearSquareLengthToWidth * roundOff &&
         shape.lengthToHeight <= kNearSquareLengthToHeight * roundOff;
}

GridShape gridShape() {
  GridShape shape;
  if (!Cidist.allocated() || !Cjdist.allocated() || !Ckdist.allocated()) return shape;
  for (int c = 1; c <= NoCells; ++c) shape = withCell(shape, 2 * Cidist[c], 2 * Cjdist[c], 2 * Ckdist[c]);
  return shape;
}

void logGridShape() {
  const GridShape shape = gridShape();
  // A counted cell gives a ratio of at least 1, so zero means none was counted.
  if (shape.lengthToWidth <= 0) return;
  logWrite("Grid shape: the cells are up to %.3g times as long as wide and up to %.3g times as long as tall; "
           "the recommended settings relax k and epsilon %s for such cells (%s)\n",
           shape.lengthToWidth, shape.lengthToHeight, nearSquareCells(shape) ? "0.9" : "0.6",
           nearSquareCells(shape) ? "K 3 0.9 0.9 0.9 1 0.9 0.9" : "K 3 0.9 0.9 0.9 1 0.6 0.6");
}

}  // namespace quelm
