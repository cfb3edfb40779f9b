/*
 * Both entry points solve nothing: each logs that its task is not built and clears WaterFlowFlag.
 */
#include "common/log.h"
#include "flow/flow.h"
#include "model/state.h"

namespace quelm {

void watersolve() {
  logTaskNotBuilt("watersolve (water flow)");
  WaterFlowFlag = 0;
}
void watersolve_fast() {
  logTaskNotBuilt("watersolve_fast (water flow)");
  WaterFlowFlag = 0;
}

}  // namespace quelm
