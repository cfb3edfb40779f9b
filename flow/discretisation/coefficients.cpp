// Convection-diffusion coefficients of the current equation: the power-law
// scheme and second-order upwind convection, with side friction,
// stratification damping and time weighting.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "common/constants.h"
#include "common/stop.h"
#include "common/threads.h"
#include "flow/discretisation/coefficient_slots.h"
#include "flow/discretisation/discretisation.h"
#include "flow/flow_parts.h"
#include "flow/discretisation/sources.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

using coefficients::bedOrTop;
using coefficients::dampingOn;
using coefficients::diffusion;
using coefficients::diffusivityFactor;
using coefficients::powerLawFactor;
using coefficients::secondOrderConductance;
using coefficients::secondSlot;
using coefficients::setSlot;
using coefficients::slot;

namespace {

// The options of the power-law diffusion, read once per surface loop.
struct PowerLawOptions {
  coefficients::DiffusionOptions diffusion = coefficients::diffusionOptions();
  double factorVert = FSets.DiffFactorVert, factorHoriz = FSets.DiffFactorHoriz;
  bool damping = stratificationDampingOn() && FSets.BuoyancyFactor > 0;
};

// Diffusion conductance of the inner surface s between p and q under the
// mass flux f in the power-law branch: reduced by the Peclet number on
// bed/top surfaces and damped where stratification applies.
double powerLawDiffusion(int s, int p, int q, double f, double factor, bool vertical, const PowerLawOptions& o) {
  double gamma;
  const double d = diffusion(s, p, q, factor, gamma, vertical, o.diffusion);
  double phi = vertical ? o.factorVert * powerLawFactor(f, d) : o.factorHoriz;
  if (o.damping && vertical) phi *= computeStratificationDamping(s, p, q);
  return d * phi;
}

// Power-law branch: diffusion plus upwind convection into the cell that the
// flux enters.
void powerLawSurfaces(int first, int last, double factor) {
  const PowerLawOptions options;
  const bool friction = sideFrictionOn();
  const coefficients::SlotTable slots;
  for (int s = first; s <= last; ++s) {
    const int p = Fcell1[s], q = Fcell2[s], t1 = Ftype1[s], t2 = Ftype2[s];
    const double f = Fflux[s];
    double d = 0;
    if (p != 0 && q != 0) {
      d = powerLawDiffusion(s, p, q, f, factor, t1 == 5 || t2 == 5, options);
      if (friction) d += computeSurfaceFriction(s, p, q);
    }
    if (p != 0) slots.set(p, t1, d + std::max(-f, 0.0));
    if (q != 0) slots.set(q, t2, d + std::max(f, 0.0));
  }
}

// Second-order branch, pass 1: diffusion only, second-neighbour slots cleared.
void secondOrderDiffusion(int first, int last, double factor) {
  for (int s = first; s <= last; ++s) {
    const int p = Fcell1[s], q = Fcell2[s];
    const double d = p != 0 && q != 0 ? secondOrderConductance(s, p, q, factor) : 0.0;
    const int cells[2] = {p, q}, sides[2] = {Ftype1[s], Ftype2[s]};
    for (int k = 0; k < 2; ++k) {
      if (cells[k] == 0 || !slot(sides[k])) continue;
      (*slot(sides[k]))[cells[k]] = d;
      (*secondSlot(sides[k]))[cells[k]] = 0;
    }
  }
}

template <bool shared>
void add(double& target, double v) {
  if constexpr (shared)
    atomicAdd(target, v);
  else
    target += v;
}

// Second-order upwind convection through one surface: the downstream cell
// takes the face value 1 + (w - 1) times the upstream value minus (w - 1)
// times the far-upstream value; the upstream cell's slot towards the far
// cell takes the matching share.
template <bool shared>
void upwind(double m, int up, int down, int far, const Vec1<double>& h, Vec1<double>& downSlot,
            Vec1<double>& downSecond, Vec1<double>& upSlot) {
  const double w = far != 0 ? (2 * h[up] + h[far]) / (h[far] + h[up]) : 1.0;
  add<shared>(downSlot[down], m * w);
  downSecond[down] = (1 - w) * m;
  if (far != 0) add<shared>(upSlot[up], (w - 1) * m);
}

// Second-order branch, pass 2: convection, added to the diffusion of pass 1.
// With `shared`, slots that two surfaces add to are updated atomically.
template <bool shared>
void secondOrderConvection(int first, int last) {
  for (int s = first; s <= last; ++s) {
    const int p = Fcell1[s], q = Fcell2[s];
    if (FmultiNb[s] != 0 || p == 0 || q == 0) continue;
    const double f = Fflux[s], m = std::fabs(f);
    const int t1 = Ftype1[s], t2 = Ftype2[s];
    if (f >= 0) {
      if (t2 == 4 && Ccellw[q] != 0 && t1 == 2) {
        upwind<shared>(m, p, q, Ccellw[p], Cidist, Caw, Caww, Caw);
        continue;
      }
      if (t2 == 5 && Ccellb[q] != 0) {
        upwind<shared>(m, p, q, Ccellb[p], Ckdist, Cab, Cabb, Cab);
        continue;
      }
      if (t2 == 1 && Ccells[q] != 0 && t1 == 3) {
        upwind<shared>(m, p, q, Ccells[p], Cjdist, Cas, Cass, Cas);
        continue;
      }
    } else {
      if (t1 == 3 && Ccelln[p] != 0 && t2 == 1) {
        upwind<shared>(m, q, p, Ccelln[q], Cjdist, Can, Cann, Can);
        continue;
      }
      if (t1 == 6 && Ccellt[p] != 0) {
        upwind<shared>(m, q, p, Ccellt[q], Ckdist, Cat, Catt, Cat);
        continue;
      }
      if (t1 == 2 && Ccelle[p] != 0 && t2 == 4) {
        upwind<shared>(m, q, p, Ccelle[q], Cidist, Cae, Caee, Cae);
        continue;
      }
    }
    // A joined surface whose side codes are not opposite has no far-upstream
    // cell in its own direction: first-order upwind keeps its convection.
    const int down = f >= 0 ? q : p;
    if (Vec1<double>* a = slot(f >= 0 ? t2 : t1)) add<shared>((*a)[down], m);
  }
}

// The coefficients hold the new time level's share of a time-weighted step.
void applyTimeWeighting() {
  if (!isTransient() || FSets.TimeWeight <= 1e-8) return;
  const double keep = 1 - FSets.TimeWeight;
  for (int c = 1; c <= NoCells; ++c) {
    Cat[c] *= keep, Cab[c] *= keep, Cae[c] *= keep;
    Caw[c] *= keep, Can[c] *= keep, Cas[c] *= keep;
  }
}

bool secondOrder() { return secondOrderStencil(Equation); }

// Checks the call and sets element 0 of the arrays that stand for no cell.
void enter(int first, int last) {
  if (Equation < 0 || Equation >= static_cast<int>(std::size(SchemeFlag)))
    stopRun(-1, "computeCoefficients: equation number %d has no scheme setting (0..%d)\n", Equation,
            static_cast<int>(std::size(SchemeFlag)) - 1);
  const long capacity = static_cast<long>(Fflux.size()) - 2;
  if (first <= last && (first < 1 || last > capacity))
    stopRun(-1, "computeCoefficients: surfaces %d to %d lie outside the surface arrays (1 to %ld)\n", first, last,
            capacity);
  if (secondOrder() && !Caee.allocated())
    stopRun(-1, "computeCoefficients: equation %d is second order but the second-neighbour coefficients do not exist\n",
            Equation);
  Cidist[0] = Cjdist[0] = U[0] = V[0] = 0;
}

}  // namespace

