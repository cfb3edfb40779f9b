// The momentum, pressure-correction and turbulence steps of the flow-solver
// variants. They are built from the pieces of the three-dimensional solver's
// inner iteration (flow/steps/steps.h), so that the two solvers assemble their
// equations with the same code; what differs is the order of the pieces and
// the few rules below.
//
// - Momentum: the doubled centres of flagged and steep-bed cells belong to
//   the sources, before the transient term and the neighbour sum; the
//   nested-block coupling of F 261 = 11..19 follows the residual; V and W
//   whose scheme differs from the component before take power-law
//   coefficients; a cell with neighbour lists adds its lists once, also for a
//   second-order equation (it has no second neighbours of its own).
// - Pressure correction: no surface update inside the step (F 36 = 6, 50), no
//   relaxed inverse centre coefficients (F 171 = 1) and no smoothing of
//   triangular cells (F 235 = 6), except in the modular solver's form, which
//   keeps these rules of the three-dimensional solver.
// - Turbulence: one equation per call, relaxed by its own K 3 factor in every
//   cell, the k coefficients of the parts by the power law (the k routine
//   with G 50 value 0), only the multigrid step before the solve, and the
//   lower limit for k alone. As there, epsilon's ratio epsilon / k takes the
//   k that the k call found.
#include "common/constants.h"
#include "flow/discretisation/discretisation.h"
#include "flow/flow.h"
#include "flow/discretisation/sources.h"
#include "flow/steps/steps.h"
#include "flow/variants/variants.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/flow_state.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"
#include "solver/solver.h"

namespace quelm {

namespace {

// V or W with a scheme other than that of the component before: power-law
// coefficients, in thread parts unless the scheme is second order.
void recomputeCoefficients(int n, bool parallel) {
  if (parallel && !secondOrderStencil(n)) computeCoefficientsInParts(FirstSurface, LastSurface);
  else computeCoefficients(FirstSurface, LastSurface);
}

// Assembles velocity component n into Cap and Csource, with CinvAp for U and
// the residual into MaxResidual[n].
void assembleMomentumEquation(int n, bool parallel) {
  overCells(parallel, addWallAndPressureTerms);
  addMomentumSources();
  if (parallel) stamp(kTimeMomentumSources);
  Vec1<double>& phi = velocity(n);
  Cf = viewOf(phi);
  overCellsMeasured(parallel, [n, &phi](int lo, int hi) {
    const bool transient = isTransient();
    if (transient && FSets.TransientAfterRelaxFlag == kTransientBeforeRelaxation) addTransientTerm(lo, hi);
    markCentreBeforeNeighbours(lo, hi, n);
    addNeighbourSum(lo, hi, true);
    storeNeighbourSum(lo, hi, n);
    relaxVelocity(lo, hi, phi);
    if (transient && FSets.TransientAfterRelaxFlag != kTransientBeforeRelaxation) addTransientTerm(lo, hi);
    if (n == 1) setInverseCap(lo, hi);
    storeRelaxedInvAp(lo, hi, n);
  });
  if (parallel && n == 1 && FSets.InvApAverageFlag == kFlowSwitchOn) averageInvApColumns();
}

}  // namespace

void addMomentumSources() {
  const int n = Equation;
  addMomentumSourceTerms(n, false);
  fixDeadEndCells(FirstCell, LastCell);
  doubleFlaggedCentres(velocity(n));
}

void solveMomentum(int inner) {
  const bool parallelCoefficients = beginMomentumEquations(false);
  const int last = wFromContinuity() ? 2 : 3;
  for (int n = 1; n <= last; ++n) {
    Equation = n;
    pointOldValues(velocityOld(n), velocityOld2(n));
    if (schemeDiffersFromPrevious(n)) recomputeCoefficients(n, parallelCoefficients);
    stamp(kTimeSchemeCoefficients);
    assembleMomentumEquation(n, FSets.NoThreads > 0 && GSets.OmpSwitches[kOmpMomentumSources] == kOmpThreads);
    if (nestSecondTransfer()) coupleNestedSourcesF261();
    stamp(kTimeMomentumAssembled);
    FluxesComputed = 1;
    bugtrapRule(inner);
    multigridAndBlockCorrection(inner);
    stamp(kTimeMomentumCorrected);
    solveEquation();
    relaxVelocityAfterSolve();
    if (nestSourcesCoupled()) coupleNestedSources();
  }
}

namespace {

int pressureCorrection(int inner, double previousLargest, bool solverRules) {
  Equation = 4;
  assembleFluxes(parallelForm(GSets.OmpSwitches[3]));
  stamp(kTimePressureFluxes);
  return pressureCorrectionAfterFluxes(inner, previousLargest, solverRules);
}

}  // namespace

void solvePressureCorrection(int inner) { pressureCorrection(inner, 0, false); }

int solvePressureCorrectionModular(int inner, double previousLargest) {
  return pressureCorrection(inner, previousLargest, true);
}

void solveTurbulence(int equation) {
  const bool k = equation == 5;
  const int o = k ? 0 : 9;  // stamps of epsilon follow those of k
  Equation = equation;
  const double relax = relaxationFactor(equation);
  pointOldValues(k ? Ck_old : Ceps_old, k ? Ck_old2 : Ceps_old2);
  stamp(18 + o);
  U[0] = V[0] = W[0] = 0;
  const bool parallel = parallelForm(GSets.OmpSwitches[5]);
  // epsilon is assembled from the k before the k solve of this iteration
  // (held near the solved k), as in the three-dimensional solver.
  if (!k) epsilonOnKeptK(true);
  prepareTurbulenceCells(equation, parallel);
  if (!k) epsilonOnKeptK(false);
  Cidist[0] = Cjdist[0] = Fflux[0] = 0;
  if (parallel && GSets.OmpSwitches[kOmpKCoefficients] != kOmpThreads) coefficient1(FirstSurface, LastSurface);
  else assembleCoefficients(parallel, false);
  stamp(19 + o);
  addTurbulenceSources(equation, 20 + o);
  stamp(21 + o);
  Vec1<double>& phi = k ? Ck : Ceps;
  finishTurbulenceEquation(phi, TurbulenceFinish{relax, true, true});
  if (KSets.SolverChoice[equation] == kSolverMultigrid && FSets.NoMultigridLevels > 0) solveMultigrid();
  stamp(22 + o);
  if (k) keepKOfIterationStart();
  solveEquation();
  stamp(23 + o);
  if (FSets.NestCouplingOption == kNestSourcesAfterTurbulence) coupleNestedSources();
  if (k)
    for (int c = FirstCell; c <= LastCell; ++c)
      if (Ck[c] <= FSets.MinKinen) Ck[c] = FSets.MinKinen;
  stamp(24 + o);
}

}  // namespace quelm
