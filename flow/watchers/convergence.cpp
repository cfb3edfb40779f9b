// The iteration monitor of the flow solvers: monitor lines and the residual
// log after each inner iteration, and the decision to go on, stop as
// converged, flush a solution that runs away, or stop on divergence, on lost
// continuity or for debugging.
#include <mpi.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>

#include "common/constants.h"
#include "common/log.h"
#include "common/mpi_chain.h"
#include "common/scoped.h"
#include "flow/flow.h"
#include "flow/watchers/grid_shape.h"
#include "flow/watchers/transient_surface_check.h"
#include "flow/steps/outer_iteration.h"
#include "flow/drivers/steady_surface_schedule.h"
#include "grid/grid.h"
#include "io/io.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/flow_state.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/run_values.h"
#include "model/state.h"
#include "results/result_dispatch.h"

namespace quelm {

namespace {

// F 301's default.
constexpr double kDefaultDivergenceLimit = 1e10;

// DefMaxCell as an index: a cell of the grid, else 0 (element 0 holds no cell).
int defectCell() { return isCell(DefMaxCell) ? DefMaxCell : 0; }

// The cell a divergence report names, and the words that say why: the cell
// of the largest mass defect; where the iteration measured none (a
// divergence before the continuity was measured), the first cell whose
// velocity or pressure is no number, else the cell of the fastest flow.
struct BlamedCell {
  int cell = 0;
  const char* why = "";
};

BlamedCell blamedCell() {
  if (const int c = defectCell(); c > 0) return {c, "the largest mass defect is in"};
  const auto value = [](const Vec1<double>& a, int c) {
    return a.allocated() && static_cast<std::size_t>(c) < a.size() ? a[c] : 0.0;
  };
  for (int c = 1; c <= NoCells; ++c)
    if (!std::isfinite(value(U, c)) || !std::isfinite(value(V, c)) || !std::isfinite(value(W, c)) ||
        !std::isfinite(value(Pres, c)))
      return {c,
              "no mass defect was measured in that iteration; the first cell whose velocity or pressure is no number "
              "is"};
  int fastest = 0;
  double most = -1;
  for (int c = 1; c <= NoCells; ++c) {
    const double speed = std::hypot(value(U, c), value(V, c), value(W, c));
    if (speed > most) most = speed, fastest = c;
  }
  return {fastest, "no mass defect was measured in that iteration; the fastest flow is in"};
}

// The residuals once more in the divergence report, without the column
// names or a progress line.
void logIterLine() {
  logWrite("Iter: %d, Resid: %8.2le %8.2le %8.2le %8.2le %8.2le %8.2le\n", Iter, MaxResidual[1], MaxResidual[2],
           MaxResidual[3], MaxResidual[4], MaxResidual[5], MaxResidual[6]);
}

void logContLine() {
  const int c = defectCell();
  logWrite("Cont: %14.8e, DefMax: %4.8e, U,V,W(%d): %14.8e %14.8e %14.8e\n", ContDefect, DefMax, DefMaxCell, U[c],
           V[c], W[c]);
}

// The groups in order, from group `from` on only while the discharge is
// above 0.
void logGroupDischarges(int from) {
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    if (g >= from && !(GroupDischarge[g] > 0)) break;
    logWrite("Water discharge (l/s), group %d: %lf\n", g, GroupDischarge[g]);
  }
}

// Whether the water surface has been moving in this run: a surface that
// moves is the first suspect of a divergence.
bool surfaceMoving() {
  if (KSets.SurfaceUpdateFlag != kSurfaceUpdated) return false;
  return NoSurfaceUpdates > 0 || SurfaceMethodChoice.perBlock ||
         SurfaceMethodChoice.method == SurfaceMethod::UnstructuredPoints;
}

const char* equationName(int equation) {
  static const char* const names[] = {"", "U", "V", "W", "pressure-correction", "k", "epsilon"};
  return equation >= 1 && equation <= 6 ? names[equation] : "?";
}

// The equation the divergence is blamed on: the first whose residual is no
// number, else the one with the largest residual.
int divergedEquation() {
  for (int e = 1; e <= 6; ++e)
    if (std::isnan(MaxResidual[e])) return e;
  int worst = 0;
  largestOfResiduals(&worst);
  return worst >= 1 ? worst : 1;
}

// A divergence limit the control file set below the default stops a flow
// whose residuals are only large at its start: the reason names it.
std::string lowDivergenceLimitText() {
  if (!(FSets.DivergenceLimit < kDefaultDivergenceLimit)) return {};
  char text[300];
  std::snprintf(text, sizeof text,
                "The divergence limit is F 301 %g, below its default of %g: the normalised residuals of a flow's "
                "first iterations lie far above 1, and any residual above the limit stops the run as diverged.\n",
                FSets.DivergenceLimit, kDefaultDivergenceLimit);
  return text;
}

// F 171 4 leaves the momentum velocities uncorrected and relaxes only the
// pressure its pressure equation gives: with a large pressure relaxation
// that pressure takes most of the velocities' continuity defect at every
// inner iteration, and the reason names the factor to lower. A channel
// converged with 0.3 under velocity relaxations of 0.5 to 0.9, and
// diverged with 0.5 under 0.8 and 0.9.
std::string pseudoMomentumRelaxationText() {
  if (FSets.CouplingOption != kCouplingPseudoMomentum || !(RelaxPres > 0.3 + 1e-9)) return {};
  char text[300];
  std::snprintf(text, sizeof text,
                "F 171 4 corrects no velocities: the pressure of its pressure equation takes the pressure relaxation "
                "of K 3 (its fourth value), %g here; lower it to 0.3 (K 3 0.7 0.7 0.7 0.3 0.7 0.7, for example).\n",
                RelaxPres);
  return text;
}

// The divergence in a few lines for the run's last message: where it
// happened and what usually helps.
std::string divergenceReason(const BlamedCell& blamed, const std::string& plan) {
  const int e = divergedEquation();
  const int cell = blamed.cell;
  char text[1300];
  std::snprintf(text, sizeof text,
                "Error: the flow solution diverged at outer iteration %d: the largest residual, %.3g, is that of the "
                "%s equation; %s cell %d (%s).\n"
                "Try lower relaxation factors (K 3, for example K 3 0.5 0.5 0.5 0.8 0.5 0.5)%s, and check the data "
                "sets changed last, the discharges (F 237%s) and the roughness (W 1)%s%s.\n",
                Iter, MaxResidual[e], equationName(e), blamed.why, cell, cellColumnText(cell).c_str(),
                GSets.NoInitFlowValues == 0 ? ", a start from rest (G 18 0 0 0 0 k eps)" : "",
                TimeiPresent != 0 && isTransient() ? " and those of the time series timei, in m3/s" : "",
                plan.empty() ? "" : "; the plan view ", plan.empty() ? "" : (plan + " shows where").c_str());
  return text + pseudoMomentumRelaxationText() +
         coupledSolverDivergenceNote(FlowSolverChoice == FlowSolver::Coupled, KSets.Relax[4]) + lowDivergenceLimitText();
}

// Why the debug stop of F 183 ended the flow computation: the value given,
// or 1 turned into the stop by the first dumped cell.
std::string debugStopReason(int given, int iteration) {
  char text[600];
  if (given == kPressureDebugStop)
    std::snprintf(text, sizeof text,
                  "Stopped for debug information at outer iteration %d: F 183 = 99 stops the flow computation at its "
                  "first convergence check, after the pressure-correction dump (F 183 1 stops after the first dumped "
                  "cell; 3 to 98 dump and go on; 0 computes without the dump)\n",
                  iteration);
  else
    std::snprintf(text, sizeof text,
                  "Stopped for debug information at outer iteration %d: F 183 = %d stops the flow computation after "
                  "the pressure-correction dump of its first cell (above)\n",
                  iteration, given);
  return text;
}

}  // namespace

