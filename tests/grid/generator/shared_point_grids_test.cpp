// The shared-point column grids (F 64 = 14 and 15) on small blocks of
// unit-square columns: point counts and points of the grid lines, the
// steep-column reduction, the closed grid over a sloping bank with the
// bottom-cell pairing of 15, block edges and full arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "grid/generator/generator.h"
#include "grid/generator/generator_internal.h"
#include "model/arrays.h"
#include "model/grid_records.h"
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

using test::cellVolume;
using test::cornerPoint;
using test::expectConsistentTopology;
using test::faceCollapsed;
using test::neighbourOn;
using test::surfaceOn;

constexpr int kAlgorithms[] = {14, 15};

// A model of 9 x 9 grid lines and 11 levels with the point table of the
// shared-point grids; dry below 0.0005 m, one cell below 0.001 m.
void allocateModel(int algorithm, int maxCells = 1000, int maxSurfaces = 4000, int maxPoints = 2000) {
  test::SmallModel m;
  m.gridI = m.gridJ = 9;
  m.gridK = 11;
  m.maxCells = maxCells;
  m.maxSurfaces = maxSurfaces;
  m.maxPoints = maxPoints;
  m.gridAlgorithm = algorithm;
  test::allocateSmallModel(m);
  DryDepth = 0.0005;
  OneCellDepth = 0.001;
  FSets.CellCountExponent = 0.6;
}

class SharedPointGrids : public ::testing::Test {
 protected:
  test::CaseDir dir_;
  test::InDir in_{dir_};
};

int sharedFirstCell(int i, int j) { return static_cast<int>(GridZ[i][j][0]); }

void expectNoNegativeSharedVolume() {
  for (int c = 1; c <= NoCells; ++c) EXPECT_GE(cellVolume(c, false), -1e-12) << "cell " << c;
}

// --- Grid lines ---------------------------------------------------------------

TEST_F(SharedPointGrids, LinePointsFollowTheDepthAndASinglePointStandsOnTheBed) {
  // One row of five columns; line i has the depth depths[i] on both j lines,
  // the water at 1 m. The deepest line sets this generation's greatest depth.
  const struct {
    double depth;
    int points;
  } lines[] = {
      {1.0, 11},     // as deep as the greatest depth
      {0.4, 6},      // 1 + trunc(10 * 0.4^0.6)
      {0.0007, 2},   // between the dry and the one-cell depth
      {0.01, 1},     // past both, but 10 * 0.01^0.6 is below 1
      {0.0001, 1},   // dry
      {-0.3, 1},     // bed above the water
  };
  for (int algorithm : kAlgorithms) {
    SCOPED_TRACE(algorithm);
    allocateModel(algorithm);
    FSets.GridAlgorithm = algorithm;
    test::placeBlock(1, 2, 6, 2, 2, [&lines](int i, int) { return 1.0 - lines[i - 1].depth; }, 1.0);
    ASSERT_EQ(Unstructure(), 1);
    for (int i = 1; i <= 6; ++i) {
      const int n = lines[i - 1].points, kb = 12 - n;
      const double bed = 1.0 - lines[i - 1].depth;
      for (int j = 1; j <= 2; ++j) {
        ASSERT_EQ(GridNoPoints[i][j], n) << "line " << i;
        for (int k = 1; k <= 11; ++k) {
          const int p = GridPoint[i][j][std::max(k, kb)];
          EXPECT_EQ(GridPoint[i][j][k], p);
          const double z = n == 1 ? bed : bed + lines[i - 1].depth * (std::max(k, kb) - kb) / (n - 1);
          EXPECT_NEAR(Pz[p], z, 1e-12) << "line " << i << " slot " << k;
          EXPECT_EQ(Px[p], GridX[i][j]);
        }
      }
    }
    const int cells[] = {10, 5, 1, 0, 0};
    for (int i = 2; i <= 6; ++i) test::expectColumn(i, 2, cells[i - 2]);
    expectNoNegativeSharedVolume();
    expectConsistentTopology(true);
  }
}

