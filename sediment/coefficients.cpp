// Neighbour coefficients of the suspended-sediment equation: the power-law
// scheme of the transport equations with the settling of the grains. On a
// bed/top surface the sediment moves with the water and sinks at its fall
// velocity, so the flux that convects it and that reduces its diffusion is
// the water flux less 1000 ws Fareaz.
#include <algorithm>
#include <iterator>

#include "common/constants.h"
#include "common/stop.h"
#include "flow/discretisation/coefficient_slots.h"
#include "flow/discretisation/discretisation.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"
#include "sediment/sediment.h"

namespace quelm {

using coefficients::powerLawFactor;
using coefficients::slot;

namespace {

// A surface that is the top of one of its cells: the bed and top surfaces of
// the columns, boundary ones included, so that the top cell of a column loses
// its settling sediment to the cell below and gains none from above.
bool settlingSurface(int s) { return Ftype1[s] == 6 || Ftype2[s] == 6; }

// Mass flux of the sediment through surface s (kg/s, positive from Fcell1
// towards Fcell2) for grains of fall velocity ws.
double sedimentFlux(int s, double ws) {
  return settlingSurface(s) ? Fflux[s] - 1000 * ws * Fareaz[s] : Fflux[s];
}

// Face diffusivity (kg/(m s)) of the inner surface s between p and q whose
// centres lie 1/g apart: the constant one of F 77, or the cells' values
// interpolated to the surface; MinGamma on bed/top surfaces with F 71 = 3.
double faceDiffusivity(int s, int p, int q, bool vertical, double g) {
  if (FSets.TurbulenceModel == kConstantFaceViscosity) return vertical ? FSets.ConstViscVert : FSets.ConstViscHoriz;
  if (FSets.TurbDensFlag == kStratificationMinimumVertical && vertical) return FSets.MinGamma;
  const Vec1<double>& cell = vertical ? CgammaVert : Cgamma;
  return (cell[p] * Fdist2[s] + Fdist1[s] * cell[q]) * g;
}

// Diffusion conductance (kg/s) of the inner surface s between p and q for
// the sediment flux f: reduced by the Peclet number and the stratification
// on bed/top surfaces, and never below that of the diffusivity MinGamma.
double sedimentDiffusion(int s, int p, int q, double f) {
  const double g = 1 / (Fdist1[s] + Fdist2[s] + 1e-20);
  const bool vertical = settlingSurface(s);
  const double gamma = faceDiffusivity(s, p, q, vertical, g);
  const double d0 = Fareas[s] * gamma * g;
  double phi = vertical ? FSets.DiffFactorVert * powerLawFactor(f, d0) : FSets.DiffFactorHoriz;
  if (vertical && stratificationDampingOn() && FSets.BuoyancyFactor > 0) phi *= computeStratificationDamping(s, p, q);
  const double lowest = FSets.MinGamma / (gamma + 1e-20);
  if (phi <= lowest) phi = lowest;
  return d0 * phi;
}

// The coefficient of `cell` that side code `side` names: with size 0 the
// single-equation slots, with size g the bed/top slots of that size
// (CabSize, CatSize) and the shared side slots. Null for another code.
double* slotOf(int cell, int side, int size) {
  if (size > 0 && side == 5) return &CabSize[size][cell];
  if (size > 0 && side == 6) return &CatSize[size][cell];
  Vec1<double>* a = slot(side);
  return a ? &(*a)[cell] : nullptr;
}

// The surfaces first..last for grains of fall velocity ws: each existing cell
// gets the diffusion plus the sediment flux that enters it through the
// surface. `sidesOnly` sets only the side slots (codes 1..4) of the side
// surfaces.
void sedimentSurfaces(int first, int last, double ws, int size, bool sidesOnly) {
  auto target = [&](int cell, int side) -> double* {
    if (cell == 0 || (sidesOnly && (side < 1 || side > 4))) return nullptr;
    return slotOf(cell, side, size);
  };
  for (int s = first; s <= last; ++s) {
    if (sidesOnly && settlingSurface(s)) continue;
    const int p = Fcell1[s], q = Fcell2[s];
    const double f = sedimentFlux(s, ws);
    const double d = p != 0 && q != 0 ? sedimentDiffusion(s, p, q, f) : 0.0;
    if (double* a = target(p, Ftype1[s])) *a = d + std::max(-f, 0.0);
    if (double* a = target(q, Ftype2[s])) *a = d + std::max(f, 0.0);
  }
}

// In a time-weighted transient step the coefficients hold the new time
// level's share: every cell's values are scaled by (1 - TimeWeight).
bool timeWeighted() { return isTransient() && FSets.TimeWeight > 1e-8; }

template <class... A>
void scaleEveryCell(A&&... a) {
  const double keep = 1 - FSets.TimeWeight;
  for (int c = 1; c <= NoCells; ++c) ((a[c] *= keep), ...);
}

// Checks the call: the surfaces lie in the surface arrays, the fall
// velocities and (size rows) the per-size coefficients exist for every size.
void enter(const char* name, int first, int last, bool sizeRows) {
  const long capacity = static_cast<long>(Fflux.size()) - 2;
  if (first <= last && (first < 1 || last > capacity))
    stopRun(-1, "%s: surfaces %d to %d lie outside the surface arrays (1 to %ld)\n", name, first, last, capacity);
  if (Equation < 0 || Equation >= static_cast<int>(std::size(SchemeFlag)))
    stopRun(-1, "%s: equation number %d has no scheme setting (0..%d)\n", name, Equation,
            static_cast<int>(std::size(SchemeFlag)) - 1);
  if (GSets.NoSizes < 1 || GSets.NoSizes >= static_cast<int>(std::size(SSets.SedFallVelocity)))
    stopRun(-1, "%s: %d sediment sizes, but fall velocities exist for 1 to %d\n", name, GSets.NoSizes,
            static_cast<int>(std::size(SSets.SedFallVelocity)) - 1);
  if (!sizeRows) return;
  const std::size_t cells = static_cast<std::size_t>(NoCells) + 1;
  for (const Table2<double>* t : {&CabSize, &CatSize})
    if (t->rows() <= static_cast<std::size_t>(GSets.NoSizes) || t->cols() < cells)
      stopRun(-1, "%s: the bed/top coefficients of %d sizes and %d cells do not exist (several sizes or F 37 = 3 "
                  "give them)\n",
              name, GSets.NoSizes, NoCells);
}

}  // namespace

void computeCoefficientsSediment(int first, int last) {
  enter("computeCoefficientsSediment", first, last, false);
  sedimentSurfaces(first, last, SSets.SedFallVelocity[1], 0, false);
  if (timeWeighted()) scaleEveryCell(Cat, Cab, Cae, Caw, Can, Cas);
  if (multiNeighbourGrid()) computeCoefficientsMultiNeighbour();
}

void computeCoefficientsFractions(int first, int last) {
  enter("computeCoefficientsFractions", first, last, true);
  // Every size sets the same side coefficients; only its bed/top
  // coefficients are its own.
  for (int g = 1; g <= GSets.NoSizes; ++g) {
    sedimentSurfaces(first, last, SSets.SedFallVelocity[g], g, false);
    if (timeWeighted()) scaleEveryCell(CatSize[g], CabSize[g]);
  }
  if (timeWeighted()) scaleEveryCell(Cae, Caw, Can, Cas);
  if (multiNeighbourGrid()) computeCoefficientsMultiNeighbour();
}

void computeCoefficientsSedimentHorizontal(int first, int last) {
  enter("computeCoefficientsSedimentHorizontal", first, last, false);
  sedimentSurfaces(first, last, 0.0, 0, true);
}

}  // namespace quelm
