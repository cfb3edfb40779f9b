// Coefficient routines that stand in for computeCoefficients: the
// second-order upwind coefficients of the momentum equations, the k
// coefficients of the parallel turbulence step and the stiffness
// coefficients of the elastic displacement equations.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/log.h"
#include "common/stop.h"
#include "common/threads.h"
#include "flow/discretisation/coefficient_slots.h"
#include "flow/discretisation/discretisation.h"
#include "flow/flow_parts.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

// The shared helpers of the coefficient routines: slots, conductances.
using namespace coefficients;

namespace {

// The neighbour across side code 1..6 (s, e, n, w, b, t).
int neighbour(int cell, int side) {
  static const Vec1<int>* const cells[7] = {nullptr, &Ccells, &Ccelle, &Ccelln, &Ccellw, &Ccellb, &Ccellt};
  return side >= 1 && side <= 6 ? (*cells[side])[cell] : 0;
}

// The surface of side code 1..6 of a cell.
int surfaceOn(int cell, int side) {
  static const Vec1<int>* const surfaces[7] = {nullptr, &Csurfs, &Csurfe, &Csurfn, &Csurfw, &Csurfb, &Csurft};
  return side >= 1 && side <= 6 ? (*surfaces[side])[cell] : 0;
}

int opposite(int side) {
  static const int sides[7] = {0, 3, 4, 1, 2, 6, 5};
  return side >= 1 && side <= 6 ? sides[side] : 0;
}

// A surface whose first cell does not lie on its w, s or b side (-77), or
// whose second cell does not lie on its e, n or t side (-78).
struct BadSide {
  int surface = 0, cell = 0, side = 0, code = 0;
};

// Second-order upwind slots of one cell of an inner surface. `inflow` is the
// flux that enters the cell through the surface (F for the second cell, -F
// for the first); the face value of that flux is 1.5 times the cell beyond
// the surface minus 0.5 times the cell beyond that one, or the upwind value
// where that cell is missing. The flux leaving the cell through its opposite
// surface carries -0.5 times the cell itself across the present surface: that
// share goes to the slot of this side.
void upwindSlots(int cell, int side, double d, double inflow, bool farCellExists, double oppositeOutflow) {
  Vec1<double>& s = *slot(side);
  Vec1<double>& ss = *secondSlot(side);
  if (farCellExists) {
    s[cell] = std::max(1.5 * inflow, 0.0) + d;
    ss[cell] = -0.5 * std::max(inflow, 0.0);
  } else {
    s[cell] = std::max(inflow, 0.0) + d;
    ss[cell] = 0;
  }
  s[cell] += 0.5 * std::max(oppositeOutflow, 0.0);
}

// The surfaces first..last in order; stops at the first surface with a side
// code that the scheme cannot take and returns it.
BadSide secondOrderSurfaces(int first, int last, double factor) {
  for (int s = first; s <= last; ++s) {
    const int p = Fcell1[s], q = Fcell2[s], t1 = Ftype1[s], t2 = Ftype2[s];
    if (p == 0 || q == 0) {
      const int cells[2] = {p, q}, sides[2] = {t1, t2};
      for (int k = 0; k < 2; ++k) {
        if (cells[k] == 0 || !slot(sides[k])) continue;
        (*slot(sides[k]))[cells[k]] = 0;
        (*secondSlot(sides[k]))[cells[k]] = 0;
      }
      continue;
    }
    const double d = secondOrderConductance(s, p, q, factor), f = Fflux[s];
    if (t1 == 2 || t1 == 3 || t1 == 6) {
      upwindSlots(p, t1, d, -f, neighbour(q, t1) >= 1, -Fflux[surfaceOn(p, opposite(t1))]);
    } else if (t1 == 1 || t1 == 4 || t1 == 5) {
      return {s, p, t1, -77};
    }
    if (t2 == 4 || t2 == 1 || t2 == 5) {
      upwindSlots(q, t2, d, f, neighbour(p, t2) >= 1, Fflux[surfaceOn(q, opposite(t2))]);
    } else if (t2 == 2 || t2 == 3 || t2 == 6) {
      return {s, q, t2, -78};
    }
  }
  return {};
}

[[noreturn]] void stopOnBadSide(const BadSide& bad) {
  const char* where = bad.code == -77 ? "first" : "second";
  const char* wanted = bad.code == -77 ? "w, s or b" : "e, n or t";
  stopRun(bad.code,
          "Error in computeCoefficientsSecondOrder: surface %d, cell %d, side code %d: the %s cell of an inner "
          "surface must lie on its %s side\n",
          bad.surface, bad.cell, bad.side, where, wanted);
}

void checkSurfaceRange(const char* routine, int first, int last) {
  const long capacity = static_cast<long>(Fflux.size()) - 2;
  if (first <= last && (first < 1 || last > capacity))
    stopRun(-1, "%s: surfaces %d to %d lie outside the surface arrays (1 to %ld)\n", routine, first, last, capacity);
}

void enterSecondOrder(int first, int last) {
  checkSurfaceRange("computeCoefficientsSecondOrder", first, last);
  if (!Caee.allocated())
    stopRun(-1, "computeCoefficientsSecondOrder: the second-neighbour coefficients do not exist\n");
  Cidist[0] = Cjdist[0] = Fflux[0] = 0;
}

}  // namespace

