#include "common/log.h"
#include "solver/solver.h"

namespace quelm {

void solveMultigrid() { logNotBuiltOnce("solveMultigrid (multigrid)"); }
void makeMultigridCells() { logNotBuiltOnce("makeMultigridCells (multigrid)"); }

}  // namespace quelm
