#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "grid/generator/generator.h"
#include "grid/generator/generator_internal.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/generated_grid.h"
#include "support/cell_access.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::cornerPoint;
using test::expectConsistentTopology;

using test::CaseDir;
using test::InDir;

using LineDepth = std::function<double(int i, int j)>;

// Block b with columns iFirst..iLast by jFirst..jLast on unit squares (grid
// line (iFirst - 1, jFirst - 1) at the origin, i along x, j along y), the
// water surface at 0 and the bed `depth(i, j)` below it.
void placeChainBlock(int b, int iFirst, int iLast, int jFirst, int jLast, const LineDepth& depth) {
  test::placeBlock(b, iFirst, iLast, jFirst, jLast, [&depth](int i, int j) { return -depth(i, j); }, 0.0);
}

double cornerZ(int c, int corner) { return Pz[cornerPoint(c, corner)]; }

// Signed volume of a cell from six tetrahedra around the diagonal from
// corner 1 to corner 7. The faces that two stacked or neighbouring cells
// share are cut along the same diagonal from both sides, so the sum over a
// block is the volume its outer faces enclose.
double signedVolume(int c) {
  static const int tets[6][2] = {{2, 3}, {3, 4}, {4, 8}, {8, 5}, {5, 6}, {6, 2}};
  auto p = [c](int corner) {
    const int n = cornerPoint(c, corner);
    return std::make_tuple(Px[n], Py[n], Pz[n]);
  };
  const auto [ax, ay, az] = p(1);
  const auto [dx, dy, dz] = p(7);
  double v = 0;
  for (const auto& t : tets) {
    const auto [bx, by, bz] = p(t[0]);
    const auto [ex, ey, ez] = p(t[1]);
    const double ux = bx - ax, uy = by - ay, uz = bz - az;
    const double vx = ex - ax, vy = ey - ay, vz = ez - az;
    const double wx = dx - ax, wy = dy - ay, wz = dz - az;
    v += (ux * (vy * wz - vz * wy) - uy * (vx * wz - vz * wx) + uz * (vx * wy - vy * wx)) / 6;
  }
  return v;
}

// The cell at `position` (1 the bottom cell) of column (i, j).
int cellAt(int i, int j, int position) { return GridCell[i][j][GSets.NoGridK - GridNoCells[i][j] + position]; }

class ChainGrid : public test::GeneratorCase {
 protected:
  void SetUp() override {
    GeneratorCase::SetUp();
    FSets.GridAlgorithm = 8;
    DryDepth = 0.001;
    OneCellDepth = 0.01;
    MaxDepth = 0;
  }
};

// --- Point counts ---------------------------------------------------------------

TEST_F(ChainGrid, PointCountsFollowTheDepth) {
  // Lines i = 1..5 of a row of four columns. With NoGridK 11 and the 0.6
  // power: the deepest line gets trunc(9 x 0.99999...) + 2 = 10 points, a
  // quarter as deep trunc(9 x 0.25^0.6 = 3.92) + 2 = 5; the thresholds are
  // strict, so a line exactly DryDepth deep is wet.
  const double depths[] = {0, 2.0, 0.5, 0.01, 0.001, 0.0009};
  placeChainBlock(1, 2, 5, 2, 2, [&depths](int i, int) { return depths[i]; });
  EXPECT_EQ(Unstructure(), 1);
  const int expected[] = {0, 10, 5, 2, 2, 1};
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_EQ(GridNoPoints[i][j], expected[i]) << "line " << i;
  EXPECT_EQ(GridNoCells[2][2], 9);
  EXPECT_EQ(GridNoCells[5][2], 1);

  // F 209 fixes the depth scale: a line deeper than it gets NoGridK points.
  FSets.FixedMaxDepth = 1.0;
  EXPECT_EQ(Unstructure(), 1);
  EXPECT_EQ(GridNoPoints[1][1], 11);
  EXPECT_EQ(GridNoCells[2][2], 10);
}

