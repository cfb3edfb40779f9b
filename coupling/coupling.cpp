#include "coupling/coupling.h"

#include "bed/bed.h"
#include "flow/hooks.h"
#include "quality/quality.h"

namespace quelm {

void connectFlowToSubsystems() {
  FlowHooks hooks;
  hooks.computeYieldRatioByMethod = computeYieldRatioByMethod;
  hooks.computeSandSlide = computeSandSlide;
  hooks.dampBlockVelocities = dampBlockVelocities;
  hooks.solveComponentsInFlow = solveComponentsInFlow;
  setFlowHooks(hooks);
}

}  // namespace quelm
