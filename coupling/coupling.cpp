#include "coupling/coupling.h"

#include "flow/hooks.h"
#include "quality/quality.h"

namespace quelm {

void connectFlowToSubsystems() {
  FlowHooks hooks;
  hooks.solveComponentsInFlow = solveComponentsInFlow;
  setFlowHooks(hooks);
}

}  // namespace quelm
