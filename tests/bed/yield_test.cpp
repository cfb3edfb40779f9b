// Yield of the lower-layer block and the damping of its velocities, on small
// boxes of columns built through the cell builder. Block 1 stands in for the
// lower-layer block: the yield methods take any block, and the damping
// finds block 1 when it is flagged as the lower layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "bed/bed.h"
#include "common/constants.h"
#include "flow/flow_grid.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::boxCell;

void allocateYieldState() {
  for (Vec1<double>* a : {&Cyield, &Byieldlevel}) a->reset();
  Cyieldcount.reset();
  Cyield.allocate(Cvol.size());
  Cyieldcount.allocate(Cvol.size());
  Byieldlevel.allocate(Bcellt.size());
}

// Old velocities that make the inertial stress of every cell of the range
// `share` times its resistance, in a transient run of time step `dt`.
void setInertiaShare(double share, double dt) {
  TimeStep = dt;
  U_old.reset();
  U_old.allocate(Cvol.size());
  for (int c = 1; c <= NoCells; ++c)
    U_old[c] = share * (Pres[c] * FSets.YieldFriction + FSets.YieldCohesion) * dt / (2 * Ckdist[c] * kWaterDensity);
}

void runMethod(int method, int block) {
  switch (method) {
    case 0: computeYieldRatio(block); break;
    case 1: computeYieldRatio1(block); break;
    case 2: computeYieldRatio2(block); break;
    default: computeYieldRatio3(block); break;
  }
}

class YieldBlock : public test::FlowGridTest {
 protected:
  void SetUp() override {
    FlowGridTest::SetUp();
    FSets.YieldFriction = 0.8;
    FSets.YieldCohesion = 0;
    TimeStep = 0;
  }

  // The box as block 1 of a fresh data model (the yield constants kept),
  // with the yield state, its layers sloping by `slope` along x, and the
  // hydrostatic pressure under the top of the columns.
  void build(const BoxBlock& b, double slope = 0) {
    const double friction = FSets.YieldFriction, cohesion = FSets.YieldCohesion;
    test::allocateSmallModel();
    FSets.YieldFriction = friction, FSets.YieldCohesion = cohesion;
    buildGrid(b, slope);
    allocateYieldState();
    const double top = b.z0 + b.nK * b.dz;
    test::setField(Pres, [&](double x, double, double z) { return kSpecificWeight * (top + slope * x - z); });
  }
};

BoxBlock box(int nI, int nJ, int nK) {
  BoxBlock b;
  b.nI = nI, b.nJ = nJ, b.nK = nK;
  b.dx = 2, b.dy = 1, b.dz = 0.5;
  return b;
}

// Material under still water whose surface falls with slope s along x
// holds by friction alone as on an infinite slope: the driving over the
// resisting stress is s / YieldFriction in the inner cells (not in the
// first or last column, not at the surface), whether the layers run
// parallel to the surface or the bed is level under it. Method 3 gives it
// at once, the relaxed methods 0 and 2 after enough calls. (On the level
// bed method 3 counts the surface cells of the side columns, which are
// thicker or thinner, by their centre pressure: 12 % off there.)
TEST_F(YieldBlock, InfiniteSlopeGivesSlopeOverFriction) {
  const double slope = 0.05;
  const BoxBlock b = box(8, 1, 4);
  const double depth = b.nK * b.dz;
  for (bool levelBed : {false, true})
    for (int method : {3, 0, 2}) {
      SCOPED_TRACE(std::string(levelBed ? "level bed" : "parallel layers") + ", method " + std::to_string(method));
      if (levelBed) {
        // The layers of each column stretched to the depth under the surface.
        build(b);
        for (int p = 1; p <= NoPoints; ++p) Pz[p] *= (depth - slope * Px[p]) / depth;
        metric();
      } else {
        build(b, -slope);
      }
      test::setField(Pres, [&](double x, double, double z) { return kSpecificWeight * (depth - slope * x - z); });
      const int calls = method == 3 ? 1 : 300;
      for (int n = 0; n < calls; ++n) runMethod(method, 1);
      for (int i = 1; i < b.nI - 1; ++i)
        for (int k = 0; k < b.nK - 1; ++k)
          EXPECT_NEAR(Cyield[boxCell(b, i, 0, k)], slope / FSets.YieldFriction, 0.05 * slope / FSets.YieldFriction)
              << "column " << i << ", cell " << k;
    }
}

