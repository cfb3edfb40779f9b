// The multi-neighbour column grid (F 137): shared corner levels along the
// grid lines, the neighbour lists of top cells beside taller columns, and
// the structure of a whole grid over a sloping bed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

using test::cellVolume;
using test::cornerPoint;
using test::neighbourOn;
using test::placeBlock;
using test::surfaceOn;

// A model of 8 x 8 grid lines and `levels` levels with F 137 = 1: the
// neighbour lists exist; F 87 = 1, so that a line's point count is linear
// in its depth.
void allocateMultiNeighbourModel(int levels) {
  test::allocateDepthModel(levels);
  MultiNeighbourFlag = 1;
  FSets.CellCountExponent = 1.0;
  for (Vec1<int>* a : {&CcelleNo, &CcellwNo, &CcellsNo, &CcellnNo}) a->allocate(FSets.MaxCeller + 2);
  for (Table2<int>* t : {&CcelleList, &CcellwList, &CcellsList, &CcellnList}) t->allocate(FSets.MaxCeller + 2, GSets.NoGridK);
}

class MultiNeighbourGrid : public ::testing::Test {
 protected:
  void SetUp() override { allocateMultiNeighbourModel(11); }

  test::CaseDir dir_;
  test::InDir in_{dir_};
};

int neighbourFirstCell(int i, int j) { return static_cast<int>(GridZ[i][j][0]); }

// Block 1 of unit squares under water at 1.0, grid line (i, j) `depth(i, j)`
// deep.
template <class Depth>
void placeDepths(int iFirst, int iLast, int jFirst, int jLast, Depth depth) {
  placeBlock(1, iFirst, iLast, jFirst, jLast, [&depth](int i, int j) { return 1.0 - depth(i, j); }, 1.0);
}

// Side numbers 1..4 (s, e, n, w): the count and list of a cell.
int listCount(int c, int side) {
  const Vec1<int>* a[5] = {nullptr, &CcellsNo, &CcelleNo, &CcellnNo, &CcellwNo};
  return (*a[side])[c];
}
int listed(int c, int side, int q) {
  Table2<int>* a[5] = {nullptr, &CcellsList, &CcelleList, &CcellnList, &CcellwList};
  return (*a[side])[c][q];
}

constexpr int kOpposite[7] = {0, 3, 4, 1, 2, 6, 5};

// The cell on the side of surface f that a cell reaches through its side
// `side` (the first cell for e, n and t; the second for s, w and b).
int ownCellOf(int f, int side) { return side == 2 || side == 3 || side == 6 ? Fcell1[f] : Fcell2[f]; }
int farCellOf(int f, int side) { return side == 2 || side == 3 || side == 6 ? Fcell2[f] : Fcell1[f]; }

// Topology of a multi-neighbour grid. Every cell holds six surfaces that
// name it on its own side. A cell with a list on a side lists consecutive
// cells, each naming it back as its neighbour across its own surface, and
// its own surface there is marked and reaches one of them. Every other
// side reaches its neighbour, and two cells that name each other without a
// list share their surface. Every marked surface lies between two cells of
// which one lists the other.
void expectMultiNeighbourTopology() {
  for (int c = 1; c <= NoCells; ++c) {
    for (int side = 1; side <= 6; ++side) {
      const int f = surfaceOn(c, side);
      ASSERT_GE(f, 1) << "cell " << c << " side " << side;
      ASSERT_LE(f, NoSurface);
      EXPECT_EQ(ownCellOf(f, side), c) << "cell " << c << " side " << side;
      const int n = neighbourOn(c, side);
      const int count = side <= 4 ? listCount(c, side) : 0;
      if (count > 0) {
        EXPECT_EQ(FmultiNb[f], 1) << "cell " << c << " side " << side;
        bool reached = false;
        for (int q = 0; q < count; ++q) {
          const int s = listed(c, side, q);
          EXPECT_EQ(s, listed(c, side, 0) + q);
          ASSERT_GE(s, 1);
          ASSERT_LE(s, NoCells);
          EXPECT_EQ(neighbourOn(s, kOpposite[side]), c) << "cell " << c << " side " << side << " entry " << q;
          EXPECT_EQ(farCellOf(surfaceOn(s, kOpposite[side]), kOpposite[side]), c);
          reached = reached || farCellOf(f, side) == s;
        }
        EXPECT_TRUE(reached) << "cell " << c << " side " << side;
        EXPECT_EQ(n, listed(c, side, 0)) << "cell " << c << " side " << side;
        continue;
      }
      EXPECT_EQ(FmultiNb[f], 0) << "cell " << c << " side " << side;
      EXPECT_EQ(farCellOf(f, side), n) << "cell " << c << " side " << side;
      if (n != 0 && neighbourOn(n, kOpposite[side]) == c && (side > 4 || listCount(n, kOpposite[side]) == 0)) {
        EXPECT_EQ(surfaceOn(n, kOpposite[side]), f) << "cell " << c << " side " << side;
      }
    }
  }
  for (int f = 1; f <= NoSurface; ++f) {
    if (FmultiNb[f] == 0) continue;
    const int a = Fcell1[f], b = Fcell2[f];
    ASSERT_TRUE(a >= 1 && b >= 1) << "surface " << f;
    bool listedPair = false;
    for (auto [t, s] : {std::pair{a, b}, {b, a}})
      for (int side = 1; side <= 4; ++side)
        for (int q = 0; q < listCount(t, side); ++q) listedPair = listedPair || listed(t, side, q) == s;
    EXPECT_TRUE(listedPair) << "surface " << f;
  }
}

