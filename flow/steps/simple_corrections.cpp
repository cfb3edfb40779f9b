// The SIMPLE corrections: the solved pressure correction p' (Cf) corrects
// the surface fluxes, the cell velocities and the pressure; afterwards two
// optional limiters act on edge cells and vertical velocities.
#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "common/log.h"
#include "common/threads.h"
#include "flow/steps/correction_columns.h"
#include "flow/flow.h"
#include "flow/flow_parts.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

using namespace corrections;

namespace {

// The coefficient linking the two cells of surface s in the
// pressure-correction equation: 1000 A^2 x CinvAp interpolated to the
// surface, formed as the coefficients of that equation are.
double faceCoefficient(int s, int c1, int c2) {
  const double d1 = Fdist1[s], d2 = Fdist2[s], area = Fareas[s];
  const double g = (CinvAp[c1] * d2 + CinvAp[c2] * d1) / (d1 + d2);
  return area * (area * g * kWaterDensity);
}

// Ckdist below half the minimum depth, alone in its column, and at the edge
// of the wet area.
bool thinEdgeCell(int c) {
  return Ckdist[c] < 0.5 * FSets.MinWaterDepth && !isCell(Ccellb[c]) && !isCell(Ccellt[c]) && horizontalNeighbours(c) < 4;
}

enum class FluxRule { plain, belowSurface, notThin, notThinWide, all, faded, none };

FluxRule fluxRule() {
  switch (FSets.VelocityCorrectionVariant) {
    case 0: case 4: case 5: case 7: case 8: case 9: case 11: return FluxRule::plain;
    default: break;
  }
  if (SurfaceMethodChoice.method == SurfaceMethod::BlockPiezometric) return FluxRule::belowSurface;
  switch (FSets.VelocityCorrectionVariant) {
    case 1: return FluxRule::notThin;
    case 2: return FluxRule::notThinWide;
    case 3: return FluxRule::all;
    case 6: return FluxRule::faded;
    default: return FluxRule::none;
  }
}

// The factor of the flux correction of surface s between c1 and c2 by the
// rule; 0 leaves the flux alone. With BedFaceCorrection 1 no surface that is the
// bottom of one of its cells is corrected, as the vertical velocities are
// not corrected either.
double fluxFactor(FluxRule rule, int s, int c1, int c2) {
  if (FSets.BedFaceCorrection == kBedFaceUncorrected && (Ftype1[s] == 5 || Ftype2[s] == 5)) return 0;
  switch (rule) {
    case FluxRule::plain:
    case FluxRule::all: return 1;
    case FluxRule::belowSurface: return isCell(Ccellt[c1]) || isCell(Ccellt[c2]) ? 1 : 0;
    case FluxRule::notThin: return thinEdgeCell(c1) || thinEdgeCell(c2) ? 0 : 1;
    case FluxRule::notThinWide:
      return thinEdgeCell(c1) || thinEdgeCell(c2) || horizontalNeighbours(bottomCellOf(c1)) <= 1 ||
                     horizontalNeighbours(bottomCellOf(c2)) <= 1
                 ? 0
                 : 1;
    case FluxRule::faded:
      return shallowFade(columnHalfDepth(bottomCellOf(c1)) + columnHalfDepth(bottomCellOf(c2)), FSets.MinWaterDepth);
    case FluxRule::none: return 0;
  }
  return 0;
}

void correctFluxes(int first, int last) {
  const FluxRule rule = fluxRule();
  if (rule == FluxRule::none) return;
  for (int s = std::max(first, 1); s <= std::min(last, NoSurface); ++s) {
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    if (!isCell(c1) || !isCell(c2)) continue;
    const double factor = fluxFactor(rule, s, c1, c2);
    if (factor != 0) Fflux[s] += factor * faceCoefficient(s, c1, c2) * (Cf[c1] - Cf[c2]);
  }
}

// A cell outside the discharge groups that no water enters through any side
// gets the flux of its first neighbour's side (s, w, n, e, b, t) reversed and
// cut to a hundredth, so that the next iteration has a direction of flow.
void fixCellsWithoutInflow(int innerIter, int first, int last) {
  struct Side {
    const Vec1<int>* cell;
    const Vec1<int>* surface;
    char letter;
  };
  static const Side sides[6] = {{&Ccells, &Csurfs, 's'}, {&Ccellw, &Csurfw, 'w'}, {&Ccelln, &Csurfn, 'n'},
                                {&Ccelle, &Csurfe, 'e'}, {&Ccellb, &Csurfb, 'b'}, {&Ccellt, &Csurft, 't'}};
  const auto flux = [](int s) { return isSurface(s) ? Fflux[s] : 0.0; };
  for (int c = first; c <= last; ++c) {
    if (Cgroup[c] != 0) continue;
    const bool noInflow = flux(Csurfb[c]) <= 0 && flux(Csurfs[c]) <= 0 && flux(Csurfw[c]) <= 0 &&
                          flux(Csurft[c]) >= 0 && flux(Csurfn[c]) >= 0 && flux(Csurfe[c]) >= 0;
    if (!noInflow) continue;
    for (const Side& side : sides) {
      if (!isCell((*side.cell)[c])) continue;
      const int s = (*side.surface)[c];
      if (isSurface(s)) Fflux[s] *= -0.01;
      if (innerIter == FSets.InnerIterMax) {
        const int b = Cbed[c];
        const bool indexed = b >= 0 && static_cast<std::size_t>(b) < Bkooi.size() &&
                             static_cast<std::size_t>(b) < Bkooj.size();
        logWrite("WarningSC, Iter %d, [%d,%d], corrected direction of flow%c(%d)\n", Iter, indexed ? Bkooi[b] : 0,
                 indexed ? Bkooj[b] : 0, side.letter, c);
      }
      break;
    }
  }
}

// p' summed over cell c and the cells above it, per cell of its column.
double columnMeanCorrection(int c) {
  double sum = 0;
  forEachCellFrom(c, Ccellt, [&](int m) { sum += Cf[m]; });
  const int cells = Bnocells[Cbed[c]];
  return cells > 0 ? sum / cells : sum;
}

// The water level of each column follows the difference of its mean p'
// from its neighbours' (1.019e-4 m per Pa).
void correctColumnLevels(int first, int last) {
  if (!bedChangeColumnLevels() || !Bsurfchange.allocated()) return;
  for (int c = first; c <= last; ++c) {
    if (isCell(Ccellb[c])) continue;
    const int b = Cbed[c];
    if (b < 1 || static_cast<std::size_t>(b) >= Bsurfchange.size()) continue;
    const double own = columnMeanCorrection(c);
    double d = 0;
    int n = 0;
    for (int nb : {Ccellw[c], Ccelle[c], Ccells[c], Ccelln[c]}) {
      if (!isCell(nb)) continue;
      d += own - columnMeanCorrection(nb);
      ++n;
    }
    if (n >= 1)
      Bsurfchange[b] += KSets.Relax[4] * (d * 1.019e-4 / n);
    else
      Bsurfchange[b] = 0;
  }
}

// Free-surface option 11: the pressure of a top cell interpolated between
// 0 at the water surface and the pressure of the cell below.
void setTopCellPressures(int first, int last) {
  for (int p = first; p <= last; ++p) {
    const int b = Ccellb[p];
    if (isCell(Ccellt[p]) || !isCell(b)) continue;
    Pres[p] = Ckdist[p] * Pres[b] / (Ckdist[b] + 2 * Ckdist[p]);
  }
}

// Steps 1 to 5 of the corrections, and the top cells when `topCells`.
void correctRange(int innerIter, int firstSurface, int lastSurface, int firstCell, int lastCell, bool topCells) {
  const int first = std::max(firstCell, 1), last = std::min(lastCell, NoCells);
  if (FSets.SkipPressureSolve == kPressureFromSource || FSets.SkipPressureSolve == kPressurePlusSource) {
    for (int c = first; c <= last; ++c) Pres[c] = (FSets.SkipPressureSolve == kPressurePlusSource ? Pres[c] : 0.0) + 0.2 * Csource[c];
    return;
  }
  if (pressureCorrectionSkipped()) return;
  correctFluxes(firstSurface, lastSurface);
  if (FSets.SinkCellFix == kSinkCellsFixed) fixCellsWithoutInflow(innerIter, first, last);
  correctCellVelocities(first, last);
  correctColumnLevels(first, last);
  if (pressureCorrectedBySimple())
    for (int c = first; c <= last; ++c) Pres[c] += RelaxPres * Cf[c];
  if (topCells && SurfaceMethodChoice.method == SurfaceMethod::BlockPiezometric) setTopCellPressures(first, last);
}

}  // namespace

