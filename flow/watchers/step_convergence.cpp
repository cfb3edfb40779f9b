// The convergence of each time step of a transient run: a step that ends
// its inner iterations with the largest residual above its limit is said at
// the step, and the run's count of them at its end.
#include "flow/watchers/step_convergence.h"

#include <cmath>
#include <cstdio>

#include "common/constants.h"
#include "common/log.h"
#include "flow/flow.h"
#include "flow/steps/outer_iteration.h"
#include "model/flow_state.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

namespace {

// The one record behind the functions below: startStepConvergenceWatch empties it,
// checkTimeStepConvergence adds to it after each step and reportUnconvergedSteps reads it. Without
// the emptying, a second computation in the same process would carry on the counts of the first.
UnconvergedSteps record;

// The index is the equation number, with 4 the pressure correction; a number outside 0 to 6 gives
// a question mark instead of a read past the table.
const char* equationName(int e) {
  static const char* const names[] = {"none", "U", "V", "W", "pressure correction", "k", "epsilon"};
  return e >= 0 && e <= 6 ? names[e] : "?";
}

}  // namespace

double stepConvergenceLimit(double transientConvergence) {
  return transientConvergence > 0 ? transientConvergence : kFlowConvergedBelow;
}

bool noteStepEnd(UnconvergedSteps& r, int step, double time, double largest, double limit) {
  // A residual equal to the limit is not converged, and a NaN fails this comparison too, so it
  // goes on to be counted.
  if (largest < limit) return false;
  if (r.count == 0) r.firstStep = step;
  ++r.count;
  // With a limit of 1e-3, steps 4, 5 and 6 ending at 5e-3, 2e-2 and 2e-2 give a count of 3, first
  // step 4 and worst step 5: an equal residual keeps the earlier step.
  if (!(largest <= r.worst) || r.count == 1) r.worst = largest, r.worstStep = step, r.worstTime = time;
  return true;
}

void startStepConvergenceWatch() { record = UnconvergedSteps{}; }

void checkTimeStepConvergence(int done, double largest) {
  if (!isTransient()) return;
  const double limit = stepConvergenceLimit(FSets.TransientConvergence);
  // The step is judged by its largest residual, continuity's included:
  // under the surface's storage it is the water the cells fail to pass on
  // or store, 0 at convergence.
  int equation = 0;
  // Only the equation number is used from this call, to name it in the warning; the step is judged
  // by the `largest` passed in.
  largestOfResiduals(&equation);
  if (!noteStepEnd(record, Iter, Time, largest, limit)) return;
  logWrite("Warning: time step %d (time %g s) did not converge: after %d inner iterations its largest residual is "
           "%8.2e (%s), not below the step's convergence limit of %g\n",
           Iter, Time, done, largest, equationName(equation), limit);
}

void noteSurfaceUpdateSkipped(double largest, bool storage, double storageLimit) {
  if (!isTransient()) return;
  // With a storage limit of 0.1 and F 224 at 0.01, raising F 224 to 0.05 would still leave 0.1 in
  // force, so this message names the storage limit. Once F 224 is equal or larger it is the limit
  // that counts, and the message further down applies.
  if (storage && storageLimit > FSets.SurfaceUpdateResidual) {
    // There a larger F 224 changes nothing: the storage's own limit holds.
    logWrite("Warning: time step %d (time %g s): the surface update of F 36 = %d was skipped, as the largest residual "
             "%8.2e is not below %g, the limit of the update where the pressure correction stores the surface's "
             "water (F 224's %g does not raise it): the levels hold while water comes in and goes out, and the next "
             "update moves them by all of it at once. More inner iterations (F 33 second value) or a shorter time "
             "step (F 33 first value) bring the residual down\n",
             Iter, Time, SurfaceMethodChoice.code, largest, storageLimit, FSets.SurfaceUpdateResidual);
    return;
  }
  logWrite("Warning: time step %d (time %g s): the surface update of F 36 = %d was skipped, as the largest residual "
           "%8.2e is not below F 224's %g: the levels hold while water comes in and goes out, and the next update "
           "moves them by all of it at once. More inner iterations (F 33) bring the residual down; a larger F 224 "
           "lets the update go ahead\n",
           Iter, Time, SurfaceMethodChoice.code, largest, FSets.SurfaceUpdateResidual);
}

// The result is a clause with no capital, full stop or newline, because reportUnconvergedSteps
// sets it after a colon and ends the line itself.
std::string unconvergedStepAdvice(int innerIterations, double relaxVelocity, double relaxPressure) {
  char text[600];
  std::snprintf(text, sizeof text,
                "give more inner iterations (F 33 second value, now %d: 40 to 60 converged the steps of flood waves, "
                "200 those of a dam break)",
                innerIterations);
  std::string advice = text;
  // The caller passes entries 1 and 4 of Relax, so the other relaxation factors do not affect the
  // advice. At 0.8 and 0.2 the clause is added; at 0.9 and 1 it is left out.
  if (relaxVelocity < 0.9 || relaxPressure < 1)
    advice += ", or the relaxation K 3 0.9 0.9 0.9 1 0.6 0.6 with F 171 1, which converged them at 20 inner "
              "iterations";
  return advice + "; a shorter time step alone did not";
}

void reportUnconvergedSteps(int steps) {
  if (!isTransient()) return;
  // Both run values are set before the return for a zero count, so a run whose steps all converged
  // also leaves its figures.
  TransientStepsUnconverged = record.count;
  TransientStepsComputed = steps;
  if (record.count == 0) return;
  // The advice has to fit in here with the rest: snprintf cuts at 1023 characters, and a longer
  // advice would lose its end and the newline.
  char text[1024];
  std::snprintf(text, sizeof text,
                "Warning: %d of the %d time steps did not converge: they ended their %d inner iterations (F 33) "
                "with the largest residual not below the limit of %g%s, the first at time step %d, the highest %8.2e "
                "at time step %d (time %g s). Their flow does not solve the step, and levels, velocities and "
                "water moved on it are not to be trusted: %s\n",
                record.count, steps, FSets.InnerIterMax, stepConvergenceLimit(FSets.TransientConvergence),
                FSets.TransientConvergence > 0 ? " (F 54)" : " (F 54 is 0: the limit of a steady flow)", record.firstStep,
                record.worst, record.worstStep, record.worstTime,
                unconvergedStepAdvice(FSets.InnerIterMax, KSets.Relax[1], KSets.Relax[4]).c_str());
  logWrite("%s", text);
  std::fprintf(stderr, "%s", text);
  TransientStepsUnconverged = record.count;
}

}  // namespace quelm
