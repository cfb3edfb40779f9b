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

// Must run before the control file is read, since it overwrites whatever the data sets have
// stored. Inside, the value table goes first and the assignments after it complete or build on
// what the records gave.
void setDefaultsF160to337() {
  // F 110 to 337 from their value-table records, then what the records
  // cannot hold: values derived from others and the tables whose places the
  // data sets name.
  setGroupDefaults(kValueGroupF110to337);
  // Drops a request left by an earlier reading in the same process, so that startResidualFile acts
  // only on an F 293 of the present control file.
  ResidualFileAsked = false;
  // Has to stand after setGroupDefaults, which puts the default into FluxSchemeGiven; placed
  // before it, the copy would take an old value. The handler of F 113 repeats this copy for a
  // given scheme.
  FSets.FluxSchemeInput = FSets.FluxSchemeGiven;  // F 113
  // Stays 0 until an F 298 has been accepted. The flag tells a given F 298 from a missing one even
  // when the given values equal the defaults.
  FSets.FoamCaseGiven = 0;                  // F 298
  // readBlockGroupDischarge refuses F 337 while this is 0, so the reset also enforces that F 308
  // stands before F 337 in the file.
  MpiBlock = 0;                       // F 308: no block mode
  for (double& c : FSets.Cohesion) c = 0;   // F 131
  // A given discharge can never be -1, because readGroupDischarge refuses everything below 0; the
  // marker and the real values therefore cannot be confused.
  for (double& q : FSets.GroupDischargeInput) q = -1.0;  // F 237: not given
  // Groups that no F 263 line names keep this marker, since each line overwrites the entry of its
  // own group alone.
  for (int& t : FSets.GroupBoundaryTypeInput) t = -1;    // F 263: not given
  for (int& j : FSets.PresRefJ) j = 0;                   // F 317
  for (int& j : FSets.jPresMPI) j = 0;                   // F 318
  // The 20 values of F 329 sit at indices 0 to 19, for the record's positions 1 to 20. The loop
  // therefore begins at 20 and leaves the defaults taken from the records alone.
  for (int w = 20; w < WriteFileFlagSize; ++w) FSets.WriteFileFlag[w] = 0;  // beyond F 329's 20 values
  // Here 0 does not mean "not given", unlike the -1 of F 237. Whether a value was given is kept in
  // the second table, so both must be cleared together; a flag left at 1 would make the 0 count as
  // given.
  for (auto& row : FSets.BlockGroupDischarge)  // F 337
    for (double& q : row) q = 0.0;
  for (auto& row : FSets.BlockGroupDischargeGiven)
    for (int& given : row) given = 0;
}


