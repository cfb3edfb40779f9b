// The assembly rules that the equation steps of the inner iteration share.
#include <omp.h>

#include <cmath>

#include "common/constants.h"
#include "common/log.h"
#include "flow/discretisation/discretisation.h"
#include "flow/flow.h"
#include "flow/discretisation/sources.h"
#include "flow/steps/steps.h"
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
bool secondOrder(int equation) { return secondOrderStencil(equation); }
}  // namespace

// The assembly steps after this add to Cap and Csource with +=, so both must be zeroed before the
// first contribution of an equation.
void clearEquation(int first, int last) {
  for (int c = first; c <= last; ++c) Cap[c] = Csource[c] = 0;
}

// The second ring of neighbours is cleared only for an equation with the second-order stencil; for
// other equations those arrays keep their old contents, which addNeighbourSum then does not read.
void zeroNeighbourCoefficients(int first, int last, int equation) {
  for (int c = first; c <= last; ++c) {
    Cae[c] = Caw[c] = Can[c] = Cas[c] = Cat[c] = Cab[c] = 0;
  }
  if (secondOrder(equation) && Caee.allocated()) {
    for (int c = first; c <= last; ++c) Caee[c] = Caww[c] = Cann[c] = Cass[c] = Catt[c] = Cabb[c] = 0;
  }
}

namespace {
// Adds the neighbour coefficients to what Cap already holds, so they must be complete before the
// call.
void addNeighbourSum(int c, bool listsOnce) {
  Cap[c] += Can[c] + Cas[c] + Cae[c] + Caw[c] + Cat[c] + Cab[c];
  const bool second = secondOrder(Equation);
  if (second) Cap[c] += Cann[c] + Cass[c] + Caee[c] + Caww[c] + Catt[c] + Cabb[c];
  if (multiNeighbourGrid()) {
    // With the second-order stencil the list coefficients count twice unless listsOnce is set:
    // lists summing to 3 add 6 to Cap, or 3 with listsOnce.
    const int passes = second && !listsOnce ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      for (int m = 0; m < CcelleNo[c]; ++m) Cap[c] += CaeList[c][m];
      for (int m = 0; m < CcellwNo[c]; ++m) Cap[c] += CawList[c][m];
      for (int m = 0; m < CcellnNo[c]; ++m) Cap[c] += CanList[c][m];
      for (int m = 0; m < CcellsNo[c]; ++m) Cap[c] += CasList[c][m];
    }
  }
}
}  // namespace

void addNeighbourSum(int first, int last, bool listsOnce) {
  if (!secondOrder(Equation) && !multiNeighbourGrid()) {
    // The plain seven-point form, its tests taken once for the range.
    for (int c = first; c <= last; ++c) Cap[c] += Can[c] + Cas[c] + Cae[c] + Caw[c] + Cat[c] + Cab[c];
    return;
  }
  for (int c = first; c <= last; ++c) addNeighbourSum(c, listsOnce);
}

// Implicit under-relaxation towards the current phi. With RelaxVel 0.8 and InvRelaxVel 1.25, a Cap
// of 10 becomes 12.5 and the source gains 2.5 phi, so a converged phi still satisfies the
// unrelaxed equation. The source term uses the already scaled Cap, so the order of the two lines
// matters.
void relaxVelocity(int first, int last, Vec1<double>& phi) {
  for (int c = first; c <= last; ++c) {
    Cap[c] *= InvRelaxVel;
    Csource[c] += Cap[c] * (1.0 - RelaxVel) * phi[c];
  }
}

// Raises the diagonal of the marked cells without a matching source term, which pulls their
// solution towards zero.
void fixDeadEndCells(int first, int last) {
  if (FSets.FixedCellFlag != kFlowSwitchOn || !Cdeadend.allocated()) return;
  for (int c = first; c <= last; ++c)
    if (Cdeadend[c] == 1) Cap[c] += kWaterDensity * Cvol[c];
}

void assembleFluxes(bool parallel) {
  if (parallel) computeFluxesInParts(FirstSurface, LastSurface);
  else computeFluxes(FirstSurface, LastSurface);
}

void assembleCoefficients(bool parallel, bool second) {
  if (second && parallel) computeCoefficientsSecondOrderInParts(FirstSurface, LastSurface);
  else if (second) computeCoefficientsSecondOrder(FirstSurface, LastSurface);
  else if (parallel) computeCoefficientsInParts(FirstSurface, LastSurface);
  else computeCoefficients(FirstSurface, LastSurface);
}

