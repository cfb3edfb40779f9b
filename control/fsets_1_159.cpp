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
#include "model/option_codes.h"
#include "model/params.h"
#include "control/values.h"

namespace quelm::control {

// Sets the state that the handlers below start from, so it has to run before any F data set is
// read: where a value is missing and not counted, the parameter keeps what it got here. The
// table's defaults come first and the direct assignments after them, so that an assignment wins
// where both touch the same field.
void setDefaultsF1to159() {
  // F 1 to 109: the table's defaults, then what it cannot say: the letter
  // positions of F 2 and F 7 and the values that data sets set besides
  // their own.
  setGroupDefaults(kValueGroupF1);
  // Both letter arrays are blanked over their whole length, including position 0 of RunOptions,
  // which the reader of F 7 leaves alone.
  for (char& c : FSets.RunChoice) c = ' ';
  for (char& c : FSets.RunOptions) c = ' ';
  // SinkCellFix is raised by the letter E of F 7 and F7OptionPG by its letters P and G; 0 stands
  // for a run without those letters.
  FSets.SinkCellFix = 0;
  FSets.F7OptionPG = 0;
  // Holds the number of the data set that fixed the bed, 41 or 42. 0 means that neither has been
  // read.
  FSets.FixedBedChoice = 0;
  // Raised to 1 by F 51 and by F 80, once their values have passed the range test.
  FSets.CoriolisFlag = 0;
  // Starts at 1 and is cleared by F 64 for the grid algorithms that stopsColumnWalkUp lists.
  FSets.ColumnWalkUp = 1;
  // This flag and the next record that a data set was given at all: F 75 raises this one, F 93 the
  // other.
  FSets.TempDensityFlag = 0;
  FSets.SupercriticalFlag = 0;
  // Element 0 is derived, not read. After an F 101 it is at least 1, so 0 tells that no F 101 has
  // been handled.
  FSets.F101Intervals[0] = 0;

  // F 110 to 159: setDefaultsF160to337 (from the value table).
}

namespace fsets {

void refuseF(int key) {
  // refuse does not come back, so the second call is reached for keys below 134 alone and one
  // message is printed. Key 15 gives "Error for F 15 in control" without a line end, key 140 the
  // same text with one.
  if (key >= 134) refuse(1, "Error for F %d in control\n", key);
  refuse(1, "Error for F %d in control", key);
}

namespace {

// F 2: the task script. Characters are stored from position 0 on; the first
// character that is not printable (normally the line end) is stored and
// ends the read.
void readRunChoice() {
  // Blanked again for each F 2, so that a shorter second script does not keep the tail of an
  // earlier one.
  for (char& c : FSets.RunChoice) c = ' ';
  // At most 20 characters are taken. On a longer line the rest stays in the input for whatever
  // reads next.
  for (int pos = 0; pos < 20; ++pos) {
    char c;
    if (!readCharRaw(c)) break;
    FSets.RunChoice[pos] = c;
    // Tested after storing, so the line end itself lands in the array. The cast is needed because
    // isprint is undefined for negative char values.
    if (!std::isprint(static_cast<unsigned char>(c))) break;
  }
  // Capitals are tested at all TaskPositions places, also behind a blank, while the loop for
  // lower-case letters further down stops at the end of the first word.
  for (int pos = 0; pos < TaskPositions; ++pos) {
    const char c = FSets.RunChoice[pos];
    // isupper comes first and also keeps a null character away from strchr, which would find it as
    // the terminator of TaskLetters.
    if (std::isupper(static_cast<unsigned char>(c)) && std::strchr(TaskLetters, c) == nullptr) {
      // The allowed values have to be noted before refuse, since nothing after that call runs.
      noteAllowed("the task letters %s; digits and blanks are skipped", TaskLetters);
      refuse(1, "Error for F 2 in control: task letter %c does not exist\n", c);
    }
  }
  // A lower-case letter runs nothing: "F 2 uwm" would end as a finished run
  // that computed nothing. Among the letters (the first word) it is refused;
  // lower-case text behind them stays a comment.
  int pos = 0;
  while (pos < TaskPositions && FSets.RunChoice[pos] == ' ') ++pos;
  // isgraph is false for a blank and for the line end, so the scan covers one word. With " AB
  // note" pos starts at 1, tests A and B and stops at the blank in position 3, leaving "note"
  // alone; with "ABn" the n is refused.
  for (; pos < TaskPositions && std::isgraph(static_cast<unsigned char>(FSets.RunChoice[pos])); ++pos) {
    const char c = FSets.RunChoice[pos];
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
  // A repeated F 7 replaces the letters, but the switches that earlier letters set keep their
  // values.
  for (int pos = 1; pos <= 8; ++pos) FSets.RunOptions[pos] = ' ';
  // Blanks are printable, so they fill positions and do not end the read. This is why the refusal
  // advises 10 spaces: they use up the eight positions before the next data set's letter can be
  // reached.
  for (int pos = 1; pos <= 8; ++pos) {
    char c;
    if (!readCharRaw(c)) return;
    FSets.RunOptions[pos] = c;
    // P and G write the same field, so the later one counts: "PG" ends with 2, "GP" with 1.
    // Letters without a case are stored and switch nothing here.
    switch (c) {
      case 'B': FSets.SlopeCorrectionOption = 1; break;
      case 'E': FSets.SinkCellFix = 1; break;
      case 'P': FSets.F7OptionPG = 1; break;
      case 'G': FSets.F7OptionPG = 2; break;
      case 'F':
      case 'S':
        noteAllowed("option letters other than F and S, ending with the line");
        // Ends with -1, where the other refusals in these handlers use 1.
        refuse(-1,
               "Error for F 7 data set in control file\n"
               "Use 10 spaces after the letters on the F 7 data set\n");
      default: break;
    }
    if (!std::isprint(static_cast<unsigned char>(c))) return;
  }
}

bool isSedimentFormula(char c) {
  // strchr also matches the terminating null of its string, so without the first test a null
  // character would pass as a formula letter. The comparison is case-sensitive: 'r' is refused.
  return holds(c != '\0' && std::strchr("REMYSAI", c) != nullptr, "one of the letters R, E, M, Y, S, A, I");
}

// F 12: the range's lower end is itself refused.
bool f12Fits() {
  // Both bounds come from the value table, so the test and the text of the refusal stay in step
  // when the table changes.
  const double lo = lowestOf('F', 12, 1), hi = highestOf('F', 12, 1);
  return holds(FSets.F12Real1 > lo && FSets.F12Real1 <= hi, "above %g, at most %g", lo, hi);
}

}  // namespace

// F 1 to 49 count no values, except F 33 and the optional second value of
// F 47: a value that cannot be read leaves its parameter as it was, and the
// checks test what the parameter holds. The ranges are the value table's
// (control/value_table_f1.cpp).
bool handleF1to49(int key) {
  // The result says whether the number is known here, not whether the values were good: a bad
  // value ends in refuseF, which does not return. 29, 43 to 46 and 49 have no case and give false.
  switch (key) {
    case 1:
      readCharSkipWs(FSets.DebugLetter);
      return true;
    case 2:
      readRunChoice();
      return true;
    case 3:
      // F 3 to F 6 store what they read without a range test.
      readDouble(FSets.F3Real1);
      return true;
    case 4:
      readFormat("%lf %d %lf", &FSets.F4Real1, &FSets.SedIterations, &FSets.F4Real3);
      return true;
    case 5:
      readDouble(FSets.SlopeCorrAngle);
      return true;
    case 6:
      readFormat("%lf %lf %lf", &FSets.BedConcCoef, &FSets.BedConcExpShear, &FSets.BedConcExpGrain);
      return true;
    case 7:
      readRunOptions();
      return true;
    case 8:
      readDouble(FSets.F8Real1);
      requireF(8, fitsRecord('F', 8, 1, FSets.F8Real1));
      return true;
    case 9:
      readDouble(FSets.F9Real1);
      requireF(9, fitsRecord('F', 9, 1, FSets.F9Real1));
      return true;
    case 10:
      readCharSkipWs(FSets.SedimentFormula);
      requireF(10, isSedimentFormula(FSets.SedimentFormula));
      return true;
    case 11:
      readFormat("%lf %lf", &FSets.SedDensity, &FSets.ShieldsCritical);
      // The second value is tested first. With both out of range the chain stops at
      // ShieldsCritical, and SedDensity is not looked at.
      requireF(11, fitsRecord('F', 11, 2, FSets.ShieldsCritical) && fitsRecord('F', 11, 1, FSets.SedDensity));
      return true;
    case 12:
      readDouble(FSets.F12Real1);
      requireF(12, f12Fits());
      return true;
    case 13:
      readDouble(FSets.F13Real1);
      requireF(13, fitsRecord('F', 13, 1, FSets.F13Real1));
      return true;
    case 14:
      readDouble(FSets.ArtViscosity);
      requireF(14, fitsRecord('F', 14, 1, FSets.ArtViscosity));
      return true;
    case 15:
      readInt(FSets.WallLawType);
      requireF(15, fitsRecord('F', 15, 1, FSets.WallLawType));
      // A code can lie inside the table's range and still have no wall law, hence this second
      // test. The codes in the note are plain text, so a change to hasWallLaw has to be repeated
      // there.
      if (!hasWallLaw(FSets.WallLawType)) {
        noteAllowed("0, 5, 8, 9, 11 or 19: the codes that have a wall law; %d would leave the walls without friction",
                    FSets.WallLawType);
        refuseF(15);
      }
      return true;
    case 16:
      readDouble(FSets.RoughnessGiven);
      requireF(16, fitsRecord('F', 16, 1, FSets.RoughnessGiven));
      // F 16 sets two parameters. The copy is made after the test, so both hold the same accepted
      // value.
      FSets.InflowRoughness = FSets.RoughnessGiven;
      return true;
    case 17:
      // F 33 writes the same time step; whichever of the two is read last decides.
      readDouble(FSets.TimeStepGiven);
      requireF(17, fitsRecord('F', 17, 1, FSets.TimeStepGiven));
      return true;
    case 18:
      readDouble(FSets.ConcBuoyancyFactor);
      requireF(18, fitsRecord('F', 18, 1, FSets.ConcBuoyancyFactor));
      return true;
    case 19:
      readDouble(FSets.F19Real1);
      requireF(19, fitsRecord('F', 19, 1, FSets.F19Real1));
      return true;
    case 20:
      readInt(FSets.NoRunRepetitions);
      requireF(20, fitsRecord('F', 20, 1, FSets.NoRunRepetitions));
      return true;
    case 21:
      readDouble(FSets.RhieChowRelaxGiven);
      requireF(21, fitsRecord('F', 21, 1, FSets.RhieChowRelaxGiven));
      return true;
    case 22:
      // These are the first two parameters of F 25, tested here against the ranges of F 22. A
      // later F 25 overwrites them, and F 22 leaves the other three of F 25 untouched.
      readFormat("%lf %lf", &FSets.F25Real1, &FSets.F25Real2);
      requireF(22, fitsRecord('F', 22, 1, FSets.F25Real1) && fitsRecord('F', 22, 2, FSets.F25Real2));
      return true;
    case 23:
      readFormat("%lf %lf", &FSets.F23Real1, &FSets.F23Real2);
      requireF(23, fitsRecord('F', 23, 1, FSets.F23Real1) && fitsRecord('F', 23, 2, FSets.F23Real2));
      return true;
    case 24:
      readInt(FSets.TurbulenceModel);
      requireF(24, fitsRecord('F', 24, 1, FSets.TurbulenceModel));
      return true;
    case 25:
      readFormat("%lf %lf %lf %lf %d", &FSets.F25Real1, &FSets.F25Real2, &FSets.F25Real3, &FSets.F25Real4, &FSets.F25Int5);
      requireF(25, fitsRecord('F', 25, 1, FSets.F25Real1) && fitsRecord('F', 25, 3, FSets.F25Real3) && fitsRecord('F', 25, 4, FSets.F25Real4) &&
                       fitsRecord('F', 25, 5, FSets.F25Int5) && fitsRecord('F', 25, 2, FSets.F25Real2));
      return true;
    case 26:
      readDouble(FSets.SolidFraction);
      requireF(26, fitsRecord('F', 26, 1, FSets.SolidFraction));
      return true;
    case 27:
      readInt(FSets.F27Int1);
      requireF(27, fitsRecord('F', 27, 1, FSets.F27Int1));
      // Logged after the test, so a refused value does not announce the scheme.
      logWrite("Using SOU scheme for sediment calculations\n");
      return true;
    case 28:
      readFormat("%d %d %d %lf", &FSets.F28Int1, &FSets.F28Int2, &FSets.F28Int3, &FSets.F28Real4);
      requireF(28, fitsRecord('F', 28, 1, FSets.F28Int1) && fitsRecord('F', 28, 2, FSets.F28Int2) && fitsRecord('F', 28, 3, FSets.F28Int3) &&
                       fitsRecord('F', 28, 4, FSets.F28Real4));
      return true;
    case 30:
      // Each flag is tested as soon as it is read.
      for (int e = 0; e < 6; ++e) {
        readFormat("%d ", &FSets.BedConcFlags[e]);
        // The table counts values from 1, the array from 0: the flag at e = 2 is tested as value 3
        // of F 30. A refusal at one flag leaves the later ones unread.
        requireF(30, fitsRecord('F', 30, e + 1, FSets.BedConcFlags[e]));
      }
      return true;
    case 31:
      readFormat("%lf %lf ", &FSets.F31Real1, &FSets.F31Real2);
      requireF(31, fitsRecord('F', 31, 1, FSets.F31Real1) && fitsRecord('F', 31, 2, FSets.F31Real2));
      return true;
    case 32:
      readFormat("%lf ", &FSets.F32Real1);
      requireF(32, fitsRecord('F', 32, 1, FSets.F32Real1));
      return true;
    case 33: {
      int n = readFormat("%lf %d", &FSets.TimeStepGiven, &FSets.InnerIterMax);
      // The ranges are tested before the count. If the second number is missing, InnerIterMax
      // still holds its earlier value; when that fits, the refusal below names the real cause.
      requireF(33, fitsRecord('F', 33, 1, FSets.TimeStepGiven) && fitsRecord('F', 33, 2, FSets.InnerIterMax));
      if (!counted(n, 2)) refuse(1, "Two numbers are required on F 33 data set\n");
      return true;
    }
    case 34:
      readDouble(FSets.ArtEddyVisc);
      requireF(34, fitsRecord('F', 34, 1, FSets.ArtEddyVisc));
      return true;
    case 35:
      readDouble(FSets.F35Real1);
      requireF(35, fitsRecord('F', 35, 1, FSets.F35Real1));
      return true;
    case 36:
      readInt(FSets.FreeSurfaceOption);
      requireF(36, fitsRecord('F', 36, 1, FSets.FreeSurfaceOption));
      // Looked up after the range test, so surfaceMethodOf gets an accepted option. Both follow-up
      // settings are only switched on: a second F 36 with another method does not take them back.
      if (surfaceMethodOf(FSets.FreeSurfaceOption).setsGravity) FSets.GravityOption = 1;
      if (surfaceMethodOf(FSets.FreeSurfaceOption).method == SurfaceMethod::BlockPiezometric) FSets.VelocityCorrectionVariant = 30;
      return true;
    case 37:
      readInt(FSets.FlagTSC);
      requireF(37, fitsRecord('F', 37, 1, FSets.FlagTSC));
      return true;
    case 38:
      readDouble(FSets.ResPrintFactor);
      requireF(38, fitsRecord('F', 38, 1, FSets.ResPrintFactor));
      return true;
    case 39:
      readDouble(FSets.F39Real1);
      requireF(39, fitsRecord('F', 39, 1, FSets.F39Real1));
      return true;
    case 40:
      readDouble(FSets.BuoyancyFactor);
      requireF(40, fitsRecord('F', 40, 1, FSets.BuoyancyFactor));
      return true;
    case 41:
      readDouble(FSets.FixedBedDepth);
      requireF(41, fitsRecord('F', 41, 1, FSets.FixedBedDepth));
      // Records which of F 41 and F 42 was read last. Both values may be stored, and this number
      // tells them apart.
      FSets.FixedBedChoice = 41;
      return true;
    case 42:
      readDouble(FSets.FixedBedLevel);
      requireF(42, fitsRecord('F', 42, 1, FSets.FixedBedLevel));
      FSets.FixedBedChoice = 42;
      return true;
    case 47:
      readDouble(FSets.GeoExactDistance);
      requireF(47, fitsRecord('F', 47, 1, FSets.GeoExactDistance));
      // The result is ignored and no range is tested: without a second number the radius keeps its
      // value.
      readDouble(FSets.GeoSearchRadius);  // optional
      return true;
    case 48:
      readInt(FSets.OutputOptionGiven);
      requireF(48, fitsRecord('F', 48, 1, FSets.OutputOptionGiven));
      return true;
    default:
      return false;
  }
}

}  // namespace fsets

bool handleF1to159(int key) {
  // The three ranges join without gap or overlap, so a key reaches one handler at most; 75, for
  // example, goes to handleF50to109. Outside 1 to 159 nothing is read and the result is false.
  if (key >= 1 && key <= 49) return fsets::handleF1to49(key);
  if (key >= 50 && key <= 109) return fsets::handleF50to109(key);
  if (key >= 110 && key <= 159) return fsets::handleF110to159(key);
  return false;
}

}  // namespace quelm::control
