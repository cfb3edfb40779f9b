/*
 * Fills a hook record with surface, bed and quality routines and hands it to the flow code, which
 * can then reach them without naming their modules.
 */
#include "coupling/coupling.h"

#include "bed/bed.h"
#include "flow/flow.h"
#include "flow/hooks.h"
#include "quality/quality.h"
#include "results/result_dispatch.h"
#include "surface/surface.h"

namespace quelm {

void connectFlowToSubsystems() {
  FlowHooks hooks;
  hooks.refuseSurfaceMethodOutsideItsSituation = refuseSurfaceMethodOutsideItsSituation;
  hooks.surface = surface;
  hooks.surface_tfs = surface_tfs;
  hooks.solveSurfaceUnstructured = solveSurfaceUnstructured;
  hooks.updateSurfaceUnstructured = updateSurfaceUnstructured;
  hooks.computeYieldRatioByMethod = computeYieldRatioByMethod;
  hooks.computeSandSlide = computeSandSlide;
  hooks.dampBlockVelocities = dampBlockVelocities;
  hooks.solveComponentsInFlow = solveComponentsInFlow;
  // Stands after the assignments, because a hook set later on this local record might not reach
  // the flow code.
  setFlowHooks(hooks);
  setResultWriteWrapper(writeWithMomentumViscosity);
}

}  // namespace quelm
