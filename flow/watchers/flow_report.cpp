// What a flow computation tells its user: the residual lines of the log
// (their columns named once), a progress line on a terminal, and the state
// at the end (last iteration, residuals, converged or stopped by the
// iteration limit).
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "common/log.h"
#include "flow/flow.h"
#include "flow/steps/outer_iteration.h"
#include "flow/watchers/stall.h"
#include "flow/watchers/step_convergence.h"
#include "flow/drivers/steady_surface_schedule.h"
#include "flow/discretisation/vegetation.h"
#include "flow/watchers/water_account.h"
#include "grid/grid.h"
#include "model/arrays.h"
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

// Whether k and epsilon hold a stalled run: the velocities are below the
// limit and the largest residual is that of k or epsilon. In a nearly still
// flow the pressure correction may still stand above the limit, normalised
// as it is by an inflow of almost none (1e-4 m3/s through a channel 200 m
// wide and 3 m deep: 4.3e-3 after 40 000 iterations, falling), while k and
// epsilon stay where they are.
bool turbulenceHoldsTheStall() {
  for (int e = 1; e <= 3; ++e)
    if (!(MaxResidual[e] < kFlowConvergedBelow)) return false;
  const double turbulence = std::max(MaxResidual[5], MaxResidual[6]);
  return turbulence >= kFlowConvergedBelow && turbulence >= MaxResidual[4];
}

// How the pressure correction stands beside a turbulence stall, and what
// the velocities are then good for, for the message.
std::string pressureBesideTurbulence() {
  char text[160];
  if (MaxResidual[4] < kFlowConvergedBelow)
    std::snprintf(text, sizeof text, "while the velocities and the pressure converged");
  else
    std::snprintf(text, sizeof text, "while the velocities converged and the pressure correction stands at %8.2e",
                  MaxResidual[4]);
  return text;
}
std::string stillFlowVelocities() {
  return MaxResidual[4] < kFlowConvergedBelow
             ? "The velocities are usable as they are"
             : "The mass balance is not closed yet (the pressure correction is above the limit)";
}

// The largest speed of the cells (m/s).
double largestCellSpeed() {
  double fastest = 0;
  for (int c = 1; c <= NoCells; ++c) fastest = std::max(fastest, std::sqrt(U[c] * U[c] + V[c] * V[c] + W[c] * W[c]));
  return fastest;
}

// A flow this slow (m/s) has almost no turbulence to compute.
constexpr double kNearlyStillSpeed = 1e-3;

// The methods that move each surface corner to the mean of what the
// pressures of the columns around it ask for: the corner correction of
// F 36 = 0 and 2 and the level field of F 36 = 10. A column's top then
// stands at the mean of its corners, each a mean over the columns around
// it, so where the level bends sharply along a bank (the end of a
// contraction) a column stands off its own pressure by a share of that
// bend, and no number of updates takes it closer.
bool cornerMeanMethod(SurfaceMethod method) {
  return method == SurfaceMethod::ReferenceCell || method == SurfaceMethod::PressureCorrection ||
         method == SurfaceMethod::LevelFromPressure;
}

// What helps a run whose residuals stalled with its surface moving: every
// update raises them and they fall back no lower, so more iterations or a
// restart from the results only repeat the cycle. Only what was measured
// to end such a stall is advised (docs/free-surface.md): a relaxation above
// 1 moves each level past its own change, so the surface swings from side
// to side however long the flow settles between updates, and a relaxation
// of 1 or less ends it. A corner-mean method whose surface stands off its
// pressures cannot come closer (above): on a channel narrowing to 0.6 of its
// width F 36 = 2 cycled so for 6000 iterations, a smaller relaxation, fewer
// updates (F 105) and F 94 cycled as well, and F 36 = 4, 7 and 8 converged.
// No setting has been measured to end the other stalls.
std::string stalledSurfaceRemedy() {
  // F 36 = 0 updates every K 1 second-value iterations, the others every F 105.
  const char* interval = SurfaceMethodChoice.method == SurfaceMethod::ReferenceCell ? "K 1 second value" : "F 105";
  char text[500];
  if (relaxesLevelChange(SurfaceMethodChoice.method) && GSets.SurfaceRefRelax > 1)
    std::snprintf(text, sizeof text,
                  "The G 6 relaxation of %g is above 1, so every update moves the levels past the change F 36 = %d "
                  "computes: more iterations, a restart from the results or fewer updates (%s) repeat the cycle; "
                  "take a relaxation of 1 or less (the default is 0.1)",
                  GSets.SurfaceRefRelax, SurfaceMethodChoice.code, interval);
  else if (cornerMeanMethod(SurfaceMethodChoice.method) &&
           steadySurfaceDisagrees(FlowSolverChoice != FlowSolver::Coupled))
    std::snprintf(text, sizeof text,
                  "More iterations, a restart from the results, a smaller G 6 relaxation or fewer updates (%s) "
                  "leave the surface where F 36 = %d puts it, off its pressures%s",
                  interval, SurfaceMethodChoice.code, uncorrectedSurfaceRemedy().c_str());
  else
    std::snprintf(text, sizeof text,
                  "More iterations or a restart from the results repeat the cycle; no setting has been measured to "
                  "end it (docs/free-surface.md)");
  return text;
}

