// The face factor and the face term of the level-change equations: how
// strongly a water column is tied to each neighbour, following the surface
// flow and the Froude number, and what change of the level difference
// between the two the pressure difference asks for.
#include <algorithm>
#include <cmath>

#include "common/constants.h"
#include "model/arrays.h"
#include "model/params.h"
#include "surface/level_change.h"

namespace quelm {

namespace {

// F 154 = 5: the smoothing weight is added to the face factor of F 36 = 7.
constexpr int kSmoothingAddsToFaceFactor = 5;

// The two pieces of the factor join continuously: 5a^2 = -a at a = -0.2
// (upstream) and 10a^2 = a at a = 0.1 (downstream).
double upstreamShape(double a) { return a > -0.2 ? 5 * a * a : -a; }
double downstreamShape(double a) { return a < 0.1 ? 10 * a * a : a; }

// The weight of a face wholly across the flow: that of the face downstream
// of a column at Froude number 1, the same order as the downstream faces of
// subcritical flow (0.03 + 1/Fr). Much less, and a slight flow across the
// channel (the face factor ties a column to the side its surface flow turns
// to, 0.03 + 10a^2/Fr, and not back) leaves a row of columns tied to the
// reference column so weakly that the fixed sweeps of the solution barely
// move its far side (in a bend, by a weight of 0.03: a fifth of the outer
// bank's rise).
constexpr double kAcrossFlowWeight = 1;

// F 36 = 4 and 8.
double froudeFactor(double a, double b) {
  if (b > 1 && a < 0) return b * upstreamShape(a);
  if (b < 1 && a > 0) return 0.03 + downstreamShape(a) / b;
  return 0;
}

// F 36 = 7 with F 278 = 0: the coupling fades towards critical flow from
// either side.
double fadingFactor(double a, double b) {
  if (b > 1 && a < 0) return upstreamShape(a) * (b < 2 ? b - 1 : 1);
  if (b < 1 && a > 0) return 0.03 + downstreamShape(a) * (b < 0.75 ? 4 - 4 * b : 1);
  return 0;
}

// F 36 = 7 with F 278 = 1 to 7.
double variantFactor(int variant, double a, double b) {
  switch (variant) {
    case 1: return std::max((1 - b) * a, 0.0);
    case 2: return (1 - b) * a > 0 ? (1 - b) * a + 0.1 : 0.1;
    case 3: return std::max((1.3 - b) * a, 0.0);
    case 4: return std::max((2 - b) * a, 0.0);
    case 5: return 1;
    case 6: return a < -0.1 ? 0 : 1;
    case 7:
      if (a > -0.1 && b < 2) return std::min(2 - b, 1.0);
      if (a < -0.5 && b > 2) return (b - 1) * a * a;
      return 0;
    default: return 0;
  }
}

}  // namespace

double surfaceFaceFactor(double a, double b, const FaceFactorRule& rule) {
  if (rule.method != SurfaceMethod::PressureGradient) return froudeFactor(a, b);
  if (rule.variant == 0) return fadingFactor(a, b) + rule.smoothingAdd;
  return variantFactor(rule.variant, a, b);
}

FaceFactorRule faceFactorRuleFromControl() {
  FaceFactorRule rule;
  rule.method = SurfaceMethodChoice.method;
  rule.variant = FSets.FaceFactorVariant;
  rule.smoothingAdd = FSets.SurfaceSmoothingOption == kSmoothingAddsToFaceFactor ? FSets.SurfaceSmoothingWeight : 0;
  return rule;
}

double acrossFlowWeight(double a) { return kAcrossFlowWeight * std::max(0.0, 1 - a * a); }

double computeSurfaceCoefficientFactor(double a, double b) {
  return surfaceFaceFactor(a, b, faceFactorRuleFromControl()) + acrossFlowWeight(a);
}

double surfaceFaceTerm(double pc, double pn, double zc, double zn, double d, double limit) {
  const double slope = std::min(std::max((pc - pn) / (1e-20 + kSpecificWeight * d), -limit), limit);
  return slope * d - (zc - zn);
}

double computeSurfaceFaceTerm(int n, int c, double d) {
  return surfaceFaceTerm(Pres[c], Pres[n], Czcenter[c] + Ckdist[c], Czcenter[n] + Ckdist[n], d, FSets.LevelCorrLimit);
}

double computeCellHorizontalDistance(int a, int b) {
  return std::hypot(Cxcenter[a] - Cxcenter[b], Cycenter[a] - Cycenter[b]);
}

}  // namespace quelm
