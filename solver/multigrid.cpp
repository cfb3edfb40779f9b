#include "common/log.h"
#include "solver/solver.h"

namespace quelm {

void solveMultigrid() { logNotBuiltOnce("solveMultigrid (multigrid)"); }
void makeMultigridCells() { logNotBuiltOnce("makeMultigridCells (multigrid)"); }
void solveMultigrid2D() { logNotBuiltOnce("solveMultigrid2D (multigrid)"); }

}  // namespace quelm
