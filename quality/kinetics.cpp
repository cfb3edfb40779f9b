// The light, growth, uptake, buoyancy and relaxation records: light falling
// off with depth, growth limited by light and nutrients with a temperature
// factor, the uptake that goes with it, buoyant organisms moving by Stokes'
// law, and values relaxing towards the light or another component.
#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"
#include "quality/process_terms.h"
#include "quality/quality.h"

namespace quelm {

namespace {

// The codes in the order they are evaluated: a later fixing code overwrites
// an earlier one, the light field of 6100 adds.
constexpr int KineticCodes[] = {152, 162, 81,  42,  6100, 281, 361, 252, 291, 371, 261,
                                121, 272, 151, 161, 282,  132, 133, 113, 221, 131, 51};

constexpr int LightField = 6100;
constexpr int MaxShadingComponents = 5;

// Bounds of the density ratio where a code gives none.
constexpr double kLowestRatio = 0.7, kHighestRatio = 1.5;

// What a record does to one cell.
enum class Effect {
  None,
  Growth,    // value: rate per day of the growth form
  Uptake,    // value: rate per day of the uptake form
  Fix,       // value: the value the cell is held at
  Relax,     // value: the value relaxed towards, rate: per second
  Transfer,  // value: vertical velocity (m/s) of the component
};

struct KineticTerm {
  Effect effect = Effect::None;
  double value = 0;
  double rate = 0;
};

// What the terms of a cell read.
struct KineticCell {
  double c, c1, c2, c3;  // own and index1..index3 concentrations
  double depth;          // of the cell centre below the water surface (m)
  double temperature;    // of the water, component 0 (degrees C)
  double halfHeight;     // Ckdist
};

struct KineticEnv {
  double irradiance;  // at the water surface
  double dt;
  bool temperatureOn;  // F 67 = 1
};

// Codes that need the light at the cell.
bool usesLight(int code) {
  switch (code) {
    case 152: case 162: case 81: case 42: case 281: case 291: case 272: case 151: case 161: case 282:
    case 132: case 133: case 51:
      return true;
    default:
      return false;
  }
}

// Light at the cell for extinction k; most codes keep it from going
// negative, codes 151, 152 and 272 take the product as it is.
double lightAt(int code, double k, const KineticCell& cell, const KineticEnv& env) {
  const double light = lightFraction(k, cell.depth) * env.irradiance;
  if (code == 151 || code == 152 || code == 272) return light;
  return std::max(light, 0.0);
}

// The water's viscosity at the cell for the codes that may take its
// temperature.
double viscosityAt(const KineticCell& cell, const KineticEnv& env) {
  return env.temperatureOn ? waterViscosity(cell.temperature) : kPlainViscosity;
}

double rateFactor(double theta, const KineticCell& cell, const KineticEnv& env) {
  return env.temperatureOn ? temperatureFactor(theta, cell.temperature) : 1.0;
}

// The term of a record with parameters p = p1.. at one cell (code 6100 and
// 121 are evaluated apart).
KineticTerm kineticTerm(int code, const double* p, const KineticCell& k, const KineticEnv& env) {
  const double dt = env.dt;
  switch (code) {
    case 152: {
      const double iz = lightAt(code, p[0], k, env);
      return {Effect::Growth, bounded(p[1] * saturation(iz, p[2]), p[3], p[4])};
    }
    case 162: {
      const double iz = lightAt(code, p[1] + p[0] * k.c1, k, env);
      return {Effect::Growth, bounded(p[2] * saturation(iz, p[3]), p[4], p[5])};
    }
    case 81: {
      const double iz = lightAt(code, p[1] + p[0] * k.c, k, env);
      const double x = densityRatio(k.c, {p[2], p[5], p[3] * iz, p[4]}, iz, dt, kLowestRatio, kHighestRatio);
      return {Effect::Transfer, stokesVelocity(x, p[6], p[7], viscosityAt(k, env))};
    }
    case 42: {
      const double iz = lightAt(code, p[1] + p[0] * k.c, k, env);
      return {Effect::Growth, p[2] * saturation(iz, p[3])};
    }
    case 281: {
      const double iz = lightAt(code, p[1] + p[0] * k.c, k, env);
      const double m = std::min({p[2] * saturation(iz, p[3]), p[4] * monod(k.c1, p[5]), p[4] * monod(k.c2, p[6])});
      return {Effect::Growth, m * rateFactor(p[7], k, env)};
    }
    case 361: {
      const double m = std::min({p[0] * saturation(k.c1, p[1]), p[2] * monod(k.c2, p[3]), p[2] * monod(k.c3, p[4])});
      return {Effect::Growth, m * rateFactor(p[5], k, env)};
    }
    case 252: {
      const double m = std::min(p[0] * saturation(k.c1, p[1]), p[2] * monod(k.c2, p[3]));
      return {Effect::Growth, m * rateFactor(p[4], k, env)};
    }
    case 291: {
      const double iz = lightAt(code, p[1] + p[0] * k.c1, k, env);
      const double m = std::min({p[2] * saturation(iz, p[3]), p[4] * monod(k.c, p[5]), p[4] * monod(k.c2, p[6])});
      return {Effect::Uptake, m * rateFactor(p[7], k, env) * p[8]};
    }
    case 371: {
      const double m = std::min({p[0] * saturation(k.c1, p[1]), p[2] * monod(k.c, p[3]), p[2] * monod(k.c2, p[4])});
      return {Effect::Uptake, m * rateFactor(p[5], k, env) * p[6]};
    }
    case 261: {
      const double m = std::min(p[0] * saturation(k.c1, p[1]), p[2] * monod(k.c, p[3]));
      return {Effect::Uptake, m * rateFactor(p[4], k, env) * p[5]};
    }
    case 272: {
      const double iz = lightAt(code, p[1] + p[0] * k.c1, k, env);
      const double g = std::min(p[2] * saturation(iz, p[3]), k.c2 / (k.c2 + p[4] + 1e-30));
      return {Effect::Growth, bounded(g, p[5], p[6])};
    }
    case 151: {
      const double iz = lightAt(code, p[0], k, env);
      return {Effect::Fix, densityRatio(k.c, {p[1], p[4], p[2] * iz, p[3]}, iz, dt, kLowestRatio, kHighestRatio)};
    }
    case 161: {
      const double iz = lightAt(code, p[1] + p[0] * k.c1, k, env);
      return {Effect::Fix, densityRatio(k.c, {p[2], p[5], p[3] * iz, p[4]}, iz, dt, kLowestRatio, kHighestRatio)};
    }
    case 282: {
      const double iz = lightAt(code, p[1] + p[0] * k.c1, k, env);
      return {Effect::Fix, densityRatio(k.c, {p[2], p[5], p[3] * k.c2, p[4]}, iz, dt, p[6], p[7])};
    }
    case 132: {
      const double iz = lightAt(code, p[1] + p[0] * k.c1, k, env);
      const double f = relaxationShare(dt, p[2]);
      return {Effect::Fix, (1 - f) * k.c + f * iz};
    }
    case 133: {
      const double iz = lightAt(code, p[1] + p[0] * k.c1, k, env);
      return {Effect::Relax, iz, relaxationShare(dt, p[2]) / dt};
    }
    case 113:
      return {Effect::Relax, k.c1, relaxationShare(dt, p[0]) / dt};
    case 221:
      return {Effect::Transfer, stokesVelocity(k.c1, p[0], p[1], waterViscosity(k.c2))};
    case 131: {
      // At most one cell height per time step.
      const double vmax = 2 * k.halfHeight / (dt + 1e-30);
      const double v = stokesVelocity(k.c1, p[0], p[1], waterViscosity(p[2]));
      return {Effect::Transfer, std::isfinite(v) ? std::clamp(v, -vmax, vmax) : v};
    }
    case 51: {
      const double iz = lightAt(code, p[1] + p[0] * k.c, k, env);
      return {Effect::Transfer, bounded((p[2] - iz) / p[4], -1, 1) * p[3]};
    }
    default:
      return {};
  }
}

double other(const WQProcessRecord& record, int k, int cell) {
  const int comp = record.intPar[k];
  return comp >= 0 && comp < FSets.NoComponents ? concentration(comp, cell) : 0.0;
}

KineticCell kineticCell(const WQProcessRecord& record, int cell, const KineticEnv& env) {
  KineticCell k;
  k.c = concentration(record.component, cell);
  k.c1 = other(record, 0, cell);
  k.c2 = other(record, 1, cell);
  k.c3 = other(record, 2, cell);
  k.depth = usesLight(record.code) ? depthBelowSurface(cell) : 0;
  k.temperature = env.temperatureOn ? concentration(0, cell) : 0;
  k.halfHeight = Ckdist[cell];
  return k;
}

// The concentration a step's growth multiplies: the one at the start of the
// time step in a transient run, so that the passes of a step do not compound;
// the last solve's in a steady run.
bool growsFromStepStart() { return isTransient() && Ccomp_old.allocated(); }

double growthBase(int c, int cell) {
  if (growsFromStepStart()) return Ccomp_old[c][cell];
  return concentration(c, cell);
}

// A loss by growth or uptake takes out at most what the cell held at the
// start of the step in a transient run; in a steady run, where it goes with
// the last solve, it is limited to what the cell holds (in the diagonal).
// Relaxation goes with the cell's own value into the diagonal, so the value
// approaches its target and never passes it.
void applyTerm(const WQProcessRecord& record, int cell, const KineticTerm& term, const KineticEnv& env) {
  const double mass = Cvol[cell] * kWaterDensity;
  switch (term.effect) {
    case Effect::Growth:
    case Effect::Uptake: {
      const double rate = term.effect == Effect::Growth ? term.value : -term.value;
      const double change = stepGrowth(rate, env.dt) * growthBase(record.component, cell) * mass / env.dt;
      if (growsFromStepStart()) addTerm(record, cell, change);
      else addLimitedTerm(record, cell, change);
      break;
    }
    case Effect::Fix: fixValue(record, cell, term.value); break;
    case Effect::Relax:
      addOwnSink(record, cell, term.rate * mass);
      addTerm(record, cell, term.value * term.rate * mass);
      break;
    case Effect::Transfer: transferOwnVertically(record, cell, term.value); break;
    case Effect::None: break;
  }
}

// The light field: each cell takes the surface light shaded by up to five
// components on the way down; the records add, so that several give the
// mean of their fields.
void addLightField(const WQProcessRecord& record, const KineticEnv& env) {
  const int* k = record.intPar;
  const double* p = record.realPar;
  const int shading = std::clamp(k[0], 0, MaxShadingComponents);
  for (int cell = FirstCell; cell <= LastCell; ++cell) {
    const double z = shading > 0 ? depthBelowSurface(cell) : 0;
    double share = 1;
    for (int j = 0; j < shading; ++j) {
      const double extinction = p[2 * j + 1] + p[2 * j] * concentration(k[j + 1], cell);
      share = std::min(share * lightFraction(extinction, z), 1.0);
    }
    const double light = std::max(0.0, share * env.irradiance);
    Csource[cell] += light * kFixedCell;
    Cap[cell] += kFixedCell;
  }
}

void addKineticRecord(const WQProcessRecord& record, const KineticEnv& env) {
  if (record.code == LightField) {
    addLightField(record, env);
    return;
  }
  if (record.code == 121) {
    addSecondOrderReaction(record);
    return;
  }
  for (int cell = FirstCell; cell <= LastCell; ++cell)
    applyTerm(record, cell, kineticTerm(record.code, record.realPar, kineticCell(record, cell, env), env), env);
}

}  // namespace

void addWaterQualityProcesses() {
  const int c = Equation - 8;
  if (c < 0 || c >= FSets.NoComponents || !Ccomp.allocated()) return;
  const KineticEnv env{surfaceIrradiance(), TimeStep, FSets.TemperatureFlag == kTemperatureComponent};
  for (int code : KineticCodes)
    forEachRecord(c, [&](const WQProcessRecord& record) {
      if (record.code == code) addKineticRecord(record, env);
    });
}

}  // namespace quelm
