// The multi-layer bed (F 37 = 3). Every bed cell keeps a stack of layers,
// each with its own size fractions and solid fraction. A sediment step puts
// each size's deposition minus pick-up onto the stack, can derive the solid
// fractions from the grain sorting, and keeps the top (active) layer at the
// active-layer thickness by moving sediment between it and the layers below.
// Sediment moves between layers by solid volume, so every size keeps its
// mass when the packing differs from layer to layer.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "bed/bed.h"
#include "common/log.h"
#include "common/stop.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

namespace {

// A size change (m) smaller than this in magnitude is no change.
constexpr double NegligibleChange = 1e-20;
// An erosion (m) no larger than this takes nothing more.
constexpr double NegligibleErosion = 1e-30;
// A layer whose fractions do not sum to 1 within this is reported, when it
// is thicker than ReportedThickness.
constexpr double FractionSumTolerance = 0.01;
constexpr double ReportedThickness = 1e-5;
// A thickness below this (m) is reported as negative.
constexpr double NegativeThickness = -1e-10;

double& thickness(int layer, int r) { return BSedDistrib[layer][0][r]; }
double& fraction(int layer, int q, int r) { return BSedDistrib[layer][q][r]; }

double stackThickness(int r, int top) {
  double total = 0;
  for (int i = top; i >= 0; --i) total += thickness(i, r);
  return total;
}

double fractionSum(int layer, int r) {
  double sum = 0;
  for (int q = 1; q <= GSets.NoSizes; ++q) sum += fraction(layer, q, r);
  return sum;
}

// A layer with sediment whose fractions do not sum to 1, or a layer of
// negative thickness.
bool layerFaulty(int layer, int r) {
  const double sum = fractionSum(layer, r);
  const double h = thickness(layer, r);
  return (std::fabs(sum - 1) > FractionSumTolerance && h > ReportedThickness) || h < NegativeThickness;
}

// The size lines of a layer report.
std::string sizeLines(int layer, int r) {
  std::string text;
  for (int q = 1; q <= GSets.NoSizes; ++q) appendFormat(text, "size=%d, fraction=%lg\n", q, fraction(layer, q, r));
  return text;
}

// The check that follows every change of a size: the top layer and the
// layer below it, in the process log.
void checkAfterErosion(int r, int top, double movement) {
  for (int layer = top; layer >= std::max(top - 1, 0); --layer) {
    if (!layerFaulty(layer, r)) continue;
    std::string text;
    appendFormat(text, "Error in function ErosionLayers: sum of grain sizes active layer = %lf for bedcell %d\n",
                 fractionSum(layer, r), r);
    text += sizeLines(layer, r);
    appendFormat(text, "Thickness of active layer: %lg meters, movement = %lg meters.\n", thickness(layer, r),
                 movement);
    logWrite("%s", text.c_str());
  }
}

// The debug check (letter D) after the top layer was brought to the
// active-layer thickness, in the shared log.
void checkAfterThicknessTransfer(int r, int top) {
  for (int layer = top; layer >= std::max(top - 1, 0); --layer) {
    if (!layerFaulty(layer, r)) continue;
    const char* which = layer == top ? "active" : "inactive";
    std::string text;
    appendFormat(
        text,
        "Error after function computeChangeThicknessBedlayers: sum of grain sizes %s layer = %lf for bedcell %d\n",
        which, fractionSum(layer, r), r);
    text += sizeLines(layer, r);
    appendFormat(text, "Thickness of %s layer: %lg meters\n", which, thickness(layer, r));
    sharedLogWrite("%s", text.c_str());
  }
}

// A deposit of m of size q on the top layer t: size q gains m, the other
// sizes keep their volume in the thicker layer.
void depositOnTop(int r, int q, int t, double m) {
  const double a = thickness(t, r);
  thickness(t, r) = a + m;
  if (GSets.NoSizes <= 1) return;
  const double kept = a / (a + m);
  for (int j = 1; j <= GSets.NoSizes; ++j)
    if (j != q) fraction(t, j, r) *= kept;
  fraction(t, q, r) = (fraction(t, q, r) * a + m) / (thickness(t, r) + 1e-40);
}

// Layer i gives up the erosion E of size q (in its own packing), which it
// holds. The other sizes keep their volume in the thinner layer.
void erodePart(int r, int q, int i, double E) {
  const double h = thickness(i, r);
  const double f = fraction(i, q, r);
  const double e = h * f;
  const double b = 1 - f * E / (e + 1e-30);
  thickness(i, r) = std::max(h * b, 0.0);
  if (GSets.NoSizes <= 1) return;
  fraction(i, q, r) = (e - E) / (thickness(i, r) + 1e-30);
  for (int j = 1; j <= GSets.NoSizes; ++j)
    if (j != q) fraction(i, j, r) /= b + 1e-30;
}

// Layer i gives up all it holds of size q.
void erodeAll(int r, int q, int i) {
  const double f = fraction(i, q, r);
  thickness(i, r) = std::max(thickness(i, r) * (1 - f), 0.0);
  if (GSets.NoSizes <= 1) return;
  for (int j = 1; j <= GSets.NoSizes; ++j) fraction(i, j, r) /= 1 - f + 1e-30;
  fraction(i, q, r) = 0;
}

// An erosion of E (m in the packing of the top layer t) of size q, taken
// from the top down. Each deeper layer gives the same solid volume, so the
// thickness it gives scales with the ratio of the solid fractions; a layer
// without grains (solid fraction 0) gives nothing. Returns the solid
// thickness the stack could not give (0 or negative).
double erodeStack(int r, int q, int t, double E) {
  double packing = BSolidFraction[t][r];
  for (int i = t; i >= 0; --i) {
    const double s = BSolidFraction[i][r];
    if (s <= 0) continue;
    if (i < t) E *= packing / s;
    packing = s;
    const double e = thickness(i, r) * fraction(i, q, r);
    if (e >= E) {
      if (E > NegligibleErosion) erodePart(r, q, i, E);
      return 0;
    }
    E -= e;
    erodeAll(r, q, i);
  }
  return -E * std::max(packing, 0.0);
}

// The solid fraction of every layer from t down to 0 follows its grain
// sorting; the thickness follows so that the layer keeps its grains.
void applySortingPorosity(int r, int t) {
  double f[MaxSizes + 1] = {};
  for (int i = t; i >= 0; --i) {
    for (int q = 1; q <= GSets.NoSizes; ++q) f[q] = fraction(i, q, r);
    const double s = solidFractionFromSorting(GSets.NoSizes, f, SSets.SedDiameter);
    thickness(i, r) *= BSolidFraction[i][r] / s;
    BSolidFraction[i][r] = s;
  }
}

// A stack thicker than A ends with the top layer t at A: the excess passes
// into the layer below, a shortfall is taken from the layers below, the
// nearest first, each giving at most what it holds.
void holdTopLayer(int r, int t, double A) {
  if (t < 1 || stackThickness(r, t) <= A) return;
  const double e = thickness(t, r) - A;
  if (e > 0) {
    computeChangeThicknessBedlayers(t, t - 1, r, e);
    return;
  }
  double need = -e;
  for (int i = t - 1; i >= 0 && need > 0; --i) {
    const double x = std::min(thickness(i, r), need);
    if (x <= 0) continue;
    computeChangeThicknessBedlayers(i, t, r, x);
    need -= x;
  }
}

// Every table the update touches holds NoSizes sizes and NoBedLayers + 1
// layers; a model that breaks this is a program error, stopped before
// anything is written.
void checkLayerTables() {
  const auto size = static_cast<std::size_t>(GSets.NoSizes);
  const auto layers = static_cast<std::size_t>(FSets.NoBedLayers);
  const bool ok = sizeTablesHold(TwoLayerRule::DepositionPickup) && BTopLayer.allocated() &&
                  BSizeChange.rows() > size && BSolidFraction.rows() > layers && BSedDistrib.size0() > layers;
  if (!ok)
    stopRun(
        RefusedStatus,
        "Error in the multi-layer bed update (F 37 = 3): the tables do not hold %d sediment sizes in %d bed layers\n",
        GSets.NoSizes, FSets.NoBedLayers);
}

// The grains of a layer of the stack decide its packing: a layer without a
// positive solid fraction cannot take part in the bed change.
void checkSolidFractions(int r, int t) {
  for (int i = t; i >= 0; --i)
    if (!(BSolidFraction[i][r] > 0))
      stopRun(-44, "Error, solid fraction %lf of bed layer %d at i,j=%d %d is not positive\n", BSolidFraction[i][r], i,
              Bkooi[r], Bkooj[r]);
}

}  // namespace

