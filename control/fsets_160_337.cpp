// F data sets 160 to 337.
#include <omp.h>

#include <algorithm>
#include <cstdio>

#include "common/log.h"
#include "control/handlers.h"
#include "control/reader.h"
#include "model/params.h"
#include "model/state.h"
#include "control/values.h"

namespace quelm::control {

void setDefaultsF160to337() {
  // Values without a default of their own start from 0.
  InflowRoughness = 0.0;
  F214Real1 = F214Real2 = F214Real3 = F214Real4 = 0.0;
  F215Real1 = F216Real1 = F217Real1 = F217Real2 = 0.0;
  YieldBlockViscosity = YieldCohesion = 0.0;
  SandSlideSlope2 = 0.0;
  PseudoTimeOption = 0;
  PseudoTimeStep = 0.0;

  // F 160 to 219.
  ErosionAvailOption = 0;
  MinColumnDepth = 0.0;
  F163Int1 = 0;
  SolverMethod = 0;
  F165Int1 = 0;
  SurfaceRegridFlag = 0;
  NoMultigridLevels = 0;
  HidingOption = 0;
  HidingExponent = 0.0;
  FastSolverFlag = 0;
  CouplingOption = 0;
  F172Int1 = 0;
  F172Real1 = 2.0;
  F172Real2 = 7.0 / 3.0;
  CyclicInterval = 0;
  SurfaceRelaxation = 0.1;
  SideFrictionOption = 0;
  SideFrictionCoeff = 0.0;
  F178Int1 = 0;
  F179Int1 = 1;
  F179Int2 = 0;
  F180Int1 = 0;
  GravityOption = 0;
  SlopeCorrectionOption = 0;
  F183Int1 = 0;
  F184Int1 = 0;
  F185Int1 = 0;
  F185Real1 = 0.43;
  VerticalTdmaFlag = 0;
  BoundaryLevelOption = 0;
  SedimentBlock = 0;
  BlockMatchTolerance = 1e-5;
  DepthScaleFactor = 1.0;
  MinSurfaceArea = 1e-8;
  SandSlideFlag = 0;
  ResidualNormMode = 0;
  ResidualNormK = 1e-4;
  ResidualNormEps = 1e-4;
  ResidualNormMom = 0.001;
  ResidualNormCont = 0.001;
  NoVegVariables = 1;
  NoVegLevels = 4;
  NoVegTimeSteps = 1;
  InflowProfileOption = 0;
  F203Int1 = 0;
  F204Real1 = 0.0;
  ErosionFactorOption = 0;
  NoThreads = 0;
  SecondOrderTimeFlag = 0;
  FixedMaxDepth = -1.0;
  DiagnosticOption = 0;
  F214Int1 = 0;
  F215Int1 = 0;
  F216Int1 = 0;
  F217Int1 = 0;
  BugtrapIter = -10;
  cellno = 0;
  MaxFlush = 0;

  // F 220 to 279.
  ConvergeTransientFlag = 0;
  EdgeBedOption = 1;
  CoefficientCheck = 0;
  SurfaceUpdateResidual = 100;
  GeoScale = 1.0;
  GeoOffset = 0.0;
  F226Int1 = 0;
  SurfacePointMethod = 1;
  WettingFrontOption = 0;
  F230Int1 = 0;
  CellCountSmoothFlag = 0;
  MaxSlopeClass = 1;
  F232Int2 = 0;
  SlopeClassThreshold = 0.0;
  ColumnPressureOption = 0;
  F234Int1 = 0;
  F235Int1 = 0;
  YieldBlockOption = 0;
  YieldFriction = 0.8;
  for (double& q : GroupDischargeInput) q = -1.0;
  NestedLevelOption = 0;
  NestedLevel = -2e4;
  SurfaceLineSweeps = 50;
  SurfacePointSweeps = 350;
  NestedTopNoBoundary = 0;
  BedCornerIterMax = 100;
  FlaggedCellRelax = 0.5;
  F244Real2 = 0.8;
  F245Int2 = 0;
  DepthLimitMode = 1;
  CriticalDiagonalMode = 0;
  SupercriticalDepthMode = 0;
  LevelCorrLimit = 0.1;
  ElasticModulus = 6.5e7;
  PoissonRatio = 0.4;
  SlopeStabilityMethod = 0;
  F249Int1 = 0;
  SurfaceRefGroup2 = 0;
  ShieldsCurveOption = 0;
  F252Real1 = 0.9;
  BedCellExchangeFlag = 0;
  SurfaceBlendWeight = 0.5;
  BedChangeMethod = 0;
  MaxBedConc = 0.1;
  DebugDumpFlagGiven = 0;
  SkipPressureSolve = 0;
  F259Int1 = 9;
  NestCouplingOption = 0;
  NestCouplingRelax = 0.5;
  GroundwaterOption = 0;
  GroundwaterConductance = 0.01;
  for (int& t : GroupBoundaryTypeInput) t = -1;
  PorosityOption = 0;
  DxxFraction = 0.5;
  SeepageFailureFlag = 0;
  SeepageFailureFactor = 0.65;
  SeepageResistance = 0.0;
  PlotBlock = 0;
  OmpSwitches[10] = 1;  // elements 0..9 are G 50's
  OmpSwitches[11] = 1;
  SandSlideOption = 0;
  SandSlideSlope = 1.0;
  BedChangeContinuity = 0;
  ProductionForm = 0;
  F273Int1 = 0;
  BedAngleFileFlagGiven = 0;
  KEpsC1 = 1.44;
  KEpsC2 = 1.92;
  F276Int1 = 1;
  F277Int1 = 0;
  FaceFactorVariant = 0;
  F279Int1 = 0;

  // F 280 to 337.
  ZoneOutflowBalance = 0;
  F281Int1 = 0;
  F281Real1 = 1.0;
  F282Int1 = 0;
  SupercriticalFaceDamping = 0;
  F284Int1 = 0;
  OutflowMode = 0;
  OutflowMinFactor = 0.5;
  OutflowMaxFactor = 2.0;
  YieldMethod = 0;
  GroundwaterBlockVariant = 0;
  BlockDampOption = 0;
  F290Real1 = 0.0;
  SteepBedRelaxOption = 0;
  SteepBedSourceOption = 0;
  SteepBedCorrDivisor = 0;
  ResidualFileFlag = 0;
  NoInspaceSteps = 0;
  BedRoughFactor = 1.0;
  F296Int1 = 0;
  UnstrucFormat = 3;
  FoamBoundaryMode = 0;
  FoamInletLevel = 1e20;
  FoamOutletLevel = 1e20;
  FoamCaseGiven = 0;
  CollapseThinCells = 0;
  DivergenceLimit = 1e10;
  BedFluxLimit = 0;
  WallLawsOutblockedOnly = 0;
  SkipFracres = 0;
  MpiBlock = 0;
  InterresOption = 0;
  ThicknessCheckOption = 0;
  Layer2DFlag = 0;
  F312Int1 = 0;
  MpiLevelExchangeGiven = 0;
  AutoFirstLineGroup = 0;
  AutoLastLineGroup = 0;
  ShrinkIRangeFlag = 0;
  BlockCouplingMode = 0;
  for (int& j : PresRefJ) j = 0;
  for (int& j : jPresMPI) j = 0;
  MpiSideExchangeFlag = 0;
  InflowCopyOption = 0;
  ConveyanceStorageFlag = 0;
  ConveyanceAdvectionFlag = 0;
  ModularSurfaceUpdate = 0;
  F324Int1 = 0;
  F325Int1 = 0;
  IterMaxBlock = 0;
  GroundwaterBlockTimeStep = 1.0;
  InvApAverageFlag = 0;
  ModularSolverFlag = 0;
  for (int& w : WriteFileFlag) w = 0;
  WriteFileFlag[0] = 1;
  WriteFileFlag[1] = 1;
  SlideResistance[0] = SlideResistance[1] = 0.0;
  for (auto& row : BlockGroupDischarge)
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

// One "%d" or "%lf" value, refused when nothing is read or, where a bound is
// given, when the value is below it. Each returns true (the key has a handler).
bool intValue(int key, int& v) {
  require(key, holds(readInt(v), "an integer"));
  return true;
}
bool intAtLeast(int key, int& v, int min) {
  require(key, readInt(v) && atLeast(v, min));
  return true;
}
bool doubleValue(int key, double& v) {
  require(key, holds(readDouble(v), "a number"));
  return true;
}
bool doubleAtLeast(int key, double& v, double min) {
  require(key, readDouble(v) && atLeast(v, min));
  return true;
}

// F 200: the residual normalisation; mode 2 reads two more values.
void readResidualNorm() {
  int n = readFormat(" %d %lf %lf", &ResidualNormMode, &ResidualNormK, &ResidualNormEps);
  require(200, counted(n, 3) && atLeast(ResidualNormMode, 1) && atLeast(ResidualNormK, 0) && atLeast(ResidualNormEps, 0));
  if (ResidualNormMode != 2) return;
  n = readFormat(" %lf %lf", &ResidualNormMom, &ResidualNormCont);
  require(200, counted(n, 2) && atLeast(ResidualNormMom, 0) && atLeast(ResidualNormCont, 0));
}

// F 206: the thread count, limited to what the runtime offers. The runtime
// takes at least one thread; a count below 0 is taken as 0 (serial loops).
void readThreadCount() {
  int value = 0;
  require(206, holds(readInt(value), "an integer"));
  const int maxThreads = omp_get_max_threads();
  logWrite("Max. number of threads: %d, value F 206: %d\n", maxThreads, value);
  NoThreads = std::max(0, std::min(maxThreads, value));
  omp_set_num_threads(std::max(1, NoThreads));
  omp_set_dynamic(0);
}

// F 218: the trap iteration and, when given, its cell.
void readBugtrap() {
  require(218, readInt(BugtrapIter));
  if (!readInt(cellno)) cellno = 0;
}

// F 237: the discharge of one group.
void readGroupDischarge() {
  int g = 0;
  double q = 0;
  int n = readFormat("%d %lf", &g, &q);
  require(237, counted(n, 2) && within(g, 1, 9) && atLeast(q, 0));
  if (!atLeast(q, 1e-20)) refuse(1, "Error for F 237, group %d: discharge is too low\n", g);
  GroupDischargeInput[g] = q;
}

void readNestedLevel() {
  int n = readFormat("%d %lf", &NestedLevelOption, &NestedLevel);
  if (!counted(n, 2))
    refuse(1, "Error for F 238 in control\nYou have to give in two numbers: an integer and a float\n\n");
  require(238, atLeast(NestedLevelOption, 0) && atLeast(NestedLevel, -2e4));
}

void readBedCornerIterMax() {
  if (!holds(readInt(BedCornerIterMax), "an integer, at least 1"))
    refuse(1, "Error for F 242 in control\nHave not read any integer\n");
  if (!atLeast(BedCornerIterMax, 1))
    refuse(1, "Error for F 242 in control\nInvalid number on data set: %d\n", BedCornerIterMax);
}

void readMaxBedConc() {
  if (!holds(readDouble(MaxBedConc), "a number, at least 0"))
    refuse(1, "Error for F 256 in control\nHave not read any floating point number\n");
  require(256, atLeast(MaxBedConc, 0));
}

// F 235 and F 245 set the same variant; only F 235 warns.
void readSpecialVariant() {
  require(235, readInt(F235Int1));
  const int v = F235Int1;
  if (v != 1 && v != 5 && v != 10 && v != 21)
    logWrite("Warning: The F 235 %d data set will only work when\n"
             "not used in combination with the F 206 data set\n\n",
             v);
}

void readF260() {
  int value = 0;
  require(260, readInt(value) && atLeast(value, 0));
  if (value >= 1 && FlagTSC < 2)
    logWrite("Error in control file. The F 260 data set will only work\n"
             "when the F 37 data set is set to 2 or 3\n\n");
}

void readNestCoupling() {
  int n = readFormat("%d %lf", &NestCouplingOption, &NestCouplingRelax);
  require(261, counted(n, 2) && atLeast(NestCouplingOption, 0) && atLeast(NestCouplingRelax, 0));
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
  require(263, counted(n, 2) && within(g, 1, 9) && atLeast(t, 0));
  GroupBoundaryTypeInput[g] = t;
}

void readSerialSwitches() {
  int n = readFormat("%d %d", &OmpSwitches[10], &OmpSwitches[11]);
  if (n == 1) {
    counted(n, 2);
    refuse(1, "Error for F 269 in control\nThe data set needs two integers. Default F 269 1 1\n");
  }
  require(269, counted(n, 2) && atLeast(OmpSwitches[10], 0) && atLeast(OmpSwitches[11], 0));
}

void readSandSlide() {
  int n = readFormat("%d %lf %lf", &SandSlideOption, &SandSlideSlope2, &SandSlideSlope);
  require(270, counted(n, 3) && atLeast(SandSlideOption, 0) && within(SandSlideSlope2, 0.01, 70) &&
                   within(SandSlideSlope, 0.01, 70));
}

void readOutflowMode() {
  require(287, readInt(OutflowMode) && atLeast(OutflowMode, 0));
  if (OutflowMode != 6) return;
  int n = readFormat("%lf %lf", &OutflowMinFactor, &OutflowMaxFactor);
  if (!holds(n == 2 && OutflowMinFactor >= 0 && OutflowMaxFactor >= OutflowMinFactor,
             "two numbers: 0 <= minimum factor <= maximum factor"))
    refuse(1, "Error for F 287 6 in control\n");
}

void readYieldOptions() {
  int unused = 0;
  int n = readFormat("%d %d %d %d", &YieldMethod, &GroundwaterBlockVariant, &unused, &BlockDampOption);
  if (!counted(n, 4))
    refuse(1, "Error for F 289 in control\nThere should be four integers on the data set. Now there is %d\n", n);
  require(289, atLeast(YieldMethod, 0) && atLeast(GroundwaterBlockVariant, 0) && atLeast(unused, 0) && atLeast(BlockDampOption, 0));
}

void readSteepBed() {
  int n = readFormat("%d %d %d", &SteepBedRelaxOption, &SteepBedSourceOption, &SteepBedCorrDivisor);
  require(291, counted(n, 3) && atLeast(SteepBedRelaxOption, 0) && atLeast(SteepBedSourceOption, 0) && atLeast(SteepBedCorrDivisor, 0));
  logWrite("Warning: The F 291 data set parameters will mostly only work\nwith F 206 0\n\n");
}

// F 293: every accepted value starts a new residual log with its header.
void readResidualFile() {
  require(293, readInt(ResidualFileFlag) && atLeast(ResidualFileFlag, 0));
  FILE* f = std::fopen("vexlin", "w");
  if (!f) refuse(-4, "Error, cannot open file 'vexlin'\n");
  std::fprintf(f, "Iteration, Residuals: Ux, Uy, Uz, Continuity, k, epsilon\n");
  std::fclose(f);
}

// F 308: block mode; the process handles the block of its own number.
void readBlockMode() {
  int value = 0;
  require(308, readInt(value) && atLeast(value, 0));
  MpiBlock = MpiRank + 1;
}

// F 317 and F 318: an entry of a per-process table.
bool processEntry(int key, int* table) {
  int p = 0, j = 0;
  int n = readFormat("%d %d", &p, &j);
  require(key, counted(n, 2) && within(p, 1, 98) && atLeast(j, 1));
  table[p] = j;
  return true;
}

// F 329: up to 20 switches from position 0 on; a value outside 0..99 ends
// the list and is dropped.
void readWriteFileFlags() {
  int stored = 0;
  while (stored < 20) {
    int v = 0;
    if (!readInt(v) || v < 0 || v > 99) break;
    WriteFileFlag[stored++] = v;
  }
  logWrite("Have read %d integers from the F 329 data set\n", stored);
}

void readSlideResistance() {
  int n = readFormat("%lf %lf", &SlideResistance[0], &SlideResistance[1]);
  require(330, counted(n, 2) && within(SlideResistance[0], 0, 1e8) && within(SlideResistance[1], -1e8, 1e8));
}

// F 337: the discharge of one group of one MPI block, in block mode only.
void readBlockGroupDischarge() {
  if (!holds(MpiBlock != 0, "an F 308 data set before it"))
    refuse(-1, "Error in control file. The F 337 data set can only be used\n"
               "when preceded by an F 308 (MPI) data set\n\n");
  int b = 0, g = 0;
  double q = 0;
  if (!counted(readFormat("%d %d %lf", &b, &g, &q), 3)) refuse(1, "Error for F 337 in control: have not read three numbers\n");
  if (!within(g, 1, 9)) refuse(1, "Error for F 337 in control: 2nd integer not between 1 and 9\n");
  if (!atMost(b, NoProcesses)) refuse(1, "Error for F 337 in control: First integer larger than number of blocks\n");
  // The table has rows for blocks 1..99 only.
  if (!within(b, 1, BlockGroupRows - 1))
    refuse(1, "Error for F 337 in control: First integer not between 1 and %d\n", BlockGroupRows - 1);
  if (!atLeast(q, 0)) refuse(1, "Error for F 337, group %d, block %d: discharge is too low\n", g, b);
  BlockGroupDischarge[b][g] = q;
  BlockGroupDischargeGiven[b][g] = 1;
}

}  // namespace

bool handleF160to337(int key) {
  int i1 = 0, i2 = 0, n = 0;
  double d1 = 0;
  switch (key) {
    // F 160 to 219.
    case 160: return intAtLeast(key, ErosionAvailOption, 0);
    case 162: return doubleValue(key, MinColumnDepth);
    case 163: return intValue(key, F163Int1);
    case 164: return intValue(key, SolverMethod);
    case 165: return intValue(key, F165Int1);
    case 166: return intValue(key, SurfaceRegridFlag);
    case 168: return intValue(key, NoMultigridLevels);
    case 169:
      require(key, counted(readFormat("%d %lf", &HidingOption, &HidingExponent), 2));
      return true;
    case 170: return intValue(key, FastSolverFlag);
    case 171: return intValue(key, CouplingOption);
    case 172:
      n = readFormat("%d %lf %lf", &F172Int1, &F172Real1, &F172Real2);
      require(key, counted(n, 3) && atLeast(F172Int1, 0));
      return true;
    case 174: return intValue(key, CyclicInterval);
    case 175: return doubleValue(key, SurfaceRelaxation);
    case 176:
      require(key, counted(readFormat("%d %lf", &SideFrictionOption, &SideFrictionCoeff), 2));
      return true;
    case 177: return intValue(key, i1);
    case 178: return intValue(key, F178Int1);
    case 179:
      require(key, counted(readFormat("%d %d", &F179Int1, &F179Int2), 2));
      return true;
    case 180: return intValue(key, F180Int1);
    case 181: return intValue(key, GravityOption);
    case 182: return intValue(key, SlopeCorrectionOption);
    case 183: return intValue(key, F183Int1);
    case 184: return intValue(key, F184Int1);
    case 185:
      require(key, counted(readFormat("%d %lf", &F185Int1, &F185Real1), 2));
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
      require(key, counted(n, 3) && within(NoVegVariables, 1, 5) && atLeast(NoVegLevels, 1) && atLeast(NoVegTimeSteps, 1));
      return true;
    case 202:
      n = readFormat("%d %lf", &InflowProfileOption, &InflowRoughness);
      require(key, counted(n, 2) && atLeast(InflowProfileOption, 0) && atLeast(InflowRoughness, 0));
      return true;
    case 203: return intValue(key, F203Int1);
    case 204: return doubleValue(key, F204Real1);
    case 205: return intValue(key, ErosionFactorOption);
    case 206: readThreadCount(); return true;
    case 208: return intValue(key, SecondOrderTimeFlag);
    case 209: return doubleValue(key, FixedMaxDepth);
    case 210: return intValue(key, i1);
    case 212: return intAtLeast(key, DiagnosticOption, 0);
    case 213:
      n = readFormat("%d %lf", &i1, &d1);
      require(key, counted(n, 2) && atLeast(i1, 0));
      return true;
    case 214:
      n = readFormat("%d %lf %lf %lf %lf", &F214Int1, &F214Real1, &F214Real2, &F214Real3, &F214Real4);
      require(key, counted(n, 5) && atLeast(F214Int1, 0));
      return true;
    case 215:
      require(key, counted(readFormat("%d %lf", &F215Int1, &F215Real1), 2) && atLeast(F215Int1, 0));
      return true;
    case 216:
      require(key, counted(readFormat("%d %lf", &F216Int1, &F216Real1), 2) && atLeast(F216Int1, 0));
      return true;
    case 217:
      require(key, counted(readFormat("%d %lf %lf", &F217Int1, &F217Real1, &F217Real2), 3) && atLeast(F217Int1, 0));
      return true;
    case 218: readBugtrap(); return true;
    case 219: return intValue(key, MaxFlush);

    // F 220 to 279.
    case 221: return intValue(key, ConvergeTransientFlag);
    case 222: return intValue(key, EdgeBedOption);
    case 223: return intValue(key, CoefficientCheck);
    case 224: return doubleValue(key, SurfaceUpdateResidual);
    case 225:
      require(key, counted(readFormat("%lf %lf", &GeoScale, &GeoOffset), 2));
      return true;
    case 226: return intValue(key, F226Int1);
    case 227: return intValue(key, SurfacePointMethod);
    case 229: return intValue(key, WettingFrontOption);
    case 230: return intValue(key, F230Int1);
    case 231: return intValue(key, CellCountSmoothFlag);
    case 232:
      require(key, counted(readFormat("%d %d %lf", &MaxSlopeClass, &F232Int2, &SlopeClassThreshold), 3));
      return true;
    case 233: return intValue(key, ColumnPressureOption);
    case 234: return intValue(key, F234Int1);
    case 235: readSpecialVariant(); return true;
    case 236:
      n = readFormat("%d %lf %lf %lf", &YieldBlockOption, &YieldBlockViscosity, &YieldCohesion, &YieldFriction);
      require(key, counted(n, 4));
      return true;
    case 237: readGroupDischarge(); return true;
    case 238: readNestedLevel(); return true;
    case 239:
      n = readFormat("%d %d", &SurfaceLineSweeps, &SurfacePointSweeps);
      require(key, counted(n, 2) && atLeast(SurfaceLineSweeps, 0) && atLeast(SurfacePointSweeps, 0));
      return true;
    case 241: return intAtLeast(key, NestedTopNoBoundary, 0);
    case 242: readBedCornerIterMax(); return true;
    case 244:
      n = readFormat("%lf %lf", &FlaggedCellRelax, &F244Real2);
      require(key, counted(n, 2) && within(FlaggedCellRelax, 0, 1) && within(F244Real2, 0, 1));
      return true;
    case 245:
      require(key, counted(readFormat("%d %d %d", &F235Int1, &F245Int2, &i1), 3));
      return true;
    case 246:
      n = readFormat("%d %d %d %lf", &DepthLimitMode, &CriticalDiagonalMode, &SupercriticalDepthMode, &LevelCorrLimit);
      if (!counted(n, 4)) refuse(1, "Error for F 246 in control, not correct number of parameters\n");
      return true;
    case 247:
      n = readFormat("%lf %lf", &ElasticModulus, &PoissonRatio);
      require(key, counted(n, 2) && within(PoissonRatio, 0, 0.5) && atLeast(ElasticModulus, 1e7) &&
                       atMost(ElasticModulus, 5e8));
      return true;
    case 248: return intValue(key, SlopeStabilityMethod);
    case 249: return intValue(key, F249Int1);
    case 250: return intAtLeast(key, SurfaceRefGroup2, 0);
    case 251: return intAtLeast(key, ShieldsCurveOption, 0);
    case 252: return doubleAtLeast(key, F252Real1, 0);
    case 253: return intAtLeast(key, BedCellExchangeFlag, 0);
    case 254: return doubleValue(key, SurfaceBlendWeight);
    case 255: return intAtLeast(key, BedChangeMethod, 0);
    case 256: readMaxBedConc(); return true;
    case 257: return intAtLeast(key, DebugDumpFlagGiven, 0);
    case 258: return intAtLeast(key, SkipPressureSolve, 0);
    case 259: return intAtLeast(key, F259Int1, 0);
    case 260: readF260(); return true;
    case 261: readNestCoupling(); return true;
    case 262:
      n = readFormat("%d %lf", &GroundwaterOption, &GroundwaterConductance);
      require(key, counted(n, 2) && atLeast(GroundwaterOption, 0) && atLeast(GroundwaterConductance, 0));
      return true;
    case 263: readGroupBoundaryType(); return true;
    case 264: return intValue(key, PorosityOption);
    case 265:
      require(key, readDouble(DxxFraction) && within(DxxFraction, 0.001, 0.999));
      return true;
    case 266:
      n = readFormat("%d %lf %lf", &SeepageFailureFlag, &SeepageFailureFactor, &SeepageResistance);
      require(key, counted(n, 3) && atLeast(SeepageFailureFlag, 0) && atLeast(SeepageFailureFactor, 0) && atLeast(SeepageResistance, 0));
      return true;
    case 267: return intAtLeast(key, i1, 0);
    case 268: return intAtLeast(key, PlotBlock, 0);
    case 269: readSerialSwitches(); return true;
    case 270: readSandSlide(); return true;
    case 271: return intAtLeast(key, BedChangeContinuity, 0);
    case 272: return intAtLeast(key, ProductionForm, 0);
    case 273: return intAtLeast(key, F273Int1, 0);
    case 274: return intAtLeast(key, BedAngleFileFlagGiven, 0);
    case 275:
      n = readFormat("%lf %lf", &KEpsC1, &KEpsC2);
      require(key, counted(n, 2) && atLeast(KEpsC1, 0) && atLeast(KEpsC2, 0));
      return true;
    case 276: return intAtLeast(key, F276Int1, 0);
    case 277: return intAtLeast(key, F277Int1, 0);
    case 278: return intAtLeast(key, FaceFactorVariant, 0);
    case 279: return intAtLeast(key, F279Int1, 0);

    // F 280 to 337.
    case 280: return intAtLeast(key, ZoneOutflowBalance, 0);
    case 281:
      n = readFormat("%d %lf", &F281Int1, &F281Real1);
      require(key, counted(n, 2) && atLeast(F281Int1, 0) && atLeast(F281Real1, 0));
      return true;
    case 282: return intAtLeast(key, F282Int1, 0);
    case 283: return intAtLeast(key, SupercriticalFaceDamping, 0);
    case 284: return intAtLeast(key, F284Int1, 0);
    case 285:
      require(key, counted(readFormat("%d %d", &i1, &i2), 2) && atLeast(i1, 0) && atLeast(i2, 0));
      return true;
    case 287: readOutflowMode(); return true;
    case 289: readYieldOptions(); return true;
    case 290:
      n = readFormat("%lf %lf", &F290Real1, &d1);
      require(key, counted(n, 2) && atLeast(F290Real1, 0) && atLeast(d1, 0));
      return true;
    case 291: readSteepBed(); return true;
    case 292:
      n = readFormat("%d %lf", &PseudoTimeOption, &PseudoTimeStep);
      require(key, counted(n, 2) && atLeast(PseudoTimeOption, 0) && atLeast(PseudoTimeStep, 1e-20));
      return true;
    case 293: readResidualFile(); return true;
    case 294: return intAtLeast(key, NoInspaceSteps, 0);
    case 295: return doubleAtLeast(key, BedRoughFactor, 0);
    case 296: return intAtLeast(key, F296Int1, 0);
    case 297:
      require(key, readInt(UnstrucFormat) && within(UnstrucFormat, 2, 4));
      return true;
    case 298:
      n = readFormat("%d %lf %lf", &FoamBoundaryMode, &FoamInletLevel, &FoamOutletLevel);
      require(key, counted(n, 3) && atLeast(FoamBoundaryMode, 0) && atMost(FoamInletLevel, 2e20) && atMost(FoamOutletLevel, 2e20));
      FoamCaseGiven = 1;
      return true;
    case 299: return intAtLeast(key, CollapseThinCells, 0);
    case 301: return doubleAtLeast(key, DivergenceLimit, 0);
    case 303: return intAtLeast(key, i1, 0);
    case 304: return intAtLeast(key, BedFluxLimit, 0);
    case 305: return intAtLeast(key, WallLawsOutblockedOnly, 0);
    case 306: return intAtLeast(key, SkipFracres, 0);
    case 308: readBlockMode(); return true;
    case 309: return intAtLeast(key, InterresOption, 0);
    case 310: return intAtLeast(key, ThicknessCheckOption, 0);
    case 311: return intAtLeast(key, Layer2DFlag, 0);
    case 312: return intAtLeast(key, F312Int1, 0);
    case 313: return intAtLeast(key, MpiLevelExchangeGiven, 0);
    case 314:
      n = readFormat("%d %d", &AutoFirstLineGroup, &AutoLastLineGroup);
      require(key, counted(n, 2) && within(AutoFirstLineGroup, 0, 1) && within(AutoLastLineGroup, 0, 1));
      return true;
    case 315: return intAtLeast(key, ShrinkIRangeFlag, 0);
    case 316: return intAtLeast(key, BlockCouplingMode, 0);
    case 317: return processEntry(key, PresRefJ);
    case 318: return processEntry(key, jPresMPI);
    case 319: return intAtLeast(key, MpiSideExchangeFlag, 0);
    case 320: return intAtLeast(key, InflowCopyOption, 0);
    case 321: return intAtLeast(key, i1, 0);
    case 322:
      n = readFormat("%d %d", &ConveyanceStorageFlag, &ConveyanceAdvectionFlag);
      require(key, counted(n, 2) && atLeast(ConveyanceStorageFlag, 0) && atLeast(ConveyanceAdvectionFlag, 0));
      return true;
    case 323: return intAtLeast(key, ModularSurfaceUpdate, 0);
    case 324: return intAtLeast(key, F324Int1, 0);
    case 325: return intAtLeast(key, F325Int1, 0);
    case 326:
      n = readFormat("%d %lf", &IterMaxBlock, &GroundwaterBlockTimeStep);
      require(key, counted(n, 2) && atLeast(IterMaxBlock, 0) && atLeast(GroundwaterBlockTimeStep, 0));
      return true;
    case 327: return intAtLeast(key, InvApAverageFlag, 0);
    case 328: return intAtLeast(key, ModularSolverFlag, 0);
    case 329: readWriteFileFlags(); return true;
    case 330: readSlideResistance(); return true;
    case 337: readBlockGroupDischarge(); return true;
    default:
      return false;
  }
}

}  // namespace quelm::control
