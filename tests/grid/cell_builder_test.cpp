#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/params.h"
#include "support/box_grid.h"
#include "support/cell_access.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::cornerPoint;
using test::neighbourOn;
using test::surfaceOn;

using test::BoxBlock;
using test::CaseDir;
using test::InDir;

class CellBuilder : public ::testing::Test {
 protected:
  void SetUp() override { test::allocateSmallModel(); }

  // A lone unit cube from (0, 0, 0) with no neighbours and no known surfaces.
  static void unitCube() {
    NewCell = NewCellRecord{};
    const double x[9] = {0, 0, 1, 1, 0, 0, 1, 1, 0};
    const double y[9] = {0, 0, 0, 1, 1, 0, 0, 1, 1};
    for (int n = 1; n <= 8; ++n) {
      NewCell.cornerX[n] = x[n];
      NewCell.cornerY[n] = y[n];
      NewCell.cornerZ[n] = n <= 4 ? 0 : 1;
    }
  }

  static std::array<int, 8> corners(int c) {
    return {Cpoint1[c], Cpoint2[c], Cpoint3[c], Cpoint4[c], Cpoint5[c], Cpoint6[c], Cpoint7[c], Cpoint8[c]};
  }

  static std::array<int, 4> slots(int f) { return {Fpoint1[f], Fpoint2[f], Fpoint3[f], Fpoint4[f]}; }

  CaseDir dir_;
  InDir in_{dir_};
};

// The cell corner in each point slot of a surface on sides s, e, n, w, b, t.
constexpr int kSlotCorner[7][4] = {{0, 0, 0, 0}, {1, 5, 6, 2}, {2, 3, 7, 6}, {4, 8, 7, 3},
                                   {1, 4, 8, 5}, {1, 2, 3, 4}, {5, 6, 7, 8}};

TEST_F(CellBuilder, LoneCellNumbersItsPointsSideBySide) {
  struct Case {
    bool structured;
    std::array<int, 8> corners;  // point number of corners 1..8
  };
  // makeCell takes each side's corners in ascending order, makeCellIJK in
  // slot order: s gives 1 2 5 6 or 1 5 6 2, then e gives 3 7 and n 4 8.
  for (const Case& c : {Case{false, {1, 2, 5, 7, 3, 4, 6, 8}}, Case{true, {1, 4, 5, 7, 2, 3, 6, 8}}}) {
    SCOPED_TRACE(c.structured ? "makeCellIJK" : "makeCell");
    test::allocateSmallModel();
    unitCube();
    EXPECT_EQ(c.structured ? makeCellIJK(1, 5, 5, 3) : makeCell(1), 0);
    EXPECT_EQ(NoPoints, 8);
    EXPECT_EQ(NoSurface, 6);
    EXPECT_EQ(NoCells, 0);
    EXPECT_EQ(corners(1), c.corners);
    for (int n = 1; n <= 8; ++n) {
      const int p = c.corners[n - 1];
      EXPECT_EQ(Px[p], NewCell.cornerX[n]);
      EXPECT_EQ(Py[p], NewCell.cornerY[n]);
      EXPECT_EQ(Pz[p], NewCell.cornerZ[n]);
    }
    for (int side = SideS; side <= SideT; ++side) {
      const int f = surfaceOn(1, side);
      EXPECT_EQ(f, side) << "surfaces are made in side order";
      const bool cellFirst = side == SideE || side == SideN || side == SideT;
      EXPECT_EQ(Fcell1[f], cellFirst ? 1 : 0) << "side " << side;
      EXPECT_EQ(Fcell2[f], cellFirst ? 0 : 1) << "side " << side;
      for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(slots(f)[slot], c.corners[kSlotCorner[side][slot] - 1]);
    }
  }
}

TEST_F(CellBuilder, InteriorCellMakesOnePointAndThreeSurfaces) {
  for (bool structured : {false, true}) {
    SCOPED_TRACE(structured ? "makeCellIJK" : "makeCell");
    test::allocateSmallModel();
    BoxBlock b{.nI = 2, .nJ = 2, .nK = 2, .structuredBuilder = structured};
    test::placeBox(b);
    for (int i = 2; i <= 3; ++i)
      for (int j = 2; j <= 3; ++j)
        for (int k = 1; k <= 2; ++k)
          if (i != 3 || j != 3 || k != 2) test::buildBoxCell(b, i, j, k);
    const int points = NoPoints, surfaces = NoSurface;
    test::buildBoxCell(b, 3, 3, 2);
    const int c = GridCell[3][3][2];
    EXPECT_EQ(NoPoints, points + 1);
    EXPECT_EQ(NoSurface, surfaces + 3);
    EXPECT_EQ(Cpoint7[c], NoPoints) << "the new point is the upper north-east corner";
    EXPECT_EQ(Csurfe[c], surfaces + 1);
    EXPECT_EQ(Csurfn[c], surfaces + 2);
    EXPECT_EQ(Csurft[c], surfaces + 3);
  }
}