// Integrated pressure of a column of three cells 0.5 m high (bed at 10 m,
// top at 11.5 m; pressures 300, 200, 100 Pa from the bottom up).
TEST_F(YieldBlock, IntegratedColumnPressure) {
  BoxBlock b = box(1, 1, 3);
  b.z0 = 10;
  build(b);
  const int bottom = boxCell(b, 0, 0, 0), middle = boxCell(b, 0, 0, 1), top = boxCell(b, 0, 0, 2);
  Pres[bottom] = 300, Pres[middle] = 200, Pres[top] = 100;
  struct Case {
    double z;
    int from;
    double expected;
  } cases[] = {
      {11.5, top, 0},                        // at the top of the column
      {12.0, top, 0},                        // above it
      {9.0, top, 0.5 * (100 + 200 + 300)},   // below its bottom: the whole column
      {10.0, top, 0.5 * (100 + 200 + 300)},  // at its bottom
      {11.2, top, 100 * 0.3},                // cuts the top cell
      {10.7, top, 100 * 0.5 + 200 * 0.3},    // cuts the middle cell
      {10.7, middle, 200 * 0.3},             // from the middle cell down
      {9.0, 0, 0},                           // no cell
  };
  for (const Case& c : cases)
    EXPECT_NEAR(integrateColumnPressure(c.z, c.from), c.expected, 1e-9) << "z " << c.z << " from " << c.from;
}

// Over many calls on a steep slope (ratio 5) the cells of columns of three
// count up to the yielded state 2, but a column of one cell is its own top
// and bottom: methods 0 and 3 set it back to 0 at every call and the
// interface raises it by 1 at most.
TEST_F(YieldBlock, OneCellColumnNeverYields) {
  FSets.YieldFriction = 0.1;
  for (int method : {0, 3})
    for (int layers : {1, 3}) {
      SCOPED_TRACE("method " + std::to_string(method) + ", " + std::to_string(layers) + " layers");
      build(box(5, 1, layers), -0.5);
      for (int n = 0; n < 50; ++n) runMethod(method, 1);
      int most = 0;
      for (int c = 1; c <= NoCells; ++c) most = std::max(most, Cyieldcount[c]);
      if (layers == 1)
        EXPECT_LE(most, 1);
      else
        EXPECT_GE(most, 2);
    }
}

// A block of one column across i (neighbours along j only) has no driving
// term: method 3 gives the inertial ratio I / R at once, method 0 relaxes
// towards it, and method 2, which has no inertial term, decays by 0.95 per
// call.
TEST_F(YieldBlock, NoNeighboursAlongI) {
  struct Case {
    int method, calls;
    double start;
    double expected;  // in units of I / R, or of the start value for method 2
  } cases[] = {
      {3, 1, 0, 1},
      {0, 200, 0, 1},
      {2, 20, 1, std::pow(0.95, 20)},
  };
  const BoxBlock b = box(1, 3, 3);
  for (const Case& k : cases) {
    SCOPED_TRACE("method " + std::to_string(k.method));
    build(b);
    setInertiaShare(0.7, 5.0);
    for (int c = 1; c <= NoCells; ++c) Cyield[c] = k.start;
    for (int n = 0; n < k.calls; ++n) runMethod(k.method, 1);
    const double unit = k.method == 2 ? 1.0 : 0.7;
    for (int c = 1; c <= NoCells; ++c) EXPECT_NEAR(Cyield[c], k.expected * unit, 1e-6 * unit) << "cell " << c;
  }
}

// The steady run has no old velocities (U_old absent): the inertial term is
// 0, so a block without neighbours along i has ratio 0 in method 3.
TEST_F(YieldBlock, SteadyRunHasNoInertialTerm) {
  build(box(1, 2, 2));
  ASSERT_FALSE(U_old.allocated());
  computeYieldRatio3(1);
  computeYieldRatio(1);
  for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(Cyield[c], 0.0) << "cell " << c;
}

// One yielded cell in the middle of a column (the ratio held between the
// thresholds, so the counters do not move by it) carries every cell above
// it to the yielded state; the cells below stay under 2.
TEST_F(YieldBlock, YieldedCellCarriesTheCellsAbove) {
  const BoxBlock b = box(1, 1, 5);
  for (int method : {0, 3}) {
    SCOPED_TRACE("method " + std::to_string(method));
    build(b);
    setInertiaShare(1.0, 2.0);
    for (int k = 0; k < b.nK; ++k) {
      Cyield[boxCell(b, 0, 0, k)] = 1.0;
      Cyieldcount[boxCell(b, 0, 0, k)] = k == 2 ? 2 : 0;
    }
    runMethod(method, 1);
    for (int k = 0; k < b.nK; ++k) {
      const int c = boxCell(b, 0, 0, k);
      if (k >= 2)
        EXPECT_EQ(Cyieldcount[c], 2) << "cell " << k;
      else
        EXPECT_LT(Cyieldcount[c], 2) << "cell " << k;
    }
  }
}

