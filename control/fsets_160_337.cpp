// F data sets 160 to 337.
#include <omp.h>

#include <algorithm>
#include <cstdio>

#include "common/log.h"
#include "control/handlers.h"
#include "control/reader.h"
#include "control/table_checks.h"
#include "model/params.h"
#include "model/state.h"
#include "control/values.h"
#include "common/output_file.h"

namespace quelm::control {

namespace {

// Set by an accepted F 293: the run starts vexlin anew once its start checks
// have passed, so that a run refused at its start keeps an earlier run's.
bool ResidualFileAsked = false;

}  // namespace

void setDefaultsF160to337() {
  // F 110 to 337 from their value-table records, then what the records
  // cannot hold: values derived from others and the tables whose places the
  // data sets name.
  setGroupDefaults(kValueGroupF110to337);
  ResidualFileAsked = false;
  FluxSchemeInput = FluxSchemeGiven;  // F 113
  FoamCaseGiven = 0;                  // F 298
  MpiBlock = 0;                       // F 308: no block mode
  for (double& c : Cohesion) c = 0;   // F 131
  for (double& q : GroupDischargeInput) q = -1.0;  // F 237: not given
  for (int& t : GroupBoundaryTypeInput) t = -1;    // F 263: not given
  for (int& j : PresRefJ) j = 0;                   // F 317
  for (int& j : jPresMPI) j = 0;                   // F 318
  for (int w = 20; w < WriteFileFlagSize; ++w) WriteFileFlag[w] = 0;  // beyond F 329's 20 values
  for (auto& row : BlockGroupDischarge)  // F 337
    for (double& q : row) q = 0.0;
  for (auto& row : BlockGroupDischargeGiven)
    for (int& given : row) given = 0;
}


namespace {

// The standard refusal of these data sets; a few keep their text without the
// final line end.
bool errorTextWithoutLineEnd(int key) {
  switch (key) {
    case 200: case 201: case 202: case 203: case 204: case 205: case 206:
    case 209: case 210: case 218: case 219:
    case 221: case 222: case 223: case 224: case 225: case 226: case 227:
    case 229: case 230: case 231: case 232: case 233: case 270:
      return true;
    default:
      return false;
  }
}

[[noreturn]] void refuseF(int key) {
  if (errorTextWithoutLineEnd(key)) refuse(1, "Error for F %d in control", key);
  refuse(1, "Error for F %d in control\n", key);
}

// Refuses the data set `key` unless `ok`.
void require(int key, bool ok) {
  if (!ok) refuseF(key);
}

// A value of F `key` within the range of its value-table record.
bool fits(int key, int position, double v) { return fitsRecord('F', key, position, v); }

// Every value of F `key`, from position 1 on, within its record's range;
// the tests stop at the first that fails.
template <typename... V>
bool allFit(int key, const V&... values) {
  int position = 0;
  return (fits(key, ++position, values) && ...);
}

// A data set of one "%d" or "%lf" value, refused when nothing is read or the
// value is outside its record's range; intValue and doubleValue name the kind
// of value a failed read misses. Each returns true (the key has a handler).
bool intValue(int key, int& v) {
  require(key, holds(readInt(v), "an integer") && fits(key, 1, v));
  return true;
}
bool intFits(int key, int& v) {
  require(key, readInt(v) && fits(key, 1, v));
  return true;
}
bool doubleValue(int key, double& v) {
  require(key, holds(readDouble(v), "a number") && fits(key, 1, v));
  return true;
}
bool doubleFits(int key, double& v) {
  require(key, readDouble(v) && fits(key, 1, v));
  return true;
}

// F 200: the residual normalisation; mode 2 reads two more values.
void readResidualNorm() {
  int n = readFormat(" %d %lf %lf", &ResidualNormMode, &ResidualNormK, &ResidualNormEps);
  require(200, counted(n, 3) && fits(200, 1, ResidualNormMode) && fits(200, 2, ResidualNormK) && fits(200, 3, ResidualNormEps));
  if (ResidualNormMode != 2) return;
  n = readFormat(" %lf %lf", &ResidualNormMom, &ResidualNormCont);
  require(200, counted(n, 2) && fits(200, 4, ResidualNormMom) && fits(200, 5, ResidualNormCont));
}

// F 206: the thread count, limited to what the runtime offers. The runtime
// takes at least one thread; a count below 0 is taken as 0 (serial loops).
void readThreadCount() {
  int value = 0;
  require(206, holds(readInt(value), "an integer") && fits(206, 1, value));
  const int maxThreads = omp_get_max_threads();
  logWrite("Max. number of threads: %d, value F 206: %d\n", maxThreads, value);
  NoThreads = std::max(0, std::min(maxThreads, value));
  omp_set_num_threads(std::max(1, NoThreads));
  omp_set_dynamic(0);
}

// F 218: the trap iteration and, when given, its cell.
void readBugtrap() {
  require(218, readInt(BugtrapIter) && fits(218, 1, BugtrapIter));
  if (!readInt(cellno)) cellno = 0;
  require(218, fits(218, 2, cellno));
}

// F 237: the discharge of one group.
void readGroupDischarge() {
  int g = 0;
  double q = 0;
  int n = readFormat("%d %lf", &g, &q);
  // A discharge below 0 gets the standard refusal, one below the record's
  // least value (1e-20) a line of its own.
  require(237, counted(n, 2) && fits(237, 1, g) && atLeast(q, 0));
  if (!fits(237, 2, q)) refuse(1, "Error for F 237, group %d: discharge is too low\n", g);
  GroupDischargeInput[g] = q;
}

void readNestedLevel() {
  int n = readFormat("%d %lf", &NestedLevelOption, &NestedLevel);
  if (!counted(n, 2))
    refuse(1, "Error for F 238 in control\nYou have to give in two numbers: an integer and a float\n\n");
  require(238, fits(238, 1, NestedLevelOption) && fits(238, 2, NestedLevel));
}

void readBedCornerIterMax() {
  if (!holds(readInt(BedCornerIterMax), "an integer, at least 1"))
    refuse(1, "Error for F 242 in control\nHave not read any integer\n");
  if (!fits(242, 1, BedCornerIterMax))
    refuse(1, "Error for F 242 in control\nInvalid number on data set: %d\n", BedCornerIterMax);
}

void readMaxBedConc() {
  if (!holds(readDouble(MaxBedConc), "a number, at least 0"))
    refuse(1, "Error for F 256 in control\nHave not read any floating point number\n");
  require(256, fits(256, 1, MaxBedConc));
}

// F 235 and F 245 set the same variant; only F 235 warns.
void readSpecialVariant() {
  require(235, readInt(F235Int1) && fits(235, 1, F235Int1));
  const int v = F235Int1;
  if (v != 1 && v != 5 && v != 10 && v != 21)
    logWrite("Warning: The F 235 %d data set will only work when\n"
             "not used in combination with the F 206 data set\n\n",
             v);
}

void readF260() {
  int value = 0;
  require(260, readInt(value) && fits(260, 1, value));
  if (value >= 1 && FlagTSC < 2)
    logWrite("Error in control file. The F 260 data set will only work\n"
             "when the F 37 data set is set to 2 or 3\n\n");
}

void readNestCoupling() {
  int n = readFormat("%d %lf", &NestCouplingOption, &NestCouplingRelax);
  require(261, counted(n, 2) && fits(261, 1, NestCouplingOption) && fits(261, 2, NestCouplingRelax));
  // The plain fine-to-coarse terms divide the centre coefficient by 1 - r.
  if (!holds(NestCouplingOption < 11 || NestCouplingOption > 15 || NestCouplingRelax < 1,
             "a relaxation factor below 1 with the options 11 to 15"))
    refuse(1, "Error for F 261 in control: option %d needs a relaxation factor below 1, not %g\n", NestCouplingOption,
           NestCouplingRelax);
  if (NoThreads >= 1 && (NestCouplingOption == 16 || NestCouplingOption == 18))
    logWrite("Warning: The combination of F 206 and F 261 data sets in the control file will\n"
             "give incorrect residuals\n");
}

void readGroupBoundaryType() {
  int g = 0, t = 0;
  int n = readFormat("%d %d", &g, &t);
  require(263, counted(n, 2) && fits(263, 1, g) && fits(263, 2, t));
  GroupBoundaryTypeInput[g] = t;
}

void readSerialSwitches() {
  int n = readFormat("%d %d", &OmpSwitches[10], &OmpSwitches[11]);
  if (n == 1) {
    counted(n, 2);
    refuse(1, "Error for F 269 in control\nThe data set needs two integers. Default F 269 1 1\n");
  }
  require(269, counted(n, 2) && fits(269, 1, OmpSwitches[10]) && fits(269, 2, OmpSwitches[11]));
}

void readSandSlide() {
  int n = readFormat("%d %lf %lf", &SandSlideOption, &SandSlideSlope2, &SandSlideSlope);
  require(270, counted(n, 3) && fits(270, 1, SandSlideOption) && fits(270, 2, SandSlideSlope2) &&
                   fits(270, 3, SandSlideSlope));
}

void readOutflowMode() {
  require(287, readInt(OutflowMode) && fits(287, 1, OutflowMode));
  if (OutflowMode != 6) return;
  int n = readFormat("%lf %lf", &OutflowMinFactor, &OutflowMaxFactor);
  if (!holds(n == 2 && insideRecord('F', 287, 2, OutflowMinFactor) && insideRecord('F', 287, 3, OutflowMaxFactor) &&
                 OutflowMaxFactor >= OutflowMinFactor,
             "two numbers: 0 <= minimum factor <= maximum factor"))
    refuse(1, "Error for F 287 6 in control\n");
}

void readYieldOptions() {
  int unused = 0;
  int n = readFormat("%d %d %d %d", &YieldMethod, &GroundwaterBlockVariant, &unused, &BlockDampOption);
  if (!counted(n, 4))
    refuse(1, "Error for F 289 in control\nThere should be four integers on the data set. Now there is %d\n", n);
  require(289, fits(289, 1, YieldMethod) && fits(289, 2, GroundwaterBlockVariant) && fits(289, 3, unused) && fits(289, 4, BlockDampOption));
}

void readSteepBed() {
  int n = readFormat("%d %d %d", &SteepBedRelaxOption, &SteepBedSourceOption, &SteepBedCorrDivisor);
  require(291, counted(n, 3) && fits(291, 1, SteepBedRelaxOption) && fits(291, 2, SteepBedSourceOption) && fits(291, 3, SteepBedCorrDivisor));
  logWrite("Warning: The F 291 data set parameters will mostly only work\nwith F 206 0\n\n");
}

// F 293: every accepted value asks for a new residual log (startResidualFile).
void readResidualFile() {
  require(293, readInt(ResidualFileFlag) && fits(293, 1, ResidualFileFlag));
  ResidualFileAsked = true;
}

// F 308: block mode; the process handles the block of its own number.
void readBlockMode() {
  int value = 0;
  require(308, readInt(value) && fits(308, 1, value));
  MpiBlock = MpiRank + 1;
}

// F 317 and F 318: an entry of a per-process table.
bool processEntry(int key, int* table) {
  int p = 0, j = 0;
  int n = readFormat("%d %d", &p, &j);
  require(key, counted(n, 2) && fits(key, 1, p) && fits(key, 2, j));
  table[p] = j;
  return true;
}

// F 329: up to 20 switches from position 0 on; a value outside its record's
// range (0 to 99) ends the list and is dropped.
void readWriteFileFlags() {
  int stored = 0;
  while (stored < 20) {
    int v = 0;
    if (!readInt(v) || !insideRecord('F', 329, stored + 1, v)) break;
    WriteFileFlag[stored++] = v;
  }
  logWrite("Have read %d integers from the F 329 data set\n", stored);
}

void readSlideResistance() {
  int n = readFormat("%lf %lf", &SlideResistance[0], &SlideResistance[1]);
  require(330, counted(n, 2) && fits(330, 1, SlideResistance[0]) && fits(330, 2, SlideResistance[1]));
}

// F 337: the discharge of one group of one MPI block, in block mode only.
void readBlockGroupDischarge() {
  if (!holds(MpiBlock != 0, "an F 308 data set before it"))
    refuse(-1, "Error in control file. The F 337 data set can only be used\n"
               "when preceded by an F 308 (MPI) data set\n\n");
  int b = 0, g = 0;
  double q = 0;
  if (!counted(readFormat("%d %d %lf", &b, &g, &q), 3)) refuse(1, "Error for F 337 in control: have not read three numbers\n");
  if (!fits(337, 2, g)) refuse(1, "Error for F 337 in control: 2nd integer not between 1 and 9\n");
  if (!atMost(b, NoProcesses)) refuse(1, "Error for F 337 in control: First integer larger than number of blocks\n");
  // The table has rows for blocks 1..99 only.
  if (!fits(337, 1, b))
    refuse(1, "Error for F 337 in control: First integer not between 1 and %d\n", BlockGroupRows - 1);
  if (!fits(337, 3, q)) refuse(1, "Error for F 337, group %d, block %d: discharge is too low\n", g, b);
  BlockGroupDischarge[b][g] = q;
  BlockGroupDischargeGiven[b][g] = 1;
}

}  // namespace

bool handleF160to337(int key) {
  int i1 = 0, i2 = 0, n = 0;
  double d1 = 0;
  switch (key) {
    // F 160 to 219.
    case 160: return intFits(key, ErosionAvailOption);
    case 162: return doubleValue(key, MinColumnDepth);
    case 163: return intValue(key, F163Int1);
    case 164: return intValue(key, SolverMethod);
    case 165: return intValue(key, F165Int1);
    case 166: return intValue(key, SurfaceRegridFlag);
    case 168: return intValue(key, NoMultigridLevels);
    case 169:
      require(key, counted(readFormat("%d %lf", &HidingOption, &HidingExponent), 2) && allFit(key, HidingOption, HidingExponent));
      return true;
    case 170: return intValue(key, FastSolverFlag);
    case 171: return intValue(key, CouplingOption);
    case 172:
      n = readFormat("%d %lf %lf", &F172Int1, &F172Real1, &F172Real2);
      require(key, counted(n, 3) && allFit(key, F172Int1, F172Real1, F172Real2));
      return true;
    case 174: return intValue(key, CyclicInterval);
    case 175: return doubleValue(key, SurfaceRelaxation);
    case 176:
      require(key, counted(readFormat("%d %lf", &SideFrictionOption, &SideFrictionCoeff), 2) &&
                       allFit(key, SideFrictionOption, SideFrictionCoeff));
      return true;
    case 177: return intValue(key, i1);
    case 178: return intValue(key, F178Int1);
    case 179:
      require(key, counted(readFormat("%d %d", &F179Int1, &F179Int2), 2) && allFit(key, F179Int1, F179Int2));
      return true;
    case 180: return intValue(key, F180Int1);
    case 181: return intValue(key, GravityOption);
    case 182: return intValue(key, SlopeCorrectionOption);
    case 183: return intValue(key, F183Int1);
    case 184: return intValue(key, F184Int1);
    case 185:
      require(key, counted(readFormat("%d %lf", &F185Int1, &F185Real1), 2) && allFit(key, F185Int1, F185Real1));
      return true;
    case 186: return intValue(key, VerticalTdmaFlag);
    case 187: return intValue(key, BoundaryLevelOption);
    case 188: return intValue(key, SedimentBlock);
    case 191: return doubleValue(key, BlockMatchTolerance);
    case 192: return doubleValue(key, DepthScaleFactor);
    case 193: return doubleValue(key, MinSurfaceArea);
    case 198: return intValue(key, SandSlideFlag);
    case 200: readResidualNorm(); return true;
    case 201:
      n = readFormat(" %d %d %d", &NoVegVariables, &NoVegLevels, &NoVegTimeSteps);
      require(key, counted(n, 3) && fits(201, 1, NoVegVariables) && fits(201, 2, NoVegLevels) && fits(201, 3, NoVegTimeSteps));
      return true;
    case 202:
      n = readFormat("%d %lf", &InflowProfileOption, &InflowRoughness);
      require(key, counted(n, 2) && fits(202, 1, InflowProfileOption) && fits(202, 2, InflowRoughness));
      return true;
    case 203: return intValue(key, F203Int1);
    case 204: return doubleValue(key, F204Real1);
    case 205: return intValue(key, ErosionFactorOption);
    case 206: readThreadCount(); return true;
    case 208: return intValue(key, SecondOrderTimeFlag);
    case 209: return doubleValue(key, FixedMaxDepth);
    case 210: return intValue(key, i1);
    case 212: return intFits(key, DiagnosticOption);
    case 213:
      n = readFormat("%d %lf", &i1, &d1);
      require(key, counted(n, 2) && fits(213, 1, i1) && fits(213, 2, d1));
      return true;
    case 214:
      n = readFormat("%d %lf %lf %lf %lf", &F214Int1, &F214Real1, &F214Real2, &F214Real3, &F214Real4);
      require(key, counted(n, 5) && allFit(key, F214Int1, F214Real1, F214Real2, F214Real3, F214Real4));
      return true;
    case 215:
      require(key, counted(readFormat("%d %lf", &F215Int1, &F215Real1), 2) && allFit(key, F215Int1, F215Real1));
      return true;
    case 216:
      require(key, counted(readFormat("%d %lf", &F216Int1, &F216Real1), 2) && allFit(key, F216Int1, F216Real1));
      return true;
    case 217:
      require(key, counted(readFormat("%d %lf %lf", &F217Int1, &F217Real1, &F217Real2), 3) &&
                       allFit(key, F217Int1, F217Real1, F217Real2));
      return true;
    case 218: readBugtrap(); return true;
    case 219: return intValue(key, MaxFlush);

    // F 220 to 279.
    case 221: return intValue(key, ConvergeTransientFlag);
    case 222: return intValue(key, EdgeBedOption);
    case 223: return intValue(key, CoefficientCheck);
    case 224: return doubleValue(key, SurfaceUpdateResidual);
    case 225:
      require(key, counted(readFormat("%lf %lf", &GeoScale, &GeoOffset), 2) && allFit(key, GeoScale, GeoOffset));
      return true;
    case 226: return intValue(key, F226Int1);
    case 227: return intValue(key, SurfacePointMethod);
    case 229: return intValue(key, WettingFrontOption);
    case 230: return intValue(key, F230Int1);
    case 231: return intValue(key, CellCountSmoothFlag);
    case 232:
      require(key, counted(readFormat("%d %d %lf", &MaxSlopeClass, &F232Int2, &SlopeClassThreshold), 3) &&
                       allFit(key, MaxSlopeClass, F232Int2, SlopeClassThreshold));
      return true;
    case 233: return intValue(key, ColumnPressureOption);
    case 234: return intValue(key, F234Int1);
    case 235: readSpecialVariant(); return true;
    case 236:
      n = readFormat("%d %lf %lf %lf", &YieldBlockOption, &YieldBlockViscosity, &YieldCohesion, &YieldFriction);
      require(key, counted(n, 4) && allFit(key, YieldBlockOption, YieldBlockViscosity, YieldCohesion, YieldFriction));
      return true;
    case 237: readGroupDischarge(); return true;
    case 238: readNestedLevel(); return true;
    case 239:
      n = readFormat("%d %d", &SurfaceLineSweeps, &SurfacePointSweeps);
      require(key, counted(n, 2) && fits(239, 1, SurfaceLineSweeps) && fits(239, 2, SurfacePointSweeps));
      return true;
    case 241: return intFits(key, NestedTopNoBoundary);
    case 242: readBedCornerIterMax(); return true;
    case 244:
      n = readFormat("%lf %lf", &FlaggedCellRelax, &F244Real2);
      require(key, counted(n, 2) && fits(244, 1, FlaggedCellRelax) && fits(244, 2, F244Real2));
      return true;
    case 245:
      require(key, counted(readFormat("%d %d %d", &F235Int1, &F245Int2, &i1), 3) && allFit(key, F235Int1, F245Int2, i1));
      return true;
    case 246:
      n = readFormat("%d %d %d %lf", &DepthLimitMode, &CriticalDiagonalMode, &SupercriticalDepthMode, &LevelCorrLimit);
      if (!counted(n, 4)) refuse(1, "Error for F 246 in control, not correct number of parameters\n");
      require(key, allFit(key, DepthLimitMode, CriticalDiagonalMode, SupercriticalDepthMode, LevelCorrLimit));
      return true;
    case 247: {
      // The modulus is tested against each end of its range in turn: a
      // refusal names the end it failed.
      const ValueField& modulus = valueField('F', 247, 1);
      n = readFormat("%lf %lf", &ElasticModulus, &PoissonRatio);
      require(key, counted(n, 2) && fits(247, 2, PoissonRatio) && atLeast(ElasticModulus, modulus.lo) &&
                       atMost(ElasticModulus, modulus.hi));
      return true;
    }
    case 248: return intValue(key, SlopeStabilityMethod);
    case 249: return intValue(key, F249Int1);
    case 250: return intFits(key, SurfaceRefGroup2);
    case 251: return intFits(key, ShieldsCurveOption);
    case 252: return doubleFits(key, F252Real1);
    case 253: return intFits(key, BedCellExchangeFlag);
    case 254: return doubleValue(key, SurfaceBlendWeight);
    case 255: return intFits(key, BedChangeMethod);
    case 256: readMaxBedConc(); return true;
    case 257: return intFits(key, DebugDumpFlagGiven);
    case 258: return intFits(key, SkipPressureSolve);
    case 259: return intFits(key, F259Int1);
    case 260: readF260(); return true;
    case 261: readNestCoupling(); return true;
    case 262:
      n = readFormat("%d %lf", &GroundwaterOption, &GroundwaterConductance);
      require(key, counted(n, 2) && fits(262, 1, GroundwaterOption) && fits(262, 2, GroundwaterConductance));
      return true;
    case 263: readGroupBoundaryType(); return true;
    case 264: return intValue(key, PorosityOption);
    case 265:
      require(key, readDouble(DxxFraction) && fits(265, 1, DxxFraction));
      return true;
    case 266:
      n = readFormat("%d %lf %lf", &SeepageFailureFlag, &SeepageFailureFactor, &SeepageResistance);
      require(key, counted(n, 3) && fits(266, 1, SeepageFailureFlag) && fits(266, 2, SeepageFailureFactor) && fits(266, 3, SeepageResistance));
      return true;
    case 267: return intFits(key, i1);
    case 268: return intFits(key, PlotBlock);
    case 269: readSerialSwitches(); return true;
    case 270: readSandSlide(); return true;
    case 271: return intFits(key, BedChangeContinuity);
    case 272: return intFits(key, ProductionForm);
    case 273: return intFits(key, F273Int1);
    case 274: return intFits(key, BedAngleFileFlagGiven);
    case 275:
      n = readFormat("%lf %lf", &KEpsC1, &KEpsC2);
      require(key, counted(n, 2) && fits(275, 1, KEpsC1) && fits(275, 2, KEpsC2));
      return true;
    case 276: return intFits(key, F276Int1);
    case 277: return intFits(key, F277Int1);
    case 278: return intFits(key, FaceFactorVariant);
    case 279: return intFits(key, F279Int1);

    // F 280 to 337.
    case 280: return intFits(key, ZoneOutflowBalance);
    case 281:
      n = readFormat("%d %lf", &F281Int1, &F281Real1);
      require(key, counted(n, 2) && fits(281, 1, F281Int1) && fits(281, 2, F281Real1));
      return true;
    case 282: return intFits(key, F282Int1);
    case 283: return intFits(key, SupercriticalFaceDamping);
    case 284: return intFits(key, F284Int1);
    case 285:
      require(key, counted(readFormat("%d %d", &i1, &i2), 2) && fits(285, 1, i1) && fits(285, 2, i2));
      return true;
    case 287: readOutflowMode(); return true;
    case 289: readYieldOptions(); return true;
    case 290:
      n = readFormat("%lf %lf", &F290Real1, &d1);
      require(key, counted(n, 2) && fits(290, 1, F290Real1) && fits(290, 2, d1));
      return true;
    case 291: readSteepBed(); return true;
    case 292:
      n = readFormat("%d %lf", &PseudoTimeOption, &PseudoTimeStep);
      require(key, counted(n, 2) && fits(292, 1, PseudoTimeOption) && fits(292, 2, PseudoTimeStep));
      return true;
    case 293: readResidualFile(); return true;
    case 294: return intFits(key, NoInspaceSteps);
    case 295: return doubleFits(key, BedRoughFactor);
    case 296: return intFits(key, F296Int1);
    case 297:
      require(key, readInt(UnstrucFormat) && fits(297, 1, UnstrucFormat));
      return true;
    case 298:
      // The two levels may be left out: they keep their defaults.
      FoamInletLevel = FoamOutletLevel = 1e20;
      n = readFormat("%d %lf %lf", &FoamBoundaryMode, &FoamInletLevel, &FoamOutletLevel);
      require(key, holds(n >= 1 && n <= 3, "1 to 3 numbers (the two levels default to 1e20 m)") &&
                       fits(298, 1, FoamBoundaryMode) && fits(298, 2, FoamInletLevel) &&
                       fits(298, 3, FoamOutletLevel));
      FoamCaseGiven = 1;
      return true;
    case 299: return intFits(key, CollapseThinCells);
    case 301: return doubleFits(key, DivergenceLimit);
    case 303: return intFits(key, i1);
    case 304: return intFits(key, BedFluxLimit);
    case 305: return intFits(key, WallLawsOutblockedOnly);
    case 306: return intFits(key, SkipFracres);
    case 308: readBlockMode(); return true;
    case 309: return intFits(key, InterresOption);
    case 310: return intFits(key, ThicknessCheckOption);
    case 311: return intFits(key, Layer2DFlag);
    case 312: return intFits(key, F312Int1);
    case 313: return intFits(key, MpiLevelExchangeGiven);
    case 314:
      n = readFormat("%d %d", &AutoFirstLineGroup, &AutoLastLineGroup);
      require(key, counted(n, 2) && fits(314, 1, AutoFirstLineGroup) && fits(314, 2, AutoLastLineGroup));
      return true;
    case 315: return intFits(key, ShrinkIRangeFlag);
    case 316: return intFits(key, BlockCouplingMode);
    case 317: return processEntry(key, PresRefJ);
    case 318: return processEntry(key, jPresMPI);
    case 319: return intFits(key, MpiSideExchangeFlag);
    case 320: return intFits(key, InflowCopyOption);
    case 321: return intFits(key, i1);
    case 322:
      n = readFormat("%d %d", &ConveyanceStorageFlag, &ConveyanceAdvectionFlag);
      require(key, counted(n, 2) && fits(322, 1, ConveyanceStorageFlag) && fits(322, 2, ConveyanceAdvectionFlag));
      return true;
    case 323: return intFits(key, ModularSurfaceUpdate);
    case 324: return intFits(key, F324Int1);
    case 325: return intFits(key, F325Int1);
    case 326:
      n = readFormat("%d %lf", &IterMaxBlock, &GroundwaterBlockTimeStep);
      require(key, counted(n, 2) && fits(326, 1, IterMaxBlock) && fits(326, 2, GroundwaterBlockTimeStep));
      return true;
    case 327: return intFits(key, InvApAverageFlag);
    case 328: return intFits(key, ModularSolverFlag);
    case 329: readWriteFileFlags(); return true;
    case 330: readSlideResistance(); return true;
    case 337: readBlockGroupDischarge(); return true;
    default:
      return false;
  }
}

void startResidualFile() {
  if (!ResidualFileAsked) return;
  ResidualFileAsked = false;
  FILE* f = openOutputOrStop("vexlin", OutputStart::Anew);
  std::fprintf(f, "Iteration, Residuals: Ux, Uy, Uz, Continuity, k, epsilon\n");
  closeOutputOrStop(f, "vexlin");
}

}  // namespace quelm::control
