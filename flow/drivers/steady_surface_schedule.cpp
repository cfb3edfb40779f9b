/*
 * Decides when a steady run's water surface may move and classifies the state of that surface for
 * the rules that end the run. The predicates share LastSurfaceChange and LastSurfaceDeparture,
 * while the gate for moves works on residual marks that each move resets. startSurfaceWatch must
 * run before the first iteration, because its large starting values are what let the first move
 * through.
 */
#include "flow/drivers/steady_surface_schedule.h"

#include <cmath>

#include "common/constants.h"
#include "flow/flow.h"
#include "flow/hooks.h"
#include "flow/steps/outer_iteration.h"
#include "flow/drivers/watersolve.h"
#include "model/flow_state.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

namespace {

// A settled surface that disagrees with its pressures, watched over the
// updates: the count of updates and the departure when the watch began.
struct UncorrectedWatch {
  bool on = false;
  // The value of NoSurfaceUpdates when the watch began, so that a difference gives the updates
  // made since.
  int updates = 0;
  double departure = 0;
};
UncorrectedWatch Uncorrected;

}  // namespace

bool steadySurfaceUpdatesCome(bool referenceCellCounts) {
  const SurfaceMethodTraits& method = SurfaceMethodChoice;
  const int iterations = outerIterationCount();
  // With false the interval is not tested. With true, an interval of 200 in a run of 100
  // iterations gives false, since no update would ever fall due.
  if (method.afterOuterIterations)
    return !referenceCellCounts || (FSets.SurfaceMethodInterval > 0 && FSets.SurfaceMethodInterval <= iterations);
  return referenceCellCounts && method.method == SurfaceMethod::ReferenceCell && SurfaceRefCell > 0 &&
         KSets.SurfaceRefInterval > 0 && KSets.SurfaceRefInterval <= iterations;
}

namespace {

// Whether the settled rule watches this run's surface: a steady flow
// without transient sediment whose surface updates come.
bool steadySurfaceWatched(bool referenceCellCounts) {
  return !isTransient() && FSets.FlagTSC == kSedimentSteady && KSets.SurfaceUpdateFlag == kSurfaceUpdated &&
         steadySurfaceUpdatesCome(referenceCellCounts);
}

}  // namespace

// A run that is not watched gets false here and from the two predicates below, so "not moving"
// does not by itself mean settled.
bool steadySurfaceStillMoving(bool referenceCellCounts) {
  return steadySurfaceWatched(referenceCellCounts) && LastSurfaceChange > kSettledSurfaceChange;
}

bool steadySurfaceDisagrees(bool referenceCellCounts) {
  return steadySurfaceWatched(referenceCellCounts) && std::fabs(LastSurfaceDeparture) > kSurfaceAgreement;
}

bool steadySurfaceSettled(bool referenceCellCounts) {
  return steadySurfaceWatched(referenceCellCounts) && LastSurfaceChange <= kSettledSurfaceChange &&
         std::fabs(LastSurfaceDeparture) <= kSurfaceAgreement;
}

void startUncorrectedSurfaceWatch() { Uncorrected = UncorrectedWatch{}; }

bool surfaceLeftUncorrected(double largest) {
  const bool settledButOff =
      largest < kFlowConvergedBelow && !steadySurfaceStillMoving(true) && steadySurfaceDisagrees(true);
  if (!settledButOff) {
    // Only a surface that moves again ends the watch. Residuals that rise above the limit leave it
    // running, and the updates made meanwhile still count.
    if (LastSurfaceChange > kSettledSurfaceChange) Uncorrected.on = false;
    return false;
  }
  const double departure = std::fabs(LastSurfaceDeparture);
  // Begun at 0.05 m, the watch starts afresh once the departure is below 0.045 m, with that
  // smaller value as the new mark.
  if (!Uncorrected.on || departure < kUncorrectedProgressShare * Uncorrected.departure) {
    Uncorrected = UncorrectedWatch{true, NoSurfaceUpdates, departure};
    return false;
  }
  return NoSurfaceUpdates - Uncorrected.updates >= kUncorrectedUpdates;
}

