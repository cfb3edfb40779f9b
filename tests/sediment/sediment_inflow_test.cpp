// The sediment inflow boundary and the continuity bookkeeping: the rules by
// hand, the inflow forms on the straight channel of tests/fixtures/channel
// (inflow group 1 at its upstream end, outflow group 2 at its downstream
// end, 3 m2 each), and a complete sediment run whose sediment balance must
// close.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "control/control.h"
#include "engined2/driver.h"
#include "model/arrays.h"
#include "model/inflow_tables.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "sediment/continuity.h"
#include "sediment/inflow.h"
#include "sediment/sediment.h"
#include "support/sediment_channel.h"
#include "support/run_case.h"

namespace quelm {
namespace {

using test::CaseDir;
using test::InDir;

// --- Rules by hand -----------------------------------------------------------

TEST(SedimentInflowRules, TimeTableWeight) {
  const double t[] = {10, 20, 40};
  struct Case {
    double time;
    int earlier, later;
    double weight;
  };
  const Case cases[] = {
      {0, 0, 1, 1.0},     // before the first entry: entry 0
      {10, 0, 1, 1.0},    // at the first entry
      {15, 0, 1, 0.5},    // between
      {30, 1, 2, 0.5},    // in the second interval
      {40, 1, 2, 0.0},    // at the last entry
      {100, 1, 2, 0.0},   // after the last entry: the last
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    const TimeTableWeight w = timeTableWeight(t, 3, c.time);
    EXPECT_EQ(w.earlier, c.earlier);
    EXPECT_EQ(w.later, c.later);
    EXPECT_NEAR(w.weight, c.weight, 1e-12);
  }
  const TimeTableWeight one = timeTableWeight(t, 1, 5);
  EXPECT_EQ(one.later, 0);
  EXPECT_EQ(one.weight, 0);
}

TEST(SedimentInflowRules, PolynomialAndLogProfile) {
  const double b[11] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // x = 1, y = 2, d = 3: 1 + 2 + 6 + 12 + 5 + 24 + 63 + 16 + 27 + 60
  EXPECT_DOUBLE_EQ(inspaceConcentration(b, 1, 2, 3), 216);
  for (double c : {1.0, -1e-8, 0.0, 0.5}) EXPECT_TRUE(acceptableInspaceConcentration(c)) << c;
  for (double c : {1.0001, -2e-7}) EXPECT_FALSE(acceptableInspaceConcentration(c)) << c;
  EXPECT_NEAR(logProfileWeight(0.5, 0.05), std::log(300.0), 1e-12);
  EXPECT_EQ(logProfileWeight(0.05 / 30, 0.05), 1e-7);   // at k / 30: ln 1 = 0
  EXPECT_EQ(logProfileWeight(0.001, 0.05), 1e-7);       // below it
}

TEST(SedimentContinuityRules, Defects) {
  const SizeDefects zero = sizeDefects(0, 0, 0, 0, 0);
  EXPECT_EQ(zero.percent, 0);
  EXPECT_EQ(zero.percent2, 0);
  const SizeDefects d = sizeDefects(100, 30, 50, 10, 15);
  EXPECT_DOUBLE_EQ(d.defect, 10);
  EXPECT_DOUBLE_EQ(d.defect2, 5);
  EXPECT_NEAR(d.percent, 100.0 * 10 / 190, 1e-9);
  EXPECT_NEAR(d.percent2, 100.0 * 5 / 195, 1e-9);
}

// The grid's bed against the books: parted beyond 0.1 % of the books and a
// cubic centimetre.
TEST(SedimentContinuityRules, BedBalance) {
  struct Case {
    double grid, books;
    bool parted;
  };
  for (const Case& c :
       {Case{-9.748, -1.581, true}, Case{-3.9439, -3.940, false}, Case{-3.9441, -3.940, true}, Case{0, 0, false},
        Case{5e-7, 0, false}, Case{2e-6, 0, true}, Case{-1.0e-3, -1.0005e-3, false}}) {
    const BedBalance b = bedBalance(c.grid, c.books);
    EXPECT_EQ(b.parted, c.parted) << c.grid << " " << c.books;
    EXPECT_DOUBLE_EQ(b.apart, c.grid - c.books);
  }
  EXPECT_NEAR(bedBalance(-5.95, -3.94).percent, -51.02, 0.01);
  EXPECT_EQ(bedBalance(0, 0).percent, 0);
}

// --- The inflow forms on the channel ------------------------------------------

using test::channelControl;
using test::OneSize;
constexpr const char* TwoSizes = "G 1 13 6 6 2\nN 0 1 0.5\nN 0 2 0.5\nS 1 0.0004 0.003\nS 2 0.0002 0.002\n";

class ChannelInflow : public ::testing::Test {
 protected:
  void TearDown() override { resetArrayPointers(); }