void computeCoefficientsSecondOrder(int first, int last) {
  enterSecondOrder(first, last);
  const BadSide bad = secondOrderSurfaces(first, last, diffusivityFactor());
  if (bad.code != 0) stopOnBadSide(bad);
}

void computeCoefficientsSecondOrderInParts(int first, int last) {
  enterSecondOrder(first, last);
  const double factor = diffusivityFactor();
  const int parts = std::max(FSets.NoThreads, 1);
  std::vector<BadSide> bad(parts);
#pragma omp parallel for schedule(static)
  for (int part = 0; part < parts; ++part) {
    int lo, hi;
    threadPart(first, last, part, parts, lo, hi);
    if (lo <= hi) bad[part] = secondOrderSurfaces(lo, hi, factor);
  }
  // The first bad surface of the range, as the serial form reports it.
  for (const BadSide& b : bad)
    if (b.code != 0) stopOnBadSide(b);
}

// --- k coefficients --------------------------------------------------------------

namespace {

// Power-law conductance of the inner surface s; where stratification damps
// it, the face diffusivity is kept at least MinGamma.
double kConductance(int s, int p, int q, double factor) {
  double gamma;
  double d = diffusion(s, p, q, factor, gamma);
  double phi = bedOrTop(s) ? FSets.DiffFactorVert * powerLawFactor(Fflux[s], d) : FSets.DiffFactorHoriz;
  if (dampingOn(s)) phi = std::max(phi * computeStratificationDamping(s, p, q), FSets.MinGamma / gamma);
  d *= phi;
  if (sideFrictionOn()) d += computeSurfaceFriction(s, p, q);
  return d;
}

void kSurfaces(int first, int last, double factor) {
  for (int s = first; s <= last; ++s) {
    const int p = Fcell1[s], q = Fcell2[s], t1 = Ftype1[s], t2 = Ftype2[s];
    if (p == 0 || q == 0) {
      if (p != 0) setSlot(p, t1, 0);
      if (q != 0) setSlot(q, t2, 0);
      continue;
    }
    const double d = kConductance(s, p, q, factor), f = Fflux[s];
    if (t1 == 3 || t1 == 6 || t1 == 2) setSlot(p, t1, std::max(-f, 0.0) + d);
    else sharedLogWrite("Error in coefficient1 computation, surface %d, cell %d, type %d\n", s, p, t1);
    if (t2 == 4 || t2 == 5 || t2 == 1) setSlot(q, t2, std::max(f, 0.0) + d);
    else sharedLogWrite("Error in coefficient1 computation, surface %d, cell %d, type %d\n", s, q, t2);
  }
}

void enterK(int first, int last) {
  checkSurfaceRange("coefficient1", first, last);
  Cidist[0] = Cjdist[0] = U[0] = V[0] = 0;
}

}  // namespace

