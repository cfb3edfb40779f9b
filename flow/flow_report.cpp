// What a flow computation tells its user: the residual lines of the log
// (their columns named once), a progress line on a terminal, and the state
// at the end (last iteration, residuals, converged or stopped by the
// iteration limit).
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "common/log.h"
#include "flow/flow.h"
#include "flow/outer_iteration.h"
#include "flow/stall.h"
#include "flow/steady_surface_schedule.h"
#include "grid/grid.h"
#include "model/flow_state.h"
#include "model/params.h"
#include "model/run_values.h"
#include "model/state.h"

namespace quelm {

namespace {

bool ColumnsNamed = false;

// The watch over the largest residual of the steady computation under way.
ResidualStall Stall;

// Progress goes to the terminal of the first process only: redirected
// output (a batch job, a test) stays as it was.
bool progressToTerminal() { return MpiRank == 0 && isatty(STDOUT_FILENO) == 1; }

// Whether the surface moved while the stall watch ran.
bool surfaceMovedInStall() { return Stall.startUpdates >= 0 && NoSurfaceUpdates != Stall.startUpdates; }

// Whether the method multiplies the level change of each update by the G 6
// relaxation (the conveyance levels, the column balances and the per-block
// methods set their levels without it).
bool relaxesLevelChange(SurfaceMethod method) {
  switch (method) {
    case SurfaceMethod::ReferenceCell:
    case SurfaceMethod::PressureCorrection:
    case SurfaceMethod::FroudeWeighted:
    case SurfaceMethod::PressureGradient:
    case SurfaceMethod::NinePoint:
    case SurfaceMethod::LevelFromPressure: return true;
    default: return false;
  }
}

// What helps a run whose residuals stalled with its surface moving: every
// update raises them and they fall back no lower, so more iterations or a
// restart from the results only repeat the cycle. A relaxation above 1
// moves each level past its own change, so the surface swings from side to
// side however long the flow settles between updates: only a smaller
// relaxation helps. Otherwise F 36 = 2, which moves every level by its own
// pressure, or smaller or fewer moves.
std::string stalledSurfaceRemedy() {
  // F 36 = 0 updates every K 1 second-value iterations, the others every F 105.
  const char* interval = SurfaceMethodChoice.method == SurfaceMethod::ReferenceCell ? "K 1 second value" : "F 105";
  char text[400];
  if (relaxesLevelChange(SurfaceMethodChoice.method) && SurfaceRefRelax > 1)
    std::snprintf(text, sizeof text,
                  "The G 6 relaxation of %g is above 1, so every update moves the levels past the change F 36 = %d "
                  "computes: more iterations, a restart from the results or fewer updates (%s) repeat the cycle; "
                  "take a relaxation of 1 or less (the default is 0.1)",
                  SurfaceRefRelax, SurfaceMethodChoice.code, interval);
  else if (SurfaceMethodChoice.method == SurfaceMethod::PressureCorrection)
    std::snprintf(text, sizeof text,
                  "More iterations or a restart from the results repeat the cycle: move the surface less at a time "
                  "(G 6 relaxation) or less often (%s)",
                  interval);
  else
    std::snprintf(text, sizeof text,
                  "More iterations or a restart from the results repeat the cycle: let the surface settle with "
                  "F 36 = 2, or move it less at a time (G 6 relaxation) or less often (%s)",
                  interval);
  return text;
}

// The level-change equations of F 36 = 4 and 7 move every column towards
// the level its top-cell pressures give it; on surveyed beds where the
// corner correction of another method leaves a column away from it, they
// converge. Said when the run used neither.
const char* correctingMethodsAdvice() {
  const SurfaceMethod m = SurfaceMethodChoice.method;
  if (m == SurfaceMethod::FroudeWeighted || m == SurfaceMethod::PressureGradient) return "";
  return ": F 36 = 4 (the Froude-weighted level-change equation) or F 36 = 7 (the pressure-gradient level-change "
         "equation) moves every column to the level its pressures give it; try one of them";
}

void logStalledSurfaceAdvice(double largest) {
  logWrite("Warning: not converged. The residuals stalled with the surface moving: at every update of F 36 = %d "
           "they rise and fall back no lower than %8.2e (reached at iteration %d); it is %8.2e. %s\n",
           SurfaceMethodChoice.code, Stall.markLevel, Stall.markIter, largest, stalledSurfaceRemedy().c_str());
}

// The first group that does not carry its discharge, and why.
void logGroupsShort(const std::vector<GroupCarriage>& carriages) {
  for (const GroupCarriage& r : carriages) {
    if (carriesItsDischarge(r)) continue;
    if (r.faces == 0)
      logWrite("Warning: not converged. The residuals are below %g but discharge group %d, given %.4f m3/s, "
               "has no faces: no water enters or leaves there\n",
               kFlowConvergedBelow, r.group, r.given);
    else if (r.strayFaces > 0)
      logWrite("Warning: not converged. The residuals are below %g but %ld of the %ld faces of discharge group %d "
               "are not boundary faces of the grid: its face list does not belong to the grid\n",
               kFlowConvergedBelow, r.strayFaces, r.faces, r.group);
    else
      logWrite("Warning: not converged. The residuals are below %g but discharge group %d carries %.4f m3/s through "
               "its faces where it is given %.4f m3/s (more than %g %% apart)\n",
               kFlowConvergedBelow, r.group, r.through, r.given, 100 * kGroupDischargeTolerance);
    return;
  }
}

}  // namespace

void beginFlowReport() {
  ColumnsNamed = false;
  Stall = ResidualStall{};
}

void watchResidualStall(int iter, double largest) {
  switch (noteResidual(Stall, iter, largest, kStallWindow, NoSurfaceUpdates)) {
    case StallChange::Stalled:
      logWrite("Warning: the residuals stalled at iteration %d: the largest residual has not fallen by a tenth "
               "since iteration %d, where it was %8.2e; it is %8.2e\n",
               iter, Stall.markIter, Stall.markLevel, largest);
      break;
    case StallChange::Falling:
      logWrite("The residuals fall again at iteration %d: largest residual %8.2e\n", iter, largest);
      break;
    case StallChange::None:
      break;
  }
}

void logResidualLine() {
  if (!ColumnsNamed) {
    logWrite("Residual columns (largest normalised residual of each equation; converged below %g): "
             "U V W pressure-correction k epsilon\n",
             kFlowConvergedBelow);
    ColumnsNamed = true;
  }
  logWrite("Iter: %d, Resid: %8.2e %8.2e %8.2e %8.2e %8.2e %8.2e\n", Iter, MaxResidual[1], MaxResidual[2],
           MaxResidual[3], MaxResidual[4], MaxResidual[5], MaxResidual[6]);
  if (progressToTerminal()) {
    int equation = 0;
    const double largest = largestOfResiduals(&equation);
    std::printf("iteration %d: largest residual %.2e\n", Iter, largest);
    std::fflush(stdout);
  }
}

FlowEnd flowEndState(bool transient, bool error, double largest, bool surfaceMoving) {
  if (error) return FlowEnd::Stopped;
  if (transient) return FlowEnd::Transient;
  if (largest >= kFlowConvergedBelow) return FlowEnd::Unconverged;
  return surfaceMoving ? FlowEnd::SurfaceMoving : FlowEnd::Converged;
}

void endFlowReport() {
  int equation = 0;
  const double largest = largestOfResiduals(&equation);
  logWrite("Flow computation ended at iteration %d. Residuals U V W pressure-correction k epsilon: "
           "%8.2e %8.2e %8.2e %8.2e %8.2e %8.2e, largest %8.2e\n",
           Iter, MaxResidual[1], MaxResidual[2], MaxResidual[3], MaxResidual[4], MaxResidual[5], MaxResidual[6],
           largest);
  // Gathered once, at the same point on every process of a chain.
  const std::vector<GroupCarriage> carriages = chainGroupCarriages();
  logGroupCarriage(carriages);
  if (SurfaceHeldBlock > 0)
    logWrite("Note: the water surface of block %d stayed at %.4f m, where F 64 = %d put it in place of the grid's "
             "surface: the surface updates (F 36 = %d) could not move it\n",
             SurfaceHeldBlock, SurfaceHeldLevel, GridAlgorithm, SurfaceMethodChoice.code);
  const bool referenceCellCounts = FlowSolverChoice != FlowSolver::Coupled;
  const bool surfaceMoving =
      steadySurfaceStillMoving(referenceCellCounts) || steadySurfaceDisagrees(referenceCellCounts);
  FlowEnd end = flowEndState(isTransient(), ErrorFlag != 0, largest, surfaceMoving);
  if (end == FlowEnd::Converged && !groupsCarryTheirDischarge(carriages)) end = FlowEnd::GroupsShort;
  const bool stalledWithSurfaceMoving = Stall.stalled && surfaceMovedInStall();
  switch (end) {
    case FlowEnd::Converged:
      logWrite("Converged: the largest residual is below %g\n", kFlowConvergedBelow);
      break;
    case FlowEnd::Unconverged:
      FlowEndedUnconverged = true;
      FlowEndedStalled |= Stall.stalled;
      if (stalledWithSurfaceMoving)
        logStalledSurfaceAdvice(largest);
      else if (Stall.stalled)
        logWrite("Warning: not converged. The residuals stalled: the largest residual has not fallen by a tenth "
                 "since iteration %d, where it was %8.2e; it is %8.2e. More iterations will not converge it: "
                 "change the solver settings for the grid's shape (docs/performance.md, \"Recommended settings\")\n",
                 Stall.markIter, Stall.markLevel, largest);
      else
        logWrite("Warning: not converged. The iteration limit (K 1: %d) was reached with the largest residual "
                 "%8.2e, above %g: raise K 1, or restart from the results (letter R)\n",
                 iterGlobalMax, largest, kFlowConvergedBelow);
      break;
    case FlowEnd::SurfaceMoving:
      FlowEndedUnconverged = true;
      FlowEndedStalled |= stalledWithSurfaceMoving;
      if (stalledWithSurfaceMoving)
        logStalledSurfaceAdvice(largest);
      else if (SurfaceEndedUncorrected)
        logWrite("Not converged: the surface stands %.3g m from the level its top-cell pressures give it, "
                 "and F 36 = %d does not correct it (see above)%s\n",
                 std::fabs(LastSurfaceDeparture), SurfaceMethodChoice.code, correctingMethodsAdvice());
      else if (LastSurfaceChange >= kNoSurfaceUpdateYet)
        logWrite("Warning: not converged. The iteration limit (K 1: %d) was reached before the first surface "
                 "update (F 36 = %d): raise K 1, or let the surface move sooner (F 105, F 224)\n",
                 iterGlobalMax, SurfaceMethodChoice.code);
      else if (steadySurfaceStillMoving(referenceCellCounts))
        logWrite("Warning: not converged. The iteration limit (K 1: %d) was reached with the flow's residuals "
                 "below %g but the water surface still moving: the last update (F 36 = %d) left a level %.3g m "
                 "from where the flow puts it, more than the %g mm of a settled surface: raise K 1, or restart "
                 "from the results (letter R)\n",
                 iterGlobalMax, kFlowConvergedBelow, SurfaceMethodChoice.code, LastSurfaceChange,
                 kSettledSurfaceChange * 1000);
      else
        logWrite("Warning: not converged. The iteration limit (K 1: %d) was reached with the flow's residuals "
                 "below %g and the surface settled, but standing %.3g m from the level the top-cell pressures give "
                 "it in %s, more than the %g m of a settled surface\n",
                 iterGlobalMax, kFlowConvergedBelow, std::fabs(LastSurfaceDeparture),
                 columnText(LastSurfaceDepartureI, LastSurfaceDepartureJ).c_str(), kSurfaceAgreement);
      break;
    case FlowEnd::GroupsShort:
      FlowEndedUnconverged = true;
      logGroupsShort(carriages);
      break;
    case FlowEnd::Transient:
      logWrite("Transient computation: %d time steps of %g s computed\n", Iter, TimeStep);
      break;
    case FlowEnd::Stopped:
      logWrite("Not converged: the flow computation stopped on an error (see above)\n");
      break;
  }
}

}  // namespace quelm