TEST_F(SharedPointGrids, WithoutWaterAndWithoutThresholdsEveryLineHasOnePoint) {
  // Greatest depth 0 and thresholds 0: the count rule would divide 0 by 0.
  for (int algorithm : kAlgorithms) {
    SCOPED_TRACE(algorithm);
    allocateModel(algorithm);
    FSets.GridAlgorithm = algorithm;
    DryDepth = OneCellDepth = 0;
    test::placeBlock(1, 2, 4, 2, 3, [](int, int) { return 1.0; }, 1.0);
    ASSERT_EQ(Unstructure(), 1);
    EXPECT_EQ(NoCells + NoSurface, 0);
    EXPECT_EQ(NoPoints, 12);
    for (int i = 2; i <= 4; ++i)
      for (int j = 2; j <= 3; ++j) test::expectColumn(i, j, 0);
  }
}

TEST_F(SharedPointGrids, LinesDeeperThanTheGreatestDepthGetNoMoreThanTheLevels) {
  // Block 2 is left out of the search for the greatest depth (1 m in block
  // 1) and holds 3 m of water.
  for (int algorithm : kAlgorithms) {
    SCOPED_TRACE(algorithm);
    allocateModel(algorithm);
    FSets.GridAlgorithm = algorithm;
    test::placeBlock(1, 2, 3, 2, 2, [](int, int) { return 0.0; }, 1.0);
    test::placeBlock(2, 6, 7, 2, 2, [](int, int) { return -2.0; }, 1.0, 5.0, 0.0);
    Blocks[2].skipFlag = 1;
    ASSERT_EQ(Unstructure(), 1);
    EXPECT_EQ(GridNoPoints[6][2], 11);
    test::expectColumn(7, 2, 10);
    EXPECT_NEAR(Pz[cornerPoint(sharedFirstCell(7, 2), 1)], -2.0, 1e-12);
    expectNoNegativeSharedVolume();
    expectConsistentTopology(true);
  }
}

// --- Steep columns -------------------------------------------------------------

TEST_F(SharedPointGrids, SteepColumnsLoseCellsButNeverBelowTheSmallestCount) {
  // One column on a unit square: its lines i = 1 have depth `deep`, its
  // lines i = 2 depth `shallow`, the bed of lines i = 2 `raised` metres
  // higher than the water needs (the water follows it).
  const struct {
    double deep, shallow, raised;
    int deepPoints, shallowPoints, cells;
  } cases[] = {
      {5.0, 2.0, 0.0, 11, 6, 6},       // depths 3 apart over an edge of 1: r = trunc(11 * 2 / 5) = 4
      {5.0, 5.0, 3.0, 11, 11, 10},     // equal depths over a steep bed
      {5.0, 4.5, 0.0, 11, 10, 10},     // depths 0.5 apart, within the edge
      {5.0, 0.0, 0.0, 11, 1, 2},       // r = trunc(11 * 4 / 5) = 8
      {50.0, 0.0007, 0.0, 11, 2, 1},   // r = trunc(11 * 48.9993 / 50) = 10, held to the spread 9
  };
  for (int algorithm : kAlgorithms) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << algorithm << ": " << c.deep << " and " << c.shallow);
      allocateModel(algorithm);
      FSets.GridAlgorithm = algorithm;
      test::placeLevelBlock(1, 2, 2, 2, 2, [&c](int i, int) {
        return i == 1 ? test::LineLevels{0.0, c.deep} : test::LineLevels{c.raised + c.deep - c.shallow, c.raised + c.deep};
      });
      ASSERT_EQ(Unstructure(), 1);
      EXPECT_EQ(GridNoPoints[1][1], c.deepPoints);
      EXPECT_EQ(GridNoPoints[2][2], c.shallowPoints);
      const int lost = c.deepPoints - 1 - c.cells;
      test::expectColumn(2, 2, c.cells);
      EXPECT_EQ(GridColumnMark[2][2], algorithm == 15 ? lost : 0);
      // The bottom cell of the column starts `lost` layers above the bed on
      // the deep lines; the layers below it belong to no cell.
      const int bottom = sharedFirstCell(2, 2);
      EXPECT_NEAR(Pz[cornerPoint(bottom, 1)], c.deep * lost / (c.deepPoints - 1), 1e-12);
      EXPECT_NEAR(Pz[cornerPoint(bottom + c.cells - 1, 5)], c.deep, 1e-12);
      expectNoNegativeSharedVolume();
      expectConsistentTopology(true);
    }
  }
}

