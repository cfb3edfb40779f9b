// Whether the time steps of a transient run converged: a step whose inner
// iterations (F 33) end with the largest residual above the step's limit
// moves on from a flow that does not solve it, and the run must say so.
// Internal to flow/.
#pragma once

#include <string>

namespace quelm {

// The record of the steps of one transient flow computation that ended
// above their limit: how many, the first, and the one that ended highest.
struct UnconvergedSteps {
  int count = 0;
  int firstStep = 0;
  double worst = 0;
  int worstStep = 0;
  double worstTime = 0;
};

// The limit a time step's largest residual must end below: F 54, or where
// F 54 asks every step to run all its inner iterations (0 or less), the
// limit of a converged steady flow.
double stepConvergenceLimit(double transientConvergence);

// Notes the end of time step `step` at `time` with its largest residual;
// true when the step ended above `limit` (a residual that is not a number
// counts as above).
bool noteStepEnd(UnconvergedSteps& record, int step, double time, double largest, double limit);

// At the start of a transient flow computation: the record emptied.
void startStepConvergenceWatch();

// After the inner iterations of a time step that did `done` of them: a step
// that ended above its limit gets a warning line in the process log.
void checkTimeStepConvergence(int done, double largest);

// A transient run's surface update (F 36) due after this step was skipped
// because the step's largest residual stood above its limit: F 224, or
// where the pressure correction stores the surface's water (`storage`) the
// larger of F 224 and `storageLimit`. Said in the log with the figures,
// since the levels hold while the water comes in.
void noteSurfaceUpdateSkipped(double largest, bool storage, double storageLimit);

// What makes the steps of a run converge, as measured on flood waves and a
// dam break: more inner iterations than the run's `innerIterations`; and
// where the run's relaxation (`relaxVelocity`, `relaxPressure`, K 3) is
// below the one that converged them at 20, that relaxation. A shorter time
// step alone did not (a surveyed reach at 0.1 s: 296 of 300 steps
// unconverged), so it is not advised.
std::string unconvergedStepAdvice(int innerIterations, double relaxVelocity, double relaxPressure);

// At the end of a transient flow computation: when steps ended above their
// limit, a summary with what helps, in the log and on standard error.
void reportUnconvergedSteps(int steps);

}  // namespace quelm