// --- Corner levels ------------------------------------------------------------------

TEST_F(MultiNeighbourGrid, ColumnsAroundALineShareTheLevelsOfTheLowestColumn) {
  // Five levels, 2 x 2 columns around line (2, 2): bed 0 and water 1.0
  // there. Lines (3, 3) and (1, 3) are 2 m deep (5 points), line (3, 1)
  // 1.5 m (4 points), the others 1 m (3 points): the columns have 2 (south
  // west), 3 (south east) and 4 cells (north).
  allocateMultiNeighbourModel(5);
  placeDepths(2, 3, 2, 3, [](int i, int j) {
    if (j == 3 && i != 2) return 2.0;
    return i == 3 && j == 1 ? 1.5 : 1.0;
  });
  ASSERT_EQ(Unstructure(), 1);
  EXPECT_EQ(GridNoPoints2[2][2], 2);
  EXPECT_EQ(GridNoCells2[2][2], 4);
  const struct {
    int i, j, corner;  // the column and its bottom corner on line (2, 2)
    std::vector<double> levels;
  } columns[] = {
      {2, 2, 3, {0, 1.0 / 2, 1}},
      {3, 2, 4, {0, 1.0 / 2, 2.0 / 3, 1}},
      {3, 3, 1, {0, 1.0 / 2, 2.0 / 3, 5.0 / 6, 1}},
      {2, 3, 2, {0, 1.0 / 2, 2.0 / 3, 5.0 / 6, 1}},
  };
  for (const auto& col : columns) {
    SCOPED_TRACE(testing::Message() << "column " << col.i << " " << col.j);
    const int n = static_cast<int>(col.levels.size()) - 1;
    ASSERT_EQ(GridNoCells[col.i][col.j], n);
    for (int q = 0; q < n; ++q) {
      const int c = neighbourFirstCell(col.i, col.j) + q;
      EXPECT_NEAR(Pz[cornerPoint(c, col.corner)], col.levels[q], 1e-9) << "cell " << q + 1;
      EXPECT_NEAR(Pz[cornerPoint(c, col.corner + 4)], col.levels[q + 1], 1e-9) << "cell " << q + 1;
    }
  }
  expectMultiNeighbourTopology();
}

// --- Neighbour lists ------------------------------------------------------------------

TEST_F(MultiNeighbourGrid, TopCellOfALowColumnListsTheCellsOfTheTallOneBesideIt) {
  // Six levels, 2 x 2 columns: lines j = 1, 2 are 0.6 m deep (3 points),
  // lines j = 3 2 m (6 points). The south row has 2 cells per column, the
  // north row 5; along i the counts are equal.
  allocateMultiNeighbourModel(6);
  placeDepths(2, 3, 2, 3, [](int, int j) { return j == 3 ? 2.0 : 0.6; });
  ASSERT_EQ(Unstructure(), 1);
  for (int i = 2; i <= 3; ++i) {
    SCOPED_TRACE(testing::Message() << "columns i = " << i);
    ASSERT_EQ(GridNoCells[i][2], 2);
    ASSERT_EQ(GridNoCells[i][3], 5);
    const int low = neighbourFirstCell(i, 2), tall = neighbourFirstCell(i, 3), top = low + 1;
    EXPECT_EQ(GridCell[i][2][2], low);
    EXPECT_EQ(GridCell[i][2][3], top);
    // The bottom cells meet face to face.
    EXPECT_EQ(Csurfs[tall], Csurfn[low]);
    EXPECT_EQ(Ccells[tall], low);
    EXPECT_EQ(Ccelln[low], tall);
    // The top cell faces the tall column's cells in slots 3..6.
    ASSERT_EQ(CcellnNo[top], 4);
    for (int q = 0; q < 4; ++q) {
      EXPECT_EQ(CcellnList[top][q], GridCell[i][3][3 + q]);
      EXPECT_EQ(Ccells[tall + 1 + q], top);
      EXPECT_EQ(Fcell1[Csurfs[tall + 1 + q]], top);
    }
    EXPECT_EQ(Fcell2[Csurfn[top]], GridCell[i][3][5]);
    EXPECT_EQ(FmultiNb[Csurfn[top]], 1);
    for (int c = tall; c < tall + 5; ++c) EXPECT_EQ(CcellsNo[c], 0);
  }
  // Columns of equal counts share every side surface, the top one included.
  for (int j = 2; j <= 3; ++j) {
    for (int q = 0; q < GridNoCells[2][j]; ++q) {
      const int west = neighbourFirstCell(2, j) + q, east = neighbourFirstCell(3, j) + q;
      EXPECT_EQ(Csurfe[west], Csurfw[east]);
      EXPECT_EQ(Ccelle[west], east);
      EXPECT_EQ(CcelleNo[west] + CcellwNo[east], 0);
      EXPECT_EQ(FmultiNb[Csurfe[west]], 0);
    }
  }
  expectMultiNeighbourTopology();
}

