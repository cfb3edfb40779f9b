// Physical source terms of the equation being assembled: time derivative,
// gravity and surface slope, wind at the water surface, Coriolis force and
// the weight of suspended sediment. Each is linear in the variable being
// solved: a part goes to Cap, the rest to Csource.
#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "common/stop.h"
#include "flow/discretisation/sources.h"
#include "grid/column_walk.h"
#include "io/timei_series.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

namespace {


// The time weight w/(1 - w) of the old neighbour values. At w = 1 the
// neighbour coefficients are scaled to zero and this weight is infinite, so
// the equation would hold nothing but 0 x infinity: such a run is refused.
double oldNeighbourWeight() {
  const double w = FSets.TimeWeight;
  if (w >= 1) {
    // Parallel parts may get here together; one of them ends the process.
#pragma omp critical(quelm_time_weight_refusal)
    stopRun(1, "Error for F 61 in control\n"
               "A time weight of 1 cannot weight the previous time step in a transient run\n");
  }
  return w / (1 - w);
}

}  // namespace

TimeTerm implicitEulerTerm(double M, double old) { return {M, M * old}; }

// The second-order backward form (3 phi - 4 phi_n + phi_n-1) / (2 dt), its
// error falling as dt squared: M = 1000 Cvol / dt.
TimeTerm secondOrderBackwardTerm(double M, double old, double old2) {
  return {1.5 * M, M * (2 * old - 0.5 * old2)};
}

bool secondTimeLevelHeld() {
  // The velocities, k and epsilon keep a level two steps back (the
  // components do not); it is known from the second time step of a run on,
  // and lost where the grid renumbered cells.
  const bool kept = (Equation >= 1 && Equation <= 3) || Equation == 5 || Equation == 6;
  return kept && TimeLevelsHeld >= 2 && Cf_old2.data() &&
         Cf_old2.data() != Cf_old.data();
}

void addTransientTerm(int first, int last) {
  const bool secondOrderAsked = secondOrderTime() && FSets.TimeWeight < 1e-8;
  const bool secondOrder = secondOrderAsked && secondTimeLevelHeld();
  const bool implicitEuler =
      (FSets.SecondOrderTimeFlag == kFirstOrderTime && FSets.TimeWeight < 1e-8) || (secondOrderAsked && !secondOrder);
  const bool weighted = !implicitEuler && !secondOrder;
  const double neighbourWeight = weighted ? oldNeighbourWeight() : 0;
  const bool momentum = Equation < 4;

  for (int c = first; c <= last; ++c) {
    const double M = 1000 * Cvol[c] / TimeStep;
    if (implicitEuler || secondOrder) {
      const TimeTerm t = secondOrder ? secondOrderBackwardTerm(M, Cf_old[c], Cf_old2[c]) : implicitEulerTerm(M, Cf_old[c]);
      Cap[c] += t.centre;
      Csource[c] += t.source;
    } else {
      Cap[c] += M;
      const double oldNeighbours = Cae[c] * Cf_old[Ccelle[c]] + Caw[c] * Cf_old[Ccellw[c]] +
                                   Can[c] * Cf_old[Ccelln[c]] + Cas[c] * Cf_old[Ccells[c]] +
                                   Cat[c] * Cf_old[Ccellt[c]] + Cab[c] * Cf_old[Ccellb[c]];
      Csource[c] += M * Cf_old[c] + neighbourWeight * oldNeighbours;
    }

    auto addPseudoTime = [c] {
      const double P = 1000 * Cvol[c] / FSets.PseudoTimeStep;
      Cap[c] += P;
      Csource[c] += P * Cf[c];
    };
    if (FSets.PseudoTimeOption == kPseudoTimeAll) addPseudoTime();

    if (!momentum) continue;
    const bool triangular = Ctrekant[c] != 0;
    if (FSets.TriangleVariant == kTriangleTransientTwice && triangular) {
      Cap[c] += M;
      Csource[c] += M * Cf_old[c];
    }
    if (FSets.TriangleVariant == kTriangleTransientPseudo && triangular) {
      Cap[c] += M;
      Csource[c] += M * Cf[c];
    }
    if (FSets.PseudoTimeOption == kPseudoTimeTriangles && triangular) addPseudoTime();
    if (FSets.PseudoTimeOption == kPseudoTimeLater && Iter > 2) addPseudoTime();
    if (FSets.TriangleVariant == kTriangleTransientOnly && triangular) Csource[c] = 0;
  }
}

