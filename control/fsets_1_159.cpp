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
#include "control/table_checks.h"
#include "control/value_table_rows.h"
#include "model/params.h"
#include "control/values.h"

namespace quelm::control {

void setDefaultsF1to159() {
  // F 1 to 109: the table's defaults, then what it cannot say: the letter
  // positions of F 2 and F 7 and the values that data sets set besides
  // their own.
  setGroupDefaults(kValueGroupF1);
  for (char& c : RunChoice) c = ' ';
  for (char& c : RunOptions) c = ' ';
  SinkCellFix = 0;
  F7OptionPG = 0;
  FixedBedChoice = 0;
  CoriolisFlag = 0;
  ColumnWalkUp = 1;
  TempDensityFlag = 0;
  SupercriticalFlag = 0;
  F101Intervals[0] = 0;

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

// F 12: the range's lower end is itself refused.
bool f12Fits() {
  const double lo = lowestOf('F', 12, 1), hi = highestOf('F', 12, 1);
  return holds(F12Real1 > lo && F12Real1 <= hi, "above %g, at most %g", lo, hi);
}

}  // namespace

// F 1 to 49 count no values, except F 33 and the optional second value of
// F 47: a value that cannot be read leaves its parameter as it was, and the
// checks test what the parameter holds. The ranges are the value table's
// (control/value_table_f1.cpp).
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
      requireF(8, fitsRecord('F', 8, 1, F8Real1));
      return true;
    case 9:
      readDouble(F9Real1);
      requireF(9, fitsRecord('F', 9, 1, F9Real1));
      return true;
    case 10:
      readCharSkipWs(SedimentFormula);
      requireF(10, isSedimentFormula(SedimentFormula));
      return true;
    case 11:
      readFormat("%lf %lf", &SedDensity, &ShieldsCritical);
      requireF(11, fitsRecord('F', 11, 2, ShieldsCritical) && fitsRecord('F', 11, 1, SedDensity));
      return true;
    case 12:
      readDouble(F12Real1);
      requireF(12, f12Fits());
      return true;
    case 13:
      readDouble(F13Real1);
      requireF(13, fitsRecord('F', 13, 1, F13Real1));
      return true;
    case 14:
      readDouble(ArtViscosity);
      requireF(14, fitsRecord('F', 14, 1, ArtViscosity));
      return true;
    case 15:
      readInt(WallLawType);
      requireF(15, fitsRecord('F', 15, 1, WallLawType));
      return true;
    case 16:
      readDouble(RoughnessGiven);
      requireF(16, fitsRecord('F', 16, 1, RoughnessGiven));
      InflowRoughness = RoughnessGiven;
      return true;
    case 17:
      readDouble(TimeStepGiven);
      requireF(17, fitsRecord('F', 17, 1, TimeStepGiven));
      return true;
    case 18:
      readDouble(ConcBuoyancyFactor);
      requireF(18, fitsRecord('F', 18, 1, ConcBuoyancyFactor));
      return true;
    case 19:
      readDouble(F19Real1);
      requireF(19, fitsRecord('F', 19, 1, F19Real1));
      return true;
    case 20:
      readInt(NoRunRepetitions);
      requireF(20, fitsRecord('F', 20, 1, NoRunRepetitions));
      return true;
    case 21:
      readDouble(RhieChowRelaxGiven);
      requireF(21, fitsRecord('F', 21, 1, RhieChowRelaxGiven));
      return true;
    case 22:
      readFormat("%lf %lf", &F25Real1, &F25Real2);
      requireF(22, fitsRecord('F', 22, 1, F25Real1) && fitsRecord('F', 22, 2, F25Real2));
      return true;
    case 23:
      readFormat("%lf %lf", &F23Real1, &F23Real2);
      requireF(23, fitsRecord('F', 23, 1, F23Real1) && fitsRecord('F', 23, 2, F23Real2));
      return true;
    case 24:
      readInt(TurbulenceModel);
      requireF(24, fitsRecord('F', 24, 1, TurbulenceModel));
      return true;
    case 25:
      readFormat("%lf %lf %lf %lf %d", &F25Real1, &F25Real2, &F25Real3, &F25Real4, &F25Int5);
      requireF(25, fitsRecord('F', 25, 1, F25Real1) && fitsRecord('F', 25, 3, F25Real3) && fitsRecord('F', 25, 4, F25Real4) &&
                       fitsRecord('F', 25, 5, F25Int5) && fitsRecord('F', 25, 2, F25Real2));
      return true;
    case 26:
      readDouble(SolidFraction);
      requireF(26, fitsRecord('F', 26, 1, SolidFraction));
      return true;
    case 27:
      readInt(F27Int1);
      requireF(27, fitsRecord('F', 27, 1, F27Int1));
      logWrite("Using SOU scheme for sediment calculations\n");
      return true;
    case 28:
      readFormat("%d %d %d %lf", &F28Int1, &F28Int2, &F28Int3, &F28Real4);
      requireF(28, fitsRecord('F', 28, 1, F28Int1) && fitsRecord('F', 28, 2, F28Int2) && fitsRecord('F', 28, 3, F28Int3) &&
                       fitsRecord('F', 28, 4, F28Real4));
      return true;
    case 30:
      // Each flag is tested as soon as it is read.
      for (int e = 0; e < 6; ++e) {
        readFormat("%d ", &BedConcFlags[e]);
        requireF(30, fitsRecord('F', 30, e + 1, BedConcFlags[e]));
      }
      return true;
    case 31:
      readFormat("%lf %lf ", &F31Real1, &F31Real2);
      requireF(31, fitsRecord('F', 31, 1, F31Real1) && fitsRecord('F', 31, 2, F31Real2));
      return true;
    case 32:
      readFormat("%lf ", &F32Real1);
      requireF(32, fitsRecord('F', 32, 1, F32Real1));
      return true;
    case 33: {
      int n = readFormat("%lf %d", &TimeStepGiven, &InnerIterMax);
      requireF(33, fitsRecord('F', 33, 1, TimeStepGiven) && fitsRecord('F', 33, 2, InnerIterMax));
      if (!counted(n, 2)) refuse(1, "Two numbers are required on F 33 data set\n");
      return true;
    }
    case 34:
      readDouble(ArtEddyVisc);
      requireF(34, fitsRecord('F', 34, 1, ArtEddyVisc));
      return true;
    case 35:
      readDouble(F35Real1);
      requireF(35, fitsRecord('F', 35, 1, F35Real1));
      return true;
    case 36:
      readInt(FreeSurfaceOption);
      requireF(36, fitsRecord('F', 36, 1, FreeSurfaceOption));
      if (surfaceMethodOf(FreeSurfaceOption).setsGravity) GravityOption = 1;
      if (surfaceMethodOf(FreeSurfaceOption).method == SurfaceMethod::BlockPiezometric) F157Int1 = 30;
      return true;
    case 37:
      readInt(FlagTSC);
      requireF(37, fitsRecord('F', 37, 1, FlagTSC));
      return true;
    case 38:
      readDouble(ResPrintFactor);
      requireF(38, fitsRecord('F', 38, 1, ResPrintFactor));
      return true;
    case 39:
      readDouble(F39Real1);
      requireF(39, fitsRecord('F', 39, 1, F39Real1));
      return true;
    case 40:
      readDouble(BuoyancyFactor);
      requireF(40, fitsRecord('F', 40, 1, BuoyancyFactor));
      return true;
    case 41:
      readDouble(FixedBedDepth);
      requireF(41, fitsRecord('F', 41, 1, FixedBedDepth));
      FixedBedChoice = 41;
      return true;
    case 42:
      readDouble(FixedBedLevel);
      requireF(42, fitsRecord('F', 42, 1, FixedBedLevel));
      FixedBedChoice = 42;
      return true;
    case 47:
      readDouble(GeoExactDistance);
      requireF(47, fitsRecord('F', 47, 1, GeoExactDistance));
      readDouble(GeoSearchRadius);  // optional
      return true;
    case 48:
      readInt(OutputOptionGiven);
      requireF(48, fitsRecord('F', 48, 1, OutputOptionGiven));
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