void appendResidualFileLine() {
  if (FSets.ResidualFileFlag != kFlowSwitchOn) return;
  appendToFileOrStop("vexlin", "%d %lf %lf %lf %lf %lf %lf\n", Iter, MaxResidual[1], MaxResidual[2], MaxResidual[3],
               MaxResidual[4], MaxResidual[5], MaxResidual[6]);
}

namespace {

void logMonitorValue() {
  switch (PSets.MonitorType) {
    case kMonitorAmount: {
      if (FSets.NoComponents <= 1) return;
      double amount = 0;
      for (int c = FirstCell; c <= LastCell; ++c) amount += Ccomp[1][c] * Cvol[c];
      logWrite("Amount: %e\n", amount);
      return;
    }
    case kMonitorSurfaceConc: {
      if (FSets.NoComponents <= 0) return;
      double mass = 0, volume = 0;
      for (int c = FirstCell; c <= LastCell; ++c) {
        if (Ccellt[c] != 0) continue;
        mass += Ccomp[0][c] * Cvol[c];
        volume += Cvol[c];
      }
      logWrite("Average surface conc.: %e\n", volume > 0 ? mass / volume : 0.0);
      return;
    }
    case kMonitorTopVelocity: {
      double su = 0, sv = 0;
      int count = 0;
      for (int c = FirstCell; c <= LastCell; ++c) {
        if (Ccellt[c] != 0) continue;
        su += U[c];
        sv += V[c];
        ++count;
      }
      const double mu = count > 0 ? su / count : 0, mv = count > 0 ? sv / count : 0;
      logWrite("Average top velocity: %e\n", std::sqrt(mu * mu + mv * mv));
      return;
    }
    case kMonitorCounts:
      logWrite("Number of cells: %d, surfaces: %d, points: %d\n", NoCells, NoSurface, NoPoints);
      return;
    default:
      return;
  }
}

void writeMonitorLines(int innerIter) {
  logResidualLine();
  const bool debug = FSets.DebugLetter == 'D';
  if (debug) logContLine();
  if (debug && isTransient() && NoTimeiSteps > 0) {
    logWrite("Time: %lf seconds\n", Time);
    logGroupDischarges(3);
  }
  if (debug) logWrite("NoCells = %d, NoSurfaces = %d, NoPoints = %d, InnerIter = %d\n", NoCells, NoSurface, NoPoints,
                      innerIter);
  if (FSets.DebugLetter == 'P')
    for (int i = kTimeInnerIteration; i <= 32; ++i)
      logWrite("OpenMP %d = %.16g, %16lf\n", i, OmpTimes[i] - OmpTimes[kTimeStart], OmpTimes[i] - OmpTimes[i - 1]);
  logMonitorValue();
}

// Sets a runaway solution back and makes the next iterations more careful:
// first the pressure is zeroed, then the flux scheme is switched, then the
// relaxation factors are halved. The values of the start of the time step
// exist only in transient runs; a steady run keeps its values.
void flushSolution(int innerIter, double largest) {
  ++FlushCount;
  logWrite("Solution flushed at Iter=%d, InnerIter=%d, Residual=%lf, relax = %lf\n", Iter, innerIter, largest,
           RelaxPres);
  struct Pair {
    Vec1<double>* value;
    Vec1<double>* old;
  };
  const Pair pairs[] = {{&Pres, &Pres_old}, {&U, &U_old}, {&V, &V_old},
                        {&W, &W_old},       {&Ck, &Ck_old}, {&Ceps, &Ceps_old}};
  for (const Pair& p : pairs) {
    if (!p.old->allocated()) continue;
    for (int c = FirstCell; c <= LastCell; ++c) (*p.value)[c] = (*p.old)[c];
  }
  if (FlushCount == 1) {
    for (int c = FirstCell; c <= LastCell; ++c) Pres[c] = 0;
  } else if (FlushCount == 2) {
    FluxScheme = FluxScheme != kFluxStandard ? kFluxStandard : kFluxHalfWeightsLimited;
  } else {
    RelaxPres *= 0.5;
    RelaxVel *= 0.5;
    RelaxK *= 0.5;
    RelaxEps *= 0.5;
    InvRelaxVel *= 2;
  }
}

void setStatusText(const char* text) {
  std::snprintf(StatusText, sizeof StatusText, "%s", text);
  updateStatus();
}

// Ends a steady run whose settled surface stays away from its pressures.
int endUncorrectedSurface() {
  logWrite("Warning: not converged. The flow has converged and the surface no longer moves (its last update moved "
           "no level by more than %g mm), but it stands %.3g m from the level the top-cell pressures give it in "
           "%s, more than the %g m of a settled surface, and %d updates of F 36 = %d have not brought "
           "it a tenth closer: the method does not correct that part of the surface%s\n",
           kSettledSurfaceChange * 1000, std::fabs(LastSurfaceDeparture),
           columnText(LastSurfaceDepartureI, LastSurfaceDepartureJ).c_str(),
           kSurfaceAgreement, kUncorrectedUpdates, SurfaceMethodChoice.code, uncorrectedSurfaceRemedy().c_str());
  setStatusText("Surface not corrected  ");
  WaterFlowFlag = 0;
  FlowEndedUnconverged = true;
  SurfaceEndedUncorrected = true;
  return 1;
}

}  // namespace

