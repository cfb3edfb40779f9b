// Surface mass fluxes from the cell velocities, with the pressure-weighted
// interpolation that couples them to the pressure field and removes the
// checkerboard mode of the collocated grid.
#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "common/stop.h"
#include "flow/discretisation/discretisation.h"
#include "flow/flow.h"
#include "flow/flow_parts.h"
#include "flow/discretisation/sources.h"
#include "flow/discretisation/surface_storage.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

namespace {

// How the cell pressure differences next to a surface are formed.
enum class Differences {
  Standard,        // central differences across each cell; both far cells needed
  OneSidedFirst,   // a missing far cell gives the face difference itself
  OneSidedSecond,  // a missing far cell gives a second-order one-sided difference
};

enum class Limit { Never, Always, TriangularCells };

// One interpolation variant, chosen once per call.
struct Variant {
  bool computes = true;  // false: the main pass leaves the fluxes as they are
  Differences differences = Differences::Standard;
  bool halfWeights = false;  // cell differences weighted 0.5 / 0.5 instead of by distance
  bool timeWeighting = true;
  bool bottomZeroing = true;
  Limit limit = Limit::Never;
  bool piezometric = false;
  bool triangularDoubling = false;
  bool heightTest = false;
  bool dryTest = false;
  bool density = false;
};

Variant chooseVariant() {
  Variant v;
  if (SurfaceMethodChoice.method == SurfaceMethod::BlockPiezometric) {
    v.piezometric = true;
  } else if (FSets.TriangleVariant == kTriangleFluxDoubling) {
    v.triangularDoubling = true;
    v.timeWeighting = v.bottomZeroing = false;
  } else if ((FluxScheme == kFluxStandard && FSets.DensityCorrectedFlux == kDensityCorrectedFluxOff) ||
             FluxScheme == kFluxStandardGiven) {
  } else if (FluxScheme == kFluxSurfaceHeightTest) {
    v.heightTest = true;
  } else if (FluxScheme == kFluxOneSidedFirst || FluxScheme == kFluxOneSidedFirstLimited) {
    v.differences = Differences::OneSidedFirst;
    if (FluxScheme == kFluxOneSidedFirstLimited) v.limit = Limit::Always;
  } else if (FluxScheme == kFluxOneSidedSecondDryTest) {
    v.differences = Differences::OneSidedSecond;
    v.timeWeighting = false;
    v.dryTest = true;
  } else if (FluxScheme == kFluxOneSidedSecondHalfWeights) {
    v.differences = Differences::OneSidedSecond;
    v.halfWeights = true;
  } else if (FluxScheme == kFluxHalfWeightsLimited) {
    v.halfWeights = true;
    v.limit = Limit::Always;
  } else if (FluxScheme == kFluxHalfWeightsTriangles) {
    v.halfWeights = true;
    v.timeWeighting = v.bottomZeroing = false;
    v.limit = Limit::TriangularCells;
  } else if (densityCorrectedFluxOn()) {  // FluxScheme 0 or above 8
    v.differences = Differences::OneSidedSecond;
    v.density = true;
  } else {
    v.computes = false;
  }
  // The sides take the piezometric pressure, as the horizontal momentum
  // forces do, where the pressure holds its hydrostatic part.
  if (weightInVerticalMomentum()) v.piezometric = true;
  return v;
}

bool bedOrTop(int s) { return Ftype1[s] == 5 || Ftype2[s] == 5; }

// The pressure of cell c as the variant sees it on surface s.
inline double pressure(const Variant& v, bool sideSurface, int c) {
  return v.piezometric && sideSurface ? Pres[c] + kSpecificWeight * Czcenter[c] : Pres[c];
}

// The pressure beyond interface cell c of a chain on `join` (-1 west, +1
// east) as the variant sees it on a side surface; false where there is none.
bool beyondPressure(const Variant& v, bool sideSurface, int c, int join, double& value) {
  double p, z;
  if (NoProcesses < 2 || !pressureBeyondJoin(c, join, p, z)) return false;
  value = v.piezometric && sideSurface ? p + kSpecificWeight * z : p;
  return true;
}

// The pressure term R (m3/s) of surface s between cells p and q, with the
// geometric volume flux f0 for the limiter.
double pressureTerm(const Variant& v, int s, int p, int q, double wP, double wQ, double f0) {
  const int pp = Fcell1far[s], qq = Fcell2far[s];
  const bool side = Ftype1[s] >= 1 && Ftype1[s] <= 4;
  // Beside a join of a chain the far cell lies in the neighbouring block,
  // which sends its pressure: the face is treated as one inside one block.
  const bool iFace = Ftype1[s] == 2 && Ftype2[s] == 4;
  double beyondPP = 0, beyondQQ = 0;
  const bool joinPP = pp < 1 && iFace && beyondPressure(v, side, p, -1, beyondPP);
  const bool joinQQ = qq < 1 && iFace && beyondPressure(v, side, q, 1, beyondQQ);
  const bool hasPP = pp >= 1 || joinPP, hasQQ = qq >= 1 || joinQQ;
  if (v.differences == Differences::Standard ? !(hasPP && hasQQ) : !(hasPP || hasQQ)) return 0;

  const double prP = pressure(v, side, p), prQ = pressure(v, side, q);
  const double prPP = joinPP ? beyondPP : hasPP ? pressure(v, side, pp) : 0;
  const double prQQ = joinQQ ? beyondQQ : hasQQ ? pressure(v, side, qq) : 0;
  // Pressure change across each cell in the direction from p to q.
  double gP = 0.5 * (prQ - prPP), gQ = 0.5 * (prQQ - prP);
  if (v.differences == Differences::OneSidedFirst) {
    if (!hasPP) gP = prQ - prP;
    if (!hasQQ) gQ = prQ - prP;
  } else if (v.differences == Differences::OneSidedSecond) {
    if (!hasPP) gP = 0.5 * (4 * prQ - 3 * prP - prQQ);
    if (!hasQQ) gQ = 0.5 * (3 * prQ - 4 * prP + prPP);
  }
  const bool jSurface = Ftype1[s] == 1 || Ftype2[s] == 1;
  const bool iSurface = Ftype1[s] == 2 || Ftype2[s] == 2;
  if (v.density) {
    if (jSurface) gP += 0.5 * CdensGradJ[p], gQ += 0.5 * CdensGradJ[q];
    if (iSurface) gP += 0.5 * CdensGradI[p], gQ += 0.5 * CdensGradI[q];
  }
  double d = prP - prQ + (v.halfWeights ? 0.5 * gP + 0.5 * gQ : wP * gP + wQ * gQ);
  if (v.density) {
    if (jSurface) d -= FdensCorr[s];
    if (iSurface) d -= FdensCorr[s];
  }

  const bool triangular = Ctrekant[p] > 0 || Ctrekant[q] > 0;
  double inverse = wP * CinvAp[p] + wQ * CinvAp[q];
  if (v.triangularDoubling && triangular) inverse *= 2;
  double r = std::fabs(RhieChowRelax) * InvRelaxVel * inverse * Fareas[s] * Fareas[s] * d;

  if (v.dryTest && Ccellb[p] == 0 && Ccellt[p] == 0 && Ccellb[q] == 0 && Ccellt[q] == 0 &&
      (Ckdist[q] < DryDepth || Ckdist[p] < DryDepth))
    r = 0;
  if (v.bottomZeroing && FSets.PressureDensityVariant >= kBedFacePressureTermOff && bedOrTop(s)) r = 0;
  const bool limited = v.limit == Limit::Always || (v.limit == Limit::TriangularCells && triangular);
  if (limited && std::fabs(r) > 0.2 * std::fabs(f0)) r = std::copysign(0.2 * std::fabs(f0), r);
  return r;
}

// Main pass over first..last.
void mainPass(const Variant& variant, int first, int last) {
  // A copy of its own: the flux stores cannot touch it, so its choices stay
  // in registers instead of being loaded again for every surface.
  const Variant v = variant;
  // Old-time velocities exist only in transient runs.
  const bool timeAverage = v.timeWeighting && FSets.TimeWeight > 1e-8 && U_old.allocated();
  for (int s = first; s <= last; ++s) {
    const int p = Fcell1[s], q = Fcell2[s];
    if (p == 0 || q == 0) {
      Fflux[s] = 0;
      continue;
    }
    const double wP = Fdist2[s] / (Fdist1[s] + Fdist2[s]), wQ = 1 - wP;
    double u = wP * U[p] + wQ * U[q], v3 = wP * V[p] + wQ * V[q], w = wP * W[p] + wQ * W[q];
    if (timeAverage) {
      u = 0.5 * (u + wP * U_old[p] + wQ * U_old[q]);
      v3 = 0.5 * (v3 + wP * V_old[p] + wQ * V_old[q]);
      w = 0.5 * (w + wP * W_old[p] + wQ * W_old[q]);
    }
    const double f0 = Fareax[s] * u + Fareay[s] * v3 + Fareaz[s] * w;
    Fflux[s] = kWaterDensity * (f0 + pressureTerm(v, s, p, q, wP, wQ, f0));
    if (v.heightTest) {
      const double height = 0.5 * (Pz[Fpoint4[s]] + Pz[Fpoint3[s]] - Pz[Fpoint2[s]] - Pz[Fpoint1[s]]);
      if (std::fabs(height) < FSets.MinWaterDepth) Fflux[s] = 0;
    }
  }
}

// The flux of a side with several facing cells is the sum over the facing
// cells' surfaces. List entries outside the grid are left alone.
void sumMultiNeighbourSides() {
  if (!multiNeighbourGrid()) return;
  struct Side {
    Vec1<int>* count;
    Table2<int>* list;
    Vec1<int>* own;     // the cell's surface on that side
    Vec1<int>* facing;  // the facing cell's surface towards it
  };
  const Side sides[4] = {{&CcelleNo, &CcelleList, &Csurfe, &Csurfw},
                         {&CcellwNo, &CcellwList, &Csurfw, &Csurfe},
                         {&CcellsNo, &CcellsList, &Csurfs, &Csurfn},
                         {&CcellnNo, &CcellnList, &Csurfn, &Csurfs}};
  for (int k = 1; k <= NoCells; ++k) {
    for (const Side& side : sides) {
      const int n = (*side.count)[k];
      const int own = (*side.own)[k];
      if (n <= 0 || !isSurface(own)) continue;
      const int firstCell = (*side.list)[k][0];
      double sum = 0;
      for (int m = 0; m < n; ++m) {
        const int c = firstCell + m;
        if (!isCell(c)) continue;
        const int f = (*side.facing)[c];
        if (isSurface(f)) sum += Fflux[f];
      }
      Fflux[own] = sum;
    }
  }
}

// Fluxes through the top of flat cells stay within what their horizontal
// speeds can carry across the thin layer.
void limitFlatCells(int first, int last) {
  for (int s = first; s <= last; ++s) {
    const int p = Fcell1[s], q = Fcell2[s];
    if (p <= 0 || q <= 0 || (Ftype1[s] != 6 && Ftype2[s] != 6)) continue;
    const double across = Cidist[p] + Cidist[q] + Cjdist[p] + Cjdist[q];
    if (across <= 0) continue;
    const double a = (Ckdist[p] + Ckdist[q]) / across;
    if (a >= 0.01) continue;
    const double limit = 0.5 * (std::hypot(U[p], V[p]) + std::hypot(U[q], V[q])) * a * Fareas[s] * kWaterDensity;
    if (Fflux[s] > limit) Fflux[s] = limit;
    if (Fflux[s] < -limit) Fflux[s] = -limit;
  }
}

// Water can leave or enter through the water surface: the top surface of a
// column takes the normal velocity flux of its cell. Not under the
// surface's storage, which holds the water a column gains beneath its top
// and turns it into the column's level.
void waterSurfaceFluxes(int first, int last) {
  const bool timeAverage = FSets.TimeWeight > 1e-8 && U_old.allocated();
  for (int s = first; s <= last; ++s) {
    const int c = Fcell1[s];
    if (c <= 0 || Fcell2[s] != 0 || Csurft[c] != s) continue;
    double u = U[c], v = V[c], w = W[c];
    if (timeAverage) u = 0.5 * (u + U_old[c]), v = 0.5 * (v + V_old[c]), w = 0.5 * (w + W_old[c]);
    Fflux[s] = kWaterDensity * (Fareax[s] * u + Fareay[s] * v + Fareaz[s] * w);
  }
}

void checkSurfaceRange(const char* what, int first, int last) {
  if (first > last) return;
  const long capacity = static_cast<long>(Fflux.size()) - 2;
  if (first < 1 || last > capacity)
    stopRun(-1, "%s: surfaces %d to %d lie outside the surface arrays (1 to %ld)\n", what, first, last, capacity);
}

bool rangePasses() {
  return FSets.BlockedFaceLimit == kFlatCellFluxLimit || SurfaceMethodChoice.method == SurfaceMethod::UnstructuredPoints ||
         FSets.WaterSurfaceFluxPass == kFlowSwitchOn;
}

void rangePassesOn(int first, int last) {
  if (FSets.BlockedFaceLimit == kFlatCellFluxLimit) limitFlatCells(first, last);
  if (topFacesPassOwnFlux()) waterSurfaceFluxes(first, last);
}

}  // namespace

