// The velocity step of the SIMPLE corrections: u' = -(area / central
// coefficient) x (difference of p' across the cell), projected on the cell's
// grid directions, with the variants of F 157 for shallow, dry, edge,
// corner, steep and yielding cells.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "flow/steps/correction_columns.h"
#include "flow/flow.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"

namespace quelm {

using namespace corrections;

namespace {

struct Neighbours {
  int w, e, s, n, b, t;
};

// The neighbours of P; with `bedFill` a missing horizontal neighbour is
// replaced by the neighbour on that side of the column's bottom cell, where
// those lists exist (F 114 = 20).
Neighbours neighboursOf(int p, bool bedFill) {
  Neighbours nb{Ccellw[p], Ccelle[p], Ccells[p], Ccelln[p], Ccellb[p], Ccellt[p]};
  if (!bedFill) return nb;
  const auto fill = [p](int& side, const Vec1<int>& bed) {
    if (!isCell(side) && static_cast<std::size_t>(p) < bed.size()) side = bed[p];
  };
  fill(nb.w, CcellwBed);
  fill(nb.e, CcelleBed);
  fill(nb.s, CcellsBed);
  fill(nb.n, CcellnBed);
  return nb;
}

struct Differences {
  double i, j, k;
};

// The difference of p' across P between its minus and plus neighbours:
// central, one-sided where one is missing, 0 without both.
double difference(int minus, int plus, int p) {
  const bool m = isCell(minus), q = isCell(plus);
  if (m && q) return 0.5 * (Cf[plus] - Cf[minus]);
  if (q) return Cf[plus] - Cf[p];
  if (m) return Cf[p] - Cf[minus];
  return 0;
}

Differences standardDifferences(int p, const Neighbours& nb) {
  return {difference(nb.w, nb.e, p), difference(nb.s, nb.n, p), difference(nb.b, nb.t, p)};
}

// As `difference`, with a one-sided difference halved where the surface on
// the side of the missing neighbour is closed (area below 1e-10).
double differenceAtClosedSides(int minus, int plus, int p, int minusSurface, int plusSurface) {
  const double g = difference(minus, plus, p);
  if (isCell(minus) == isCell(plus)) return g;
  const int missing = isCell(minus) ? plusSurface : minusSurface;
  return areaOf(missing) < 1e-10 ? 0.5 * g : g;
}

Differences closedSideDifferences(int p, const Neighbours& nb) {
  return {differenceAtClosedSides(nb.w, nb.e, p, Csurfw[p], Csurfe[p]),
          differenceAtClosedSides(nb.s, nb.n, p, Csurfs[p], Csurfn[p]), difference(nb.b, nb.t, p)};
}

// A side surface is low when its height is below both 0.2 Ckdist and 0.1
// MinWaterDepth; the difference is then taken one-sided away from it.
double differenceAtLowSides(int minus, int plus, int p, double minusHeight, double plusHeight) {
  const auto low = [p](double h) { return h < 0.2 * Ckdist[p] && h < 0.1 * FSets.MinWaterDepth; };
  const bool m = isCell(minus), q = isCell(plus);
  if (!m && !q) return 0;
  if (q && (!m || low(minusHeight))) return Cf[plus] - Cf[p];
  if (m && (!q || low(plusHeight))) return Cf[p] - Cf[minus];
  return 0.5 * (Cf[plus] - Cf[minus]);
}

// Differences of the variants 10 and 20: low side surfaces count as closed,
// and a cell missing an i and a j neighbour gets no horizontal difference.
Differences lowSideDifferences(int p, const Neighbours& nb) {
  Differences g{differenceAtLowSides(nb.w, nb.e, p, 0.5 * areaOf(Csurfw[p]) / Cjdist[p],
                                     0.5 * areaOf(Csurfe[p]) / Cjdist[p]),
                differenceAtLowSides(nb.s, nb.n, p, 0.5 * areaOf(Csurfs[p]) / Cidist[p],
                                     0.5 * areaOf(Csurfn[p]) / Cidist[p]),
                difference(nb.b, nb.t, p)};
  const bool missingI = !isCell(nb.e) || !isCell(nb.w);
  const bool missingJ = !isCell(nb.n) || !isCell(nb.s);
  if (missingI && missingJ) g.i = g.j = 0;
  return g;
}

struct Correction {
  double u, v, w;
};

// The standard correction S with the coefficients ax, ay, az and factor f.
Correction standard(int p, const Differences& g, double f, double ax, double ay, double az) {
  return {f * (Cdxdi[p] * ax * g.i + Cdxdj[p] * ay * g.j), f * (Cdydi[p] * ax * g.i + Cdydj[p] * ay * g.j),
          f * (Cdzdi[p] * ax * g.i + Cdzdj[p] * ay * g.j + Cdzdk[p] * az * g.k)};
}

void apply(int p, const Correction& c, bool withW) {
  U[p] -= c.u;
  V[p] -= c.v;
  if (withW) W[p] -= c.w;
}

struct Coefficients {
  double ax, ay, az, f;
};

Coefficients coefficientsOf(int p) {
  return {Careax[p] * Careax[p] * CinvAp[p], Careay[p] * Careay[p] * CinvAp[p], Careaz[p] * Careaz[p] * CinvAp[p],
          1 / Cvol[p]};
}

void correctStandard(int p, bool withW, double fScale = 1) {
  const Coefficients a = coefficientsOf(p);
  apply(p, standard(p, standardDifferences(p, neighboursOf(p, false)), a.f * fScale, a.ax, a.ay, a.az), withW);
}

// A one-cell column that misses two adjacent horizontal neighbours.
bool cornerOfOneCellColumn(int p) {
  if (isCell(Ccellb[p]) || isCell(Ccellt[p])) return false;
  const bool e = isCell(Ccelle[p]), n = isCell(Ccelln[p]), w = isCell(Ccellw[p]), s = isCell(Ccells[p]);
  return (!e && !n) || (!n && !w) || (!w && !s) || (!s && !e);
}

bool notThin(int p) {
  return Ckdist[p] > 0.5 * FSets.MinWaterDepth || isCell(Ccellb[p]) || isCell(Ccellt[p]) || horizontalNeighbours(p) == 4;
}

// Variant 3: in a shallow column (depth / sqrt(bottom area) <= 0.1) the
// horizontal corrections are limited by a velocity scale from the column's
// turbulent energy and relative roughness, and W is left alone.
void correctShallowColumn(int p) {
  const int bottom = bottomCellOf(p);
  const double depth = 2 * columnHalfDepth(bottom);
  // The depth against a length of the bed face (its own area).
  const double area = areaOf(Csurfb[bottom]);
  if (!(depth / std::sqrt(area) <= 0.1)) {
    correctStandard(p, true);
    return;
  }
  const double ks = static_cast<std::size_t>(bottom) < Croughness.size() ? Croughness[bottom] : 0.0;
  double limit = 4.54 * std::pow(depth / (ks + 1e-20), 0.166667) * std::sqrt(std::max(Ck[bottom], 0.0));
  if (!(limit >= 0)) limit = 0;
  const Coefficients a = coefficientsOf(p);
  const Correction c = standard(p, standardDifferences(p, neighboursOf(p, false)), a.f, a.ax, a.ay, a.az);
  U[p] -= std::clamp(c.u, -limit, limit);
  V[p] -= std::clamp(c.v, -limit, limit);
}

// Variant 4 at corners of one-cell columns: one coefficient for both
// horizontal directions.
void correctCornerCommon(int p) {
  const Coefficients a = coefficientsOf(p);
  const double common = Careax[p] * Careay[p] * CinvAp[p];
  apply(p, standard(p, standardDifferences(p, neighboursOf(p, false)), a.f, common, common, a.az), false);
}

// Variant 5 at corners of one-cell columns: the coefficient of the i
// direction for both, each correction at most a fifth of the speed component.
void correctCornerLimited(int p) {
  const Coefficients a = coefficientsOf(p);
  const Correction c = standard(p, standardDifferences(p, neighboursOf(p, false)), a.f, a.ax, a.ax, a.az);
  const double limitU = 0.2 * std::fabs(U[p]), limitV = 0.2 * std::fabs(V[p]);
  U[p] -= std::clamp(c.u, -limitU, limitU);
  V[p] -= std::clamp(c.v, -limitV, limitV);
}

void correctVariant(int p, int variant) {
  const bool withW = FSets.BedFaceCorrection == kBedFaceCorrected;
  const Coefficients a = coefficientsOf(p);
  switch (variant) {
    case 1:
      if (notThin(p)) correctStandard(p, withW);
      break;
    case 2:
      if (notThin(p) && horizontalNeighbours(bottomCellOf(p)) > 1) correctStandard(p, withW);
      break;
    case 3: correctShallowColumn(p); break;
    case 4:
      if (cornerOfOneCellColumn(p))
        correctCornerCommon(p);
      else
        correctStandard(p, withW);
      break;
    case 5:
      if (cornerOfOneCellColumn(p))
        correctCornerLimited(p);
      else
        correctStandard(p, withW);
      break;
    case 6: correctStandard(p, true, shallowFade(2 * columnHalfDepth(bottomCellOf(p)), FSets.MinWaterDepth)); break;
    case 7:
      if (isCell(Ccellb[p]) || isCell(Ccellt[p]) || Ckdist[p] > 0.5 * DryDepth ||
          (areaOf(Csurfe[p]) > 1e-10 && areaOf(Csurfn[p]) > 1e-10 && areaOf(Csurfs[p]) > 1e-10 &&
           areaOf(Csurfw[p]) > 1e-10))
        correctStandard(p, true);
      break;
    case 8:
    case 9: {
      double f = a.f;
      if (variant == 9 && static_cast<std::size_t>(p) < Cyield.size()) {
        const double y = Cyield[p];
        if (y < 1) f *= y * y * y;
      }
      apply(p, standard(p, closedSideDifferences(p, neighboursOf(p, false)), f, a.ax, a.ay, a.az), true);
      break;
    }
    case 10:
    case 20:
      apply(p, standard(p, lowSideDifferences(p, neighboursOf(p, variant == 20)), a.f, a.ax, a.ay, a.az), withW);
      break;
    case 11: {
      const Differences g = standardDifferences(p, neighboursOf(p, false));
      Correction c = standard(p, g, a.f, a.ax, a.ay, a.az);
      c.w = a.f * Cdzdk[p] * a.az * g.k;
      apply(p, c, true);
      break;
    }
    case 30:
      if (SurfaceMethodChoice.method == SurfaceMethod::BlockPiezometric && isCell(Ccellt[p])) correctStandard(p, withW);
      break;
    default: break;
  }
}

}  // namespace

void correctCellVelocities(int first, int last) {
  first = std::max(first, 1);
  last = std::min(last, NoCells);
  if (FSets.BedFaceCorrection == kBedFaceCorrected && FSets.VelocityCorrectionVariant == kCorrectionStandard) {
    for (int p = first; p <= last; ++p) correctStandard(p, true);
  } else if (FSets.VelocityCorrectionVariant == kCorrectionNotTriangular) {
    const bool triangles = Ctrekant.allocated();
    for (int p = first; p <= last; ++p)
      if (!triangles || Ctrekant[p] == 0) correctStandard(p, true);
  } else if (steepBedCorrectionDivided()) {
    for (int p = first; p <= last; ++p) {
      const int b = Cbed[p];
      const double bed = b >= 1 && static_cast<std::size_t>(b) < Barea.size() ? Barea[b] : 0.0;
      const int bottom = Csurfb[p];
      const double projected = isSurface(bottom) ? Fareaz[bottom] : 0.0;
      const Coefficients a = coefficientsOf(p);
      const double f = bed / projected > 1.1 ? 0.5 / (Cvol[p] * FSets.SteepBedCorrDivisor) : a.f;
      apply(p, standard(p, standardDifferences(p, neighboursOf(p, false)), f, a.ax, a.ay, a.az), true);
    }
  } else if (FSets.BedFaceCorrection != kBedFaceVariant && FSets.VelocityCorrectionVariant == kCorrectionStandard) {
    for (int p = first; p <= last; ++p) correctStandard(p, false);
  } else {
    for (int p = first; p <= last; ++p) correctVariant(p, FSets.VelocityCorrectionVariant);
  }
}

}  // namespace quelm
