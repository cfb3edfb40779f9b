/*
 * Checks how grid functions turn block and grid-line globals into derived values: the cell and
 * surface range to compute, the plan area of each column with the initial bed level, two depth
 * thresholds, and the text file koosurf. Each test writes the globals directly, calls one function
 * and reads back the globals or a file in the case directory. The fixtures allocate the small
 * model before each test, and the range tests then build three blocks on top of it. Values such as
 * 99 or -5 are markers that show whether a call wrote to a place.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "grid/grid.h"
#include "model/arrays.h"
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

class ColumnGrid : public ::testing::Test {
 protected:
  void SetUp() override { test::allocateSmallModel(); }
  // Must stay declared before in_, which is constructed from it; members are destroyed in reverse
  // order, so dir_ also outlives in_.
  CaseDir dir_;
  InDir in_{dir_};
};

// Three built blocks of 2, 4 and 6 cells.
class ComputationRange : public ColumnGrid {
 protected:
  void SetUp() override {
    // An override replaces the base SetUp, so it is called by hand, and first: the boxes are built
    // in the model it allocates. Cells are then numbered through the blocks in turn: 1-2, 3-6 and
    // 7-12.
    ColumnGrid::SetUp();
    ASSERT_TRUE(test::buildBox(BoxBlock{.block = 1, .nI = 1, .nJ = 1, .nK = 2}));
    ASSERT_TRUE(test::buildBox(BoxBlock{.block = 2, .iFirst = 5, .nI = 2, .nJ = 1, .nK = 2}));
    ASSERT_TRUE(test::buildBox(BoxBlock{.block = 3, .iFirst = 9, .nI = 3, .nJ = 1, .nK = 2}));
  }
  static void expectRange(int firstCell, int lastCell, int firstSurface, int lastSurface) {
    EXPECT_EQ(FirstCell, firstCell);
    EXPECT_EQ(LastCell, lastCell);
    EXPECT_EQ(FirstSurface, firstSurface);
    EXPECT_EQ(LastSurface, lastSurface);
  }
};

TEST_F(ComputationRange, FollowsTheBlockGroups) {
  setComputationRange();
  expectRange(1, 12, 1, NoSurface);

  // Blocks 1 and 3 selected: block 2 lies inside the hull.
  NoBlockGroupEntries = 3;
  // Any group number other than 0 selects a block, so 2 and 1 count alike.
  BlockGroup[1] = 2;
  BlockGroup[3] = 1;
  setComputationRange();
  expectRange(1, 12, 1, Blocks[3].lastSurface);

  // With block 1 deselected only block 3 remains, and the range shrinks to its cells 7-12.
  BlockGroup[1] = 0;
  setComputationRange();
  expectRange(7, 12, Blocks[3].firstSurface, NoSurface);

  // Nothing selected: an empty range.
  BlockGroup[3] = 0;
  // First lies above last for both cells and surfaces, so a loop from first to last runs zero
  // times.
  setComputationRange();
  expectRange(12, 1, NoSurface, 1);
}

TEST_F(ComputationRange, EntriesPastTheLastBlockSelectNothing) {
  // A block record left from an earlier grid with more blocks.
  Blocks[4].firstCell = 40;
  // If entry 4 counted, the last cell would be 50 instead of 6, the end of block 2.
  Blocks[4].lastCell = 50;
  NoBlockGroupEntries = 4;
  BlockGroup[2] = 1;
  BlockGroup[4] = 1;
  setComputationRange();
  expectRange(3, 6, Blocks[2].firstSurface, Blocks[2].lastSurface);
}

TEST_F(ComputationRange, FlowLevelsAndNegativeCountsKeepTheRange) {
  FirstCell = 5;
  LastCell = 6;
  FirstSurface = 7;
  LastSurface = 8;
  FSets.NoFlowLevels = 2;
  setComputationRange();
  expectRange(5, 6, 7, 8);
  // Flow levels are switched off again so that the negative count alone has to keep the range.
  FSets.NoFlowLevels = 0;
  NoBlockGroupEntries = -1;
  setComputationRange();
  expectRange(5, 6, 7, 8);
}

// One column (2, 2) whose four corner lines are given.
void column(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4) {
  Blocks[1] = Block{};
  Blocks[1].iFirst = Blocks[1].iLast = 2;
  Blocks[1].jFirst = Blocks[1].jLast = 2;
  NoBlocks = 1;
  GridX[1][1] = x1, GridY[1][1] = y1;
  GridX[2][1] = x2, GridY[2][1] = y2;
  GridX[2][2] = x3, GridY[2][2] = y3;
  GridX[1][2] = x4, GridY[1][2] = y4;
  GridZ[1][1][1] = -1, GridZ[2][1][1] = -2, GridZ[2][2][1] = -3, GridZ[1][2][1] = -4;
}

TEST_F(ColumnGrid, ColumnAreaAndInitialBedLevel) {
  struct Case {
    std::string name;
    double x1, y1, x2, y2, x3, y3, x4, y4;
    double area;
  };
  const double s = std::sqrt(0.5);
  // The area is positive for either direction of travel round the corners. The trapezium has
  // parallel sides 4 and 2 at distance 2: (4 + 2) / 2 x 2 = 6.
  const Case cases[] = {
      {"unit_square", 0, 0, 1, 0, 1, 1, 0, 1, 1},
      {"clockwise_unit_square", 0, 0, 0, 1, 1, 1, 1, 0, 1},
      {"turned_unit_square", 0, 0, s, s, 0, 2 * s, -s, s, 1},
      {"trapezium", 0, 0, 4, 0, 3, 2, 1, 2, 6},
      {"collapsed_to_a_line", 0, 0, 1, 0, 2, 0, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    column(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4);
    Plane<double> bed = Grid2D[grid2d::initialBedLevel];
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) bed[i][j] = 99;
    computeBedCellAreas();
    EXPECT_NEAR(m_armap[2][2], c.area, 1e-12);
    if (c.area > 0) {
      EXPECT_EQ(bed[1][1], -1);
      EXPECT_EQ(bed[2][1], -2);
      EXPECT_EQ(bed[2][2], -3);
      EXPECT_EQ(bed[1][2], -4);
    } else {
      // A column without area leaves the bed level at its corners untouched.
      EXPECT_EQ(bed[1][1] + bed[2][1] + bed[2][2] + bed[1][2], 4 * 99);
    }
  }
}

// The column areas of a block tile its plan: on a sheared grid of 3 x 2
// columns they add up to the parallelogram's area.
TEST_F(ColumnGrid, ColumnAreasAddUpToTheBlockArea) {
  test::placeBox(BoxBlock{.nI = 3, .nJ = 2, .dx = 2, .dy = 1.5});
  // Shifting x in proportion to y keeps the area, so the sum stays 6 columns x 2 x 1.5 = 18.
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j) GridX[i][j] += 0.7 * GridY[i][j];
  // A skipped block's columns are left alone.
  Blocks[2].iFirst = Blocks[2].iLast = Blocks[2].jFirst = Blocks[2].jLast = 8;
  Blocks[2].skipFlag = 1;
  NoBlocks = 2;
  m_armap[8][8] = -5;
  computeBedCellAreas();
  double sum = 0;
  for (int i = 2; i <= 4; ++i)
    for (int j = 2; j <= 3; ++j) sum += m_armap[i][j];
  EXPECT_NEAR(sum, 6 * 2 * 1.5, 1e-12);
  EXPECT_EQ(m_armap[8][8], -5);
}

TEST_F(ColumnGrid, F94ThresholdsFollowTheLargestColumn) {
  Blocks[1].iFirst = 2, Blocks[1].iLast = 3, Blocks[1].jFirst = 2, Blocks[1].jLast = 2;
  Blocks[2].iFirst = 6, Blocks[2].iLast = 6, Blocks[2].jFirst = 2, Blocks[2].jLast = 2;
  Blocks[2].skipFlag = 1;
  NoBlocks = 2;
  m_armap[2][2] = 100;
  m_armap[3][2] = 400;
  m_armap[6][2] = 900;  // skipped
  m_armap[4][2] = 1600;  // outside every block
  computeF94Parameters();
  // Both thresholds come from the area 400; the larger 900 and 1600 must not count.
  EXPECT_DOUBLE_EQ(OneCellDepth, 2);
  EXPECT_DOUBLE_EQ(DryDepth, 0.1);
  // The message is written only once the debug letter is D, and gives DryDepth before
  // OneCellDepth.
  EXPECT_EQ(dir_.read("rezizo.mpi1").find("Computed F 94"), std::string::npos);

  FSets.DebugLetter = 'D';
  computeF94Parameters();
  EXPECT_NE(dir_.read("rezizo.mpi1").find("Computed F 94 parameters to 0.100000 2.000000\n"), std::string::npos);
}

TEST_F(ColumnGrid, KoosurfHoldsTheLinesOfTheLastBlock) {
  GSets.NoGridK = 5;
  test::placeBox(BoxBlock{.block = 1, .nI = 2, .nJ = 2});
  // Takes the same first indices as block 1 and so overwrites its grid lines, which is why x
  // starts at 10 and y at 20 in the file.
  test::placeBox(BoxBlock{.block = 2, .iFirst = 2, .jFirst = 2, .nI = 3, .nJ = 2, .x0 = 10, .y0 = 20});
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 3; ++j) {
      GridZ[i][j][1] = -0.5 * i;
      GridZ[i][j][GSets.NoGridK] = 0.25 * j;
    }
  }
  writeKoosurf();
  std::string expected;
  // Rows run with j fastest, and each holds the heights at the first and the last k.
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 3; ++j) {
      char row[200];
      std::snprintf(row, sizeof row, "%d %d %lf %lf %lf %lf\n", i, j, 10.0 + (i - 1), 20.0 + (j - 1), -0.5 * i, 0.25 * j);
      expected += row;
    }
  }
  EXPECT_EQ(dir_.read("koosurf"), expected);
  // Literal rows pin the format and the numbers apart from the loop above: for i = 4, j = 3, x =
  // 10 + 3, y = 20 + 2, and the heights are -0.5 x 4 and 0.25 x 3.
  EXPECT_NE(expected.find("1 1 10.000000 20.000000 -0.500000 0.250000\n"), std::string::npos);
  EXPECT_NE(expected.find("4 3 13.000000 22.000000 -2.000000 0.750000\n"), std::string::npos);
}

}  // namespace
}  // namespace quelm::test
