// Equilibrium bed concentration by van Rijn's reference-concentration
// formula. For each wet bed cell the bed shear stress comes from k of the
// bottom cell; each size's excess over its critical shear gives the
// transport stage, and the concentration at a reference level (or a bed-load
// form of F 84) is stored in Bconc, capped at F 256. The same pass keeps the
// bed properties that the formula and the wall laws read: d90 of the active
// layer, the bed-form height from the mean stage, and the bed roughness.
// The critical shear follows the slope of the bed (F 182) and next to dry
// columns the bank factors raise the shear and the concentration (F 214 to
// F 217); both are in slope_corrections.cpp.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <optional>
#include <string>

#include "common/constants.h"
#include "common/log.h"
#include "flow/turbulence/turbulence.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "sediment/sediment.h"
#include "sediment/slope_corrections.h"

namespace quelm {

namespace {

constexpr double Viscosity = 1e-6;          // kinematic, m2/s
constexpr double BedShearPerK = 300;        // bed shear (Pa) per k of the bottom cell: 0.3 x 1000
constexpr double ShearSpread = 0.45;        // relative standard deviation of the bed shear
constexpr double DStarExponent = 0.3333;    // written so rather than 1/3
constexpr double InverseKarman = 2.5;       // 1 / 0.4 in the Rouse exponent
constexpr double MinExcessShear = 1e-6;     // Pa: below it a size does not move
constexpr double Tiny = 1e-20;

// F 84: what the bed concentration stands for.
enum BedLoadForm {
  ReferenceConcentration = 0,  // van Rijn's reference concentration
  BedLoadOnly = 1,             // the bed-load transport spread over the bottom cell
  ReferenceAndBedLoad = 2,
  BedLoadPowerLaw = 3,         // 0.0053 T^2.2 transport over the bottom cell
  StageProportional = 4,       // F 83 coefficient x T
  ExcessShearLoad = 5,         // excess shear^1.5 transport over the bottom cell
};

bool isBedLoadForm(int form) { return form >= ReferenceConcentration && form <= ExcessShearLoad; }

// F 90: the roughness options that change the shear or the bed roughness.
enum RoughnessRule {
  GrainRoughness = 2,           // Broughness from d90 alone
  BedFormRoughness = 3,         // d90 and bed forms
  GrainShear = 4,               // and the shear scaled by the grain roughness
  GrainShearExceedance = 5,     // and the share of the fluctuating shear above critical
  GrainShearStage = 6,          // and the stage and excess shear scaled by it
};

// F 103: how bed forms and thin layers set the roughness.
enum BedFormRule { BedFormsThinMin = 0, BedFormsFixed = 1, BedFormsRelaxed = 2, BedFormsThinMax = 3 };

// F 169: hiding and exposure of the sizes of a mixture.
enum HidingRule { HidingPowerLaw = 2, HidingRatio = 4 };

// F 172: the depth ratio that raises the shear over bed forms.
enum DepthRatioRule { RatioFormsAndGrains = 1, RatioForms = 2, RatioFormsLess = 3 };

// F 320 values that take k two cells in.
bool copiesFromTwoCellsIn(int option) { return option == 2 || option == 12; }

// Values of the call that depend only on the control file.
struct RijnConstants {
  double submerged;       // s - 1
  double unitCritical;    // critical shear (Pa) per metre of diameter with the fixed F 11 value
  double dStarFactor;     // ((s - 1) g / nu^2)^0.3333
  double bedLoadScale;    // sqrt(g (s - 1))
};

RijnConstants rijnConstants() {
  RijnConstants k;
  k.submerged = FSets.SedDensity - 1;
  k.unitCritical = std::fabs(FSets.ShieldsCritical) * k.submerged * kSpecificWeight;
  k.dStarFactor = std::pow(k.submerged * kGravity / (Viscosity * Viscosity), DStarExponent);
  k.bedLoadScale = std::sqrt(kGravity * k.submerged);
  return k;
}

// What one size sees at the bed of a column.
struct SizeAtBed {
  double d, ws;       // diameter (m), fall velocity (m/s)
  double tauc;        // critical shear (Pa)
  double excess;      // excess of the concentration shear over tauc (Pa)
  double stage;       // excess / tauc
  double dStar;       // dimensionless grain size
};

// What the column offers to every size.
struct ColumnAtBed {
  double depth;       // h
  double centre;      // height of the bottom cell's centre above the bed (its Ckdist)
  double speed;       // horizontal speed of the bottom cell
  double tau;         // bed shear (Pa)
  double d90;
  double formHeight;  // bed-form height of the previous call
};

// --- Log notes -----------------------------------------------------------------

// Each note is written once per process and value, not at every call.
void noteOnce(int& noted, int value, const char* fmt) {
  if (noted == value) return;
  noted = value;
  logWrite(fmt, value);
}

int NotedBedLoadForm = INT_MIN;
int NotedShieldsCurve = INT_MIN;
int NotedSizeWithoutDiameter = INT_MIN;
int NotedHidingWithoutExponent = INT_MIN;

void noteOptions() {
  if (!isBedLoadForm(FSets.BedLoadOption))
    noteOnce(NotedBedLoadForm, FSets.BedLoadOption,
             "concRijn: F 84 = %d selects no bed-concentration form: Bconc is left unchanged\n");
  if (FSets.ShieldsCritical <= 0 && FSets.ShieldsCurveOption > kShieldsCurveLastFit)
    noteOnce(NotedShieldsCurve, FSets.ShieldsCurveOption,
             "concRijn: F 251 = %d selects no Shields-curve fit: the fit of F 251 = 0 is used\n");
  // A hiding form without its exponent multiplies every critical shear by 1.
  const bool hidingForm = FSets.HidingOption == HidingPowerLaw || FSets.HidingOption == HidingRatio;
  if (hidingForm && GSets.NoSizes > 1 && !(FSets.HidingExponent != 0))
    noteOnce(NotedHidingWithoutExponent, FSets.HidingOption,
             "concRijn: F 169 = %d without its exponent (0) changes no critical shear: give the exponent, "
             "negative for hiding\n");
}

// --- Per bed cell ----------------------------------------------------------------

// The layer that exchanges with the flow.
int activeLayer(int bed) {
  if (FSets.NoBedLayers == 2 && FSets.FlagTSC != kSedimentLayers) return 1;
  return BTopLayer[bed];
}

double fraction(int layer, int size, int bed) { return BSedDistrib[layer][size][bed]; }
double thickness(int layer, int bed) { return BSedDistrib[layer][0][bed]; }

// Reports to the shared log the fractions of the active layer that exceed 1
// and a sum of fractions away from 1; the computation goes on. Each message
// is one write, since every process appends to that log.
void checkFractions(int bed, int v, int w) {
  const int i = Bkooi[bed], j = Bkooj[bed];
  double sum = 0;
  for (int k = 1; k <= GSets.NoSizes; ++k) {
    sum += fraction(w, k, bed);
    if (!(fraction(w, k, bed) > 1.01)) continue;
    std::string text;
    appendFormat(text, "Error 1 in concRijn: One size fraction is above unity\n");
    appendFormat(text, "At iteration %d, bed cell %d, cell %d, size %d, 2d index (%d,%d), Top=%d\n", Iter, bed, v, k, i,
                 j, w);
    appendFormat(text, "BSedDistrib[%d,%d] = %lf %lf %lf %lf\n", k, bed, fraction(w, k, bed), thickness(w, bed),
                 fraction(0, k, bed), thickness(0, bed));
    sharedLogWrite("%s", text.c_str());
  }
  if ((sum >= 0.99 && sum <= 1.01) || !(thickness(w, bed) > 1e-15)) return;
  std::string text;
  appendFormat(text, "Error 2 in concRijn. Fractions do not sum up to unity but to %lf\n", sum);
  appendFormat(text, "At iteration %d, bed cell %d, cell no %d, 2d cell no (%d,%d)\n", Iter, bed, v, i, j);
  for (int k = 1; k <= GSets.NoSizes; ++k)
    appendFormat(text, "BSedDistrib[%d], size[%d] = %lf %lf %lf %lf\n", bed, k, fraction(w, k, bed),
                 thickness(w, bed), fraction(0, k, bed), thickness(0, bed));
  sharedLogWrite("%s", text.c_str());
}

// Bed shear stress of the column (Pa): from k of the bottom cell, or the
// largest of it and its neighbours' (F 279).
double bedShear(int v, double bedArea) {
  double tau = BedShearPerK * bedLayerK(v);
  if (FSets.BedShearFromNeighbours == kShearFromCellAbove && isCell(Ccellt[v])) {
    tau = std::max(tau, BedShearPerK * Ck[Ccellt[v]]);
  } else if (FSets.BedShearFromNeighbours == kShearFromSides && Fareaz[Csurfb[v]] < 0.95 * bedArea) {
    for (int n : {Ccellw[v], Ccelle[v], Ccelln[v], Ccells[v]})
      if (n > 0) tau = std::max(tau, BedShearPerK * Ck[n]);
  }
  return tau;
}

// Factor r^exponent (r at most `cap`) by which the flow over bed forms of
// height Delta raises the shear that drives the concentration (F 172). A
// form as high as the depth allows gives the cap.
double depthRatioFactor(int rule, double h, double formHeight, double d90, double cap, double exponent) {
  double blocked = 0;
  switch (rule) {
    case RatioFormsAndGrains: blocked = 0.5 * (formHeight + d90); break;
    case RatioForms:
    case RatioFormsLess: blocked = 0.5 * formHeight; break;
    default: return 1;
  }
  const double open = h - blocked;
  double r = cap;
  if (open > 0) {
    r = h / open;
    if (rule == RatioFormsLess) r = std::max(r - 0.25, 1.0);
    r = std::min(r, cap);
  }
  return std::pow(r, exponent);
}

// Hiding and exposure factor on the critical shear of a size of diameter d
// in a layer of the given fractions (F 169); 1 for a single size.
double hidingFactor(double d, double d50, const double* fractions) {
  if (GSets.NoSizes < 2) return 1;
  if (FSets.HidingOption == HidingPowerLaw) return d50 > 0 ? std::pow(d / d50, FSets.HidingExponent) : 1;
  if (FSets.HidingOption != HidingRatio) return 1;
  double exposed = 0, hidden = 0;
  for (int j = 1; j <= GSets.NoSizes; ++j) {
    exposed += fractions[j] * SSets.SedDiameter[j] / (d + SSets.SedDiameter[j]);
    hidden += fractions[j] * d / (d + SSets.SedDiameter[j]);
  }
  return exposed > 0 ? std::pow(hidden / exposed, FSets.HidingExponent) : 1;
}

// Factor that carries a concentration from the reference level a up or down
// to the height z along the Rouse profile of exponent Z over the depth h;
// the profile factor is limited to minFactor..1. A reference level at or
// above the water surface gives the limit.
double rouseTransfer(double a, double z, double h, double Z, double minFactor) {
  auto profile = [&](double ratio) {
    const double p = std::pow(std::max(ratio, 0.0), Z);
    return std::max(std::min(p, 1.0), minFactor);
  };
  if (z - a > 1e-5) return profile((a / (h - a)) * ((h - z) / z));
  if (z - a < -1e-5) return 1 / profile((z / (h - z)) * ((h - a) / a));
  return 1;
}

// Transport spread over the bottom cell: a rate per unit width divided by the
// cell's height and speed. A cell at rest carries none.
double overBottomCell(double transport, const ColumnAtBed& col) {
  if (!(col.speed > 0)) return 0;
  return transport / (col.speed * 2 * col.centre);
}

// The bed concentration of one size moving at the bed by the form of F 84
// (one that isBedLoadForm accepts).
double concentrationByForm(int form, const SizeAtBed& s, const ColumnAtBed& col, const RijnConstants& k) {
  double c = 0;
  switch (form) {
    case ReferenceConcentration:
    case ReferenceAndBedLoad: {
      const double level = FSets.RefLevelOption == kRefLevelFromBed
                               ? std::max({3 * col.d90, 0.5 * col.formHeight, 0.01 * col.depth})
                               : col.centre;
      c = referenceConcentration(s.d, s.stage, s.dStar, level, FSets.BedConcCoef, FSets.BedConcExpShear, FSets.BedConcExpGrain);
      if (FSets.RefLevelOption == kRefLevelFromBed) {
        const double Z =
            std::min(FSets.MaxProfileExponent, InverseKarman * s.ws / std::sqrt(Tiny + 0.001 * col.tau));
        c *= rouseTransfer(level, col.centre, col.depth, Z, FSets.MinProfileFactor);
      }
      break;
    }
    case BedLoadPowerLaw:
      return overBottomCell(0.0053 * std::pow(s.stage, 2.2) * std::sqrt(s.d * s.d * s.d * k.submerged * kGravity), col);
    case StageProportional:
      return FSets.BedLoadCoef * s.stage;
    case ExcessShearLoad: {
      const double s0 = FSets.SedDensity;
      const double rate = std::pow(s.excess, 1.5) /
                          (std::pow(k.submerged / s0, 0.666667) * InverseKarman * kGravity) / (kWaterDensity * s0);
      return overBottomCell(rate, col);
    }
    default:
      break;
  }
  if (form == BedLoadOnly || form == ReferenceAndBedLoad)
    c += FSets.BedLoadCoef * std::pow(s.d, FSets.BedLoadExpDiam) * std::pow(s.stage, FSets.BedLoadExpShear) * k.bedLoadScale /
         (Tiny + 2 * col.centre * std::pow(s.dStar, FSets.BedLoadExpGrain) * col.speed);
  return c;
}

// Bed roughness by F 103 and F 90 where they set one: grains and bed forms
// on a layer thicker than d90, else the F 16 roughness or the thin layer.
std::optional<double> bedRoughness(double d90, double delta, double h, double layers) {
  if (FSets.RoughnessOption < GrainRoughness || FSets.RoughnessOption > GrainShearStage) return std::nullopt;
  if (FSets.BedFormOption < BedFormsThinMin || FSets.BedFormOption > BedFormsThinMax) return std::nullopt;
  if (layers > d90) {
    if (FSets.RoughnessOption == GrainRoughness) return 3 * d90;
    return grainAndFormRoughness(d90, delta, h);
  }
  switch (FSets.BedFormOption) {
    case BedFormsFixed: return Roughness;
    case BedFormsThinMax: return std::max(Roughness, 3 * layers);
    default: return std::max(std::min(Roughness, d90), 3 * layers);
  }
}

// Bed-form height relaxed from its previous value towards `delta` by the
// share of a form's volume that the bed load moves in one time step (F 103 = 2).
double relaxedFormHeight(double delta, double previous, double bedConcSum, const ColumnAtBed& col) {
  double r = 1;
  if (delta > 0)
    r = std::min(bedConcSum * 2 * col.centre * col.speed * TimeStep / (delta * 7.3 * 0.5 * col.depth), 1.0);
  return delta - (delta - previous) * (1 - r);
}

void computeBedCell(const Block& block, int bed, const RijnConstants& k) {
  const int v = Bcellt[bed];
  const int w = activeLayer(bed);
  checkFractions(bed, v, w);

  std::array<double, MaxSizeSlots> f{};
  for (int i = 1; i <= GSets.NoSizes; ++i) f[i] = fraction(w, i, bed);
  const GrainDiameters grains = layerGrainDiameters(GSets.NoSizes, SSets.SedDiameter, f.data());
  Bd90[bed] = grains.d90;

  ColumnAtBed col;
  col.depth = columnHeightFrom(v);
  col.centre = Ckdist[v];
  col.speed = std::hypot(U[v], V[v]);
  col.tau = bedShear(v, Barea[bed]);
  col.d90 = grains.d90;
  col.formHeight = Bformheight[bed];

  const double grainFactor = grainShearFactor(grains.d90, Croughness[v]);
  double tau2 = col.tau * depthRatioFactor(FSets.DepthRatioShear, col.depth, col.formHeight, grains.d90, FSets.DepthRatioCap, FSets.DepthRatioExponent);
  if (FSets.RoughnessOption == GrainShear || FSets.RoughnessOption == GrainShearExceedance) tau2 *= grainFactor;
  const double stageFactor = FSets.RoughnessOption == GrainShearStage ? grainFactor : 1;

  const bool bySlope = slopeCorrectionOn();
  const int dry = bySlope || bankCorrectionsOn() ? dryNeighbourCount(block, Bkooi[bed], Bkooj[bed]) : 0;
  const BankFactors bank = bankCorrectionsOn() ? bankFactorsAt(v, dry, col.depth) : BankFactors{};
  const std::optional<double> slopeFactor = bySlope ? bedSlopeFactorAt(bed, v, dry) : std::nullopt;

  double stageSum = 0;
  for (int i = 1; i <= GSets.NoSizes; ++i) {
    SizeAtBed s;
    s.d = SSets.SedDiameter[i];
    s.ws = SSets.SedFallVelocity[i];
    if (!(s.d > 0)) {
      noteOnce(NotedSizeWithoutDiameter, i, "concRijn: sediment size %d has no diameter (S data set): its Bconc is 0\n");
      Bconc[i][bed] = 0;
      continue;
    }
    double unitCritical = k.unitCritical;
    if (FSets.ShieldsCritical <= 0) {
      const double grainReynolds = std::sqrt(0.001 * col.tau) * s.d / Viscosity;
      unitCritical = k.submerged * criticalShieldsParameter(FSets.ShieldsCurveOption, grainReynolds) * kSpecificWeight;
    }
    const double hiding = hidingFactor(s.d, grains.d50, f.data());
    s.tauc = slopeFactor ? Tiny + s.d * unitCritical * *slopeFactor * hiding : (Tiny + s.d * unitCritical) * hiding;
    if (FSets.Cohesion[i] > 1e-10) s.tauc += FSets.Cohesion[i];

    const double formExcess = (formStageShear(col.tau, grainFactor, FSets.RoughnessOption) - s.tauc) * stageFactor;
    if (formExcess > MinExcessShear) stageSum += formExcess / s.tauc;

    if (!isBedLoadForm(FSets.BedLoadOption)) continue;  // no form: Bconc stays as it was

    s.excess = bankShearOn() ? tau2 * bank.P - s.tauc : (tau2 - s.tauc) * stageFactor;
    double c = 0;
    if (s.excess > MinExcessShear) {
      s.stage = s.excess / s.tauc;
      s.dStar = s.d * k.dStarFactor;
      c = concentrationByForm(FSets.BedLoadOption, s, col, k);
      if (FSets.RoughnessOption == GrainShearExceedance) c *= shearExceedanceFactor((s.tauc / col.tau - 1) / ShearSpread);
    }
    if (bankCorrectionsOn()) c = c * bank.R + bank.S;
    Bconc[i][bed] = std::min(c, FSets.MaxBedConc);
  }

  const double layers = thickness(w, bed) + thickness(0, bed);
  double delta = bedFormHeight(stageSum / GSets.NoSizes, col.depth, grains.dm);
  delta = std::min({delta, 0.5 * layers, 3 * col.depth});
  if (FSets.BedFormOption == BedFormsRelaxed) {
    double bedConcSum = 0;
    for (int i = 1; i <= GSets.NoSizes; ++i) bedConcSum += Bconc[i][bed] * f[i];
    delta = relaxedFormHeight(delta, Bformheight[bed], bedConcSum, col);
  }
  Bformheight[bed] = delta;

  if (const std::optional<double> ks = bedRoughness(grains.d90, delta, col.depth, layers); ks && Broughness.allocated())
    Broughness[bed] = *ks;
}

}  // namespace

// --- Formulas --------------------------------------------------------------------

GrainDiameters layerGrainDiameters(int noSizes, const double* diameter, const double* fraction) {
  GrainDiameters g{diameter[1], diameter[1], diameter[1]};
  if (noSizes < 2) return g;

  // Walks from the finest size up, counting half of each size's fraction
  // before its diameter and half after, and interpolates between the
  // diameters of the two sizes around the level. Returns the size where the
  // level was passed (or 1) and the cumulative fraction there.
  struct Stop {
    int k;
    double F;
  };
  auto walk = [&](double level) {
    double F = 0;
    int k = noSizes;
    for (;;) {
      F += 0.5 * fraction[k];
      if (F > level || k == 1) return Stop{k, F};
      F += 0.5 * fraction[k];
      --k;
    }
  };
  auto between = [&](Stop s, double level) {
    const double span = fraction[s.k] + fraction[s.k + 1];
    const double t = span > 0 ? 2 * (s.F - level) / span : 0;
    return diameter[s.k] * (1 - t) + diameter[s.k + 1] * t;
  };

  const Stop s90 = walk(0.9);
  if (s90.F < 0.9)
    g.d90 = diameter[1];
  else if (s90.k == noSizes)
    g.d90 = diameter[noSizes];
  else
    g.d90 = between(s90, 0.9);

  // A finest fraction above 1 leaves no finer size to interpolate with.
  const Stop s50 = walk(0.5);
  g.d50 = s50.k == noSizes ? diameter[noSizes] : between(s50, 0.5);

  g.dm = 0;
  for (int k = 1; k <= noSizes; ++k) g.dm += diameter[k] * fraction[k];
  return g;
}

double criticalShieldsParameter(int curveOption, double grainReynolds) {
  struct Fit {
    double A, B, E;
  };
  static constexpr Fit fits[] = {{0.03, 0.075, 0.5}, {0.075, 0.028, 1.2}, {0.0475, 0.188, 1.0}};
  switch (curveOption) {
    case 1:
    case 2:
    case 3: {
      const Fit& fit = fits[curveOption - 1];
      const double re = std::clamp(grainReynolds, 0.01, 100000.0);
      return fit.A * (1 - 0.699 * std::exp(-0.015 * re)) + fit.B / (re + fit.E);
    }
    default: {
      if (grainReynolds > 500) return 0.0624927;
      if (grainReynolds < 0.2) return 0.6;
      const double x = std::log10(grainReynolds);
      return std::pow(10.0, ((-0.084544063 * x + 0.54283631) * x - 0.92539586) * x - 0.99863612);
    }
  }
}

double referenceConcentration(double d, double stage, double dStar, double level, double coef, double expShear,
                              double expGrain) {
  return d * coef * std::pow(stage, expShear) / (std::pow(dStar, expGrain) * level);
}

double shearExceedanceFactor(double H) {
  // Polynomial approximation of the normal distribution's upper tail
  // (error below 7.5e-8).
  const double t = 1 / (1 + 0.2316419 * std::fabs(H));
  const double Q =
      t * (0.31938153 + t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + 1.330274429 * t))));
  const double density = 0.3989422804 * std::exp(-0.5 * H * H);
  return 1 - density * Q;
}

