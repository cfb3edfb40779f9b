#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>

#include "flow/discretisation/boundary.h"
#include "flow/discretisation/cyclic_take.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/inflow_tables.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::CaseDir;
using test::InDir;

// A block of 2 x 2 columns of two cells, 1 m long, 2 m wide and 1 m high:
// every side face has 2 m2. Its west faces (i = 2) take the inflow, its
// east faces (i = 3) the outflow. Each test works in a directory of its own
// name, so that a death test's child process finds the same one.
class Boundary : public ::testing::Test {
 protected:
  void SetUp() override {
    test::allocateSmallModel({.gridK = 3});
    ASSERT_TRUE(test::buildBox(BoxBlock{.nI = 2, .nJ = 2, .nK = 2, .dy = 2}));
    metric();
    MpiRank = 0;
    NoProcesses = 1;
    Iter = 1;
    Time = 0;
    Equation = 1;
  }
  static std::string testName() {
    return std::string("boundary-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  std::string log() const { return dir_.read("rezizo.mpi1"); }

  static int cell(int i, int j, int k) { return GridCell[i][j][k]; }
  static int west(int j, int k) { return Csurfw[cell(2, j, k)]; }
  static int east(int j, int k) { return Csurfe[cell(3, j, k)]; }

  // Group g of the given kind and discharge (kg/s) on these surfaces, with
  // their total area.
  static DischargeGroup& setGroup(int g, int kind, double discharge, std::initializer_list<int> surfaces) {
    DischargeGroup& d = DischargeGroups[g];
    d.groupKind = kind;
    d.discharge = discharge;
    d.surfaceCount = 0;
    d.totalArea = 0;
    d.kInflow = d.epsInflow = 0;
    for (int f : surfaces) {
      d.surfaceLevel[d.surfaceCount] = 0;
      d.surfaceList[d.surfaceCount++] = f;
      d.totalArea += Fareas[f];
    }
    return d;
  }

  static void clearSystem() {
    for (int c = 0; c <= NoCells; ++c) Cap[c] = Csource[c] = 0;
  }

  // A time series of discharge slot 1 (m3/s) at these times.
  static void setSeries(std::initializer_list<std::pair<double, double>> entries) {
    TimeiTime.reset();
    TimeiTime.allocate(10);
    TimeiDischarge.reset();
    TimeiDischarge.allocate(10, 10);
    NoTimeiSteps = 0;
    for (auto [time, discharge] : entries) {
      TimeiTime[NoTimeiSteps] = time;
      TimeiDischarge[NoTimeiSteps++][1] = discharge;
    }
    TimeiPresent = 1;
  }

  CaseDir dir_{testName()};
  InDir in_{dir_};
};

// 1 kg/s on one 2 m2 face: q = 0.5 kg/(s m2), the cell behind gets the face
// as an upwind neighbour of conductance A q = 1 kg/s carrying the inflow
// value of each equation; the inflow speed is 0.5 mm/s along the face normal.
TEST_F(Boundary, UniformInflowOfOneGroupOnOneFace) {
  struct Case {
    int equation;
    double source;
  };
  const Case cases[] = {{1, 0.0005}, {2, 0}, {3, 0}, {5, 0.01}, {6, 0.002}, {9, 0}};
  const int c = cell(2, 2, 1);
  for (const Case& k : cases) {
    SCOPED_TRACE("equation " + std::to_string(k.equation));
    DischargeGroup& d = setGroup(1, 1, 1.0, {west(2, 1)});
    d.kInflow = 0.01;
    d.epsInflow = 0.002;
    ASSERT_DOUBLE_EQ(d.totalArea, 2);
    clearSystem();
    Equation = k.equation;
    boundary();
    EXPECT_DOUBLE_EQ(GroupDischarge[1], 1);
    EXPECT_DOUBLE_EQ(Cap[c], 1);
    EXPECT_NEAR(Csource[c], k.source, 1e-15);
    EXPECT_EQ(Cgroup[c], 1);
    for (int other = 1; other <= NoCells; ++other) {
      if (other == c) continue;
      EXPECT_EQ(Cap[other], 0);
      EXPECT_EQ(Cgroup[other], 0);
    }
  }
}

// The outflow discharge of group 2 by F 287, with the group's own value Q
// and the balance B of the inflow (group 1) and the storage change.
TEST_F(Boundary, OutflowModes) {
  struct Case {
    int mode;
    double minFactor, maxFactor;
    double inflow, q;
    double expected;
  };
  const Case cases[] = {
      {0, 0.5, 2, 10, 4, 4},     // Q unchanged
      {1, 0.5, 2, 10, 4, 4},     // Q unchanged
      {2, 0.5, 2, 10, 4, 10},    // B
      {3, 0.5, 2, 10, 4, 10},    // max(B, Q)
      {3, 0.5, 2, 10, 12, 12},   //
      {7, 0.5, 2, 10, 12, 12},   //
      {4, 0.5, 2, 10, 4, 4},     // min(B, Q)
      {4, 0.5, 2, 10, 12, 10},   //
      {5, 0.5, 2, 10, 8, 10},    // B inside 4 .. 16
      {5, 0.5, 2, 10, 30, 15},   // B below the lower limit 15
      {5, 0.5, 2, 10, 4, 8},     // B above the upper limit 8
      {6, 0.8, 1.5, 10, 5, 7.5}, // B above 1.5 Q
      {6, 0.8, 1.5, 10, 20, 16}, // B below 0.8 Q
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("mode " + std::to_string(k.mode) + ", Q " + std::to_string(k.q));
    FSets.OutflowMode = k.mode;
    FSets.OutflowMinFactor = k.minFactor;
    FSets.OutflowMaxFactor = k.maxFactor;
    setGroup(1, 1, k.inflow, {west(2, 1), west(3, 1)});
    setGroup(2, 0, k.q, {east(2, 1), east(3, 1)});
    clearSystem();
    boundary();
    EXPECT_DOUBLE_EQ(GroupDischarge[2], k.expected);
    // Outflow faces are marked and get no inflow term.
    EXPECT_EQ(Cgroup[cell(3, 2, 1)], -2);
    EXPECT_EQ(Cgroup[cell(3, 3, 1)], -2);
    EXPECT_EQ(Cap[cell(3, 2, 1)], 0);
  }
}

// The balance: other groups count positive unless their G 7 record's first
// integer is set, plus the water-volume decrease per time; never negative.
TEST_F(Boundary, OutflowBalance) {
  setGroup(1, 1, 10, {west(2, 1)});
  setGroup(2, 0, 0, {east(2, 1)});
  DischargeGroups[3].discharge = 4;  // a group without faces counts as well
  boundary();
  EXPECT_DOUBLE_EQ(computeGroupOutflow(2), 14);

  GSets.G7Record[3].inOutFlag = 1;
  VolumeChange = 0.002;  // m3 over max(TimeStep, 2 s)
  TimeStep = 1;
  SurfaceUpdateTimeOld = 3;
  SurfaceUpdateTime = 5;
  EXPECT_DOUBLE_EQ(computeGroupOutflow(2), 10 - 4 + 1);

  DischargeGroups[3].discharge = 20;
  boundary();
  EXPECT_DOUBLE_EQ(computeGroupOutflow(2), 0);
}

// Discharges from the time series: linear between entries, extrapolated
// from the first two before the first entry, the last one after the last.
// Groups 1 and 2 always follow the series, other groups only with faces.
TEST_F(Boundary, TimeSeriesDischarges) {
  setSeries({{10, 1}, {20, 2}, {40, 4}});
  const int c = cell(2, 2, 1);
  const struct {
    double time, discharge;
  } cases[] = {{0, 0}, {5, 500}, {10, 1000}, {15, 1500}, {20, 2000}, {30, 3000}, {40, 4000}, {100, 4000}};
  for (const auto& k : cases) {
    SCOPED_TRACE("time " + std::to_string(k.time));
    setGroup(1, 1, 7, {west(2, 1)});
    GroupDischarge[3] = 77;
    TimeiDischarge[0][2] = TimeiDischarge[1][2] = TimeiDischarge[2][2] = 0.1;
    clearSystem();
    Time = k.time;
    boundary();
    EXPECT_NEAR(GroupDischarge[1], k.discharge, 1e-9);
    EXPECT_NEAR(GroupDischarge[2], 100, 1e-9);
    EXPECT_EQ(GroupDischarge[3], 77);
    EXPECT_NEAR(Cap[c], k.discharge, 1e-9);  // the whole group on one face
  }
}

// A negative series discharge turns an inflow group into an outflow.
TEST_F(Boundary, NegativeSeriesDischargeIsOutflow) {
  setSeries({{0, -1}, {10, -1}});
  setGroup(1, 1, 7, {west(2, 1)});
  Time = 5;
  boundary();
  EXPECT_DOUBLE_EQ(GroupDischarge[1], -1000);
  EXPECT_EQ(Cgroup[cell(2, 2, 1)], -1);
  EXPECT_EQ(Cap[cell(2, 2, 1)], 0);
}

// A series of one entry, or whose first two entries share their time, has
// no slope to extrapolate: the first value holds before it.
TEST_F(Boundary, SeriesWithoutSlope) {
  setGroup(1, 1, 7, {west(2, 1)});
  setSeries({{10, 2}});
  Time = 0;
  boundary();
  EXPECT_DOUBLE_EQ(GroupDischarge[1], 2000);
  setSeries({{10, 2}, {10, 3}, {20, 5}});
  boundary();
  EXPECT_DOUBLE_EQ(GroupDischarge[1], 2000);
  EXPECT_TRUE(std::isfinite(Cap[cell(2, 2, 1)]));
}

// The logarithmic profile ln(30 z / ks) carries the group's discharge;
// cells closer to the bed than ks / 30 get practically nothing.
TEST_F(Boundary, LogarithmicProfile) {
  FSets.InflowProfileOption = 1;
  const int bottom = cell(2, 2, 1), top = cell(2, 2, 2);
  setGroup(1, 1, 6, {west(2, 2), west(2, 1)});  // top-down, as the face finder lists them
  FSets.InflowRoughness = 0.03;
  clearSystem();
  boundary();
  // Cap holds A q of each face: together the discharge, in the ratio of the profile.
  EXPECT_NEAR(Cap[bottom] + Cap[top], 6, 1e-12);
  EXPECT_NEAR(Cap[top] / Cap[bottom], std::log(1500.0) / std::log(500.0), 1e-12);
  // The fixed U value of each cell is its inflow speed q / 1000.
  EXPECT_NEAR(Csource[top] / Cap[top], Cap[top] / 2 / 1000, 1e-15);
  EXPECT_EQ(Cgroup[bottom], 1);
  EXPECT_EQ(Cgroup[top], 1);

  FSets.InflowRoughness = 40;  // bottom centre 0.5 m < 40 / 30 m
  clearSystem();
  boundary();
  EXPECT_LT(Cap[bottom] / Cap[top], 1e-6);
  EXPECT_NEAR(Cap[top], 6, 1e-5);
}

TEST_F(Boundary, LogarithmicProfileNeedsRoughness) {
  FSets.InflowProfileOption = 1;
  FSets.InflowRoughness = 0;
  setGroup(1, 1, 6, {west(2, 1)});
  EXPECT_EXIT(boundary(), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_NE(log().find("Error: the logarithmic inflow profile of F 202 needs a roughness above 0"), std::string::npos);
}

// Group 1 from the inflow file: the columns of its list are file columns
// 2, 3, ..., the cells file levels 2 (bottom), 3, ...; columns beyond the
// file get no inflow at all.
TEST_F(Boundary, InflowFileProfile) {
  DischargeGroup& d = setGroup(1, 1, 8, {west(2, 2), west(2, 1), west(3, 2), west(3, 1)});
  d.surfaceLevel[0] = 2, d.surfaceLevel[1] = 1, d.surfaceLevel[2] = 2, d.surfaceLevel[3] = 1;
  InflowMaxI = 2;
  InflowMaxK = 3;
  InflowU[2][2] = 0.1;
  InflowU[2][3] = 0.3;
  InflowK[2][2] = 0.05;
  clearSystem();
  boundary();
  const double q = 8.0 / 8;  // the group's discharge over its four faces
  EXPECT_DOUBLE_EQ(Cap[cell(2, 2, 1)], 2 * q);
  EXPECT_DOUBLE_EQ(Cap[cell(2, 2, 2)], 2 * q);
  EXPECT_NEAR(Csource[cell(2, 2, 1)] / Cap[cell(2, 2, 1)], 0.1, 1e-15);
  EXPECT_NEAR(Csource[cell(2, 2, 2)] / Cap[cell(2, 2, 2)], 0.3, 1e-15);
  EXPECT_EQ(Cap[cell(2, 3, 1)], 0);
  EXPECT_EQ(Cap[cell(2, 3, 2)], 0);
  EXPECT_EQ(Cgroup[cell(2, 3, 1)], 0);

  Equation = 5;
  clearSystem();
  boundary();
  EXPECT_NEAR(Csource[cell(2, 2, 1)] / Cap[cell(2, 2, 1)], 0.05, 1e-15);

  // A time series raising the discharge to 12 kg/s: the faces carry it.
  setSeries({{0, 0.012}, {100, 0.012}});
  Equation = 1;
  clearSystem();
  boundary();
  EXPECT_DOUBLE_EQ(Cap[cell(2, 2, 1)], 2 * 12.0 / 8);
  EXPECT_NEAR(Csource[cell(2, 2, 2)] / Cap[cell(2, 2, 2)], 0.3, 1e-15);
  TimeiPresent = 0;
}

// Cyclic inflow: the downstream cross-section's U, k and epsilon averaged
// level by level from the bed become the inflow values of the cells at the
// same level.
TEST_F(Boundary, CyclicProfileFromTheOutflowSection) {
  FSets.CyclicInterval = 5;
  Iter = 5;
  DischargeGroup& d = setGroup(1, 1, 4, {west(2, 2), west(2, 1), west(3, 2), west(3, 1)});
  d.surfaceLevel[0] = 2, d.surfaceLevel[1] = 1, d.surfaceLevel[2] = 2, d.surfaceLevel[3] = 1;
  U[cell(3, 2, 1)] = 0.2, U[cell(3, 3, 1)] = 0.4;  // bottom cells: 0.3
  U[cell(3, 2, 2)] = 0.6, U[cell(3, 3, 2)] = 1.0;  // top cells: 0.8
  Ck[cell(3, 2, 1)] = 0.01, Ck[cell(3, 3, 1)] = 0.03;
  clearSystem();
  boundary();
  EXPECT_NEAR(CyclicU[1], 0.3, 1e-15);
  EXPECT_NEAR(CyclicU[2], 0.8, 1e-15);
  EXPECT_NEAR(Csource[cell(2, 3, 1)] / Cap[cell(2, 3, 1)], 0.3, 1e-15);
  EXPECT_NEAR(Csource[cell(2, 3, 2)] / Cap[cell(2, 3, 2)], 0.8, 1e-15);
  EXPECT_DOUBLE_EQ(Cap[cell(2, 3, 2)], 2 * 4.0 / 8);
  EXPECT_NE(log().find("Cyclic values, stime = 0.000000\nU, K, E (1) = 0.300000 0.020000 0.000000\n"),
            std::string::npos);

  // k keeps the profile of the last U equation.
  Equation = 5;
  clearSystem();
  boundary();
  EXPECT_NEAR(Csource[cell(2, 2, 1)] / Cap[cell(2, 2, 1)], 0.02, 1e-15);

  // A time series raising the discharge to 12 kg/s: the faces carry it.
  setSeries({{0, 0.012}, {100, 0.012}});
  Equation = 1;
  clearSystem();
  boundary();
  EXPECT_DOUBLE_EQ(Cap[cell(2, 3, 2)], 2 * 12.0 / 8);
  EXPECT_NEAR(Csource[cell(2, 3, 2)] / Cap[cell(2, 3, 2)], 0.8, 1e-15);
  TimeiPresent = 0;
}

// The takes of the profile: a run of its own takes one in its first
// iterations and then every `interval`; a run continued with the profile of
// the run it continues takes exactly where that run, uninterrupted, would.
TEST(CyclicProfileDue, ContinuedRunTakesWhereTheWholeRunWould) {
  const struct {
    int iter, interval, before;
    bool restored, due;
  } cases[] = {
      {0, 174, 0, false, true}, {1, 174, 0, false, true},  {2, 174, 0, false, false}, {4, 2, 0, false, true},
      {3, 2, 0, false, false},  {1, 2, 10, true, false},   {2, 2, 10, true, true},    {1, 2, 11, true, true},
      {0, 2, 10, true, false},  {10, 174, 10, true, false}, {5, 0, 0, false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cyclicProfileDue(c.iter, c.interval, c.before, c.restored), c.due)
        << c.iter << " " << c.interval << " " << c.before << " " << c.restored;

  for (int interval = 1; interval <= 7; ++interval) {
    for (int split = 1; split < 20; ++split) {
      for (int step = split + 1; step <= 20; ++step) {
        EXPECT_EQ(cyclicProfileDue(step - split, interval, split, true), cyclicProfileDue(step, interval, 0, false))
            << interval << " " << split << " " << step;
      }
    }
  }
}

// A profile taken from a field at rest holds no flow: until the next take
// the inflow comes in evenly, at the group's mass flux over its area, where
// it carried no water and the flow stopped on its continuity defect.
TEST_F(Boundary, CyclicProfileOfAFieldAtRestSpreadsTheInflowEvenly) {
  FSets.CyclicInterval = 174;
  Iter = 1;
  DischargeGroup& d = setGroup(1, 1, 4000, {west(2, 2), west(2, 1), west(3, 2), west(3, 1)});
  d.surfaceLevel[0] = 2, d.surfaceLevel[1] = 1, d.surfaceLevel[2] = 2, d.surfaceLevel[3] = 1;
  const double even = 4000 / (1000 * d.totalArea);
  clearSystem();
  boundary();
  EXPECT_DOUBLE_EQ(CyclicU[1], even);
  EXPECT_DOUBLE_EQ(CyclicU[2], even);
  EXPECT_NE(log().find("Cyclic values: the cross-section at i = 3 carries no flow yet; the inflow comes in evenly at"),
            std::string::npos)
      << log();
  Iter = 2;
  clearSystem();
  boundary();
  EXPECT_NEAR(Csource[cell(2, 3, 1)] / Cap[cell(2, 3, 1)], even, 1e-12);
}

// On a coarse flow level the inflow and the outflow marks go to the cells
// of that level that contain the faces' cells.
TEST_F(Boundary, CoarseLevelCells) {
  CmgLinks.reset();
  CmgLinks.allocate(FSets.MaxCeller + 2, 5);
  const int fine = cell(2, 2, 1), coarse = cell(3, 3, 2), outFine = cell(3, 2, 1), outCoarse = cell(2, 3, 1);
  CmgLinks[fine][0] = coarse;
  CmgLinks[outFine][0] = outCoarse;
  FlowLevel = 2;
  setGroup(1, 1, 1, {west(2, 1)});
  setGroup(2, 0, 1, {east(2, 1)});
  clearSystem();
  boundary();
  EXPECT_DOUBLE_EQ(Cap[coarse], 1);
  EXPECT_EQ(Cgroup[coarse], 1);
  EXPECT_EQ(Cap[fine], 0);
  EXPECT_EQ(Cgroup[fine], 0);
  EXPECT_EQ(Cgroup[outCoarse], -2);
  EXPECT_EQ(Cgroup[outFine], 0);
}

// The coupled solver's inflow: the discharge from the series, or the
// group's own when the series value is negative; none when not positive.
TEST_F(Boundary, CoupledSolverInflow) {
  CinvApVar.reset();
  CinvApVar.allocate(5, FSets.MaxCeller + 2);
  CsourceVar.reset();
  CsourceVar.allocate(5, FSets.MaxCeller + 2);
  const int c = cell(2, 2, 1);
  const struct {
    bool series;
    double seriesValue, expected;
  } cases[] = {{false, 0, 1}, {true, 0.003, 3}, {true, -0.003, 1}, {true, 0, 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE("series " + std::to_string(k.seriesValue));
    TimeiPresent = 0;
    if (k.series) setSeries({{0, k.seriesValue}, {10, k.seriesValue}});
    DischargeGroup& d = setGroup(1, 1, 1, {west(2, 1)});
    d.kInflow = 0.01;
    setGroup(2, 0, 1, {east(2, 1)});
    for (int row = 0; row < 5; ++row) CinvApVar[row][c] = CsourceVar[row][c] = 0;
    setInflowCoupled();
    for (int row = 0; row < 5; ++row) EXPECT_DOUBLE_EQ(CinvApVar[row][c], k.expected);
    EXPECT_NEAR(CsourceVar[0][c], k.expected * k.expected / 2 / 1000, 1e-15);
    EXPECT_EQ(CsourceVar[1][c], 0);
    EXPECT_EQ(CsourceVar[2][c], 0);
    EXPECT_NEAR(CsourceVar[3][c], k.expected * 0.01, 1e-15);
    EXPECT_EQ(Cgroup[c], k.expected > 0 ? 1 : 0);
    EXPECT_EQ(Cgroup[cell(3, 2, 1)], -2);
  }
}

// Debug letter D with F 313 above 5: the cells of both cross-sections of
// block 1, per column and in total, with their bed and surface corners.
TEST_F(Boundary, CrossSectionReport) {
  FSets.DebugLetter = 'D';
  MpiLevelExchange = 6;
  boundary();
  const std::string text = log();
  EXPECT_NE(text.find("Boundary: 2 2 2\nBoundary: 3 4 4\n"
                      "In boundary, number of cells upstream and downstream is 4 4\n"
                      "Vertical bed values upstream cell 2: 0.000000 0.000000 0.000000 0.000000\n"
                      "zval[1]: 0.000000 0.000000 0.000000 0.000000\n"
                      "Vertical surface values upstream cell 2: 2.000000 2.000000 2.000000 2.000000\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("Vertical surface values downstream cell 3: 2.000000 2.000000 2.000000 2.000000\n"
                      "zval[surf]: 2.000000 2.000000 2.000000 2.000000\n"
                      "Number of cells for j=3: 2\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace quelm::test
