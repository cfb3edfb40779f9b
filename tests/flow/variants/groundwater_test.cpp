// Groundwater levels of the groundwater block: the spreading of a river
// level into a strip of ground against the exact solution, the columns held
// by the river or limited by the ground surface, the block edges, a steady
// call, the start-level file and the run without a groundwater block.
#include "flow/variants/groundwater.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "flow/flow_grid.h"
#include "flow/variants/variants.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/cell_arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/extra_blocks.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;

// Block 1 (the river block) of one row of columns at j = 2, most of them
// dry, and block 2 (the groundwater block) of the same columns at j = 5, so
// that column (i, 5) faces column (i, 2). Columns are 1 m x 1 m.
class Groundwater : public test::FlowGridTest {
 protected:
  void build(int columns, double riverTop, double groundTop, std::vector<std::pair<int, int>> dryRiver) {
    test::SmallModel m;
    m.gridI = columns + 4, m.gridJ = 8, m.gridK = 3;
    m.maxCells = 4 * columns + 10, m.maxSurfaces = 16 * columns + 40, m.maxPoints = 16 * columns + 40;
    test::allocateBedModel(m);
    BoxBlock river;
    river.block = 1, river.nI = columns, river.nJ = 1, river.dz = riverTop;
    BoxBlock ground;
    ground.block = 2, ground.jFirst = 5, ground.nI = columns, ground.nJ = 1, ground.dz = groundTop;
    ASSERT_TRUE(test::buildBedColumns({river, ground}, dryRiver));
    Blocks[2].lowerLayerFlag = 1;
    Bwlinit.reset();
    ASSERT_TRUE(Bwlinit.allocate(NoBedCells + 1));
    ASSERT_TRUE(CfOwn.allocated() && Cf_oldOwn.allocated());
    FSets.GroundwaterOption = 1;
    FSets.GroundwaterConductance = 1.0;
    // The first call's set-up, without a wlinit file of the working
    // directory.
    quelm::Groundwater = {.started = true, .block = 2, .sweepPairs = 1};
    computeBedCellAreas();
    Time = 0;
  }

  static int bedCell(int i, int j) { return pointbed[i][j]; }
  static int cell(int i, int j) { return Bcellt[pointbed[i][j]]; }
  static double level(int i) { return Bwlinit[bedCell(i, 5)]; }
  static void setLevels(double h) {
    for (int b = 1; b <= NoBedCells; ++b) Bwlinit[b] = h;
  }
  static std::vector<std::pair<int, int>> riverDryBeyond(int firstDry, int lastDry) {
    std::vector<std::pair<int, int>> dry;
    for (int i = firstDry; i <= lastDry; ++i) dry.emplace_back(i, 2);
    return dry;
  }
};

// A river 1 m above the ground water at rest spreads into a long strip as
// h0 + erfc(x / (2 sqrt(K t))), x from the held column.
TEST_F(Groundwater, RiverLevelSpreadsAsTheDiffusionSolution) {
  const int columns = 120;
  const double h0 = 2, k = 1.0, dt = 0.25;
  build(columns, h0 + 1, 10, riverDryBeyond(3, columns + 1));
  FSets.GroundwaterConductance = k;
  TimeStep = dt;
  setLevels(h0);
  const int steps = 400;
  quelm::Groundwater.sweepPairs = steps;
  computeGroundwater();
  const double t = steps * dt;
  EXPECT_NEAR(Time, t, 1e-9);
  double worst = 0;
  for (int i = 2; i <= columns + 1; ++i) {
    const double x = i - 2;
    const double exact = h0 + std::erfc(x / (2 * std::sqrt(k * t)));
    worst = std::max(worst, std::fabs(level(i) - exact));
  }
  EXPECT_LT(worst, 0.02) << "largest departure from the exact level, m (step 1 m)";
  EXPECT_NEAR(level(2), h0 + 1, 1e-12) << "the column beside the river holds its level";
  EXPECT_NEAR(level(columns + 1), h0, 1e-9) << "far from the river nothing has arrived";
}

