#include "common/log.h"
#include "flow/variants/variants.h"

namespace quelm {

void solveFlowHydrostatic() { logTaskNotBuilt("solveFlowHydrostatic (hydrostatic flow)"); }
void solveFlow2DBlock() { logTaskNotBuilt("solveFlow2DBlock (2D block flow)"); }
int solveShallowWater() {
  logTaskNotBuilt("solveShallowWater (shallow-water flow)");
  return 0;
}

}  // namespace quelm