void computeCoefficients(int first, int last) {
  enter(first, last);
  const double factor = diffusivityFactor();
  if (secondOrder()) {
    secondOrderDiffusion(first, last, factor);
    secondOrderConvection<false>(first, last);
  } else {
    powerLawSurfaces(first, last, factor);
    applyTimeWeighting();
  }
  if (multiNeighbourGrid()) computeCoefficientsMultiNeighbour();
}

void computeCoefficientsInParts(int first, int last) {
  // The side friction of options 2 and 4 tests Cab values that other
  // surfaces set: that depends on the order of the surfaces.
  if (sideFrictionBottomCellsOnly()) {
    computeCoefficients(first, last);
    return;
  }
  enter(first, last);
  const double factor = diffusivityFactor();
  if (secondOrder()) {
    inFlowParts(first, last, [factor](int lo, int hi) { secondOrderDiffusion(lo, hi, factor); });
    inFlowParts(first, last, [](int lo, int hi) { secondOrderConvection<true>(lo, hi); });
  } else {
    inFlowParts(first, last, [factor](int lo, int hi) { powerLawSurfaces(lo, hi, factor); });
    applyTimeWeighting();
  }
  if (multiNeighbourGrid()) computeCoefficientsMultiNeighbour();
}

void addDiffusionRatioCorrection(double ratio, const Vec1<double>& phi, Row<double> source, bool second) {
  if (ratio == 1.0) return;
  const double factor = diffusivityFactor();
  const PowerLawOptions options;
  // The power-law coefficients of a time-weighted step hold the new time
  // level's share; the second-order ones are not weighted.
  const double keep = !second && isTransient() && FSets.TimeWeight > 1e-8 ? 1 - FSets.TimeWeight : 1.0;
  for (int s = FirstSurface; s <= LastSurface; ++s) {
    const int p = Fcell1[s], q = Fcell2[s];
    if (p == 0 || q == 0) continue;
    double d, wanted;
    if (second) {
      d = coefficients::secondOrderDiffusionConductance(s, p, q, factor);
      wanted = coefficients::secondOrderDiffusionConductance(s, p, q, factor * ratio);
    } else {
      const bool vertical = bedOrTop(s);
      d = powerLawDiffusion(s, p, q, Fflux[s], factor, vertical, options);
      wanted = powerLawDiffusion(s, p, q, Fflux[s], factor * ratio, vertical, options);
    }
    const double flow = keep * (wanted - d) * (phi[q] - phi[p]);
    source[p] += flow;
    source[q] -= flow;
  }
}

