// S, N, I, M, H and L data sets, and the defaults of the Q to L data sets
// (the Q handler is in sets_q.cpp).
#include <algorithm>

#include "common/log.h"
#include "control/handlers.h"
#include "control/reader.h"
#include "control/value_table_rows.h"
#include "model/params.h"
#include "control/values.h"

namespace quelm::control {

namespace {

// The default point list 14.
constexpr int DefaultHList = 14;
constexpr double DefaultHValues[] = {-1.0, -0.1, -0.01, 0.01, 0.1, 1.0, 100.0};
constexpr int DefaultHInt1[] = {3, 1, 2, 4, 8, 5, 7};
constexpr int DefaultHInt2 = 2;

}  // namespace

void setDefaultsQSNIMHL() {
  for (WQProcessRecord& r : QSets.WQProcess) r = WQProcessRecord{};
  QSets.NoWQProcesses = 0;
  for (auto& name : QSets.ComponentName)
    for (char& c : name) c = 0;

  for (int s = 0; s < MaxSizeSlots; ++s) {
    SSets.SedDiameter[s] = 0;
    SSets.SedFallVelocity[s] = 0;
    ISets.SedInflowConcI[s] = 0;
  }
  for (auto& row : NSets.GrainDistrib)
    for (double& f : row) f = 0;
  NSets.GrainDistrib[0][1] = 1.0;
  NSets.NoNDataSets = 0;

  for (GroupInflowConcRecord& g : MSets.GroupInflowConc)
    for (int k = 0; k < MaxInflowVariables; ++k) {
      g.column[k] = -1;
      g.value[k] = 0;
    }
  MSets.NoGroupInflowConc = 0;

  for (HPointList& list : HSets.HPointLists) list = HPointList{};
  HPointList& list = HSets.HPointLists[DefaultHList];
  list.noPoints = 7;
  for (int i = 0; i < list.noPoints; ++i) {
    list.value[i] = DefaultHValues[i];
    list.int1[i] = DefaultHInt1[i];
    list.int2[i] = DefaultHInt2;
  }

  setTableDefaults('L');
  for (double& v : LSets.LValues) v = 0;
}


namespace {

// A value within the range of its table record (all ranges here are closed
// or open at the bottom only).
bool fitsRecord(char letter, int number, int position, double v) {
  const ValueField& f = valueField(letter, number, position);
  return f.lo == -kNoLimit ? atMost(v, f.hi) : within(v, f.lo, f.hi);
}

}  // namespace

// Sizes come coarsest first, so each diameter is at most that of the size
// before it. One size past NoSizes is accepted.
void handleS(int j) {
  if (!within(j, 1, std::min(GSets.NoSizes + 1, MaxSizeSlots - 1)))
    refuse(1, "Input error for S in control: incorrect first integer\n");
  double diameter = 0, fallVelocity = 0;
  if (!counted(readFormat(" %lf %lf", &diameter, &fallVelocity), 2) || !fitsRecord('S', 1, 1, diameter) ||
      !fitsRecord('S', 1, 2, fallVelocity))
    refuse(1, "Input error for S in control in second or third float for i=%d\n", j);
  if (j >= 2 && !atMost(diameter, SSets.SedDiameter[j - 1]))
    refuse(1, "Input error for S %d in control file: The coarsest sediment sizes have to be given first\n", j);
  SSets.SedDiameter[j] = diameter;
  SSets.SedFallVelocity[j] = fallVelocity;
}

// Only distribution 0 is used; others are stored after a warning. A value
// that cannot be read leaves the stored fraction as it was.
void handleN(int d, int i) {
  const ValueField& size = valueField('N', 0, 1);
  const int MaxNSize = static_cast<int>(size.hi);
  const bool fits = d >= 0 && d < MaxGrainDistribs && i >= size.lo && i <= MaxNSize;
  double fraction = fits ? NSets.GrainDistrib[d][i] : 0.0;
  readFormat(" %lf", &fraction);
  if (d >= 1)
    logWrite(
        "Input error for N data set in control file: in QUELM 2 there is only\n"
        "one grain size distribution for the N data sets, and it has number 0.\n"
        "If you want a spatially varying grain size distribution, use the fracres file\n\n");
  if (!holds(fits, "distributions 0 to %d, sizes 1 to %d", MaxGrainDistribs - 1, MaxNSize) ||
      !fitsRecord('N', 0, 2, fraction))
    refuse(1, "Input error for N data set in control file, size %d, fraction %lf\n", i, fraction);
  NSets.GrainDistrib[d][i] = fraction;
  ++NSets.NoNDataSets;
}

void refuseNForm() {
  noteAllowed("N 0 size fraction, one line per size, the size an integer 1 to %d",
              static_cast<int>(valueField('N', 0, 1).hi));
  refuse(1,
         "Input error for N data set in control file: the size is not an integer; the bed is given as "
         "N 0 size fraction, one line per size\n");
}

void handleI(int j) {
  if (!within(j, 0, std::min(GSets.NoSizes, MaxSizeSlots - 1))) refuse(1, "Input error for I in control");
  logWrite(
      "Warning, the values on the I data set in the control file are not used in QUELM 2\n"
      "Use the timei file or the M data set instead\n\n");
  readFormat(" %lf ", &ISets.SedInflowConcI[j]);
}

// Variable k is a component (below NoComponents) or a sediment size (up to
// NoSizes). Each accepted data set gets the next running number, which
// selects its concentration column in the time series.
void handleM(int g) {
  if (!within(g, 1, MaxDischargeGroups - 1))
    refuse(1, "Error for M %d data set\nFirst integer must be between 1 and %d\n", g, MaxDischargeGroups - 1);
  int k = -1;
  readFormat(" %d", &k);
  const ValueField& variable = valueField('M', 1, 1);
  if (!within(k, variable.lo, std::min<double>(std::max(FSets.NoComponents - 1, GSets.NoSizes), variable.hi)))
    refuse(1,
           "Error for M %d %d data set\n"
           "Second integer less than zero, or larger than what is given on F 50 data set\n"
           "It names a sediment size, up to G 1's fourth value (%d here), or a water-quality component, up "
           "to F 50's count less one (%d here)\n",
           g, k, GSets.NoSizes, std::max(FSets.NoComponents - 1, 0));
  double value = 0;
  if (!holds(readFormat("%lf", &value) == 1, "a number")) refuse(1, "Error for M %d %d data set\n", g, k);
  MSets.GroupInflowConc[g].value[k] = value;
  MSets.GroupInflowConc[g].column[k] = MSets.NoGroupInflowConc;
  ++MSets.NoGroupInflowConc;
}

// A list number without a list leaves its values to the scanner as text.
bool handleH(int h) {
  if (h < 0 || h >= MaxHPointLists) return false;
  HPointList& list = HSets.HPointLists[h];
  int count = list.noPoints;
  readFormat("%d", &count);
  if (!atMost(count, valueField('H', 0, 1).hi))
    refuse(1, "Input error for H %d in control\nData points must not exceed 20\n", h);
  list.noPoints = count;
  for (int i = 0; i < count; ++i) {
    readFormat("%lf %d %d", &list.value[i], &list.int1[i], &list.int2[i]);
    if (!fitsRecord('H', 0, 3, list.int1[i]) || !fitsRecord('H', 0, 4, list.int2[i]))
      refuse(1, "Input error for H %d in control\n", h);
  }
  return true;
}

void handleL() {
  readFormat("%d", &LSets.NoLValues);
  if (!fitsRecord('L', -1, 1, LSets.NoLValues)) refuse(1, "Input error for L in control\n");
  for (int i = 0; i < LSets.NoLValues; ++i) readFormat("%lf", &LSets.LValues[i]);
}

}  // namespace quelm::control
