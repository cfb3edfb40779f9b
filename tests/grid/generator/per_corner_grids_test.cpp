// The depth-power grid with steep-bed lines (F 64 = 7, 37) and the
// per-corner layer grids with waterline corners (10) and shallow-face
// walls (12), on small blocks of unit-square columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "grid/generator/generator.h"
#include "grid/generator/generator_internal.h"
#include "model/arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/cell_access.h"
#include "support/generated_grid.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BedShape;
using test::cellVolume;
using test::cornerPoint;
using test::expectConsistentTopology;
using test::placeBlock;
using test::snapshot;
using test::totalVolume;

class PerCornerGrids : public ::testing::Test {
 protected:
  void useLevels(int levels) { test::allocateDepthModel(levels); }
  void SetUp() override { useLevels(11); }

  std::string log() const { return dir_.read("rezizo.mpi1"); }

  test::CaseDir dir_;
  test::InDir in_{dir_};
};

int cornerFirstCell(int i, int j) { return static_cast<int>(GridZ[i][j][0]); }

// No cell is turned inside out.
void expectNoNegativeVolume() {
  for (int c = 1; c <= NoCells; ++c) EXPECT_GE(cellVolume(c, false), -1e-12) << "cell " << c;
}

// Water volume of the columns with cells of block 1 on unit squares: the
// mean of the corner depths counted from 0 up (exact for a bed that is
// planar over each column).
double waterVolume() {
  const Block& k = Blocks[1];
  double v = 0;
  for (int j = k.jFirst; j <= k.jLast; ++j)
    for (int i = k.iFirst; i <= k.iLast; ++i)
      if (GridNoCells[i][j] >= 1)
        for (auto [a, b] : {std::pair{i - 1, j - 1}, {i, j - 1}, {i, j}, {i - 1, j}})
          v += std::max(depthAt(a, b), 0.0) / 4;
  return v;
}

// --- Steep-bed lines (F 64 = 7, 37) ----------------------------------------------

TEST_F(PerCornerGrids, SteepBedStepsMarkTheHigherLineAboveSlopeTwo) {
  // Lines i >= 3 (or i <= 2, the bed falling) lie `step` above the others,
  // one metre away; along j, lines j >= 3 likewise.
  const struct {
    double step;
    bool alongJ, falling;
    int marked;  // the marked line index, 0 none
  } cases[] = {
      {2.0, false, false, 0}, {2.0001, false, false, 3}, {2.0001, false, true, 2},
      {2.0, true, false, 0},  {2.0001, true, false, 3},  {-2.0001, true, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.step << (c.alongJ ? " along j" : " along i") << (c.falling ? " falling" : ""));
    SetUp();
    FSets.GridAlgorithm = 7;
    const BedShape bed = [&c](int i, int j) {
      const int n = c.alongJ ? j : i;
      return (n >= 3) != c.falling ? c.step : 0.0;
    };
    placeBlock(1, 2, 4, 2, 4, bed, 3.0);
    EXPECT_EQ(Unstructure(), 1);
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j)
        EXPECT_EQ(GridColumnMark[i][j] == 1, (c.alongJ ? j : i) == c.marked) << "line " << i << " " << j;
    expectNoNegativeVolume();
    expectConsistentTopology();
  }
}

TEST_F(PerCornerGrids, MarkedLinePointsGoOnBelowTheBedWithTheLineSpacing) {
  // Seven levels, F 87 = 1: lines i <= 2 are 4 m deep (7 points), line
  // i = 3 stands 3 m higher, 1 m deep (3 points) and is marked. Column
  // (3, 2) has 6 cells; at its corners on line 3 the cells follow that
  // line's half-metre layers down to 3 depths below its water level.
  useLevels(7);
  FSets.GridAlgorithm = 7;
  FSets.CellCountExponent = 1.0;
  placeBlock(1, 2, 3, 2, 2, [](int i, int) { return i == 3 ? 3.0 : 0.0; }, 4.0);
  EXPECT_EQ(Unstructure(), 1);
  ASSERT_EQ(GridColumnMark[3][1], 1);
  ASSERT_EQ(GridNoPoints[3][1], 3);
  ASSERT_EQ(GridNoCells[3][2], 6);
  const int first = cornerFirstCell(3, 2);
  for (int n = 0; n < 6; ++n) {
    const double f = (6 - n) * 0.5;  // fraction of the line's depth below its water level
    EXPECT_NEAR(Pz[cornerPoint(first + n, 2)], 4.0 - f, 1e-9) << "cell " << n + 1;
    EXPECT_NEAR(Pz[cornerPoint(first + n, 3)], 4.0 - f, 1e-9) << "cell " << n + 1;
  }
  EXPECT_NEAR(Pz[cornerPoint(first + 5, 6)], 4.0, 1e-12);
  expectNoNegativeVolume();
  expectConsistentTopology();
}

