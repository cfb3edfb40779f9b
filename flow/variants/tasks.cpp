#include "common/log.h"
#include "flow/variants/variants.h"

namespace quelm {

void watersolveModular() { logTaskNotBuilt("watersolveModular (modular flow solver)"); }
void solveFlowHydrostatic() { logTaskNotBuilt("solveFlowHydrostatic (hydrostatic flow)"); }
void solveFlow2DBlock() { logTaskNotBuilt("solveFlow2DBlock (2D block flow)"); }
void solveFlowGroundwaterBlock() { logTaskNotBuilt("solveFlowGroundwaterBlock (groundwater block flow)"); }
// Also asked for by every bed-change step with seepage failure: logged once.
void computeGroundwater() { logNotBuiltOnce("computeGroundwater (groundwater)"); }

}  // namespace quelm
