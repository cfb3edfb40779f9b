// K, P, T and W data sets: iterations and per-equation solver settings,
// output options, the title, friction and water level, grid lines, walls,
// fixed points and attractors. The scanner has consumed the white space
// after the K, P and W keys.
#include <algorithm>

#include "control/after_reading.h"
#include "control/handlers.h"
#include "control/reader.h"
#include "control/table_checks.h"
#include "control/value_table_rows.h"
#include "model/params.h"
#include "control/values.h"

namespace quelm::control {

namespace {

[[noreturn]] void inputError(char letter, int key) { refuse(1, "Input error for %c %d in control", letter, key); }

bool inRange(long long v, long long lo, long long hi) { return within(static_cast<double>(v), lo, hi); }

// ---- K ----

// K 4 to K 6: one integer per equation 1..6, each tested as it is read.
void readEquationInts(int key, int* table) {
  for (int e = 1; e <= 6; ++e) {
    readInt(table[e]);
    if (!fitsRecord('K', key, e, table[e])) inputError('K', key);
  }
}

// ---- P ----

// P 12 and P 13: a first integer, a count and that many values.
void readValueList(int key, int& first, int& count, int* values) {
  const int n = readFormat("%d %d", &first, &count);
  if (!counted(n, 2) || !fitsRecord('P', key, 1, first) || !fitsRecord('P', key, 2, count))
    refuse(1, "Error 1 reading P %d data set\n", key);
  for (int v = 1; v <= count; ++v) {
    if (readFormat("%d ", &values[v]) != 1 || !fitsRecord('P', key, 3, values[v]))
      refuse(1, "Error 2 reading P %d data set\n", key);
  }
}

// ---- W ----

void readW1() {
  readFormat(" %lf %lf %lf", &WSets.StricklerCoef, &WSets.W1Real2, &WSets.InitWaterLevel);
  if (!(fitsRecord('W', 1, 1, WSets.StricklerCoef) && fitsRecord('W', 1, 2, WSets.W1Real2) &&
        atMost(WSets.InitWaterLevel, valueField('W', 1, 3).hi)))
    inputError('W', 1);
  WSets.W1Given = 1;
}

// W 2: a count and that many grid lines in 1..NoGridI, not decreasing
// (element 0 holds 0, so the first value is tested against 1..NoGridI).
void readW2() {
  readFormat(" %d", &WSets.NoW2Values);
  if (!fitsRecord('W', 2, 1, WSets.NoW2Values)) inputError('W', 2);
  const int lowest = static_cast<int>(valueField('W', 2, 2).lo);
  for (int v = 1; v <= WSets.NoW2Values; ++v) {
    readInt(WSets.W2Values[v]);
    if (!inRange(WSets.W2Values[v], std::max(lowest, WSets.W2Values[v - 1]), GSets.NoGridI)) inputError('W', 2);
  }
}

// W 4: a wall across direction dir at grid line node, over two ranges in the
// other directions (in the order i, j, k).
void readW4() {
  ++WSets.MWallNo;
  const char* head = "Input error for W 4 in control\n";
  if (WSets.MWallNo > MaxMWall) refuse(1, "%sMWallNo = %d, too large\n", head, WSets.MWallNo);
  const int n = WSets.MWallNo;
  MWallRec& w = WSets.MWall[n];
  readFormat("%d %d %d %d %d %d %d", &w.dir, &w.posneg, &w.node, &w.start1, &w.end1, &w.start2, &w.end2);
  if (!fitsRecord('W', 4, 1, w.dir)) refuse(1, "%sMWall(%d).dir = %d\n", head, n, w.dir);
  if (!fitsRecord('W', 4, 2, w.posneg)) refuse(1, "%sMWall(%d).posneg = %d\n", head, n, w.posneg);
  if (!holds(w.start1 >= valueField('W', 4, 4).lo && w.start2 >= valueField('W', 4, 6).lo && w.end1 >= w.start1 &&
                 w.end2 >= w.start2,
             "ranges from 1 up, each end not below its start"))
    refuse(1, "%sA-MWall(%d)\n", head, n);
  const int size[3] = {GSets.NoGridI, GSets.NoGridJ, GSets.NoGridK};
  const int d = w.dir - 1;
  if (!inRange(w.node, static_cast<long long>(valueField('W', 4, 3).lo), size[d]))
    refuse(1, "%sA-MWall(%d).node = %d\n", head, n, w.node);
  const int other1 = d == 0 ? 1 : 0;
  const int other2 = d == 2 ? 1 : 2;
  if (!holds(w.end1 <= size[other1] && w.end2 <= size[other2], "range ends at most %d and %d", size[other1],
             size[other2]))
    refuse(1, "%sB-MWall(%d)\n", head, n);
}

void readW6() {
  ++WSets.NoMovePointCountGiven;
  if (WSets.NoMovePointCountGiven >= NoMovePointSize) refuse(1, "Error, too many W 6 data sets\n");
  const int n = WSets.NoMovePointCountGiven;
  readFormat("%d %d", &WSets.NoMovePointIGiven[n], &WSets.NoMovePointJGiven[n]);
  if (!fitsRecordUpTo('W', 6, 1, WSets.NoMovePointIGiven[n], GSets.NoGridI) ||
      !fitsRecordUpTo('W', 6, 2, WSets.NoMovePointJGiven[n], GSets.NoGridJ))
    refuse(1, "Input error for W 6 in control: point no. %d outside the grid\n", n);
}

void readW7() {
  ++WSets.NoAttractors;
  if (WSets.NoAttractors > MaxAttractors) refuse(1, "Error, too many W 7 data sets\n");
  const int n = WSets.NoAttractors;
  AttractorRec& a = WSets.Attractor[n];
  readFormat("%d %d %d", &a.type, &a.i, &a.j);
  if (!fitsRecordUpTo('W', 7, 2, a.i, GSets.NoGridI) || !fitsRecordUpTo('W', 7, 3, a.j, GSets.NoGridJ) ||
      !fitsRecord('W', 7, 1, a.type))
    refuse(1, "Integer error, for data set W 7, %d\n", n);
  readFormat("%lf %lf", &a.strength, &a.decay);
}

}  // namespace

bool handleK(int key) {
  switch (key) {
    case 1:
      readFormat("%d %d", &KSets.iterGlobalMax, &KSets.SurfaceRefInterval);
      // No outer iteration would leave the flow field as it started and
      // report it converged. 0 serves runs that compute no water flow (a
      // sediment loop on a flow read from file): it is checked against the
      // task letters once they are all known.
      if (!atLeast(KSets.iterGlobalMax, valueField('K', 1, 1).lo)) inputError('K', 1);
      if (KSets.iterGlobalMax < 1) K1ZeroLine = currentDataSetLine();
      return true;
    case 2:
      readFormat("%d %d", &KSets.K2Int1, &KSets.SurfaceUpdateFlag);
      if (!fitsRecord('K', 2, 1, KSets.K2Int1) || !fitsRecord('K', 2, 2, KSets.SurfaceUpdateFlag)) inputError('K', 2);
      return true;
    case 3:
      for (int e = 1; e <= 6; ++e) {
        const bool read = readDouble(KSets.Relax[e]);
        if (read && fitsRecord('K', 3, e, KSets.Relax[e])) continue;
        const ValueField& f = valueField('K', 3, e);
        if (read)
          noteAllowed("six relaxation factors (U, V, W, pressure correction, k, epsilon), each %g to %g", f.lo, f.hi);
        else
          noteAllowed("six relaxation factors (U, V, W, pressure correction, k, epsilon), each %g to %g; %d given",
                      f.lo, f.hi, e - 1);
        inputError('K', 3);
      }
      return true;
    case 4:
      readEquationInts(4, KSets.SolverSweeps);
      return true;
    case 5:
      readEquationInts(5, KSets.SolverChoice);
      return true;
    case 6:
      readEquationInts(6, KSets.SchemeFlagGiven);
      return true;
    default:
      return false;
  }
}

}  // namespace quelm::control

