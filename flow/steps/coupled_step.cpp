// The coupled momentum and turbulence step of the fast flow solver: U, V,
// W, k and epsilon share the neighbour coefficients of the U equation and
// differ only in their centre coefficients (CinvApVar) and sources
// (CsourceVar), so one assembly, one residual pass and one solver call serve
// all five; k and epsilon correct U's diffusivity to their own in their
// sources. Slots: 0 U, 1 V, 2 W, 3 k, 4 epsilon.
#include "common/constants.h"
#include "common/stop.h"
#include "flow/discretisation/boundary.h"
#include "flow/discretisation/coefficient_slots.h"
#include "flow/discretisation/discretisation.h"
#include "flow/flow.h"
#include "flow/discretisation/sources.h"
#include "flow/steps/steps.h"
#include "flow/turbulence/turbulence.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"
#include "solver/solver.h"

namespace quelm {

namespace {

Vec1<double>* const* slotValues() {
  static Vec1<double>* const values[5] = {&U, &V, &W, &Ck, &Ceps};
  return values;
}

Vec1<double>* const* slotOldValues() {
  static Vec1<double>* const values[5] = {&U_old, &V_old, &W_old, &Ck_old, &Ceps_old};
  return values;
}

void checkCoupledTables() {
  const long need = static_cast<long>(NoCells) + 2;
  if (CfVar.rows() < 5 || CinvApVar.rows() < 5 || CsourceVar.rows() < 5 || static_cast<long>(CfVar.cols()) < need ||
      static_cast<long>(CinvApVar.cols()) < need || static_cast<long>(CsourceVar.cols()) < need)
    stopRun(-1, "Error: the fast flow solver (F 170) has no tables of the five coupled variables\n");
}

// Relaxation factor of slot v.
double relaxationOf(int v) {
  if (v < 3) return RelaxVel;
  return v == 3 ? RelaxK : RelaxEps;
}

void copyIntoSlots() {
  Vec1<double>* const* values = slotValues();
  for (int v = 0; v < 5; ++v) {
    Row<double> x = CfVar[v];
    const Vec1<double>& phi = *values[v];
    for (int c = 0; c <= NoCells; ++c) x[c] = phi[c];
  }
  for (int v = 0; v < 5; ++v)
    for (int c = FirstCell; c <= LastCell; ++c) CinvApVar[v][c] = CsourceVar[v][c] = 0;
}

// Time terms, neighbour sum and relaxation of the five slots, then the
// inverses of the centre coefficients.
void finishCentreCoefficients() {
  const bool transient = isTransient();
  const bool second = secondOrderStencil(1) && Caee.allocated();
  Vec1<double>* const* values = slotValues();
  Vec1<double>* const* old = slotOldValues();
  for (int c = FirstCell; c <= LastCell; ++c) {
    double neighbours = Cae[c] + Caw[c] + Can[c] + Cas[c] + Cat[c] + Cab[c];
    if (second) neighbours += Caee[c] + Caww[c] + Cann[c] + Cass[c] + Catt[c] + Cabb[c];
    const double t = transient ? kWaterDensity * Cvol[c] / TimeStep : 0.0;
    for (int v = 0; v < 5; ++v) {
      double ap = CinvApVar[v][c];
      if (transient) {
        ap += t;
        CsourceVar[v][c] += t * (old[v]->allocated() ? (*old[v])[c] : (*values[v])[c]);
      }
      const double alpha = relaxationOf(v);
      ap = (ap + neighbours) / alpha;
      CsourceVar[v][c] += ap * (1 - alpha) * (*values[v])[c];
      CinvApVar[v][c] = 1.0 / ap;
    }
    CinvAp[c] = CinvApVar[0][c];
  }
}

// k and epsilon take U's coefficients, so they diffuse with U's
// diffusivity; a deferred correction gives each its own, as the segregated
// solver has it (epsilon with 1/1.3 of the eddy viscosity under the
// standard model).
void correctTurbulenceDiffusion() {
  const int model = FSets.TurbulenceModel;
  const bool second = secondOrderStencil(1);
  addDiffusionRatioCorrection(coefficients::turbulenceDiffusionRatio(model, 5), Ck, CsourceVar[3], second);
  addDiffusionRatioCorrection(coefficients::turbulenceDiffusionRatio(model, 6), Ceps, CsourceVar[4], second);
}

void copyFromSlots() {
  Vec1<double>* const* values = slotValues();
  for (int v = 0; v < 5; ++v) {
    const Row<double> x = CfVar[v];
    Vec1<double>& phi = *values[v];
    for (int c = 1; c <= NoCells; ++c) phi[c] = x[c];
  }
  for (int c = FirstCell; c <= LastCell; ++c) {
    if (Ck[c] <= FSets.MinKinen) Ck[c] = FSets.MinKinen;
    if (Ceps[c] <= 1e-16) Ceps[c] = 1e-16;
  }
}

}  // namespace

void coupledStep() {
  checkCoupledTables();
  Equation = 1;
  computeEddyViscosity(FirstCell, LastCell);
  zeroNeighbourCoefficients(FirstCell, LastCell, 1);
  // On multi-neighbour grids the coupled sweeps read the second neighbours
  // even with a first-order scheme: they must hold no stale coefficients.
  if (multiNeighbourGrid() && !secondOrderStencil(1) && Caee.allocated())
    for (int c = FirstCell; c <= LastCell; ++c) Caee[c] = Caww[c] = Cann[c] = Cass[c] = Catt[c] = Cabb[c] = 0;
  assembleCoefficients(false, secondOrderStencil(1));
  copyIntoSlots();
  computeTurbProductionCoupled();
  if (turbulenceEquationsSolved(FSets.TurbulenceModel)) {
    applyWallLawsCoupled();
    correctTurbulenceDiffusion();
  }
  addPressureGradientSourceFast();
  setInflowCoupled();
  finishCentreCoefficients();
  computeResidualCoupled();
  // The five are always solved together, whatever the thread and solver
  // settings: the single-equation solvers would leave them unchanged.
  solveCoupledSgs(FirstCell, LastCell, 3 * KSets.SolverSweeps[1]);
  copyFromSlots();
}

}  // namespace quelm
