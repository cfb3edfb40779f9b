// The checks of a transient run whose surface moves, made after the inner
// iterations of every time step: the gravity-wave time-step limit of the
// explicit surface methods, and the end of a run whose flow no longer
// settles within its time steps.
#include <cmath>

#include "common/log.h"
#include "common/stop.h"
#include "flow/outer_iteration.h"
#include "model/arrays.h"
#include "model/flow_state.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/run_values.h"
#include "model/state.h"
#include "flow/explicit_step.h"

namespace quelm {

namespace {

int stepsAboveBound = 0;
bool stepLimitWarned = false;

void warnAboveStepLimit() {
  if (stepLimitWarned || !explicitSurfaceMethod(SurfaceMethodChoice.code)) return;
  const ExplicitStepLimit l = smallestExplicitStepLimit(SurfaceMethodChoice.code, SurfaceRelaxation);
  if (!(TimeStep > l.limit)) return;
  stepLimitWarned = true;
  logWrite("Warning: F 36 = %d moves the levels explicitly, and its time step of %g s is above its limit of %g s at "
           "time step %d: column i=%d, j=%d (block %d), %g m deep and %g m across, carries a gravity wave of "
           "%g m/s over more than one column per step; the levels may rock from column to column and diverge\n",
           SurfaceMethodChoice.code, TimeStep, l.limit, Iter, l.i, l.j, l.block, l.depth, l.cellSize, l.waveSpeed);
}

}  // namespace

bool transientFlowDiverging(double largest, int& stepsAbove) {
  stepsAbove = largest > kDivergingStepResidual || !std::isfinite(largest) ? stepsAbove + 1 : 0;
  return stepsAbove >= kDivergingSteps;
}

void startTransientSurfaceChecks() {
  stepsAboveBound = 0;
  stepLimitWarned = false;
}

void checkTransientSurfaceStep(double largest) {
  if (!isTransient() || SurfaceUpdateFlag != kSurfaceUpdated || !SurfaceMethodChoice.freeSurface || MpiBlock > 0) return;
  warnAboveStepLimit();
  if (!transientFlowDiverging(largest, stepsAboveBound)) return;
  int i = -1, j = -1;
  defectColumn(DefMaxCell, i, j);
  stopRun(RefusedStatus,
          "Error: the flow diverged with the free surface moved by F 36 = %d: the largest residual stayed above %g at "
          "the end of %d time steps in a row, %g at time step %d (time %g s), in column i=%d, j=%d. The run stops.\n",
          SurfaceMethodChoice.code, kDivergingStepResidual, kDivergingSteps, largest, Iter, Time, i, j);
}

}  // namespace quelm