namespace {

// The standard refusal of these data sets; a few keep their text without the
// final line end.
bool errorTextWithoutLineEnd(int key) {
  // The list decides only how the message ends. A key that is not listed, including one added
  // later, gets the text with a line end.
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

// The attribute holds because refuse does not return. For the same reason no else is needed: a key
// from the list leaves through the first call and never prints both texts.
[[noreturn]] void refuseF(int key) {
  if (errorTextWithoutLineEnd(key)) refuse(1, "Error for F %d in control", key);
  refuse(1, "Error for F %d in control\n", key);
}

// Refuses the data set `key` unless `ok`.
void require(int key, bool ok) {
  // Callers do the reading and the range tests in the argument, so all of that has happened before
  // this line. Code after a call of require can take the values as read and within their ranges.
  if (!ok) refuseF(key);
}

// A value of F `key` within the range of its value-table record.
bool fits(int key, int position, double v) { return fitsRecord('F', key, position, v); }

// Every value of F `key`, from position 1 on, within its record's range;
// the tests stop at the first that fails.
template <typename... V>
bool allFit(int key, const V&... values) {
  // The position is raised once per value, and the fold over && works from left to right.
  // allFit(169, option, exponent) thus tests the option at position 1 and then the exponent at
  // position 2. The arguments must be passed in the record's order, or a value is measured against
  // another one's range.
  int position = 0;
  return (fits(key, ++position, values) && ...);
}

// A data set of one "%d" or "%lf" value, refused when nothing is read or the
// value is outside its record's range; intValue and doubleValue name the kind
// of value a failed read misses. Each returns true (the key has a handler).
bool intValue(int key, int& v) {
  // holds stands to the left of the &&, so a line without an integer is refused for the missing
  // value and v is not range-tested. The key selects both the record and the refusal text.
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
  // All three numbers are needed in every mode, also where the mode does not go on to the second
  // read. The mode must have passed its range test before it decides whether more is read.
  int n = readFormat(" %d %lf %lf", &FSets.ResidualNormMode, &FSets.ResidualNormK, &FSets.ResidualNormEps);
  require(200, counted(n, 3) && fits(200, 1, FSets.ResidualNormMode) && fits(200, 2, FSets.ResidualNormK) && fits(200, 3, FSets.ResidualNormEps));
  if (FSets.ResidualNormMode != 2) return;
  // Reading goes on behind the third number of the same data set. The count starts afresh, hence
  // 2, while the record's positions run on, hence 4 and 5 in the test below.
  n = readFormat(" %lf %lf", &FSets.ResidualNormMom, &FSets.ResidualNormCont);
  require(200, counted(n, 2) && fits(200, 4, FSets.ResidualNormMom) && fits(200, 5, FSets.ResidualNormCont));
}

// F 206: the thread count, limited to what the runtime offers. The runtime
// takes at least one thread; a count below 0 is taken as 0 (serial loops).
void readThreadCount() {
  int value = 0;
  require(206, holds(readInt(value), "an integer") && fits(206, 1, value));
  // Has to be asked before omp_set_num_threads, because that call changes what this one returns.
  // The limit would otherwise be the count just set.
  const int maxThreads = omp_get_max_threads();
  logWrite("Max. number of threads: %d, value F 206: %d\n", maxThreads, value);
  // With 8 threads offered, F 206 16 gives 8 and F 206 4 gives 4. F 206 0 keeps 0 here, which
  // other code can test for, while the runtime below is given 1.
  FSets.NoThreads = std::max(0, std::min(maxThreads, value));
  omp_set_num_threads(std::max(1, FSets.NoThreads));
  // Turns off the runtime's own adjustment, which could otherwise give a parallel region fewer
  // threads than the number set above.
  omp_set_dynamic(0);
}

// F 218: the trap iteration and, when given, its cell.
void readBugtrap() {
  require(218, readInt(FSets.BugtrapIter) && fits(218, 1, FSets.BugtrapIter));
  // The cell may be left out, and a failed read sets it to 0, so no cell of an earlier F 218 stays
  // behind. The range test below sees this 0 as well: the record of position 2 must admit it, or F
  // 218 with one number would be refused.
  if (!readInt(FSets.cellno)) FSets.cellno = 0;
  require(218, fits(218, 2, FSets.cellno));
}

// F 237: the discharge of one group.
void readGroupDischarge() {
  // Group and discharge are read into locals because the group is a subscript. The table is left
  // as it was until both have passed.
  int g = 0;
  double q = 0;
  int n = readFormat("%d %lf", &g, &q);
  // A discharge below 0 gets the standard refusal, one below the record's
  // least value (1e-20) a line of its own.
  require(237, counted(n, 2) && fits(237, 1, g) && atLeast(q, 0));
  if (!fits(237, 2, q)) refuse(1, "Error for F 237, group %d: discharge is too low\n", g);
  // Reached only with a group within its record's range and a discharge not below the record's
  // least value. A second F 237 for the same group replaces the first, and groups without a line
  // keep -1.
  FSets.GroupDischargeInput[g] = q;
}

// Two kinds of failure are kept apart: too few numbers bring the text that explains the two
// values, and a number outside its range brings the standard refusal.
void readNestedLevel() {
  int n = readFormat("%d %lf", &FSets.NestedLevelOption, &FSets.NestedLevel);
  if (!counted(n, 2))
    refuse(1, "Error for F 238 in control\nYou have to give in two numbers: an integer and a float\n\n");
  require(238, fits(238, 1, FSets.NestedLevelOption) && fits(238, 2, FSets.NestedLevel));
}

// The integer is stored before its range is tested, which lets the second refusal print the number
// that was found. The first refusal has none to show.
void readBedCornerIterMax() {
  if (!holds(readInt(FSets.BedCornerIterMax), "an integer, at least 1"))
    refuse(1, "Error for F 242 in control\nHave not read any integer\n");
  if (!fits(242, 1, FSets.BedCornerIterMax))
    refuse(1, "Error for F 242 in control\nInvalid number on data set: %d\n", FSets.BedCornerIterMax);
}

// A missing number has a text of its own; a number that was read but lies outside the range falls
// through to the standard text for F 256.
void readMaxBedConc() {
  if (!holds(readDouble(FSets.MaxBedConc), "a number, at least 0"))
    refuse(1, "Error for F 256 in control\nHave not read any floating point number\n");
  require(256, fits(256, 1, FSets.MaxBedConc));
}

// F 235 and F 245 set the same variant; only F 235 warns.
void readSpecialVariant() {
  require(235, readInt(FSets.TriangleVariant) && fits(235, 1, FSets.TriangleVariant));
  const int v = FSets.TriangleVariant;
  // An accepted variant other than these four is kept and only brings a warning. The test does not
  // look at the thread count, so the warning also comes in a file without F 206.
  if (v != 1 && v != 5 && v != 10 && v != 21)
    logWrite("Warning: The F 235 %d data set will only work when\n"
             "not used in combination with the F 206 data set\n\n",
             v);
}

void readF260() {
  int value = 0;
  require(260, readInt(value) && fits(260, 1, value));
  // FlagTSC is the value read so far, so an F 37 that stands after F 260 comes too late to prevent
  // the message. The text goes to the log only, and reading continues.
  if (value >= 1 && FSets.FlagTSC < 2)
    logWrite("Error in control file. The F 260 data set will only work\n"
             "when the F 37 data set is set to 2 or 3\n\n");
}

void readNestCoupling() {
  // The option and the factor are first tested each on its own, then together. Option 12 with a
  // factor of 1 would make the divisor 1 - 1 = 0 and is refused, while the same factor with option
  // 10 passes the joint test.
  int n = readFormat("%d %lf", &FSets.NestCouplingOption, &FSets.NestCouplingRelax);
  require(261, counted(n, 2) && fits(261, 1, FSets.NestCouplingOption) && fits(261, 2, FSets.NestCouplingRelax));
  // The plain fine-to-coarse terms divide the centre coefficient by 1 - r.
  if (!holds(FSets.NestCouplingOption < 11 || FSets.NestCouplingOption > 15 || FSets.NestCouplingRelax < 1,
             "a relaxation factor below 1 with the options 11 to 15"))
    refuse(1, "Error for F 261 in control: option %d needs a relaxation factor below 1, not %g\n", FSets.NestCouplingOption,
           FSets.NestCouplingRelax);
  // NoThreads is the count known at this line of the control file: an F 206 further down is not
  // seen here. The combination is accepted and only logged.
  if (FSets.NoThreads >= 1 && (FSets.NestCouplingOption == 16 || FSets.NestCouplingOption == 18))
    logWrite("Warning: The combination of F 206 and F 261 data sets in the control file will\n"
             "give incorrect residuals\n");
}

// The type goes through a local for the same reason as in readGroupDischarge: the group must be
// known to lie within its range before it serves as a subscript.
void readGroupBoundaryType() {
  int g = 0, t = 0;
  int n = readFormat("%d %d", &g, &t);
  require(263, counted(n, 2) && fits(263, 1, g) && fits(263, 2, t));
  FSets.GroupBoundaryTypeInput[g] = t;
}

void readSerialSwitches() {
  int n = readFormat("%d %d", &GSets.OmpSwitches[10], &GSets.OmpSwitches[11]);
  if (n == 1) {
    // The result is dropped, as the branch already knows that a number is missing; the call is
    // made for its effect alone, before the refusal with the default line.
    counted(n, 2);
    refuse(1, "Error for F 269 in control\nThe data set needs two integers. Default F 269 1 1\n");
  }
  // A single integer has been dealt with above, so a count that fails here means that no integer
  // could be read at all.
  require(269, counted(n, 2) && fits(269, 1, GSets.OmpSwitches[10]) && fits(269, 2, GSets.OmpSwitches[11]));
}

void readSandSlide() {
  // Mind the order on the line: SandSlideSlope2 comes second and SandSlideSlope third. Swapping
  // the addresses to match the names would exchange the two slopes in existing control files.
  int n = readFormat("%d %lf %lf", &FSets.SandSlideOption, &FSets.SandSlideSlope2, &FSets.SandSlideSlope);
  require(270, counted(n, 3) && fits(270, 1, FSets.SandSlideOption) && fits(270, 2, FSets.SandSlideSlope2) &&
                   fits(270, 3, FSets.SandSlideSlope));
}

void readOutflowMode() {
  require(287, readInt(FSets.OutflowMode) && fits(287, 1, FSets.OutflowMode));
  // Only mode 6 has two more numbers. In the other modes the factors keep their earlier values,
  // and anything else on the line is not read here.
  if (FSets.OutflowMode != 6) return;
  int n = readFormat("%lf %lf", &FSets.OutflowMinFactor, &FSets.OutflowMaxFactor);
  // Each factor is tested against its own record, and then the pair against each other. The
  // factors 0.5 2 are in order and 1 1 is allowed too, but 2 0.5 is refused even when each number
  // alone lies in its range.
  if (!holds(n == 2 && insideRecord('F', 287, 2, FSets.OutflowMinFactor) && insideRecord('F', 287, 3, FSets.OutflowMaxFactor) &&
                 FSets.OutflowMaxFactor >= FSets.OutflowMinFactor,
             "two numbers: 0 <= minimum factor <= maximum factor"))
    refuse(1, "Error for F 287 6 in control\n");
}

void readYieldOptions() {
  // The third integer is read and range-tested but not kept. It must still stand on the line,
  // because the fourth is found by its place: from 1 0 0 2 the BlockDampOption gets the 2.
  int unused = 0;
  int n = readFormat("%d %d %d %d", &FSets.YieldMethod, &FSets.GroundwaterBlockVariant, &unused, &FSets.BlockDampOption);
  if (!counted(n, 4))
    refuse(1, "Error for F 289 in control\nThere should be four integers on the data set. Now there is %d\n", n);
  // Runs only with all four integers present; a wrong count has already been refused above with
  // the number of integers found.
  require(289, fits(289, 1, FSets.YieldMethod) && fits(289, 2, FSets.GroundwaterBlockVariant) && fits(289, 3, unused) && fits(289, 4, FSets.BlockDampOption));
}

void readSteepBed() {
  int n = readFormat("%d %d %d", &FSets.SteepBedRelaxOption, &FSets.SteepBedSourceOption, &FSets.SteepBedCorrDivisor);
  require(291, counted(n, 3) && fits(291, 1, FSets.SteepBedRelaxOption) && fits(291, 2, FSets.SteepBedSourceOption) && fits(291, 3, FSets.SteepBedCorrDivisor));
  // Logged for every accepted F 291, whether or not an F 206 has been read, so the warning alone
  // says nothing about the thread count in use.
  logWrite("Warning: The F 291 data set parameters will mostly only work\nwith F 206 0\n\n");
}

// F 293: every accepted value asks for a new residual log (startResidualFile).
void readResidualFile() {
  require(293, readInt(FSets.ResidualFileFlag) && fits(293, 1, FSets.ResidualFileFlag));
  // Only a request is noted here. The file is opened in startResidualFile, which must therefore be
  // called after the control file has been read.
  ResidualFileAsked = true;
}

// F 308: block mode; the process handles the block of its own number.
void readBlockMode() {
  // The integer is only tested; it has no part in the block number, which comes from the process
  // itself.
  int value = 0;
  require(308, readInt(value) && fits(308, 1, value));
  // Ranks count from 0 and blocks from 1: rank 0 handles block 1 and rank 3 block 4. The added 1
  // also keeps MpiBlock from being 0, the mark for no block mode.
  MpiBlock = MpiRank + 1;
}

// F 317 and F 318: an entry of a per-process table.
bool processEntry(int key, int* table) {
  // The key selects the record and the message, the caller supplies the table to fill. The range
  // of position 1 is the only guard of the subscript p, so a table passed here must have an entry
  // for every process number its record admits.
  int p = 0, j = 0;
  int n = readFormat("%d %d", &p, &j);
  require(key, counted(n, 2) && fits(key, 1, p) && fits(key, 2, j));
  table[p] = j;
  return true;
}

// F 329: up to 20 switches from position 0 on; a value outside its record's
// range (0 to 99) ends the list and is dropped.
void readWriteFileFlags() {
  // Counts the accepted values and is also the next free index. The record counts from 1, hence
  // stored + 1 in the test.
  int stored = 0;
  // The values 1 0 100 1 store 1 and 0, then 100 ends the list and the last 1 is not looked at, so
  // the log reports 2. Flags behind the last stored one keep what they had. A short or empty list
  // is no error, and the loop never writes beyond index 19.
  while (stored < 20) {
    int v = 0;
    if (!readInt(v) || !insideRecord('F', 329, stored + 1, v)) break;
    FSets.WriteFileFlag[stored++] = v;
  }
  logWrite("Have read %d integers from the F 329 data set\n", stored);
}

void readSlideResistance() {
  int n = readFormat("%lf %lf", &FSets.SlideResistance[0], &FSets.SlideResistance[1]);
  require(330, counted(n, 2) && fits(330, 1, FSets.SlideResistance[0]) && fits(330, 2, FSets.SlideResistance[1]));
}

// F 337: the discharge of one group of one MPI block, in block mode only.
void readBlockGroupDischarge() {
  // Comes before any number is read, so a misplaced F 337 is refused for its position and not for
  // its values. This refusal passes -1 where the ones below pass 1.
  if (!holds(MpiBlock != 0, "an F 308 data set before it"))
    refuse(-1, "Error in control file. The F 337 data set can only be used\n"
               "when preceded by an F 308 (MPI) data set\n\n");
  int b = 0, g = 0;
  double q = 0;
  if (!counted(readFormat("%d %d %lf", &b, &g, &q), 3)) refuse(1, "Error for F 337 in control: have not read three numbers\n");
  if (!fits(337, 2, g)) refuse(1, "Error for F 337 in control: 2nd integer not between 1 and 9\n");
  // Comes before the table's own limit so that the message fits the case. With 4 processes, block
  // 5 is refused here, and block 0 passes on to the next test. With 200 processes, block 120
  // passes here and is stopped by the table's 99 rows.
  if (!atMost(b, NoProcesses)) refuse(1, "Error for F 337 in control: First integer larger than number of blocks\n");
  // The table has rows for blocks 1..99 only.
  if (!fits(337, 1, b))
    refuse(1, "Error for F 337 in control: First integer not between 1 and %d\n", BlockGroupRows - 1);
  if (!fits(337, 3, q)) refuse(1, "Error for F 337, group %d, block %d: discharge is too low\n", g, b);
  // Both subscripts have been tested by now. The value and its flag are set together, because a
  // discharge of 0 in the table alone would not show whether an F 337 gave it.
  FSets.BlockGroupDischarge[b][g] = q;
  FSets.BlockGroupDischargeGiven[b][g] = 1;
}

}  // namespace

// Returns true for a number that has a case and false for the rest. The locals take numbers that
// belong to a data set's format but are not kept in any setting; they are still read and
// range-tested, so a faulty line is refused all the same.
bool handleF160to337(int key) {
  int i1 = 0, i2 = 0, n = 0;
  double d1 = 0;
  switch (key) {
    // F 160 to 219.
    case 160: return intFits(key, FSets.ErosionAvailOption);
    case 162: return doubleValue(key, FSets.MinColumnDepth);
    case 163: return intValue(key, FSets.CornerLimitOption);
    case 164: return intValue(key, FSets.SolverMethod);
    case 165: return intValue(key, FSets.CellsNumberedDownwards);
    case 166: return intValue(key, FSets.SurfaceRegridFlag);
    case 168: return intValue(key, FSets.NoMultigridLevels);
    case 169:
      // Reading, count and ranges form one condition, worked through from left to right. allFit is
      // not called unless both numbers were read, and it must get the fields in the order of the
      // format.
      require(key, counted(readFormat("%d %lf", &FSets.HidingOption, &FSets.HidingExponent), 2) && allFit(key, FSets.HidingOption, FSets.HidingExponent));
      return true;
    case 170: return intValue(key, FSets.FastSolverFlag);
    case 171: return intValue(key, FSets.CouplingOption);
    case 172:
      n = readFormat("%d %lf %lf", &FSets.DepthRatioShear, &FSets.DepthRatioCap, &FSets.DepthRatioExponent);
      require(key, counted(n, 3) && allFit(key, FSets.DepthRatioShear, FSets.DepthRatioCap, FSets.DepthRatioExponent));
      return true;
    case 174: return intValue(key, FSets.CyclicInterval);
    case 175: return doubleValue(key, FSets.SurfaceRelaxation);
    case 176:
      require(key, counted(readFormat("%d %lf", &FSets.SideFrictionOption, &FSets.SideFrictionCoeff), 2) &&
                       allFit(key, FSets.SideFrictionOption, FSets.SideFrictionCoeff));
      return true;
    // The integer ends in a local: the line is checked, but no setting changes.
    case 177: return intValue(key, i1);
    case 178: return intValue(key, FSets.SurfaceLimiterOption);
    case 179:
      require(key, counted(readFormat("%d %d", &FSets.SurfaceDirectionalWeights, &FSets.SurfaceFroudeWeighting), 2) && allFit(key, FSets.SurfaceDirectionalWeights, FSets.SurfaceFroudeWeighting));
      return true;
    case 180: return intValue(key, FSets.OutflowGroupSpread);
    case 181: return intValue(key, FSets.GravityOption);
    case 182: return intValue(key, FSets.SlopeCorrectionOption);
    case 183: return intValue(key, FSets.F183Int1);
    case 184: return intValue(key, FSets.BoundedCorrectionArea);
    case 185:
      require(key, counted(readFormat("%d %lf", &FSets.WallCellValuesFixed, &FSets.SurfaceEpsilonDivisor), 2) && allFit(key, FSets.WallCellValuesFixed, FSets.SurfaceEpsilonDivisor));
      return true;
    case 186: return intValue(key, FSets.VerticalTdmaFlag);
    case 187: return intValue(key, FSets.BoundaryLevelOption);
    case 188: return intValue(key, FSets.SedimentBlock);
    case 191: return doubleValue(key, FSets.BlockMatchTolerance);
    case 192: return doubleValue(key, FSets.DepthScaleFactor);
    case 193: return doubleValue(key, FSets.MinSurfaceArea);
    case 198: return intValue(key, FSets.SandSlideFlag);
    case 200: readResidualNorm(); return true;
    case 201:
      n = readFormat(" %d %d %d", &FSets.NoVegVariables, &FSets.NoVegLevels, &FSets.NoVegTimeSteps);
      require(key, counted(n, 3) && fits(201, 1, FSets.NoVegVariables) && fits(201, 2, FSets.NoVegLevels) && fits(201, 3, FSets.NoVegTimeSteps));
      return true;
    case 202:
      n = readFormat("%d %lf", &FSets.InflowProfileOption, &FSets.InflowRoughness);
      require(key, counted(n, 2) && fits(202, 1, FSets.InflowProfileOption) && fits(202, 2, FSets.InflowRoughness));
      return true;
    case 203: return intValue(key, FSets.BlockedFaceLimit);
    case 204: return doubleValue(key, FSets.BedNormalAveragingDistance);
    case 205: return intValue(key, FSets.ErosionFactorOption);
    case 206: readThreadCount(); return true;
    case 208: return intValue(key, FSets.SecondOrderTimeFlag);
    case 209: return doubleValue(key, FSets.FixedMaxDepth);
    case 210: return intValue(key, i1);
    case 212: return intFits(key, FSets.DiagnosticOption);
    case 213:
      n = readFormat("%d %lf", &i1, &d1);
      // Both numbers are tested and then dropped, so F 213 has no effect beyond a possible
      // refusal.
      require(key, counted(n, 2) && fits(213, 1, i1) && fits(213, 2, d1));
      return true;
    case 214:
      // Five values in a fixed order, the integer first. The list given to allFit repeats the
      // addresses one for one; a field added to one list must go into the other at the same place.
      n = readFormat("%d %lf %lf %lf %lf", &FSets.BankShear, &FSets.BankShearAngle, &FSets.BankSlopeShear, &FSets.BankSpeedShear, &FSets.BankSpeedConc);
      require(key, counted(n, 5) && allFit(key, FSets.BankShear, FSets.BankShearAngle, FSets.BankSlopeShear, FSets.BankSpeedShear, FSets.BankSpeedConc));
      return true;
    case 215:
      require(key, counted(readFormat("%d %lf", &FSets.BankTurnShear, &FSets.BankTurnShearCoef), 2) && allFit(key, FSets.BankTurnShear, FSets.BankTurnShearCoef));
      return true;
    case 216:
      require(key, counted(readFormat("%d %lf", &FSets.BankAddition, &FSets.BankAdditionAngle), 2) && allFit(key, FSets.BankAddition, FSets.BankAdditionAngle));
      return true;
    case 217:
      require(key, counted(readFormat("%d %lf %lf", &FSets.BankStepAddition, &FSets.BankStepAdditionRate, &FSets.BankStepAdditionAngle), 3) &&
                       allFit(key, FSets.BankStepAddition, FSets.BankStepAdditionRate, FSets.BankStepAdditionAngle));
      return true;
    case 218: readBugtrap(); return true;
    case 219: return intValue(key, FSets.MaxFlush);

    // F 220 to 279.
    case 221: return intValue(key, FSets.ConvergeTransientFlag);
    case 222: return intValue(key, FSets.EdgeBedOption);
    case 223: return intValue(key, FSets.CoefficientCheck);
    case 224: return doubleValue(key, FSets.SurfaceUpdateResidual);
    case 225:
      require(key, counted(readFormat("%lf %lf", &FSets.GeoScale, &FSets.GeoOffset), 2) && allFit(key, FSets.GeoScale, FSets.GeoOffset));
      return true;
    case 226: return intValue(key, FSets.WaterSurfaceFluxPass);
    case 227: return intValue(key, FSets.SurfacePointMethod);
    case 229: return intValue(key, FSets.WettingFrontOption);
    case 230: return intValue(key, FSets.SteepSurfacePass);
    case 231: return intValue(key, FSets.CellCountSmoothFlag);
    case 232:
      require(key, counted(readFormat("%d %d %lf", &FSets.MaxSlopeClass, &FSets.StepFaceCleanUp, &FSets.SlopeClassThreshold), 3) &&
                       allFit(key, FSets.MaxSlopeClass, FSets.StepFaceCleanUp, FSets.SlopeClassThreshold));
      return true;
    case 233: return intValue(key, FSets.ColumnPressureOption);
    case 234: return intValue(key, FSets.HydrostaticOutflow);
    case 235: readSpecialVariant(); return true;
    case 236:
      n = readFormat("%d %lf %lf %lf", &FSets.YieldBlockOption, &FSets.YieldBlockViscosity, &FSets.YieldCohesion, &FSets.YieldFriction);
      require(key, counted(n, 4) && allFit(key, FSets.YieldBlockOption, FSets.YieldBlockViscosity, FSets.YieldCohesion, FSets.YieldFriction));
      return true;
    case 237: readGroupDischarge(); return true;
    case 238: readNestedLevel(); return true;
    case 239:
      n = readFormat("%d %d", &FSets.SurfaceLineSweeps, &FSets.SurfacePointSweeps);
      require(key, counted(n, 2) && fits(239, 1, FSets.SurfaceLineSweeps) && fits(239, 2, FSets.SurfacePointSweeps));
      return true;
    case 241: return intFits(key, FSets.NestedTopNoBoundary);
    case 242: readBedCornerIterMax(); return true;
    case 244:
      n = readFormat("%lf %lf", &FSets.FlaggedCellRelax, &FSets.TriangleFluxRelaxation);
      require(key, counted(n, 2) && fits(244, 1, FSets.FlaggedCellRelax) && fits(244, 2, FSets.TriangleFluxRelaxation));
      return true;
    case 245:
      // The variant is the field that F 235 writes too, so the later of the two data sets in the
      // file wins. The third integer must be present and in range but is not kept.
      require(key, counted(readFormat("%d %d %d", &FSets.TriangleVariant, &FSets.FreeCornerToNearerLine, &i1), 3) && allFit(key, FSets.TriangleVariant, FSets.FreeCornerToNearerLine, i1));
      return true;
    case 246:
      n = readFormat("%d %d %d %lf", &FSets.DepthLimitMode, &FSets.CriticalDiagonalMode, &FSets.SupercriticalDepthMode, &FSets.LevelCorrLimit);
      // A wrong count is refused with a text of its own; the ranges are left to the standard
      // refusal in the next statement.
      if (!counted(n, 4)) refuse(1, "Error for F 246 in control, not correct number of parameters\n");
      require(key, allFit(key, FSets.DepthLimitMode, FSets.CriticalDiagonalMode, FSets.SupercriticalDepthMode, FSets.LevelCorrLimit));
      return true;
    case 247: {
      // The modulus is tested against each end of its range in turn: a
      // refusal names the end it failed.
      const ValueField& modulus = valueField('F', 247, 1);
      n = readFormat("%lf %lf", &FSets.ElasticModulus, &FSets.PoissonRatio);
      // The ratio is tested before the modulus, so a line with both out of range is refused for
      // the ratio. The limits of the modulus come from its record, so a change in the value table
      // takes effect here without a change of code.
      require(key, counted(n, 2) && fits(247, 2, FSets.PoissonRatio) && atLeast(FSets.ElasticModulus, modulus.lo) &&
                       atMost(FSets.ElasticModulus, modulus.hi));
      return true;
    }
    case 248: return intValue(key, FSets.SlopeStabilityMethod);
    case 249: return intValue(key, FSets.NonErodibleLevelLowered);
    // The value is kept in GSets, not in FSets, as are the switches of F 269. Code that resets
    // GSets after the control file has been read would lose it.
    case 250: return intFits(key, GSets.SurfaceRefGroup2);
    case 251: return intFits(key, FSets.ShieldsCurveOption);
    case 252: return doubleFits(key, FSets.OutflowVelocityWeight);
    case 253: return intFits(key, FSets.BedCellExchangeFlag);
    case 254: return doubleValue(key, FSets.SurfaceBlendWeight);
    case 255: return intFits(key, FSets.BedChangeMethod);
    case 256: readMaxBedConc(); return true;
    case 257: return intFits(key, FSets.DebugDumpFlagGiven);
    case 258: return intFits(key, FSets.SkipPressureSolve);
    case 259: return intFits(key, FSets.ElasticForm);
    case 260: readF260(); return true;
    case 261: readNestCoupling(); return true;
    case 262:
      n = readFormat("%d %lf", &FSets.GroundwaterOption, &FSets.GroundwaterConductance);
      require(key, counted(n, 2) && fits(262, 1, FSets.GroundwaterOption) && fits(262, 2, FSets.GroundwaterConductance));
      return true;
    case 263: readGroupBoundaryType(); return true;
    case 264: return intValue(key, FSets.PorosityOption);
    case 265:
      require(key, readDouble(FSets.DxxFraction) && fits(265, 1, FSets.DxxFraction));
      return true;
    case 266:
      n = readFormat("%d %lf %lf", &FSets.SeepageFailureFlag, &FSets.SeepageFailureFactor, &FSets.SeepageResistance);
      require(key, counted(n, 3) && fits(266, 1, FSets.SeepageFailureFlag) && fits(266, 2, FSets.SeepageFailureFactor) && fits(266, 3, FSets.SeepageResistance));
      return true;
    case 267: return intFits(key, i1);
    case 268: return intFits(key, FSets.PlotBlock);
    case 269: readSerialSwitches(); return true;
    case 270: readSandSlide(); return true;
    case 271: return intFits(key, FSets.BedChangeContinuity);
    case 272: return intFits(key, FSets.ProductionForm);
    case 273: return intFits(key, FSets.SideWallShear);
    case 274: return intFits(key, FSets.BedAngleFileFlagGiven);
    case 275:
      n = readFormat("%lf %lf", &FSets.KEpsC1, &FSets.KEpsC2);
      require(key, counted(n, 2) && fits(275, 1, FSets.KEpsC1) && fits(275, 2, FSets.KEpsC2));
      return true;
    case 276: return intFits(key, FSets.UnstrucGroupLevels);
    case 277: return intFits(key, FSets.BedLayerDefectKept);
    case 278: return intFits(key, FSets.FaceFactorVariant);
    case 279: return intFits(key, FSets.BedShearFromNeighbours);

    // F 280 to 337.
    case 280: return intFits(key, FSets.ZoneOutflowBalance);
    case 281:
      n = readFormat("%d %lf", &FSets.BedFormViscosity, &FSets.BedFormViscosityFactor);
      require(key, counted(n, 2) && fits(281, 1, FSets.BedFormViscosity) && fits(281, 2, FSets.BedFormViscosityFactor));
      return true;
    case 282: return intFits(key, FSets.SurfaceSolutionUpwind);
    case 283: return intFits(key, FSets.SupercriticalFaceDamping);
    case 284: return intFits(key, FSets.BedCellStorage);
    case 285:
      // Two integers are required and tested, and neither is kept.
      require(key, counted(readFormat("%d %d", &i1, &i2), 2) && fits(285, 1, i1) && fits(285, 2, i2));
      return true;
    case 287: readOutflowMode(); return true;
    case 289: readYieldOptions(); return true;
    case 290:
      n = readFormat("%lf %lf", &FSets.BedFormVerticalFactor, &d1);
      // The first number is stored and the second only tested, but a line with the first alone is
      // refused by the count.
      require(key, counted(n, 2) && fits(290, 1, FSets.BedFormVerticalFactor) && fits(290, 2, d1));
      return true;
    case 291: readSteepBed(); return true;
    case 292:
      n = readFormat("%d %lf", &FSets.PseudoTimeOption, &FSets.PseudoTimeStep);
      require(key, counted(n, 2) && fits(292, 1, FSets.PseudoTimeOption) && fits(292, 2, FSets.PseudoTimeStep));
      return true;
    case 293: readResidualFile(); return true;
    case 294: return intFits(key, FSets.NoInspaceSteps);
    case 295: return doubleFits(key, FSets.BedRoughFactor);
    case 296: return intFits(key, FSets.SurfaceStorageSource);
    case 297:
      require(key, readInt(FSets.UnstrucFormat) && fits(297, 1, FSets.UnstrucFormat));
      return true;
    case 298:
      // The two levels may be left out: they keep their defaults.
      FSets.FoamInletLevel = FSets.FoamOutletLevel = 1e20;
      // Levels missing from the line keep the 1e20 set just above: F 298 1 2.5 gives n = 2, an
      // inlet level of 2.5 and an outlet level of 1e20. Setting them before each read also keeps a
      // second F 298 from inheriting levels of the first. The range tests see the defaults too, so
      // the records must admit 1e20.
      n = readFormat("%d %lf %lf", &FSets.FoamBoundaryMode, &FSets.FoamInletLevel, &FSets.FoamOutletLevel);
      require(key, holds(n >= 1 && n <= 3, "1 to 3 numbers (the two levels default to 1e20 m)") &&
                       fits(298, 1, FSets.FoamBoundaryMode) && fits(298, 2, FSets.FoamInletLevel) &&
                       fits(298, 3, FSets.FoamOutletLevel));
      // Set after the tests, so the flag stands for an F 298 that was accepted.
      FSets.FoamCaseGiven = 1;
      return true;
    case 299: return intFits(key, FSets.CollapseThinCells);
    case 301:
      // Every residual exceeds a limit of 0, so it would stop every flow at
      // its first iteration: a user writing 0 most likely means "no limit".
      require(key, readDouble(FSets.DivergenceLimit) && fits(key, 1, FSets.DivergenceLimit) &&
                       holds(FSets.DivergenceLimit > 0,
                             "above 0: a limit of 0 stops every flow at its first iteration; for no limit give a "
                             "large value such as the default 1e10"));
      return true;
    case 303: return intFits(key, i1);
    case 304: return intFits(key, FSets.BedFluxLimit);
    case 305: return intFits(key, FSets.WallLawsOutblockedOnly);
    case 306: return intFits(key, FSets.SkipFracres);
    case 308: readBlockMode(); return true;
    case 309: return intFits(key, FSets.InterresOption);
    case 310: return intFits(key, FSets.ThicknessCheckOption);
    case 311: return intFits(key, FSets.Layer2DFlag);
    case 312: return intFits(key, FSets.ReversedFlowWallDistance);
    case 313: return intFits(key, FSets.MpiLevelExchangeGiven);
    case 314:
      n = readFormat("%d %d", &FSets.AutoFirstLineGroup, &FSets.AutoLastLineGroup);
      require(key, counted(n, 2) && fits(314, 1, FSets.AutoFirstLineGroup) && fits(314, 2, FSets.AutoLastLineGroup));
      return true;
    case 315: return intFits(key, FSets.ShrinkIRangeFlag);
    case 316: return intFits(key, FSets.BlockCouplingMode);
    // F 317 and F 318 share one routine and differ only in the record and the table. Each line
    // sets the entry of one process, and processes without a line keep the 0 of
    // setDefaultsF160to337.
    case 317: return processEntry(key, FSets.PresRefJ);
    case 318: return processEntry(key, FSets.jPresMPI);
    case 319: return intFits(key, FSets.MpiSideExchangeFlag);
    case 320: return intFits(key, FSets.InflowCopyOption);
    case 321: return intFits(key, i1);
    case 322:
      n = readFormat("%d %d", &FSets.ConveyanceStorageFlag, &FSets.ConveyanceAdvectionFlag);
      require(key, counted(n, 2) && fits(322, 1, FSets.ConveyanceStorageFlag) && fits(322, 2, FSets.ConveyanceAdvectionFlag));
      return true;
    case 323: return intFits(key, FSets.ModularSurfaceUpdate);
    case 324: return intFits(key, FSets.F324Int1);
    case 325: return intFits(key, FSets.SlideSurfaceOption);
    case 326:
      n = readFormat("%d %lf", &FSets.IterMaxBlock, &FSets.GroundwaterBlockTimeStep);
      require(key, counted(n, 2) && fits(326, 1, FSets.IterMaxBlock) && fits(326, 2, FSets.GroundwaterBlockTimeStep));
      return true;
    case 327: return intFits(key, FSets.InvApAverageFlag);
    case 328: return intFits(key, FSets.ModularSolverFlag);
    case 329: readWriteFileFlags(); return true;
    case 330: readSlideResistance(); return true;
    case 337: readBlockGroupDischarge(); return true;
    default:
      // Numbers without a case, such as 161, come here with nothing read from their line.
      return false;
  }
}

// Has to be called once the start checks are over: opening the file anew discards the content of
// an earlier run. Without an accepted F 293 it returns at once and leaves an existing vexlin
// alone.
void startResidualFile() {
  if (!ResidualFileAsked) return;
  // Cleared before the file is opened, so one request empties the file once. A second call returns
  // above and keeps the lines written since.
  ResidualFileAsked = false;
  // The handle is used without a test for null, which relies on openOutputOrStop not returning
  // after a failure.
  FILE* f = openOutputOrStop("vexlin", OutputStart::Anew);
  std::fprintf(f, "Iteration, Residuals: Ux, Uy, Uz, Continuity, k, epsilon\n");
  // The file is closed again right after its heading line, so code that adds residuals has to open
  // it for appending; opening it anew would remove the heading.
  closeOutputOrStop(f, "vexlin");
}

}  // namespace quelm::control
