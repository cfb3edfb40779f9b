// G data sets: grid sizes, level table, windows and boxes, free surface,
// discharge-group records, initial fields, output entries, block groups,
// process division and thread switches. Limits use the values in force when
// the data set is read.
#include <algorithm>

#include "common/log.h"
#include "control/handlers.h"
#include "control/reader.h"
#include "control/table_checks.h"
#include "control/value_table_rows.h"
#include "model/params.h"
#include "model/state.h"
#include "control/values.h"

namespace quelm::control {

namespace {

[[noreturn]] void inputError(int key) { refuse(1, "Input error for G %d in control", key); }

// Indexes i, j and k, at positions `at`, `at + step` and `at + 2 step` of
// the data set, from their records' lower ends to size+4 (G 4, G 5's first
// or last indexes).
bool inBoxRange(int key, int at, int step, int i, int j, int k) {
  return fitsRecordUpTo('G', key, at, i, GSets.NoGridI + 4LL) && fitsRecordUpTo('G', key, at + step, j, GSets.NoGridJ + 4LL) &&
         fitsRecordUpTo('G', key, at + 2 * step, k, GSets.NoGridK + 4LL);
}

// The box of G 10, G 11 and G 13 (its i1 at position `at` of the data set):
// first indexes from their records' lower ends, last ones at most one past
// the grid size (a first index above its last one is accepted).
bool boxFits(int key, int at, int i1, int i2, int j1, int j2, int k1, int k2) {
  return holds(i1 >= lowestOf('G', key, at) && j1 >= lowestOf('G', key, at + 2) && k1 >= lowestOf('G', key, at + 4) &&
                   i2 <= GSets.NoGridI + 1LL && j2 <= GSets.NoGridJ + 1LL && k2 <= GSets.NoGridK + 1LL,
               "first i, j and k at least 2; last i at most %lld, last j at most %lld, last k at most %lld",
               GSets.NoGridI + 1LL, GSets.NoGridJ + 1LL, GSets.NoGridK + 1LL);
}

// A table data set: raises the count, then refuses the data set that would
// exceed the capacity before anything of it is read.
int nextRecord(int& count, int capacity, int key) {
  ++count;
  if (!atMost(count, capacity))
    refuse(1, "Input error for G %d in control\nData sets must not exceed %d\n", key, capacity);
  return count;
}

// All four values must be read: a G 1 read in part would keep defaults for
// the rest and size the arrays for another grid than the files hold.
void readG1() {
  const int n = readFormat("%d%d%d%d", &GSets.NoGridI, &GSets.NoGridJ, &GSets.NoGridK, &GSets.NoSizes);
  if (!holds(n == 4 && GSets.NoGridI >= lowestOf('G', 1, 1) && GSets.NoGridJ >= lowestOf('G', 1, 2) && GSets.NoGridK >= lowestOf('G', 1, 3) &&
                 GSets.NoSizes >= lowestOf('G', 1, 4) && GSets.NoSizes <= valueField('G', 1, 4).hi,
             "four integers: i and j lines at least 4, levels at least 2, sediment sizes 0 to %d", MaxSizes))
    inputError(1);
}

void readG2() {
  readFormat("%d%d%d%d", &GSets.G2Int1, &GSets.G2Int2, &GSets.G2Int3, &GSets.G2Int4);
  if (!holds(lowestOf('G', 2, 1) <= GSets.G2Int1 && GSets.G2Int1 <= GSets.G2Int2 && GSets.G2Int2 <= GSets.NoGridI && lowestOf('G', 2, 3) <= GSets.G2Int3 &&
                 GSets.G2Int3 <= GSets.G2Int4 &&
                 GSets.G2Int4 <= GSets.NoGridJ,
             "2 <= first i <= last i <= %d, 2 <= first j <= last j <= %d", GSets.NoGridI, GSets.NoGridJ))
    inputError(2);
}

// G 3 and G 30: one level per grid level, none below the one before it.
void readLevels(int key) {
  if (!holds(GSets.NoGridK < VerticalDistributionSize, "at most %d levels (G 1)", VerticalDistributionSize - 1))
    inputError(key);
  for (int k = 1; k <= GSets.NoGridK; ++k) {
    if (!holds(readDouble(GSets.VerticalDistribution[k]), "%d levels (G 1), none below the one before", GSets.NoGridK) ||
        !atLeast(GSets.VerticalDistribution[k], GSets.VerticalDistribution[k - 1]))
      inputError(key);
  }
}

// The size values of G 4 and G 5, read once the indexes have passed.
bool sizeValuesFit() {
  return holds(GSets.NoSizes < G5ValuesSize, "at most %d sediment sizes (G 1)", G5ValuesSize - 1);
}
void readSizeValues() {
  for (int s = 1; s <= GSets.NoSizes; ++s) readDouble(GSets.G5Values[s]);
}

void readG4() {
  readFormat("%d%d%d", &GSets.G5Int1, &GSets.G5Int3, &GSets.G5Int5);
  if (!inBoxRange(4, 1, 1, GSets.G5Int1, GSets.G5Int3, GSets.G5Int5) || !sizeValuesFit())
    inputError(4);
  readSizeValues();
}

void readG5() {
  readFormat("%d%d%d%d%d%d", &GSets.G5Int1, &GSets.G5Int2, &GSets.G5Int3, &GSets.G5Int4, &GSets.G5Int5, &GSets.G5Int6);
  const char* head = "Input error for G 5 in control\n";
  if (!inBoxRange(5, 1, 2, GSets.G5Int1, GSets.G5Int3, GSets.G5Int5)) refuse(1, "%sWrong first indexes", head);
  if (!inBoxRange(5, 2, 2, GSets.G5Int2, GSets.G5Int4, GSets.G5Int6)) refuse(1, "%sWrong second indexes", head);
  if (!holds(GSets.G5Int1 <= GSets.G5Int2 && GSets.G5Int3 <= GSets.G5Int4 && GSets.G5Int5 <= GSets.G5Int6, "first indexes not above the last ones"))
    refuse(1, "%sWrong match beween indexes", head);
  if (!sizeValuesFit()) refuse(1, "%sToo many sediment sizes: %d, at most %d\n", head, GSets.NoSizes, G5ValuesSize - 1);
  readSizeValues();
}

void readG9() {
  readInt(GSets.G9Int1);
  if (!fitsRecordUpTo('G', 9, 1, GSets.G9Int1, GSets.NoGridI)) refuseStandard('G', 9);
}

// G 10 and G 11 share one table; G 10 fixes the second value at 2.
void readG10(int key) {
  G10Rec& r = GSets.G10Record[nextRecord(GSets.NoG10, MaxG10, key)];
  readInt(r.i1);
  readInt(r.i2);
  readInt(r.j1);
  readInt(r.j2);
  readInt(r.k1);
  readInt(r.k2);
  readDouble(r.value1);
  if (key == 10)
    r.value2 = 2.0;
  else
    readDouble(r.value2);
  if (!boxFits(key, 1, r.i1, r.i2, r.j1, r.j2, r.k1, r.k2)) inputError(key);
}

void readG13() {
  G13Rec& r = GSets.G13Box[nextRecord(GSets.NoG13, MaxG13, 13)];
  readFormat("%d%d%d%d%d%d%d", &r.type, &r.i1, &r.i2, &r.j1, &r.j2, &r.k1, &r.k2);
  if (!fitsRecord('G', 13, 1, r.type) || !boxFits(13, 2, r.i1, r.i2, r.j1, r.j2, r.k1, r.k2)) inputError(13);
}

void readG14() {
  G14Rec& r = GSets.G14Record[nextRecord(GSets.NoG14, MaxG14, 14)];
  readFormat("%d%d%d%d", &r.type, &r.i, &r.j, &r.k);
  if (!fitsRecord('G', 14, 1, r.type) || !fitsRecordUpTo('G', 14, 2, r.i, GSets.NoGridI + 1LL) ||
      !fitsRecordUpTo('G', 14, 3, r.j, GSets.NoGridJ + 1LL) || !fitsRecordUpTo('G', 14, 4, r.k, GSets.NoGridK + 1LL))
    inputError(14);
}

// The ranges shared by G 6 and G 62.
bool surfaceRefAccepted() {
  const ValueField& relax = valueField('G', 6, 4);
  const ValueField& residual = valueField('G', 6, 5);
  return holds(GSets.SurfaceRefCellGiven >= lowestOf('G', 6, 1) && GSets.SurfaceRefCellGiven <= FSets.MaxCeller &&
                   GSets.SurfaceRefCell2Given >= lowestOf('G', 6, 2) && GSets.SurfaceRefGroup1 >= lowestOf('G', 6, 3) &&
                   GSets.SurfaceRefRelax >= relax.lo && GSets.SurfaceRefRelax <= relax.hi && GSets.SurfaceRefResidual >= residual.lo &&
                   GSets.SurfaceRefResidual <= residual.hi,
               "reference cell 0 to %d (F 65), second cell and group at least 0, relaxation 1e-05 to 10, "
               "residual 1e-10 to 10",
               FSets.MaxCeller);
}

void readG6() {
  readFormat("%d %d %d %lf %lf\n", &GSets.SurfaceRefCellGiven, &GSets.SurfaceRefCell2Given, &GSets.SurfaceRefGroup1, &GSets.SurfaceRefRelax,
             &GSets.SurfaceRefResidual);
  if (!surfaceRefAccepted()) refuse(1, "Input error for G 6 in control\n");
}

void readG62() {
  int n = readFormat("%d %d %d %d %lf %lf\n", &GSets.SurfaceRefCellGiven, &GSets.SurfaceRefCell2Given, &GSets.SurfaceRefGroup1,
                     &GSets.SurfaceRefGroup2, &GSets.SurfaceRefRelax, &GSets.SurfaceRefResidual);
  if (!counted(n, 6)) refuse(1, "Input error for G 62 in control. Have you provided 6 parameters?\n");
  if (!surfaceRefAccepted() || !atLeast(GSets.SurfaceRefGroup2, lowestOf('G', 62, 4)))
    refuse(1, "Input error for one of the values on the G 62 data set in the in control file\n");
}

void readG7() {
  G7Rec& r = GSets.G7Record[nextRecord(GSets.NoG7, MaxG7, 7)];
  int* ints[8] = {&r.inOutFlag, &r.int2, &r.int3, &r.int4, &r.int5, &r.int6, &r.int7, &r.int8};
  for (int* p : ints) readFormat("%d ", p);
  readFormat(" %lf %lf %lf %lf", &r.real1, &r.real2, &r.real3, &r.real4);
}

void readG12() {
  G12Rec& r = GSets.G12Record[nextRecord(GSets.NoG12, MaxG12, 12)];
  readInt(r.int1);
  if (!fitsRecord('G', 12, 1, r.int1)) refuse(1, "Input error for G 12, first parameter, in control");
  if (!atMost(GSets.NoSizes, MaxSizes)) refuse(1, "Input error for G 12, concentration, in control");
  for (int s = 1; s <= GSets.NoSizes; ++s) {
    readDouble(r.concentration[s]);
    if (!fitsRecord('G', 12, 2, r.concentration[s])) refuse(1, "Input error for G 12, concentration, in control");
  }
}

void readG18() {
  ++GSets.NoInitFlowValues;
  if (!atMost(GSets.NoInitFlowValues, MaxInitFlowValues)) refuse(-2, "Increase array for G 18 and recompile\n");
  InitFlowRec& r = GSets.InitFlowValues[GSets.NoInitFlowValues];
  readFormat("%lf ", &r.u);
  readFormat("%lf ", &r.v);
  readFormat("%lf ", &r.w);
  readFormat("%lf ", &r.pressure);
  readFormat("%lf ", &r.k);
  readFormat("%lf\n", &r.eps);
}

// G 24: the letter of an entry is the first character that is not a space,
// looking at ten characters at most.
void readG24() {
  if (!readInt(GSets.NoOutputVariablesGiven) || !atLeast(GSets.NoOutputVariablesGiven, lowestOf('G', 24, 1)))
    refuse(1, "The G 24 data set has to include a positive integer first\n");
  if (!atMost(GSets.NoOutputVariablesGiven, valueField('G', 24, 1).hi)) refuse(1, "Too many points in G 24 data set\n");
  for (int e = 0; e < GSets.NoOutputVariablesGiven; ++e) {
    OutputVariableRec& r = GSets.OutputVariableGiven[e];
    char c = r.letter;
    for (int n = 1; n <= 10; ++n) {
      if (!readCharRaw(c) || c != ' ') break;
    }
    r.letter = c;
    if (!holds(readFormat("%d %d", &r.level, &r.size) == 2 && r.level >= lowestOf('G', 24, 3) && r.level <= GSets.NoGridK &&
                   r.size >= lowestOf('G', 24, 4) &&
                   r.size <= GSets.NoSizes,
               "a letter, then a level 0 to %d and a sediment size 0 to %d", GSets.NoGridK, GSets.NoSizes))
      refuse(1, "Error in G 24 data set, variable no. %d\n", e);
    if (r.letter == 'N' && FSets.FlagTSC != 3)
      logWrite("Error in G 24 data set. The N variable can not be used when the F 37 data set is not 3\n");
  }
}

void readG25() {
  readInt(GSets.NoBlockGroupEntriesGiven);
  if (!fitsRecord('G', 25, 1, GSets.NoBlockGroupEntriesGiven)) refuse(1, "Error first integer on G 25 data set\n");
  for (int b = 1; b <= GSets.NoBlockGroupEntriesGiven; ++b) {
    readInt(GSets.BlockGroupGiven[b]);
    if (!fitsRecord('G', 25, 2, GSets.BlockGroupGiven[b])) refuse(1, "Error for integer no. %d on G 25 data set\n", b + 1);
  }
}

void readG26() {
  readInt(GSets.NoBlockSurfaceFlag);
  if (!fitsRecord('G', 26, 1, GSets.NoBlockSurfaceFlag)) refuse(1, "Error first integer on G 26 data set\n");
  for (int b = 1; b <= GSets.NoBlockSurfaceFlag; ++b) {
    if (!readInt(GSets.BlockSurfaceFlag[b]) || !fitsRecord('G', 26, 2, GSets.BlockSurfaceFlag[b]))
      refuse(1, "Error after reading %d integer in the G 26 data set\n", b + 1);
  }
}

// G 27: one i line per process of the block-mode run, in rising order.
void readG27() {
  if (!holds(MpiBlock >= 2, "an F 308 data set before it, in a process of rank 1 or above"))
    refuse(-1,
           "Error for G 27 data set in control file. The F 308 data set\n"
           "must be present in the control file and have an integer above 1\n\n");
  if (!atMost(MpiBlock, DivisionMPISize - 1))
    refuse(-1, "Error for MPI parameters: recompile with increased divisionMPI array\n\n");
  for (int n = 1; n <= MpiBlock; ++n) {
    if (!holds(readInt(GSets.divisionMPIGiven[n]), "%d integers, one per process, in rising order", MpiBlock))
      refuse(-1,
             "Error for G 27 data set: only %d integers are present."
             "Required number of integers are %d\n\n",
             n - 1, MpiBlock);
    if (n > 1 && !atLeast(GSets.divisionMPIGiven[n], GSets.divisionMPIGiven[n - 1]))
      refuse(-1, "Error in G 27 data set: integers have to be givein in rising order\n\n");
  }
}

void readG40() {
  readInt(GSets.NoInitTempPoints);
  if (!fitsRecord('G', 40, 1, GSets.NoInitTempPoints)) inputError(40);
  for (int n = 0; n < GSets.NoInitTempPoints; ++n)
    readFormat(" %lf %lf", &GSets.InitTempProfile[n][0], &GSets.InitTempProfile[n][1]);
}

// G 41: the profile counts only once all its pairs are read.
void readG41() {
  const int p = GSets.NoInitConcProfiles;
  if (!atMost(p + 1, MaxInitConcProfiles)) refuse(1, "Input error for G 41 in control - too many data sets");
  readFormat("%d %d", &GSets.InitConcVariable[p], &GSets.NoInitConcPoints[p]);
  if (!holds(GSets.InitConcVariable[p] >= lowestOf('G', 41, 1) && GSets.NoInitConcPoints[p] >= lowestOf('G', 41, 2) &&
                 GSets.NoInitConcPoints[p] <= valueField('G', 41, 2).hi,
             "a component at least 0 and 1 to %d points", InitProfileSize - 1))
    inputError(41);
  for (int n = 0; n < GSets.NoInitConcPoints[p]; ++n)
    readFormat(" %lf %lf", &GSets.InitConcProfile[p][n][0], &GSets.InitConcProfile[p][n][1]);
  ++GSets.NoInitConcProfiles;
}

void readG42() {
  if (!atMost(GSets.NoG42 + 1, MaxG42)) refuse(1, "Too many G 42 data sets\n");
  readFormat("%d %d", &GSets.G42Pair[GSets.NoG42][0], &GSets.G42Pair[GSets.NoG42][1]);
  ++GSets.NoG42;
}

// G 50: a bad switch is logged and reading goes on; the run does not stop.
void readG50() {
  for (int n = 0; n < 10; ++n) {
    if (!readInt(GSets.OmpSwitches[n]) || !fitsRecord('G', 50, n + 1, GSets.OmpSwitches[n]))
      logWrite("Error for G 50 data set in control file\nInteger no. %d = %d\n", n, GSets.OmpSwitches[n]);
  }
}

}  // namespace

bool handleG(int key) {
  switch (key) {
    case 1: readG1(); return true;
    case 2: readG2(); return true;
    case 3:
    case 30: readLevels(key); return true;
    case 4: readG4(); return true;
    case 5: readG5(); return true;
    case 6: readG6(); return true;
    case 7: readG7(); return true;
    case 9: readG9(); return true;
    case 10:
    case 11: readG10(key); return true;
    case 12: readG12(); return true;
    case 13: readG13(); return true;
    case 14: readG14(); return true;
    case 18: readG18(); return true;
    case 24: readG24(); return true;
    case 25: readG25(); return true;
    case 26: readG26(); return true;
    case 27: readG27(); return true;
    case 40: readG40(); return true;
    case 41: readG41(); return true;
    case 42: readG42(); return true;
    case 50: readG50(); return true;
    case 62: readG62(); return true;
    default: return false;
  }
}

}  // namespace quelm::control
