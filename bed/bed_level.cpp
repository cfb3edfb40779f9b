// Bed-level change of a sediment step with the two bed layers (F 37 = 1 and
// 2). The change of every size at a column's bottom cell becomes Bedmove,
// and the active layer at the bed surface and the inactive layer below it
// follow with their thickness and size fractions: the active layer holds at
// most the active-layer thickness, a deposit that does not fit goes below,
// erosion takes from the active layer and the inactive layer refills it.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "bed/bed.h"
#include "common/log.h"
#include "common/stop.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

namespace {

// A net change (m) within this band leaves the layers as they are.
constexpr double DeadBand = 1e-9;
// A layer thinner than this (m) counts as empty.
constexpr double EmptyLayer = 1e-15;
// Fractions smaller than this in magnitude are cleared.
constexpr double TinyFraction = 1e-15;
// A wrong sum of fractions is reported only for a bed change beyond this (m).
constexpr double ReportedChange = 1e-8;

// Mass (kg) of a bed volume (m3) of sediment.
double bedSedimentMass(double volume) { return volume * 1000 * FSets.SedDensity * FSets.SolidFraction; }

// The per-size scratch holds MaxSizes sizes and every per-size table the
// update touches must hold NoSizes of them; a model that breaks this is a
// program error, stopped before anything is written.
void checkSizeTables(TwoLayerRule rule) {
  if (!sizeTablesHold(rule))
    stopRun(RefusedStatus, "Error in the bed-level update (F 37 = %d): the tables do not hold %d sediment sizes\n",
            static_cast<int>(rule), GSets.NoSizes);
}

TwoLayerBed readLayers(int r) {
  TwoLayerBed bed;
  bed.active = BSedDistrib[1][0][r];
  bed.inactive = BSedDistrib[0][0][r];
  for (int q = 1; q <= GSets.NoSizes; ++q) {
    bed.activeFraction[q] = BSedDistrib[1][q][r];
    bed.inactiveFraction[q] = BSedDistrib[0][q][r];
  }
  return bed;
}

void writeLayers(int r, const TwoLayerBed& bed) {
  BSedDistrib[1][0][r] = bed.active;
  BSedDistrib[0][0][r] = bed.inactive;
  for (int q = 1; q <= GSets.NoSizes; ++q) {
    BSedDistrib[1][q][r] = bed.activeFraction[q];
    BSedDistrib[0][q][r] = bed.inactiveFraction[q];
  }
}

// Net erosion d < 0. The active layer is refilled from the inactive layer
// while that holds more than the erosion; an empty inactive layer leaves a
// thinner active layer; an inactive layer thinner than the erosion merges
// into the active one.
void erodeLayers(TwoLayerRule rule, int n, double d, TwoLayerStep& step, TwoLayerBed& bed) {
  double* fa = bed.activeFraction;
  double* fb = bed.inactiveFraction;
  const double* v = step.volume;
  if (bed.inactive > -d) {
    step.refill = -d;
    double sum = 0;
    for (int q = 1; q <= n; ++q) {
      fa[q] = (v[q] + fb[q] * step.refill) / (bed.active + 1e-30);
      sum += fa[q];
    }
    step.sumG = sum;
    bed.inactive += d;
    return;
  }
  step.sumG = 1;
  if (bed.inactive < EmptyLayer) {
    bed.inactive = 0;
    bed.active = std::max(bed.active + d, 0.0);
    double total = 0;
    for (int q = 1; q <= n; ++q) total += v[q];
    if (rule == TwoLayerRule::DepositionPickup) {
      for (int q = 1; q <= n; ++q) fa[q] = v[q] / (total + 1e-20);
      return;
    }
    // An emptied active layer is made of size 1 only.
    const double size1Seed = total < 1e-50 ? 1e-50 : 0;
    total += size1Seed;
    for (int q = 1; q <= n; ++q) fa[q] = (v[q] + (q == 1 ? size1Seed : 0)) / total;
    return;
  }
  double total = 0;
  for (int q = 1; q <= n; ++q) total += fb[q] * bed.inactive + v[q];
  for (int q = 1; q <= n; ++q) fa[q] = (fb[q] * bed.inactive + v[q]) / (total + 1e-20);
  bed.active += bed.inactive + d;
  bed.inactive = 0;
}

// Net deposition d > 0. Onto a full active layer the deposit renews the
// active composition and d of the layer passes into the inactive layer;
// otherwise the active layer grows and what exceeds its thickness starts
// the inactive layer with the new active composition.
void depositLayers(TwoLayerRule rule, int n, double A, double d, const double* change, TwoLayerStep& step,
                   TwoLayerBed& bed) {
  double* fa = bed.activeFraction;
  double* fb = bed.inactiveFraction;
  const double* v = step.volume;
  const double V = bed.active + d;
  if (bed.inactive > EmptyLayer) {
    const double h1 = bed.active;
    const double h0 = bed.inactive;
    // The second way keeps h1 - d of the old active layer and adds each
    // size's deposit; it needs h1 - d >= -m so that no fraction turns
    // negative.
    double m = 0;
    if (rule == TwoLayerRule::FluxBalance)
      for (int q = 1; q <= n; ++q) m = std::min(m, change[q] / (fa[q] + 1e-20));
    double sum = 0;
    if (rule == TwoLayerRule::DepositionPickup || h1 < d - m) {
      for (int q = 1; q <= n; ++q) {
        fa[q] = v[q] / V;
        fb[q] = (fa[q] * d + fb[q] * h0) / (h0 + d);
        sum += fb[q];
      }
    } else {
      for (int q = 1; q <= n; ++q) {
        fb[q] = (fa[q] * d + fb[q] * h0) / (h0 + d);
        fa[q] = (fa[q] * (h1 - d) + change[q]) / (h1 + 1e-15);
        sum += fa[q];
      }
    }
    step.sumG = sum;
    bed.inactive += d;
    return;
  }
  step.sumG = 1;
  for (int q = 1; q <= n; ++q) fa[q] = v[q] / V;
  if (A > bed.active + d) {
    bed.active += d;
    return;
  }
  for (int q = 1; q <= n; ++q) fb[q] = fa[q];
  bed.inactive = bed.active + d - A;
  bed.active = A;
}

// A size eroded beyond what the active layer holds of it (the pick-up is
// limited by the active layer at the concentration of the last iteration,
// and the deposition of the solved concentration may come out smaller)
// takes the rest from the inactive layer below, which keeps its other
// sizes; only what that layer cannot give either is left over. Returns the
// thickness taken.
double takeSizeFromInactive(int n, int q, double wanted, TwoLayerBed& bed) {
  double* fb = bed.inactiveFraction;
  const double h0 = bed.inactive;
  const double given = std::min(wanted, std::max(h0 * fb[q], 0.0));
  if (!(given > 0)) return 0;
  const double left = h0 - given;
  if (left <= EmptyLayer) {
    for (int p = 1; p <= n; ++p) fb[p] = 0;
    bed.inactive = 0;
    return given;
  }
  for (int p = 1; p <= n; ++p) fb[p] = (fb[p] * h0 - (p == q ? given : 0)) / left;
  bed.inactive = left;
  return given;
}

void clearTinyFractions(int n, TwoLayerBed& bed) {
  for (double* f : {bed.activeFraction, bed.inactiveFraction})
    for (int q = 1; q <= n; ++q)
      if (std::fabs(f[q]) < TinyFraction) f[q] = 0;
}

// The warnings of one bed cell after its layer update, in a fixed order.
void reportLayerUpdate(int r, int c, const TwoLayerStep& step, double thick2) {
  if (step.activeAfter < 0) warnErosionBelowFixedBed(r, step.activeAfter, step.net);
  if ((step.sumG < 0.99 || step.sumG > 1.01) && std::fabs(Bedmove[r]) > ReportedChange)
    warnSumFractions(r, step.sumG, step.net);
  for (int q = 1; q <= GSets.NoSizes; ++q) {
    const double f = BSedDistrib[1][q][r];
    if (f > 1 || f < 0) reportFractionError(Iter, r, c, q, step.volume, step.net, thick2, step.sumG);
  }
}

// The update of both methods over the bed cells of the range.
void updateTwoLayerBed(TwoLayerRule rule, double A) {
  checkSizeTables(rule);
  double change[MaxSizes + 1] = {};
  double thick2 = 0;  // the latest refill thickness of this call, for the reports
  for (int r = FirstBedCell; r <= LastBedCell; ++r) {
    Bedmove[r] = 0;
    const int c = Bcellt[r];
    if (c <= 0 || GSets.NoSizes < 1) continue;
    for (int q = 1; q <= GSets.NoSizes; ++q) {
      const double flux = rule == TwoLayerRule::FluxBalance ? bottomCellBalance(q, r, c) : settlingMinusPickup(q, r, c);
      change[q] = bedChangeFromFlux(flux, TimeStep, FSets.SolidFraction, Barea[r]);
      Bedmove[r] += change[q];
      BedchangeSize[q] += FSets.SolidFraction * Barea[r] * change[q] * 1000;
      BedchangeVolume += Barea[r] * change[q];
    }
    TwoLayerBed bed = readLayers(r);
    if (GSets.NoSizes == 1) {
      const double unplaced = updateOneSizeLayers(A, change[1], bed);
      ErosionDefect += bedSedimentMass(unplaced) * Barea[r];
      writeLayers(r, bed);
      continue;
    }
    const TwoLayerStep step = updateTwoLayers(rule, GSets.NoSizes, A, change, bed);
    ErosionDefect += bedSedimentMass(Bedmove[r] - (step.net - step.fromBelow)) * Barea[r];
    writeLayers(r, bed);
    if (step.refill > 0) thick2 = step.refill;
    reportLayerUpdate(r, c, step, thick2);
  }
}

}  // namespace