// Every surface of a built block is shared by exactly the two cells on its
// sides, the west, south or lower cell first, with the slots the side table
// gives for both of them; boundary surfaces have 0 for the missing cell.
TEST_F(CellBuilder, BoxSurfacesCarryBothCellsAndMatchingPoints) {
  for (bool structured : {false, true}) {
    SCOPED_TRACE(structured ? "makeCellIJK" : "makeCell");
    test::allocateSmallModel();
    const BoxBlock b{.nI = 3, .nJ = 2, .nK = 2, .x0 = 10, .y0 = 20, .z0 = -3, .dx = 2, .dy = 3, .dz = 0.5,
                     .structuredBuilder = structured};
    ASSERT_TRUE(test::buildBox(b));
    EXPECT_EQ(NoCells, 12);
    EXPECT_EQ(NoPoints, 4 * 3 * 3);
    EXPECT_EQ(NoSurface, 4 * 2 * 2 + 3 * 3 * 2 + 3 * 2 * 3);
    std::vector<int> claims(NoSurface + 1, 0);
    for (int c = 1; c <= NoCells; ++c) {
      for (int side = SideS; side <= SideT; ++side) {
        const int f = surfaceOn(c, side);
        const int nb = neighbourOn(c, side);
        ASSERT_GE(f, 1);
        ++claims[f];
        const bool cellFirst = side == SideE || side == SideN || side == SideT;
        EXPECT_EQ(Fcell1[f], cellFirst ? c : nb) << "cell " << c << " side " << side;
        EXPECT_EQ(Fcell2[f], cellFirst ? nb : c) << "cell " << c << " side " << side;
        for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(slots(f)[slot], corners(c)[kSlotCorner[side][slot] - 1]);
      }
    }
    EXPECT_TRUE(std::all_of(claims.begin() + 1, claims.end(), [](int n) { return n == 1 || n == 2; }));
    // Every point lies at the grid point of the corner that made it.
    const int c = GridCell[4][3][2];
    EXPECT_DOUBLE_EQ(Px[Cpoint7[c]], 10 + 3 * 2);
    EXPECT_DOUBLE_EQ(Py[Cpoint7[c]], 20 + 2 * 3);
    EXPECT_DOUBLE_EQ(Pz[Cpoint7[c]], -3 + 2 * 0.5);
  }
}

// A cell on a lower one whose top corner 1 stands `height` above the shared
// bottom point.
TEST_F(CellBuilder, ThinCornersCollapseBelowTheLimit) {
  struct Case {
    std::string name;
    int collapse;  // F 299
    double height;
    bool shared;
  };
  for (const Case& c : {Case{"collapsed", 1, 1e-9, true}, Case{"at_the_limit", 1, 1e-8, false},
                        Case{"negative_height", 1, -1e-3, true}, Case{"without_f299", 0, 1e-9, false}}) {
    SCOPED_TRACE(c.name);
    test::allocateSmallModel();
    FSets.CollapseThinCells = c.collapse;
    unitCube();
    for (int n = 1; n <= 8; ++n) NewCell.cornerZ[n] -= 1;  // the lower cell: z -1..0
    NewCell.neighbour[SideT] = 2;
    makeCell(1);
    unitCube();
    NewCell.cornerZ[5] = c.height;
    NewCell.neighbour[SideB] = 1;
    NewCell.knownSurface[SideB] = Csurft[1];
    const int points = NoPoints;
    makeCell(2);
    EXPECT_EQ(Cpoint1[2], Cpoint5[1]);
    EXPECT_EQ(Cpoint5[2] == Cpoint1[2], c.shared);
    EXPECT_EQ(Fpoint1[Csurft[2]], Cpoint5[2]) << "the top surface holds the cell's corner";
    EXPECT_EQ(NoPoints, points + (c.shared ? 3 : 4));
    EXPECT_EQ(Fcell1[Csurfb[2]], 1);
    EXPECT_EQ(Fcell2[Csurfb[2]], 2);
  }
}

TEST_F(CellBuilder, StructuredBottomCellOfTheDepthRuleCollapsesWithoutF299) {
  for (int algorithm : {2, 0}) {
    SCOPED_TRACE(algorithm);
    test::allocateSmallModel();
    FSets.GridAlgorithm = algorithm;
    unitCube();
    NewCell.cornerZ[7] = 0;  // corner 7 has no height
    GridCell[5][5][1] = 1;   // nothing in slot 0 below it
    makeCellIJK(1, 5, 5, 1);
    if (algorithm == 2) {
      // The bottom surface comes first with the four bottom points.
      EXPECT_EQ(Csurfb[1], 1);
      EXPECT_EQ(slots(1), (std::array<int, 4>{1, 2, 3, 4}));
      EXPECT_EQ(Fcell1[1], 0);
      EXPECT_EQ(Fcell2[1], 1);
      EXPECT_EQ(Cpoint7[1], Cpoint3[1]);
      EXPECT_EQ(NoPoints, 7);
    } else {
      EXPECT_NE(Cpoint7[1], Cpoint3[1]);
      EXPECT_EQ(NoPoints, 8);
    }
    EXPECT_EQ(NoSurface, 6);
  }
}