  void load(const std::string& sizes, const std::string& options) {
    ASSERT_NO_FATAL_FAILURE(test::loadChannel(dir_, sizes, options));
    ASSERT_GT(DischargeGroups[1].surfaceCount, 0);
    TimeStep = 5;
    SedInflowTotal = 0;
    for (double& m : SedInflowSize) m = 0;
    for (int c = 0; c <= NoCells; ++c) {
      Cap[c] = Csource[c] = 0;
      for (int g = 1; g <= GSets.NoSizes; ++g) conc[g][c] = 0;
      if (CapSize.allocated())
        for (int g = 1; g <= GSets.NoSizes; ++g) CapSize[g][c] = CsourceVar[g][c] = 0;
    }
    for (int b = 0; b <= NoBedCells; ++b) Boutflow[b] = 0;
  }

  int inflowCell(int k) const {
    const int s = DischargeGroups[1].surfaceList[k];
    return Fcell1[s] != 0 ? Fcell1[s] : Fcell2[s];
  }

  // Named, so that the child of a death test finds the same directory.
  CaseDir dir_{std::string("sediment-inflow-") + ::testing::UnitTest::GetInstance()->current_test_info()->name()};
  InDir in_{dir_};
};

// Uniform inflow at the M data set's concentration: the cells behind the
// inflow faces share the discharge by area, take Q C as source, the bottom
// ones mark their bed cells, and Q C dt SedDensity is booked as inflow.
TEST_F(ChannelInflow, UniformAtTheMConcentration) {
  ASSERT_NO_FATAL_FAILURE(load(OneSize, "F 37 2\nM 1 1 0.002\n"));
  const double q = GroupDischarge[1] = DischargeGroups[1].discharge;
  ASSERT_NEAR(q, 500, 1e-9);
  setSedimentInflowOneSize();
  double cap = 0, source = 0, marked = 0;
  for (int c = 1; c <= NoCells; ++c) cap += Cap[c], source += Csource[c];
  for (int b = 1; b <= NoBedCells; ++b) marked += Boutflow[b];
  EXPECT_NEAR(cap, q, 1e-9);
  EXPECT_NEAR(source, q * 0.002, 1e-12);
  EXPECT_GT(marked, 0);
  EXPECT_LT(marked, q);
  const int first = inflowCell(0);
  EXPECT_NEAR(Cap[first], q * Fareas[DischargeGroups[1].surfaceList[0]] / DischargeGroups[1].totalArea, 1e-9);
  EXPECT_NEAR(SedInflowTotal, q * 5 * 0.002 * FSets.SedDensity, 1e-9);
  EXPECT_EQ(SedInflowSize[1], SedInflowTotal);
}

// Without M data sets and a time series the inflow is clear water.
TEST_F(ChannelInflow, NoConcentrationGivenIsClearWater) {
  ASSERT_NO_FATAL_FAILURE(load(OneSize, "F 37 2\n"));
  setSedimentInflowOneSize();
  double cap = 0, source = 0;
  for (int c = 1; c <= NoCells; ++c) cap += Cap[c], source += Csource[c];
  EXPECT_GT(cap, 0);
  EXPECT_EQ(source, 0);
  EXPECT_EQ(SedInflowTotal, 0);
}

// The log profile of F 202 = 1 carries the same discharge, more of it
// higher up in each column.
TEST_F(ChannelInflow, LogProfileKeepsTheDischarge) {
  ASSERT_NO_FATAL_FAILURE(load(OneSize, "F 37 2\nF 202 1 0.05\nM 1 1 0.001\n"));
  const double q = GroupDischarge[1] = DischargeGroups[1].discharge;
  setSedimentInflowOneSize();
  double cap = 0;
  for (int c = 1; c <= NoCells; ++c) cap += Cap[c];
  EXPECT_NEAR(cap, q, 1e-9);
  EXPECT_NEAR(SedInflowTotal, q * 5 * 0.001 * FSets.SedDensity, 1e-9);
  int checked = 0;
  for (int k = 0; k < DischargeGroups[1].surfaceCount; ++k) {
    const int c = inflowCell(k), above = Ccellt[c];
    if (above <= 0 || Cxcenter[above] != Cxcenter[c]) continue;
    const double perArea = Cap[c] / Fareax[DischargeGroups[1].surfaceList[k]];
    bool found = false;
    for (int m = 0; m < DischargeGroups[1].surfaceCount; ++m)
      if (inflowCell(m) == above) {
        EXPECT_GT(Cap[above] / Fareax[DischargeGroups[1].surfaceList[m]], perArea);
        found = true;
      }
    checked += found;
  }
  EXPECT_GT(checked, 0);
}

// Two sizes: each takes the M value of its own size number; a size
// without one takes clear water.
TEST_F(ChannelInflow, MDataPerSize) {
  ASSERT_NO_FATAL_FAILURE(load(TwoSizes, "F 37 2\nM 1 1 0.003\n"));
  const double q = GroupDischarge[1] = DischargeGroups[1].discharge;
  setSedimentInflow(1);
  setSedimentInflow(2);
  double source1 = 0, source2 = 0, cap2 = 0;
  for (int c = 1; c <= NoCells; ++c) source1 += CsourceVar[1][c], source2 += CsourceVar[2][c], cap2 += CapSize[2][c];
  EXPECT_NEAR(source1, q * 0.003, 1e-12);
  EXPECT_EQ(source2, 0);
  EXPECT_NEAR(cap2, q, 1e-9);
  EXPECT_NEAR(SedInflowSize[1], q * 5 * 0.003 * FSets.SedDensity, 1e-9);
  EXPECT_EQ(SedInflowSize[2], 0);
}

// The inspace polynomial: c = B1 + B4 d with d the depth below the top of
// the section; a value above 1 ends the run.
TEST_F(ChannelInflow, InspacePolynomial) {
  ASSERT_NO_FATAL_FAILURE(load(OneSize, "F 37 2\n"));
  const double q = GroupDischarge[1] = DischargeGroups[1].discharge;
  InspaceA = 1;
  for (double& b : InspaceB[1]) b = 0;
  InspaceB[1][1] = 0.001, InspaceB[1][4] = 0.002;
  setSedimentInflowOneSize();
  double expected = 0;
  for (int k = 0; k < DischargeGroups[1].surfaceCount; ++k) {
    const int c = inflowCell(k);
    const double share = q * Fareas[DischargeGroups[1].surfaceList[k]] / DischargeGroups[1].totalArea;
    EXPECT_NEAR(Csource[c], share * (0.001 + 0.002 * (1.0 - Czcenter[c])), 1e-9);
    expected += share * (0.001 + 0.002 * (1.0 - Czcenter[c]));
  }
  EXPECT_NEAR(SedInflowTotal, expected * 5 * FSets.SedDensity, 1e-9);

  InspaceB[1][1] = 1.0001, InspaceB[1][4] = 0;
  EXPECT_EXIT(
      {
        std::filesystem::current_path(dir_.path());
        setSedimentInflowOneSize();
      },
      ::testing::ExitedWithCode(-1 & 0xff), "");
  // The message is in the log the stopped process wrote.
  EXPECT_NE(dir_.read(LogFileName).find("Probable error in inspace file. Concentration for size 1 is 1.0001"),
            std::string::npos);
  InspaceA = 0;
}

// --- A complete sediment run ---------------------------------------------------

// The Defect column of the last row of the log's continuity table.
double lastLoggedDefect(const std::string& log) {
  const std::string head = "Size  Inflow (kg)";
  const size_t at = log.rfind(head);
  if (at == std::string::npos) return NAN;
  const size_t row = log.find('\n', at) + 1;
  int size = 0;
  double inflow, outflow, susp1, susp2, layers, bedchange, defect = NAN;
  std::sscanf(log.c_str() + row, "%d %lf %lf %lf %lf %lf %lf %lf", &size, &inflow, &outflow, &susp1, &susp2, &layers,
              &bedchange, &defect);
  return defect;
}

// 1.5 m3/s of water carrying 0.0005 of sand into the channel for four steps
// of 5 s, the pressure correction solved closely so that the fluxes keep the
// water's mass. Over the run, inflow - outflow equals the gain of the
// suspension and the bed layers plus what the grid updates added to the
// suspension (SuspVolumeDefect: the first step's grid update carries the
// concentrations over cell by cell), and the log's Defect is the same sum.
// - held: fine grains (ws 1e-6 m/s) on a bed that cohesion holds. Each
//   step deposits less than 1e-9 m, which the layer update leaves out of the
//   layers (but not out of Bedmove), so the layers close only to 1e-4.
// - eroded: van Rijn's pick-up (ws 0.025 m/s) takes some 5 kg from the bed,
//   and the balance closes to round-off of the flow solution.
// - fixed: the same sand with the bottom cells held at the bed's value
//   (F 37 = 1), the bed change from the balance of each bottom cell.
struct BalanceCase {
  const char* name;
  const char* sediment;
  double tolerance;  // of the sum of the magnitudes
};

class SedimentRunBalance : public ChannelInflow, public ::testing::WithParamInterface<BalanceCase> {};

TEST_P(SedimentRunBalance, InflowLessOutflowIsTheGainOfSuspensionAndBed) {
  const BalanceCase& p = GetParam();
  dir_.write("control",
             channelControl("US", std::string("G 1 13 6 6 1\nN 0 1 1.0\n") + p.sediment,
                            "F 1 D\nF 33 5 400\nK 1 4\nK 4 1 1 1 200 1 1\nF 4 0 100 0\nF 237 1 1.5\n"
                            "F 237 2 1.5\nM 1 1 0.0005\n"));
  dir_.write("unstruc", test::readSourceFile("tests/fixtures/channel/unstruc"));
  prepareProcess();
  kread();
  ASSERT_GE(allocateUnstructuredArrays(), 0);
  ASSERT_TRUE(runTaskLetters());
  ASSERT_EQ(ErrorFlag, 0);
  const double in = SedInflowSize[1], out = SedOutflowSize[1];
  const double susp = suspendedMass(1), bed = bedLayerMass(1) - BedLayerMassStart[1];
  EXPECT_NEAR(in, 1500 * 0.0005 * 20 * FSets.SedDensity, 1e-9 * in);
  EXPECT_GT(out, 0);
  EXPECT_NEAR(susp, SuspMass2[1], 1e-9 * susp);
  const double defect = in - out - susp - bed;
  const double scale = std::fabs(in) + std::fabs(out) + std::fabs(susp) + std::fabs(bed);
  EXPECT_LT(std::fabs(defect - SuspVolumeDefect), p.tolerance * scale)
      << "in " << in << " out " << out << " suspension " << susp << " bed " << bed << " grid updates "
      << SuspVolumeDefect;
  const std::string log = dir_.read(LogFileName);
  EXPECT_NEAR(lastLoggedDefect(log), defect, 1e-5 * scale);
  EXPECT_NE(log.find("Total change in bed levels: "), std::string::npos);
  EXPECT_NE(log.find(" qubic meters\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, SedimentRunBalance,
                         ::testing::Values(BalanceCase{"held", "S 1 0.0002 0.000001\nF 131 1 50.0\nF 37 2\n", 1e-4},
                                           BalanceCase{"eroded", "S 1 0.0002 0.025\nF 37 2\n", 1e-6},
                                           BalanceCase{"fixed", "S 1 0.0002 0.025\nF 37 1\n", 1e-6}),
                         [](const ::testing::TestParamInfo<BalanceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quelm