// --- A sloping bank ----------------------------------------------------------------

// Four columns along and three across a bank that rises by 0.5 m a line
// under water at 1 m: the lines are 1, 0.5, 0 and -0.5 m deep (11, 7, 1 and
// 1 points), the rows of columns get 10, 6 and 0 cells. `alongI` turns the
// bank to rise along i, `falling` mirrors it.
struct Bank {
  bool alongI, falling;
  int across(int i, int j) const { return alongI ? i : j; }
};

void placeSharedBank(const Bank& b) {
  const int iLast = b.alongI ? 4 : 5, jLast = b.alongI ? 5 : 4;
  test::placeBlock(
      1, 2, iLast, 2, jLast,
      [b](int i, int j) {
        const int t = b.falling ? 5 - b.across(i, j) : b.across(i, j);
        return 0.5 * (t - 1);
      },
      1.0);
}

// Cells of the row of columns `row` rows from the deep side (1..3).
int rowCells(int row) {
  constexpr int cells[4] = {0, 10, 6, 0};
  return cells[row];
}

TEST_F(SharedPointGrids, SlopingBankGivesAClosedGridThatHoldsTheWater) {
  const Bank banks[] = {{false, false}, {false, true}, {true, false}, {true, true}};
  for (int algorithm : kAlgorithms) {
    for (const Bank& bank : banks) {
      SCOPED_TRACE(testing::Message() << algorithm << (bank.alongI ? " along i" : " along j")
                                      << (bank.falling ? " falling" : " rising"));
      allocateModel(algorithm);
      FSets.GridAlgorithm = algorithm;
      placeSharedBank(bank);
      ASSERT_EQ(Unstructure(), 1);
      const Block& k = Blocks[1];
      for (int j = k.jFirst; j <= k.jLast; ++j)
        for (int i = k.iFirst; i <= k.iLast; ++i) {
          const int t = bank.across(i, j) - 1;  // 1..3 from the low index side
          test::expectColumn(i, j, rowCells(bank.falling ? 4 - t : t));
          EXPECT_EQ(GridColumnMark[i][j], 0);
        }
      expectNoNegativeSharedVolume();
      expectConsistentTopology(true);
      double volume = 0;
      for (int c = 1; c <= NoCells; ++c) volume += cellVolume(c);
      EXPECT_NEAR(volume, 4.0, 4e-9);

      for (int c = 1; c <= NoCells; ++c) {
        // Only a column's top cell has a top surface of its own.
        EXPECT_EQ(Ccellt[c] == 0, Fcell2[Csurft[c]] == 0) << "cell " << c;
        // The west and south edges of the block are walls where they have height.
        for (int side : {SideS, SideW}) {
          const bool edge = side == SideS ? Ccells[c] == 0 && Csurfs[c] != 0 && Fcell1[Csurfs[c]] != 0
                                          : Ccellw[c] == 0 && Csurfw[c] != 0 && Fcell1[Csurfw[c]] != 0;
          EXPECT_FALSE(edge) << "cell " << c << " side " << side;
        }
      }
      // Across the slope, the faces of the cells that lie flat on a corner
      // line are triangles, which carry water and have surfaces.
      int triangles = 0;
      for (int c = 1; c <= NoCells; ++c)
        for (int side = SideS; side <= SideW; ++side)
          triangles += surfaceOn(c, side) != 0 && test::flatEdges(c, side) == 1;
      EXPECT_GT(triangles, 0);
      for (int n = 0; n < 11; ++n) {
        const int c = GridCell[k.iFirst][k.jFirst + 1][n + 1];
        if (c == 0) continue;
        EXPECT_EQ(Ccellw[c], 0);
        EXPECT_EQ(Csurfw[c] != 0, !faceCollapsed(c, SideW)) << "cell " << c;
      }
    }
  }
}

