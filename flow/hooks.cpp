/*
 * Keeps one table of hooks for the whole process, copied in only after every pointer tests
 * non-null and handed out by reference.
 */
#include "flow/hooks.h"

#include "common/stop.h"

namespace quelm {

namespace {

FlowHooks Hooks;
bool HooksSet = false;

// A pointer added to FlowHooks needs a term here too, or a table that leaves it null is accepted.
bool everyHookSet(const FlowHooks& h) {
  return h.refuseSurfaceMethodOutsideItsSituation && h.surface && h.surface_tfs && h.solveSurfaceUnstructured &&
         h.updateSurfaceUnstructured && h.computeYieldRatioByMethod && h.computeSandSlide && h.dampBlockVelocities &&
         h.solveComponentsInFlow;
}

}  // namespace

void setFlowHooks(const FlowHooks& hooks) {
  if (!everyHookSet(hooks)) stopRun(-1, "Error: the flow solver was given an incomplete table of services\n");
  Hooks = hooks;
  HooksSet = true;
}

const FlowHooks& flowHooks() {
  if (!HooksSet)
    stopRun(-1, "Error: the flow solver calls the surface, bed and quality services before they were connected\n");
  // The reference is to the stored table itself, so a later setFlowHooks changes what its holders
  // see.
  return Hooks;
}

}  // namespace quelm