void correctVelocitiesAndPressure(int innerIter, int firstSurface, int lastSurface, int firstCell, int lastCell) {
  correctRange(innerIter, firstSurface, lastSurface, firstCell, lastCell, true);
}

void correctVelocitiesAndPressureInParts(int innerIter) {
  if (FSets.NoThreads <= 0 || GSets.OmpSwitches[kOmpSimpleCorrections] == kOmpSerial || FSets.SinkCellFix == kSinkCellsFixed) {
    correctVelocitiesAndPressure(innerIter, FirstSurface, LastSurface, FirstCell, LastCell);
    return;
  }
  const int parts = FSets.NoThreads;
#pragma omp parallel for schedule(static)
  for (int k = 0; k < parts; ++k) {
    const auto start = std::chrono::steady_clock::now();
    int s0, s1, c0, c1;
    FlowPartBalance.range(FirstSurface, LastSurface, k, parts, s0, s1);
    FlowPartBalance.range(FirstCell, LastCell, k, parts, c0, c1);
    correctRange(innerIter, s0, s1, c0, c1, false);
    FlowPartBalance.record(k, secondsSince(start));
  }
  if (!pressureCorrectionSkipped() && SurfaceMethodChoice.method == SurfaceMethod::BlockPiezometric)
    setTopCellPressures(std::max(FirstCell, 1), std::min(LastCell, NoCells));
}