// Method 1 solves the excess ratio in Cyield for the cells of the block it
// is given and leaves Cf and the cell range as it found them; the cells of
// the other block, whose equation arrays hold nothing for this solve, keep
// their ratios. On a gentle slope (ratio 0.0625) the excess is negative
// throughout, so the solved ratio stays below 1.
TEST_F(YieldBlock, MethodOneRestoresTheSolvedVariable) {
  BoxBlock first = box(3, 1, 2);
  BoxBlock second = box(6, 1, 3);
  second.block = 2;
  second.jFirst = 5;
  ASSERT_TRUE(test::buildBox(first));
  ASSERT_TRUE(test::buildBox(second));
  test::tiltLayers(-0.05, 0);
  metric();
  test::indexColumns();
  FirstCell = 1;
  LastCell = NoCells;
  allocateYieldState();
  const double top = second.z0 + second.nK * second.dz;
  test::setField(Pres, [&](double x, double, double z) { return kSpecificWeight * (top - 0.05 * x - z); });
  for (int c = Blocks[1].firstCell; c <= Blocks[1].lastCell; ++c) Cyield[c] = 7;
  Equation = 5;
  Cf = viewOf(CfOwn);

  computeYieldRatio1(2);

  EXPECT_EQ(Cf.data(), CfOwn.data());
  EXPECT_EQ(FirstCell, 1);
  EXPECT_EQ(LastCell, NoCells);
  for (int c = Blocks[1].firstCell; c <= Blocks[1].lastCell; ++c) EXPECT_EQ(Cyield[c], 7.0) << "cell " << c;
  for (int c = Blocks[2].firstCell; c <= Blocks[2].lastCell; ++c) {
    EXPECT_TRUE(std::isfinite(Cyield[c])) << "cell " << c;
    EXPECT_LT(Cyield[c], 0.0) << "cell " << c;
  }
}

// --- Damping ---------------------------------------------------------------

// A 3 x 3 block of one layer; the centre cell and its neighbours get the
// ratios of a case, the flux through the centre's west face its sign.
struct DampCase {
  const char* name;
  int rule;
  double ratio;                   // of the centre cell
  double east, west, south, north;  // of its neighbours
  double westFlux;                // through the centre's west face
  int count;                      // of the centre cell
  bool below;                     // centre below the interface level
  bool flagged;                   // block 1 flagged as the lower layer
  double factor;                  // on the centre's velocities
};

void PrintTo(const DampCase& c, std::ostream* os) { *os << c.name; }

class Damping : public test::FlowGridTest, public ::testing::WithParamInterface<DampCase> {};