TEST_F(PerCornerGrids, ColumnsBesideAMarkedLinePairTheirCellsSlotBySlot) {
  // As above with a third column beyond the marked line, on the high bed:
  // column (3, 2) has 6 cells, column (4, 2) 2. Across line 3 their cells
  // face each other in the same slot; the lower cells of the tall column
  // face nothing there, its bottom cell included.
  useLevels(7);
  FSets.GridAlgorithm = 7;
  FSets.CellCountExponent = 1.0;
  placeBlock(1, 2, 4, 2, 2, [](int i, int) { return i >= 3 ? 3.0 : 0.0; }, 4.0);
  EXPECT_EQ(Unstructure(), 1);
  ASSERT_EQ(GridNoCells[3][2], 6);
  ASSERT_EQ(GridNoCells[4][2], 2);
  const int tall = cornerFirstCell(3, 2), low = cornerFirstCell(4, 2);
  const int east[6] = {0, 0, 0, 0, low, low + 1};
  for (int n = 0; n < 6; ++n) EXPECT_EQ(Ccelle[tall + n], east[n]) << "cell " << n + 1;
  EXPECT_EQ(Ccellw[low], tall + 4);
  expectNoNegativeVolume();
  expectConsistentTopology();
}

TEST_F(PerCornerGrids, TallColumnsEastAndNorthOfShortOnesKeepTheirCellsRightWayUp) {
  // Six levels; lines i = 3 and j = 3 are 1 m deep (6 points), the others
  // 0.5 m (4 points): the columns beside them have 5 cells, their west and
  // south neighbours 3. The cells of a tall column that face none of the
  // short column's cells keep their own corners on the shared line.
  for (int algorithm : {7, 37, 10, 12}) {
    SCOPED_TRACE(algorithm);
    useLevels(6);
    FSets.GridAlgorithm = algorithm;
    placeBlock(1, 2, 4, 2, 4, [](int i, int j) { return i == 3 || j == 3 ? 0.0 : 0.5; }, 1.0);
    EXPECT_EQ(Unstructure(), 1);
    ASSERT_EQ(GridNoCells[2][2], 3);
    ASSERT_EQ(GridNoCells[3][2], 5);
    expectNoNegativeVolume();
    expectConsistentTopology();
    const double water = waterVolume();
    EXPECT_NEAR(totalVolume(), water, 1e-9 * water);
  }
}

TEST_F(PerCornerGrids, UniformBlockGetsEqualLayersInEveryColumnWithWater) {
  // 3 x 2 columns; the four corner lines of column (4, 3) are dry, every
  // other line 1 m deep. Five uniform levels from 0.5 to 2.0.
  FSets.GridAlgorithm = 7;
  placeBlock(1, 2, 4, 2, 3, [](int i, int j) { return i >= 3 && j >= 2 ? 1.5 : 0.0; }, 1.0);
  Block& k = Blocks[1];
  k.zLevelFlag = 0;
  k.uniformLevels = 5;
  k.uniformTop = 2.0;
  k.uniformThickness = 1.5;
  EXPECT_EQ(Unstructure(), 1);
  for (int i = 2; i <= 4; ++i)
    for (int j = 2; j <= 3; ++j) EXPECT_EQ(GridNoCells[i][j], i == 4 && j == 3 ? 0 : 5) << i << " " << j;
  EXPECT_EQ(NoCells, 25);
  for (int c = 1; c <= NoCells; ++c) {
    const int kc = (c - 1) % 5 + 1;
    for (int corner = 1; corner <= 8; ++corner) {
      const double z = 0.5 + 0.3 * (corner <= 4 ? kc - 1 : kc);
      EXPECT_NEAR(Pz[cornerPoint(c, corner)], z, 1e-9) << "cell " << c << " corner " << corner;
    }
  }
  EXPECT_NEAR(totalVolume(), 5 * 1.5, 1e-9);
  expectConsistentTopology();
}

TEST(SteepBedRefusal, UniformLevelCountsOutsideTheSlotsAreRefused) {
  for (int levels : {0, 12}) {
    SCOPED_TRACE(levels);
    test::CaseDir dir("steep-bed-uniform-levels");
    test::InDir in(dir);
    test::SmallModel m;
    m.gridI = m.gridJ = 8;
    m.gridK = 11;
    test::allocateSmallModel(m);
    FSets.GridAlgorithm = 37;
    placeBlock(1, 2, 4, 2, 3, [](int, int) { return 0.0; }, 1.0);
    Blocks[1].zLevelFlag = 0;
    Blocks[1].uniformLevels = levels;
    EXPECT_EXIT(Unstructure(), ::testing::ExitedWithCode(-1 & 0xff), "");
    EXPECT_NE(dir.read("rezizo.mpi1").find("uniform levels; it needs 1 to 11\n"), std::string::npos);
  }
}