double bedFormHeight(double meanStage, double depth, double dm) {
  if (meanStage > 25 || !(depth > 0)) return 0;
  return 0.11 * depth * std::pow(dm / depth, 0.3) * (1 - std::exp(-0.5 * meanStage)) * (25 - meanStage);
}

double grainShearFactor(double d90, double ks) {
  if (!(ks > 0)) return 1;
  return std::pow(std::min(3 * d90 / ks, 1.0), 0.25);
}

double formStageShear(double tau, double grainFactor, int roughness) {
  switch (roughness) {
    case BedFormRoughness:
    case GrainShear:
    case GrainShearExceedance:
      return tau * grainFactor;
    default:
      return tau;
  }
}

double grainAndFormRoughness(double d90, double delta, double depth) {
  if (!(delta > 0)) return 3 * d90;
  return 3 * d90 + 1.1 * delta * (1 - std::exp(-25 * delta / (7.3 * depth)));
}

// --- The pass over the bed cells -----------------------------------------------

void concRijn() {
  if (inflowTurbulenceCopied()) copyInflowTurbulence();
  if (GSets.NoSizes < 1) {
    logWrite("concRijn: no sediment sizes (G 1): no bed concentration computed\n");
    return;
  }
  noteOptions();
  const RijnConstants k = rijnConstants();
  for (int b = 1; b <= NoBlocks && b < MaxBlocks; ++b) {
    const Block& block = Blocks[b];
    if (block.activeFlag != 1) continue;
    for (int bed = block.firstBedCell; bed <= block.lastBedCell; ++bed)
      if (bed >= 1 && Bcellt[bed] >= 1) computeBedCell(block, bed, k);
  }
}

void copyInflowTurbulence() {
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& group = DischargeGroups[g];
    if (group.groupKind != 1 || group.surfaceCount <= 0) continue;
    const int count = std::min<long>(group.surfaceCount, static_cast<long>(group.surfaceList.size()));
    for (int n = 0; n < count; ++n) {
      const int s = group.surfaceList[n];
      if (!isSurface(s)) continue;
      const int c = Fcell1[s] > 0 ? Fcell1[s] : Fcell2[s];
      if (!isCell(c) || Ccellb[c] != 0) continue;
      const int side = Fcell1[s] > 0 ? Ftype1[s] : Ftype2[s];
      // The interior lies opposite the inflow face.
      const Vec1<int>* inward = nullptr;
      switch (side) {
        case 1: inward = &Ccelln; break;
        case 2: inward = &Ccellw; break;
        case 3: inward = &Ccells; break;
        case 4: inward = &Ccelle; break;
        default: break;
      }
      if (!inward) continue;
      int donor = (*inward)[c];
      if (donor < 1) continue;
      if (copiesFromTwoCellsIn(FSets.InflowCopyOption) && (*inward)[donor] > 0) donor = (*inward)[donor];
      Ck[c] = Ck[donor];
    }
  }
}

}  // namespace quelm
