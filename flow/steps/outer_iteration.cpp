// The once-per-outer-iteration rules shared by the flow solvers.
#include "flow/steps/outer_iteration.h"

#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "flow/discretisation/boundary.h"
#include "flow/discretisation/discretisation.h"
#include "flow/flow.h"
#include "grid/column_walk.h"
#include "grid/grid.h"
#include "io/io.h"
#include "common/log.h"
#include "model/option_codes.h"
#include "solver/solver.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/flow_state.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

void copyRange(Vec1<double>& to, const Vec1<double>& from) {
  if (!to.allocated() || !from.allocated()) return;
  for (int c = FirstCell; c <= LastCell; ++c) to[c] = from[c];
}

}  // namespace

void setQuietFlag() {
  if (FSets.DebugLetter == 'D' || FSets.DebugLetter == 'E' || Iter <= 9 || Iter == KSets.iterGlobalMax ||
      (Iter <= 99 && multipleOf(Iter, 10)))
    QuietFlag = 0;
  else
    QuietFlag = multipleOf(Iter, FSets.PrintInterval) ? 0 : 1;
}

void setIterationQuietFlag() {
  if (FSets.FlagTSC == kSedimentSteady) setQuietFlag();
}

bool surfaceUpdateDue(SurfaceUpdateSchedule schedule) {
  if (KSets.SurfaceUpdateFlag != kSurfaceUpdated) return false;
  if (schedule == SurfaceUpdateSchedule::EveryFlowIteration && FSets.FlagTSC == kSedimentSteady) return true;
  return Iter != 0 && multipleOf(Iter, FSets.SurfaceMethodInterval);
}

bool resultsDue() {
  return (PSets.ResultInterval != 0 && multipleOf(Iter + 1, PSets.ResultInterval)) ||
         (PSets.DebugResultIter != 0 && Iter > PSets.DebugResultIter);
}

void goOnFromResultTime(const char* run) {
  if (ResultFileTime > 0) {
    Time = ResultFileTime;
    logWrite("The results read were written at %lf seconds: this %s goes on from there, its time "
             "series (timei) and vegetation data read from that time on\n",
             Time, run);
    // The methods that move the surface from its reference column (F 36 2
    // to 10) keep the times of their updates, and the results are written
    // after one: the run that wrote them updated last at their time, one
    // update interval after the one before. The storage of the surface
    // solution divides the level change by that interval, which a start
    // from 0 s would make the whole time since 0. The other methods keep no
    // update times.
    if (SurfaceMethodChoice.cornerLevels) {
      SurfaceUpdateTime = Time;
      SurfaceUpdateTimeOld = Time - TimeStep * std::max(1, FSets.SurfaceMethodInterval);
    }
  }
  ResultFileTime = -1;
}

void startTransientClock() {
  Time = 0;
  TimeLevelsHeld = 0;
  OldTimeValuesAdvanced = false;
  goOnFromResultTime("transient run");
}

void advanceTime() {
  // A surface update that regenerated the grid after the last step's inner
  // iterations has already moved U_old into U_old2 and U into U_old: a
  // second shift would make the two levels equal, and the second-order time
  // term first order.
  if (OldTimeValuesAdvanced) {
    OldTimeValuesAdvanced = false;
  } else {
    if (secondOrderTime()) {
      copyRange(U_old2, U_old);
      copyRange(V_old2, V_old);
      copyRange(W_old2, W_old);
      copyRange(Ck_old2, Ck_old);
      copyRange(Ceps_old2, Ceps_old);
    }
    TimeLevelsHeld = std::min(TimeLevelsHeld + 1, 2);
  }
  copyRange(U_old, U);
  copyRange(V_old, V);
  copyRange(W_old, W);
  copyRange(Ck_old, Ck);
  copyRange(Ceps_old, Ceps);
  // The components (temperature among them) step from the values the
  // previous step ended with, the first step from their start values: an
  // old-time row left as it was would pull every step back to it, and the
  // heat and matter would drain away.
  if (Ccomp.allocated() && Ccomp_old.allocated())
    for (int comp = 0; comp < FSets.NoComponents; ++comp)
      for (int c = FirstCell; c <= LastCell; ++c) Ccomp_old[comp][c] = Ccomp[comp][c];
  Time += TimeStep;
}

void sampleTopPressures() {
  ++PresSampleIter;
  if (!GridZ.allocated() || !GridPresCount.allocated()) return;
  for (int b = 1; b <= NoBlocks; ++b) {
    const Block& k = Blocks[b];
    if (k.skipFlag != 0) continue;
    for (int i = k.iFirst; i <= k.iLast; ++i) {
      for (int j = k.jFirst; j <= k.jLast; ++j) {
        int t = static_cast<int>(GridZ[i][j][0]);
        if (!isCell(t)) continue;
        t = topCellOf(t);
        GridPresCount[i][j] += 1;
        GridPresSumIter[i][j] += PresSampleIter;
        GridPresSumIter2[i][j] += PresSampleIter * PresSampleIter;
        GridPresSum[i][j] += Pres[t];
        GridPresSumIterPres[i][j] += PresSampleIter * Pres[t];
      }
    }
  }
}

double largestOfResiduals(int* equation) {
  double largest = 0;
  int at = 0;
  for (int e = 1; e <= 6; ++e) {
    if (MaxResidual[e] < 1e-90) MaxResidual[e] = 0;
    if (MaxResidual[e] > largest) largest = MaxResidual[e], at = e;
  }
  if (equation) *equation = at;
  return largest;
}


void refreshAfterGridMove() {
  if (RemetricFlag != 1) return;
  Equation = 1;
  RemetricFlag = 0;
  metric();
  setResidualNorms();
  boundary();
  computeFluxes(FirstSurface, LastSurface);
  refreshMultigridCells();
}

}  // namespace quelm
