// F data sets 1 to 159: their defaults, the dispatch by number and the
// handlers of F 1 to 49.
#include <cctype>
#include <cmath>
#include <cstring>

#include "common/log.h"
#include "control/control.h"
#include "control/fsets_1_159.h"
#include "control/handlers.h"
#include "control/reader.h"
#include "model/params.h"
#include "control/values.h"

namespace quelm::control {

void setDefaultsF1to159() {
  // F 1 to 49
  DebugLetter = 'N';
  for (char& c : RunChoice) c = ' ';
  F3Real1 = 0;
  F4Real1 = 0.5;
  SedIterations = 50;
  F4Real3 = 0.01;
  SlopeCorrAngle = 1.0;
  BedConcCoef = 0.015;
  BedConcExpShear = 1.5;
  BedConcExpGrain = 0.3;
  for (char& c : RunOptions) c = ' ';
  SinkCellFix = 0;
  F7OptionPG = 0;
  F8Real1 = 0.1;
  F9Real1 = 1.0;
  SedimentFormula = 'R';
  SedDensity = 2.65;
  ShieldsCritical = -0.047;
  F12Real1 = 1.0;
  F13Real1 = 0;
  ArtViscosity = 0;
  WallLawType = 0;
  RoughnessGiven = -2.0;
  TimeStepGiven = 1e-20;
  ConcBuoyancyFactor = 0;
  F19Real1 = 0;
  NoRunRepetitions = 1;
  RhieChowRelaxGiven = 1.0;
  F23Real1 = F23Real2 = 0;
  TurbulenceModel = 0;
  F25Real1 = 0.35;
  F25Real2 = 2.0;
  F25Real3 = 0.5;
  F25Real4 = 0.8;
  F25Int5 = 5;
  SolidFraction = 0.5;
  F27Int1 = 0;
  F28Int1 = F28Int2 = F28Int3 = 0;
  F28Real4 = 0;
  for (int& f : BedConcFlags) f = 0;
  F31Real1 = F31Real2 = 0;
  F32Real1 = 0;
  InnerIterMax = 1;
  ArtEddyVisc = 0;
  F35Real1 = 0;
  FreeSurfaceOption = 0;
  FlagTSC = 0;
  ResPrintFactor = 1e12;
  F39Real1 = 0;
  BuoyancyFactor = 0;
  FixedBedDepth = 0;
  FixedBedLevel = 0;
  FixedBedChoice = 0;
  GeoExactDistance = 0.05;
  GeoSearchRadius = 1e10;
  OutputOptionGiven = 0;

  // F 50 to 109
  NoComponents = 0;
  CoriolisParameter = 0;
  CoriolisFlag = 0;
  for (double& w : Wind) w = 0;
  PrintInterval = 100;
  F53Int2 = F53Int3 = 0;
  TimeoInterval = 1;
  TransientConvergence = 0.002;
  SandSlideOption = 0;
  SandSlideSlope = 1.0;
  F58Int1 = F58Int2 = F58Int3 = 0;
  SurfacePointMethod = 1;
  F58Real5 = F58Real6 = F58Real7 = F58Real8 = F58Real9 = F58Real10 = 0;
  RefLevelOption = 0;
  F60Int2 = 0;
  TimeWeight = 0;
  TransientComponentsFlag = 0;
  ConcSecondOrderFlag = 0;
  GridAlgorithm = 0;
  ColumnWalkUp = 1;
  MaxCeller = 50000;
  MaxFlater = 80000;
  MaxPoints = 50000;
  MaxNestBoundSurf = 10000;
  MaxConnSurfaces = 1000;
  ParentBlendWeight = 0;
  TemperatureFlag = 0;
  Hydrostatic = 0;
  DensitySourceMethod = F69Int2 = F69Int3 = WContinuityOption = F69Int5 = F69Int6 = TempInitMethod = 0;
  WallSublayerOption = 0;
  TurbDensFlag = 0;
  MinGamma = 0.001;
  WindDragFormula = 0;
  TransientAfterRelaxFlag = 0;
  RefTemperature = 0;
  TempDensityFlag = 0;
  DiffFactorHoriz = 1.0;
  DiffFactorVert = 1.0;
  DampingSplit = 0;
  ConstViscHoriz = 1.0;
  ConstViscVert = 1.0;
  SlopeFluxOption = 0;
  SlopeFluxCoef = 0.6;
  NoBedWQArrays = 0;
  F80Real2 = 0;
  MaxTimeSteps = 200;
  DampExpVisc = -0.5;
  DampCoefVisc = 10;
  DampExpDiff = -1.5;
  DampCoefDiff = 3.33;
  BedLoadCoef = 0.053;
  BedLoadExpShear = 2.1;
  BedLoadExpGrain = 0.3;
  BedLoadExpDiam = 1.5;
  BedLoadOption = 0;
  IgnoreContinuityError = 0;
  MinWaterDepth = 0.001;
  CellCountExponent = 0.6;
  MaxGamma = 1000;
  MaxCornerFraction = 0.5;
  RoughnessOption = 0;
  iPresGiven = jPresGiven = 0;
  RoughnessLayerOption = 0;
  F93Real1 = 1.0;
  SupercriticalFlag = 0;
  DryDepthGiven = -0.001;
  OneCellDepthGiven = 0.01;
  RoughnessLayerFactor = 0.5;
  RoughnessDragCoef = 0.2;
  FixedCellFlag = 0;
  BlockCorrectionMode = 0;
  GridUpdateInterval = 1;
  for (int& n : F101Intervals) n = 0;
  WetDryEdgeMode = 0;
  BedFormOption = 0;
  IsolatedCellDamping = 0;
  SurfaceMethodInterval = 10;
  ActiveLayerThickness = -1.0;
  SlopeCotNeg = 1.23;
  SlopeCotPos = 0.78;
  MinSlopeFactor = 0.2;

  // F 110 to 159: setDefaultsF160to337 (from the value table).
}

namespace fsets {

void refuseF(int key) {
  if (key >= 134) refuse(1, "Error for F %d in control\n", key);
  refuse(1, "Error for F %d in control", key);
}

namespace {

// F 2: the task script. Characters are stored from position 0 on; the first
// character that is not printable (normally the line end) is stored and
// ends the read.
void readRunChoice() {
  for (char& c : RunChoice) c = ' ';
  for (int pos = 0; pos < 20; ++pos) {
    char c;
    if (!readCharRaw(c)) break;
    RunChoice[pos] = c;
    if (!std::isprint(static_cast<unsigned char>(c))) break;
  }
  for (int pos = 0; pos < TaskPositions; ++pos) {
    const char c = RunChoice[pos];
    if (std::isupper(static_cast<unsigned char>(c)) && std::strchr(TaskLetters, c) == nullptr) {
      noteAllowed("the task letters %s; digits and blanks are skipped", TaskLetters);
      refuse(1, "Error for F 2 in control: task letter %c does not exist\n", c);
    }
  }
  // A lower-case letter runs nothing: "F 2 uwm" would end as a finished run
  // that computed nothing. Among the letters (the first word) it is refused;
  // lower-case text behind them stays a comment.
  int pos = 0;
  while (pos < TaskPositions && RunChoice[pos] == ' ') ++pos;
  for (; pos < TaskPositions && std::isgraph(static_cast<unsigned char>(RunChoice[pos])); ++pos) {
    const char c = RunChoice[pos];
    if (std::islower(static_cast<unsigned char>(c))) {
      noteAllowed("the task letters %s, in capitals; text behind them after a blank is a comment", TaskLetters);
      refuse(1, "Error for F 2 in control: task letters are capitals, '%c' is not one\n", c);
    }
  }
}

// F 7: the option letters, stored at positions 1..8 as F 2 stores its
// letters. F and S are refused: they mean the letters ran into the values
// of a following data set.
void readRunOptions() {
  for (int pos = 1; pos <= 8; ++pos) RunOptions[pos] = ' ';
  for (int pos = 1; pos <= 8; ++pos) {
    char c;
    if (!readCharRaw(c)) return;
    RunOptions[pos] = c;
    switch (c) {
      case 'B': SlopeCorrectionOption = 1; break;
      case 'E': SinkCellFix = 1; break;
      case 'P': F7OptionPG = 1; break;
      case 'G': F7OptionPG = 2; break;
      case 'F':
      case 'S':
        noteAllowed("option letters other than F and S, ending with the line");
        refuse(-1,
               "Error for F 7 data set in control file\n"
               "Use 10 spaces after the letters on the F 7 data set\n");
      default: break;
    }
    if (!std::isprint(static_cast<unsigned char>(c))) return;
  }
}

bool isSedimentFormula(char c) {
  return holds(c != '\0' && std::strchr("REMYSAI", c) != nullptr, "one of the letters R, E, M, Y, S, A, I");
}

}  // namespace

// F 1 to 49 count no values, except F 33 and the optional second value of
// F 47: a value that cannot be read leaves its parameter as it was, and the
// checks test what the parameter holds.
bool handleF1to49(int key) {
  switch (key) {
    case 1:
      readCharSkipWs(DebugLetter);
      return true;
    case 2:
      readRunChoice();
      return true;
    case 3:
      readDouble(F3Real1);
      return true;
    case 4:
      readFormat("%lf %d %lf", &F4Real1, &SedIterations, &F4Real3);
      return true;
    case 5:
      readDouble(SlopeCorrAngle);
      return true;
    case 6:
      readFormat("%lf %lf %lf", &BedConcCoef, &BedConcExpShear, &BedConcExpGrain);
      return true;
    case 7:
      readRunOptions();
      return true;
    case 8:
      readDouble(F8Real1);
      requireF(8, within(F8Real1, 0, 1));
      return true;
    case 9:
      readDouble(F9Real1);
      requireF(9, within(F9Real1, 0.1, 10));
      return true;
    case 10:
      readCharSkipWs(SedimentFormula);
      requireF(10, isSedimentFormula(SedimentFormula));
      return true;
    case 11:
      readFormat("%lf %lf", &SedDensity, &ShieldsCritical);
      requireF(11, atMost(ShieldsCritical, 1) && within(SedDensity, 1, 10));
      return true;
    case 12:
      readDouble(F12Real1);
      requireF(12, holds(F12Real1 > 0 && F12Real1 <= 5, "above 0, at most 5"));
      return true;
    case 13:
      readDouble(F13Real1);
      requireF(13, within(F13Real1, 0, 5));
      return true;
    case 14:
      readDouble(ArtViscosity);
      requireF(14, within(ArtViscosity, 0, 5e10));
      return true;
    case 15:
      readInt(WallLawType);
      requireF(15, within(WallLawType, 0, 20));
      return true;
    case 16:
      readDouble(RoughnessGiven);
      requireF(16, within(RoughnessGiven, -3, 10));
      InflowRoughness = RoughnessGiven;
      return true;
    case 17:
      readDouble(TimeStepGiven);
      requireF(17, atLeast(TimeStepGiven, 1e-10));
      return true;
    case 18:
      readDouble(ConcBuoyancyFactor);
      requireF(18, within(ConcBuoyancyFactor, 1e-4, 100));
      return true;
    case 19:
      readDouble(F19Real1);
      requireF(19, within(F19Real1, 0, 10));
      return true;
    case 20:
      readInt(NoRunRepetitions);
      requireF(20, atLeast(NoRunRepetitions, 1));
      return true;
    case 21:
      readDouble(RhieChowRelaxGiven);
      requireF(21, within(RhieChowRelaxGiven, -1, 20));
      return true;
    case 22:
      readFormat("%lf %lf", &F25Real1, &F25Real2);
      requireF(22, within(F25Real1, 0.001, 1) && within(F25Real2, -1, 10));
      return true;
    case 23:
      readFormat("%lf %lf", &F23Real1, &F23Real2);
      requireF(23, within(F23Real1, 0, 1) && atLeast(F23Real2, 0));
      return true;
    case 24:
      readInt(TurbulenceModel);
      requireF(24, within(TurbulenceModel, 0, 20));
      return true;
    case 25:
      readFormat("%lf %lf %lf %lf %d", &F25Real1, &F25Real2, &F25Real3, &F25Real4, &F25Int5);
      requireF(25, within(F25Real1, 0.001, 1) && within(F25Real3, 0.001, 1) && within(F25Real4, 0.001, 1) &&
                       within(F25Int5, 0, 7) && within(F25Real2, -1, 10));
      return true;
    case 26:
      readDouble(SolidFraction);
      requireF(26, within(SolidFraction, 0, 15));
      return true;
    case 27:
      readInt(F27Int1);
      requireF(27, within(F27Int1, 0, 10));
      logWrite("Using SOU scheme for sediment calculations\n");
      return true;
    case 28:
      readFormat("%d %d %d %lf", &F28Int1, &F28Int2, &F28Int3, &F28Real4);
      requireF(28, within(F28Int1, 0, 1) && atLeast(F28Int2, 0) && atLeast(F28Int3, 0) && within(F28Real4, 0, 100));
      return true;
    case 30:
      // Each flag is tested as soon as it is read.
      for (int& flag : BedConcFlags) {
        readFormat("%d ", &flag);
        requireF(30, within(flag, 0, 6));
      }
      return true;
    case 31:
      readFormat("%lf %lf ", &F31Real1, &F31Real2);
      requireF(31, within(F31Real1, 0, 10) && within(F31Real2, 0, 10));
      return true;
    case 32:
      readFormat("%lf ", &F32Real1);
      requireF(32, within(F32Real1, 0, 1000));
      return true;
    case 33: {
      int n = readFormat("%lf %d", &TimeStepGiven, &InnerIterMax);
      requireF(33, atLeast(TimeStepGiven, 1e-20) && atLeast(InnerIterMax, 0));
      if (!counted(n, 2)) refuse(1, "Two numbers are required on F 33 data set\n");
      return true;
    }
    case 34:
      readDouble(ArtEddyVisc);
      requireF(34, atLeast(ArtEddyVisc, 0));
      return true;
    case 35:
      readDouble(F35Real1);
      requireF(35, within(F35Real1, 0, 1));
      return true;
    case 36:
      readInt(FreeSurfaceOption);
      requireF(36, within(FreeSurfaceOption, 0, 200));
      if (surfaceMethodOf(FreeSurfaceOption).setsGravity) GravityOption = 1;
      if (surfaceMethodOf(FreeSurfaceOption).method == SurfaceMethod::BlockPiezometric) F157Int1 = 30;
      return true;
    case 37:
      readInt(FlagTSC);
      requireF(37, within(FlagTSC, 0, 3));
      return true;
    case 38:
      readDouble(ResPrintFactor);
      requireF(38, atLeast(ResPrintFactor, 0));
      return true;
    case 39:
      readDouble(F39Real1);
      requireF(39, atLeast(F39Real1, 0));
      return true;
    case 40:
      readDouble(BuoyancyFactor);
      requireF(40, within(BuoyancyFactor, 0, 10));
      return true;
    case 41:
      readDouble(FixedBedDepth);
      requireF(41, within(FixedBedDepth, 0, 1e4));
      FixedBedChoice = 41;
      return true;
    case 42:
      readDouble(FixedBedLevel);
      requireF(42, within(FixedBedLevel, -1e4, 1e4));
      FixedBedChoice = 42;
      return true;
    case 47:
      readDouble(GeoExactDistance);
      requireF(47, atLeast(GeoExactDistance, 0));
      readDouble(GeoSearchRadius);  // optional
      return true;
    case 48:
      readInt(OutputOptionGiven);
      requireF(48, within(OutputOptionGiven, 0, 100));
      return true;
    default:
      return false;
  }
}

}  // namespace fsets

bool handleF1to159(int key) {
  if (key >= 1 && key <= 49) return fsets::handleF1to49(key);
  if (key >= 50 && key <= 109) return fsets::handleF50to109(key);
  if (key >= 110 && key <= 159) return fsets::handleF110to159(key);
  return false;
}

}  // namespace quelm::control
