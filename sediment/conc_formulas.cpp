// Equilibrium bed concentration by the total-load and bed-load formulas of
// F 10 other than van Rijn's: Engelund-Hansen (E), Ackers and White (A), Shen
// and Hung (S), Yang (Y), Einstein-Brown (I) and an excess-shear bed load
// (M). Each formula gives a transport rate or a transport concentration for
// the column; dividing the volume rate by the flux that a Rouse profile of
// unit bed value carries through the column gives the concentration at the
// bottom cell that makes the suspended-sediment equation carry that
// transport. The constants are the published ones; the concentrations of
// Ackers and White, Shen and Hung and Yang are in ppm by weight of the water
// carried, so the volume rate is Ct 1e-6 Um h / s.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "common/constants.h"
#include "common/log.h"
#include "common/stop.h"
#include "flow/turbulence/turbulence.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "sediment/sediment.h"

namespace quelm {

namespace {

constexpr double Viscosity = 1e-6;        // kinematic, m2/s
constexpr double BedShearPerK = 300;      // bed shear (Pa) per k of the bottom cell: 0.3 x 1000
constexpr double Karman = 0.4;            // in the Rouse exponent
constexpr double MinProfileFlux = 1e-10;  // m2/s: a column carrying less is at rest
constexpr double MinBottomFlux = 1e-20;   // m2/s: Einstein's bed load needs a moving bottom cell
constexpr double EngelundLimit = 2.65;    // a larger value is reported (and kept)
constexpr double Tiny = 1e-20;

// F 90 values that keep only the grain part of the shear.
bool usesGrainShear(int roughnessOption) { return roughnessOption == 4 || roughnessOption == 5; }

// F 90 values that give the bed a roughness, and the one that takes the
// grains alone.
constexpr int FirstRoughnessRule = 2, LastRoughnessRule = 6, GrainRoughnessOnly = 2;

// F 103: the rules for a layer thinner than d90.
enum ThinLayerRule { ThinLayerOrF16 = 0, F16Only = 1 };

// Van Rijn's concentration has a routine of its own.
bool hasFormula(BedConcFormula formula) {
  return formula != BedConcFormula::VanRijn && formula != BedConcFormula::None;
}

const char* formulaName(BedConcFormula formula) {
  switch (formula) {
    case BedConcFormula::EngelundHansen: return "Engelund-Hansen";
    case BedConcFormula::AckersWhite: return "Ackers and White";
    case BedConcFormula::ShenHung: return "Shen and Hung";
    case BedConcFormula::Yang: return "Yang";
    case BedConcFormula::Einstein: return "Einstein";
    default: return "excess-shear bed load";
  }
}

// --- Per bed cell ------------------------------------------------------------

int activeLayer(int bed) {
  if (FSets.NoBedLayers == 2 || !BTopLayer.allocated()) return 1;
  return std::clamp(BTopLayer[bed], 0, FSets.NoBedLayers);
}

double thickness(int layer, int bed) { return BSedDistrib[layer][0][bed]; }

// The column of bottom cell v, bottom first.
void gatherColumn(int v, std::vector<ColumnCell>& column) {
  column.clear();
  forEachCellFrom(v, Ccellt, [&column](int c) { column.push_back({Ckdist[c], std::hypot(U[c], V[c])}); });
}

// Critical shear (Pa) of grains of diameter d: the F 11 Shields value, or
// with none the Shields curve at the grain Reynolds number u* d / nu.
double criticalShear(double d, double uStar, double s) {
  const double thetac =
      FSets.ShieldsCritical > 0 ? FSets.ShieldsCritical : criticalShieldsParameter(0, uStar * d / Viscosity);
  return Tiny + d * (s - 1) * thetac * kSpecificWeight;
}

// Bed roughness where F 103 and F 90 set one: grains and bed forms on a
// layer thicker than d90, otherwise F 16 (or three times a thicker layer).
std::optional<double> bedRoughness(double d90, double delta, double h, double layers) {
  if (FSets.RoughnessOption < FirstRoughnessRule || FSets.RoughnessOption > LastRoughnessRule) return std::nullopt;
  if (FSets.BedFormOption != ThinLayerOrF16 && FSets.BedFormOption != F16Only) return std::nullopt;
  if (layers > d90) return FSets.RoughnessOption == GrainRoughnessOnly ? 3 * d90 : grainAndFormRoughness(d90, delta, h);
  if (FSets.BedFormOption == F16Only) return Roughness;
  return std::max(Roughness, 3 * layers);
}

// What one call keeps across its bed cells.
struct FormulaPass {
  BedConcFormula formula;
  std::vector<ColumnCell> column;
  std::vector<bool> ackersWarned;  // per size: the Dgr < 1 warning is written once per call
};

void reportEngelund(int size, int bed, double value, const TransportInputs& in) {
  std::string text;
  appendFormat(text, "Error Engelund Bconc(%d,%d) = %e\n", size, bed, value);
  appendFormat(text, "  engelund,konc,eqshear = %e %e %e\n", engelundHansenTransport(in), in.profileFlux, in.tauc);
  appendFormat(text, "  velocity,slope,partfroude = %e %e %e\n", in.meanSpeed, in.slope,
               shieldsParameter(in.tau, in.d, in.s));
  logWrite("%s", text.c_str());
}

// Bconc of one size from the formula, with the formula's checks and
// messages; a value that is not finite becomes 0.
double sizeBedConc(FormulaPass& pass, int size, int bed, const TransportInputs& in) {
  const bool moving = in.profileFlux >= MinProfileFlux;
  if (moving && pass.formula == BedConcFormula::Einstein && !(in.bottomFlux > MinBottomFlux))
    stopRun(1, "Einsteins formula not valid for this situation");
  if (moving && pass.formula == BedConcFormula::AckersWhite && !pass.ackersWarned[size] &&
      !ackersWhiteCoefficients(ackersWhiteGrainSize(in.d, in.s)).valid) {
    pass.ackersWarned[size] = true;
    logWrite("Ackers/White formula not valid for this situation\n");
  }
  double c = bedConcByFormula(pass.formula, in);
  if (!std::isfinite(c)) {
    logWrite("computeBedConcFormula: the %s formula gives no finite value for size %d at bed cell %d: Bconc = 0\n",
             formulaName(pass.formula), size, bed);
    c = 0;
  }
  if (pass.formula == BedConcFormula::EngelundHansen && c > EngelundLimit) reportEngelund(size, bed, c, in);
  return c;
}

void computeBedCell(FormulaPass& pass, int bed) {
  const int v = Bcellt[bed];
  const int w = activeLayer(bed);

  std::array<double, MaxSizeSlots> f{};
  for (int i = 1; i <= GSets.NoSizes; ++i) f[i] = BSedDistrib[w][i][bed];
  const GrainDiameters grains = layerGrainDiameters(GSets.NoSizes, SSets.SedDiameter, f.data());
  Bd90[bed] = grains.d90;

  gatherColumn(v, pass.column);
  double halfHeights = 0, speedSum = 0;
  for (const ColumnCell& c : pass.column) {
    halfHeights += c.halfHeight;
    speedSum += c.speed * c.halfHeight;
  }
  TransportInputs in{};
  in.depth = 2 * halfHeights;
  in.meanSpeed = halfHeights > 0 ? speedSum / halfHeights : 0;
  const double bedShear = BedShearPerK * bedLayerK(v) + Tiny;
  in.uStar = std::sqrt(0.001 * bedShear);
  in.slope = bedShear / (kSpecificWeight * in.depth + Tiny);
  in.bottomFlux = 2 * Ckdist[v] * pass.column.front().speed;
  in.tau = bedShear;
  const double grainFactor = grainShearFactor(grains.d90, Croughness[v]);
  if (usesGrainShear(FSets.RoughnessOption)) in.tau *= grainFactor;
  const double stageShear = formStageShear(bedShear, grainFactor, FSets.RoughnessOption);
  in.s = FSets.SedDensity;

  double stageSum = 0;
  for (int i = 1; i <= GSets.NoSizes; ++i) {
    in.d = SSets.SedDiameter[i];
    in.ws = SSets.SedFallVelocity[i];
    in.tauc = criticalShear(in.d, in.uStar, in.s);
    in.profileFlux = rouseProfileFlux(pass.column, in.ws / (Karman * in.uStar));
    stageSum += std::max((stageShear - in.tauc) / in.tauc, 0.0);
    Bconc[i][bed] = sizeBedConc(pass, i, bed, in);
  }

  // Bed forms follow the mean stage at once (no relaxation in time).
  const double layers = thickness(w, bed) + thickness(0, bed);
  double delta = bedFormHeight(stageSum / GSets.NoSizes, in.depth, grains.dm);
  delta = std::min({delta, 0.5 * layers, 3 * in.depth});
  Bformheight[bed] = delta;

  if (const std::optional<double> ks = bedRoughness(grains.d90, delta, in.depth, layers); ks && Broughness.allocated())
    Broughness[bed] = *ks;
}

}  // namespace

// --- Formulas ----------------------------------------------------------------

double rouseProfileFlux(std::span<const ColumnCell> column, double Z) {
  if (column.empty()) return 0;
  double h = 0;
  for (const ColumnCell& c : column) h += 2 * c.halfHeight;
  const double a = column.front().halfHeight;
  double P = 0, z = 0;
  for (const ColumnCell& c : column) {
    z += c.halfHeight;
    P += 2 * c.halfHeight * c.speed * std::pow(((h - z) / z) * (a / (h - a)), Z);
    z += c.halfHeight;
  }
  return P;
}

double shieldsParameter(double tau, double d, double s) { return tau / ((s - 1) * kGravity * kWaterDensity * d); }

double engelundHansenTransport(const TransportInputs& in) {
  const double theta = shieldsParameter(in.tau, in.d, in.s);
  return 0.05 * in.meanSpeed * in.meanSpeed * std::sqrt(in.d / ((in.s - 1) * kGravity)) * std::pow(theta, 1.5);
}

double ackersWhiteGrainSize(double d, double s) {
  return d * std::cbrt((s - 1) * kGravity / (Viscosity * Viscosity));
}

AckersWhiteCoefficients ackersWhiteCoefficients(double dgr) {
  if (dgr > 60) return {0, 0.17, 1.5, 0.025, true};
  const double lg = std::log10(dgr);
  AckersWhiteCoefficients c;
  c.n = 1 - 0.56 * lg;
  c.A = 0.23 / std::sqrt(dgr) + 0.14;
  c.m = 9.66 / dgr + 1.34;
  c.C = std::pow(10.0, 2.86 * lg - lg * lg - 3.53);
  c.valid = dgr >= 1;
  if (!c.valid) c.n = 1;
  return c;
}

double ackersWhiteConcentration(const TransportInputs& in) {
  const AckersWhiteCoefficients c = ackersWhiteCoefficients(ackersWhiteGrainSize(in.d, in.s));
  const double roughFlowSpeed = 5.656854249492381 * std::log10(10 * in.depth / in.d);  // sqrt(32) log10(10 h / d)
  const double mobility = std::pow(in.uStar, c.n) / std::sqrt(kGravity * in.d * (in.s - 1)) *
                          std::pow(in.meanSpeed / roughFlowSpeed, 1 - c.n);
  const double X = mobility / c.A - 1;
  if (!(X >= 0)) return 0;
  return c.C * std::pow(X, c.m) * 1e6 * in.s * in.d * std::pow(in.meanSpeed / in.uStar, c.n) / in.depth;
}

double shenHungConcentration(const TransportInputs& in) {
  // Fitted in feet and seconds. The cubic's terms nearly cancel (their sum
  // is about 4.6 near Y = 1), so its coefficients and the exponent keep all
  // their published digits: rounded to 0.1 they give 15 % less.
  constexpr double FeetPerMetre = 1 / 0.3048;
  const double Y = std::pow(FeetPerMetre * in.meanSpeed * std::pow(in.slope, 0.57) /
                                std::pow(FeetPerMetre * in.ws, 0.32),
                            0.00750189);
  return std::pow(10.0, -107404.45938164 + Y * (324214.74734085 + Y * (-326309.58908739 + Y * 109503.87232539)));
}

double yangCriticalSpeedRatio(double grainReynolds) {
  if (grainReynolds >= 70) return 2.05;
  const double denominator = std::log10(grainReynolds) - 0.06;
  if (!(denominator > 0)) return HUGE_VAL;
  return 2.5 / denominator + 0.66;
}

double yangConcentration(const TransportInputs& in) {
  const double criticalSpeed = in.ws * yangCriticalSpeedRatio(in.uStar * in.d / Viscosity);
  const double streamPower = (in.meanSpeed - criticalSpeed) * in.slope / in.ws;
  if (!(streamPower > 0)) return 0;
  const double grainNumber = std::log10(in.ws * in.d / Viscosity);
  const double shearRatio = std::log10(in.uStar / in.ws);
  const double logCt = 5.435 - 0.286 * grainNumber - 0.457 * shearRatio +
                       (1.799 - 0.409 * grainNumber - 0.314 * shearRatio) * std::log10(streamPower);
  return std::pow(10.0, logCt);
}

double einsteinTransport(const TransportInputs& in) {
  const double theta = shieldsParameter(in.tau, in.d, in.s);
  const double d3 = in.d * in.d * in.d;
  const double A = 36 * Viscosity * Viscosity / (d3 * kGravity * (in.s - 1));
  const double F = std::sqrt(2.0 / 3 + A) - std::sqrt(A);
  return 40 * theta * theta * theta * F * std::sqrt((in.s - 1) * kGravity * d3);
}

double excessShearTransport(const TransportInputs& in) {
  const double excess = in.tau - in.tauc;
  if (excess < 0) return 0;
  return 0.02578 * (in.s / (in.s - 1)) * std::pow(excess, 1.5) / (kWaterDensity * in.s);
}

double transportOfConcentration(double ppm, const TransportInputs& in) {
  return ppm * 1e-6 / in.s * in.meanSpeed * in.depth;
}

double formulaTransport(BedConcFormula formula, const TransportInputs& in) {
  switch (formula) {
    case BedConcFormula::EngelundHansen: return engelundHansenTransport(in);
    case BedConcFormula::AckersWhite: return transportOfConcentration(ackersWhiteConcentration(in), in);
    case BedConcFormula::ShenHung: return transportOfConcentration(shenHungConcentration(in), in);
    case BedConcFormula::Yang: return transportOfConcentration(yangConcentration(in), in);
    case BedConcFormula::Einstein: return einsteinTransport(in);
    case BedConcFormula::MeyerPeterMueller: return excessShearTransport(in);
    default: return 0;
  }
}

double bedConcByFormula(BedConcFormula formula, const TransportInputs& in) {
  if (!(in.profileFlux >= MinProfileFlux)) return 0;
  // Einstein's is a bed load: it travels in the bottom cell alone.
  const double carrier = formula == BedConcFormula::Einstein ? in.bottomFlux : in.profileFlux;
  return formulaTransport(formula, in) / carrier;
}

// --- The pass over the bed cells ---------------------------------------------

void computeBedConcFormula() {
  logWrite("%s", "");  // the log must open: exit code -3 otherwise
  if (!hasFormula(BedConcFormulaChoice)) {
    logWrite("computeBedConcFormula: F 10 = %c has no transport formula here: Bconc is left unchanged\n",
             FSets.SedimentFormula);
    return;
  }
  if (GSets.NoSizes < 1) {
    logWrite("computeBedConcFormula: no sediment sizes (G 1): no bed concentration computed\n");
    return;
  }
  FormulaPass pass{BedConcFormulaChoice, {}, std::vector<bool>(GSets.NoSizes + 1, false)};
  const int first = std::max(FirstBedCell, 1), last = std::min(LastBedCell, NoBedCells);
  for (int bed = first; bed <= last; ++bed)
    if (Bcellt[bed] >= 1) computeBedCell(pass, bed);
}

}  // namespace quelm