// A column beside wet river water is held at its level and takes no part in
// the time step; the block edges have no coefficient outwards; beside a dry
// river column the level starts at or below the ground surface, and a
// steady call keeps the start levels.
TEST_F(Groundwater, HeldLimitedAndEdgeColumns) {
  build(4, 3, 2.5, {{3, 2}, {4, 2}, {5, 2}});
  TimeStep = 10;
  setLevels(2);
  computeGroundwater();
  EXPECT_DOUBLE_EQ(level(2), 3) << "held at the river surface";
  EXPECT_GE(Cap[cell(2, 5)], 1e30);
  EXPECT_DOUBLE_EQ(Cf_oldOwn[cell(2, 5)], 2) << "a held column keeps its old level out of the time step";
  EXPECT_GT(level(3), 2) << "the river level spreads";
  // One row: nothing north or south; the first and last columns nothing
  // west and east.
  for (int i = 2; i <= 5; ++i) {
    const int c = cell(i, 5);
    EXPECT_EQ(Can[c], 0);
    EXPECT_EQ(Cas[c], 0);
    EXPECT_EQ(Caw[c], i == 2 ? 0.0 : 1.0);
    EXPECT_EQ(Cae[c], i == 5 ? 0.0 : 1.0);
  }

  build(4, 3, 2.5, {{3, 2}, {4, 2}, {5, 2}});
  TimeStep = 1e-20;
  setLevels(2);
  Bwlinit[bedCell(4, 5)] = 4;  // above the ground (2.5)
  computeGroundwater();
  EXPECT_DOUBLE_EQ(level(2), 3);
  EXPECT_NEAR(level(3), 2, 1e-12) << "a steady call keeps the start level";
  EXPECT_NEAR(level(4), 2.5, 1e-12) << "the ground surface limits the groundwater";
  EXPECT_NEAR(level(5), 2, 1e-12);
  // No file holds the levels: the log gives their range.
  logGroundwaterLevels();
  EXPECT_NE(dir_.read("rezizo.mpi1").find("4 columns of block 2 from 2.0000 m to 3.0000 m (mean 2.3750 m), 1 of them "
                                          "held at the water surface of the wet column beside them"),
            std::string::npos)
      << dir_.read("rezizo.mpi1");
  // A steady run says that it left the free columns where they started.
  EXPECT_NE(dir_.read("rezizo.mpi1").find("a steady run (no time step in F 17 or F 33) leaves them at their start "
                                          "levels"),
            std::string::npos);
}

// The start levels: lines inside the grid on a column with a bed cell are
// used, a column without cells is skipped. A line outside the grid, short,
// text, not finite or beyond the 5 x NoCells limit ends the run naming the
// file and its line (they were passed over, or ended the reading, without a
// word).
TEST_F(Groundwater, StartLevelFile) {
  build(3, 3, 2.5, {{3, 2}});
  setLevels(0);
  const int gw = bedCell(3, 5);
  struct Case {
    std::string text;
    int used;
    double level;
    const char* what;
  } cases[] = {
      {"3 5 1.5\n", 1, 1.5, "a column of the groundwater block"},
      {"2 3 9\n\n3 5 1.5\n", 1, 1.5, "a column without cells is skipped"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    setLevels(0);
    dir_.write("wlinit", k.text);
    EXPECT_EQ(readGroundwaterLevels("wlinit"), k.used);
    EXPECT_EQ(Bwlinit[gw], k.level);
  }
  EXPECT_EQ(readGroundwaterLevels("missing"), -1);

  std::string many;
  for (int n = 0; n < 5 * NoCells; ++n) many += "2 5 1\n";
  many += "3 5 7\n";
  struct Refused {
    std::string text;
    std::string message;
  } refused[] = {
      {std::to_string(GSets.NoGridI) + " 5 9\n", "Error in wlinit file, line 1: i: " + std::to_string(GSets.NoGridI) + " lies outside"},
      {"3 5 1.5\n3 -1 9\n", "Error in wlinit file, line 2: j: -1 lies outside"},
      {"3 5 1.5\n2 5\n3 5 9\n", "Error in wlinit file, line 2: the line holds 2 values where 3 (i j level) are read"},
      {"3 5 1.5\nlevels of May\n", "Error in wlinit file, line 2: i: 'levels' is not a whole number"},
      {"3 5 nan\n", "Error in wlinit file, line 1: the water level: nan is not a finite number"},
      {many, "Error in wlinit file, line " + std::to_string(5 * NoCells + 1) + ": the file holds more than"},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.message);
    dir_.write("wlinit", r.text);
    EXPECT_EXIT(readGroundwaterLevels("wlinit"), ::testing::ExitedWithCode(-3 & 0xff), "Error in wlinit file");
    EXPECT_NE(dir_.read("rezizo.mpi1").find(r.message), std::string::npos) << dir_.read("rezizo.mpi1");
  }
}