TEST_F(MultiNeighbourGrid, BlockedColumnsAndBlocksWithoutZLevelsGetNoCells) {
  // Six levels, one row of three columns: lines i <= 2 are 1 m deep (4
  // points), lines i >= 3 2 m (6 points). The middle column would have 5
  // cells but is blocked; the east one has 5, the west one 3. Block 2 has
  // zLevelFlag 0.
  allocateMultiNeighbourModel(6);
  placeDepths(2, 4, 2, 2, [](int i, int) { return i >= 3 ? 2.0 : 1.0; });
  placeBlock(2, 6, 7, 5, 6, [](int, int) { return 0.0; }, 1.0);
  Blocks[2].zLevelFlag = 0;
  GridBlocked[3][2] = 1;
  ASSERT_EQ(Unstructure(), 1);
  EXPECT_EQ(GridNoCells[2][2], 3);
  EXPECT_EQ(GridNoCells[3][2], 0);
  EXPECT_EQ(GridNoCells[4][2], 5);
  EXPECT_EQ(GridZ[3][2][0], 0.0);
  for (int k = 1; k <= GSets.NoGridK; ++k) EXPECT_EQ(GridCell[3][2][k], 0);
  for (int j = 1; j <= 2; ++j) {
    EXPECT_EQ(GridNoPoints2[2][j], 3);  // the west column alone
    EXPECT_EQ(GridNoCells2[2][j], 3);
    EXPECT_EQ(GridNoPoints2[3][j], 5);  // the east column alone
    EXPECT_EQ(GridNoCells2[3][j], 5);
  }
  for (int c = neighbourFirstCell(2, 2); c < neighbourFirstCell(2, 2) + 3; ++c) EXPECT_EQ(Ccelle[c], 0);
  EXPECT_EQ(NoCells, 8);
  const Block& k = Blocks[2];
  EXPECT_EQ(k.firstCell, k.lastCell + 1);
  EXPECT_EQ(k.firstSurface, k.lastSurface + 1);
  EXPECT_EQ(k.firstPoint, k.lastPoint + 1);
  EXPECT_NE(dir_.read("rezizo.mpi1").find("Block 2 has zLevelFlag 0"), std::string::npos);
  expectMultiNeighbourTopology();
}

TEST_F(MultiNeighbourGrid, FullArraysStopTheGenerationBeforeTheListsAreMade) {
  // The 2 x 2 columns of 2 and 5 cells above (14 cells) with room for 9
  // cells, or for 19 surfaces.
  const struct {
    int cells, surfaces;
  } cases[] = {{10, 4000}, {1000, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cells << " cells, " << c.surfaces << " surfaces");
    allocateMultiNeighbourModel(6);
    placeDepths(2, 3, 2, 3, [](int, int j) { return j == 3 ? 2.0 : 0.6; });
    FSets.MaxCeller = c.cells;
    FSets.MaxFlater = c.surfaces;
    const int result = Unstructure();
    EXPECT_EQ(result, -std::max({NoCells, NoSurface, NoPoints}));
    EXPECT_LT(result, 0);
    EXPECT_LE(NoCells, FSets.MaxCeller - 1);
    EXPECT_LE(NoSurface, FSets.MaxFlater - 1);
    for (int cell = 1; cell <= NoCells; ++cell) EXPECT_EQ(CcellnNo[cell], 0);
    EXPECT_NE(dir_.read("rezizo").find("Unstructured arrays are too small"), std::string::npos);
  }
}