int topBedLayer(int r) {
  if (!BTopLayer.allocated())
    stopRun(RefusedStatus, "Error, the bed layers have no top layer without F 37 = 3 or more than 2 bed layers\n");
  const int t = BTopLayer[r];
  if (t < 0 || t > FSets.NoBedLayers || static_cast<std::size_t>(t) >= BSedDistrib.size0())
    stopRun(-44, "Error, top bed layer %d at i,j=%d %d is outside the bed layers 0..%d\n", t, Bkooi[r], Bkooj[r],
            FSets.NoBedLayers);
  return t;
}

double solidFractionFromSorting(int n, const double* fractions, const double* diameters) {
  const auto held = [&](int q) { return fractions[q] != 0 && diameters[q] > 0; };
  double mean = 0;
  for (int q = 1; q <= n; ++q)
    if (held(q)) mean += fractions[q] * std::log2(diameters[q]);
  double variance = 0;
  for (int q = 1; q <= n; ++q) {
    if (!held(q)) continue;
    const double deviation = std::log2(diameters[q]) - mean;
    variance += fractions[q] * deviation * deviation;
  }
  return std::clamp(1 - (0.36 - 0.06 * variance), 0.05, 0.99);
}

double ErosionLayers(int r, int q, double movement) {
  const int t = topBedLayer(r);
  double unplaced = 0;
  if (movement > 0)
    depositOnTop(r, q, t, movement);
  else if (movement < 0)
    unplaced = erodeStack(r, q, t, -movement);
  checkAfterErosion(r, t, movement);
  return unplaced;
}