void coefficient1(int first, int last) {
  enterK(first, last);
  kSurfaces(first, last, diffusivityFactor());
}

void coefficient1InParts(int first, int last) {
  enterK(first, last);
  const double factor = diffusivityFactor();
  inFlowParts(first, last, [factor](int lo, int hi) { kSurfaces(lo, hi, factor); });
}

// --- Elastic displacement coefficients ---------------------------------------------

namespace {

bool sideCode(int t) { return t >= 1 && t <= 4; }

void setInner(int cell, int side, double value) {
  if (cell != 0) setSlot(cell, side, value);
}

// Normal and shear stiffness of every surface; a boundary surface holds no
// stiffness, so its cell's slot of that side is 0, also at the bed and top.
void stiffnessForm(int direction, int first, int last) {
  const double e = FSets.ElasticModulus, nu = FSets.PoissonRatio;
  for (int s = first; s <= last; ++s) {
    const int p = Fcell1[s], q = Fcell2[s];
    double value = 0;
    if (p != 0 && q != 0) {
      const bool alongNormal = direction == 3 ? bedOrTop(s) : !bedOrTop(s);
      value = elasticStiffness(alongNormal, e, nu, Fareas[s], Fdist1[s] + Fdist2[s]);
    }
    if (Ftype1[s] != 5) setInner(p, Ftype1[s], value);
    if (Ftype2[s] != 6) setInner(q, Ftype2[s], value);
  }
}

double ratio(double a, double b) { return b > 0 ? a / b : 0.0; }

void shearModulusForm(int first, int last, double shearModulus2) {
  for (int s = first; s <= last; ++s) {
    const int p = Fcell1[s], q = Fcell2[s];
    const double d = p != 0 && q != 0 ? shearModulus2 * Fareaz[s] : 0.0, distance = Fdist1[s] + Fdist2[s];
    if (q != 0 && Ftype1[s] == 2) Cae[q] = d;
    else if (q != 0 && Ftype1[s] == 1) Cas[q] = d;
    else if (p != 0 && Ftype1[s] == 6) Cat[p] = ratio(d, distance);
    if (q != 0 && Ftype2[s] == 5) Cab[q] = ratio(d, distance);
  }
}

void halfModulusForm(int direction, int first, int last) {
  const double e = FSets.ElasticModulus;
  for (int s = first; s <= last; ++s) {
    const int p = Fcell1[s], q = Fcell2[s];
    const double d = p != 0 && q != 0 ? 0.5 * e * Fareas[s] : 0.0;
    const int t1 = Ftype1[s], t2 = Ftype2[s];
    if (p != 0 && sideCode(t1)) setSlot(p, t1, Fflux[s] < 0 ? ratio(d, Fdist1[s]) : 0.0);
    if (q != 0 && sideCode(t2)) setSlot(q, t2, Fflux[s] > 0 ? ratio(d, Fdist2[s]) : 0.0);
    if (q != 0 && t2 == 5) Cab[q] = 0;
    if (p != 0 && t1 == 6) {
      if (direction == 3) Cat[p] = ratio(Fareaz[s] * e, Ckdist[Ccellt[p]] + Ckdist[p]);
      else if (direction == 2 && Fflux[s] < 0) Cat[p] = ratio(0.5 * e * std::fabs(Fareay[s]), Fdist1[s]);
    }
  }
}

}  // namespace

double elasticStiffness(bool alongNormal, double e, double nu, double area, double distance) {
  return alongNormal ? area * e / ((1 - nu * nu) * distance) : area * e / ((nu + 2) * distance);
}

void computeCoefficientsScalar(int direction, int first, int last, int form, double shearModulus2) {
  checkSurfaceRange("computeCoefficientsScalar", first, last);
  Cidist[0] = Cjdist[0] = 0;
  switch (form) {
    case kElasticStiffness:
      stiffnessForm(direction, first, last);
      break;
    case kElasticShearModulus:
      shearModulusForm(first, last, shearModulus2);
      break;
    case kElasticHalfModulus:
      halfModulusForm(direction, first, last);
      break;
    default:
      break;
  }
}

}  // namespace quelm
