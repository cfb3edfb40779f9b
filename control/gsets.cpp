// G data sets: grid sizes, level table, windows and boxes, free surface,
// discharge-group records, initial fields, output entries, block groups,
// process division and thread switches. Limits use the values in force when
// the data set is read.
#include "common/log.h"
#include "control/handlers.h"
#include "control/reader.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm::control {

namespace {

[[noreturn]] void inputError(int key) { refuse(1, "Input error for G %d in control", key); }

// Limits are formed in long long: a huge grid size from G 1 must not overflow.
bool inRange(long long v, long long lo, long long hi) { return within(static_cast<double>(v), lo, hi); }

// An index in 0..size+4 in each direction (G 4, G 5).
bool inBoxRange(int i, int j, int k) {
  return inRange(i, 0, NoGridI + 4LL) && inRange(j, 0, NoGridJ + 4LL) && inRange(k, 0, NoGridK + 4LL);
}

// A table data set: raises the count, then refuses the data set that would
// exceed the capacity before anything of it is read.
int nextRecord(int& count, int capacity, int key) {
  ++count;
  if (count > capacity)
    refuse(1, "Input error for G %d in control\nData sets must not exceed %d\n", key, capacity);
  return count;
}

// All four values must be read: a G 1 read in part would keep defaults for
// the rest and size the arrays for another grid than the files hold.
void readG1() {
  const int n = readFormat("%d%d%d%d", &NoGridI, &NoGridJ, &NoGridK, &NoSizes);
  if (n != 4 || NoGridI < 4 || NoGridJ < 4 || NoGridK < 2 || !inRange(NoSizes, 0, MaxSizes)) inputError(1);
}

void readG2() {
  readFormat("%d%d%d%d", &G2Int1, &G2Int2, &G2Int3, &G2Int4);
  if (!(2 <= G2Int1 && G2Int1 <= G2Int2 && G2Int2 <= NoGridI && 2 <= G2Int3 && G2Int3 <= G2Int4 &&
        G2Int4 <= NoGridJ))
    inputError(2);
}

// G 3 and G 30: one level per grid level, none below the one before it.
void readLevels(int key) {
  if (NoGridK >= VerticalDistributionSize) inputError(key);
  for (int k = 1; k <= NoGridK; ++k) {
    if (!readDouble(VerticalDistribution[k]) || VerticalDistribution[k] < VerticalDistribution[k - 1])
      inputError(key);
  }
}

// The size values of G 4 and G 5, read once the indexes have passed.
bool sizeValuesFit() { return NoSizes < G5ValuesSize; }
void readSizeValues() {
  for (int s = 1; s <= NoSizes; ++s) readDouble(G5Values[s]);
}

void readG4() {
  readFormat("%d%d%d", &G5Int1, &G5Int3, &G5Int5);
  if (!inBoxRange(G5Int1, G5Int3, G5Int5) || !sizeValuesFit())
    inputError(4);
  readSizeValues();
}

void readG5() {
  readFormat("%d%d%d%d%d%d", &G5Int1, &G5Int2, &G5Int3, &G5Int4, &G5Int5, &G5Int6);
  const char* head = "Input error for G 5 in control\n";
  if (!inBoxRange(G5Int1, G5Int3, G5Int5)) refuse(1, "%sWrong first indexes", head);
  if (!inBoxRange(G5Int2, G5Int4, G5Int6)) refuse(1, "%sWrong second indexes", head);
  if (G5Int1 > G5Int2 || G5Int3 > G5Int4 || G5Int5 > G5Int6) refuse(1, "%sWrong match beween indexes", head);
  if (!sizeValuesFit()) refuse(1, "%sToo many sediment sizes: %d, at most %d\n", head, NoSizes, G5ValuesSize - 1);
  readSizeValues();
}

void readG9() {
  readInt(G9Int1);
  if (!inRange(G9Int1, 1, NoGridI)) refuseStandard('G', 9);
}

// G 10 and G 11 share one table; G 10 fixes the second value at 2.
void readG10(int key) {
  G10Rec& r = G10Record[nextRecord(NoG10, MaxG10, key)];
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
  if (r.i2 > NoGridI + 1LL || r.j2 > NoGridJ + 1LL || r.k2 > NoGridK + 1LL || r.i1 < 2 || r.j1 < 2 ||
      r.k1 < 2)
    inputError(key);
}

void readG13() {
  G13Rec& r = G13Box[nextRecord(NoG13, MaxG13, 13)];
  readFormat("%d%d%d%d%d%d%d", &r.type, &r.i1, &r.i2, &r.j1, &r.j2, &r.k1, &r.k2);
  if (!inRange(r.type, 0, 4) || r.i2 > NoGridI + 1LL || r.j2 > NoGridJ + 1LL || r.k2 > NoGridK + 1LL || r.i1 < 2 ||
      r.j1 < 2 || r.k1 < 2)
    inputError(13);
}

void readG14() {
  G14Rec& r = G14Record[nextRecord(NoG14, MaxG14, 14)];
  readFormat("%d%d%d%d", &r.type, &r.i, &r.j, &r.k);
  if (!inRange(r.type, 1, 6) || !inRange(r.i, 2, NoGridI + 1LL) || !inRange(r.j, 2, NoGridJ + 1LL) ||
      !inRange(r.k, 2, NoGridK + 1LL))
    inputError(14);
}

// The ranges shared by G 6 and G 62.
bool surfaceRefAccepted() {
  return inRange(SurfaceRefCellGiven, 0, MaxCeller) && SurfaceRefCell2Given >= 0 && SurfaceRefGroup1 >= 0 &&
         SurfaceRefRelax >= 1e-5 && SurfaceRefRelax <= 10 && SurfaceRefResidual >= 1e-10 &&
         SurfaceRefResidual <= 10;
}

void readG6() {
  readFormat("%d %d %d %lf %lf\n", &SurfaceRefCellGiven, &SurfaceRefCell2Given, &SurfaceRefGroup1, &SurfaceRefRelax,
             &SurfaceRefResidual);
  if (!surfaceRefAccepted()) refuse(1, "Input error for G 6 in control\n");
}

void readG62() {
  int n = readFormat("%d %d %d %d %lf %lf\n", &SurfaceRefCellGiven, &SurfaceRefCell2Given, &SurfaceRefGroup1,
                     &SurfaceRefGroup2, &SurfaceRefRelax, &SurfaceRefResidual);
  if (n < 6) refuse(1, "Input error for G 62 in control. Have you provided 6 parameters?\n");
  if (!surfaceRefAccepted() || SurfaceRefGroup2 < 0)
    refuse(1, "Input error for one of the values on the G 62 data set in the in control file\n");
}

void readG7() {
  G7Rec& r = G7Record[nextRecord(NoG7, MaxG7, 7)];
  int* ints[8] = {&r.inOutFlag, &r.int2, &r.int3, &r.int4, &r.int5, &r.int6, &r.int7, &r.int8};
  for (int* p : ints) readFormat("%d ", p);
  readFormat(" %lf %lf %lf %lf", &r.real1, &r.real2, &r.real3, &r.real4);
}

void readG12() {
  G12Rec& r = G12Record[nextRecord(NoG12, MaxG12, 12)];
  readInt(r.int1);
  if (!inRange(r.int1, 1, 9)) refuse(1, "Input error for G 12, first parameter, in control");
  if (NoSizes > MaxSizes) refuse(1, "Input error for G 12, concentration, in control");
  for (int s = 1; s <= NoSizes; ++s) {
    readDouble(r.concentration[s]);
    if (r.concentration[s] < 0 || r.concentration[s] > 1)
      refuse(1, "Input error for G 12, concentration, in control");
  }
}

void readG18() {
  ++NoInitFlowValues;
  if (NoInitFlowValues > MaxInitFlowValues) refuse(-2, "Increase array for G 18 and recompile\n");
  InitFlowRec& r = InitFlowValues[NoInitFlowValues];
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
  if (!readInt(NoOutputVariablesGiven) || NoOutputVariablesGiven < 0)
    refuse(1, "The G 24 data set has to include a positive integer first\n");
  if (NoOutputVariablesGiven > MaxOutputVariables) refuse(1, "Too many points in G 24 data set\n");
  for (int e = 0; e < NoOutputVariablesGiven; ++e) {
    OutputVariableRec& r = OutputVariableGiven[e];
    char c = r.letter;
    for (int n = 1; n <= 10; ++n) {
      if (!readCharRaw(c) || c != ' ') break;
    }
    r.letter = c;
    if (readFormat("%d %d", &r.level, &r.size) != 2 || !inRange(r.level, 0, NoGridK) ||
        !inRange(r.size, 0, NoSizes))
      refuse(1, "Error in G 24 data set, variable no. %d\n", e);
    if (r.letter == 'N' && FlagTSC != 3)
      logWrite("Error in G 24 data set. The N variable can not be used when the F 37 data set is not 3\n");
  }
}

void readG25() {
  readInt(NoBlockGroupEntriesGiven);
  if (!inRange(NoBlockGroupEntriesGiven, 1, MaxBlockGroupEntries)) refuse(1, "Error first integer on G 25 data set\n");
  for (int b = 1; b <= NoBlockGroupEntriesGiven; ++b) {
    readInt(BlockGroupGiven[b]);
    if (!inRange(BlockGroupGiven[b], 0, 20)) refuse(1, "Error for integer no. %d on G 25 data set\n", b + 1);
  }
}

void readG26() {
  readInt(NoBlockSurfaceFlag);
  if (!inRange(NoBlockSurfaceFlag, 1, MaxBlockSurfaceFlags)) refuse(1, "Error first integer on G 26 data set\n");
  for (int b = 1; b <= NoBlockSurfaceFlag; ++b) {
    if (!readInt(BlockSurfaceFlag[b]) || !inRange(BlockSurfaceFlag[b], 0, 10))
      refuse(1, "Error after reading %d integer in the G 26 data set\n", b + 1);
  }
}

// G 27: one i line per process of the block-mode run, in rising order.
void readG27() {
  if (MpiBlock < 2)
    refuse(-1,
           "Error for G 27 data set in control file. The F 308 data set\n"
           "must be present in the control file and have an integer above 1\n\n");
  if (MpiBlock >= DivisionMPISize)
    refuse(-1, "Error for MPI parameters: recompile with increased divisionMPI array\n\n");
  for (int n = 1; n <= MpiBlock; ++n) {
    if (!readInt(divisionMPIGiven[n]))
      refuse(-1,
             "Error for G 27 data set: only %d integers are present."
             "Required number of integers are %d\n\n",
             n - 1, MpiBlock);
    if (n > 1 && divisionMPIGiven[n] < divisionMPIGiven[n - 1])
      refuse(-1, "Error in G 27 data set: integers have to be givein in rising order\n\n");
  }
}

void readG40() {
  readInt(NoInitTempPoints);
  if (!inRange(NoInitTempPoints, 1, InitProfileSize - 1)) inputError(40);
  for (int n = 0; n < NoInitTempPoints; ++n)
    readFormat(" %lf %lf", &InitTempProfile[n][0], &InitTempProfile[n][1]);
}

// G 41: the profile counts only once all its pairs are read.
void readG41() {
  const int p = NoInitConcProfiles;
  if (p >= MaxInitConcProfiles) refuse(1, "Input error for G 41 in control - too many data sets");
  readFormat("%d %d", &InitConcVariable[p], &NoInitConcPoints[p]);
  if (InitConcVariable[p] < 0 || !inRange(NoInitConcPoints[p], 1, InitProfileSize - 1)) inputError(41);
  for (int n = 0; n < NoInitConcPoints[p]; ++n)
    readFormat(" %lf %lf", &InitConcProfile[p][n][0], &InitConcProfile[p][n][1]);
  ++NoInitConcProfiles;
}

void readG42() {
  if (NoG42 >= MaxG42) refuse(1, "Too many G 42 data sets\n");
  readFormat("%d %d", &G42Pair[NoG42][0], &G42Pair[NoG42][1]);
  ++NoG42;
}

// G 50: a bad switch is logged and reading goes on; the run does not stop.
void readG50() {
  for (int n = 0; n < 10; ++n) {
    if (!readInt(OmpSwitches[n]) || !inRange(OmpSwitches[n], 0, 2))
      logWrite("Error for G 50 data set in control file\nInteger no. %d = %d\n", n, OmpSwitches[n]);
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