TEST_P(Damping, ScalesTheCentreVelocities) {
  const DampCase& k = GetParam();
  const BoxBlock b = box(3, 3, 1);
  buildGrid(b);
  allocateYieldState();
  const int c = boxCell(b, 1, 1, 0);
  Cyield[c] = k.ratio;
  Cyield[boxCell(b, 2, 1, 0)] = k.east;
  Cyield[boxCell(b, 0, 1, 0)] = k.west;
  Cyield[boxCell(b, 1, 0, 0)] = k.south;
  Cyield[boxCell(b, 1, 2, 0)] = k.north;
  Fflux[Csurfw[c]] = k.westFlux;
  Cyieldcount[c] = k.count;
  Byieldlevel[Cbed[c]] = Czcenter[c] + (k.below ? 0.1 : -0.1);
  Blocks[1].lowerLayerFlag = k.flagged ? 1 : 0;
  FSets.YieldBlockOption = 2;
  FSets.BlockDampOption = k.rule;
  for (int m = 1; m <= NoCells; ++m) U[m] = 0.4, V[m] = -0.2, W[m] = 0.1;

  dampBlockVelocities();

  EXPECT_DOUBLE_EQ(U[c], 0.4 * k.factor);
  EXPECT_DOUBLE_EQ(V[c], -0.2 * k.factor);
  EXPECT_DOUBLE_EQ(W[c], 0.1 * k.factor);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Damping,
    ::testing::Values(
        DampCase{"ratio_half_halves", 4, 0.5, 1, 1, 1, 1, 0, 0, false, true, 0.5},
        DampCase{"ratio_two_leaves", 4, 2, 1, 1, 1, 1, 0, 0, false, true, 1},
        DampCase{"negative_ratio_stops", 4, -2, 1, 1, 1, 1, 0, 0, false, true, 0},
        DampCase{"fourth_power", 5, 0.5, 1, 1, 1, 1, 0, 0, false, true, 0.0625},
        DampCase{"upstream_east_sets_factor", 5, 0.5, 0.2, 1, 1, 1, -3, 0, false, true, 0.0016},
        DampCase{"downstream_east_ignored", 5, 0.5, 0.2, 1, 1, 1, 3, 0, false, true, 0.0625},
        DampCase{"upstream_west_sets_factor", 5, 0.5, 1, 0.2, 1, 1, 3, 0, false, true, 0.0016},
        DampCase{"no_flux_no_side_along_i", 5, 0.5, 0.2, 0.2, 1, 1, 0, 0, false, true, 0.0625},
        DampCase{"south_sets_factor", 5, 0.5, 1, 1, 0.2, 1, 0, 0, false, true, 0.0016},
        DampCase{"negative_around_stops", 5, 0.5, 1, 1, 1, -3, 0, 0, false, true, 0},
        DampCase{"counter_one_keeps", 1, 0, 1, 1, 1, 1, 0, 1, false, true, 1},
        DampCase{"counter_zero_stops", 1, 5, 1, 1, 1, 1, 0, 0, false, true, 0},
        DampCase{"negative_ratio_rule_2", 2, -0.1, 1, 1, 1, 1, 0, 0, false, true, 0},
        DampCase{"ratio_below_one_rule_3", 3, 0.99, 1, 1, 1, 1, 0, 0, false, true, 0},
        DampCase{"below_interface_stops", 6, 5, 1, 1, 1, 1, 0, 5, true, true, 0},
        DampCase{"above_interface_keeps", 6, 0, 1, 1, 1, 1, 0, 0, false, true, 1},
        DampCase{"no_lower_layer_block", 3, 0.0, 1, 1, 1, 1, 0, 0, true, false, 1},
        DampCase{"unknown_rule", 7, 0.0, 1, 1, 1, 1, 0, 0, true, true, 1}),
    [](const ::testing::TestParamInfo<DampCase>& info) { return std::string(info.param.name); });

// The damping finds block 2 when block 1 is not the lower layer, and leaves
// block 1 alone.
TEST_F(YieldBlock, DampingActsOnFlaggedSecondBlock) {
  BoxBlock first = box(2, 1, 1), second = box(2, 1, 1);
  second.block = 2;
  second.jFirst = 5;
  ASSERT_TRUE(test::buildBox(first));
  ASSERT_TRUE(test::buildBox(second));
  metric();
  test::indexColumns();
  allocateYieldState();
  Blocks[2].lowerLayerFlag = 1;
  FSets.BlockDampOption = 3;
  for (int c = 1; c <= NoCells; ++c) U[c] = 1, Cyield[c] = 0.5;
  dampBlockVelocities();
  for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(U[c], c >= Blocks[2].firstCell ? 0.0 : 1.0) << "cell " << c;
}

// --- Within the flow solver --------------------------------------------------