bool blockModeAtRoundOff(double largest) {
  if (MpiBlock == 0 || isTransient()) return false;
  // A residual that is no number, or a steady surface still moving, counts
  // as far from round-off.
  const bool surfaceUnsettled = steadySurfaceStillMoving(true) || steadySurfaceDisagrees(true);
  double chainLargest = std::isnan(largest) || surfaceUnsettled ? 1e300 : largest;
  if (NoProcesses > 1 && !mpiFinished())
    MPI_Allreduce(MPI_IN_PLACE, &chainLargest, 1, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
  return chainLargest < kBlockRoundOffResidual;
}

int checkConvergence(int innerIter) {
  // The largest residual and its equation; a residual that is not a number
  // makes the largest one not a number.
  LargestResidualPrev = LargestResidual;
  double largest = 0;
  int equation = 0;
  bool notANumber = false;
  for (int i = 1; i <= 6; ++i) {
    if (MaxResidual[i] < 1e-90) MaxResidual[i] = 0;
    if (std::isnan(MaxResidual[i])) {
      if (!notANumber) {
        notANumber = true;
        largest = MaxResidual[i];
        equation = i;
      }
      continue;
    }
    if (!notANumber && MaxResidual[i] > largest) {
      largest = MaxResidual[i];
      equation = i;
    }
  }
  LargestResidual = largest;
  if (!isTransient()) noteResidualSinceSurfaceUpdate(largest);
  if (!isTransient() && innerIter == FSets.InnerIterMax) watchResidualStall(Iter, largest);

  const bool lastOfTimeStep = isTransient() && largest < FSets.TransientConvergence && MpiBlock == 0;
  // The residual file takes every outer iteration, the log the report ones.
  if (innerIter == FSets.InnerIterMax || lastOfTimeStep) {
    appendResidualFileLine();
    if (QuietFlag == 0) writeMonitorLines(innerIter);
  }

  std::snprintf(StatusText, sizeof StatusText, "%d ResMax: %8.2e for eq: %d", Iter, largest, equation);
  updateStatus();

  if (largest < kFlowConvergedBelow && (!isTransient() || FSets.ConvergeTransientFlag == kFlowSwitchOn) && MpiBlock == 0 &&
      !steadySurfaceStillMoving(true) && !steadySurfaceDisagrees(true) && groupsCarryTheirDischarge()) {
    logWrite("Solution converged\n");
    setStatusText("Solution converged  ");
    WaterFlowFlag = 0;
    std::snprintf(WrittenFromText, sizeof WrittenFromText, "Written from watersolver due to convergence");
    writeResults();
    return 1;
  }

  if (innerIter == FSets.InnerIterMax) noteSurfaceHoldsRun(Iter, largest);
  if (MpiBlock == 0 && innerIter == FSets.InnerIterMax && surfaceLeftUncorrected(largest)) return endUncorrectedSurface();

  if (FSets.MaxFlush > 0 && largest > 5e8 && largest > LargestResidualPrev && FlushCount < FSets.MaxFlush) {
    flushSolution(innerIter, largest);
  } else if (largest > FSets.DivergenceLimit || notANumber) {
    logWrite("Solution diverged after %d inner and %d outer iterations\n", innerIter, Iter);
    logWrite("Max residual is %le\n", largest);
    setStatusText("Solution diverged  ");
    ErrorFlag = 1;
    WaterFlowFlag = 0;
    reportDivergence();
    endFlowAfterError(FlowStopReason);
    return 1;
  }

  if (std::fabs(ContDefect) > 1e-6 * ResidualNorm[4] && !SurfaceMethodChoice.freeSurface &&
      !continuityErrorIgnored()) {
    logWrite("Error in continuity, WaterSolve. Defect = %lf l/s\n", ContDefect);
    setStatusText("Error in continuity  ");
    WaterFlowFlag = 0;
    ErrorFlag = 1;
    char reason[300];
    std::snprintf(reason, sizeof reason,
                  "Error in continuity at outer iteration %d: a mass defect of %g l/s, the largest in cell %d (%s).\n",
                  Iter, ContDefect, defectCell(), cellColumnText(defectCell()).c_str());
    FlowStopReason = std::string(reason) + groupBalanceText();
    endFlowAfterError(FlowStopReason);
    return 1;
  }

  if (PressureDebugDump == kPressureDebugStop) {
    setStatusText("Stopped for debug info    ");
    // A stop the control file asked for, not an error: the reason goes into
    // the log and the run's end, which would otherwise point at an error
    // report that was never written.
    FlowStopReason = debugStopReason(FSets.F183Int1, Iter);
    logWrite("%s", FlowStopReason.c_str());
    writeResults();
    WaterFlowFlag = 0;
    ErrorFlag = 1;
    return 1;
  }
  return 0;
}

void reportDivergence() {
  const BlamedCell blamed = blamedCell();
  const int c = blamed.cell;
  logIterLine();
  logContLine();
  if (Bkooi.allocated() && Cbed.allocated()) {
    // A residual that is not a number has no cell of its own: the line keeps
    // its form with the grid indexes 0.
    std::string where = cellColumnText(c, "cell");
    if (where.rfind("an unknown", 0) == 0) where = columnText(0, 0, "cell");
    logWrite("Largest residual is in %s\n", where.c_str());
  }
  if (surfaceMoving())
    logWrite("The flow diverged with the free surface moved by F 36 = %d (%d surface updates); the largest "
             "residual is in cell %d, %s\n",
             SurfaceMethodChoice.code, NoSurfaceUpdates, c, cellColumnText(c).c_str());
  if (surfaceMoving() && SurfaceMethodChoice.method == SurfaceMethod::BlockPiezometric && isTransient()) {
    char remedy[200];
    if (blockLevelsStartedStill())
      std::snprintf(remedy, sizeof remedy,
                    "this run started from still water into a flowing reach, which no step was found to carry; "
                    "start it from the converged flow under the fixed surface (letter R)");
    else
      std::snprintf(remedy, sizeof remedy, "a shorter step (%g s now), or fewer, thicker layers", TimeStep);
    logWrite("Under F 36 = 11 the flow sets each top cell's pressure from the cell below it, which limits the time "
             "step below the surface's bound in columns of thin layers: %s\n",
             remedy);
  }
  // The plan view of the diverged field is the next numbered plan file.
  const std::string plan = nextPlanViewFile();
  FlowStopReason = divergenceReason(blamed, plan);
  if (!plan.empty()) logWrite("Please look at the %s file to find out where the problem is\n\n", plan.c_str());
  if (isTransient()) {
    logWrite("Time: %lf seconds\n", Time);
    logGroupDischarges(1);
  }
  logWrite("Debugging information: Cell height: %lf meters\n", 2 * Ckdist[c]);
  logWrite("Horizontal cell distances: %lf %lf meters\n", 2 * Cidist[c], 2 * Cjdist[c]);
  logWrite("Roughness %lf meters, Neighbour cells (wsentb): %d %d %d %d %d %d\n", Croughness[c], Ccellw[c], Ccells[c],
           Ccelle[c], Ccelln[c], Ccellt[c], Ccellb[c]);
  logWrite("Neighbour areas (wsen): %lf %lf %lf %lf\n", Fareas[Csurfw[c]], Fareas[Csurfs[c]], Fareas[Csurfe[c]],
           Fareas[Csurfn[c]]);
  const int bed = Csurfb[c];
  logWrite("Bed surface vector components: %lf %lf %lf\n", FvecX[bed], FvecY[bed], FvecZ[bed]);
  logWrite("Bed area components: %lf %lf %lf\n", Fareax[bed], Fareay[bed], Fareaz[bed]);

  // The diverged field shows where the solution went wrong, but it must not
  // take the place of the restart file the run started from.
  ScopedValue<bool> divergedField(WritingDivergedField, true);
  if (debugDumpOn()) {
    DebugDumpFlag = 2;
    writeUnstruc();
    writeResults();
  }

  // Plot variables of the plan view that shows where the solution went wrong.
  if (NoOutputVariables == 0) {
    const char letters[] = "yvmpsuwiz";
    for (int n = 0; n < 9; ++n) OutputVariable[n] = OutputVariableRec{0, 0, letters[n]};
    NoOutputVariables = 9;
  }
  if (FSets.ResFieldFlag == kResidualFieldsKept && NoOutputVariables <= 294) {
    OutputVariable[NoOutputVariables++] = OutputVariableRec{1, 0, 'R'};
    OutputVariable[NoOutputVariables++] = OutputVariableRec{1, 0, 'K'};
  }
  OutputOption = 91;
  LastBedresFileName[0] = '\0';
  writeResults();
  // A numbered plan view is named once its write has given it its number.
  if (const std::string written = writtenPlanViewFile(); plan.empty() && !written.empty()) {
    FlowStopReason = divergenceReason(blamed, written);
    logWrite("Please look at the %s file to find out where the problem is\n\n", written.c_str());
  }
  if (writeFileAsked(kWriteResultFile))
    logWrite("The flow field of the diverged solution is in the file '%s'; the restart file is kept\n",
             LastResultFileName);
  if (LastBedresFileName[0])
    logWrite("The bed of the diverged solution is in the file '%s'; the bed restart file is kept\n",
             LastBedresFileName);
}

}  // namespace quelm
