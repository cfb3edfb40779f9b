// The momentum equations U, V and W of one inner iteration: coefficients,
// sources, relaxation, solve. The same assembly serves the serial form and
// the thread parts; only the column averaging of CinvAp (F 327) belongs to
// the parallel form alone.
#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "flow/discretisation/boundary.h"
#include "flow/discretisation/discretisation.h"
#include "flow/flow.h"
#include "flow/discretisation/sources.h"
#include "flow/steps/steps.h"
#include "flow/turbulence/turbulence.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/flow_state.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "solver/solver.h"

namespace quelm {

namespace {

// The pressure gradient of cells lo..hi. The yield-block solution takes block
// 1 by scheme 5 and block 2 by scheme 6, and gives the cells of no block
// none; otherwise the scheme of F 114.
void addPressureGradientOfRange(int lo, int hi) {
  if (FSets.YieldBlockOption == kYieldBlockOff) {
    addPressureGradientSource(lo, hi);
    return;
  }
  addPressureGradientSource(std::max(lo, Blocks[1].firstCell), std::min(hi, Blocks[1].lastCell),
                            kGradientFirstOrderPartial);
  if (NoBlocks >= 2)
    addPressureGradientSource(std::max(lo, Blocks[2].firstCell), std::min(hi, Blocks[2].lastCell), kGradientLevelAreas);
}

// Weight of the yield block in the W equation: the water above a cell at the
// block's bottom or top counted half with its vertical neighbour.
void addYieldBlockWeight() {
  int b = 0;
  if (yieldLowerLayer() && NoBlocks >= 2 && Blocks[2].lowerLayerFlag > 0) b = 2;
  else if (FSets.YieldBlockOption == kYieldViscosityBlock1) b = 1;
  if (b == 0) return;
  const int first = Blocks[b].firstCell;
  for (int c = Blocks[b].firstCell; c <= Blocks[b].lastCell; ++c) {
    const int top = Ccellt[c], bottom = Ccellb[c];
    if (top > first && bottom == 0) Csource[c] -= 0.5 * kSpecificWeight * (Cvol[c] + Cvol[top]);
    else if (bottom > 0 && top < first) Csource[c] -= 0.5 * kSpecificWeight * (Cvol[c] + Cvol[bottom]);
    else Csource[c] -= kSpecificWeight * Cvol[c];
  }
}

void doubleCentre(int c, const Vec1<double>& phi) {
  Cap[c] *= 2.0;
  Csource[c] += Cap[c] * 0.5 * phi[c];
}

// Whether doubleFlaggedCentres or the F 261 source coupling runs between
// the relaxation of the momentum equation and its inverse centre.
bool serialStepBetweenRelaxAndInverse() {
  return (FSets.TriangleVariant == kTriangleDoubledCentre && Ctrekant.allocated()) ||
         steepBedSourcesOn() || nestSecondTransfer();
}

}  // namespace

// A cell can be doubled once for itself and once for each steep neighbour
// (SteepBedSourceOption 3), so this runs on the main thread, in cell order.
void doubleFlaggedCentres(Vec1<double>& phi) {
  if (FSets.TriangleVariant == kTriangleDoubledCentre && Ctrekant.allocated())
    for (int c = FirstCell; c <= LastCell; ++c)
      if (Ctrekant[c] >= 1) doubleCentre(c, phi);
  if (steepBedSourcesOn()) {
    for (int c = FirstCell; c <= LastCell; ++c) {
      if (!steepCell(c)) continue;
      if (FSets.SteepBedSourceOption == kSteepBedCentreSingleCells && !singleCellColumn(c)) continue;
      doubleCentre(c, phi);
      if (FSets.SteepBedSourceOption == kSteepBedCentreAndNeighbours)
        for (int nb : {Ccellw[c], Ccells[c], Ccelle[c], Ccelln[c]})
          if (nb > 0) doubleCentre(nb, phi);
    }
  }
}

// A column is flat at the bottom when the height of its bottom cell is below
// 0.01 of the cell's horizontal size. Runs after the parallel region over the
// whole range, so that every cell of a column cut by a part boundary has its
// new CinvAp and the mean does not depend on the parts.
void averageInvApColumns() {
  for (int b = FirstCell; b <= LastCell; ++b) {
    if (Ccellb[b] != 0) continue;
    const double size = std::sqrt(Fareaz[Csurfb[b]]);
    if (!(size > 0) || Ckdist[b] / size >= 0.01) continue;
    double sum = 0;
    int count = 0;
    forEachCellFrom(b, Ccellt, [&](int c) { sum += CinvAp[c], ++count; });
    forEachCellFrom(b, Ccellt, [&](int c) { CinvAp[c] = sum / count; });
  }
}

bool consistentCoupling(int n) { return FSets.CouplingOption == kCouplingConsistent && n == 1 && CrelaxAp.allocated(); }

void markCentreBeforeNeighbours(int lo, int hi, int n) {
  if (consistentCoupling(n))
    for (int c = lo; c <= hi; ++c) CrelaxAp[c] = Cap[c];
}

void storeNeighbourSum(int lo, int hi, int n) {
  if (consistentCoupling(n))
    for (int c = lo; c <= hi; ++c) CrelaxAp[c] = Cap[c] - CrelaxAp[c];
}

void storeRelaxedInvAp(int lo, int hi, int n) {
  if (consistentCoupling(n))
    for (int c = lo; c <= hi; ++c) CrelaxAp[c] = consistentInverseCentre(Cap[c], CrelaxAp[c]);
}

bool schemeDiffersFromPrevious(int n) { return n > 1 && SchemeFlag[n] != SchemeFlag[n - 1]; }

void relaxVelocityAfterSolve() {
  if (Cf_old.data() == nullptr) return;
  if (FSets.TriangleVariant == kTriangleRelaxed && Ctrekant.allocated()) {
    const double w = FSets.FlaggedCellRelax;
    for (int c = FirstCell; c <= LastCell; ++c)
      if (Ctrekant[c] > 0) Cf[c] = w * Cf_old[c] + (1.0 - w) * Cf[c];
  }
  if (FSets.SteepBedRelaxOption == kSteepBedHalfRelaxed) {
    for (int c = FirstCell; c <= LastCell; ++c)
      if (steepCell(c)) Cf[c] = 0.5 * Cf_old[c] + 0.5 * Cf[c];
  } else if (FSets.SteepBedRelaxOption == kSteepBedSingleCellsRelaxed) {
    for (int c = FirstCell; c <= LastCell; ++c)
      if (steepCell(c) && singleCellColumn(c)) Cf[c] = 0.8 * Cf_old[c] + 0.2 * Cf[c];
  }
}

namespace {

void prepareMomentumCells(int lo, int hi) {
  computeEddyViscosity(lo, hi);
  zeroNeighbourCoefficients(lo, hi, 1);
  if (coefficientCheckOn()) initCoefficientsForCheck(lo, hi);
}

}  // namespace

void prepareMomentumCoefficients(bool parallel, bool stampBeforeCoefficients) {
  if (parallel && FSets.NoThreads > 1 && FluxesComputed == 1) {
    // The eddy viscosity and the cleared coefficients are written for the
    // cells, the fluxes for the surfaces, and neither pass reads what the
    // other writes: one thread region does both.
    computeFluxesInParts(FirstSurface, LastSurface, prepareMomentumCells);
  } else {
    overCells(parallel, prepareMomentumCells);
    if (FluxesComputed == 1) assembleFluxes(parallel);
  }
  if (triangleSurfaceValuesOn()) setTriangleSurfaceValues(FirstCell, LastCell);
  if (stampBeforeCoefficients) stamp(kTimeMomentumCoefficients);
  assembleCoefficients(parallel, secondOrderStencil(1));
}

bool beginMomentumEquations(bool stampBeforeCoefficients) {
  Equation = 1;
  const bool parallel = parallelForm(GSets.OmpSwitches[1]);
  prepareMomentumCoefficients(parallel, stampBeforeCoefficients);
  stamp(kTimeCoefficientsDone);
  if (FSets.CoefficientCheck == kFlowSwitchOn) checkCoefficients();
  return parallel;
}

void addWallAndPressureTerms(int lo, int hi) {
  clearEquation(lo, hi);
  applyWallLaws(lo, hi);
  addPressureGradientOfRange(lo, hi);
}

void addMomentumSourceTerms(int n, bool stampBeforeBoundary) {
  if (stampBeforeBoundary) stamp(kTimeMomentumBoundary);
  if (FSets.BlockCouplingMode == kCouplingNeighbourPressures) exchangeBoundaryPressureSource();
  if (FSets.BlockCouplingMode == kCouplingInterfacePressures) exchangeBoundaryPressureSource2();
  boundary();
  if (!stampBeforeBoundary) stamp(kTimeMomentumBoundary);
  optionalSources(n);
  addGravityAndSurfaceSlope(n, FirstCell, LastCell);
  if (n == 3) addYieldBlockWeight();
  addExtraMomentumSources(n);
  if (FSets.ConcBuoyancyFactor > 0.001 && n == 3) addVolumeSource();
  if (deferredCorrectionScheme(n)) addHigherOrderCorrection(FirstSurface, LastSurface);
}

void assembleMomentum(int n, bool parallel) {
  overCells(parallel, addWallAndPressureTerms);
  addMomentumSourceTerms(n, parallel);
  Vec1<double>& phi = velocity(n);
  Cf = viewOf(phi);
  if (parallel) stamp(kTimeMomentumSources);
  auto centreAndRelax = [n, &phi](int lo, int hi) {
    if (FSets.TransientAfterRelaxFlag == kTransientBeforeRelaxation && isTransient()) addTransientTerm(lo, hi);
    fixDeadEndCells(lo, hi);
    markCentreBeforeNeighbours(lo, hi, n);
    addNeighbourSum(lo, hi);
    storeNeighbourSum(lo, hi, n);
    relaxVelocity(lo, hi, phi);
  };
  auto inverseCentre = [n](int lo, int hi) {
    if (FSets.TransientAfterRelaxFlag != kTransientBeforeRelaxation && isTransient()) addTransientTerm(lo, hi);
    if (n == 1) setInverseCap(lo, hi);
    storeRelaxedInvAp(lo, hi, n);
  };
  if (parallel && !serialStepBetweenRelaxAndInverse()) {
    // Both passes touch only the part's own cells, and the residual reads
    // neither pass's results in other parts: one region instead of two
    // saves the threads a wake-up per equation.
    overCellsMeasured(true, [&](int lo, int hi) {
      centreAndRelax(lo, hi);
      inverseCentre(lo, hi);
    });
  } else {
    overCells(parallel, centreAndRelax);
    doubleFlaggedCentres(phi);
    if (nestSecondTransfer()) coupleNestedSourcesF261();
    overCellsMeasured(parallel, inverseCentre);
  }
  // The column averaging of CinvAp is a rule of the parallel form only: the
  // serial form keeps each cell's own value.
  if (parallel && n == 1 && FSets.InvApAverageFlag == kFlowSwitchOn) averageInvApColumns();
}

void momentumStep(int f) {
  // The pressure beyond the joins of a chain, for the fluxes beside the
  // joins and the interface cells' pressure gradient: the pressure
  // correction has changed it since the last step.
  exchangePressureBeyondInterfaces();
  const bool parallelCoefficients = beginMomentumEquations(true);
  const int last = wFromContinuity() ? 2 : 3;
  for (int n = 1; n <= last; ++n) {
    Equation = n;
    pointOldValues(velocityOld(n), velocityOld2(n));
    if (schemeDiffersFromPrevious(n)) {
      assembleCoefficients(parallelCoefficients, secondOrderStencil(n));
      stamp(kTimeSchemeCoefficients);
    }
    assembleMomentum(n, FSets.NoThreads > 0 && GSets.OmpSwitches[kOmpMomentumSources] == kOmpThreads);
    stamp(kTimeMomentumAssembled);
    FluxesComputed = 1;
    bugtrapRule(f);
    multigridAndBlockCorrection(f);
    stamp(kTimeMomentumCorrected);
    solveEquation();
    relaxVelocityAfterSolve();
    if (nestSourcesCoupled()) coupleNestedSources();
    stamp(kTimeMomentumSolved);
  }
}

}  // namespace quelm
