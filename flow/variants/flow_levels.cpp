/*
 * Climbs parent links one table lookup per level.
 */
#include "flow/variants/flow_levels.h"

#include <cstddef>

#include "model/arrays.h"
#include "model/state.h"

namespace quelm {

int cellOnFlowLevel(int cell) {
  for (int level = 1; level < FlowLevel; ++level) {
    // Rechecked each pass, since the parent just read becomes the next row index.
    if (!isCell(cell) || static_cast<std::size_t>(cell) >= CmgLinks.rows() || CmgLinks.cols() < 1)
      return 0;
    cell = CmgLinks[cell][0];
  }
  return isCell(cell) ? cell : 0;
}

}  // namespace quelm