bool sizeTablesHold(TwoLayerRule rule) {
  const auto holds = [](std::size_t rows) { return rows > static_cast<std::size_t>(GSets.NoSizes); };
  return GSets.NoSizes <= MaxSizes && BSedDistrib.size0() >= 2 && holds(BSedDistrib.size1()) && holds(conc.rows()) &&
         holds(BErosionFlux.rows()) &&
         (rule != TwoLayerRule::FluxBalance || (holds(BexchangeCoef.rows()) && (GSets.NoSizes < 2 || holds(CatSize.rows()))));
}

double bottomCellBalance(int q, int r, int c) {
  const Row<double> cq = conc[q];
  const double top = GSets.NoSizes == 1 ? Cat[c] : CatSize[q][c];
  const double in = BErosionFlux[q][r] + Can[c] * cq[Ccelln[c]] + Cas[c] * cq[Ccells[c]] + Caw[c] * cq[Ccellw[c]] +
                    Cae[c] * cq[Ccelle[c]] + top * cq[Ccellt[c]];
  const double out = BexchangeCoef[q][r] * cq[c];
  return in - out;
}

double settlingMinusPickup(int q, int r, int c) {
  return 1000 * conc[q][c] * Fareaz[Csurfb[c]] * SSets.SedFallVelocity[q] - BErosionFlux[q][r];
}