void computeFluxes(int first, int last) {
  checkSurfaceRange("computeFluxes", first, last);
  const Variant v = chooseVariant();
  if (v.computes) mainPass(v, first, last);
  imposeNestedExchange();
  sumMultiNeighbourSides();
  if (first <= last) rangePassesOn(first, last);
}

void computeFluxesInParts(int first, int last) { computeFluxesInParts(first, last, nullptr); }

void computeFluxesInParts(int first, int last, void (*cellWork)(int lo, int hi)) {
  checkSurfaceRange("computeFluxes", first, last);
  const Variant v = chooseVariant();
  if (cellWork != nullptr) {
    forTwoRangesInBalancedParts(
        FlowPartBalance, FirstCell, LastCell, cellWork, first, last,
        [&v](int lo, int hi) {
          if (v.computes) mainPass(v, lo, hi);
        },
        std::max(FSets.NoThreads, 1));
  } else if (v.computes) {
    inFlowParts(first, last, [&v](int lo, int hi) { mainPass(v, lo, hi); });
  }
  imposeNestedExchange();
  sumMultiNeighbourSides();
  if (rangePasses()) inFlowParts(first, last, [](int lo, int hi) { rangePassesOn(lo, hi); });
}

void computeEndFaceFluxes(int first, int last) {
  for (int s = first; s <= last; ++s) {
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    if (c1 <= 0 || c2 <= 0) continue;
    const bool far1 = Fcell1far[s] > 0, far2 = Fcell2far[s] > 0;
    if (far1 == far2) continue;
    const int near = far1 ? c1 : c2, other = far1 ? c2 : c1, beyond = far1 ? Fcell1far[s] : Fcell2far[s];
    auto face = [&](const Vec1<double>& phi) { return 0.75 * phi[near] + 0.375 * phi[other] - 0.125 * phi[beyond]; };
    Fflux[s] = kWaterDensity * (Fareax[s] * face(U) + Fareay[s] * face(V) + Fareaz[s] * face(W));
  }
}

}  // namespace quelm
