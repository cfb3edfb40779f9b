// Internal helpers of the coefficient routines: the coefficient slot of a
// side code, the power-law factor and the diffusion conductance of a surface.
#pragma once

#include <algorithm>
#include <cmath>

#include "flow/discretisation/discretisation.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm::coefficients {

// The neighbour coefficient of side code 1..6 (s, e, n, w, b, t), or null.
inline Vec1<double>* slot(int side) {
  static Vec1<double>* const slots[7] = {nullptr, &Cas, &Cae, &Can, &Caw, &Cab, &Cat};
  return side >= 1 && side <= 6 ? slots[side] : nullptr;
}

// The neighbour coefficients by side code 1..6, their addresses taken once:
// a loop that writes two slots for every surface then neither looks up the
// array nor reads its address again for each.
struct SlotTable {
  double* slots[7] = {nullptr, Cas.data(), Cae.data(), Can.data(), Caw.data(), Cab.data(), Cat.data()};
  void set(int cell, int side, double value) const {
    if (side >= 1 && side <= 6) slots[side][cell] = value;
  }
};

// The second-neighbour coefficient of side code 1..6, or null.
inline Vec1<double>* secondSlot(int side) {
  static Vec1<double>* const slots[7] = {nullptr, &Cass, &Caee, &Cann, &Caww, &Cabb, &Catt};
  return side >= 1 && side <= 6 ? slots[side] : nullptr;
}

// The power-law reduction of the diffusion conductance d for the mass flux
// f: (1 - 0.1 Pe)^5 with the cell Peclet number Pe = |f / d|, and 0 from
// Pe = 10 on. Taken per face and equation, so the power is written as
// products.
inline double powerLawFactor(double f, double d) {
  const double x = 1 - 0.1 * std::fabs(f / (d + 1e-20));
  if (x <= 0) return 0.0;
  const double x2 = x * x;
  return x2 * x2 * x;
}

inline bool bedOrTop(int s) { return Ftype1[s] == 5 || Ftype2[s] == 5; }

// The inverse of the turbulent Schmidt or Prandtl number of equation
// `equation` under turbulence model `model`.
inline double diffusivityFactorOf(int model, int equation) {
  if (kOmegaModel(model) && equation >= 4) return 0.5;
  if (model == kKEpsilonRng && equation >= 4) return 1.3900472616068946;  // 1 / 0.7194
  if (model == kKEpsilonSchmidtK && equation == 5) return 1.5;
  return 1.0;
}

inline double diffusivityFactor() { return diffusivityFactorOf(FSets.TurbulenceModel, Equation); }

// The diffusivity of equation 5 (k) or 6 (epsilon) over that of the U
// equation, both taken from the eddy viscosity of U: the factor of each
// equation, and for epsilon the share of the viscosity it diffuses with.
// The coupled solver, whose five variables share U's coefficients, corrects
// k and epsilon by it.
inline double turbulenceDiffusionRatio(int model, int equation) {
  const double share = equation == 6 ? epsilonViscosityShare(model) : 1.0;
  return diffusivityFactorOf(model, equation) * share / diffusivityFactorOf(model, 1);
}

// The options the diffusion conductance reads. A loop over the surfaces
// reads them once: its stores to the coefficient arrays would otherwise
// make every surface load them again.
struct DiffusionOptions {
  bool constantViscosity;  // F 90 constant face viscosities
  double constVert, constHoriz;
  bool minimumVertical;  // the vertical diffusivity held at MinGamma
  double minGamma;
};

inline DiffusionOptions diffusionOptions() {
  return {FSets.TurbulenceModel == kConstantFaceViscosity, FSets.ConstViscVert, FSets.ConstViscHoriz,
          FSets.TurbDensFlag == kStratificationMinimumVertical, FSets.MinGamma};
}

// Diffusion conductance Fareas G g f of the inner surface s between p and q,
// with the face diffusivity G (at least MinGamma) returned in `gamma`;
// `vertical` is bedOrTop(s).
inline double diffusion(int s, int p, int q, double factor, double& gamma, bool vertical, const DiffusionOptions& o) {
  const double g = 1 / (Fdist1[s] + Fdist2[s] + 1e-20);
  if (o.constantViscosity) {
    gamma = vertical ? o.constVert : o.constHoriz;
  } else {
    const Vec1<double>& cell = vertical ? CgammaVert : Cgamma;
    gamma = (cell[p] * Fdist2[s] + Fdist1[s] * cell[q]) * g;
  }
  if (o.minimumVertical && vertical) gamma = o.minGamma;
  if (gamma <= o.minGamma) gamma = o.minGamma;
  return Fareas[s] * gamma * g * factor;
}

inline double diffusion(int s, int p, int q, double factor, double& gamma) {
  return diffusion(s, p, q, factor, gamma, bedOrTop(s), diffusionOptions());
}

inline bool dampingOn(int s) { return stratificationDampingOn() && FSets.BuoyancyFactor > 0 && bedOrTop(s); }

// Conductance of the inner surface s between p and q in the second-order
// forms: the direction factor, damped where stratification applies, but the
// face diffusivity never below MinGamma; then the side friction.
inline double secondOrderDiffusionConductance(int s, int p, int q, double factor) {
  double gamma;
  double d = diffusion(s, p, q, factor, gamma);
  double phi = bedOrTop(s) ? FSets.DiffFactorVert : FSets.DiffFactorHoriz;
  if (dampingOn(s)) phi *= computeStratificationDamping(s, p, q);
  if (phi <= FSets.MinGamma / gamma) phi = FSets.MinGamma / gamma;
  return d * phi;
}

inline double secondOrderConductance(int s, int p, int q, double factor) {
  double d = secondOrderDiffusionConductance(s, p, q, factor);
  if (sideFrictionOn()) d += computeSurfaceFriction(s, p, q);
  return d;
}

inline void setSlot(int cell, int side, double value) {
  if (Vec1<double>* a = slot(side)) (*a)[cell] = value;
}

}  // namespace quelm::coefficients