TEST_F(PerCornerGrids, AsManyUniformLevelsAsLevelSlotsFit) {
  FSets.GridAlgorithm = 7;
  placeBlock(1, 2, 4, 2, 3, [](int, int) { return 0.0; }, 1.0);
  Blocks[1].zLevelFlag = 0;
  Blocks[1].uniformLevels = 11;
  Blocks[1].uniformTop = 1.0;
  Blocks[1].uniformThickness = 1.0;
  EXPECT_EQ(Unstructure(), 1);
  EXPECT_EQ(NoCells, 6 * 11);
  EXPECT_NEAR(totalVolume(), 6.0, 1e-9);
  expectConsistentTopology();
}

// --- A sloping bank under every value ----------------------------------------------

// 4 x 3 columns; the bed rises along j by `rise` per line from 0 at j = 1
// under water at 1 m, so that the bank crosses the water in the third row.
void placeBank(double rise) {
  placeBlock(1, 2, 5, 2, 4, [rise](int, int j) { return rise * (j - 1); }, 1.0);
}

TEST_F(PerCornerGrids, SlopingBankGivesConsistentCellsHoldingTheWater) {
  // A rise of 0.5 m: line j = 3 lies at the water level (dry, nothing to
  // move), line j = 4 above it. The third row has cells.
  for (int algorithm : {7, 37, 10, 12}) {
    SCOPED_TRACE(algorithm);
    SetUp();
    FSets.GridAlgorithm = algorithm;
    placeBank(0.5);
    EXPECT_EQ(Unstructure(), 1);
    for (int i = 2; i <= 5; ++i) {
      EXPECT_GE(GridNoCells[i][3], 2);
      EXPECT_EQ(GridNoCells[i][4], 0);
      EXPECT_EQ(GridZ[i][4][0], 0.0);
    }
    expectNoNegativeVolume();
    expectConsistentTopology();
    const double water = waterVolume();
    EXPECT_NEAR(totalVolume(), water, 1e-9 * water);
  }
}

// --- Waterline corners (F 64 = 10) ---------------------------------------------------

TEST_F(PerCornerGrids, WaterlineCornersMoveOntoTheWaterlineUpToTheF89Fraction) {
  // A rise of 0.6 m: line j = 2 is 0.4 m deep, line j = 3 0.2 m dry. The
  // waterline lies 2/3 of the way from line 2 to line 3; F 89 = 0.25 stops
  // the corners a quarter of the way from line 3.
  for (double limit : {0.5, 0.25}) {
    SCOPED_TRACE(limit);
    SetUp();
    FSets.GridAlgorithm = 10;
    FSets.MaxCornerFraction = limit;
    placeBank(0.6);
    EXPECT_EQ(Unstructure(), 1);
    const double y = 2.0 - std::min(1.0 / 3.0, limit);
    for (int i = 2; i <= 5; ++i) {
      ASSERT_GE(GridNoCells[i][3], 1);
      // Every cell of the column, bottom to top, keeps the moved corners.
      for (int c = cornerFirstCell(i, 3); c > 0; c = Ccellt[c]) {
        for (int corner : {3, 4, 7, 8}) {
          const int p = cornerPoint(c, corner);
          EXPECT_NEAR(Py[p], y, 1e-12) << "column " << i << " corner " << corner;
          EXPECT_EQ(Px[p], GridX[corner == 3 || corner == 7 ? i : i - 1][3]);
        }
      }
    }
    expectNoNegativeVolume();
    expectConsistentTopology();
  }
}