double computeSurfaceFriction(int s, int p, int q) {
  if (Ftype1[s] >= 5) return 0;
  const double um = 0.5 * (U[p] + U[q]), vm = 0.5 * (V[p] + V[q]);
  const double r = kWaterDensity * Fareas[s] * FSets.SideFrictionCoeff * std::sqrt(um * um + vm * vm);
  const bool onBed = Cab[p] == 0 || Cab[q] == 0;
  auto formRatio = [p, q] {
    return 0.5 * (Bformheight[Cbed[p]] + Bformheight[Cbed[q]]) / (Bdepth[Cbed[q]] + Bdepth[Cbed[p]] + 1e-30);
  };
  switch (FSets.SideFrictionOption) {
    case kSideFrictionEverywhere:
      return r;
    case kSideFrictionBottomCells:
      return onBed ? r : 0;
    case kSideFrictionBedForms:
      return r * formRatio();
    case kSideFrictionBedFormsBottomCells:
      return onBed ? r * formRatio() : 0;
    default:
      return 0;
  }
}

double computeStratificationDamping(int /*s: the cells alone decide*/, int p, int q) {
  // Without a transported temperature the water is not stratified.
  if (!Ccomp.allocated()) return 1.0;
  const Row<double> temperature = Ccomp[0];
  const double dr = (waterDensity(temperature[q]) - waterDensity(temperature[p])) / (Ckdist[q] + Ckdist[p]);
  const double sP = std::sqrt(U[p] * U[p] + V[p] * V[p]), sQ = std::sqrt(U[q] * U[q] + V[q] * V[q]);
  const double r = (Ckdist[p] + Ckdist[q]) / (sP - sQ + 1e-06);
  double ri = -kGravity * dr * r * r;
  if (ri <= 0) ri = 0;
  return std::pow(std::pow(1 + 10 * FSets.BuoyancyFactor * ri, -1.5), FSets.DampingSplit);
}

}  // namespace quelm
