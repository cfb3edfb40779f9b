#include "common/log.h"
#include "flow/variants/variants.h"

namespace quelm {

void watersolveModular() { logTaskNotBuilt("watersolveModular (modular flow solver)"); }
void solveFlowGroundwaterBlock() { logTaskNotBuilt("solveFlowGroundwaterBlock (groundwater block flow)"); }
// Also asked for by every bed-change step with seepage failure: logged once.
void computeGroundwater() { logNotBuiltOnce("computeGroundwater (groundwater)"); }
int solveShallowWater() {
  logTaskNotBuilt("solveShallowWater (shallow-water flow)");
  return 0;
}

}  // namespace quelm
