// The pure forms of the process terms and the helpers on the model that the
// evaluating routines share.
#include "quality/process_terms.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <vector>

#include "common/constants.h"
#include "common/log.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/cell_arrays.h"
#include "model/state.h"
#include "model/surface_arrays.h"
#include "quality/component_terms.h"

namespace quelm {

// --- Pure forms ------------------------------------------------------------------

double monod(double x, double halfSaturation) { return x / (halfSaturation + x); }

double saturation(double x, double scale) { return 1 - std::exp(-x / (scale + 1e-30)); }

double lightFraction(double k, double z) { return std::min(std::exp(-k * z), 1.0); }

double temperatureFactor(double theta, double temperature) { return std::pow(theta, temperature - 20); }

double bounded(double x, double lo, double hi) {
  if (x <= lo) x = lo;
  if (x >= hi) x = hi;
  return x;
}

double relaxationShare(double dt, double timeScale) { return timeScale > dt ? dt / timeScale : 1.0; }

double stepGrowth(double ratePerDay, double dt) { return std::expm1(ratePerDay * kRatePerDay * dt); }

double waterViscosity(double t) { return std::exp(-0.026668 * t + 0.55234) * 1e-6; }

// 0.545 is g / 18 of Stokes' law.
double stokesVelocity(double rho, double pd, double ps, double nu) { return pd * (pd / ps) * 0.545 * (1 - rho) / nu; }

double densityRatio(double c, const BuoyancyRates& rates, double light, double dt, double lo, double hi) {
  const double change = rates.gain * light / (rates.halfLight + light + 1e-30) - rates.loss - rates.respiration;
  return bounded(c + change * dt, lo, hi);
}

double bedExchangeStart(const double* p) { return p[3] > 0 && std::isfinite(p[3]) ? p[3] : 1.0; }

BedExchangeResult bedExchange(const double* p, const BedExchangeState& kept, double c, double c1, double& ra,
                              double& rb) {
  const double p1 = p[0], p2 = p[1], p3 = p[2], p4 = p[3], p5 = p[4], p7 = p[6], p8 = p[7], p9 = p[8];
  const double r = 0.5 * p5 / p4;
  double s = kept.s > 0 && std::isfinite(kept.s) ? kept.s : bedExchangeStart(p);
  BedExchangeResult out;
  for (int round = 0; round < 100; ++round) {
    const double q = 0.5 * p5 / s;
    const double f = r / (r + q + p2 * s);
    ra = kept.a + c1 * p7 / p4 - p1 * ra;
    rb = kept.b + p3 * p1 * c1 + (f - 1) * r * rb / p4;
    const double j1 = p3 * p8 * s * f * rb, j2 = p9 * s * f * ra;
    out.flux = j1 + j2;
    double next = c * p5 / (j1 + j2);
    // No flux, or one against the water, gives no new estimate: the last
    // one is kept, so that the next call starts from a usable value.
    if (!(std::isfinite(next) && next > 0)) next = s;
    const double change = (next - s) / (next + s);
    s = next;
    if (change < 0.01) break;
  }
  out.state = {ra, rb, s};
  out.finite = std::isfinite(ra) && std::isfinite(rb) && std::isfinite(out.flux) && std::isfinite(s);
  return out;
}

// --- Helpers on the model ------------------------------------------------------

namespace {

// Codes whose left-out terms have been logged.
std::bitset<10001> loggedCodes;

void logLeftOut(const WQProcessRecord& record, const char* what) {
  const int code = std::clamp(record.code, 0, 10000);
  if (loggedCodes[code]) return;
  loggedCodes[code] = true;
  logWrite("Q %d %d: %s\n", record.code, record.component, what);
}

bool isComponent(int k) { return k >= 0 && k < FSets.NoComponents; }

// The number of integers of a record that name components; code 2149 names
// bed arrays after its first, code 6100 counts its components in the first.
int componentIntegers(int code) {
  switch (code) {
    case 2: case 1002: case 1012: case 2002: case 113: case 17: case 120: case 121: case 122: case 123:
    case 131: case 132: case 133: case 161: case 162: case 2149:
      return 1;
    case 3: case 1003: case 2003: case 4: case 1004: case 2004: case 221: case 230: case 251: case 252:
    case 261: case 272: case 281: case 282: case 291:
      return 2;
    case 340: case 361: case 371:
      return 3;
    default:
      return 0;
  }
}

bool indicesUsable(const WQProcessRecord& record) {
  const int* k = record.intPar;
  if (record.code == 6100) {
    if (k[0] < 0 || k[0] > WQIntPars - 1) return false;
    return std::all_of(k + 1, k + 1 + k[0], isComponent);
  }
  // Code 1002 reads a number it does not use, which may equal NoComponents.
  if (record.code != 1002 && !std::all_of(k, k + componentIntegers(record.code), isComponent)) return false;
  if (record.code == 2149)
    return BWQArrays.allocated() &&
           std::all_of(k + 1, k + 4, [](int a) { return a >= 0 && a < static_cast<long>(BWQArrays.rows()); });
  return true;
}

}  // namespace

bool recordUsable(const WQProcessRecord& record) {
  if (isComponent(record.component) && indicesUsable(record)) return true;
  logLeftOut(record, "the record names a component or bed array that does not exist and is left out");
  return false;
}

double concentration(int k, int cell) { return Ccomp[k][cell]; }

double topArea(int cell) { return Fareas[Csurft[cell]]; }

// The bed face's own area: erosion and bed exchange are fluxes through the
// bed per area of it.
double bottomArea(int cell) { return Fareas[Csurfb[cell]]; }

void addTerm(const WQProcessRecord& record, int cell, double term) {
  if (std::isfinite(term)) {
    Csource[cell] += term;
    return;
  }
  logTermLeftOut(record);
}

void logTermLeftOut(const WQProcessRecord& record) {
  logLeftOut(record, "a term that is not finite (a parameter it divides by is 0?) is left out");
}

void addOwnSink(const WQProcessRecord& record, int cell, double coefficient) {
  if (!std::isfinite(coefficient)) {
    logTermLeftOut(record);
    return;
  }
  Cap[cell] += coefficient;
}

double limitedLossCoefficient(double term, double last, double floor) {
  const double reference = std::max(last, floor);
  if (!(term < 0) || !(reference > 0)) return 0;
  const double coefficient = -term / reference;
  return std::isfinite(coefficient) ? coefficient : 0;
}

namespace {

// The loss floor of the component being solved.
double lossFloor = 0;

// Share of a component's largest concentration below which a limited loss
// takes the floor as the cell's concentration.
constexpr double kLossFloorShare = 1e-6;

}  // namespace

void setLossFloor(int c) {
  double largest = 0;
  for (int cell = FirstCell; cell <= LastCell; ++cell) largest = std::max(largest, concentration(c, cell));
  lossFloor = kLossFloorShare * largest;
}

void addLimitedTerm(const WQProcessRecord& record, int cell, double term) {
  if (!(term < 0)) {
    addTerm(record, cell, term);
    return;
  }
  if (!std::isfinite(term)) {
    logTermLeftOut(record);
    return;
  }
  Cap[cell] += limitedLossCoefficient(term, concentration(record.component, cell), lossFloor);
}

namespace {

// Neighbour coefficients raised for the component being solved, with the
// values to set back, in the order they were raised.
struct RaisedCoefficient {
  double* at;
  double was;
};
std::vector<RaisedCoefficient> raisedCoefficients;

void raiseNeighbourCoefficient(Vec1<double>& a, int cell, double add) {
  raisedCoefficients.push_back({&a[cell], a[cell]});
  a[cell] += add;
}

}  // namespace

void transferOwnVertically(const WQProcessRecord& record, int cell, double velocity) {
  const double flux = std::fabs(velocity) * topArea(cell) * kWaterDensity;
  if (!std::isfinite(flux)) {
    logTermLeftOut(record);
    return;
  }
  if (velocity > 0) {
    const int above = Ccellt[cell];
    if (above == 0) return;
    Cap[cell] += flux;
    raiseNeighbourCoefficient(Cab, above, flux);
  } else if (velocity < 0) {
    Cap[cell] += flux;
    if (const int below = Ccellb[cell]; below != 0) raiseNeighbourCoefficient(Cat, below, flux);
  }
}

void restoreNeighbourCoefficients() {
  for (auto it = raisedCoefficients.rbegin(); it != raisedCoefficients.rend(); ++it) *it->at = it->was;
  raisedCoefficients.clear();
}

void fixValue(const WQProcessRecord& record, int cell, double x) {
  if (!std::isfinite(x)) {
    addTerm(record, cell, x);
    return;
  }
  Csource[cell] = x * kFixedCell;
  Cap[cell] = kFixedCell;
}

double depthBelowSurface(int cell) {
  double z = Ckdist[cell];
  forEachCellFrom(Ccellt[cell], Ccellt, [&z](int m) { z += 2 * Ckdist[m]; });
  return z;
}

double surfaceIrradiance() { return weatherNow().irradiance; }

}  // namespace quelm
