// One inner iteration of the flow solver: the fixed sequence of momentum,
// pressure correction, k, epsilon and water-quality steps, each assembled
// from the discretisation services and solved in place.
#include "flow/inner_iteration.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>

#include "common/log.h"
#include "flow/boundary.h"
#include "flow/discretisation.h"
#include "flow/flow.h"
#include "flow/flow_parts.h"
#include "flow/sources.h"
#include "flow/turbulence/turbulence.h"
#include "model/flow_state.h"
#include "io/io.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "solver/solver.h"

namespace quelm {

void skipNotBuilt(const char* name) {
  static std::set<std::string> reported;
  bool first;
#pragma omp critical(skip_not_built)
  first = reported.insert(name).second;
  if (first) logTaskNotBuilt(name);
}

namespace {

constexpr double kSmallTimeStep = 1e-8;

bool transient() { return TimeStep > kSmallTimeStep; }
bool secondOrder(int equation) { return SchemeFlag[equation] == 1; }

// Cap += the neighbour coefficients of the cell (second-order ones and the
// multi-neighbour lists as the current equation has them).
void addNeighbourSum(int c) {
  Cap[c] += Can[c] + Cas[c] + Cae[c] + Caw[c] + Cat[c] + Cab[c];
  const bool second = secondOrder(Equation);
  if (second) Cap[c] += Cann[c] + Cass[c] + Caee[c] + Caww[c] + Catt[c] + Cabb[c];
  if (MultiNeighbourFlag > 0) {
    const int passes = second ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      for (int m = 0; m < CcelleNo[c]; ++m) Cap[c] += CaeList[c][m];
      for (int m = 0; m < CcellwNo[c]; ++m) Cap[c] += CawList[c][m];
      for (int m = 0; m < CcellnNo[c]; ++m) Cap[c] += CanList[c][m];
      for (int m = 0; m < CcellsNo[c]; ++m) Cap[c] += CasList[c][m];
    }
  }
}

void addNeighbourSum(int first, int last) {
  for (int c = first; c <= last; ++c) addNeighbourSum(c);
}

void relaxVelocity(int first, int last, Vec1<double>& phi) {
  for (int c = first; c <= last; ++c) {
    Cap[c] *= InvRelaxVel;
    Csource[c] += Cap[c] * (1.0 - RelaxVel) * phi[c];
  }
}

void zeroNeighbourCoefficients(int first, int last, int equation) {
  for (int c = first; c <= last; ++c) {
    Cae[c] = Caw[c] = Can[c] = Cas[c] = Cat[c] = Cab[c] = 0;
  }
  if (secondOrder(equation) && Caee.allocated()) {
    for (int c = first; c <= last; ++c) Caee[c] = Caww[c] = Cann[c] = Cass[c] = Catt[c] = Cabb[c] = 0;
  }
}

void clearEquation(int first, int last) {
  for (int c = first; c <= last; ++c) Cap[c] = Csource[c] = 0;
}

// The neighbour coefficients of the current equation; the second-order
// assembly is not built yet, so a second-order scheme falls back to the
// first-order coefficients.
void assembleCoefficients(int first, int last, bool second) {
  if (second) skipNotBuilt("computeCoefficientsSecondOrder (second-order coefficients)");
  computeCoefficients(first, last);
}

void stamp(int n) { OmpTimes[n] = omp_get_wtime(); }

Vec1<double>& velocity(int n) { return n == 1 ? U : (n == 2 ? V : W); }
Vec1<double>& velocityOld(int n) { return n == 1 ? U_old : (n == 2 ? V_old : W_old); }
Vec1<double>& velocityOld2(int n) { return n == 1 ? U_old2 : (n == 2 ? V_old2 : W_old2); }
Vec1<double>& pseudoVelocity(int n) { return n == 1 ? U_hat : (n == 2 ? V_hat : W_hat); }

void pointOldValues(Vec1<double>& old, Vec1<double>& old2) {
  if (old.allocated()) Cf_old = viewOf(old);
  if (SecondOrderTimeFlag > 0 && old2.allocated()) Cf_old2 = viewOf(old2);
}

// Calls that the option values ask for but whose services are not built.
void optionalServices(int n) {
  if (VegetationOption > 0) skipNotBuilt("addVegetationTerms (vegetation)");
  if (NoNestBoundSurf > 0) skipNotBuilt("addZoneInterfaceFluxes (nested blocks)");
  if (n <= 3 && TemperatureFlag == 1 && TempDensityFlag == 0) skipNotBuilt("addDensitySources (density currents)");
}

double waterDensity(double t) { return 0.9999726 * (1.0 - 9.297173e-6 * std::pow(std::fabs(t - 4.029325), 1.894816)); }

// Wind, density, temperature buoyancy and Coriolis sources of velocity
// component n.
void extraMomentumSources(int n) {
  if (Wind[0] > 1e-10 && n != 3) addWindStress(n);
  if (TempDensityFlag == 1 && n == 3 && Ccomp.allocated()) {
    const double ref = waterDensity(RefTemperature);
    for (int c = FirstCell; c <= LastCell; ++c) Csource[c] += 1000.0 * Cvol[c] * (ref - waterDensity(Ccomp[0][c]));
  }
  if (CoriolisFlag == 1) addCoriolisForce();
}

void fixDeadEndCells() {
  if (FixedCellFlag != 1 || !Cdeadend.allocated()) return;
  for (int c = FirstCell; c <= LastCell; ++c)
    if (Cdeadend[c] == 1) Cap[c] += 1000.0 * Cvol[c];
}

void setInverseCap(int first, int last) {
  for (int c = first; c <= last; ++c) {
    if (Cap[c] < 1e-30 || Cap[c] > 1e20) reportBadCap(c);
    CinvAp[c] = 1.0 / Cap[c];
  }
}

void multigridAndBlockCorrection(int f) {
  const int choice = SolverChoice[Equation];
  if (NoMultigridLevels > 0 &&
      (choice == 10 || (choice == 11 && f == 1) || (choice == 12 && f == 1 && Iter == 1)))
    skipNotBuilt("solveMultigrid (multigrid)");
  if (choice == 1 || (choice == 2 && f == 1) || (choice == 3 && f == 1 && Iter == 1))
    applyBlockCorrection();
}

void bugtrapRule(int f) {
  if (Iter == BugtrapIter + 1 && cellno != 0 && f <= 2) writeBugtrap(f);
}

bool steepCell(int c) {
  if (!Barea.allocated() || !Cbed.allocated()) return false;
  const double horizontal = Fareaz[Csurfb[c]];
  return horizontal > 0 && Barea[Cbed[c]] / horizontal > 1.1;
}
bool singleCellColumn(int c) { return Ccellb[c] == 0 && Ccellt[c] == 0; }

void doubleCentre(int c) {
  Cap[c] *= 2.0;
  Csource[c] += Cap[c] * 0.5 * Cf[c];
}

// Weight of the yield block in the W equation.
void addYieldBlockWeight() {
  int b = 0;
  if (YieldBlockOption > 1 && NoBlocks >= 2 && Blocks[2].lowerLayerFlag > 0) b = 2;
  else if (YieldBlockOption == 1) b = 1;
  if (b == 0) return;
  const int first = Blocks[b].firstCell;
  for (int c = Blocks[b].firstCell; c <= Blocks[b].lastCell; ++c) {
    const int top = Ccellt[c], bottom = Ccellb[c];
    if (top > first && bottom == 0) Csource[c] -= 4905.0 * (Cvol[c] + Cvol[top]);
    else if (bottom > 0 && top < first) Csource[c] -= 4905.0 * (Cvol[c] + Cvol[bottom]);
    else Csource[c] -= 9810.0 * Cvol[c];
  }
}

// Momentum sources of component n, serial form.
void momentumSourcesSerial(int n) {
  clearEquation(FirstCell, LastCell);
  applyWallLaws(FirstCell, LastCell);
  if (YieldBlockOption != 0) {
    const int keep = PressureGradientScheme;
    PressureGradientScheme = 5;
    addPressureGradientSource(Blocks[1].firstCell, Blocks[1].lastCell);
    if (NoBlocks >= 2) {
      PressureGradientScheme = 6;
      addPressureGradientSource(Blocks[2].firstCell, Blocks[2].lastCell);
    }
    PressureGradientScheme = keep;
  } else {
    addPressureGradientSource(FirstCell, LastCell);
  }
  if (BlockCouplingMode == 1) exchangeBoundaryPressureSource();
  if (BlockCouplingMode == 2) exchangeBoundaryPressureSource2();
  boundary();
  stamp(5);
  optionalServices(n);
  addGravityAndSurfaceSlope(n, FirstCell, LastCell);
  if (n == 3) addYieldBlockWeight();
  extraMomentumSources(n);
  if (ConcBuoyancyFactor > 0.001 && n == 3) addVolumeSource();
  if (SchemeFlag[n] > 9) skipNotBuilt("addHigherOrderCorrection (higher-order convection)");
  if (TransientAfterRelaxFlag == 0 && transient()) addTransientTerm(FirstCell, LastCell);
  fixDeadEndCells();
  if (CouplingOption == 1 && n == 1 && CrelaxAp.allocated())
    for (int c = FirstCell; c <= LastCell; ++c) CrelaxAp[c] = Cap[c] != 0 ? RelaxVel / Cap[c] : 0;
  Vec1<double>& phi = velocity(n);
  Cf = viewOf(phi);
  addNeighbourSum(FirstCell, LastCell);
  relaxVelocity(FirstCell, LastCell, phi);
  if (F235Int1 == 11 && Ctrekant.allocated())
    for (int c = FirstCell; c <= LastCell; ++c)
      if (Ctrekant[c] >= 1) doubleCentre(c);
  if (SteepBedSourceOption >= 1 && SteepBedSourceOption <= 3) {
    for (int c = FirstCell; c <= LastCell; ++c) {
      if (!steepCell(c)) continue;
      if (SteepBedSourceOption == 1 && !singleCellColumn(c)) continue;
      doubleCentre(c);
      if (SteepBedSourceOption == 3)
        for (int nb : {Ccellw[c], Ccells[c], Ccelle[c], Ccelln[c]})
          if (nb > 0) doubleCentre(nb);
    }
  }
  if (TransientAfterRelaxFlag != 0 && transient()) addTransientTerm(FirstCell, LastCell);
  if (NestCouplingOption > 10 && NestCouplingOption <= 19) skipNotBuilt("coupleNestedSourcesF261 (nested blocks)");
  if (n == 1) setInverseCap(FirstCell, LastCell);
  MaxResidual[n] = 0;
  computeResidual(FirstCell, LastCell);
}

// Mean of CinvAp over every column whose bottom cell is flat (height over
// horizontal size below 0.01), given to every cell of the column. Runs after
// the parallel region so that every cell of a column has its new CinvAp.
void averageInvApColumns() {
  for (int b = FirstCell; b <= LastCell; ++b) {
    if (Ccellb[b] != 0) continue;
    const double size = std::sqrt(Fareaz[Csurfb[b]]);
    if (!(size > 0) || Ckdist[b] / size >= 0.01) continue;
    double sum = 0;
    int count = 0;
    for (int c = b; c > 0; c = Ccellt[c]) sum += CinvAp[c], ++count;
    for (int c = b; c > 0; c = Ccellt[c]) CinvAp[c] = sum / count;
  }
}

// Momentum sources of component n, parallel form.
void momentumSourcesParallel(int n) {
  runCellParts([](int lo, int hi) {
    clearEquation(lo, hi);
    applyWallLaws(lo, hi);
    addPressureGradientSource(lo, hi);
    return 0.0;
  });
  stamp(5);
  if (BlockCouplingMode == 1) exchangeBoundaryPressureSource();
  if (BlockCouplingMode == 2) exchangeBoundaryPressureSource2();
  boundary();
  optionalServices(n);
  addGravityAndSurfaceSlope(n, FirstCell, LastCell);
  if (ConcBuoyancyFactor > 0.001 && n == 3) addVolumeSource();
  if (SchemeFlag[n] > 9) skipNotBuilt("addHigherOrderCorrection (higher-order convection)");
  Vec1<double>& phi = velocity(n);
  Cf = viewOf(phi);
  stamp(6);
  MaxResidual[n] = runCellParts([n, &phi](int lo, int hi) {
    if (transient()) addTransientTerm(lo, hi);
    if (CouplingOption == 1 && n == 1 && CrelaxAp.allocated())
      for (int c = lo; c <= hi; ++c) CrelaxAp[c] = Cap[c] != 0 ? RelaxVel / Cap[c] : 0;
    addNeighbourSum(lo, hi);
    relaxVelocity(lo, hi, phi);
    if (n == 1) setInverseCap(lo, hi);
    return computeResidualPart(lo, hi);
  });
  if (n == 1 && InvApAverageFlag == 1) averageInvApColumns();
  if (NestCouplingOption > 10 && NestCouplingOption <= 19) skipNotBuilt("coupleNestedSourcesF261 (nested blocks)");
}

void relaxAfterSolve() {
  if (Cf_old.data() == nullptr) return;
  if (F235Int1 == 10 && Ctrekant.allocated()) {
    const double w = FlaggedCellRelax;
    for (int c = FirstCell; c <= LastCell; ++c)
      if (Ctrekant[c] > 0) Cf[c] = w * Cf_old[c] + (1.0 - w) * Cf[c];
  }
  if (SteepBedRelaxOption == 1) {
    for (int c = FirstCell; c <= LastCell; ++c)
      if (steepCell(c)) Cf[c] = 0.5 * Cf_old[c] + 0.5 * Cf[c];
  } else if (SteepBedRelaxOption == 2) {
    for (int c = FirstCell; c <= LastCell; ++c)
      if (steepCell(c) && singleCellColumn(c)) Cf[c] = 0.8 * Cf_old[c] + 0.2 * Cf[c];
  }
}

bool parallelForm(int switchValue) { return NoThreads > 0 && switchValue != 1; }

// Momentum equations U, V and W.
void momentumStep(int f) {
  Equation = 1;
  if (parallelForm(OmpSwitches[1])) {
    runCellParts([](int lo, int hi) {
      computeEddyViscosity(lo, hi);
      zeroNeighbourCoefficients(lo, hi, 1);
      if (CoefficientCheck > 0) initCoefficientsForCheck(lo, hi);
      return 0.0;
    });
    if (FluxesComputed == 1) runSurfaceParts([](int lo, int hi) { computeFluxes(lo, hi); return 0.0; });
    if (F235Int1 > 7 && F235Int1 <= 23) skipNotBuilt("setTriangleSurfaceValues (triangular cells)");
    stamp(2);
    const bool second = secondOrder(1);
    runSurfaceParts([second](int lo, int hi) { assembleCoefficients(lo, hi, second); return 0.0; });
  } else {
    computeEddyViscosity(FirstCell, LastCell);
    zeroNeighbourCoefficients(FirstCell, LastCell, 1);
    if (CoefficientCheck > 0) initCoefficientsForCheck(FirstCell, LastCell);
    if (FluxesComputed == 1) computeFluxes(FirstSurface, LastSurface);
    if (F235Int1 > 7 && F235Int1 <= 23) skipNotBuilt("setTriangleSurfaceValues (triangular cells)");
    stamp(2);
    assembleCoefficients(FirstSurface, LastSurface, secondOrder(1));
  }
  stamp(3);
  if (CoefficientCheck == 1) checkCoefficients();
  const int last = WContinuityOption != 0 ? 2 : 3;
  for (int n = 1; n <= last; ++n) {
    Equation = n;
    pointOldValues(velocityOld(n), velocityOld2(n));
    if (n > 1 && SchemeFlag[n] != SchemeFlag[n - 1]) {
      if (parallelForm(OmpSwitches[1]) && SchemeFlag[n] != 1)
        runSurfaceParts([](int lo, int hi) { computeCoefficients(lo, hi); return 0.0; });
      else
        assembleCoefficients(FirstSurface, LastSurface, secondOrder(n));
      stamp(4);
    }
    if (NoThreads > 0 && OmpSwitches[2] == 0) momentumSourcesParallel(n);
    else momentumSourcesSerial(n);
    stamp(7);
    FluxesComputed = 1;
    bugtrapRule(f);
    multigridAndBlockCorrection(f);
    stamp(8);
    solveEquation();
    relaxAfterSolve();
    if (NestCouplingOption > 0 && NestCouplingOption <= 9) skipNotBuilt("coupleNestedSources (nested blocks)");
    stamp(9);
  }
}

// Pressure-correction centre coefficient and residual, serial form.
void pressureCentreSerial() {
  for (int c = FirstCell; c <= LastCell; ++c) {
    double a = Can[c] + Cas[c] + Cae[c] + Caw[c] + Cat[c] + Cab[c];
    if (a <= 1e-20) a = 1e-20;
    if (BlockCouplingMode == 4) a += 1e-6;
    else if (BlockCouplingMode == 5) a += 0.001;
    else if (BlockCouplingMode == 6) a += 1.0;
    Cap[c] = a;
  }
  if (FreeSurfaceOption > 12 && FreeSurfaceOption <= 19) {
    for (int c = FirstCell; c <= LastCell; ++c) {
      const int b = Ccellb[c];
      if (Ccellt[c] != 0 || b <= 0) continue;
      Cap[c] = 1e20;
      Cab[c] = Ckdist[c] * 1e20 / (Ckdist[b] + 2.0 * Ckdist[c]);
    }
  }
  if (FreeSurfaceOption > 0) {
    if (F296Int1 == 1) {
      for (int c = FirstCell; c <= LastCell; ++c) Csource[c] *= 0.5;
    } else if ((F296Int1 == 2 || F296Int1 == 3) && FreeSurfaceOption > 1 && Bdepth.allocated() && transient()) {
      double r = 0;
      for (int c = FirstCell; c <= LastCell; ++c) {
        if (Ccellb[c] == 0) {
          const double depth = Bdepth[Cbed[c]];
          r = depth > 0 ? 2.0 * Fareaz[Csurfb[c]] / (depth * TimeStep * 9810.0) : 0;
          if (F296Int1 == 3) r *= InnerIterMax * SurfaceMethodInterval;
        }
        Cap[c] += Ckdist[c] * r;
      }
    } else if (F296Int1 == 4) {
      for (int c = FirstCell; c <= LastCell; ++c)
        if (Ccellt[c] == 0) Cap[c] += Fareaz[Csurfb[c]] * 9.81 * 1000.0 / Relax[4];
    }
  }
  if (IsolatedCellDamping != 0) {
    for (int c = FirstCell; c <= LastCell; ++c) {
      const int lateral = (Ccelle[c] > 0) + (Ccellw[c] > 0) + (Ccelln[c] > 0) + (Ccells[c] > 0);
      if (lateral <= 1 && Ccellt[c] == 0 && Ccellb[c] == 0) Cap[c] += Cvol[c] * IsolatedCellDamping;
    }
  }
  MaxResidual[4] = 0;
  computeResidual(FirstCell, LastCell);
  for (int c = FirstCell; c <= LastCell; ++c) Cf[c] = 0;
}

void pressureCentreParallel() {
  MaxResidual[4] = runCellParts([](int lo, int hi) {
    for (int c = lo; c <= hi; ++c) {
      Cap[c] = Can[c] + Cas[c] + Cae[c] + Caw[c] + Cat[c] + Cab[c];
      if (Cap[c] < 1e-30) Cap[c] = 1;
      if (FreeSurfaceOption > 12 && FreeSurfaceOption <= 19 && Ccellt[c] == 0 && Ccellb[c] > 0) {
        const int b = Ccellb[c];
        Cap[c] = 1e20;
        Cab[c] = Ckdist[c] * 1e20 / (Ckdist[b] + 2.0 * Ckdist[c]);
      }
    }
    const double r = computeResidualPart(lo, hi);
    for (int c = lo; c <= hi; ++c) Cf[c] = 0;
    return r;
  });
}

// Net outflow of a cell from the surface fluxes (kg/s).
double netOutflow(int c) {
  auto flux = [](int s) { return s > 0 ? Fflux[s] : 0.0; };
  return flux(Csurfe[c]) - flux(Csurfw[c]) + flux(Csurfn[c]) - flux(Csurfs[c]) + flux(Csurft[c]) - flux(Csurfb[c]);
}

void waitAtPausePoint(int value, bool turnHundred) {
  if (PauseFlag != value) return;
  // Nothing in a running process changes PauseFlag, so the wait would never
  // end: say so and go on.
  logWrite("PauseFlag = %d\n", value);
  std::snprintf(StatusText, sizeof StatusText, "PauseFlag = %d", value);
  if (turnHundred && PauseFlag == 100) PauseFlag = 3;
  if (turnHundred && PauseFlag == 101) PauseFlag = 1;
}

void writeDebugResults(const char* text, int f) {
  if (DebugResultIter != 0 && DebugResultIter < Iter) {
    std::snprintf(WrittenFromText, sizeof WrittenFromText, text, f);
    writeResults();
  }
}

// Pressure correction with the SIMPLE corrections. Returns 1 after the
// F 36 = 6 surface update.
int pressureCorrectionStep(int f, double previousLargest) {
  if (CouplingOption == 3) {
    for (int c = FirstCell; c <= LastCell; ++c) {  // velocities before the correction
      U_hat[c] = U[c];
      V_hat[c] = V[c];
      W_hat[c] = W[c];
    }
  }
  Equation = 4;
  Cf = viewOf(CfOwn);
  Cf_old = viewOf(Cf_oldOwn);
  if (parallelForm(OmpSwitches[3])) runSurfaceParts([](int lo, int hi) { computeFluxes(lo, hi); return 0.0; });
  else computeFluxes(FirstSurface, LastSurface);
  stamp(10);
  if (FreeSurfaceOption == 6 && previousLargest < 1e6 && SurfaceUpdateFlag == 1 && f == InnerIterMax &&
      (FlagTSC == 0 || (Iter != 0 && std::fabs(std::fmod(Iter, SurfaceMethodInterval)) < 0.001))) {
    skipNotBuilt("surface (free-surface update)");
    return 1;
  }
  const bool swapInvAp = CouplingOption == 1 && CrelaxAp.allocated();
  if (swapInvAp) std::swap(CinvAp, CrelaxAp);
  if (FreeSurfaceOption == 50 && previousLargest < 1e6 && SurfaceUpdateFlag == 1 && f == InnerIterMax) {
    computeContinuitySource();
    skipNotBuilt("solveSurfaceUnstructured (unstructured water level)");
  }
  computePressureCorrectionCoefficients();
  computeContinuitySource();
  if (F235Int1 == 7 && Ctrekant.allocated())
    for (int c = 1; c <= NoCells; ++c)
      if (Ctrekant[c] != 0) Csource[c] *= 0.5;
  if (swapInvAp) std::swap(CinvAp, CrelaxAp);
  if (NoNestBoundSurf > 0) skipNotBuilt("addZoneInterfaceFluxes (nested blocks)");
  stamp(11);
  stamp(12);
  if (parallelForm(OmpSwitches[7])) pressureCentreParallel();
  else pressureCentreSerial();
  multigridAndBlockCorrection(f);
  stamp(13);
  if (SkipPressureSolve == 0) solveEquation();
  stamp(14);
  if (F235Int1 == 6 && Ctrekant.allocated()) {
    Cf[0] = 0;
    Vec1<double> smoothed;
    smoothed.allocate(NoCells + 1);
    for (int c = 1; c <= NoCells; ++c) smoothed[c] = Cf[c];
    for (int c = 1; c <= NoCells; ++c)
      if (Ctrekant[c] != 0)
        smoothed[c] = 0.75 * Cf[c] + 0.0625 * (Cf[Ccelle[c]] + Cf[Ccellw[c]] + Cf[Ccelln[c]] + Cf[Ccells[c]]);
    for (int c = 1; c <= NoCells; ++c) Cf[c] = smoothed[c];
  }
  if (BlockCouplingMode == 3) exchangeBoundaryPressure();
  bugtrapRule(f);
  if (F183Int1 > 0 && F183Int1 <= 99) writePressureCorrectionDebug();
  if (GravityOption == 0 && F183Int1 == 0 && NoCells >= 1) {
    const double shift = Cf[NoCells] + 0.001;
    for (int c = FirstCell; c <= LastCell; ++c) Cf[c] -= shift;
  }
  if (SupercriticalFlag == 1) skipNotBuilt("averageSupercriticalColumns (supercritical columns)");
  writeDebugResults("Before SIMPLE-corrections %d", f);
  waitAtPausePoint(3, true);
  stamp(15);
  if (parallelForm(OmpSwitches[4])) correctVelocitiesAndPressureInParts(f);
  else correctVelocitiesAndPressure(f, FirstSurface, LastSurface, FirstCell, LastCell);
  adjustEdgePressures();
  stamp(16);
  waitAtPausePoint(4, false);
  writeDebugResults("After SIMPLE-corrections %d", f);
  if (WContinuityOption > 0) skipNotBuilt("computeVerticalFluxFromContinuity (vertical flux from continuity)");
  if (FreeSurfaceOption > 12 && FreeSurfaceOption <= 19) {
    for (int c = FirstCell; c <= LastCell; ++c) {
      const int b = Ccellb[c];
      if (Ccellt[c] == 0 && b > 0) Pres[c] = Pres[b] * Ckdist[c] / (Ckdist[b] + 2.0 * Ckdist[c]);
    }
  }
  if (YieldBlockOption > 0 && BlockDampOption > 0) skipNotBuilt("dampBlockVelocities (yield block)");
  if (NoNestBoundSurf > 0 && ParentBlendWeight > 1e-8 && CnestParent.allocated()) {
    const double w = ParentBlendWeight;
    for (int c = 1; c <= NoCells; ++c) {
      const int p = CnestParent[c];
      if (p == 0) continue;
      U[c] = (1 - w) * U[c] + w * U[p];
      V[c] = (1 - w) * V[c] + w * V[p];
      W[c] = (1 - w) * W[c] + w * W[p];
    }
  }
  ContDefect = 0;
  DefMax = 0;
  DefMaxCell = 1;
  for (int c = FirstCell; c <= LastCell; ++c) {
    ContDefect += Csource[c];
    if (std::fabs(Csource[c]) > DefMax) {
      DefMax = std::fabs(Csource[c]);
      DefMaxCell = c;
    }
  }
  stamp(17);
  return 0;
}

// Pressure equation from pseudo-velocities (SIMPLER type).
void pseudoVelocityStep(int f) {
  Equation = 1;
  computeEddyViscosity(FirstCell, LastCell);
  computeCoefficients(FirstSurface, LastSurface);
  const int last = WContinuityOption != 0 ? 2 : 3;
  for (int n = 1; n <= last; ++n) {
    Equation = n;
    pointOldValues(velocityOld(n), velocityOld2(n));
    if (n > 1 && SchemeFlag[n] != SchemeFlag[n - 1]) assembleCoefficients(FirstSurface, LastSurface, secondOrder(n));
    clearEquation(FirstCell, LastCell);
    applyWallLaws(FirstCell, LastCell);
    boundary();
    optionalServices(n);
    addGravityAndSurfaceSlope(n, FirstCell, LastCell);
    extraMomentumSources(n);
    if (TransientAfterRelaxFlag == 0 && transient()) addTransientTerm(FirstCell, LastCell);
    fixDeadEndCells();
    Vec1<double>& phi = velocity(n);
    Cf = viewOf(phi);
    addNeighbourSum(FirstCell, LastCell);
    relaxVelocity(FirstCell, LastCell, phi);
    if (n == 1) setInverseCap(FirstCell, LastCell);
    if (TransientAfterRelaxFlag != 0 && transient()) addTransientTerm(FirstCell, LastCell);
    Vec1<double>& hat = pseudoVelocity(n);
    const bool second = secondOrder(n);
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
  Equation = 4;
  Cf = viewOf(Pres);
  if (FluxesComputed == 1) {
    std::swap(U, U_hat);
    std::swap(V, V_hat);
    std::swap(W, W_hat);
    const double keep = RhieChowRelax;
    RhieChowRelax = 0;
    computeFluxes(FirstSurface, LastSurface);
    computeEndFaceFluxes(FirstSurface, LastSurface);
    RhieChowRelax = keep;
    std::swap(U, U_hat);
    std::swap(V, V_hat);
    std::swap(W, W_hat);
  }
  computePressureCorrectionCoefficients();
  computeContinuitySource();
  if (NoNestBoundSurf > 0) skipNotBuilt("addZoneInterfaceFluxes (nested blocks)");
  for (int c = FirstCell; c <= LastCell; ++c) {
    Cap[c] = Can[c] + Cas[c] + Cae[c] + Caw[c] + Cat[c] + Cab[c];
    if (Cap[c] <= 1e-20) Cap[c] = 1e-20;
  }
  multigridAndBlockCorrection(f);
  solveEquation();
  Cf = viewOf(CfOwn);
}

// Velocities from the pseudo-velocities and the gradient of the new pressure.
void velocityUpdateStep() {
  for (int n = 1; n <= 3; ++n) {
    Equation = n;
    for (int c = FirstCell; c <= LastCell; ++c) Csource[c] = 0;
    addPressureGradientSource(FirstCell, LastCell);
    Vec1<double>& phi = velocity(n);
    Vec1<double>& hat = pseudoVelocity(n);
    for (int c = FirstCell; c <= LastCell; ++c) phi[c] = hat[c] + CinvAp[c] * Csource[c];
  }
  Equation = 4;
  computeFluxes(FirstSurface, LastSurface);
  for (int c = FirstCell; c <= LastCell; ++c) Csource[c] = -netOutflow(c);
  MaxResidual[4] = 0;
  computeResidual(FirstCell, LastCell);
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

// Finish of the k or epsilon equation on cells lo..hi; epsilon relaxes only
// the cells that the wall laws have not fixed.
double turbulenceFinish(int lo, int hi, double relax, Vec1<double>& phi, bool onlyFree, bool residualPart) {
  if (transient()) addTransientTerm(lo, hi);
  addNeighbourSum(lo, hi);
  for (int c = lo; c <= hi; ++c) {
    if (onlyFree && Cap[c] >= 1e20) continue;
    Cap[c] = Cap[c] / relax;
    Csource[c] += Cap[c] * (1.0 - relax) * phi[c];
  }
  return residualPart ? computeResidualPart(lo, hi) : 0.0;
}

void turbulencePreparation(int equation, bool parallel, bool kEquation) {
  if (parallel) {
    runCellParts([equation](int lo, int hi) {
      computeEddyViscosity(lo, hi);
      zeroNeighbourCoefficients(lo, hi, equation);
      computeTurbProduction(lo, hi);
      applyWallLaws(lo, hi);
      return 0.0;
    });
  } else {
    computeEddyViscosity(FirstCell, LastCell);
    zeroNeighbourCoefficients(FirstCell, LastCell, equation);
    computeTurbProduction(FirstCell, LastCell);
    applyWallLaws(FirstCell, LastCell);
  }
  if (kEquation) {
    Cidist[0] = 0;
    Cjdist[0] = 0;
    Fflux[0] = 0;
  }
  if (parallel && !(kEquation && OmpSwitches[0] != 0)) {
    if (kEquation) skipNotBuilt("coefficient1 (k coefficients)");
    runSurfaceParts([](int lo, int hi) { computeCoefficients(lo, hi); return 0.0; });
  } else {
    if (kEquation && parallel) skipNotBuilt("coefficient1 (k coefficients)");
    computeCoefficients(FirstSurface, LastSurface);
  }
}

void turbulenceSources(int equation) {
  boundary();
  optionalServices(equation);
  if (FixedCellFlag == 1) fixDeadEndCells();
  if (Wind[0] > 1e-10) addWindStress(equation);
}

void turbulenceStep(int f) {
  // k
  Equation = 5;
  pointOldValues(Ck_old, Ck_old);
  U[0] = V[0] = W[0] = 0;
  stamp(18);
  turbulencePreparation(5, parallelForm(OmpSwitches[5]), true);
  stamp(19);
  turbulenceSources(5);
  stamp(20);
  if (NoThreads > 0 && OmpSwitches[9] == 0) {
    Cf = viewOf(Ck);
    MaxResidual[5] = runCellParts([](int lo, int hi) { return turbulenceFinish(lo, hi, RelaxK, Ck, false, true); });
  } else {
    turbulenceFinish(FirstCell, LastCell, RelaxK, Ck, false, false);
    if (NestCouplingOption == 13) skipNotBuilt("coupleNestedSourcesF261 (nested blocks)");
    Cf = viewOf(Ck);
    MaxResidual[5] = 0;
    computeResidual(FirstCell, LastCell);
  }
  stamp(21);
  if (NoMultigridLevels > 0 && SolverChoice[5] == 10) skipNotBuilt("solveMultigrid (multigrid)");
  if (SolverChoice[5] == 1 || (SolverChoice[5] == 2 && f == 1) || (SolverChoice[5] == 3 && f == 1 && Iter == 1))
    applyBlockCorrection();
  stamp(22);
  solveEquation();
  stamp(23);
  if (NestCouplingOption == 3) skipNotBuilt("coupleNestedSources (nested blocks)");
  bugtrapRule(f);
  for (int c = FirstCell; c <= LastCell; ++c)
    if (Ck[c] <= MinKinen) Ck[c] = MinKinen;
  stamp(24);

  // epsilon
  Equation = 6;
  pointOldValues(Ceps_old, Ceps_old);
  turbulencePreparation(6, parallelForm(OmpSwitches[6]), false);
  turbulenceSources(6);
  if (NoThreads > 0 && OmpSwitches[9] == 0) {
    Cf = viewOf(Ceps);
    MaxResidual[6] = runCellParts([](int lo, int hi) { return turbulenceFinish(lo, hi, RelaxEps, Ceps, true, true); });
  } else {
    turbulenceFinish(FirstCell, LastCell, RelaxEps, Ceps, true, false);
    Cf = viewOf(Ceps);
    MaxResidual[6] = 0;
    computeResidual(FirstCell, LastCell);
  }
  if (NoMultigridLevels > 0 && SolverChoice[6] == 10) skipNotBuilt("solveMultigrid (multigrid)");
  if (SolverChoice[6] == 1 || (SolverChoice[6] == 2 && f == 1) || (SolverChoice[6] == 3 && f == 1 && Iter == 1))
    applyBlockCorrection();
  if (VerticalTdmaFlag == 1) solveVerticalTDMA();
  else solveEquation();
  for (int c = FirstCell; c <= LastCell; ++c)
    if (Ceps[c] <= 1e-16) Ceps[c] = 1e-16;
  bugtrapRule(f);
  stamp(25);
}

void componentStep(int f) {
  FirstCell = 1;
  LastCell = NoCells;
  FirstSurface = 1;
  LastSurface = NoSurface;
  if (NoNestBoundSurf > 0 && CnestParent.allocated()) {
    for (int c = 1; c <= NoCells; ++c) {
      const int p = CnestParent[c];
      if (p == 0) continue;
      U[c] = U[p], V[c] = V[p], W[c] = W[p], Ck[c] = Ck[p], Ceps[c] = Ceps[p], Pres[c] = Pres[p];
      if (Cgamma.allocated()) Cgamma[c] = Cgamma[p];
    }
  }
  Equation = 8;
  computeEddyViscosity(FirstCell, LastCell);
  computeFluxes(FirstSurface, LastSurface);
  computeCoefficients(FirstSurface, LastSurface);
  for (int comp = 0; comp < NoComponents; ++comp) {
    clearEquation(FirstCell, LastCell);
    addNeighbourSum(FirstCell, LastCell);
    Equation = 8 + comp;
    if (NoNestBoundSurf > 0) skipNotBuilt("addZoneInterfaceFluxes (nested blocks)");
    skipNotBuilt("addComponentSources (water quality)");
    if (transient() && Ccomp_old.allocated()) {
      Cf_old = Ccomp_old[comp];
      for (int c = FirstCell; c <= LastCell; ++c) {
        const double a = 1000.0 * Cvol[c] / TimeStep;
        Cap[c] += a;
        Csource[c] += Ccomp_old[comp][c] * a;
      }
    }
    Cf = Ccomp[comp];
    solveEquation();
    solveEquation();
  }
  if (FlagTSC == 0 && NumberedOutput != 0 && f == InnerIterMax && std::fabs(std::fmod(Iter, NumberedOutput)) < 0.001)
    writeCompres();
}

}  // namespace

int runEquationSequence(int f, double previousLargest) {
  if (CouplingOption == 2 || CouplingOption == 4 || CouplingOption == 5) pseudoVelocityStep(f);
  if (CouplingOption == 5) velocityUpdateStep();
  if (DebugLetter == 'A') checkGridConnectivity();
  if (CouplingOption != 5) momentumStep(f);
  if (CouplingOption != 4 && CouplingOption != 5) {
    if (pressureCorrectionStep(f, previousLargest) == 1) return 1;
  }
  if (CouplingOption == 3) secondCorrectorStep(f);
  if (TurbulenceModel < 4 || TurbulenceModel > 7) turbulenceStep(f);
  if (NoComponents > 0) componentStep(f);
  return 0;
}

}  // namespace quelm
