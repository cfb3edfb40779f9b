// The flow solver's outer iteration: start-up, outer and inner iteration
// counting, time stepping, the once-per-iteration calls around the equation
// sequence, and the ways the computation ends.
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "common/constants.h"
#include "common/log.h"
#include "common/stop.h"
#include "flow/flow.h"
#include "flow/flow_parts.h"
#include "flow/hooks.h"
#include "flow/steps/inner_iteration.h"
#include "flow/steps/outer_iteration.h"
#include "flow/steps/steps.h"
#include "flow/discretisation/discretisation.h"
#include "flow/discretisation/boundary.h"
#include "flow/discretisation/sources.h"
#include "flow/drivers/steady_surface_schedule.h"
#include "flow/watchers/step_convergence.h"
#include "flow/watchers/transient_surface_check.h"
#include "flow/discretisation/surface_storage.h"
#include "flow/watchers/water_account.h"
#include "flow/turbulence/turbulence.h"
#include "flow/drivers/watersolve.h"
#include "model/flow_state.h"
#include "model/option_codes.h"
#include "results/result_dispatch.h"
#include "solver/solver.h"
#include "grid/grid.h"
#include "io/io.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "model/watersolve_state.h"
#include "io/timeo.h"

namespace quelm {

void loadRelaxation() {
  RelaxPres = KSets.Relax[4];
  RelaxVel = KSets.Relax[1];
  InvRelaxVel = 1.0 / KSets.Relax[1];
  RelaxK = KSets.Relax[5];
  RelaxEps = KSets.Relax[6];
}

int outerIterationCount() {
  if (FSets.NoFlowLevels > 0) return 300;
  const int g = NoBlockGroupEntries;
  if (g >= 1 && g <= NoBlocks && Blocks[g].lowerLayerFlag == 1) return FSets.IterMaxBlock;
  if (transientSediment()) return 1;
  return KSets.iterGlobalMax;
}

namespace {

void writeStatistics() {
  if (QuietFlag != 0 || FSets.DebugLetter != 'D') return;
  const double n = 1e-20 + static_cast<double>(OuterIterCount);
  logWrite("Average max residual: %lf, Average number of inner iterations: %lf\n", LargestResidualSum / n,
           static_cast<double>(InnerIterSum) / n);
}

}  // namespace

void afterInnerIterations(int done, double largest) {
  // Before any of the surface updates below regenerates the grid.
  recordGroupCarriagesOfStep();
  const bool due = resultsDue();
  // A transient run's results are labelled with the time at the end of the
  // step: they are written once the surface holds the water of that step.
  const bool afterSurface = isTransient();
  if (due && !afterSurface) writeResults();
  LargestResidualSum += largest;
  InnerIterSum += done;
  OuterIterCount += 1;
  InnerIterUsed = done;
  writeStatistics();
  if (pressureSamplesSummed()) sampleTopPressures();
  checkTransientSurfaceStep(largest);
  const SurfaceMethodTraits& method = SurfaceMethodChoice;
  if (method.afterOuterIterations && surfaceUpdateDue(SurfaceUpdateSchedule::Interval)) {
    // Under the surface's storage (F 36 = 5 in a transient run) the pressure
    // correction has already put each step's water into the columns, so
    // holding the levels parts them from their pressures; like F 36 = 6 and
    // the fast solver the update then waits only for a residual below 1e6.
    // Holding it by F 224 kept a dam break's step where it stood: with no
    // inflow to scale them, its residuals stayed above 100 at every step.
    constexpr double kStorageUpdateLimit = 1e6;
    const bool storage = surfaceStorageInPressureCorrection();
    const bool belowLimit = FSets.SurfaceUpdateResidual > largest ||
                            (FSets.SurfaceUpdateResidual < 0 && MaxResidual[4] < kFlowConvergedBelow) || MpiBlock > 0 ||
                            (storage && largest < kStorageUpdateLimit);
    if (belowLimit)
      moveSurfaceOnceAnswered(largest, HeldMove::Counted);
    else {
      NoSurfaceUpdateFailures += 1;
      noteSurfaceUpdateSkipped(largest, storage, kStorageUpdateLimit);
    }
  }
  if (yieldLowerLayer() && Iter != 0) flowHooks().surface_tfs(0, 2);
  else if (method.perBlock && KSets.SurfaceUpdateFlag == kSurfaceUpdated && Iter != 0)
    flowHooks().surface_tfs(0, 1);
  if (method.method == SurfaceMethod::UnstructuredPoints && multipleOf(Iter, FSets.SurfaceMethodInterval))
    flowHooks().updateSurfaceUnstructured();
  storeColumnGainsOfStep();
  accountWaterOfStep(due && afterSurface);
  if (due && afterSurface) writeResults();
  writeTimeSeriesIfDue();
}

bool timeStepGoesOnAfterInsideUpdate() { return FSets.FlagTSC == kSedimentSteady; }

void countTriangleResidual(int f) {
  if (!Ctrekant.allocated() || f != FSets.InnerIterMax || DefMaxCell < 0 || DefMaxCell >= static_cast<int>(Ctrekant.size()))
    return;
  const int m = Ctrekant[DefMaxCell];
  if (m > 0 && m < 27) NoErrorsTrekant[m] += 1;
  if (triangleVariantOn() && FSets.DebugLetter == 'D' && MaxResidual[4] < 0.03 && m > 0 && Cpres_res.allocated() &&
      std::fabs(Cpres_res[DefMaxCell]) > 0.003)
    writeBugtrapTriangle(DefMaxCell, f);
}

void gatherKinematicChangeAfterEarlyEnd(int done, double largest) {
  if (done < FSets.InnerIterMax && SurfaceMethodChoice.method == SurfaceMethod::UnstructuredPoints && KSets.SurfaceUpdateFlag == kSurfaceUpdated &&
      largest < 1e6) {
    computeContinuitySource(ContinuityTerms::WaterBalance);
    flowHooks().solveSurfaceUnstructured();
  }
}

void endOuterIterations() {
  if (MpiBlock > 0 && FSets.BlockCouplingMode == kCouplingPressureLimited) limitPressureToReference();
  if (MpiBlock > 0 && FSets.FlagTSC == kSedimentSteady) {
    writeResults();
    return;
  }
  WaterFlowFlag = 0;
  loadRelaxation();
  FluxScheme = FSets.FluxSchemeInput;
}

int startFlowSolution(bool renumberAlways) {
  checkMultigridChoices();
  refusePressureSchemeWithoutForce();
  flowHooks().refuseSurfaceMethodOutsideItsSituation();
  if (FSets.DebugLetter == 'Q') {
    logWrite("Error: The F 1 Q data set in the control file is only used when generating\n");
    logWrite("the grid. It is not used when running the program\n\n");
    stopRun(-5);
  }
  metric();
  if (renumberAlways ||
      (NoBedCells == 0 && (roughnessOptionOn() || SurfaceMethodChoice.indexesAtStart || vegetationOn()) &&
       !(FSets.FlagTSC != kSedimentSteady && Iter != 0)))
    updateGridIndexes();
  setResidualNorms();
  setComputationRange();
  startSurfaceWatch();
  startTransientSurfaceChecks();
  startWaterAccount();
  forgetGroupCarriagesOfStep();
  if (FlowFieldReady == 0) {
    computeFluxes(FirstSurface, LastSurface);
    LargestResidualSum = 0;
    InnerIterSum = 0;
    OuterIterCount = 0;
  }
  FlowFieldReady = 1;
  if (!renumberAlways && FSets.FlagTSC == kSedimentSteady && SurfaceMethodChoice.cornerLevels && NoBedCells == 0)
    updateGridIndexes();
  if (Cyieldcount.allocated() && Cyield.allocated())
    for (int c = FirstCell; c <= LastCell; ++c) Cyieldcount[c] = 0, Cyield[c] = 0;
  if (NoTimeoRecords > 0 && FSets.FlagTSC == kSedimentSteady) startTimeSeries();
  const int outerIterations = outerIterationCount();
  if (FSets.FlagTSC == kSedimentSteady && isTransient()) {
    startTransientClock();
    startStepConvergenceWatch();
  }
  refreshMultigridCells();
  if (FSets.FlagTSC == kSedimentSteady) OmpTimes[kTimeStart] = omp_get_wtime();
  return outerIterations;
}

void beginOuterIteration(int j) {
  if (FSets.FlagTSC == kSedimentSteady && FSets.NoFlowLevels == 0) Iter = j;
  loadRelaxation();
  setPartSizes();
  setIterationQuietFlag();
  if (isTransient()) advanceTime();
}

void beginInnerIteration(int f) {
  std::snprintf(StatusText2, sizeof StatusText2, " MB-Flow             ");
  OmpTimes[kTimeInnerIteration] = omp_get_wtime();
  refreshAfterGridMove();
  if (yieldLowerLayer() && (f > 1 || Iter == 1)) flowHooks().computeYieldRatioByMethod();
  if (FSets.YieldMethod == kYieldSandSlide && f == 1) flowHooks().computeSandSlide();
}

void watersolve() {
  Row<double> cfEntry = Cf, cfOldEntry = Cf_old;
  double largest = 10000;
  DefMaxCell = 0;
  ContDefect = 0;
  FlushCount = 0;

  const int outerIterations = startFlowSolution(false);

  bool atRoundOff = false;
  for (int j = 1; j <= outerIterations && !atRoundOff; ++j) {
    beginOuterIteration(j);
    int done = 0;
    for (int f = 1; f <= FSets.InnerIterMax; ++f) {
      beginInnerIteration(f);
      if (runEquationSequence(f, largest) == 1) {
        // The sediment loop's step ends with the update (F 36 = 6); its water
        // is counted as any step's.
        if (!timeStepGoesOnAfterInsideUpdate()) {
          accountWaterOfStep(false);
          return;
        }
        done = f;
        break;
      }
      done = f;

      largest = largestOfResiduals();
      Cf = cfEntry;
      Cf_old = cfOldEntry;
      countTriangleResidual(f);
      if (checkConvergence(f) == 1) {
        endTimeSeries();
        return;
      }
      updateSurfaceAtReferenceCell(largest, HeldMove::Uncounted);
      if (isTransient() && FSets.TransientConvergence > largest && MpiBlock == 0) break;
      if (blockModeAtRoundOff(LargestResidual)) {
        logWrite("Block mode: the largest residual of every block is below %g at outer iteration %d: the %d "
                 "iterations of K 1 left would change nothing, and the blocks end together\n",
                 kBlockRoundOffResidual, Iter, outerIterations - j);
        atRoundOff = true;
        done = f;
        break;
      }
    }
    // The kinematic surface gathers the flow of the last inner iteration,
    // also when the iterations of a time step converged before the last.
    gatherKinematicChangeAfterEarlyEnd(done, largest);
    moveSurfaceAfterEarlyEnd(done, largest);
    checkTimeStepConvergence(done, largest);
    afterInnerIterations(done, largest);
  }
  endTimeSeries();
  endOuterIterations();
}

}  // namespace quelm
