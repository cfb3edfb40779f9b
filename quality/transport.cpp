// Transport of the water-quality components: the task of letter C over the
// flow field in memory, and the component pass inside the flow iterations.
// Both assemble each component's equation from the neighbour coefficients
// of equation 8, which every component shares, and solve it twice per pass.
#include <cmath>
#include <cstdio>
#include <utility>

#include "common/constants.h"
#include "common/log.h"
#include "common/scoped.h"
#include "common/stop.h"
#include "flow/discretisation/boundary.h"
#include "flow/discretisation/discretisation.h"
#include "flow/flow.h"
#include "flow/discretisation/sources.h"
#include "flow/discretisation/surface_storage.h"
#include "flow/steps/steps.h"
#include "flow/turbulence/turbulence.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "quality/process_terms.h"
#include "quality/quality.h"
#include "solver/solver.h"
#include "common/output_file.h"

namespace quelm {

namespace {

// The letter-C run writes no time-series lines, but leaves "timeo" empty so
// that no lines of an earlier run stay behind.
void truncateTimeSeriesOutput() {
  closeOutputOrStop(openOutputOrStop("timeo", OutputStart::Anew), "timeo");
}

// The coefficients of equation 8 on the current ranges; with `fluxes` the
// surface fluxes are first computed from the current velocities.
void computeComponentCoefficients(bool fluxes) {
  Equation = 8;
  computeEddyViscosity(FirstCell, LastCell);
  if (fluxes) computeFluxes(FirstSurface, LastSurface);
  computeCoefficients(FirstSurface, LastSurface);
}

// A concentration beyond this size, in whatever unit the user works in, or
// one that is no number, is a component that has run away.
constexpr double kRunawayConcentration = 1e20;

// Ends the run when component c has run away in the current cell range: a
// run whose component diverged never ends as finished or converged.
void stopIfRunaway(int c) {
  for (int cell = FirstCell; cell <= LastCell; ++cell) {
    const double value = Ccomp[c][cell];
    if (std::isfinite(value) && std::fabs(value) <= kRunawayConcentration) continue;
    stopRun(-1,
            "Error: component %d diverged: its concentration is %g in cell %d (%s) at time %g s.\n"
            "The terms of its Q data sets that stay explicit (sources and growth) are too strong for the time "
            "step (F 33) or for the flow through the cells, or grow it that far within the run (their rates are "
            "per second: one per day is 1.16e-5): shorten the step, or check their rates and signs.\n",
            c, value, cell, cellColumnText(cell).c_str(), Time);
  }
}

// Assembles the equation of component c on the current cell range and
// solves it. The centre coefficient is the neighbour sum under the
// component's own equation number, the number the solver reads its scheme
// by, so that centre and neighbour terms always belong together.
void solveComponent(int c) {
  Equation = 8 + c;
  clearEquation(FirstCell, LastCell);
  addNeighbourSum(FirstCell, LastCell);
  if (isTransient() && Ccomp_old.allocated()) {
    Cf_old = Ccomp_old[c];
    // A top cell holds the water its column stored since the previous
    // surface update as well, which the grid takes only at the next.
    for (int cell = FirstCell; cell <= LastCell; ++cell) {
      const double a = kWaterDensity * (Cvol[cell] + storedCellWater(cell)) / TimeStep;
      Cap[cell] += a;
      Csource[cell] += Ccomp_old[c][cell] * a;
    }
  }
  if (NoNestBoundSurf > 0) addComponentZoneInflow(std::as_const(Ccomp)[c]);
  addComponentSources();
  exchangeInterfaceScalar(Ccomp[c]);
  Cf = Ccomp[c];
  // A component is neither relaxed nor measured: two solver calls per pass.
  for (int call = 1; call <= 2; ++call) solveEquation();
  restoreNeighbourCoefficients();
  stopIfRunaway(c);
}

// Letter C works on the flow field in memory; one that no task has set up
// yet gets its boundary values and fluxes first.
void prepareFlowField() {
  metric();
  setComputationRange();
  setResidualNorms();
  if (FlowFieldReady == 0) {
    boundary();
    computeFluxes(FirstSurface, LastSurface);
  }
  FlowFieldReady = 1;
}

void startFromZero() {
  if (!Ccomp.allocated()) return;
  for (int c = 0; c < FSets.NoComponents; ++c)
    for (int cell = 1; cell <= NoCells; ++cell) Ccomp[c][cell] = 0;
}

void keepOldConcentrations() {
  if (!Ccomp_old.allocated()) return;
  for (int c = 0; c < FSets.NoComponents; ++c)
    for (int cell = 1; cell <= NoCells; ++cell) Ccomp_old[c][cell] = Ccomp[c][cell];
}

}  // namespace

double solveComponents() {
  logWrite("Started components\n");
  prepareFlowField();

  // The fluxes in memory are kept: after a flow computation they are the
  // corrected, mass-conserving ones.
  Time = 0;
  computeComponentCoefficients(false);
  // No diffusion through the water surface.
  for (int cell = 1; cell <= NoCells; ++cell)
    if (Ccellt[cell] == 0) Cat[cell] = 0;

  const bool transient = isTransient();
  if (transient) startFromZero();
  if (transient && NoTimeoRecords > 0) truncateTimeSeriesOutput();

  const ScopedValue<Row<double>> keepCf(Cf, Cf);
  const ScopedValue<Row<double>> keepCfOld(Cf_old, Cf_old);
  const int steps = transient ? KSets.iterGlobalMax : 1;
  for (int n = 0; n < steps; ++n) {
    if (transient) {
      keepOldConcentrations();
      Time += TimeStep;
    }
    for (int j = 0; j < FSets.InnerIterMax; ++j)
      for (int c = 0; c < FSets.NoComponents; ++c) {
        std::snprintf(StatusText, sizeof StatusText, "Loop0 %d %d %d", n, j, c);
        updateStatus();
        solveComponent(c);
      }
  }
  return 0;
}

void solveComponentsInFlow() {
  computeComponentCoefficients(true);
  for (int c = 0; c < FSets.NoComponents; ++c) solveComponent(c);
}

}  // namespace quelm