TEST_F(SharedPointGrids, BottomCellsOfWholeColumnsFaceEachOther) {
  // The rows of 10 and 6 cells on the bank. Under 15 their bottom cells,
  // which both reach from the bed to the second point of the shared lines,
  // are neighbours, and the cell of the taller column in the shorter
  // column's bottom slot, flat on that point, faces nothing; under 14 the
  // cells in the same slot face each other and the taller column's lower
  // cells lie flat on the shared lines' bed.
  for (int algorithm : kAlgorithms) {
    for (bool falling : {false, true}) {
      SCOPED_TRACE(testing::Message() << algorithm << (falling ? " falling" : " rising"));
      allocateModel(algorithm);
      FSets.GridAlgorithm = algorithm;
      placeSharedBank({false, falling});
      ASSERT_EQ(Unstructure(), 1);
      for (int i = 2; i <= 5; ++i) {
        const int tallJ = falling ? 4 : 2, shortJ = 3;
        const int tall = sharedFirstCell(i, tallJ), low = sharedFirstCell(i, shortJ);
        const int towardShort = falling ? SideS : SideN, towardTall = falling ? SideN : SideS;
        const int besideLow = GridCell[i][tallJ][6];
        if (algorithm == 15) {
          EXPECT_EQ(neighbourOn(tall, towardShort), low);
          EXPECT_EQ(neighbourOn(low, towardTall), tall);
          EXPECT_NE(surfaceOn(low, towardTall), 0);
          EXPECT_EQ(neighbourOn(besideLow, towardShort), 0);
          EXPECT_EQ(surfaceOn(besideLow, towardShort), 0);
        } else {
          EXPECT_EQ(neighbourOn(tall, towardShort), 0);
          EXPECT_EQ(neighbourOn(low, towardTall), besideLow);
        }
      }
      expectConsistentTopology(true);
    }
  }
}

// --- Block edges and full arrays ------------------------------------------------------

TEST_F(SharedPointGrids, CellsOfTwoBlocksSideBySideDoNotNameEachOther) {
  // Block 2 lies west of block 1 and shares its grid line i = 3; it is built
  // after block 1, whose cells lie in the column beyond its east edge.
  for (int algorithm : kAlgorithms) {
    SCOPED_TRACE(algorithm);
    allocateModel(algorithm);
    FSets.GridAlgorithm = algorithm;
    const test::BedShape bed = [](int i, int) { return 0.1 * i; };
    test::placeBlock(1, 4, 5, 2, 3, bed, 1.0, 2.0, 0.0);
    test::placeBlock(2, 2, 3, 2, 3, bed, 1.0);
    ASSERT_EQ(Unstructure(), 1);
    ASSERT_EQ(Blocks[2].firstCell, Blocks[1].lastCell + 1);
    for (int c = 1; c <= NoCells; ++c) {
      const bool inFirst = c <= Blocks[1].lastCell;
      for (int side = SideS; side <= SideT; ++side) {
        const int n = neighbourOn(c, side);
        EXPECT_TRUE(n == 0 || (n <= Blocks[1].lastCell) == inFirst) << "cell " << c;
      }
    }
    expectNoNegativeSharedVolume();
    expectConsistentTopology(true);
  }
}

TEST_F(SharedPointGrids, FullArraysAreReportedBeforeAnythingIsWrittenPastThem) {
  // The bank makes 100 points, 64 cells and some 300 surfaces.
  const struct {
    const char* name;
    int maxCells, maxSurfaces, maxPoints;
  } cases[] = {{"points", 1000, 4000, 60}, {"surfaces", 1000, 100, 2000}, {"cells", 50, 4000, 2000}};
  for (int algorithm : kAlgorithms) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << algorithm << " " << c.name);
      allocateModel(algorithm, c.maxCells, c.maxSurfaces, c.maxPoints);
      for (const char* name : {"rezizo", "koosurf", "control.new"}) std::remove(name);
      FSets.GridAlgorithm = algorithm;
      placeSharedBank({false, false});
      const int result = Unstructure();
      EXPECT_LT(result, 0);
      EXPECT_EQ(result, -std::max({NoCells, NoSurface, NoPoints}));
      EXPECT_LE(NoCells, FSets.MaxCeller - 1);
      EXPECT_LE(NoSurface, FSets.MaxFlater - 1);
      EXPECT_LE(NoPoints, FSets.MaxPoints - 1);
      EXPECT_NE(dir_.read("rezizo").find("Error: Unstructured arrays are too small. Increase with the F 65 data set.\n"),
                std::string::npos);
      EXPECT_TRUE(dir_.exists("koosurf"));
      EXPECT_TRUE(dir_.exists("control.new"));
    }
  }
}

}  // namespace
}  // namespace quelm::test