bool flowAnsweredSurfaceUpdate(double largest, double atPreviousUpdate, double peakSinceUpdate, double lastChange,
                               bool transient, bool blockMode) {
  const bool largeMove = lastChange > kLargeSurfaceMove;
  // A large move whose residuals peaked at 2.0 is answered at 0.6, even if the residual at that
  // move was 0.01.
  return transient || blockMode || largest <= atPreviousUpdate || largest < kFlowConvergedBelow ||
         (largeMove && largest <= kLargeMoveAnsweredShare * peakSinceUpdate);
}

void noteResidualSinceSurfaceUpdate(double largest) {
  if (largest > ResidualPeakSinceSurfaceUpdate) ResidualPeakSinceSurfaceUpdate = largest;
}

bool residualsStalledWhileHeld(HeldSurfaceMove& hold, double largest, int iter) {
  // With a lowest of 0.5 only a value below 0.495 restarts the count, so a very slow fall still
  // counts as stalled. The initial 1e30 makes the first held call set both fields.
  if (largest < (1 - kHeldNewLowShare) * hold.lowest) {
    hold.lowest = largest;
    hold.since = iter;
    return false;
  }
  return iter - hold.since >= kStalledIterations;
}

bool settledSurfaceWaitsForFlow(HeldSurfaceMove& hold, double largest, double atPreviousUpdate,
                                double peakSinceUpdate, int iter, bool settled) {
  const bool disturbedByMoves = peakSinceUpdate * kAnsweredShareOfPeak >= atPreviousUpdate;
  if (!settled || !disturbedByMoves || largest >= kNearlyConvergedFactor * kFlowConvergedBelow) return false;
  // Set once per hold and kept even if the residuals leave the range for a while, so the wait
  // cannot be prolonged by swings around the limit.
  if (hold.settledWaitFrom < 0) hold.settledWaitFrom = iter;
  return iter - hold.settledWaitFrom < kStalledIterations;
}

void moveSurfaceOnceAnswered(double largest, HeldMove held) {
  // The settled wait is evaluated only after the flow has answered, so its count starts there and
  // not at the previous move.
  const bool moveNow = flowAnsweredSurfaceUpdate(largest, ResidualAtSurfaceUpdate, ResidualPeakSinceSurfaceUpdate,
                                                 LastSurfaceChange, isTransient(), MpiBlock > 0) &&
                       !settledSurfaceWaitsForFlow(HeldMoveState, largest, ResidualAtSurfaceUpdate,
                                                   ResidualPeakSinceSurfaceUpdate, Iter,
                                                   MpiBlock == 0 && steadySurfaceSettled(true));
  if (!moveNow && !residualsStalledWhileHeld(HeldMoveState, largest, Iter)) {
    if (held == HeldMove::Counted) NoSurfaceUpdateFailures += 1;
    return;
  }
  // The marks are reset before the surface moves, so the next peak holds only what this move stirs
  // up. The group carriages must be recorded first, because a surface update can regenerate the
  // grid.
  ResidualAtSurfaceUpdate = largest;
  ResidualPeakSinceSurfaceUpdate = 0;
  HeldMoveState = HeldSurfaceMove{};
  recordGroupCarriagesBeforeSurfaceMove();
  flowHooks().surface();
}

void startSurfaceWatch() {
  // Any ordinary residual lies below 1e30, so the first move counts as answered, and the settled
  // wait cannot hold it.
  ResidualAtSurfaceUpdate = 1e30;
  ResidualPeakSinceSurfaceUpdate = 0;
  HeldMoveState = HeldSurfaceMove{};
  LastSurfaceChange = kNoSurfaceUpdateYet;
  LastSurfaceDeparture = kNoSurfaceUpdateYet;
  LastHeldSurfaceColumns = 0;
  SurfaceEndedUncorrected = false;
  startUncorrectedSurfaceWatch();
}

// watersolve calls this in its inner loop, so several calls can share one Iter, and the stall
// count runs in outer iterations.
void updateSurfaceAtReferenceCell(double largest, HeldMove held) {
  if (SurfaceMethodChoice.method == SurfaceMethod::ReferenceCell && KSets.SurfaceUpdateFlag == kSurfaceUpdated && SurfaceRefCell > 0 &&
      GSets.SurfaceRefResidual > largest && multipleOf(Iter, KSets.SurfaceRefInterval))
    moveSurfaceOnceAnswered(largest, held);
}

}  // namespace quelm