// Why the flow's residuals came below the limit and the run went on, for
// the stall line: where the lows were, and which tests of the surface held.
std::string stalledSurfaceHold() {
  char text[700];
  if (!(Stall.markLevel < kFlowConvergedBelow)) {
    std::snprintf(text, sizeof text, "The flow's residuals did not come below %g between the updates. ",
                  kFlowConvergedBelow);
    return text;
  }
  const std::string hold = surfaceHoldText(FlowSolverChoice != FlowSolver::Coupled);
  if (hold.empty()) return "";
  std::snprintf(text, sizeof text, "The flow's residuals came below %g, but the run went on as %s. ",
                kFlowConvergedBelow, hold.c_str());
  return text;
}

void logStalledSurfaceAdvice(double largest) {
  logWrite("Warning: not converged. The residuals stalled with the surface moving: at every update of F 36 = %d "
           "they rise and fall back no lower than %8.2e (reached at iteration %d); it is %8.2e. %s%s\n",
           SurfaceMethodChoice.code, Stall.markLevel, Stall.markIter, largest, stalledSurfaceHold().c_str(),
           stalledSurfaceRemedy().c_str());
}

// The tests of the settled surface that held the run, noted once each per
// flow computation.
struct SurfaceHoldNotes {
  bool noUpdate = false, moving = false, disagreeing = false;
};
SurfaceHoldNotes HoldNotes;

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

// The methods measured to converge where a settled surface stood off its
// pressures and its method did not correct it (flow/flow.h). The
// corner-mean methods leave a column off its pressure where the level bends
// sharply (above); the level-change equations of F 36 = 4, 7 and 8 move
// every column to the level its pressures give it. F 36 = 9 levels
// Strickler's conveyance rather than the flow's pressures; F 36 = 2, 4 and
// 7 converge where it ended so.
std::string uncorrectedSurfaceRemedy() {
  const SurfaceMethod m = SurfaceMethodChoice.method;
  if (cornerMeanMethod(m))
    return ": F 36 = 4, 7 or 8 (the level-change equations) moves every column to the level its own pressures give "
           "it; try one of them (docs/free-surface.md)";
  if (m == SurfaceMethod::Conveyance)
    return ": F 36 = 2 moves every level by its own pressure, and F 36 = 4 or 7 every column; try one of them "
           "(docs/free-surface.md)";
  return "";
}

void beginFlowReport() {
  ColumnsNamed = false;
  Stall = ResidualStall{};
  HoldNotes = SurfaceHoldNotes{};
}

std::string surfaceHoldText(bool referenceCellCounts) {
  std::string text;
  char part[400];
  if (steadySurfaceStillMoving(referenceCellCounts)) {
    if (LastSurfaceChange >= kNoSurfaceUpdateYet)
      std::snprintf(part, sizeof part, "the surface has not been updated yet in this flow computation (F 36 = %d)",
                    SurfaceMethodChoice.code);
    else if (LastSurfaceChangeIsSawtooth)
      std::snprintf(part, sizeof part,
                    "the surface of F 36 = %d stands in a sawtooth from grid line to grid line, %.3g mm at %s, "
                    "which a settled surface does not keep",
                    SurfaceMethodChoice.code, LastSurfaceChange * 1000,
                    cornerText(LastSurfaceChangeI, LastSurfaceChangeJ).c_str());
    else
      std::snprintf(part, sizeof part,
                    "the surface still moves: its last update (F 36 = %d) moved the level of %s by %.3g mm, more "
                    "than the %g mm of a settled surface",
                    SurfaceMethodChoice.code, cornerText(LastSurfaceChangeI, LastSurfaceChangeJ).c_str(),
                    LastSurfaceChange * 1000, kSettledSurfaceChange * 1000);
    text = part;
  }
  if (steadySurfaceDisagrees(referenceCellCounts) && LastSurfaceDeparture < kNoSurfaceUpdateYet) {
    std::snprintf(part, sizeof part,
                  "the surface stands %.3g m from the level its top-cell pressures give it in %s, more than the %g m "
                  "of a settled surface",
                  std::fabs(LastSurfaceDeparture), columnText(LastSurfaceDepartureI, LastSurfaceDepartureJ).c_str(),
                  kSurfaceAgreement);
    text += (text.empty() ? "" : ", and ") + std::string(part);
  }
  return text;
}

