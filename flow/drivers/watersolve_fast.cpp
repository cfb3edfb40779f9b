// The fast flow solver: the outer and inner iterations of the flow solver
// with U, V, W, k and epsilon assembled and solved as one coupled system
// before the pressure correction, its own monitor lines in the process log
// and its own stops (converged, diverged, continuity lost).
//
// In a chain of processes every process must make the same exchanges in the
// same order (the continuity source exchanges interface fluxes in every
// inner iteration), so the stop decisions are taken on values combined over
// the chain: the largest residual of all processes and whether any process
// lost continuity. All processes then stop, or go on, together.
#include <mpi.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "common/constants.h"
#include "common/log.h"
#include "common/mpi_chain.h"
#include "flow/discretisation/boundary.h"
#include "flow/discretisation/discretisation.h"
#include "flow/flow.h"
#include "flow/hooks.h"
#include "flow/steps/outer_iteration.h"
#include "flow/drivers/steady_surface_schedule.h"
#include "flow/steps/steps.h"
#include "flow/discretisation/surface_storage.h"
#include "flow/watchers/step_convergence.h"
#include "flow/watchers/transient_surface_check.h"
#include "flow/watchers/water_account.h"
#include "flow/drivers/watersolve.h"
#include "grid/grid.h"
#include "io/io.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/flow_state.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "results/result_dispatch.h"
#include "solver/solver.h"
#include "io/timeo.h"