// The choices 10, 11 and 12 run multigrid on every call, on calls with f 1, or on f 1 of iteration
// 1 only; 1, 2 and 3 do the same for the block correction. One choice value therefore never starts
// both.
void multigridAndBlockCorrection(int f) {
  const int choice = KSets.SolverChoice[Equation];
  if (FSets.NoMultigridLevels > 0 && (choice == 10 || (choice == 11 && f == 1) || (choice == 12 && f == 1 && Iter == 1)))
    solveMultigrid();
  if (choice == 1 || (choice == 2 && f == 1) || (choice == 3 && f == 1 && Iter == 1)) applyBlockCorrection();
}

void bugtrapRule(int f) {
  if (Iter == FSets.BugtrapIter + 1 && FSets.cellno != 0 && f <= 2) writeBugtrap(f);
}

bool steepCell(int c) {
  if (!Barea.allocated() || !Cbed.allocated()) return false;
  const double horizontal = Fareaz[Csurfb[c]];
  return horizontal > 0 && Barea[Cbed[c]] / horizontal > 1.1;
}

bool singleCellColumn(int c) { return Ccellb[c] == 0 && Ccellt[c] == 0; }

// Fluxes count positive towards e, n and t, so 5 in through w and 3 out through e give -2. A side
// without a surface adds nothing.
double netOutflow(int c) {
  auto flux = [](int s) { return s > 0 ? Fflux[s] : 0.0; };
  return flux(Csurfe[c]) - flux(Csurfw[c]) + flux(Csurfn[c]) - flux(Csurfs[c]) + flux(Csurft[c]) - flux(Csurfb[c]);
}

// An array that is not allocated leaves the corresponding view as it was.
void pointOldValues(Vec1<double>& old, Vec1<double>& old2) {
  if (old.allocated()) Cf_old = viewOf(old);
  if (secondOrderTime() && old2.allocated()) Cf_old2 = viewOf(old2);
}

// In these four selectors any n other than 1 or 2 gives the third component. They return the
// arrays themselves, so writes through the result change the solution.
Vec1<double>& velocity(int n) { return n == 1 ? U : (n == 2 ? V : W); }
Vec1<double>& velocityOld(int n) { return n == 1 ? U_old : (n == 2 ? V_old : W_old); }
Vec1<double>& velocityOld2(int n) { return n == 1 ? U_old2 : (n == 2 ? V_old2 : W_old2); }
Vec1<double>& pseudoVelocity(int n) { return n == 1 ? U_hat : (n == 2 ? V_hat : W_hat); }

void optionalSources(int equation) {
  if (vegetationOn()) addVegetationTerms();
  if (NoNestBoundSurf > 0) addZoneInterfaceFluxes();
  if (equation <= 3 && FSets.TemperatureFlag == kTemperatureComponent && FSets.TempDensityFlag == kTempDensityOff) addDensitySources();
}

// Wind acts on components 1 and 2 only, buoyancy on component 3 only.
void addExtraMomentumSources(int n) {
  if (FSets.Wind[0] > 1e-10 && n != 3) addWindStress(n);
  if (FSets.TempDensityFlag == kTempDensityBuoyancy && n == 3 && Ccomp.allocated()) {
    const auto perVolume = [](int c) { return temperatureBuoyancy(1, FSets.RefTemperature, Ccomp[0][c]); };
    for (int c = FirstCell; c <= LastCell; ++c) {
      const int b = Ccellb[c], t = Ccellt[c];
      // The flags mark which vertical neighbours exist; Ccomp is not read for an absent one, and
      // the 0 passed is a placeholder.
      Csource[c] += Cvol[c] * faceConsistentBuoyancy(b > 0, b > 0 ? perVolume(b) : 0, perVolume(c), t > 0,
                                                     t > 0 ? perVolume(t) : 0);
    }
  }
  if (FSets.CoriolisFlag == kCoriolisOn) addCoriolisForce();
}

// Cap must be final here, relaxation included, since faceCoefficient builds the flux corrections
// from CinvAp.
void setInverseCap(int first, int last) {
  for (int c = first; c <= last; ++c) {
    if (Cap[c] < 1e-30 || Cap[c] > 1e20) reportBadCap(c);
    CinvAp[c] = 1.0 / Cap[c];
  }
}

void stamp(int n) { OmpTimes[n] = omp_get_wtime(); }

}  // namespace quelm