namespace {

// After a converged steady run: the columns its surface method held by a
// rule of its own, and how far their pressures stand from that surface.
void noteHeldSurfaceColumns() {
  if (LastHeldSurfaceColumns <= 0 || isTransient()) return;
  const double ks = std::max(Roughness, 1e-5);
  logWrite("Note: F 36 = %d held %d of the %d water columns supercritical at the depth the water from upstream "
           "gives them (on a steep bed the normal depth of the Strickler law with M = 26 / ks^(1/6) = %.4g from the "
           "bed roughness ks = %.4g m), not at the level their pressures give; the surface must agree with its "
           "top-cell pressures on the other %d. The pressures under the held columns would put their surface up to "
           "%.3g m from it (%s): the flow's own wall friction carries the discharge at another depth there\n",
           SurfaceMethodChoice.code, LastHeldSurfaceColumns, LastSurfaceColumns, 26 / std::pow(ks, 1.0 / 6), ks,
           LastSurfaceColumns - LastHeldSurfaceColumns,
           std::fabs(LastHeldSurfaceDeparture),
           columnText(LastHeldSurfaceDepartureI, LastHeldSurfaceDepartureJ).c_str());
}

}  // namespace

void noteSurfaceHoldsRun(int iter, double largest) {
  if (!(largest < kFlowConvergedBelow) || isTransient() || MpiBlock > 0) return;
  const bool noUpdate = steadySurfaceStillMoving(true) && LastSurfaceChange >= kNoSurfaceUpdateYet;
  const bool moving = steadySurfaceStillMoving(true) && !noUpdate;
  const bool disagreeing = steadySurfaceDisagrees(true) && LastSurfaceDeparture < kNoSurfaceUpdateYet;
  const bool news = (noUpdate && !HoldNotes.noUpdate) || (moving && !HoldNotes.moving) ||
                    (disagreeing && !HoldNotes.disagreeing);
  HoldNotes.noUpdate |= noUpdate;
  HoldNotes.moving |= moving;
  HoldNotes.disagreeing |= disagreeing;
  if (!news) return;
  logWrite("The flow's residuals are below %g at iteration %d, but the run goes on: %s\n", kFlowConvergedBelow, iter,
           surfaceHoldText(true).c_str());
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
             SurfaceHeldBlock, SurfaceHeldLevel, FSets.GridAlgorithm, SurfaceMethodChoice.code);
  const bool referenceCellCounts = FlowSolverChoice != FlowSolver::Coupled;
  const bool surfaceMoving =
      steadySurfaceStillMoving(referenceCellCounts) || steadySurfaceDisagrees(referenceCellCounts);
  FlowEnd end = flowEndState(isTransient(), ErrorFlag != 0, largest, surfaceMoving);
  if (end == FlowEnd::Converged && !groupsCarryTheirDischarge(carriages)) end = FlowEnd::GroupsShort;
  const bool stalledWithSurfaceMoving = Stall.stalled && surfaceMovedInStall();
  switch (end) {
    case FlowEnd::Converged:
      logWrite("Converged: the largest residual is below %g\n", kFlowConvergedBelow);
      noteHeldSurfaceColumns();
      break;
    case FlowEnd::Unconverged:
      FlowEndedUnconverged = true;
      FlowEndedStalled |= Stall.stalled;
      if (stalledWithSurfaceMoving)
        logStalledSurfaceAdvice(largest);
      else if (Stall.stalled && FSets.VegetationOption == VegDragExplicit)
        logWrite("Warning: not converged. The residuals stalled: the largest residual has not fallen by a tenth "
                 "since iteration %d, where it was %8.2e; it is %8.2e. The explicit vegetation drag (F 115 = 2) "
                 "holds it: a drag that outweighs the flow's own coefficients overshoots from one iteration to the "
                 "next. F 115 = 1 puts the same drag into the centre coefficient, where it converges\n",
                 Stall.markIter, Stall.markLevel, largest);
      else if (Stall.stalled && turbulenceHoldsTheStall() && largestCellSpeed() < kNearlyStillSpeed)
        logWrite("Warning: not converged. The residuals of k and epsilon stalled at %8.2e %s (U V W "
                 "pressure-correction %8.2e %8.2e %8.2e %8.2e): the flow is nearly still (largest speed %.2e m/s), "
                 "its turbulence is near zero, and k and epsilon change by round-off against residuals normalised "
                 "by an inflow of almost none; the solver settings are not the cause. %s; a constant eddy viscosity "
                 "(F 24 4 with F 34) converges such a flow\n",
                 largest, pressureBesideTurbulence().c_str(), MaxResidual[1], MaxResidual[2], MaxResidual[3],
                 MaxResidual[4], largestCellSpeed(), stillFlowVelocities().c_str());
      else if (Stall.stalled)
        logWrite("Warning: not converged. The residuals stalled: the largest residual has not fallen by a tenth "
                 "since iteration %d, where it was %8.2e; it is %8.2e. More iterations will not converge it: "
                 "change the solver settings for the grid's shape (docs/performance.md, \"Recommended settings\")\n",
                 Stall.markIter, Stall.markLevel, largest);
      else
        logWrite("Warning: not converged. The iteration limit (K 1: %d) was reached with the largest residual "
                 "%8.2e, above %g: raise K 1, or restart from the results (letter R)\n",
                 KSets.iterGlobalMax, largest, kFlowConvergedBelow);
      break;
    case FlowEnd::SurfaceMoving:
      FlowEndedUnconverged = true;
      FlowEndedStalled |= stalledWithSurfaceMoving;
      if (stalledWithSurfaceMoving)
        logStalledSurfaceAdvice(largest);
      else if (SurfaceEndedUncorrected)
        logWrite("Not converged: the surface stands %.3g m from the level its top-cell pressures give it, "
                 "and F 36 = %d does not correct it (see above)%s\n",
                 std::fabs(LastSurfaceDeparture), SurfaceMethodChoice.code, uncorrectedSurfaceRemedy().c_str());
      else if (LastSurfaceChange >= kNoSurfaceUpdateYet)
        logWrite("Warning: not converged. The iteration limit (K 1: %d) was reached before the first surface "
                 "update (F 36 = %d): raise K 1, or let the surface move sooner (F 105, F 224)\n",
                 KSets.iterGlobalMax, SurfaceMethodChoice.code);
      else if (steadySurfaceStillMoving(referenceCellCounts) && LastSurfaceChangeIsSawtooth)
        logWrite("Warning: not converged. The iteration limit (K 1: %d) was reached with the flow's residuals "
                 "below %g but the water surface of F 36 = %d standing in a sawtooth from grid line to grid line, "
                 "%.3g m at %s: its levels alternate above and below their neighbours' mean, which no river's "
                 "surface does (F 36 = 2 takes the surface from the pressures without it)\n",
                 KSets.iterGlobalMax, kFlowConvergedBelow, SurfaceMethodChoice.code, LastSurfaceChange,
                 cornerText(LastSurfaceChangeI, LastSurfaceChangeJ).c_str());
      else if (steadySurfaceStillMoving(referenceCellCounts))
        logWrite("Warning: not converged. The iteration limit (K 1: %d) was reached with the flow's residuals "
                 "below %g but the water surface still moving: the last update (F 36 = %d) left a level %.3g m "
                 "from where the flow puts it, more than the %g mm of a settled surface: raise K 1, or restart "
                 "from the results (letter R)\n",
                 KSets.iterGlobalMax, kFlowConvergedBelow, SurfaceMethodChoice.code, LastSurfaceChange,
                 kSettledSurfaceChange * 1000);
      else
        logWrite("Warning: not converged. The iteration limit (K 1: %d) was reached with the flow's residuals "
                 "below %g and the surface settled, but standing %.3g m from the level the top-cell pressures give "
                 "it in %s, more than the %g m of a settled surface\n",
                 KSets.iterGlobalMax, kFlowConvergedBelow, std::fabs(LastSurfaceDeparture),
                 columnText(LastSurfaceDepartureI, LastSurfaceDepartureJ).c_str(), kSurfaceAgreement);
      break;
    case FlowEnd::GroupsShort:
      FlowEndedUnconverged = true;
      logGroupsShort(carriages);
      break;
    case FlowEnd::Transient:
      logWrite("Transient computation: %d time steps of %g s computed\n", Iter, TimeStep);
      reportUnconvergedSteps(Iter);
      logWaterAccountAtEnd();
      break;
    case FlowEnd::Stopped:
      FlowEndedStopped = true;
      if (PressureDebugDump == kPressureDebugStop)
        logWrite("Not converged: the flow computation was stopped for debug information (F 183, see above)\n");
      else
        logWrite("Not converged: the flow computation stopped on an error (see above)\n");
      break;
  }
}

}  // namespace quelm