void addGravityAndSurfaceSlope(int equation, int first, int last) {
  if ((equation == 1 || equation == 2) && surfaceSlopeForceOn()) {
    for (int c = first; c <= last; ++c) {
      if (isCell(Ccellt[c])) continue;
      const int s = Csurft[c];
      const double nx = FvecX[s], ny = FvecY[s];
      const double n = equation == 1 ? nx : ny;
      // The force divides by the plain sum of the two horizontal components.
      // Where they cancel (a surface sloping along a diagonal) the quotient is
      // unbounded, and the column is given no force, as a level surface.
      const double sum = nx + ny, size = std::fabs(nx) + std::fabs(ny);
      if (size > 0 && std::fabs(sum) <= 1e-6 * size) continue;
      const double F = kSpecificWeight * FvecZ[s] * n / (sum + 1e-20);
      forEachCellFrom(c, Ccellb, [F](int m) { Csource[m] += Cvol[m] * F; });
    }
  }
  if (equation != 3 || !weightInVerticalMomentum()) return;
  for (int c = first; c <= last; ++c) {
    const int t = Ccellt[c], b = Ccellb[c];
    // A cell that is its column's whole depth rests on the bed: no
    // pressure difference inside the column holds its weight up, and
    // no face lets its vertical velocity carry water.
    if (t <= 0 && b <= 0) continue;
    const double V = Cvol[c];
    double weight = -kSpecificWeight * V;
    if (FSets.GravityOption != kGravityOwnWeight) {
      if (t > 0 && b <= 0)
        weight = -0.5 * kSpecificWeight * (V + Cvol[t]);
      else if (b > 0 && t <= 0)
        weight = -0.5 * kSpecificWeight * (V + Cvol[b]);
      else if (b > 0 && t > 0 && FSets.GravityOption == kGravityAllShared)
        weight = -0.25 * kSpecificWeight * (2 * V + Cvol[t] + Cvol[b]);
    }
    Csource[c] += weight;
  }
}

double windDragFactor(double speed) {
  const double Ws = speed;
  switch (FSets.WindDragFormula) {
    case 0:
      if (Ws <= 5.6) return Ws * Ws;
      return Ws * Ws * (1 + 1.9 * (1 - 5.6 / Ws) * (1 - 5.6 / Ws));
    case 1:
      return 1.1 * Ws * Ws;
    case 2:
      if (Ws < 1) return 1.25 * std::pow(Ws, 1.5);
      if (Ws < 15) return 0.5 * std::pow(Ws, 2.5);
      return 2.6 * Ws * Ws;
    default:
      return Ws;
  }
}

namespace {

// Speed and direction components of the wind at the current time: F 52, or
// interpolated in the time series. Before the series' first time the first
// entry holds (no extrapolation); a series of one entry holds throughout.
void currentWind(double wind[3]) {
  const int entries = std::min<long>(NoTimeiSteps, static_cast<long>(TimeiWind.rows()));
  if (NoTimeiSteps <= 0 || entries <= 0 || !TimeiTime.allocated()) {
    std::copy(FSets.Wind, FSets.Wind + 3, wind);
    return;
  }
  if (entries == 1) {
    for (int i = 0; i < 3; ++i) wind[i] = TimeiWind[0][i];
    return;
  }
  const auto [k, after] = seriesPointAt(entries, Time);
  const double w = std::min(after, 1.0);
  for (int i = 0; i < 3; ++i) wind[i] = TimeiWind[k][i] * (1 - w) + TimeiWind[k - 1][i] * w;
}

}  // namespace

void addWindStress(int equation) {
  if (equation != 1 && equation != 2 && equation != 5 && equation != 6) return;
  double wind[3];
  currentWind(wind);
  const double f = windDragFactor(wind[0]);
  const double kw = 1.9999799999999998e-06 * f;
  for (int c = FirstCell; c <= LastCell; ++c) {
    if (isCell(Ccellt[c])) continue;
    const double A = Fareas[Csurft[c]];
    switch (equation) {
      case 1:
        Csource[c] += A * wind[1] * 0.0012 * f;
        break;
      case 2:
        Csource[c] += A * wind[2] * 0.0012 * f;
        break;
      case 5:
        Cap[c] += kFixedCell;
        Csource[c] += kFixedCell * kw;
        break;
      case 6:
        Cap[c] += kFixedCell;
        Csource[c] += kFixedCell * 0.164317 * 2.5 * kw * std::sqrt(kw) / (Ckdist[c] + 1e-20);
        break;
    }
  }
}

void addCoriolisForce() {
  if (Equation != 1 && Equation != 2) return;
  const double f = FSets.CoriolisParameter;
  for (int c = FirstCell; c <= LastCell; ++c) {
    const double D = FSets.CoriolisDamping * std::sqrt(2 * Ckdist[c] * Cvol[c]);
    const double t = 1000 * f * (Equation == 1 ? V[c] : U[c]);
    if (Equation == 1)
      Csource[c] += Cvol[c] * t;
    else
      Csource[c] -= Cvol[c] * t;
    Cap[c] += D * std::fabs(t - 1000 * U[c]);
  }
}

void addVolumeSource() {
  Row<double> concentration = conc[0];
  for (int c = FirstCell; c <= LastCell; ++c)
    Csource[c] -= concentration[c] * Cvol[c] * kWaterDensity * kGravity * FSets.SedDensity * FSets.ConcBuoyancyFactor;
}

}  // namespace quelm