namespace quelm::control {

// The records' lower ends, and at most one past G 1's sizes.
bool plotPositionFits(int p3Int1, int plotJ, int plotLevel, int plotSize) {
  return control::holds(p3Int1 >= valueField('P', 3, 1).lo && plotJ >= valueField('P', 3, 2).lo &&
                            plotJ <= GSets.NoGridJ + 1LL && plotLevel >= valueField('P', 3, 3).lo &&
                            plotLevel <= GSets.NoGridK + 1LL && plotSize >= valueField('P', 3, 4).lo && plotSize <= GSets.NoSizes,
                        "first value at least 1, j line 0 to %lld, level 1 to %lld, size 0 to %d", GSets.NoGridJ + 1LL,
                        GSets.NoGridK + 1LL, GSets.NoSizes);
}

}  // namespace quelm::control

namespace quelm::control {

bool handleP(int key) {
  switch (key) {
    case 2:
      readFormat("%lf%lf%lf%lf%lf", &PSets.P2Real1, &PSets.P2Real2, &PSets.P2Real3, &PSets.P2Real4, &PSets.P2Real5);
      return true;
    case 3:
      readFormat("%d%d%d%d", &PSets.P3Int1, &PSets.PlotJ, &PSets.PlotLevel, &PSets.PlotSize);
      if (!plotPositionFits(PSets.P3Int1, PSets.PlotJ, PSets.PlotLevel, PSets.PlotSize)) inputError('P', 3);
      return true;
    case 4:
      readCharRaw(PSets.Plot2DLetterGiven);
      return true;
    case 5:
      readInt(PSets.P5Int1);
      return true;
    case 6:
      if (!holds(readFormat("%lf %lf", &PSets.P6Real1, &PSets.P6Real2) == 2 && PSets.P6Real1 <= PSets.P6Real2,
                 "two numbers, the first not above the second"))
        inputError('P', 6);
      PSets.P6Given = 1;
      return true;
    case 7:
      readCharRaw(PSets.P7Char1);
      return true;
    case 8:
      readInt(PSets.P8Int1);
      return true;
    case 9:
      readInt(PSets.NumberedOutput);
      return true;
    case 10:
      readInt(PSets.ResultInterval);
      return true;
    case 11:
      readInt(PSets.MonitorType);
      return true;
    case 12:
      readValueList(12, PSets.P12Int1, PSets.NoP12Values, PSets.P12Values);
      return true;
    case 13:
      readValueList(13, PSets.P13Int1, PSets.NoP13Values, PSets.P13Values);
      return true;
    case 14:
      if (!readDouble(PSets.P14Real1) || !atLeast(PSets.P14Real1, valueField('P', 14, 1).lo))
        refuse(1, "Error reading P 14 data set\n");
      return true;
    case 15:
      if (!readInt(PSets.DebugResultIter) || !atLeast(PSets.DebugResultIter, valueField('P', 15, 1).lo))
        refuse(1, "Error reading P 15 data set\n");
      return true;
    case 16:
      // The second and fourth values at most one past G 1's i and j lines.
      if (!holds(readFormat("%d %d %d %d", &PSets.P16Int1, &PSets.P16Int2, &PSets.P16Int3, &PSets.P16Int4) == 4 &&
                     PSets.P16Int1 >= valueField('P', 16, 1).lo && PSets.P16Int2 <= GSets.NoGridI + 1LL &&
                     PSets.P16Int3 >= valueField('P', 16, 3).lo && PSets.P16Int4 <= GSets.NoGridJ + 1LL,
                 "four integers: the first at least -1, the second at most %lld, the third at least 1, the fourth "
                 "at most %lld",
                 GSets.NoGridI + 1LL, GSets.NoGridJ + 1LL))
        refuse(1, "Error reading P 16 data set\n");
      return true;
    default:
      return false;
  }
}

// T: the characters right after the letter, from element 1, while they are
// printable. The character that ends the title (the first one that is not
// printable, or the one after 68 stored) is consumed and becomes a blank;
// the rest of a longer line goes back to the scanner.
void handleT() {
  for (int pos = 1; pos <= MaxTitleChars + 1; ++pos) {
    char c = 0;
    bool got = readCharRaw(c);
    if (pos > MaxTitleChars || !got || c < ' ' || c > '~') {
      TSets.Title[pos] = ' ';
      return;
    }
    TSets.Title[pos] = c;
  }
}

bool handleW(int key) {
  switch (key) {
    case 1: readW1(); return true;
    case 2: readW2(); return true;
    case 4: readW4(); return true;
    case 6: readW6(); return true;
    case 7: readW7(); return true;
    default: return false;
  }
}

}  // namespace quelm::control