void adjustEdgePressures() {
  const int first = std::max(FirstCell, 1), last = std::min(LastCell, NoCells);
  if (FSets.EdgeSlope > 1e-20) {
    for (int p = first; p <= last; ++p) {
      if (isCell(Ccellb[p]) || isCell(Ccellt[p]) || horizontalNeighbours(p) > 2) continue;
      // The neighbour whose pressure is closest; of equal ones the first in
      // the order e, w, n, s.
      const int sides[4] = {Ccelle[p], Ccellw[p], Ccelln[p], Ccells[p]};
      int chosen = -1;
      double closest = 1e20;
      for (int k = 0; k < 4; ++k) {
        if (!isCell(sides[k])) continue;
        const double d = std::fabs(Pres[sides[k]] - Pres[p]);
        if (chosen < 0 || d < closest) chosen = k, closest = d;
      }
      if (chosen < 0) continue;
      const int n = sides[chosen];
      const double distance = chosen < 2 ? Cidist[p] + Cidist[n] : Cjdist[p] + Cjdist[n];
      const double limit = FSets.EdgeSlope * kSpecificWeight * distance;
      Pres[p] = std::max(Pres[p], Pres[n] - limit);
      Pres[p] = std::min(Pres[p], Pres[n] + limit);
    }
  }
  if (FSets.BlockedFaceLimit >= kBlockedFaceFixedRatio && FSets.BlockedFaceLimit <= kBlockedFaceFlatCells) {
    for (int s = std::max(FirstSurface, 1); s <= std::min(LastSurface, NoSurface); ++s) {
      const int c1 = Fcell1[s], c2 = Fcell2[s];
      if (!isCell(c1) || !isCell(c2) || (Ftype1[s] != 6 && Ftype2[s] != 6)) continue;
      const double s1 = std::sqrt(U[c1] * U[c1] + V[c1] * V[c1]);
      const double s2 = std::sqrt(U[c2] * U[c2] + V[c2] * V[c2]);
      double c = 0.1;
      if (FSets.BlockedFaceLimit == kBlockedFaceCellRatio) c = Ckdist[c1] / Cidist[c1];
      if (FSets.BlockedFaceLimit == kBlockedFaceFlatCells) {
        c = (Ckdist[c1] + Ckdist[c2]) / (Cidist[c1] + Cidist[c2] + Cjdist[c1] + Cjdist[c2]);
        if (c >= 0.01) continue;
      }
      const double limit = 0.5 * (s1 + s2) * c;
      if (!(limit >= 0)) continue;
      W[c1] = std::clamp(W[c1], -limit, limit);
      W[c2] = std::clamp(W[c2], -limit, limit);
      const double fluxLimit = kWaterDensity * Fareas[s] * limit;
      Fflux[s] = std::clamp(Fflux[s], -fluxLimit, fluxLimit);
    }
  }
}

}  // namespace quelm
