// Exchange of the suspended sediment with the bed inside a sediment time
// step. The bottom cell of every water column is coupled to the bed in one of
// two ways: F 37 = 1 fixes its concentration to the bed's equilibrium value,
// kept between what pure deposition would leave and what would exhaust the
// sediment the bed holds; F 37 = 2 and 3 add a pick-up source, limited by
// that sediment, and let the cell settle freely. The sediment equations are
// solved F 4 times with the coupling renewed between the solves.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "common/log.h"
#include "flow/discretisation/sources.h"
#include "flow/turbulence/turbulence.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "sediment/sediment.h"
#include "sediment/sediment_loop.h"
#include "solver/solver.h"

namespace quelm {

namespace {

// Concentrations below this are cleared after every solve.
constexpr double kTinyConc = 1e-30;

// Critical bed shear (Pa) per metre of grain diameter with a Shields value
// of 0.03 and a relative density of 2.65 (0.03 x 1.65 x 9810).
constexpr double kArmourShearPerMetre = 485.595;

bool onePath() { return GSets.NoSizes == 1 && FSets.FlagTSC <= kSedimentPickUp; }

// Bed shear stress (Pa) at bottom cell t.
double bedShear(int t) { return 300 * bedLayerK(t); }

bool cohesiveHold(int g, int t) { return FSets.Cohesion[g] > 1e-10 && FSets.Cohesion[g] > bedShear(t); }

// Deposition coefficient D (kg/s per unit concentration) of size g at t.
double depositionCoef(int g, int t) { return SSets.SedFallVelocity[g] * Fareaz[Csurfb[t]] * 1000; }

double thick(int l, int b) { return BSedDistrib[l][0][b]; }
double frac(int l, int g, int b) { return BSedDistrib[l][g][b]; }

// The layer whose fraction sets the bed value of a size.
int bedValueLayer(int b) { return FSets.NoBedLayers == 2 ? 1 : BTopLayer[b]; }

void clearTiny(Row<double> c) {
  for (int i = FirstCell; i <= LastCell; ++i)
    if (c[i] < kTinyConc) c[i] = 0;
}

void setIterationStatus(int it) {
  std::snprintf(StatusText, sizeof StatusText, "Iter, %d   ", it);
  updateStatus();
}

// Source of bottom cell t from the listed neighbours of one side (F 137):
// coefficient k times the concentration of the k-th cell from the first.
double listedInflow(const Table2<double>& coef, const Table2<int>& list, const Vec1<int>& count, int t,
                    Row<double> c) {
  double sum = 0;
  for (int k = 0; k < count[t]; ++k) sum += coef[t][k] * c[list[t][0] + k];
  return sum;
}

// What flows into bottom cell t from its neighbours and its kept source
// (kg/s), with the concentrations c and the top coefficient `top`.
double bottomInflow(int g, int b, int t, Row<double> c, double top) {
  double n = BErosionFlux[g][b] + Can[t] * c[Ccelln[t]] + Cas[t] * c[Ccells[t]] + Caw[t] * c[Ccellw[t]] +
             Cae[t] * c[Ccelle[t]] + top * c[Ccellt[t]];
  if (multiNeighbourGrid() && CaeList.allocated()) {
    n += listedInflow(CaeList, CcelleList, CcelleNo, t, c) + listedInflow(CawList, CcellwList, CcellwNo, t, c) +
         listedInflow(CanList, CcellnList, CcellnNo, t, c) + listedInflow(CasList, CcellsList, CcellsNo, t, c);
  }
  return n;
}

// Sediment (kg) of size g in layer 1 of bed cell x.
double activeLayerMass(int g, int x) { return Barea[x] * frac(1, g, x) * thick(1, x) * 1000; }

// F 160: the active-layer sediment of the column averaged over its 3 x 3
// neighbourhood, with only the neighbours that exist.
double averagedActiveMass(int g, int b, int t) {
  const int e = Ccelle[t], n = Ccelln[t], s = Ccells[t], w = Ccellw[t];
  auto diagonal = [](int first, const Vec1<int>& second, int alt, const Vec1<int>& altSecond) {
    const int d = first > 0 ? second[first] : 0;
    if (d > 0) return d;
    return alt > 0 ? altSecond[alt] : 0;
  };
  const int cells[9] = {t,
                        e,
                        n,
                        s,
                        w,
                        diagonal(e, Ccelln, n, Ccelle),
                        diagonal(e, Ccells, s, Ccelle),
                        diagonal(w, Ccelln, n, Ccellw),
                        diagonal(w, Ccells, s, Ccellw)};
  double value[9] = {};
  bool present[9] = {};
  for (int k = 0; k < 9; ++k) {
    const int x = k == 0 ? b : (cells[k] > 0 ? Cbed[cells[k]] : 0);
    present[k] = x > 0;
    if (present[k]) value[k] = activeLayerMass(g, x);
  }
  return neighbourhoodMean(value, present);
}

// Sediment (kg) of size g that bed cell b can give in a step (F 37 = 1, 2):
// the active layer, or its F 160 mean, and with more than two layers the
// layers below down to the first armour.
double availableSediment(int g, int b, int t) {
  double m = FSets.ErosionAvailOption == kErosionFromOwnLayer ? activeLayerMass(g, b) : averagedActiveMass(g, b, t);
  if (FSets.NoBedLayers <= 2) return m;
  const int top = std::min<int>(FSets.NoBedLayers, static_cast<int>(BSedDistrib.size0()) - 1);
  const double tau = bedShear(t);
  for (int l = 2; l <= top; ++l) {
    const double d2 = GSets.NoSizes >= 2 ? SSets.SedDiameter[2] : 0, f2 = GSets.NoSizes >= 2 ? frac(l, 2, b) : 0;
    if (armourStopsDescent(tau, SSets.SedDiameter[1], frac(l, 1, b), d2, f2)) break;
    m += Barea[b] * frac(l, g, b) * thick(l, b) * 1000;
  }
  return m;
}

// The rate (kg/s) at which bed cell b can supply size g in the step.
double supplyRate(int g, int b, int t) { return availableSediment(g, b, t) * FSets.SolidFraction / TimeStep; }

template <class F>
void forWetBedCells(F&& f) {
  for (int b = FirstBedCell; b <= LastBedCell; ++b) {
    const int t = Bcellt[b];
    if (t > 0) f(b, t);
  }
}

// The bed can give no more than its active layer in a step: where that
// limits the pick-up, the erosion of the step scales with the time step, so
// the result depends on it. Logged once per step with the column count.
void logPickupLimit(int columns) {
  if (columns <= 0) return;
  logWrite("Pick-up limited by the active layer in %d columns at time %lf: the bed change depends on the time "
           "step (a thicker active layer, F 106, or a shorter step lifts the limit)\n",
           columns, Time);
}

// --- One size, F 37 = 1 -------------------------------------------------------

void oneSizeFixedBed() {
  for (int it = 0; it < FSets.SedIterations; ++it) {
    if (it > 0) refreshSedimentJoins(0);
    setIterationStatus(it);
    Cf = conc[1];
    solveEquation();
    clearTiny(conc[1]);
    forWetBedCells([](int b, int t) {
      const double n = bottomInflow(1, b, t, conc[1], Cat[t]);
      const double supply = Barea[b] * thick(1, b) * 1000 * FSets.SolidFraction / TimeStep;
      const double c = fixedBottomConcentration(Bconc[1][b] * frac(1, 1, b), n, depositionCoef(1, t),
                                                BexchangeCoef[1][b], supply, cohesiveHold(1, t));
      conc[1][t] = c;
      Cap[t] = kFixedCell;
      Csource[t] = kFixedCell * c;
    });
  }
}

// --- One size, F 37 = 2 -------------------------------------------------------

void oneSizePickup() {
  const int last = FSets.SedIterations - 1;
  int limited = 0;
  for (int it = 0; it < FSets.SedIterations; ++it) {
    if (it > 0) refreshSedimentJoins(0);
    forWetBedCells([it, last, &limited](int b, int t) {
      const double supply = Barea[b] * thick(1, b) * 1000 * FSets.SolidFraction / TimeStep;
      const double pick = pickupSource(Bconc[1][b], conc[1][t], Bconc[1][b], depositionCoef(1, t), supply,
                                       cohesiveHold(1, t), FSets.BedFluxLimit);
      Csource[t] = BErosionFlux[1][b] + pick;
      if (it != last) return;
      BErosionFlux[1][b] = pick;
      if (pickupLimitedBySupply(Bconc[1][b], conc[1][t], Bconc[1][b], depositionCoef(1, t), supply,
                                cohesiveHold(1, t), FSets.BedFluxLimit))
        ++limited;
    });
    setIterationStatus(it);
    if (FSets.SlopeFluxOption == kSlopeFluxMiddleIteration && it >= FSets.SedIterations / 2) addTransverseSlopeFlux(1);
    if (FSets.NestCouplingOption == kNestSourcesInSolve) coupleNestedSources();
    Cf = conc[1];
    solveEquation();
    clearTiny(conc[1]);
  }
  logPickupLimit(limited);
  if (FSets.NestCouplingOption == kNestSourcesAfterSolve) coupleNestedSources();
}

// --- Several sizes or the multi-layer bed ------------------------------------

// The lateral transfer joins the equations at the second or the middle
// iteration and stays in them to the last, whose solution the bed takes.
bool slopeFluxDue(int it) {
  return (FSets.SlopeFluxOption == kSlopeFluxSecondIteration && it >= 1) ||
         (FSets.SlopeFluxOption == kSlopeFluxMiddleIteration && it >= FSets.SedIterations / 2);
}

void solveSize(int g) {
  Cf = conc[g];
  solveSedimentConc(g);
  clearTiny(conc[g]);
}

void sizesFixedBed() {
  for (int it = 0; it < FSets.SedIterations; ++it) {
    setIterationStatus(it);
    for (int g = 1; g <= GSets.NoSizes; ++g) {
      if (it > 0) refreshSedimentJoins(g);
      if (slopeFluxDue(it)) addTransverseSlopeFlux(g);
      for (int c = FirstCell; c <= LastCell; ++c) Csource[c] = 0;
      solveSize(g);
      forWetBedCells([g](int b, int t) {
        const double n = bottomInflow(g, b, t, conc[g], CatSize[g][t]);
        const double c =
            fixedBottomConcentration(Bconc[g][b] * frac(bedValueLayer(b), g, b), n, depositionCoef(g, t),
                                     BexchangeCoef[g][b], supplyRate(g, b, t), cohesiveHold(g, t));
        conc[g][t] = c;
        CapSize[g][t] = kFixedCell;
        CsourceVar[g][t] = kFixedCell * c;
      });
    }
  }
}

// Sets the pick-up of every size at every bottom cell into CsourceVar;
// `bedValueOf` gives the reference concentration of a size at a bed cell,
// `supply` the rate the bed can give.
// In the last iteration, returns the number of columns where the bed's
// supply limits the pick-up of some size.
template <class BedValue, class Supply>
int setSizePickups(bool lastIteration, BedValue&& bedValueOf, Supply&& supply) {
  std::vector<char> limited(lastIteration ? LastBedCell + 1 : 0, 0);
  for (int g = 1; g <= GSets.NoSizes; ++g)
    forWetBedCells([&](int b, int t) {
      const double bedValue = bedValueOf(g, b, t);
      const double rate = supply(g, b, t);
      const double pick = pickupSource(bedValue, conc[g][t], Bconc[g][b], depositionCoef(g, t), rate,
                                       cohesiveHold(g, t), FSets.BedFluxLimit);
      CsourceVar[g][t] = BErosionFlux[g][b] + pick;
      if (!lastIteration) return;
      BErosionFlux[g][b] = pick;
      if (pickupLimitedBySupply(bedValue, conc[g][t], Bconc[g][b], depositionCoef(g, t), rate, cohesiveHold(g, t),
                                FSets.BedFluxLimit))
        limited[b] = 1;
    });
  return static_cast<int>(std::count(limited.begin(), limited.end(), 1));
}

void sizesPickup() {
  int limited = 0;
  for (int it = 0; it < FSets.SedIterations; ++it) {
    if (it > 0)
      for (int g = 1; g <= GSets.NoSizes; ++g) refreshSedimentJoins(g);
    limited += setSizePickups(
        it == FSets.SedIterations - 1, [](int g, int b, int) { return Bconc[g][b] * frac(bedValueLayer(b), g, b); },
        supplyRate);
    for (int g = 1; g <= GSets.NoSizes; ++g) {
      if (slopeFluxDue(it)) addTransverseSlopeFlux(g);
      solveSize(g);
    }
  }
  logPickupLimit(limited);
  if (FSets.NestCouplingOption == kNestSourcesAfterSolve)
    for (int g = 1; g <= GSets.NoSizes; ++g) {
      Cf = conc[g];
      coupleNestedSources();
    }
}

// F 37 = 3: the bed value and the supply come from the top layer of the stack.
double topLayerSupply(int g, int b, int /*t: the bed cell alone decides*/) {
  const int l = BTopLayer[b];
  return BSolidFraction[l][b] * Barea[b] * frac(l, g, b) * thick(l, b) * 1000 / TimeStep;
}

// F 37 = 3: the reference concentration of size g at bed cell b, with the
// top layer's fraction taken at the end of the step's pick-up.
double topLayerBedValue(int g, int b, int t) {
  const int l = BTopLayer[b];
  const double content = BSolidFraction[l][b] * Barea[b] * thick(l, b) * 1000;
  return Bconc[g][b] * steppedPickupFraction(frac(l, g, b), Bconc[g][b] * depositionCoef(g, t), content, TimeStep);
}

void layeredBedPickup() {
  int limited = 0;
  for (int it = 0; it < FSets.SedIterations; ++it) {
    setIterationStatus(it);
    if (it > 0)
      for (int g = 1; g <= GSets.NoSizes; ++g) refreshSedimentJoins(g);
    limited += setSizePickups(it == FSets.SedIterations - 1, topLayerBedValue, topLayerSupply);
    for (int g = 1; g <= GSets.NoSizes; ++g) {
      if (FSets.SlopeFluxOption == kSlopeFluxSecondIteration && it >= 1) addTransverseSlopeFlux(g);
      solveSize(g);
    }
  }
  logPickupLimit(limited);
}

int surfaceCell(int s) { return Fcell1[s] != 0 ? Fcell1[s] : Fcell2[s]; }

// Outflowing velocity of the cell of surface s through it (m/s, 0 inflowing).
double outflowVelocity(int s) {
  const int c = surfaceCell(s);
  return std::max(0.0, -(U[c] * Fareax[s] + V[c] * Fareay[s] + 1e-20) * Fsign[s]);
}

}  // namespace

double fixedBottomConcentration(double bedValue, double inflow, double deposition, double exchange, double supply,
                                bool hold) {
  const double lowest = inflow / (deposition + exchange);
  const double highest = hold ? inflow / (1e-20 + exchange) : (inflow + supply) / exchange;
  double c = std::min(bedValue, highest);
  c = std::max(c, lowest);
  return c < kTinyConc ? 0.0 : c;
}

namespace {

// The pick-up the reference concentration asks for, before the bed's limit.
double wantedPickup(double reference, double cellConc, double bedConc, double deposition, int fluxLimit) {
  double c = reference;
  if (fluxLimit > 0) c = std::max(c, cellConc);
  if (fluxLimit > 1) c = std::min(c, bedConc);
  return c * deposition;
}

}  // namespace

double pickupSource(double reference, double cellConc, double bedConc, double deposition, double supply, bool hold,
                    int fluxLimit) {
  const double possible = hold ? 0.0 : supply + cellConc * deposition;
  const double pick = std::min(wantedPickup(reference, cellConc, bedConc, deposition, fluxLimit), possible);
  return pick < kTinyConc ? 0.0 : pick;
}

double steppedPickupFraction(double fraction, double fullPickup, double content, double timeStep) {
  const double taken = fullPickup * timeStep;
  if (!(taken > 0)) return fraction;
  return fraction * content / (content + taken);
}

bool pickupLimitedBySupply(double reference, double cellConc, double bedConc, double deposition, double supply,
                           bool hold, int fluxLimit) {
  if (hold) return false;
  const double wanted = wantedPickup(reference, cellConc, bedConc, deposition, fluxLimit);
  return wanted >= kTinyConc && wanted > supply + cellConc * deposition;
}

bool armourStopsDescent(double tau, double diameter1, double fraction1, double diameter2, double fraction2) {
  const bool coarsestStays = kArmourShearPerMetre * diameter1 > tau && fraction1 > 0.01;
  const bool secondStays = tau < kArmourShearPerMetre * diameter2 && fraction2 > 0.01;
  return coarsestStays || secondStays;
}

double neighbourhoodMean(const double* value, const bool* present) {
  static constexpr double weight[9] = {4, 2, 2, 2, 2, 1, 1, 1, 1};
  double sum = 0, total = 0;
  for (int k = 0; k < 9; ++k)
    if (present[k]) {
      sum += weight[k] * value[k];
      total += weight[k];
    }
  return total > 0 ? sum / total : 0.0;
}

void setGroupDischarges(bool limitWeight) {
  if (TimeiPresent == 0 || NoTimeiSteps < 2) {
    for (int c = 1; c < MaxDischargeGroups; ++c) GroupDischarge[c] = DischargeGroups[c].discharge;
    return;
  }
  int n = 1;
  while (n < NoTimeiSteps - 1 && !(TimeiTime[n] > Time)) ++n;
  double w = std::max(0.0, TimeiTime[n] - Time) / (TimeiTime[n] - TimeiTime[n - 1] + 1e-20);
  if (limitWeight) w = std::min(w, 1.0);
  for (int c = 1; c < MaxDischargeGroups; ++c)
    if (DischargeGroups[c].surfaceCount > 0 || c <= 2)
      GroupDischarge[c] = kWaterDensity * (TimeiDischarge[n - 1][c] * w + TimeiDischarge[n][c] * (1 - w));
}

void prepareBedExchange(int g) {
  const bool one = onePath();
  forWetBedCells([g, one](int b, int t) { BErosionFlux[g][b] = one ? Csource[t] : CsourceVar[g][t]; });
  if (FSets.FlagTSC != kSedimentBalance) return;
  forWetBedCells([g, one](int b, int t) {
    const double top = one ? Cab[Ccellt[t]] : CabSize[g][Ccellt[t]];
    BexchangeCoef[g][b] =
        Cvol[t] * 1000 / TimeStep + Can[Ccells[t]] + Cas[Ccelln[t]] + Cae[Ccellw[t]] + Caw[Ccelle[t]] + top;
  });
  addOutflowBedCoef(g);
}

void addOutflowBedCoef(int size) {
  setGroupDischarges(true);
  for (int c = 1; c < MaxDischargeGroups; ++c) {
    const DischargeGroup& group = DischargeGroups[c];
    if (group.groupKind == 1 || group.surfaceCount < 1) continue;
    if (group.boundaryType != 0 && group.boundaryType != 1) continue;
    const double byArea = GroupDischarge[c] / (1e-30 + group.totalArea);
    double velocitySum = 0;
    if (group.boundaryType == 1)
      for (int k = 0; k < group.surfaceCount; ++k) velocitySum += outflowVelocity(group.surfaceList[k]);
    for (int k = 0; k < group.surfaceCount; ++k) {
      const int s = group.surfaceList[k];
      const int cell = surfaceCell(s);
      if (cell <= 0 || Cbed[cell] <= 0 || Ccellb[cell] != 0) continue;
      double q = byArea * Fareas[s];
      if (group.boundaryType == 1)
        q = FSets.OutflowVelocityWeight * GroupDischarge[c] * outflowVelocity(s) / (1e-40 + velocitySum) +
            (1 - FSets.OutflowVelocityWeight) * q;
      const int b = Cbed[cell];
      BexchangeCoef[size][b] += q;
      if (size == 1) Boutflow[b] -= q;
    }
  }
  for (int r = 1; r <= NoNestBoundSurf; ++r) {
    const int cell = NestBoundCell[r];
    if (cell <= 0 || Ccellb[cell] != 0 || NestBoundFlux[r] >= 0) continue;
    BexchangeCoef[GSets.NoSizes == 1 ? 1 : size][Cbed[cell]] += -1000 * NestBoundFlux[r];
  }
}

void addMultiNeighbourBedCoef() {
  if (!CaeList.allocated()) return;
  struct Side {
    const Vec1<int>& count;
    const Table2<int>& list;
    const Table2<double>& coef;
  };
  const Side sides[4] = {{CcelleNo, CcelleList, CaeList},
                         {CcellwNo, CcellwList, CawList},
                         {CcellnNo, CcellnList, CanList},
                         {CcellsNo, CcellsList, CasList}};
  forWetBedCells([&](int, int t) {
    for (const Side& side : sides) {
      if (side.count[t] <= 0) continue;
      const int bed = Cbed[side.list[t][0]];
      for (int g = 1; g <= GSets.NoSizes; ++g) BexchangeCoef[g][bed] += side.coef[t][0];
    }
  });
}

void iterateSedimentWithBed() {
  if (FSets.FlagTSC == kSedimentLayers)
    layeredBedPickup();
  else if (onePath())
    FSets.FlagTSC == kSedimentBalance ? oneSizeFixedBed() : oneSizePickup();
  else
    FSets.FlagTSC == kSedimentBalance ? sizesFixedBed() : sizesPickup();
}

}  // namespace quelm
