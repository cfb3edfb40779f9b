// The value table's records of the Q data sets: "Q code m values", the
// process code, the component m whose equation the process acts on, then
// the code's integer parameters I1... and real parameters R1.... Q 0 names
// component m. The records are made from one line per process code, which
// the Q handler also reads to know how many values each code carries.
#include <array>

#include "control/value_table_rows.h"

#include "model/params.h"
#include "control/values.h"

namespace quelm::control {

namespace {

struct ProcessRow {
  int code;
  int ints;   // I1..
  int reals;  // R1..
  const char* what;
};

// "sources" processes act through the source terms of the component
// equation, "process table" ones through the table of process terms
// evaluated in every cell.
constexpr ProcessRow kProcesses[] = {
    {1, 0, 1,
     "sources: volume source in every cell of R1 (1 - abs(R1))^(N dt - 1) per second, N the passes per step (F "
     "33) and dt the step: a factor that stays the same for the whole run (1 / (1 - abs(R1)) in a steady run), "
     "not a decay in time; a loss (R1 below 0) takes out no more than a cell holds"},
    {5, 0, 1, "sources: term through the bottom face of every cell with rate R1"},
    {11, 0, 1,
     "sources: vertical movement of m through the cell tops with velocity R1 (positive upwards; settling below "
     "0), upwind and implicit, so a cell never gives more than it holds at any step"},
    {1001, 0, 1,
     "sources: flux R1 per unit water-surface area into the top cells; a loss (R1 below 0) takes out no more than "
     "a cell holds"},
    {2001, 0, 1, "sources: source with rate R1 in the bottom cells"},
    {1102, 0, 2,
     "sources: exchange through the water surface towards the value R1 with the exchange velocity (m/s) R2 "
     "times the top cell's eddy viscosity, the value G 24 letter d writes in kg/(m s) (1000 x 0.09 k^2 / "
     "epsilon with the k-epsilon models, about 1000 times the kinematic one), so R2 is in m2 s/kg; the part "
     "with m's own concentration is implicit, so the surface value is approached and never overshot at any "
     "step"},
    {2030, 0, 3,
     "sources: flux from the bed into the bottom cells driven by the bed shear above the threshold R1, with "
     "factor R2 and exponent R3"},
    {42, 0, 4,
     "process table: light-limited growth of m; light extinction R1 per unit of m plus R2, rate R3, light "
     "saturation R4; needs the irradiance in timei"},
    {51, 0, 5,
     "process table: vertical migration of m towards a preferred light R3 with speed R4 and light scale R5; "
     "extinction R1 per unit of m plus R2; needs the irradiance in timei"},
    {1060, 0, 6,
     "sources: heat exchange through the water surface in the top cells, computed with the temperature of "
     "component 0: R1 weights the irradiance, R2 to R6 the atmospheric and back radiation, conduction and "
     "evaporation (units, typical values and a worked case under Surface heat exchange below); coefficients "
     "that change a water column 1 m deep by more than 1e-3 per second per degree from the air's, or that let "
     "the air radiate more than 1e-2 degree m/s into it, are refused with the reason; needs the air temperature "
     "in timei"},
    {81, 0, 8,
     "process table: vertical movement of m with a light-dependent density (extinction R1, R2; density change R3 "
     "to R6) and a settling-type velocity from R7, R8"},
    {2, 1, 1,
     "sources: volume source of R1 (1 - abs(R1))^(N dt - 1) times the concentration of component I1 per second, "
     "the factor as in Q 1: the same for the whole run (1 / (1 - abs(R1)) in a steady run), not a decay in time; "
     "with I1 = m and R1 below 0 it removes m in proportion to itself, implicitly, so it never takes out more "
     "than a cell holds; a loss driven by another component takes out no more than a cell holds either"},
    {113, 1, 1, "process table: relaxation of m towards component I1, implicit, so never past it"},
    {1012, 1, 1, "sources: surface flux with rate R1 proportional to component I1"},
    {2002, 1, 1, "sources: bottom-cell source with rate R1 proportional to component I1"},
    {1002, 1, 1,
     "sources: loss of R1 times the concentration of m through the water surface (m/s; implicit for R1 above "
     "0); I1 may be one more than the last component"},
    {120, 1, 2, "sources: growth of m limited by component I1 (rate R1 per second, half-saturation R2)"},
    {121, 1, 2, "process table: second-order reaction of m with component I1, rate R1"},
    {122, 1, 2,
     "sources: second-order reaction of m with component I1, rate R1 per day (R1 x 1.182033e-05 per second "
     "per unit of each); a reaction that removes m is implicit, so m stays between 0 and what the flow brings "
     "at any step"},
    {123, 1, 2,
     "sources: vertical transfer of m through the cell tops with R1, scaled by component I1; m moves upwind and "
     "implicitly, so a cell never gives more than it holds"},
    {131, 1, 3,
     "process table: vertical movement of m with a settling-type velocity from the size parameters R1, R2, the "
     "density held in component I1 and the water temperature R3"},
    {132, 1, 3,
     "process table: m is set to the light intensity, relaxed with time constant R3; extinction R1 per unit of "
     "I1 plus R2; needs the irradiance in timei"},
    {133, 1, 3,
     "process table: m relaxes towards the light intensity with time constant R3; extinction R1 per unit of I1 "
     "plus R2; implicit, so never past it"},
    {151, 1, 5,
     "process table: m is set to a density-like state driven by the light (R2 to R5), kept within 0.7 to 1.5; "
     "extinction R1; needs the irradiance in timei"},
    {152, 1, 5,
     "process table: light-limited growth of m, rate R2, saturation R3, lower and upper bound R4, R5; extinction "
     "R1; needs the irradiance in timei"},
    {161, 1, 6,
     "process table: as 151 with R3 to R6; extinction R1 per unit of I1 plus R2; needs the irradiance in timei"},
    {162, 1, 6,
     "process table: as 152 with rate R3, saturation R4, bounds R5, R6; extinction R1 per unit of I1 plus R2; "
     "needs the irradiance in timei"},
    {17, 1, 7, "not used by any part of the system"},
    {3, 2, 1, "sources: rate R1 times the product of components I1 and I2, in every cell"},
    {1003, 2, 1,
     "sources: rate R1 times the product of components I1 and I2, per unit water-surface area in the top cells"},
    {2003, 2, 1, "sources: rate R1 times the product of components I1 and I2, in the bottom cells"},
    {4, 2, 2,
     "sources: as Q 3, bounded below by the concentration of I2; I2 the component itself is refused, as it "
     "would grow by at least its own concentration every second"},
    {1004, 2, 2,
     "sources: as Q 1003, bounded below by the concentration of I2; I2 the component itself is refused, as it "
     "would grow by at least its own concentration every second"},
    {2004, 2, 2,
     "sources: as Q 2003, bounded below by the concentration of I2; I2 the component itself is refused, as it "
     "would grow by at least its own concentration every second"},
    {221, 2, 2, "process table: as Q 131 with the water temperature held in component I2"},
    {230, 2, 3, "sources: growth of m, rate R1 per second, limited by I1 (half-saturation R2) and I2 (R3)"},
    {251, 2, 5, "not used by any part of the system"},
    {252, 2, 5, "process table: growth of m limited by I1 (R1, R2) and I2 (R3, R4); temperature coefficient R5"},
    {261, 2, 6,
     "process table: uptake of m by growth on I1 (R1, R2), limited by m (R3, R4); temperature coefficient R5, "
     "yield R6"},
    {272, 2, 7,
     "process table: light-limited growth of m; extinction R1 per unit of I1 plus R2, rate R3, saturation R4, "
     "nutrient I2 (R5), bounds R6, R7; needs the irradiance in timei"},
    {281, 2, 8,
     "process table: growth of m limited by light (extinction R1 per unit of m plus R2, rate R3, saturation R4) "
     "and by I1 (R5, R6) and I2 (R7); temperature coefficient R8; needs the irradiance in timei"},
    {282, 2, 8,
     "process table: m is set to a density-like state driven by the light (extinction by I1: R1, R2) and by I2 "
     "(R3 to R6), kept within R7 to R8; needs the irradiance in timei"},
    {291, 2, 9,
     "process table: uptake of m by light-limited growth (extinction by I1: R1, R2; R3, R4), limited by m (R5, "
     "R6) and I2 (R7); temperature coefficient R8, yield R9"},
    {340, 3, 4, "sources: growth of m, rate R1 per second, limited by I1, I2 and I3 (R2 to R4)"},
    {361, 3, 6,
     "process table: growth of m limited by I1 (R1, R2), I2 (R3, R4) and I3 (R5); temperature coefficient R6"},
    {371, 3, 7,
     "process table: uptake of m by growth on I1 (R1, R2), limited by m (R3, R4) and I2 (R5); temperature "
     "coefficient R6, yield R7"},
    {2149, 4, 9,
     "sources: exchange between the bottom cells and the bed, with component I1 and the per-bed-cell value "
     "arrays numbered I2, I3 and I4 (below the count of F 79); R1 to R9 coefficients"},
    {6100, 6, 10,
     "process table: m is set to the light intensity; I1 (0 to 5) is the number of light-absorbing components "
     "that follow in I2 to I6, the k-th with the extinction coefficients R(2k-1), R(2k); needs the irradiance in "
     "timei"},
};

constexpr const char* kIntNames[WQIntPars] = {"I1", "I2", "I3", "I4", "I5", "I6"};
constexpr const char* kRealNames[WQRealPars] = {"R1", "R2", "R3", "R4", "R5", "R6", "R7", "R8", "R9", "R10"};
constexpr const char* kComponentName = "ComponentName[m]";

constexpr int fieldCount() {
  int n = 2;  // Q 0: the component and its name
  for (const ProcessRow& p : kProcesses) n += 1 + p.ints + p.reals;
  return n;
}

// Rules beside the table, in the Q handler (control/sets_q.cpp): the code 0
// to 10000 and the component below F 50's count (refusal "Input error for
// Q code in control"), a code without a process refused as a data set that
// does not exist, the name of Q 0 one word of at most 39 characters, at
// most 200 process records, and intParAccepted (Q 1002's I1 may be one
// more, Q 2149's I2 to I4 are bed-value arrays below F 79's count, Q 6100's
// I1 is a count 0 to 5).
// The example of Q 1060 takes typical coefficients: the example's 0.5 for
// each is refused as no water body's rate.
constexpr const char* kHeatExchangeExample[] = {"2.2e-7", "0.6", "5", "0.99999999999732", "2.68e-12", "4e-7"};

// The rate R1 of a product or a limited growth is per second: the example
// takes about one per day. 0.5 per second doubled a component every 1.4 s,
// so the example line itself ran past any concentration within a minute.
constexpr bool ratePerSecond(int code) {
  return code == 3 || code == 1003 || code == 2003 || code == 120 || code == 230 || code == 340;
}

constexpr const char* realExample(int code, int k) {
  if (code == 1060 && k < 6) return kHeatExchangeExample[k];
  if (ratePerSecond(code) && k == 0) return "1e-05";
  return "0.5";
}

constexpr std::array<ValueField, fieldCount()> makeFields() {
  std::array<ValueField, fieldCount()> fields{};
  int n = 0;
  fields[n++] = exampleOf(listedInt('Q', 0, 1, "m", 0, 0, kNoLimit, "",
                                    "the component, below the count of F 50, whose name follows"),
                          "1");
  fields[n++] = exampleOf(ValueField{'Q', 0, 2, kComponentName, ValueType::Text, nullptr, nullptr, 0, 0, 0, "",
                                     "one word of at most 39 characters, the name of component m; no record is "
                                     "added"},
                          "oxygen");
  for (const ProcessRow& p : kProcesses) {
    int position = 1;
    fields[n++] = exampleOf(listedInt('Q', p.code, position++, "m", 0, 0, kNoLimit, "", p.what), "1");
    for (int k = 0; k < p.ints; ++k)
      fields[n++] = exampleOf(listedInt('Q', p.code, position++, kIntNames[k], 0, 0, kNoLimit, "", p.what), "2");
    for (int k = 0; k < p.reals; ++k)
      fields[n++] = exampleOf(listedReal('Q', p.code, position++, kRealNames[k], 0, -kNoLimit, kNoLimit, "",
                                         p.what),
                              realExample(p.code, k));
  }
  return fields;
}

constexpr std::array<ValueField, fieldCount()> kFields = makeFields();

}  // namespace

constexpr ValueGroup kValueGroupQ{"Q", 'Q', kFields, "Input error for %c %d m in control"};

}  // namespace quelm::control
