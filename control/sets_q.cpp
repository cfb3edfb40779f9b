// Q data sets: water-quality process records and component names.
#include <cstring>
#include <optional>

#include "common/heat_exchange.h"
#include "control/handlers.h"
#include "control/reader.h"
#include "control/value_table.h"
#include "model/params.h"
#include "control/values.h"

namespace quelm::control {

namespace {

// The values each process code carries after the code and the component,
// counted from its table records: `ints` integers (I1..), then `reals` real
// numbers (R1..). A code without records has no process.
struct ProcessLayout {
  int code = 0;
  int ints = 0;
  int reals = 0;
};

std::optional<ProcessLayout> findLayout(int code) {
  if (code == 0) return std::nullopt;
  ProcessLayout layout{code};
  bool found = false;
  for (const ValueField& f : valueFields()) {
    if (f.letter != 'Q' || f.number != code) continue;
    found = true;
    if (f.position == 1) continue;  // the component
    if (f.type == ValueType::Int)
      ++layout.ints;
    else
      ++layout.reals;
  }
  if (!found) return std::nullopt;
  return layout;
}

// Q 6100 lists at most five light-absorbing components (I2..I6).
constexpr int MaxLightAbsorbers = 5;

// Whether integer parameter k (0 for I1) of a record holds an acceptable
// number. Most are component numbers; Q 1002 allows one more, Q 2149 names
// per-bed-cell value arrays in I2..I4, and the count of Q 6100 must fit its
// five slots.
bool intParAccepted(int code, int k, int v) {
  if (code == 1002 && k == 0) return within(v, 0, FSets.NoComponents);
  if (code == 2149 && k >= 1) {
    // Numbers of the per-bed-cell value arrays.
    if (FSets.NoBedWQArrays <= 0)
      return holds(false, "numbers of per-bed-cell value arrays, and F 79 gives the run none");
    return holds(v >= 0 && v < FSets.NoBedWQArrays, "array numbers 0 to %d (F 79)", FSets.NoBedWQArrays - 1);
  }
  if (code == 6100 && k == 0)
    return holds(v >= 0 && v < FSets.NoComponents && v <= MaxLightAbsorbers, "a count 0 to %d, below %d (F 50)",
                 MaxLightAbsorbers, FSets.NoComponents);
  return holds(v >= 0 && v < FSets.NoComponents, "component numbers 0 to %d (F 50)", FSets.NoComponents - 1);
}

[[noreturn]] void refuseRecord(int code, int m) { refuse(1, "Input error for Q %d %d in control\n", code, m); }

void readComponentName(int m) {
  // One more character than a name slot holds, to see a word that is too long.
  char word[ComponentNameLength + 1] = {0};
  if (!atMost(m, MaxComponentNames - 1)) refuseRecord(0, m);
  const bool read = readFormat("%40s", word) == 1;
  if (!holds(read && std::strlen(word) < static_cast<size_t>(ComponentNameLength),
             "a name of 1 to %d characters without blanks", ComponentNameLength - 1))
    refuseRecord(0, m);
  std::memcpy(QSets.ComponentName[m], word, sizeof QSets.ComponentName[m]);
}

constexpr int kHeatExchangeCode = 1060;
// Water bodies exchange heat with the air at 5 to 50 W/m2 per kelvin, about
// 1e-6 to 1e-5 m/s over water's heat capacity, and the air radiates some
// 300 to 450 W/m2 into them, about 1e-4 degree m/s. A hundred times those
// is no water body's: a coefficient that gives it was written in another
// unit (an emissivity of 0.97 in place of 0.97 over 3.6e11 J/(m3 K) s/day).
constexpr double kFastestExchange = 1e-3;      // m/s
constexpr double kStrongestAirRadiation = 1e-2;  // degree m/s

// The heat exchange's coefficients give rates that water bodies have, over
// water and air of 0 to 40 degrees and winds up to 20 m/s; a negative vapour
// pressure of the air is refused where the exchange is first computed.
void checkHeatExchange(const WQProcessRecord& rec, int m) {
  const double* p = rec.realPar;
  if (p[2] < 0) return;
  const double exchange = fastestHeatExchange(p), air = strongestAirRadiation(p);
  if (!(exchange <= kFastestExchange))
    refuse(1,
           "Input error for Q %d %d in control\n"
           "The surface heat exchange of R5 and R6 changes the temperature of a water column 1 m deep by up to %g per "
           "second per degree from the air's (%g W/m2 per kelvin), where water bodies exchange about 1e-6 to 1e-5 "
           "(5 to 50 W/m2 per kelvin); the limit is %g. R5 is the emissivity of the water over 3.617e11 (0.97 gives "
           "2.68e-12), R6 the conduction coefficient (about 4e-7): see the reference's surface heat exchange\n",
           rec.code, m, exchange, exchange * 4.186e6, kFastestExchange);
  if (!(air <= kStrongestAirRadiation))
    refuse(1,
           "Input error for Q %d %d in control\n"
           "The radiation of the air of R2 to R4 warms a water column 1 m deep by up to %g degrees per second "
           "(%g W/m2), where the air gives about 1e-4 (300 to 450 W/m2); the limit is %g. The factor 1 - R4 carries "
           "the air's emissivity share over 3.617e11 (R2 0.6, R4 1 - 2.7e-12): see the reference's surface heat "
           "exchange\n",
           rec.code, m, air, air * 4.186e6, kStrongestAirRadiation);
}

// Codes 4, 1004 and 2004 add at least the concentration of their second
// component I2 (the product of I1 and I2 bounded below by it). Where I2 is
// the component itself, it grows by at least its own concentration per
// second (over a top or bottom cell's height for 1004 and 2004): some e^100
// in 100 s for a cell 1 m high, which no process of a water body does and
// which runs away within the first steps.
bool feedsOnItself(int code, int m, const int* intPar) {
  return (code == 4 || code == 1004 || code == 2004) && intPar[1] == m;
}

}  // namespace

bool isProcessCode(int code) { return findLayout(code).has_value(); }

void handleQ(int code, int m) {
  if (code < 0 || code > 10000 || m < 0 || m >= FSets.NoComponents) {
    if (FSets.NoComponents < 1)
      noteAllowed("no component before an F 50 or F 67 data set gives them");
    else
      noteAllowed("codes 0 to 10000, components 0 to %d (F 50)", FSets.NoComponents - 1);
    refuse(1, "Input error for Q %d in control\n", code);
  }
  if (code == 0) {
    readComponentName(m);
    return;
  }
  const std::optional<ProcessLayout> layout = findLayout(code);
  // A code without a process is a mistake: its values would be skipped.
  if (!layout) {
    noteAllowed("0 and the codes of the water-quality processes");
    refuse(-1, "Error in control file: data set Q %d %d does not exist\n", code, m);
  }
  if (!holds(QSets.NoWQProcesses < MaxWQProcesses, "at most %d process data sets", MaxWQProcesses)) refuseRecord(code, m);

  WQProcessRecord& rec = QSets.WQProcess[QSets.NoWQProcesses];
  rec = WQProcessRecord{};
  int read = 0;
  for (int k = 0; k < layout->ints && readInt(rec.intPar[k]); ++k) ++read;
  for (int k = 0; read >= layout->ints && k < layout->reals && readDouble(rec.realPar[k]); ++k) ++read;
  if (!holds(read == layout->ints + layout->reals, "%d integers and %d numbers after the component", layout->ints,
             layout->reals))
    refuseRecord(code, m);
  for (int k = 0; k < layout->ints; ++k)
    if (!intParAccepted(code, k, rec.intPar[k])) refuseRecord(code, m);

  if (feedsOnItself(code, m, rec.intPar))
    refuse(1,
           "Input error for Q %d %d in control\n"
           "Its source is at least the concentration of its second component (I2 = %d), here component %d "
           "itself: the component would grow by at least its own concentration every second and run away. "
           "Give I2 another component, or code %d for the plain product of I1 and I2\n",
           code, m, rec.intPar[1], m, code - 1);
  rec.component = m;
  rec.code = code;
  if (code == kHeatExchangeCode) checkHeatExchange(rec, m);
  ++QSets.NoWQProcesses;
}

}  // namespace quelm::control