struct RunCase {
  const char* name;
  int method;
  const char* f33;  // time step and inner iterations
  const char* extra = "";  // further control lines
  const char* letters = "UW";
  bool refused = true;  // the letters solve the flow of block 1
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class YieldRun : public ::testing::TestWithParam<RunCase> {};

// The straight channel with a yield block. A flow of block 1 (letters W and
// S) with the block is refused at reading, whatever the method, naming the
// block and why it cannot be computed: its yield ratio would read the
// block's flow pressure, which leaves out the water above the block, and
// the block's flow does not converge. The grid of letter Y alone still runs.
TEST_P(YieldRun, FlowWithTheBlockRefused) {
  const RunCase& k = GetParam();
  test::CaseDir dir;
  std::string control = test::readSourceFile("tests/fixtures/channel/control");
  control.replace(control.find("F 2 U"), 5, std::string("F 2 ") + k.letters);
  // Room beyond block 1 (j 2..4) for the groundwater block that F 236 = 2
  // adds under it (j 7..9).
  control.replace(control.find("G 1 13 6 6 1"), 12, "G 1 13 10 6 1");
  control += "K 1 4\nF 33 " + std::string(k.f33) + "\nF 236 2 0.001 0 0.8\nF 289 " + std::to_string(k.method) +
             " 0 0 4\n" + k.extra;
  dir.write("control", control);
  dir.write("unstruc", test::readSourceFile("tests/fixtures/channel/unstruc"));
  const test::RunResult run = test::runEngine(dir);
  const std::string log = dir.read("rezizo.mpi1");
  const std::string letters = k.letters;
  const std::size_t flow = letters.find_first_of("WS");
  const bool refusal =
      log.find("the flagged block of F 236 2 and its yield ratio cannot be computed") != std::string::npos;
  if (k.refused) {
    ASSERT_NE(flow, std::string::npos);
    EXPECT_EQ(run.exitCode, -1) << run.output;
    EXPECT_NE(log.find("cannot be computed in the flow of letter " + letters.substr(flow, 1)), std::string::npos)
        << log;
    EXPECT_NE(log.find("leaves out the weight of the water above the block"), std::string::npos) << log;
    EXPECT_EQ(log.find("Iter: 1"), std::string::npos) << log;
  } else {
    EXPECT_FALSE(refusal) << log;
    EXPECT_EQ(run.exitCode, 1) << run.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Methods, YieldRun,
                         ::testing::Values(RunCase{"steady_0", 0, "1e-20 3"}, RunCase{"steady_1", 1, "1e-20 3"},
                                           RunCase{"steady_2", 2, "1e-20 3"}, RunCase{"steady_3", 3, "1e-20 3"},
                                           RunCase{"transient_3", 3, "2.0 3"},
                                           RunCase{"steady_0_generated", 0, "1e-20 3", "", "UYW"},
                                           RunCase{"steady_0_generated_gravity", 0, "1e-20 3", "F 181 1\n", "UYW"},
                                           RunCase{"sediment_0", 0, "1e-20 3", "", "US"},
                                           RunCase{"sand_slide_4", 4, "1e-20 3"},
                                           RunCase{"grid_only_0", 0, "1e-20 3", "", "UY", false}),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// F 289 4 runs the sand slide of the groundwater block (F 262) inside the
// flow; without F 236 or F 248 above 0 it has no interface levels, and the
// run is refused at reading (it stopped at the flow's first iteration, after
// the grid was built). With F 248 2 the levels exist and the flow runs.
TEST(YieldRunGroundwater, FlowSandSlideNeedsTheLevels) {
  struct Case {
    const char* extra;
    int exitCode;
  } cases[] = {{"", -1}, {"F 248 2\n", 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.extra);
    test::CaseDir dir;
    std::string control = test::readSourceFile("tests/fixtures/channel/control");
    control.replace(control.find("F 2 U"), 5, "F 2 UYW");
    control.replace(control.find("G 1 13 6 6 1"), 12, "G 1 13 10 6 1");
    control += "K 1 4\nF 262 1 0.01\nF 289 4 0 0 0\n" + std::string(k.extra);
    dir.write("control", control);
    dir.write("unstruc", test::readSourceFile("tests/fixtures/channel/unstruc"));
    const test::RunResult run = test::runEngine(dir);
    const std::string log = dir.read("rezizo.mpi1");
    EXPECT_EQ(run.exitCode, k.exitCode) << run.output;
    const bool refused = log.find("F 289 4 computes the sand slide of the groundwater block (F 262 1) in the flow "
                                  "of letter W") != std::string::npos;
    EXPECT_EQ(refused, k.exitCode == -1) << log;
    if (refused) {
      EXPECT_EQ(log.find("Generating grid"), std::string::npos) << log;
    }
  }
}

// Letter N's sand slide works on the lower-layer block that the grid
// generator builds with F 236 2: without it no block is one, and the log
// says that nothing is computed (it returned silently, as for a stable
// slope).
TEST(YieldRunGroundwater, SandSlideWithoutTheBlockSaysSo) {
  struct Case {
    const char* lines;
    bool none;
  } cases[] = {{"F 248 2\n", true}, {"F 236 2 0 0 0.8\nF 248 2\n", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.lines);
    test::CaseDir dir;
    std::string control = test::readSourceFile("tests/fixtures/channel/control");
    control.replace(control.find("F 2 U"), 5, "F 2 UYN");
    control.replace(control.find("G 1 13 6 6 1"), 12, "G 1 13 10 6 1");
    control += k.lines;
    dir.write("control", control);
    dir.write("unstruc", test::readSourceFile("tests/fixtures/channel/unstruc"));
    const test::RunResult run = test::runEngine(dir);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    const std::string log = dir.read("rezizo.mpi1");
    EXPECT_EQ(log.find("lower-layer block, and no block of the grid is one") != std::string::npos, k.none) << log;
  }
}

}  // namespace
}  // namespace quelm::test