namespace quelm {

namespace {

int numberOfOuterIterations() {
  if (FSets.NoFlowLevels > 0) return 300;
  if (transientSediment()) return 1;
  return KSets.iterGlobalMax;
}

void startUp() {
  flowHooks().refuseSurfaceMethodOutsideItsSituation();
  metric();
  if (roughnessOptionOn() && NoBedCells == 0) updateGridIndexes();
  setResidualNorms();
  setComputationRange();
  if (FlowFieldReady == 0) computeFluxes(FirstSurface, LastSurface);
  FlowFieldReady = 1;
  startSurfaceWatch();
  if (FSets.FlagTSC == kSedimentSteady && SurfaceMethodChoice.cornerLevels && NoBedCells == 0) updateGridIndexes();
  if (NoTimeoRecords > 0 && FSets.FlagTSC == kSedimentSteady) startTimeSeries();
}

// The cell and surface range of an inner iteration: the whole grid, or
// without the nested blocks up to the last block of the outer grid.
void setInnerRange() {
  if (FSets.NoFlowLevels != 0) return;
  FirstCell = FirstSurface = 1;
  LastCell = NoCells;
  LastSurface = NoSurface;
  if (NoNestBoundSurf < 1) return;
  for (int b = 1; b <= NoBlocks; ++b)
    if (Blocks[b].nestLevel != 1 && Blocks[b].blockType == 0) {
      LastCell = Blocks[b].lastCell;
      LastSurface = Blocks[b].lastSurface;
    }
}

void writeMonitorLines(const ContinuityDefect& d) {
  logResidualLine();
  const int m = d.cell;
  logWrite("Cont: %8.2e, DefMax: %8.2e, U,V,W(%d): %8.2e %8.2e %8.2e\n", d.sum, d.largest, m, U[m], V[m], W[m]);
  if (PSets.MonitorType == kMonitorAmount && FSets.NoComponents > 1) {
    double amount = 0;
    for (int c = FirstCell; c <= LastCell; ++c) amount += Ccomp[1][c] * Cvol[c];
    logWrite("Amount: %e\n", amount);
  } else if (PSets.MonitorType == kMonitorSurfaceConc && FSets.NoComponents > 0) {
    double mass = 0, volume = 0;
    for (int c = FirstCell; c <= LastCell; ++c)
      if (Ccellt[c] == 0) mass += Ccomp[0][c] * Cvol[c], volume += Cvol[c];
    logWrite("Average surface conc.: %e\n", mass / volume);
  } else if (PSets.MonitorType == kMonitorTopVelocity) {
    double u = 0, v = 0;
    int n = 0;
    for (int c = FirstCell; c <= LastCell; ++c)
      if (Ccellt[c] == 0) u += U[c], v += V[c], ++n;
    u /= n;
    v /= n;
    logWrite("Average top velocity: %e\n", std::sqrt(v * v + u * u));
  } else if (PSets.MonitorType == kMonitorCounts) {
    logWrite("Number of cells: %d, surfaces: %d, points: %d\n", NoCells, NoSurface, NoPoints);
  }
}

// The values the stops are decided on, the same in every process of a chain.
struct StopValues {
  double largest;         // largest residual; +infinity for one that is not a number
  bool continuityLost;
  bool surfaceMoving;     // the latest surface update still moved a level
};

bool anyResidualNotANumber() {
  for (int e = 1; e <= 6; ++e)
    if (std::isnan(MaxResidual[e])) return true;
  return false;
}

StopValues shareOverChain(StopValues own) {
  if (NoProcesses <= 1 || mpiFinished()) return own;
  double in[3] = {own.largest, own.continuityLost ? 1.0 : 0.0, own.surfaceMoving ? 1.0 : 0.0}, out[3] = {0, 0, 0};
  MPI_Allreduce(in, out, 3, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
  return {out[0], out[1] > 0.5, out[2] > 0.5};
}

enum class Stop { None, Converged, Diverged, Continuity };

Stop decideStop(const StopValues& v) {
  if (v.largest < kFlowConvergedBelow && !isTransient() && !v.surfaceMoving && groupsCarryTheirDischarge())
    return Stop::Converged;
  if (v.largest > FSets.DivergenceLimit) return Stop::Diverged;
  if (v.continuityLost) return Stop::Continuity;
  return Stop::None;
}

void endComputation(const char* line, const char* status, int error) {
  logWrite("%s", line);
  std::snprintf(StatusText, sizeof StatusText, "%s", status);
  WaterFlowFlag = 0;
  if (error) ErrorFlag = 1;
}

// Monitor and stops after inner iteration f. Returns true when the flow
// computation ends; `largest` gets the chain-wide largest residual.
bool monitorAndStop(int f, const ContinuityDefect& d, double& largest) {
  int equation = 0;
  const double own = largestOfResiduals(&equation);
  StopValues mine{anyResidualNotANumber() ? std::numeric_limits<double>::infinity() : own,
                  std::fabs(d.sum) / ResidualNorm[4] > 1e-6 && !SurfaceMethodChoice.freeSurface && !continuityErrorIgnored(),
                  steadySurfaceStillMoving(false)};
  const StopValues all = shareOverChain(mine);
  largest = all.largest;
  if (f == FSets.InnerIterMax) appendResidualFileLine();
  if (f == FSets.InnerIterMax && QuietFlag == 0) writeMonitorLines(d);
  std::snprintf(StatusText, sizeof StatusText, "%d ResMax: %8.2e for eq: %d", Iter, own, equation);
  updateStatus();
  switch (decideStop(all)) {
    case Stop::Converged:
      endComputation("Solution converged\n", "Solution converged  ", 0);
      writeResults();
      return true;
    case Stop::Diverged:
      // The report names the column; the process ends with a negative
      // status, never as a normal end.
      logWrite("Solution diverged after %d inner and %d outer iterations\nMax residual is %le\n", f, Iter, largest);
      endComputation("Solution diverged\n", "Solution diverged  ", 1);
      reportDivergence();
      endFlowAfterError(FlowStopReason);
      return true;
    case Stop::Continuity: {
      // As under the other solvers, a mass defect ends the run with a
      // negative status and its reason, never as a flow short of convergence.
      endComputation("Error in continuity\n", "Error in continuity  ", 1);
      char reason[200];
      std::snprintf(reason, sizeof reason,
                    "Error in continuity at outer iteration %d: a mass defect of %g l/s, the largest in cell %d.\n",
                    Iter, d.sum, d.cell);
      FlowStopReason = std::string(reason) + groupBalanceText();
      endFlowAfterError(FlowStopReason);
      return true;
    }
    case Stop::None:
      break;
  }
  updateSurfaceAtReferenceCell(largest, HeldMove::Counted);
  return false;
}

void afterInnerIterations(double largest) {
  // Before the surface update below regenerates the grid.
  recordGroupCarriagesOfStep();
  if (pressureSamplesSummed()) sampleTopPressures();
  if (SurfaceMethodChoice.afterOuterIterations && largest < 1e6 &&
      surfaceUpdateDue(SurfaceUpdateSchedule::EveryFlowIteration))
    moveSurfaceOnceAnswered(largest, HeldMove::Counted);
}

void writeFastResults() {
  std::snprintf(WrittenFromText, sizeof WrittenFromText, "Written from watersolve_fast");
  writeResults();
}

}  // namespace

void watersolve_fast() {
  const Row<double> cfEntry = Cf, cfOldEntry = Cf_old;
  double largest = 10000;
  startUp();
  const int outerIterations = numberOfOuterIterations();
  if (FSets.FlagTSC == kSedimentSteady && isTransient()) {
    startTransientClock();
    startStepConvergenceWatch();
  }
  startTransientSurfaceChecks();
  startWaterAccount();
  forgetGroupCarriagesOfStep();
  checkMultigridChoices();
  refreshMultigridCells();

  for (int it = 1; it <= outerIterations; ++it) {
    if (FSets.FlagTSC == kSedimentSteady && FSets.NoFlowLevels == 0) Iter = it;
    if (FSets.NoFlowLevels == 0) setInnerRange();
    setIterationQuietFlag();
    if (isTransient()) advanceTime();

    int done = 0;
    for (int f = 1; f <= FSets.InnerIterMax; ++f) {
      done = f;
      std::snprintf(StatusText2, sizeof StatusText2, " MB-Flow             ");
      setInnerRange();
      refreshAfterGridMove();
      coupledStep();
      Cf = cfEntry;
      Cf_old = cfOldEntry;
      if (pressureCorrectionStepFast(f, largest) == 1) {
        // The sediment loop's step ends with the update (F 36 = 6); its water
        // is counted as any step's.
        if (!timeStepGoesOnAfterInsideUpdate()) {
          accountWaterOfStep(false);
          return;
        }
        break;
      }
      const ContinuityDefect defect = measureContinuityDefect();
      // Kept for the divergence report, which names the cell of the defect.
      ContDefect = defect.sum;
      DefMax = defect.largest;
      DefMaxCell = defect.cell;
      if (FSets.NoComponents > 0) componentStep(f);
      if (f == FSets.InnerIterMax && resultsDue() && !isTransient()) writeFastResults();
      Cf = cfEntry;
      Cf_old = cfOldEntry;
      if (monitorAndStop(f, defect, largest)) {
        endTimeSeries();
        return;
      }
      if (isTransient() && largest < FSets.TransientConvergence) break;
    }
    moveSurfaceAfterEarlyEnd(done, largest);
    checkTimeStepConvergence(done, largest);
    const bool due = resultsDue();
    checkTransientSurfaceStep(largest);
    afterInnerIterations(largest);
    storeColumnGainsOfStep();
    accountWaterOfStep(isTransient() && due);
    // A transient run's results are labelled with the time at the end of
    // the step: they are written once the surface holds the water of that
    // step.
    if (isTransient() && due) writeFastResults();
    writeTimeSeriesIfDue();
  }
  endTimeSeries();
  WaterFlowFlag = 0;
}

}  // namespace quelm
