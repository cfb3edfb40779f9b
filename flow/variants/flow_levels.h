// Cells of the multi-level flow solution.
#pragma once

namespace quelm {

// The cell of the current flow level that contains cell `cell` of the finest
// level: FlowLevel - 1 steps up the parent links CmgLinks[c][0]; `cell`
// itself on the finest level (FlowLevel 0 or 1). 0 when a link is missing or
// leads outside the cells.
int cellOnFlowLevel(int cell);

}  // namespace quelm