// A cell whose west or south column starts one level higher takes its top
// corners on the shared grid line from the bottom of that column's cell.
TEST_F(CellBuilder, StructuredCellTakesTopCornersFromTheHigherColumn) {
  for (bool west : {true, false}) {
    SCOPED_TRACE(west ? "west" : "south");
    test::allocateSmallModel();
    // The neighbouring column's cell at level 2, built first.
    unitCube();
    for (int n = 1; n <= 8; ++n) {
      (west ? NewCell.cornerX : NewCell.cornerY)[n] -= 1;
      NewCell.cornerZ[n] += 1;
    }
    const int i = west ? 4 : 5, j = west ? 5 : 4;
    GridCell[i][j][2] = 1;
    makeCellIJK(1, i, j, 2);
    // This cell at level 1 of column (5, 5): no known surfaces.
    unitCube();
    GridCell[5][5][1] = 2;
    makeCellIJK(2, 5, 5, 1);
    EXPECT_EQ(NoPoints, 8 + 6);
    if (west) {
      EXPECT_EQ(Cpoint5[2], Cpoint2[1]);
      EXPECT_EQ(Cpoint8[2], Cpoint3[1]);
    } else {
      EXPECT_EQ(Cpoint5[2], Cpoint4[1]);
      EXPECT_EQ(Cpoint6[2], Cpoint3[1]);
    }
  }
}

// With the depth rule (F 64 = 2) a cell's bottom corners on the south grid
// line take, for their whole vertical edge, the points of the lowest cell of
// the south column when those lie at most at the corner's level.
TEST_F(CellBuilder, DepthRuleTakesBottomCornersFromTheLowestSouthCell) {
  struct Case {
    int algorithm;
    double southBed;
    bool shared;
  };
  for (const Case& c : {Case{2, 0, true}, Case{2, -0.5, true}, Case{2, 0.5, false}, Case{0, 0, false}}) {
    SCOPED_TRACE("F 64 " + std::to_string(c.algorithm) + ", south bed " + std::to_string(c.southBed));
    test::allocateSmallModel();
    FSets.GridAlgorithm = c.algorithm;
    // The south column's lowest cell, two levels up so that it is not the
    // cell one level up.
    unitCube();
    for (int n = 1; n <= 8; ++n) {
      NewCell.cornerY[n] -= 1;
      NewCell.cornerZ[n] += c.southBed;
    }
    GridCell[5][4][3] = 1;
    makeCellIJK(1, 5, 4, 3);
    unitCube();
    GridCell[5][5][1] = 2;
    makeCellIJK(2, 5, 5, 1);
    if (c.shared) {
      EXPECT_EQ(Cpoint1[2], Cpoint4[1]);
      EXPECT_EQ(Cpoint5[2], Cpoint4[1]);
      EXPECT_EQ(Cpoint2[2], Cpoint3[1]);
      EXPECT_EQ(Cpoint6[2], Cpoint3[1]);
      EXPECT_EQ(NoPoints, 8 + 4);
    } else {
      EXPECT_GT(Cpoint1[2], 8);
      EXPECT_GT(Cpoint2[2], 8);
      EXPECT_EQ(NoPoints, 8 + 8);
    }
  }
}

TEST_F(CellBuilder, CompareEdgesAtTheTolerance) {
  struct Case {
    std::string name;
    double xA, xB, xC, xD, yA, yB, yC, yD;
    int result;
  };
  const Case cases[] = {
      {"same_order", 0, 1, 0, 1, 0, 0, 0, 0, 1},
      {"x_just_inside", 0, 1, 0.99e-5, 1, 0, 0, 0, 0, 1},
      {"x_at_tolerance", 0, 1, 1e-5, 1, 0, 0, 0, 0, 0},
      {"y_of_second_end_inside", 0, 1, 0, 1, 0, 0, 0, -0.99e-5, 1},
      {"y_of_second_end_outside", 0, 1, 0, 1, 0, 0, 0, -1.01e-5, 0},
      {"swapped_ends", 0, 1, 1, 0, 0, 2, 2, 0, 2},
      {"swapped_just_inside", 0, 1, 1 + 0.99e-5, 0, 0, 2, 2, 0, 2},
      {"swapped_outside", 0, 1, 1, 0, 0, 2, 2, 1e-5, 0},
      {"zero_length_same_place", 3, 3, 3, 3, 4, 4, 4, 4, 1},
      {"one_end_only", 0, 1, 0, 5, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(compareEdges(c.xA, c.xB, c.xC, c.xD, c.yA, c.yB, c.yC, c.yD), c.result);
  }
  FSets.BlockMatchTolerance = 0.1;
  EXPECT_EQ(compareEdges(0, 1, 0.05, 1, 0, 0, 0, 0.05), 1);
}

}  // namespace
}  // namespace quelm::test