void computeChangeThicknessBedlayers(int from, int to, int r, double x) {
  const double hb = thickness(to, r);
  if (x <= 0 || x + hb <= 0) return;
  const double sa = BSolidFraction[from][r];
  const double sb = BSolidFraction[to][r];
  const double mixed = (x * sa + hb * sb) / (x + hb);
  const double k = 1 / ((x + hb) * mixed + 1e-20);
  for (int q = 1; q <= GSets.NoSizes; ++q)
    fraction(to, q, r) = (fraction(to, q, r) * hb * sb + fraction(from, q, r) * x * sa) * k;
  BSolidFraction[to][r] = mixed;
  thickness(from, r) -= x;
  thickness(to, r) += x;
}

void mergeBedLayers(int r, int a) {
  const int t = topBedLayer(r);
  if (a < 1 || a > t) return;
  const double ha = thickness(a, r), hb = thickness(a - 1, r);
  const double sa = BSolidFraction[a][r], sb = BSolidFraction[a - 1][r];
  const double solid = ha * sa + hb * sb;
  // Mixed by solid volume, so that every size keeps its grains.
  for (int q = 1; q <= GSets.NoSizes; ++q)
    fraction(a - 1, q, r) = (fraction(a - 1, q, r) * hb * sb + fraction(a, q, r) * ha * sa) / (solid + 1e-30);
  if (ha + hb > 0) BSolidFraction[a - 1][r] = solid / (ha + hb);
  thickness(a - 1, r) = ha + hb;
  for (int i = a; i < t; ++i) {
    for (int q = 0; q <= GSets.NoSizes; ++q) BSedDistrib[i][q][r] = BSedDistrib[i + 1][q][r];
    BSolidFraction[i][r] = BSolidFraction[i + 1][r];
  }
  for (int q = 0; q <= GSets.NoSizes; ++q) BSedDistrib[t][q][r] = 0;
}

LayerMerge findLayersToMerge(int r) {
  LayerMerge best;
  const int t = topBedLayer(r);
  for (int i = 1; i <= t; ++i) {
    double difference = 0;
    for (int q = 1; q <= GSets.NoSizes; ++q) difference += std::fabs(fraction(i, q, r) - fraction(i - 1, q, r));
    const double value = (thickness(i, r) + thickness(i - 1, r)) * difference;
    if (value < best.difference) best = {i, value};
  }
  return best;
}

void updateBedLayers() {
  checkLayerTables();
  const double A = activeLayerThickness();
  for (int r = FirstBedCell; r <= LastBedCell; ++r) {
    Bedmove[r] = 0;
    const int c = Bcellt[r];
    if (c <= 0) continue;
    const int t = topBedLayer(r);
    checkSolidFractions(r, t);
    const double before = stackThickness(r, t);
    // The changes are metres of bed at the packing the top layer has now;
    // the mass books use that same packing.
    const double packing = BSolidFraction[t][r];
    const double mass = Barea[r] * 1000 * packing;
    for (int q = 1; q <= GSets.NoSizes; ++q) {
      double change = bedChangeFromFlux(settlingMinusPickup(q, r, c), TimeStep, packing, Barea[r]);
      if (std::fabs(change) < NegligibleChange) change = 0;
      BSizeChange[q][r] = change;
      BedchangeTotal += change * mass * FSets.SedDensity;
    }
    for (int q = 1; q <= GSets.NoSizes; ++q)
      ErosionDefect += ErosionLayers(r, q, BSizeChange[q][r]) * Barea[r] * 1000 * FSets.SedDensity;
    if (FSets.PorosityOption == kPorosityFromSorting) applySortingPorosity(r, t);
    holdTopLayer(r, t, A);
    if (FSets.DebugLetter == 'D') checkAfterThicknessTransfer(r, t);
    Bedmove[r] = stackThickness(r, t) - before;
    for (int q = 1; q <= GSets.NoSizes; ++q) {
      BedchangeSize[q] += BSizeChange[q][r] * mass;
      BedchangeVolume += BSizeChange[q][r] * Barea[r];
    }
  }
}

}  // namespace quelm