TEST(KeptPointCount, KeepsTheCountWithinTheBandOfAStep) {
  // Dry below 0.001 m, 2 points below 1 m, then 2 + trunc(1.5 d) up to 5:
  // steps at 0.001, 1 and 4/3 m.
  const auto rule = [](double d) {
    if (d < 0.001) return 1;
    if (d < 1.0) return 2;
    return 2 + std::min(3, static_cast<int>(1.5 * d));
  };
  const double in = 5e-7, out = 2e-6;
  struct Case {
    int previous;
    double depth;
    int expected;
  };
  const Case cases[] = {
      {0, 1.0 - in, 2},        // no grid before: the rule alone
      {3, 1.0 - in, 3},        // just below the one-cell depth, had 3
      {2, 1.0 + in, 2},        // just above it, had 2
      {3, 1.0 - out, 2},       // beyond the band: the rule
      {2, 1.0 + out, 3},
      {1, 0.001 + in, 1},      // the dry depth
      {2, 0.001 - in, 2},
      {3, 4.0 / 3 + in, 3},    // a step of the power rule
      {4, 4.0 / 3 - in, 4},
      {1, 1.0 + in, 3},        // two steps away: no depth in the band gives 1
      {5, 1.0 + in, 3},
      {4, 1.2, 3},             // far from any step
      {3, 1.2, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(keptPointCount(c.previous, c.depth, kCountKeepingBand, rule), c.expected)
        << "previous " << c.previous << ", depth " << c.depth;
}

TEST_F(ChainGrid, RegeneratedLinesKeepTheirCountsAtTheOneCellDepth) {
  // Lines 2 and 3 stand a fraction of a micrometre on either side of the
  // one-cell depth (2 points below, 5 by the power rule above it), then
  // change places. Built again, each keeps its count; a first generation
  // and depths beyond the band follow the rule. Both the chain family and
  // the layered depth count (F 64 2).
  struct Guard {
    ~Guard() { KeepsLineCounts = false; }
  } guard;
  for (const int algorithm : {8, 2}) {
    SCOPED_TRACE(algorithm);
    FSets.GridAlgorithm = algorithm;
    OneCellDepth = 0.5;
    auto build = [](double second, double third, bool again) {
      const double depths[] = {0, 2.0, second, third, 1.0, 2.0};
      placeChainBlock(1, 2, 5, 2, 2, [&depths](int i, int) { return depths[i]; });
      KeepsLineCounts = again;
      EXPECT_EQ(Unstructure(), 1);
      KeepsLineCounts = false;
      return std::make_pair(GridNoPoints[2][1], GridNoPoints[3][1]);
    };
    const double a = 0.5 - 5e-7, b = 0.5 + 5e-7;
    EXPECT_EQ(build(a, b, false), std::make_pair(2, 5));
    EXPECT_EQ(build(b, a, true), std::make_pair(2, 5));
    EXPECT_EQ(build(b, a, false), std::make_pair(5, 2));
    EXPECT_EQ(build(0.5 - 2e-6, 0.5 + 2e-6, true), std::make_pair(2, 5));
    EXPECT_EQ(build(0.5 + 2e-6, 0.5 - 2e-6, true), std::make_pair(5, 2));
  }
}

TEST_F(ChainGrid, MemberRulesDropColumns) {
  // One column whose corner lines have the depths given; `old` marks a
  // column that had cells in the grid being replaced.
  struct Case {
    int algorithm;
    double minDepth;
    double depths[4];
    bool old;
    bool cells;
  };
  const Case cases[] = {
      {13, 0.5, {0.3, 0.3, 0.3, 0.3}, false, false},  // mean depth below F 162, no cells before
      {13, 0.5, {0.3, 0.3, 0.3, 0.3}, true, true},    // had cells: keeps them
      {13, 0.25, {0.3, 0.3, 0.3, 0.3}, false, true},
      {112, 0.7, {0.3, 0.3, 0.3, 0.3}, true, false},  // depth sum 1.2 below 2 x 0.7
      {112, 0.5, {0.3, 0.3, 0.3, 0.3}, false, true},
      {111, 0, {1.0, -0.5, -0.5, -0.5}, false, false},  // depth sum below 0
      {113, 0, {1.0, -0.5, -0.5, -0.5}, false, false},
      {8, 0.7, {1.0, -0.5, -0.5, -0.5}, false, true},  // the others only drop dry and blocked columns
      {38, 0.7, {0.3, 0.3, 0.3, 0.3}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "F 64 = " << c.algorithm << " F 162 = " << c.minDepth);
    SetUp();
    FSets.GridAlgorithm = c.algorithm;
    FSets.MinColumnDepth = c.minDepth;
    PressureDebugDump = 2;  // keeps a single wet line wet
    const double* d = c.depths;
    // Corner lines (1, 1), (2, 1), (2, 2), (1, 2) in that order.
    placeChainBlock(1, 2, 2, 2, 2, [d](int i, int j) { return d[j == 1 ? i - 1 : (i == 2 ? 2 : 3)]; });
    GridZ[2][2][0] = c.old ? 7 : 0;
    EXPECT_EQ(Unstructure(), 1);
    EXPECT_EQ(GridNoCells[2][2] > 0, c.cells);
    EXPECT_EQ(GridZ[2][2][0], c.cells ? 1.0 : 0.0);
  }
}

// --- Corner levels and links ----------------------------------------------------

TEST_F(ChainGrid, CornerFractionsOfTheStandardRule) {
  // Fraction of the depth below the surface; `capped` for every corner but
  // the bottom of a column's bottom cell.
  const struct {
    int below, points;
    bool capped;
    double f;
  } cases[] = {
      {2, 3, true, 0.5},                        // mid-depth on a 3-point line
      {3, 3, true, 0.5},                        // no deeper than the lowest layer's top
      {4, 3, false, 1.0},                       // the bottom of the bottom cell on the bed
      {1, 2, true, 1 - 1 / (1 + 1e-10)},        // a 2-point line: just under the surface
      {3, 1, false, 1.0},                       // a dry line: the bed
      {1, 1, true, 0.0},                        // ... and the surface above it
      {0, 5, true, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.below << " below, " << c.points << " points");
    EXPECT_NEAR(cornerFraction(c.below, c.points, c.capped), c.f, 1e-10);
  }
  EXPECT_DOUBLE_EQ(cornerFraction(1, 2, true), 1.000000082740371e-10);
  // Water below the bed: every corner at the water level.
  EXPECT_DOUBLE_EQ(levelAtFraction(1.0, -0.5, 0.0), -0.5);
}

TEST_F(ChainGrid, ThreePointLineInAFourCellColumn) {
  // One column: three corner lines 0.2 deep (5 points, 4 cells), line
  // (1, 2) of corners 4 and 8 0.05 deep (3 points). F 209 1 makes the depth
  // rule trunc(9 x d^0.6) + 2.
  FSets.FixedMaxDepth = 1.0;
  placeChainBlock(1, 2, 2, 2, 2, [](int i, int j) { return i == 1 && j == 2 ? 0.05 : 0.2; });
  EXPECT_EQ(Unstructure(), 1);
  EXPECT_EQ(GridNoPoints[1][2], 3);
  EXPECT_EQ(GridNoPoints[2][2], 5);
  ASSERT_EQ(GridNoCells[2][2], 4);
  const double bottom[5] = {0, -0.05, -0.025, -0.025, -0.025};
  const double top[5] = {0, -0.025, -0.025, -0.025, 0.0};
  for (int m = 1; m <= 4; ++m) {
    SCOPED_TRACE(m);
    const int c = cellAt(2, 2, m);
    EXPECT_NEAR(cornerZ(c, 4), bottom[m], 1e-11);
    EXPECT_NEAR(cornerZ(c, 8), top[m], 1e-11);
    // On the 5-point lines the four cells are equal layers.
    EXPECT_NEAR(cornerZ(c, 1), -0.2 + 0.05 * (m - 1), 1e-11);
    EXPECT_NEAR(cornerZ(c, 7), -0.2 + 0.05 * m, 1e-11);
  }
  // The column holds the water above its bed cut along the diagonal from
  // corner 1 to corner 3: half the area 0.2 deep, half (0.2 + 0.2 + 0.05) / 3.
  EXPECT_NEAR(signedVolume(cellAt(2, 2, 1)) + signedVolume(cellAt(2, 2, 2)) + signedVolume(cellAt(2, 2, 3)) +
                  signedVolume(cellAt(2, 2, 4)),
              0.5 * 0.2 + 0.5 * 0.15, 1e-11);
}

TEST_F(ChainGrid, BottomCellsFaceEachOtherAndExtraCellsFaceNone) {
  // Columns (2, 2) with 5 cells (lines i = 1 0.3 deep, 6 points) and (3, 2)
  // with 3 (lines i = 2, 3 0.1 deep, 4 points).
  FSets.FixedMaxDepth = 1.0;
  placeChainBlock(1, 2, 3, 2, 2, [](int i, int) { return i == 1 ? 0.3 : 0.1; });
  EXPECT_EQ(Unstructure(), 1);
  ASSERT_EQ(GridNoCells[2][2], 5);
  ASSERT_EQ(GridNoCells[3][2], 3);
  const int east[6] = {0, 1, 0, 0, 2, 3};  // position in column (3, 2) of each cell's east neighbour
  for (int m = 1; m <= 5; ++m) {
    SCOPED_TRACE(m);
    const int c = cellAt(2, 2, m);
    EXPECT_EQ(Ccelle[c], east[m] ? cellAt(3, 2, east[m]) : 0);
    if (east[m]) {
      EXPECT_EQ(Ccellw[Ccelle[c]], c);
    }
  }
  expectConsistentTopology();
  double volume = 0;
  for (int c = 1; c <= NoCells; ++c) volume += signedVolume(c);
  EXPECT_NEAR(volume, (0.3 + 0.1 + 0.1 + 0.3) / 4 + 0.1, 1e-11);
}

TEST_F(ChainGrid, SlopingBedBlockHoldsTheExactWaterVolume) {
  // A plane bed sloping in i and j under a level surface: every line has
  // its own point count. The cells fill the water exactly, for every member
  // of the family, with the same cells.
  auto depth = [](int i, int j) { return 0.2 + 0.3 * i + 0.15 * j; };
  double exact = 0;
  for (int i = 2; i <= 5; ++i)
    for (int j = 2; j <= 4; ++j) exact += (depth(i - 1, j - 1) + depth(i, j - 1) + depth(i, j) + depth(i - 1, j)) / 4;

  std::tuple<int, int, int> first;
  for (int algorithm : {8, 11, 38, 100, 111}) {
    SCOPED_TRACE(algorithm);
    SetUp();
    FSets.GridAlgorithm = algorithm;
    placeChainBlock(1, 2, 5, 2, 4, depth);
    EXPECT_EQ(Unstructure(), 1);
    expectConsistentTopology();
    double volume = 0;
    for (int c = 1; c <= NoCells; ++c) {
      EXPECT_GT(signedVolume(c), -1e-12) << "cell " << c;
      volume += signedVolume(c);
    }
    EXPECT_NEAR(volume, exact, 1e-10);
    EXPECT_GT(GridNoCells[5][4], GridNoCells[2][2]);
    const Block& k = Blocks[1];
    EXPECT_EQ(std::tie(k.firstCell, k.lastCell, k.lastSurface, k.lastPoint),
              std::make_tuple(1, NoCells, NoSurface, NoPoints));
    if (algorithm == 8)
      first = {NoCells, NoSurface, NoPoints};
    else
      EXPECT_EQ(std::make_tuple(NoCells, NoSurface, NoPoints), first);
  }
}

TEST_F(ChainGrid, VariantsKeepOneCellDepthUnderWetOrMarkedLines) {
  // One column; line (1, 2) of corner 4 is 0.2 deep, shallower than
  // OneCellDepth 0.4. "steep": the other lines are 1.0 deep, so the bed
  // rises steeply to line (1, 2) and marks it; otherwise all are 0.2 deep.
  // Values from 6 up select no rule of their own: the standard levels.
  const struct {
    int variant;
    bool steep;
    double bottom;  // corner 4 of the bottom cell
  } cases[] = {{0, true, -0.2}, {2, true, -0.4}, {2, false, -0.4}, {3, true, -0.4}, {3, false, -0.2}, {7, true, -0.2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "F 159 fifth value " << c.variant << (c.steep ? " steep" : " flat"));
    SetUp();
    OneCellDepth = 0.4;
    FSets.CornerLevelRule = c.variant;
    const bool steep = c.steep;
    placeChainBlock(1, 2, 2, 2, 2, [steep](int i, int j) { return (i == 1 && j == 2) || !steep ? 0.2 : 1.0; });
    EXPECT_EQ(Unstructure(), 1);
    EXPECT_EQ(GridNoPoints[1][2], 2);
    EXPECT_NEAR(cornerZ(cellAt(2, 2, 1), 4), c.bottom, 1e-12);
    EXPECT_NEAR(cornerZ(cellAt(2, 2, GridNoCells[2][2]), 8), 0.0, 1e-12);
  }
  EXPECT_NE(log().find("F 159 fifth value 7 selects no corner rule: the standard corner levels are used\n"),
            std::string::npos);
}

TEST_F(ChainGrid, LoweredCornersLinkTheFirstUnloweredCells) {
  // A checkerboard bed: one diagonal of every column 2.0 deep (10 points),
  // the other 1.5 (9 points), so each column is twisted. The plane through
  // its lowest bed corner lies 0.5 below the shallow corners: 0.5 / (1.5 / 8)
  // = 2.67 intervals, so every column has 2 lowered cells.
  FSets.CornerLevelRule = 4;
  placeChainBlock(1, 2, 4, 2, 3, [](int i, int j) { return (i + j) % 2 == 0 ? 2.0 : 1.5; });
  EXPECT_EQ(Unstructure(), 1);
  for (int i = 2; i <= 4; ++i) {
    for (int j = 2; j <= 3; ++j) {
      EXPECT_EQ(GridNoCells[i][j], 9);
      EXPECT_EQ(GridColumnMark[i][j], 2);
    }
  }
  // The lowered cells face no cell of the next column; the first unlowered
  // cells face each other, the cells above them the cells in their slots.
  for (int m = 1; m <= 9; ++m) {
    SCOPED_TRACE(m);
    EXPECT_EQ(Ccellw[cellAt(3, 2, m)], m <= 2 ? 0 : cellAt(2, 2, m));
    EXPECT_EQ(Ccells[cellAt(3, 3, m)], m <= 2 ? 0 : cellAt(3, 2, m));
  }
  expectConsistentTopology();

  // Column (2, 2), built first, makes all its points: on its shallow line
  // (2, 1) (Dc = 1.5 / 9) the bed corner goes down by 2 Dc, the top of the
  // bottom cell by Dc, the top of cell 2 (which has no height there in the
  // standard rule) not at all.
  const double step = 1.5 / 9;
  EXPECT_NEAR(cornerZ(cellAt(2, 2, 1), 2), -1.5 - 2 * step, 1e-10);
  EXPECT_NEAR(cornerZ(cellAt(2, 2, 1), 6), -1.5 * 7 / 8 - step, 1e-10);
  EXPECT_NEAR(cornerZ(cellAt(2, 2, 2), 6), -1.5 * 7 / 8, 1e-10);
  EXPECT_NEAR(cornerZ(cellAt(2, 2, 1), 1), -2.0, 1e-10);  // the deep corners do not move
}

TEST_F(ChainGrid, DryFacesCutTheLinksWithF159Value9) {
  // Two columns whose shared lines (2, 1) and (2, 2) are shallower than
  // DryDepth: linked bottom cells by default, separate cells with the cut.
  for (int f159 : {0, 9}) {
    SCOPED_TRACE(f159);
    SetUp();
    FSets.DryLineVariant = f159;
    placeChainBlock(1, 2, 3, 2, 2, [](int i, int) { return i == 2 ? 0.0005 : 1.0; });
    EXPECT_EQ(Unstructure(), 1);
    const int a = cellAt(2, 2, 1), b = cellAt(3, 2, 1);
    EXPECT_EQ(Ccelle[a], f159 == 9 ? 0 : b);
    EXPECT_EQ(Ccellw[b], f159 == 9 ? 0 : a);
    EXPECT_EQ(Csurfe[a] == Csurfw[b], f159 != 9);
    expectConsistentTopology();
  }
}

// --- Numbering, boxes and capacity ---------------------------------------------

TEST_F(ChainGrid, NumberingBoxesAndBlockedColumns) {
  // F 165 numbers the rows from j = jLast down; a G 13 box reaching past
  // the grid takes the cells of the columns it covers; a blocked column has
  // none. Columns without cells keep first cell 0.
  FSets.CellsNumberedDownwards = 1;
  GSets.NoG13 = 1;
  GSets.G13Box[1] = G13Rec{1, 4, 1000, 3, 3, 1, 11};
  placeChainBlock(1, 2, 4, 2, 3, [](int, int) { return 1.0; });
  GridBlocked[2][2] = 1;
  EXPECT_EQ(Unstructure(), 1);
  // Columns of 9 cells: row j = 3 first, then row j = 2.
  EXPECT_EQ(GridZ[2][3][0], 1.0);
  EXPECT_EQ(GridZ[3][3][0], 10.0);
  EXPECT_EQ(GridZ[4][3][0], 0.0);
  EXPECT_EQ(GridZ[2][2][0], 0.0);
  EXPECT_EQ(GridZ[3][2][0], 19.0);
  EXPECT_EQ(GridZ[4][2][0], 28.0);
  EXPECT_EQ(GridNoCells[4][3], 0);
  EXPECT_EQ(GridNoCells[2][2], 0);
  EXPECT_EQ(NoCells, 36);
  for (int k = 1; k <= GSets.NoGridK; ++k) EXPECT_EQ(GridCell[4][3][k], 0);
  expectConsistentTopology();
}

TEST_F(ChainGrid, FullArraysAreReportedBeforeAnythingIsWrittenPastThem) {
  for (const auto& [maxCells, maxPoints] : {std::pair{20, 2000}, std::pair{1000, 100}}) {
    SCOPED_TRACE(testing::Message() << maxCells << " cells, " << maxPoints << " points");
    test::SmallModel m;
    m.gridI = m.gridJ = 8;
    m.gridK = 11;
    m.maxCells = maxCells;
    m.maxPoints = maxPoints;
    test::allocateSmallModel(m);
    FSets.GridAlgorithm = 8;
    MaxDepth = 0;
    placeChainBlock(1, 2, 4, 2, 3, [](int, int) { return 1.0; });
    const int result = Unstructure();
    EXPECT_LT(result, 0);
    EXPECT_EQ(result, -std::max({NoCells, NoSurface, NoPoints}));
    EXPECT_LE(NoCells, FSets.MaxCeller - 1);
    EXPECT_LE(NoPoints, FSets.MaxPoints - 1);
    EXPECT_NE(dir_.read("rezizo").find("Error: Unstructured arrays are too small."), std::string::npos);
  }
}

// --- Exchange along the chain -----------------------------------------------------

TEST_F(ChainGrid, OneProcessLogsBothSidesWithItsOwnCounts) {
  FSets.MpiSideExchangeFlag = 2;
  placeChainBlock(1, 2, 3, 2, 3, [](int i, int j) { return 0.2 * i + 0.1 * j; });
  EXPECT_EQ(Unstructure(), 1);
  std::string expected = "Upstream side: \n";
  char line[64];
  for (int j = 1; j <= 3; ++j) {
    std::snprintf(line, sizeof line, "j=%d: %d %d\n", j, GridNoPoints[1][j], GridNoPoints[2][j]);
    expected += line;
  }
  expected += "Downstream side: \n";
  for (int j = 1; j <= 3; ++j) {
    std::snprintf(line, sizeof line, "j=%d: %d %d\n", j, GridNoPoints[2][j], GridNoPoints[3][j]);
    expected += line;
  }
  EXPECT_NE(log().find(expected), std::string::npos) << log();
  EXPECT_EQ(GridNoPoints[3][3], 10);
}

TEST(ChainGridRefusal, BlocksTheCorrectionOrTheExchangeCannotHoldEndTheRun) {
  struct Case {
    const char* name;
    int gridJ;
    std::function<void()> spoil;
    const char* message;
  };
  const Case cases[] = {
      {"first column on i = 1", 8, [] { Blocks[1].iFirst = 1; },
       "Error: block 1 starts at column i = 1, j = 2; the depth-following grid of F 64 = 8\n"},
      {"block 1 wider than the exchange", 4001,
       [] {
         Blocks[1].jLast = 4001;
         FSets.MpiSideExchangeFlag = 1;
       },
       "Error: block 1 has the grid lines j = 1 to 4001; the exchange of point counts between\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaseDir dir("chain-grid-refusal");
    InDir in(dir);
    test::SmallModel m;
    m.gridI = 6;
    m.gridJ = c.gridJ;
    m.gridK = 4;
    test::allocateSmallModel(m);
    FSets.GridAlgorithm = 8;
    placeChainBlock(1, 2, 3, 2, 3, [](int, int) { return 1.0; });
    c.spoil();
    EXPECT_EXIT(Unstructure(), ::testing::ExitedWithCode(-1 & 0xff), "");
    EXPECT_NE(dir.read("rezizo.mpi1").find(c.message), std::string::npos) << dir.read("rezizo.mpi1");
  }
}

}  // namespace
}  // namespace quelm::test
