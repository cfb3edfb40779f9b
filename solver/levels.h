// Internal to the equation solvers: the slots of a CmgLinks record of the
// coarse levels.
#pragma once

namespace quelm::solver {

// Slot 0 is the parent. A column cell lists its first fine cell in slot 1,
// and in slot 2 (multigrid levels) or slot 4 (flow levels) the top one.
enum LinkSlot { Parent = 0, FirstChild = 1, TopChild = 2, TopOfColumn = 4 };

// The children of a group cell of four.
enum GroupChild { ChildSW = 1, ChildNW = 2, ChildNE = 3, ChildSE = 4 };

}  // namespace quelm::solver