TEST_F(MultiNeighbourGrid, BlocksTouchingInTheIndexSpaceKeepEachOthersColumnMaps) {
  // Block 2's first grid line is block 1's last: building block 2 leaves
  // the cells of block 1's last column in their slots, and neither block
  // names a cell of the other.
  placeDepths(2, 3, 2, 3, [](int i, int) { return 0.5 + 0.25 * i; });
  placeBlock(2, 4, 5, 2, 3, [](int i, int) { return 0.5 - 0.25 * i; }, 1.0);
  ASSERT_EQ(Unstructure(), 1);
  for (int j = 2; j <= 3; ++j) {
    const int n = GridNoCells[3][j];
    ASSERT_GE(n, 1);
    for (int k = 2; k <= n + 1; ++k) EXPECT_EQ(GridCell[3][j][k], neighbourFirstCell(3, j) + k - 2) << "slot " << k;
  }
  for (int c = 1; c <= NoCells; ++c) {
    const bool first = c <= Blocks[1].lastCell;
    for (int side = 1; side <= 4; ++side) {
      const int n = neighbourOn(c, side);
      if (n != 0) {
        EXPECT_EQ(n <= Blocks[1].lastCell, first) << "cell " << c << " side " << side;
      }
    }
  }
  expectMultiNeighbourTopology();
}

TEST(MultiNeighbourLevels, TwoHundredLevelsOrMoreAreRefused) {
  for (int levels : {199, 200}) {
    SCOPED_TRACE(levels);
    test::CaseDir dir("multi-neighbour-levels");
    test::InDir in(dir);
    allocateMultiNeighbourModel(levels);
    placeDepths(2, 2, 2, 2, [](int, int) { return 1.0; });
    if (levels < 200) {
      // One column as deep as the deepest line: every level but one holds a cell.
      ASSERT_EQ(Unstructure(), 1);
      EXPECT_EQ(GridNoCells[2][2], levels - 1);
      EXPECT_NEAR(Pz[cornerPoint(NoCells, 7)], 1.0, 1e-12);
      continue;
    }
    EXPECT_EXIT(Unstructure(), ::testing::ExitedWithCode(-1 & 0xff), "");
    EXPECT_NE(dir.read("rezizo.mpi1").find("multi-neighbour grid (F 137) takes fewer than 200 levels"),
              std::string::npos);
  }
}

// --- A sloping bed --------------------------------------------------------------------

TEST_F(MultiNeighbourGrid, SlopingBedGivesListsOnEverySideAndCellsHoldingTheWater) {
  // 5 x 7 columns. The depth of line (i, j) is A(i) B(j): A rises to the
  // middle of the block and falls again, B rises, then falls to 0 at
  // j = 6 (the shoreline, a dry line) and below it beyond. Columns taller
  // and lower than their neighbours lie on all four sides.
  const double A[6] = {1, 1.25, 1.5, 1.5, 1.25, 1};
  const double B[8] = {0.3, 0.6, 1.0, 0.8, 0.5, 0.2, 0, -0.2};
  placeDepths(2, 6, 2, 8, [&](int i, int j) { return A[i - 1] * B[j - 1]; });
  ASSERT_EQ(Unstructure(), 1);

  for (int i = 2; i <= 6; ++i) {
    EXPECT_GE(GridNoCells[i][7], 1);
    EXPECT_EQ(GridNoCells[i][8], 0);
    EXPECT_EQ(GridZ[i][8][0], 0.0);
  }
  int sidesWithLists = 0;
  for (int side = 1; side <= 4; ++side) {
    bool any = false;
    for (int c = 1; c <= NoCells; ++c) any = any || listCount(c, side) > 0;
    sidesWithLists += any;
  }
  EXPECT_EQ(sidesWithLists, 4);
  expectMultiNeighbourTopology();

  // Every corner on the dry line sits at its water level.
  for (int c = 1; c <= NoCells; ++c) {
    EXPECT_GE(cellVolume(c, false), -1e-12) << "cell " << c;
    for (int corner = 1; corner <= 8; ++corner) {
      const int p = cornerPoint(c, corner);
      if (std::fabs(Py[p] - 6.0) < 1e-12) {
        EXPECT_NEAR(Pz[p], 1.0, 1e-12) << "cell " << c;
      }
    }
  }

  // The water between bed and surface, both taken plane over the two
  // triangles of every column (corners 1-2-3 and 1-3-4), as the cell
  // volumes take the faces.
  double water = 0, cells = 0;
  for (int j = 2; j <= 8; ++j) {
    for (int i = 2; i <= 6; ++i) {
      if (GridNoCells[i][j] < 1) continue;
      const double h1 = depthAt(i - 1, j - 1), h2 = depthAt(i, j - 1), h3 = depthAt(i, j), h4 = depthAt(i - 1, j);
      water += (h1 + h2 + h3) / 6 + (h1 + h3 + h4) / 6;
    }
  }
  for (int c = 1; c <= NoCells; ++c) cells += cellVolume(c, false);
  EXPECT_NEAR(cells, water, 1e-9 * water);
}

}  // namespace
}  // namespace quelm::test