// The first call reads wlinit (or starts at 1.1 m without it) and logs the
// lines used; without a groundwater block the run ends with -1, naming the
// data sets that make one.
TEST_F(Groundwater, FirstCallAndMissingBlock) {
  build(3, 3, 2.5, {{3, 2}});
  TimeStep = 1e-20;
  quelm::Groundwater.started = false;
  computeGroundwater();
  EXPECT_EQ(quelm::Groundwater.block, 2);
  EXPECT_EQ(quelm::Groundwater.sweepPairs, KSets.iterGlobalMax);
  EXPECT_NEAR(level(3), 1.1, 1e-9) << "no wlinit: 1.1 m";
  EXPECT_STREQ(StatusText, "have not used 'wlinit' file ");

  build(3, 3, 2.5, {{3, 2}});
  FSets.GroundwaterOption = 2;
  dir_.write("wlinit", "3 5 1.5\n");
  quelm::Groundwater.started = false;
  computeGroundwater();
  EXPECT_EQ(quelm::Groundwater.sweepPairs, 20);
  EXPECT_NE(dir_.read("rezizo.mpi1").find("Have read 1 water level points from wlinit file\n"), std::string::npos);

  build(3, 3, 2.5, {{3, 2}});
  Blocks[2].lowerLayerFlag = 0;
  quelm::Groundwater.started = false;
  EXPECT_EXIT(computeGroundwater(), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_EXIT(solveFlowGroundwaterBlock(), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_NE(dir_.read("rezizo.mpi1").find("Data sets F 262 (groundwater) or F 236 (lower layer) are missing"),
            std::string::npos);
}

// Letter G's levels on the groundwater block that the grid generator puts
// beside block 1 (F 262 = 2: 20 sweep pairs a call): under the wet columns
// the level of their water surface, 1 m, also where the bank begins and two
// of the column's corners stand dry on the ground at 1.5 m (the dry corners
// do not lift it); under the dry ones (bed 1.5 m) the start level of 1.1 m
// spreading from them, at or below the ground.
TEST_F(Groundwater, GeneratedGroundwaterBlock) {
  test::ExtraBlockGrid g;
  g.groundwater = 2;
  g.bed = [](int, int j) { return j >= 3 ? 1.5 : 0.0; };
  ASSERT_EQ(test::generateExtraBlockGrid(g), 1);
  metric();
  pointbed.reset();
  ASSERT_TRUE(pointbed.allocate(GSets.NoGridI + 2L, GSets.NoGridJ + 2L));
  NoBedCells = 0;
  updateGridIndexes();
  Bwlinit.reset();
  ASSERT_TRUE(Bwlinit.allocate(NoBedCells + 1));
  TimeStep = 1;
  quelm::Groundwater.started = false;
  computeGroundwater();
  const Block& ground = Blocks[2];
  ASSERT_EQ(quelm::Groundwater.block, 2);
  const int d = ground.jLast - Blocks[1].jLast;
  int held = 0, free = 0;
  for (int j = ground.jFirst; j <= ground.jLast; ++j)
    for (int i = ground.iFirst; i <= ground.iLast; ++i) {
      const int b = pointbed[i][j];
      ASSERT_GE(b, 1);
      if (int top = Bcellt[pointbed[i][j - d]]; top > 0) {
        while (Ccellt[top] > 0) top = Ccellt[top];
        EXPECT_NEAR(Bwlinit[b], 1.0, 1e-9) << "under the water of column " << i << " " << j - d;
        ++held;
      } else {
        EXPECT_TRUE(Bwlinit[b] >= 1.0 - 1e-9 && Bwlinit[b] <= 1.5 + 1e-9) << i << " " << j << ": " << Bwlinit[b];
        ++free;
      }
    }
  EXPECT_GT(held, 0);
  EXPECT_GT(free, 0);
}

}  // namespace
}  // namespace quelm::test
