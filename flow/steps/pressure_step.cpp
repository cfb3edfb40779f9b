// The pressure-correction step of one inner iteration with the SIMPLE
// corrections, and the pressure equations of the SIMPLER-type couplings
// (F 171): from pseudo-velocities, the velocity update from them, and the
// second corrector.
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/constants.h"
#include "common/log.h"
#include "common/scoped.h"
#include "common/threads.h"
#include "flow/discretisation/boundary.h"
#include "flow/discretisation/discretisation.h"
#include "flow/flow.h"
#include "flow/flow_parts.h"
#include "flow/hooks.h"
#include "flow/steps/outer_iteration.h"
#include "flow/discretisation/sources.h"
#include "flow/steps/steps.h"
#include "flow/discretisation/surface_storage.h"
#include "flow/turbulence/turbulence.h"
#include "grid/column_walk.h"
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

namespace quelm {

namespace {

bool topCellWithBottom(int c) { return Ccellt[c] == 0 && isCell(Ccellb[c]); }
bool freeSurfaceTopRule() { return SurfaceMethodChoice.topCellRule; }

// The surface stiffness of F 296 = 2 and 3 per metre of cell height, taken
// at the bottom cell of the column.
double columnSurfaceStiffness(int c) {
  const int b = bottomCellOf(c);
  const double depth = Bdepth[Cbed[b]];
  double r = depth > 0 ? 2.0 * Fareaz[Csurfb[b]] / (depth * TimeStep * kSpecificWeight) : 0;
  if (FSets.SurfaceStorageSource == kStorageDepthTermPerIteration) r *= FSets.InnerIterMax * FSets.SurfaceMethodInterval;
  return r;
}

// Centre coefficient of the pressure correction in cell c: the neighbour sum
// with its floor and the additions that the coupling and surface options ask
// for.
void pressureCentre(int c) {
  double a = Can[c] + Cas[c] + Cae[c] + Caw[c] + Cat[c] + Cab[c];
  if (a <= 1e-20) a = 1e-20;
  if (FSets.BlockCouplingMode == kCouplingCentreTiny) a += 1e-6;
  else if (FSets.BlockCouplingMode == kCouplingCentreSmall) a += 0.001;
  else if (FSets.BlockCouplingMode == kCouplingCentreUnit) a += 1.0;
  Cap[c] = a;
  // Ties the correction of a top cell to the linear extrapolation from the
  // cell below to zero at the water surface.
  if (freeSurfaceTopRule() && topCellWithBottom(c)) {
    const int b = Ccellb[c];
    Cap[c] = 1e20;
    Cab[c] = Ckdist[c] * 1e20 / (Ckdist[b] + 2.0 * Ckdist[c]);
  }
  if (SurfaceMethodChoice.freeSurface) {
    if (FSets.SurfaceStorageSource == kStorageHalvedSource) {
      Csource[c] *= 0.5;
    } else if ((FSets.SurfaceStorageSource == kStorageDepthTerm || FSets.SurfaceStorageSource == kStorageDepthTermPerIteration) &&
               SurfaceMethodChoice.referenceColumn && Bdepth.allocated() && isTransient()) {
      Cap[c] += Ckdist[c] * columnSurfaceStiffness(c);
    } else if (FSets.SurfaceStorageSource == kStorageVariant4) {
      if (Ccellt[c] == 0) Cap[c] += Fareaz[Csurfb[c]] * kGravity * kWaterDensity / KSets.Relax[4];
    }
  }
  Cap[c] += surfaceStorageOnCentre(c) + openSurfaceOnCentre(c);
  if (isolatedCellDampingOn()) {
    const int lateral = isCell(Ccelle[c]) + isCell(Ccellw[c]) + isCell(Ccelln[c]) + isCell(Ccells[c]);
    if (lateral <= 1 && Ccellt[c] == 0 && Ccellb[c] == 0) Cap[c] += Cvol[c] * FSets.IsolatedCellDamping;
  }
}

// Centre coefficients, a zero start for the correction, and the residual
// (which for the pressure correction reads only Csource).
void assemblePressureCentre(bool parallel) {
  overCellsMeasured(parallel, [](int lo, int hi) {
    for (int c = lo; c <= hi; ++c) {
      pressureCentre(c);
      Cf[c] = 0;
    }
  });
}

// Pause point 3 or 4 of the corrections. Nothing in a running process
// changes PauseFlag, so a wait would never end: the point is logged as
// passed. After point 3 a value of 100 asks for the pause at the next inner
// iteration (3), and 101 becomes the grid generator's pause value (1).
void waitAtPausePoint(int value) {
  if (PauseFlag == value) {
    logWrite("PauseFlag = %d\n", value);
    std::snprintf(StatusText, sizeof StatusText, "PauseFlag = %d", value);
  }
  if (value != 3) return;
  if (PauseFlag == kPauseMovedToCorrections) PauseFlag = kPauseCorrections;
  else if (PauseFlag == kPauseMovedToGrid) PauseFlag = kPauseBeforeGrid;
}

void writeDebugResults(const char* text, int f) {
  if (PSets.DebugResultIter != 0 && PSets.DebugResultIter < Iter) {
    std::snprintf(WrittenFromText, sizeof WrittenFromText, text, f);
    writeResults();
  }
}

// The correction of the triangular cells (F 235 = 6) smoothed with their
// four lateral neighbours. The solver's work array holds the smoothed values
// between the solve and the corrections.
void smoothTriangularCorrections() {
  Cf[0] = 0;
  for (int c = 1; c <= NoCells; ++c) Cf_work[c] = Cf[c];
  for (int c = 1; c <= NoCells; ++c)
    if (Ctrekant[c] != 0)
      Cf_work[c] = 0.75 * Cf[c] + 0.0625 * (Cf[Ccelle[c]] + Cf[Ccellw[c]] + Cf[Ccelln[c]] + Cf[Ccells[c]]);
  for (int c = 1; c <= NoCells; ++c) Cf[c] = Cf_work[c];
}

void blendNestedVelocitiesWithParents() {
  const double w = FSets.ParentBlendWeight;
  for (int c = 1; c <= NoCells; ++c) {
    const int p = CnestParent[c];
    if (p == 0) continue;
    U[c] = (1 - w) * U[c] + w * U[p];
    V[c] = (1 - w) * V[c] + w * V[p];
    W[c] = (1 - w) * W[c] + w * W[p];
  }
}


// The momentum equation of component n without its pressure gradient, for
// the pseudo-velocities; CinvAp for U is taken before a transient term that
// F 74 puts after the relaxation.
void assemblePseudoMomentum(int n) {
  clearEquation(FirstCell, LastCell);
  applyWallLaws(FirstCell, LastCell);
  boundary();
  optionalSources(n);
  addGravityAndSurfaceSlope(n, FirstCell, LastCell);
  addExtraMomentumSources(n);
  Vec1<double>& phi = velocity(n);
  Cf = viewOf(phi);
  if (FSets.TransientAfterRelaxFlag == kTransientBeforeRelaxation && isTransient()) addTransientTerm(FirstCell, LastCell);
  fixDeadEndCells(FirstCell, LastCell);
  addNeighbourSum(FirstCell, LastCell);
  relaxVelocity(FirstCell, LastCell, phi);
  if (n == 1) setInverseCap(FirstCell, LastCell);
  if (FSets.TransientAfterRelaxFlag != kTransientBeforeRelaxation && isTransient()) addTransientTerm(FirstCell, LastCell);
}

bool surfaceUpdateInsideIteration(int f, double previousLargest) {
  return SurfaceMethodChoice.method == SurfaceMethod::ColumnBalanceInside && previousLargest < 1e6 &&
         f == FSets.InnerIterMax && surfaceUpdateDue(SurfaceUpdateSchedule::EveryFlowIteration);
}

// Cap of the fast solver's pressure correction: the neighbour sum (1 where
// it vanishes) and the damping of isolated cells.
void pressureCentreFast(int c) {
  Cap[c] = Cae[c] + Caw[c] + Can[c] + Cas[c] + Cat[c] + Cab[c];
  if (Cap[c] < 1e-30) Cap[c] = 1.0;
  // The surface's storage (F 36 = 5 and 6 in time) puts the level change of
  // a correction into the source of the top cell; without its coefficient
  // on the centre the correction fed itself and diverged in the first step.
  Cap[c] += surfaceStorageOnCentre(c) + openSurfaceOnCentre(c);
  if (isolatedCellDampingOn()) {
    const int lateral = isCell(Ccelle[c]) + isCell(Ccells[c]) + isCell(Ccelln[c]) + isCell(Ccellw[c]);
    if (lateral <= 1 && Ccellt[c] == 0 && Ccellb[c] == 0) Cap[c] += Cvol[c] * FSets.IsolatedCellDamping;
  }
}

}  // namespace

ContinuityDefect measureContinuityDefect() {
  // The parts' defects joined in part order: the largest is the first cell
  // of the range that holds it, as in one pass.
  struct Defect {
    ContinuityDefect d{0, 0, 1};
    Defect& operator+=(const Defect& o) {
      d.sum += o.d.sum;
      if (o.d.largest > d.largest) d.largest = o.d.largest, d.cell = o.d.cell;
      return *this;
    }
  };
  // One pass over Csource is less work than waking the threads for it: the
  // parts are summed on this thread, in the same order.
  const int parts = parallelForm(GSets.OmpSwitches[7]) ? FSets.NoThreads : 1;
  auto defectOfPart = [](int lo, int hi) {
    Defect part;
    for (int c = lo; c <= hi; ++c) {
      part.d.sum += Csource[c];
      if (std::fabs(Csource[c]) > part.d.largest) {
        part.d.largest = std::fabs(Csource[c]);
        part.d.cell = c;
      }
    }
    return part;
  };
  return sumThreadParts<Defect>(FirstCell, LastCell, parts, defectOfPart, false).d;
}

int pressureCorrectionStep(int f, double previousLargest) {
  if (FSets.CouplingOption == kCouplingSecondCorrector) {
    for (int c = FirstCell; c <= LastCell; ++c) {  // velocities before the correction
      U_hat[c] = U[c];
      V_hat[c] = V[c];
      W_hat[c] = W[c];
    }
  }
  Equation = 4;
  Cf = viewOf(CfOwn);
  Cf_old = viewOf(Cf_oldOwn);
  assembleFluxes(parallelForm(GSets.OmpSwitches[3]));
  stamp(kTimePressureFluxes);
  if (pressureCorrectionAfterFluxes(f, previousLargest, true) == 1) return 1;
  stamp(kTimePressureStepDone);
  return 0;
}

int pressureCorrectionAfterFluxes(int f, double previousLargest, bool solverRules) {
  if (solverRules && surfaceUpdateInsideIteration(f, previousLargest)) {
    recordGroupCarriagesBeforeSurfaceMove();
    flowHooks().surface();
    return 1;
  }
  // With F 171 = 1 the coefficients, the continuity source and the
  // corrections of fluxes and velocities read the consistent inverse centre
  // coefficients of U, so that the corrected fluxes satisfy the continuity
  // the equation was solved for.
  ScopedSwap<Vec1<double>> relaxedInvAp(CinvAp, CrelaxAp, solverRules && FSets.CouplingOption == kCouplingConsistent && CrelaxAp.allocated());
  if (solverRules && SurfaceMethodChoice.method == SurfaceMethod::UnstructuredPoints && previousLargest < 1e6 &&
      KSets.SurfaceUpdateFlag == kSurfaceUpdated && f == FSets.InnerIterMax) {
    computeContinuitySource(ContinuityTerms::WaterBalance);
    flowHooks().solveSurfaceUnstructured();
  }
  assemblePressureCorrectionSources();
  solvePressureCorrectionEquation(f);
  if (solverRules && FSets.TriangleVariant == kTriangleSmoothedCorrection && Ctrekant.allocated())
    smoothTriangularCorrections();
  applyPressureCorrection(f);
  return 0;
}

void assemblePressureCorrectionSources() {
  if (FSets.NoThreads > 1 && parallelForm(GSets.OmpSwitches[7]) && !multiNeighbourGrid()) {
    // The coefficients read the inverse centres and write the coefficient
    // slots; the net outflow reads the fluxes and writes Csource. Neither
    // reads what the other writes, so one region does both and the threads
    // are woken once.
    checkPressureCorrectionSurfaceRange();
    int first, last;
    continuityCellRange(first, last);
    forTwoRangesInBalancedParts(FlowPartBalance, FirstSurface, LastSurface, pressureCorrectionCoefficientsOfSurfaces,
                                first, last, netOutflowOfCells, FSets.NoThreads);
    finishContinuitySource(ContinuityTerms::All);
  } else {
    computePressureCorrectionCoefficients();
    computeContinuitySource();
  }
  if (FSets.TriangleVariant == kTriangleHalvedContinuity && Ctrekant.allocated())
    for (int c = 1; c <= NoCells; ++c)
      if (Ctrekant[c] != 0) Csource[c] *= 0.5;
}

void solvePressureCorrectionEquation(int f) {
  stamp(kTimePressureSources);
  if (NoNestBoundSurf > 0) addZoneInterfaceFluxes();
  stamp(kTimePressureZoneFluxes);
  assemblePressureCentre(parallelForm(GSets.OmpSwitches[7]));
  multigridAndBlockCorrection(f);
  stamp(kTimePressureAssembled);
  if (FSets.SkipPressureSolve == kPressureSolved) solveEquation();
  stamp(kTimePressureSolved);
}

void applyPressureCorrection(int f) {
  if (FSets.BlockCouplingMode == kCouplingPressureExchanged) exchangeBoundaryPressure();
  bugtrapRule(f);
  if (pressureDebugDumpOn()) writePressureCorrectionDebug();
  // The shift gives the correction a level, 0 in the last cell: a converged
  // flow's pressure then stays where it is (an offset kept there lowered the
  // whole field at every iteration, so the level written followed the
  // iteration count). With the surface's storage the correction has its
  // own, the water the surface stores, and above an open surface it holds 0.
  const bool heldAtLastCell = FSets.GravityOption == kGravityOff && PressureDebugDump == kPressureDebugOff &&
                              NoCells >= 1 && !surfaceStorageInPressureCorrection() &&
                              !openSurfaceInPressureCorrection();
  if (heldAtLastCell) {
    const double shift = Cf[NoCells];
    for (int c = FirstCell; c <= LastCell; ++c) Cf[c] -= shift;
  }
  if (FSets.SupercriticalFlag == kFlowSwitchOn) averageSupercriticalColumns();
  writeDebugResults("Before SIMPLE-corrections %d", f);
  waitAtPausePoint(3);
  stamp(kTimeCorrectionsBegin);
  if (parallelForm(GSets.OmpSwitches[4])) correctVelocitiesAndPressureInParts(f);
  else correctVelocitiesAndPressure(f, FirstSurface, LastSurface, FirstCell, LastCell);
  if (NoNestBoundSurf > 0) keepCorrectedNestedExchange();
  adjustEdgePressures();
  // A block's last cell holds only its own level: a chain takes one.
  alignChainPressureLevel(heldAtLastCell && !freeSurfaceTopRule());
  stamp(kTimeCorrectionsDone);
  waitAtPausePoint(4);
  writeDebugResults("After SIMPLE-corrections %d", f);
  if (verticalFluxFromContinuity()) computeVerticalFluxFromContinuity();
  if (freeSurfaceTopRule()) {
    for (int c = FirstCell; c <= LastCell; ++c) {
      const int b = Ccellb[c];
      if (topCellWithBottom(c)) Pres[c] = Pres[b] * Ckdist[c] / (Ckdist[b] + 2.0 * Ckdist[c]);
    }
  }
  if (yieldBlockOn() && blockDampingOn()) flowHooks().dampBlockVelocities();
  if (NoNestBoundSurf > 0 && FSets.ParentBlendWeight > 1e-8 && CnestParent.allocated()) blendNestedVelocitiesWithParents();
  const ContinuityDefect d = measureContinuityDefect();
  ContDefect = d.sum;
  DefMax = d.largest;
  DefMaxCell = d.cell;
}

void moveSurfaceAfterEarlyEnd(int done, double largest) {
  if (done >= FSets.InnerIterMax || SurfaceMethodChoice.method != SurfaceMethod::ColumnBalanceInside || !(largest < 1e6) ||
      !surfaceUpdateDue(SurfaceUpdateSchedule::EveryFlowIteration))
    return;
  recordGroupCarriagesBeforeSurfaceMove();
  flowHooks().surface();
}

int pressureCorrectionStepFast(int f, double previousLargest) {
  Equation = 4;
  Cf = viewOf(CfOwn);
  Cf_old = viewOf(Cf_oldOwn);
  computeFluxes(FirstSurface, LastSurface);
  if (surfaceUpdateInsideIteration(f, previousLargest)) {
    recordGroupCarriagesBeforeSurfaceMove();
    flowHooks().surface();
    return 1;
  }
  computePressureCorrectionCoefficients();
  computeContinuitySource();
  if (NoNestBoundSurf > 0) addZoneInterfaceFluxes();
  for (int c = FirstCell; c <= LastCell; ++c) pressureCentreFast(c);
  MaxResidual[4] = 0;
  computeResidual(FirstCell, LastCell);
  for (int c = FirstCell; c <= LastCell; ++c) Cf[c] = 0;
  if (Cf_work.allocated())
    for (int c = FirstCell; c <= LastCell; ++c) Cf_work[c] = 0;
  multigridAndBlockCorrection(f);
  solveEquation();
  if (FSets.SupercriticalFlag == kFlowSwitchOn) averageSupercriticalColumns();
  waitAtPausePoint(3);
  correctVelocitiesAndPressure(f, FirstSurface, LastSurface, FirstCell, LastCell);
  adjustEdgePressures();
  waitAtPausePoint(4);
  if (verticalFluxFromContinuity()) computeVerticalFluxFromContinuity();
  if (NoNestBoundSurf > 0 && FSets.ParentBlendWeight > 1e-8 && CnestParent.allocated()) blendNestedVelocitiesWithParents();
  return 0;
}

namespace {

// The face fluxes the pressure equation balances. They are the fluxes the
// momentum steps will form, with their pressure-weighted interpolation,
// from the velocities the momentum equations give under the present
// pressure (pseudo-velocity plus the inverse centre times the pressure
// force); the pressure equation solves for the change of the pressure that
// removes their defect. So the pressure that solves it is the one under
// which the momentum steps' fluxes keep continuity. Plain pseudo-velocity
// fluxes, weighed against the pressure by CinvAp alone, leave a pressure the
// momentum steps' interpolation does not balance wherever the velocities
// are relaxed or a face lacks a far cell, and the two steps then never
// agree.
void pseudoVelocityFluxes() {
  const int last = wFromContinuity() ? 2 : 3;
  std::vector<double> force[3];
  for (int n = 1; n <= last; ++n) {
    Equation = n;
    for (int c = FirstCell; c <= LastCell; ++c) Csource[c] = 0;
    addPressureGradientSource(FirstCell, LastCell);
    Vec1<double>& hat = pseudoVelocity(n);
    std::vector<double>& added = force[n - 1];
    added.assign(static_cast<std::size_t>(LastCell - FirstCell + 1), 0.0);
    for (int c = FirstCell; c <= LastCell; ++c) {
      added[static_cast<std::size_t>(c - FirstCell)] = CinvAp[c] * Csource[c];
      hat[c] += CinvAp[c] * Csource[c];
    }
  }
  Equation = 4;
  {
    ScopedSwap<Vec1<double>> u(U, U_hat), v(V, V_hat), w(W, W_hat);
    computeFluxes(FirstSurface, LastSurface);
  }
  for (int n = 1; n <= last; ++n) {
    Vec1<double>& hat = pseudoVelocity(n);
    for (int c = FirstCell; c <= LastCell; ++c) hat[c] -= force[n - 1][static_cast<std::size_t>(c - FirstCell)];
  }
}

}  // namespace

double pseudoPressureRelaxation() {
  // Without a pressure correction after the momentum step (F 171 = 4) the
  // momentum velocities keep their continuity defect, and the pressure
  // equation would put the whole of it into the pressure at every inner
  // iteration, as an unrelaxed pressure correction does: the pressure
  // relaxation of K 3 takes its part. Where a pressure correction or the
  // velocity update follows, the pressure is the equation's own.
  return FSets.CouplingOption == kCouplingPseudoMomentum ? RelaxPres : 1.0;
}

void pseudoVelocityStep(int f) {
  Equation = 1;
  computeEddyViscosity(FirstCell, LastCell);
  computeCoefficients(FirstSurface, LastSurface);
  const int last = wFromContinuity() ? 2 : 3;
  for (int n = 1; n <= last; ++n) {
    Equation = n;
    pointOldValues(velocityOld(n), velocityOld2(n));
    if (n > 1 && SchemeFlag[n] != SchemeFlag[n - 1]) assembleCoefficients(false, secondOrderStencil(n));
    assemblePseudoMomentum(n);
    Vec1<double>& phi = velocity(n);
    Vec1<double>& hat = pseudoVelocity(n);
    const bool second = secondOrderStencil(n);
    for (int c = FirstCell; c <= LastCell; ++c) {
      auto v = [&phi](int m) { return m > 0 ? phi[m] : 0.0; };
      double sum = Csource[c] + Cae[c] * v(Ccelle[c]) + Caw[c] * v(Ccellw[c]) + Can[c] * v(Ccelln[c]) +
                   Cas[c] * v(Ccells[c]) + Cat[c] * v(Ccellt[c]) + Cab[c] * v(Ccellb[c]);
      if (second) {
        auto far = [&](const Vec1<int>& side, int m) { return m > 0 ? v(side[m]) : 0.0; };
        sum += Caee[c] * far(Ccelle, Ccelle[c]) + Caww[c] * far(Ccellw, Ccellw[c]) + Cann[c] * far(Ccelln, Ccelln[c]) +
               Cass[c] * far(Ccells, Ccells[c]) + Catt[c] * far(Ccellt, Ccellt[c]) + Cabb[c] * far(Ccellb, Ccellb[c]);
      }
      hat[c] = sum * CinvAp[c];
    }
  }
  // The pressure equation is solved for the change of the pressure that
  // gives these fluxes continuity, from a zero start as the pressure
  // correction is: its multigrid step forms the values of a correction,
  // which on the pressure itself would replace the pressure by a coarse
  // solution at every inner iteration and leave the sweeps a defect they
  // cannot remove.
  Equation = 4;
  Cf = viewOf(CfOwn);
  if (FluxesComputed == 1) pseudoVelocityFluxes();
  computePressureCorrectionCoefficients();
  computeContinuitySource();
  if (NoNestBoundSurf > 0) addZoneInterfaceFluxes();
  // The surface's storage (F 36 = 5 and 6 in time) is in the source at the
  // present pressure; its coefficient on the centre lets a change of the
  // pressure change it, as in the pressure correction.
  for (int c = FirstCell; c <= LastCell; ++c) {
    Cap[c] = Can[c] + Cas[c] + Cae[c] + Caw[c] + Cat[c] + Cab[c];
    if (Cap[c] <= 1e-20) Cap[c] = 1e-20;
    Cap[c] += surfaceStorageOnCentre(c) + openSurfaceOnCentre(c);
    Cf[c] = 0;
  }
  if (Cf_work.allocated())
    for (int c = FirstCell; c <= LastCell; ++c) Cf_work[c] = 0;
  multigridAndBlockCorrection(f);
  solveEquation();
  const double relax = pseudoPressureRelaxation();
  for (int c = FirstCell; c <= LastCell; ++c) Pres[c] += relax * Cf[c];
  // This step assembles the momentum equations too: from now on it forms
  // the fluxes of its pseudo-velocities, also where no momentum step
  // follows (the velocity update), which would otherwise leave the
  // pressure equation balancing the start-up fluxes for the whole run.
  FluxesComputed = 1;
}

void velocityUpdateStep() {
  for (int n = 1; n <= 3; ++n) {
    Equation = n;
    for (int c = FirstCell; c <= LastCell; ++c) Csource[c] = 0;
    addPressureGradientSource(FirstCell, LastCell);
    Vec1<double>& phi = velocity(n);
    Vec1<double>& hat = pseudoVelocity(n);
    for (int c = FirstCell; c <= LastCell; ++c) phi[c] = hat[c] + CinvAp[c] * Csource[c];
  }
  measureContinuityOfVelocities();
}

void measureContinuityOfVelocities() {
  Equation = 4;
  computeFluxes(FirstSurface, LastSurface);
  // The defect of the fluxes with the discharges the groups bring and take:
  // the faces of a group carry no flux of their own, so the net outflow
  // alone would count the whole discharge twice as a defect.
  computeContinuitySource(ContinuityTerms::WaterBalance);
  MaxResidual[4] = 0;
  computeResidual(FirstCell, LastCell);
  const ContinuityDefect d = measureContinuityDefect();
  ContDefect = d.sum;
  DefMax = d.largest;
  DefMaxCell = d.cell;
}

void secondCorrectorStep(int f) {
  for (int c = FirstCell; c <= LastCell; ++c) {
    U_hat[c] -= U[c];
    V_hat[c] -= V[c];
    W_hat[c] -= W[c];
    Pres[c] += RelaxPres * Cf[c];
  }
  Equation = 1;
  computeCoefficients(FirstSurface, LastSurface);
  Equation = 4;
  for (int c = FirstCell; c <= LastCell; ++c) {
    Csource[c] = -netOutflow(c);
    Cf[c] = 0;
  }
  computePressureCorrectionCoefficients();
  computeContinuitySource();
  multigridAndBlockCorrection(f);
  solveEquation();
  correctVelocitiesAndPressure(f, FirstSurface, LastSurface, FirstCell, LastCell);
  adjustEdgePressures();
  for (int c = FirstCell; c <= LastCell; ++c) Pres[c] += RelaxPres * Cf[c];
}

}  // namespace quelm