double activeLayerThickness() {
  if (FSets.ActiveLayerThickness > 0) return FSets.ActiveLayerThickness;
  double largest = 0;
  for (int q = 1; q <= std::min(GSets.NoSizes, MaxSizes); ++q) largest = std::max(largest, SSets.SedDiameter[q]);
  return largest;
}

double bedChangeFromFlux(double flux, double timeStep, double solidFraction, double area) {
  return timeStep * 0.001 * flux / solidFraction / (area + 1e-20);
}

TwoLayerStep updateTwoLayers(TwoLayerRule rule, int n, double A, const double* change, TwoLayerBed& bed) {
  TwoLayerStep step;
  double V = 0;
  for (int q = 1; q <= n; ++q) {
    double v = bed.active * bed.activeFraction[q] + change[q];
    if (v < 0) {
      const double given = takeSizeFromInactive(n, q, -v, bed);
      step.fromBelow += given;
      v += given;
    }
    step.volume[q] = v > 0 ? v : 0;
    V += step.volume[q];
  }
  step.net = V - bed.active;
  step.activeAfter = bed.active + step.net;
  if (step.net < -DeadBand)
    erodeLayers(rule, n, step.net, step, bed);
  else if (step.net > DeadBand)
    depositLayers(rule, n, A, step.net, change, step, bed);
  else
    return step;
  clearTinyFractions(n, bed);
  return step;
}

double updateOneSizeLayers(double A, double change, TwoLayerBed& bed) {
  double& h1 = bed.active;
  double& h0 = bed.inactive;
  if (change < -DeadBand) {
    if (h0 > -change) {
      h0 += change;
      return 0;
    }
    // The layers cannot give more than they hold: the rest is unplaced.
    const double left = (h0 < EmptyLayer ? h1 : h1 + h0) + change;
    h0 = 0;
    h1 = std::max(left, 0.0);
    return std::min(left, 0.0);
  }
  if (change > DeadBand) {
    if (h0 > EmptyLayer) {
      h0 += change;
    } else if (A > h1 + change) {
      h1 += change;
    } else {
      h0 = h1 + change - A;
      h1 = A;
    }
  }
  return 0;
}

void updateBedTSC1(double activeThickness) { updateTwoLayerBed(TwoLayerRule::FluxBalance, activeThickness); }
void updateBedTSC2(double activeThickness) { updateTwoLayerBed(TwoLayerRule::DepositionPickup, activeThickness); }

void warnErosionBelowFixedBed(int r, double value, double netChange) {
  logWrite(
      "Warning, erosion %lf below fixed bed at i,j=%d %d\n"
      "Bedmove = %lf, bedmove = %lf, InactiveThickness = %lf\n",
      value, Bkooi[r], Bkooj[r], Bedmove[r], netChange, BSedDistrib[0][0][r]);
}

void warnSumFractions(int r, double sumG, double netChange) {
  logWrite(
      "Warning, SumG = %lf at i,j=%d %d\n"
      "Bedmove = %lf, bedmove = %lf, InactiveThickness = %lf\n",
      sumG, Bkooi[r], Bkooj[r], Bedmove[r], netChange, BSedDistrib[0][0][r]);
}

void reportFractionError(int iter, int r, int cell, int q, const double* volumes, double netChange, double thick2,
                         double sumG) {
  logWrite(
      "TSC error, fractions: Iter=%d, b=%d, c=%d, l=%d, i=%d, j=%d\n"
      "BSedDistrib[l=%d,b=%d] = %lf %lf %lf %lf\n"
      "bedmove = %lg, thick2=%lg, SumG=%lg, midA[%d]=%lg\n",
      iter, r, cell, q, Bkooi[r], Bkooj[r], q, r, BSedDistrib[1][q][r], BSedDistrib[1][0][r], BSedDistrib[0][q][r],
      BSedDistrib[0][0][r], netChange, thick2, sumG, q, volumes[q]);
}

}  // namespace quelm