TEST_F(PerCornerGrids, DryCornerBetweenDryLinesSnapsOntoTheNearerCorner) {
  // 2 x 2 columns; only the middle line (2, 2) is wet, so corners 2 and 4
  // of column (2, 2) move toward it and its corner 1, with both lines
  // beside it dry, snaps onto the nearer of them: on a tie onto corner 4.
  // With line (2, 1) less dry than line (1, 2), corner 2 moves a shorter way
  // and is the nearer one.
  const struct {
    double dryEast;  // bed of line (2, 1) above the water
    int snappedTo;
  } cases[] = {{0.5, 4}, {0.1, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dryEast);
    SetUp();
    FSets.GridAlgorithm = 10;
    const BedShape bed = [&c](int i, int j) {
      if (i == 2 && j == 2) return 0.0;
      return i == 2 && j == 1 ? 1.0 + c.dryEast : 1.5;
    };
    placeBlock(1, 2, 3, 2, 3, bed, 1.0);
    EXPECT_EQ(Unstructure(), 1);
    const int cell = cornerFirstCell(2, 2);
    ASSERT_GE(cell, 1);
    for (int top : {0, 4}) {
      const int p = cornerPoint(cell, 1 + top), q = cornerPoint(cell, c.snappedTo + top);
      EXPECT_EQ(Px[p], Px[q]);
      EXPECT_EQ(Py[p], Py[q]);
    }
    // Corner 2 moved from (1, 0) toward (1, 1), corner 4 from (0, 1) toward (1, 1).
    const double f2 = c.dryEast / (c.dryEast + 1.0), f4 = 0.5 / 1.5;
    EXPECT_NEAR(Py[cornerPoint(cell, 2)], std::min(f2, 0.5), 1e-12);
    EXPECT_NEAR(Px[cornerPoint(cell, 4)], std::min(f4, 0.5), 1e-12);
    expectNoNegativeVolume();
    expectConsistentTopology();
  }
}

TEST_F(PerCornerGrids, WaterlineGridDoesNotRunTheWetDryEdgeStage) {
  // F 102 = 1 with bed cells: the grid of F 64 = 10 is the one without it.
  std::vector<test::GridSnapshot> grids;
  for (int mode : {0, 1}) {
    SetUp();
    FSets.GridAlgorithm = 10;
    FSets.WetDryEdgeMode = mode;
    placeBank(0.6);
    EXPECT_EQ(Unstructure(), 1);
    grids.push_back(snapshot());
  }
  EXPECT_TRUE(grids[0] == grids[1]);
}

// --- Shallow-face walls (F 64 = 12) ------------------------------------------------

TEST_F(PerCornerGrids, OneCellColumnsOnAShallowFaceGetWalls) {
  // Two one-cell columns (3, 2) and (2, 2) (every line shallower than
  // OneCellDepth) share the face on lines (2, 1) and (2, 2); the water on
  // it, each line's depth counted from 0 up, against MinWaterDepth 0.5.
  const struct {
    double depth1, depth2;
    bool wall;
  } cases[] = {
      {0.125, 0.25, true}, {0.25, 0.25, false}, {0.375, 0.125, false}, {-0.25, 0.25, true}, {-0.25, 0.5, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth1 << " + " << c.depth2);
    SetUp();
    FSets.GridAlgorithm = 12;
    DryDepth = 0.01;
    OneCellDepth = 0.75;
    FSets.MinWaterDepth = 0.5;
    placeBlock(
        1, 2, 3, 2, 2, [&c](int i, int j) { return 1.0 - (i != 2 ? 0.25 : j == 1 ? c.depth1 : c.depth2); }, 1.0);
    EXPECT_EQ(Unstructure(), 1);
    ASSERT_EQ(GridNoCells[2][2], 1);
    ASSERT_EQ(GridNoCells[3][2], 1);
    const int west = cornerFirstCell(2, 2), east = cornerFirstCell(3, 2);
    EXPECT_EQ(Ccelle[west], c.wall ? 0 : east);
    EXPECT_EQ(Ccellw[east], c.wall ? 0 : west);
    EXPECT_EQ(Csurfe[west] == Csurfw[east], !c.wall);
    expectNoNegativeVolume();
    expectConsistentTopology();
  }
}

TEST_F(PerCornerGrids, BlocksWithoutZLevelsGetNoCellsAndTheLogSaysSo) {
  for (int algorithm : {10, 12}) {
    SCOPED_TRACE(algorithm);
    SetUp();
    std::remove("rezizo.mpi1");
    FSets.GridAlgorithm = algorithm;
    placeBlock(1, 2, 4, 2, 3, [](int, int) { return 0.0; }, 1.0);
    placeBlock(2, 6, 7, 5, 6, [](int, int) { return 0.0; }, 1.0);
    Blocks[2].zLevelFlag = 0;
    Blocks[2].uniformLevels = 3;
    EXPECT_EQ(Unstructure(), 1);
    EXPECT_EQ(NoCells, Blocks[1].lastCell);
    EXPECT_EQ(Blocks[2].firstCell, Blocks[2].lastCell + 1);
    const std::string text = log();
    EXPECT_NE(text.find("Block 2 has zLevelFlag 0"), std::string::npos);
    EXPECT_EQ(text.find("Block 1 has zLevelFlag"), std::string::npos);
  }
}

}  // namespace
}  // namespace quelm::test
