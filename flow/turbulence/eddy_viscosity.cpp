// Eddy viscosity times water density of the side faces (Cgamma) and of the
// bottom and top faces (CgammaVert) of every cell, for the equation about to
// be assembled.
#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "common/scoped.h"
#include "flow/flow.h"
#include "flow/discretisation/sources.h"
#include "flow/turbulence/columns.h"
#include "flow/turbulence/turbulence.h"
#include "io/timei_series.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"

namespace quelm {

using turbulence::forEachColumnPiece;
using turbulence::inRange;
using turbulence::walkPiece;

namespace {

double horizontalSpeed(int c) { return std::sqrt(U[c] * U[c] + V[c] * V[c]); }

// The standard k-epsilon value 1000 Cmu k^2 / epsilon (cmu1000 = 1000 Cmu)
// with the additions, not above MaxGamma.
double kEpsilonGamma(int c, double cmu1000) {
  return std::min(FSets.MaxGamma, cmu1000 * Ck[c] * Ck[c] / (Ceps[c] + 1e-20) + FSets.MinGamma + FSets.ArtEddyVisc);
}

// The k-omega value 1000 k / omega with the additions, not above MaxGamma:
// a viscosity times the density like every other model's, since the
// momentum, k and omega equations all read it so.
double kOmegaGamma(int c) {
  return std::min(FSets.MaxGamma, kWaterDensity * Ck[c] / (Ceps[c] + 1e-20) + FSets.MinGamma + FSets.ArtEddyVisc);
}

// Wind speed at the current time: F 52, or interpolated linearly in the time
// series. Before the series' first time the first entry holds; a series of
// one entry holds throughout.
double windSpeedNow() {
  if (NoTimeiSteps <= 0 || !TimeiTime.allocated() || !TimeiWind.allocated()) return FSets.Wind[0];
  const int entries = static_cast<int>(
      std::min<long>({NoTimeiSteps, static_cast<long>(TimeiWind.rows()), static_cast<long>(TimeiTime.size())}));
  if (entries <= 1) return entries == 1 ? TimeiWind[0][0] : FSets.Wind[0];
  const auto [i, after] = seriesPointAt(entries, Time);
  const double f = std::min(after, 1.0);
  return f * TimeiWind[i - 1][0] + (1 - f) * TimeiWind[i][0];
}

// Step 1 with the wind-driven forms of models 5 and 7: the friction velocity
// at the surface from the wind drag, spread over the depth.
void windGamma(int first, int last, double windSpeed) {
  const double ustarWind = std::sqrt(windDragFactor(windSpeed) * 0.0012 * 0.001);
  if (FSets.TurbulenceModel == kWindMixingSurface) {
    // The depth of the first surface cell of the computed range holds for
    // every cell; a part of a parallel loop looks from the start of the
    // computed range, so every part finds the same cell.
    const int from = (FirstCell >= 1 && FirstCell <= first && first <= LastCell) ? FirstCell : first;
    int top = 0;
    for (int c = from; c <= last && top == 0; ++c)
      if (Ccellt[c] == 0) top = c;
    if (top == 0) top = topCellOf(first);
    const double g = ustarWind * Ckdist[top] * 400 * 0.5477 + FSets.ArtEddyVisc + FSets.MinGamma;
    for (int c = first; c <= last; ++c) Cgamma[c] = g;
    return;
  }
  forEachColumnPiece(first, last, [&](int start) {
    const double h = columnHalfDepth(bottomCellOf(start));
    const double g = 0.11 * ustarWind * 2 * h * kWaterDensity + FSets.ArtEddyVisc + FSets.MinGamma;
    walkPiece(start, first, last, [&](int x) { Cgamma[x] = g; });
  });
}

void baseGamma(int first, int last) {
  const int model = FSets.TurbulenceModel;
  if (windMixingModel(model)) {
    const double w = windSpeedNow();
    if (w > 1e-10) {
      windGamma(first, last, w);
      return;
    }
  }
  for (int c = first; c <= last; ++c) {
    double g;
    if (constantViscosityModel(model))
      g = FSets.MinGamma + FSets.ArtEddyVisc;
    else if (kOmegaModel(model))
      g = kOmegaGamma(c);
    else if (model == kKEpsilonRng)
      g = std::min(FSets.MaxGamma, 84.5 * Ck[c] * Ck[c] / (Ceps[c] + 1e-20) + FSets.MinGamma + FSets.ArtEddyVisc);
    else if (FSets.TriangleVariant == kTriangleAveragedViscosity)
      g = 0.5 * Cgamma[c] + 0.5 * kEpsilonGamma(c, 90);
    else if (kEpsilonViscosityModel(model))
      g = kEpsilonGamma(c, 90);
    else
      g = FSets.MinGamma + FSets.ArtEddyVisc;
    Cgamma[c] = g;
  }
}

// Step 3: damping by stable density stratification, from the Richardson
// number of the cell's vertical neighbours.
void stratificationDamping(int first, int last) {
  const bool momentum = Equation >= 1 && Equation <= 3;
  const double e = momentum ? FSets.DampExpVisc : FSets.DampExpDiff;
  const double a = momentum ? FSets.DampCoefVisc : FSets.DampCoefDiff;
  // Without a transported temperature the water is not stratified.
  const bool temperature = Ccomp.allocated();
  for (int c = first; c <= last; ++c) {
    const int b = Ccellb[c], t = Ccellt[c];
    double ri = 0;
    if (temperature && (b > 0 || t > 0)) {
      int upper, lower;
      double du, dz;
      if (b == 0) {
        upper = t, lower = c;
        du = horizontalSpeed(t) - horizontalSpeed(c) + 1e-8;
        dz = Ckdist[c] + Ckdist[t];
      } else if (t == 0) {
        upper = c, lower = b;
        du = horizontalSpeed(c) - horizontalSpeed(b) + 1e-8;
        dz = Ckdist[b] + Ckdist[c];
      } else {
        upper = t, lower = b;
        du = 0.5 * (horizontalSpeed(t) - horizontalSpeed(b)) + 1e-8;
        dz = Ckdist[b] + 2 * Ckdist[c] + Ckdist[t];
      }
      const Row<double> temp = Ccomp[0];
      const double drho = waterDensity(temp[upper]) - waterDensity(temp[lower]);
      const double heavy = dz * kGravity * std::max(0.0, -drho);
      // A shear-free stable layer is fully damped.
      ri = heavy > 0 ? heavy / std::max(du * du, 1e-300) : 0.0;
    }
    const double damping = std::pow(1 + FSets.BuoyancyFactor * a * ri, e);
    Cgamma[c] = std::max(Cgamma[c] * std::pow(damping, 1 - FSets.DampingSplit), FSets.MinGamma + FSets.ArtEddyVisc);
  }
}

// Step 4: the fixed viscosity of the yield block (block 2 as lower layer, or
// block 1 with F 236 = 1), for the block's cells of this range.
void yieldBlock(int first, int last) {
  int block = 0;
  if (NoBlocks >= 2 && Blocks[2].lowerLayerFlag > 0)
    block = 2;
  else if (FSets.YieldBlockOption == kYieldViscosityBlock1)
    block = 1;
  if (block == 0) return;
  const int lo = std::max(first, Blocks[block].firstCell), hi = std::min(last, Blocks[block].lastCell);
  for (int c = lo; c <= hi; ++c) Cgamma[c] = FSets.YieldBlockViscosity;
}

// Step 6, models 8 and 9: low-Reynolds-number damping of CgammaVert near the
// bed in columns with a column Reynolds number below 3000.
void lowReynoldsColumns(int first, int last) {
  forEachColumnPiece(first, last, [&](int start) {
    const int bottom = bottomCellOf(start);
    const double ustarBed = std::sqrt(std::max(0.3 * Ck[bottom], 0.0));
    double h = 0, speedSum = 0, y0 = 0;
    int count = 0;
    forEachCellFrom(bottom, Ccellt, [&](int c) {
      h += Ckdist[c];
      speedSum += horizontalSpeed(c);
      ++count;
      if (c == start) y0 = 2 * (h - Ckdist[c]);
    });
    const double re = (2 * h * 1e6) * speedSum / count;
    walkPiece(start, first, last, [&](int x) {
      if (re >= 3000) {
        CgammaVert[x] = Cgamma[x];
        return;
      }
      const double y = y0 + Ckdist[x];
      const double yPlus = y * ustarBed * 1e6;
      double f;
      if (FSets.TurbulenceModel == kLowReynoldsFirst) {
        f = 1 - std::exp(-0.0002 * yPlus - 0.00065 * yPlus * yPlus);
      } else {
        const double rt = Ck[x] * Ck[x] * 1e6 / (Ceps[x] + 1e-20);
        const double wall = 1 - std::exp(-0.03846 * yPlus);
        f = wall * wall * (1 + 4.1 * std::pow(rt, -0.75));
      }
      if (!(f > 0)) f = 0;
      CgammaVert[x] = 0.001 + Cgamma[x] * f;
      y0 = y + Ckdist[x];
    });
  });
}

// Step 6, models 10 to 13: shallow columns (small depth against the
// column's horizontal size) take a depth-based vertical viscosity.
void shallowColumns(int first, int last) {
  const int model = FSets.TurbulenceModel;
  forEachColumnPiece(first, last, [&](int start) {
    const int bottom = bottomCellOf(start);
    const double ustarBed = std::sqrt(std::max(0.3 * Ck[bottom], 0.0));
    const double h = columnHalfDepth(bottom);
    const double v = 0.11 * ustarBed * 2 * h * kWaterDensity;
    const bool moving = ustarBed > 1e-10;
    // 0 keep Cgamma, 1 geometric mean with the depth value, 2 depth value.
    int rule = 0;
    if (model == kShallowColumnsFirst || model == kShallowColumnsMean) {
      const int s = Csurfb[bottom];
      // A length of the bed face against the depth: no level from a volume.
      const double L = std::sqrt(s > 0 ? Fareas[s] : 0.0) + 1e-15;
      if (model == kShallowColumnsMean && h / L < 0.05 && moving)
        rule = 2;
      else if (h / L < 0.1 && moving)
        rule = 1;
    } else {
      const int b = Cbed[bottom];
      const double area = (b > 0 && b < static_cast<long>(Barea.size())) ? Barea[b] : 0.0;
      bool open = true;
      if (model == kShallowColumnsOpen) {
        const int top = topCellOf(bottom);
        open = Ccells[top] == 0 || Ccelln[top] == 0 || Ccelle[top] == 0 || Ccellw[top] == 0;
      }
      if (open) {
        if (h / std::sqrt(area + 1e-15) < 0.1 && moving)
          rule = 2;
        else if (h / (std::sqrt(area) + 1e-15) < 0.2 && moving)
          rule = 1;
      }
    }
    walkPiece(start, first, last, [&](int x) {
      if (rule == 2)
        CgammaVert[x] = 0.001 + v;
      else if (rule == 1)
        CgammaVert[x] = 0.001 + std::sqrt(Cgamma[x] * v);
      else
        CgammaVert[x] = Cgamma[x];
    });
  });
}

// Step 8: bed forms and bed smoothing, per column from its bed cell.
void bedTerms(int first, int last) {
  const bool momentum = Equation >= 1 && Equation <= 3;
  const bool factor = FSets.BedFormVerticalFactor > 1e-10 && Bdepth.allocated() && Bformheight.allocated() && momentum;
  const bool formTerm = Bfroude.allocated() && Bformheight.allocated() && Bdepth.allocated() &&
                        ((FSets.BedFormViscosity == kBedFormViscosityMomentum && momentum) || FSets.BedFormViscosity == kBedFormViscosityAll);
  const bool smooth = bedSmoothViscosity();
  if (!factor && !formTerm && !smooth) return;
  forEachColumnPiece(first, last, [&](int start) {
    const int c0 = bottomCellOf(start);
    const int b = Cbed[c0];
    const bool bedCell = b > 0 && b < static_cast<long>(Bdepth.size());
    double m = 1, a = 0;
    if (factor && bedCell) m = std::max(1.0, Bformheight[b] / (Bdepth[b] + 1e-20) * FSets.BedFormVerticalFactor);
    if (formTerm && bedCell && Bdepth[b] > 0 && Ckdist[c0] > 0) {
      const double d = Bdepth[b];
      const double um = std::sqrt(kGravity * d) * Bfroude[b];
      a = FSets.BedFormViscosityFactor * kWaterDensity * Bformheight[b] * um / (Ckdist[c0] * d * 28.8);
    }
    walkPiece(start, first, last, [&](int x) {
      CgammaVert[x] = CgammaVert[x] * m + a;
      if (FSets.BedFormViscosity == kBedFormViscosityAll) Cgamma[x] += a;
      if (smooth && x == c0) {
        const int s = Csurfb[c0];
        // A length of the bed face (its own area) for the smoothing viscosity.
        const double area = s > 0 ? Fareas[s] : 0.0;
        if (area > 0) {
          const double t = horizontalSpeed(c0) * FSets.BedSmoothCoef / std::sqrt(area);
          Cgamma[x] += t;
          if (FSets.BedSmoothOption == kBedSmoothViscosityVertical) CgammaVert[x] += t;
        }
      }
    });
  });
}

}  // namespace

void computeEddyViscosity(int first, int last) {
  if (first > last) return;
  const int model = FSets.TurbulenceModel;
  baseGamma(first, last);

  // The epsilon equation diffuses with 1/1.3 of the eddy viscosity.
  if (Equation == 6 && epsilonDiffusionReduced(model)) {
    const double share = epsilonViscosityShare(model);
    for (int c = first; c <= last; ++c) Cgamma[c] *= share;
  }

  if (stratificationDampingOn()) stratificationDamping(first, last);
  yieldBlock(first, last);

  // CgammaVert is the copy of Cgamma, or the column form of models 8 to 13,
  // rewritten at every call, so the additions and factors below never
  // compound from call to call. Under F 121 too: a vertical viscosity kept
  // at the value the run began with made a run continued from its results
  // take another one than the run it continues.
  if (!columnViscosityModel(model))
    for (int c = first; c <= last; ++c) CgammaVert[c] = Cgamma[c];
  if (lowReynoldsModel(model)) lowReynoldsColumns(first, last);
  if (shallowColumnModel(model)) shallowColumns(first, last);

  const bool addVisc = FSets.ArtViscosity > 0.001;
  const bool vertFactor = (FSets.ViscVertFactor > 1.01 || FSets.ViscVertFactor < 0.99);
  const bool horizFactor = FSets.ViscHorizFactor > 1.01 || FSets.ViscHorizFactor < 0.99;
  for (int c = first; c <= last; ++c) {
    if (addVisc) {
      Cgamma[c] += FSets.ArtViscosity;
      CgammaVert[c] += FSets.ArtViscosity;
    }
    if (vertFactor) CgammaVert[c] *= FSets.ViscVertFactor;
    if (horizFactor) Cgamma[c] *= FSets.ViscHorizFactor;
  }

  bedTerms(first, last);
}

namespace {

std::vector<double> copyOf(const Vec1<double>& a) { return std::vector<double>(a.data(), a.data() + a.size()); }

void restore(Vec1<double>& a, const std::vector<double>& kept) {
  if (a.size() == kept.size()) std::copy(kept.begin(), kept.end(), a.data());
}

}  // namespace

bool writeWithMomentumViscosity(bool (*write)()) {
  if (!Cgamma.allocated() || !CgammaVert.allocated() || FirstCell < 1 || LastCell < FirstCell) return write();
  const std::vector<double> gamma = copyOf(Cgamma), gammaVert = copyOf(CgammaVert);
  {
    ScopedValue<int> momentum(Equation, 1);
    computeEddyViscosity(FirstCell, LastCell);
  }
  const bool whole = write();
  restore(Cgamma, gamma);
  restore(CgammaVert, gammaVert);
  return whole;
}

}  // namespace quelm
