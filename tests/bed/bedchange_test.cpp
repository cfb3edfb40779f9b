// The bed-change step that moves the bed grid points: the angle functions,
// the spreading of a column's change over its corners within their limits,
// the bed volume against the booked changes on one block and across a seam
// of two blocks, the grid regenerated every F 99 steps, the dump of a column
// that did not fit and a regeneration that fails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "bed/bed.h"
#include "bed/bedchange_fixture.h"
#include "bed/bedchange_steps.h"
#include "grid/generator/generator.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/grid_records.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "bed/bedchange_fixture.h"
#include "support/box_grid.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BedChange;
using test::bedMass;
using test::box;
using test::BoxBlock;

// --- Angle functions ---------------------------------------------------------

TEST(AngleFunctions, CosineOfPlaneVectors) {
  struct Case {
    double a, b, c, e, expected;
  } cases[] = {
      {0, 0, 1, 2, 0},            // a zero vector
      {3, 4, 0, 0, 0},            // the other zero
      {1, 2, 2, 4, 1},            // parallel
      {1, 2, -0.5, -1, -1},       // opposite
      {2, 1, -1, 2, 0},           // perpendicular
      {1, 0, 1, 1, std::sqrt(0.5)},  // 45 degrees
  };
  for (const Case& k : cases)
    EXPECT_NEAR(computeCosAngle2D(k.a, k.b, k.c, k.e), k.expected, 1e-15) << k.a << " " << k.b << " " << k.c << " " << k.e;
}

TEST(AngleFunctions, SlopeAcrossADirection) {
  const double theta = 0.3;
  struct Case {
    double a, b, c, e, f, expected;
  } cases[] = {
      {0, 0, 1, 1, 0, 0},  // a horizontal face, any direction
      {0, 0, 1, 0.3, -2, 0},
      {-std::sin(theta), 0, std::cos(theta), 0, 1, theta},  // tilted about y: the slope across (0, 1)
      {-std::sin(theta), 0, std::cos(theta), 0, -1, theta},
      {-std::sin(theta), 0, std::cos(theta), 1, 0, 0},  // and none across (1, 0)
      {0, 0, 0, 1, 1, 0},                               // a zero normal
      {0.6, 0.8, 0, 0, 0, 0},                           // a zero direction
      {1, 0, 0, 2, 0, 0},                               // a vertical face along the direction: N is 0
      {1, 0, 0, 0, 1, std::numbers::pi / 2},            // a vertical face across it
  };
  for (const Case& k : cases) {
    const double angle = computeAngleToPlane(k.a, k.b, k.c, k.e, k.f);
    EXPECT_NEAR(angle, k.expected, 1e-12) << k.a << " " << k.b << " " << k.c << " " << k.e << " " << k.f;
  }
}

// --- The step on box blocks ---------------------------------------------------

// The same deposition everywhere raises every point of a block by exactly
// that much: each point takes the area-weighted mean of its columns.
TEST_F(BedChange, UniformDepositionRaisesEveryPoint) {
  build({box(5, 4)});
  for (int r = 1; r <= NoBedCells; ++r) Bedmove[r] = 0.02;
  bedchange();
  const Block& b = Blocks[1];
  for (int i = b.iFirst - 1; i <= b.iLast; ++i)
    for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
      EXPECT_NEAR(moveAt(i, j), 0.02, 1e-14) << i << " " << j;
      EXPECT_NEAR(Grid2D[grid2d::bedMovement][i][j], 0.02, 1e-15);
    }
  EXPECT_EQ(BedMoveDefAbs, 0);
}

// One column alone: how its change lands on its four corners (1 north-east,
// 2 south-east, 3 south-west, 4 north-west) by the limits and the weights,
// and what is booked as not placed.
TEST_F(BedChange, SingleColumnCorners) {
  struct Case {
    const char* what;
    double dz;
    int cornerLimit, erosionFactor;
    double floorBelow[4];  // non-erodible level below each corner's bed
    double raise[4];       // corner bed raised before the step
    double depth1;         // water depth at corner 1 (-1: as built)
    double expected[4];
    double unplaced;  // m, with the sign of dz
    int columnWalkUp = 1;  // 0: the reference cell is the bottom cell (1), else the top one (2)
  } cases[] = {
      {"deposition", 0.05, 0, 0, {1, 1, 1, 1}, {0, 0, 0, 0}, -1, {0.05, 0.05, 0.05, 0.05}, 0},
      {"erosion", -0.05, 0, 0, {1, 1, 1, 1}, {0, 0, 0, 0}, -1, {-0.05, -0.05, -0.05, -0.05}, 0},
      // Corner 1 stops at the floor, the others take what it could not.
      {"one corner at the floor", -0.3, 0, 0, {0.1, 1, 1, 1}, {0, 0, 0, 0}, -1, {-0.1, -1.1 / 3, -1.1 / 3, -1.1 / 3}, 0},
      // All four at the floor: the rest is booked.
      {"all at the floor", -0.3, 0, 0, {0.05, 0.05, 0.05, 0.05}, {0, 0, 0, 0}, -1, {-0.05, -0.05, -0.05, -0.05}, -0.25},
      {"no limits", -0.3, 2, 0, {0.05, 0.05, 0.05, 0.05}, {0, 0, 0, 0}, -1, {-0.3, -0.3, -0.3, -0.3}, 0},
      // F 163 = 1: a dry corner does not rise.
      {"dry corner", 0.03, 1, 0, {1, 1, 1, 1}, {0, 0, 0, 0}, 0, {0, 0.04, 0.04, 0.04}, 0},
      {"deposition unlimited by depth", 0.03, 0, 0, {1, 1, 1, 1}, {0, 0, 0, 0}, 0, {0.03, 0.03, 0.03, 0.03}, 0},
      // F 205 = 4 (no erosion factor): the highest corner takes the whole
      // erosion; what its floor stops goes to the other three; level
      // corners share a change alike, as unshaped weights do.
      {"all from the highest corner", -0.01, 0, 4, {1, 1, 1, 1}, {0.1, 0, 0, 0}, -1, {-0.04, 0, 0, 0}, 0},
      {"the highest corner at its floor", -0.01, 0, 4, {0.02, 1, 1, 1}, {0.1, 0, 0, 0}, -1,
       {-0.02, -0.02 / 3, -0.02 / 3, -0.02 / 3}, 0},
      {"all on the lowest corner", 0.01, 0, 4, {1, 1, 1, 1}, {0.1, 0.1, 0, 0.1}, -1, {0, 0, 0.04, 0}, 0},
      {"level corners, deposition", 0.01, 0, 4, {1, 1, 1, 1}, {0, 0, 0, 0}, -1, {0.01, 0.01, 0.01, 0.01}, 0},
      {"level corners, erosion", -0.01, 0, 4, {1, 1, 1, 1}, {0, 0, 0, 0}, -1, {-0.01, -0.01, -0.01, -0.01}, 0},
      // F 205 = 8, every side dry: the last test (south) wins, and the
      // factors act whether the reference cell is even or odd.
      {"factors on an even cell", -0.01, 0, 8, {1, 1, 1, 1}, {0, 0, 0, 0}, -1, {0, -0.02, -0.02, 0}, 0},
      {"factors on an odd cell", -0.01, 0, 8, {1, 1, 1, 1}, {0, 0, 0, 0}, -1, {0, -0.02, -0.02, 0}, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    build({box(1, 1, 2, 1.5)});
    FSets.CornerLimitOption = k.cornerLimit;
    FSets.ErosionFactorOption = k.erosionFactor;
    FSets.ColumnWalkUp = k.columnWalkUp;
    const int i = Blocks[1].iFirst, j = Blocks[1].jFirst;
    const int ci[4] = {i, i, i - 1, i - 1}, cj[4] = {j, j - 1, j - 1, j};
    for (int n = 0; n < 4; ++n) {
      GridZ[ci[n]][cj[n]][1] += k.raise[n];
      Grid2D[grid2d::nonErodibleLevel][ci[n]][cj[n]] = GridZ[ci[n]][cj[n]][1] - k.floorBelow[n];
    }
    if (k.depth1 >= 0) GridZ[i][j][GSets.NoGridK] = GridZ[i][j][1] + k.depth1;
    before_ = bedLevels();
    Bedmove[1] = k.dz;
    bedchange();
    for (int n = 0; n < 4; ++n) EXPECT_NEAR(moveAt(ci[n], cj[n]), k.expected[n], 1e-9) << "corner " << n + 1;
    // A rest below 1e-9 m ends the passes and is booked too.
    EXPECT_NEAR(BedMoveDefMove, bedMass(k.unplaced * 3), 1e-5);
    EXPECT_NEAR(BedMoveDefAbs, bedMass(std::fabs(k.unplaced) * 3), 1e-5);
  }
  FSets.ErosionFactorOption = FSets.CornerLimitOption = 0;
  FSets.ColumnWalkUp = 1;
}

// F 205 = 1 to 4: the factor on a corner's weight by its level. Without a
// tolerance the highest corner of an eroding column gets the erosion
// factor alone and the lowest 1 more (the reverse for deposition); a column
// level within the tolerance gets 1 + the erosion factor at every corner,
// so that a rounding cannot turn it into a steep one.
TEST(CornerLevelFactor, ByLevelWithinTheColumn) {
  struct Case {
    const char* what;
    double z, zmin, zmax;
    bool erosion;
    double a, tolerance, expected;
  } cases[] = {
      {"highest, erosion", 0.3, 0.1, 0.3, true, 0.5, 0, 0.5},
      {"lowest, erosion", 0.1, 0.1, 0.3, true, 0.5, 0, 1.5},
      {"halfway, erosion", 0.2, 0.1, 0.3, true, 0, 0, 0.5},
      {"lowest, deposition", 0.1, 0.1, 0.3, false, 1, 0, 1},
      {"highest, deposition", 0.3, 0.1, 0.3, false, 1, 0, 2},
      {"highest of a level column, no tolerance", 0.2, 0.2, 0.2, true, 0, 0, 0},
      {"level column", 0.2, 0.2, 0.2, true, 0, 3e-4, 1},
      {"level column, factor 0.1", 0.2, 0.2, 0.2, false, 0.1, 3e-4, 1.1},
      // A rounding of a level column's bed.
      {"highest after a rounding", 0.2 + 1e-15, 0.2, 0.2 + 1e-15, true, 0, 3e-4, 1},
      {"lowest after a rounding", 0.2, 0.2, 0.2 + 1e-15, true, 0, 3e-4, 1},
      // Far beyond the tolerance the factors are those without it.
      {"highest of a steep column", 1.0, 0, 1.0, true, 0, 3e-4, 3e-4 / (1 + 3e-4)},
      {"lowest of a steep column", 0, 0, 1.0, true, 0, 3e-4, 1},
  };
  for (const Case& k : cases)
    EXPECT_NEAR(cornerLevelFactor(k.z, k.zmin, k.zmax, k.erosion, k.a, k.tolerance), k.expected, 1e-11) << k.what;
}

// Shaped by the corner levels (F 205 = 1 to 4), a row of eroding columns
// moves its points as the sum of each column moved alone: a column reads
// the levels as the step began, not as the columns before it left them. A
// chain of processes, whose first column sees its neighbour's points
// unmoved, then moves the bed as one process does.
TEST_F(BedChange, ShapedColumnsDoNotDependOnTheirOrder) {
  const double change[3] = {-0.02, -0.005, -0.012};
  for (int option : {1, 4}) {
    SCOPED_TRACE("F 205 " + std::to_string(option));
    // column < 0: all three columns change, else that column alone.
    const auto erode = [&](int column) {
      build({box(3, 1)});
      FSets.ErosionFactorOption = option;
      GSets.NoSizes = 1;
      SSets.SedDiameter[1] = 0.001;
      const int i0 = Blocks[1].iFirst, j0 = Blocks[1].jFirst;
      // An uneven bed: the points of grid line i0 + n raised by 0.01 n, the
      // north ones by 0.004 more; floors out of reach.
      for (int i = i0 - 1; i <= i0 + 2; ++i)
        for (int j = j0 - 1; j <= j0; ++j) {
          GridZ[i][j][1] += 0.01 * (i - i0 + 1) + (j == j0 ? 0.004 : 0);
          Grid2D[grid2d::nonErodibleLevel][i][j] = GridZ[i][j][1] - 1;
        }
      before_ = bedLevels();
      for (int n = 0; n < 3; ++n)
        if (column < 0 || column == n) Bedmove[bedCellAt(i0 + n, j0)] = change[n];
      bedchange();
      std::vector<double> moves;
      for (int i = i0 - 1; i <= i0 + 2; ++i)
        for (int j = j0 - 1; j <= j0; ++j) moves.push_back(moveAt(i, j));
      return moves;
    };
    const std::vector<double> together = erode(-1);
    std::vector<double> sum(together.size(), 0.0);
    for (int n = 0; n < 3; ++n) {
      const std::vector<double> alone = erode(n);
      for (size_t p = 0; p < sum.size(); ++p) sum[p] += alone[p];
    }
    for (size_t p = 0; p < sum.size(); ++p) EXPECT_NEAR(together[p], sum[p], 1e-12) << "point " << p;
  }
  FSets.ErosionFactorOption = 0;
  GSets.NoSizes = 1;
  SSets.SedDiameter[1] = 0;
}

// F 205 = 9 with F 274 = 2: two depositing columns on a bed face falling
// towards x each spread their change by their own bed cell's angle of
// repose, as each would with that angle as the F 109 value, and the F 109
// value stays as read.
TEST_F(BedChange, EachColumnSpreadsByItsOwnAngleOfRepose) {
  const double cot[2] = {1.0, 5.0};  // columns 1 and 3 of the row
  // perCell: the two cotangents come from the bed cells (F 274 = 2), else
  // `f109` is the value of both.
  auto deposit = [this, &cot](bool perCell, double f109) {
    build({box(3, 1)});
    FSets.ErosionFactorOption = 9;
    FSets.SlopeCotNeg = f109;
    if (perCell) {
      BedAngleFileFlag = 2;
      for (Vec1<double>* a : {&BSlopeCotNeg, &BSlopeCotPos, &BMinSlopeFactor}) {
        a->reset();
        ASSERT_TRUE(a->allocate(NoBedCells + 2));
      }
    }
    for (int n = 0; n < 2; ++n) {
      const int bottom = static_cast<int>(GridZ[Blocks[1].iFirst + 2 * n][Blocks[1].jFirst][0]);
      const int face = Csurfb[bottom];
      FvecX[face] = 0.5, FvecY[face] = 0, FvecZ[face] = std::sqrt(0.75);
      Bedmove[Cbed[bottom]] = 0.02;
      if (perCell) BSlopeCotNeg[Cbed[bottom]] = cot[n];
    }
    bedchange();
  };
  auto cornerMoves = [this](int n) {
    const int i = Blocks[1].iFirst + n, j = Blocks[1].jFirst;
    return std::vector<double>{moveAt(i, j), moveAt(i, j - 1), moveAt(i - 1, j - 1), moveAt(i - 1, j)};
  };
  std::vector<double> alone[2];
  for (int k = 0; k < 2; ++k) {
    deposit(false, cot[k]);
    alone[k] = cornerMoves(2 * k);
  }
  ASSERT_GT(std::fabs(alone[0][0] - alone[1][0]), 1e-4) << "the two angles spread the change alike";

  deposit(true, 1.23);
  for (int k = 0; k < 2; ++k)
    for (int n = 0; n < 4; ++n)
      EXPECT_NEAR(cornerMoves(2 * k)[n], alone[k][n], 1e-12) << "column " << 2 * k + 1 << " corner " << n + 1;
  EXPECT_EQ(FSets.SlopeCotNeg, 1.23);
  FSets.ErosionFactorOption = 0;
  BedAngleFileFlag = 0;
}

// Columns without cells, with a change of 1e-12 m or less, or in a block
// that is not active are left alone.
TEST_F(BedChange, ColumnsLeftAlone) {
  BoxBlock away = box(1, 1);
  away.block = 2, away.iFirst = 8, away.x0 = 20;
  build({box(3, 1), away});
  for (int r = 1; r <= NoBedCells; ++r) Bedmove[r] = 0.1;
  Bedmove[bedCellAt(2, 2)] = 1e-12;
  GridZ[3][2][0] = 0;  // dry
  Blocks[2].activeFlag = 0;
  bedchange();
  // Only column (4, 2) moves: its own corners by a quarter of its change
  // where it shares them with column (3, 2), by all of it at the block edge.
  EXPECT_NEAR(moveAt(4, 2), 0.1, 1e-12);
  EXPECT_NEAR(moveAt(3, 2), 0.05, 1e-12);
  EXPECT_EQ(moveAt(2, 2), 0);
  EXPECT_EQ(moveAt(1, 2), 0);
  const Block& b2 = Blocks[2];
  for (int i = b2.iFirst - 1; i <= b2.iLast; ++i)
    for (int j = b2.jFirst - 1; j <= b2.jLast; ++j) EXPECT_EQ(moveAt(i, j), 0) << i << " " << j;
}

// The middle column of a 5 x 5 block of 1 m2 columns erodes 0.2 m while its
// four corners stand at their non-erodible level: the water took sand that
// its corners cannot give, and the grid takes it at the points around them,
// each in proportion to what it holds above its floor. Only what those
// rings cannot give stays unplaced and booked.
TEST_F(BedChange, ErosionAtTheFloorTakenAroundTheColumn) {
  struct Case {
    const char* what;
    double room;      // sediment above the floor of every other point (m)
    double unplaced;  // bed volume left unplaced (m3)
  } cases[] = {
      {"the first ring holds enough", 0.5, 0},
      // Every point of the block but the four corners: a quarter of the
      // area around them is 25 - 4 m2.
      {"the rings hold too little", 0.001, 0.2 - 0.001 * 21},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    build({box(5, 5)});
    for (int i = 0; i <= GSets.NoGridI + 1; ++i)
      for (int j = 0; j <= GSets.NoGridJ + 1; ++j) Grid2D[grid2d::nonErodibleLevel][i][j] = GridZ[i][j][1] - k.room;
    for (int i = 3; i <= 4; ++i)
      for (int j = 3; j <= 4; ++j) Grid2D[grid2d::nonErodibleLevel][i][j] = GridZ[i][j][1];
    for (int r = 1; r <= NoBedCells; ++r) Bedmove[r] = 0;
    Bedmove[bedCellAt(4, 4)] = -0.2;
    bedchange();
    EXPECT_NEAR(bedVolumeChange(), -0.2 + k.unplaced, 1e-12);
    EXPECT_NEAR(BedMoveDefAbs, bedMass(k.unplaced), 1e-9);
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 6; ++j) EXPECT_GE(GridZ[i][j][1] - Grid2D[grid2d::nonErodibleLevel][i][j], -1e-12);
  }
}

// Random changes, some eroding into the floor: the bed volume over the moved
// grid is what the columns asked for less what was booked as not placed,
// whatever F 205 makes of the corner weights and factors.
TEST_F(BedChange, VolumeBalanceOnRandomChanges) {
  struct Case {
    const char* what;
    std::vector<BoxBlock> blocks;
  } cases[] = {
      {"one block", {box(6, 5, 1.5, 0.7)}},
      {"a seam of two blocks", {box(4, 5, 1.5, 0.7), box(3, 5, 1.5, 0.7)}},
      // Block 2 one column further north: the corner columns of the seam
      // meet a column of the other block only across a corner.
      {"a seam with the blocks shifted", {box(4, 5, 1.5, 0.7), box(3, 5, 1.5, 0.7)}},
  };
  for (int n = 1; n <= 2; ++n) {
    BoxBlock& second = cases[n].blocks[1];
    second.block = 2;
    second.iFirst = 8;
    second.x0 = 4 * 1.5;  // its first line on the last line of block 1
  }
  cases[2].blocks[1].jFirst = 3;  // the same j index at the same y
  cases[2].blocks[1].y0 = 0.7;
  for (int option = 0; option <= 10; ++option) {
    for (Case& k : cases) {
      SCOPED_TRACE(std::string(k.what) + ", F 205 " + std::to_string(option));
      build(k.blocks);
      FSets.ErosionFactorOption = option;
      std::mt19937 random(7);
      std::uniform_real_distribution<double> change(-0.4, 0.3), floor(0.0, 0.25);
      // The floor of a shared point is the same in both blocks.
      for (int i = 0; i <= GSets.NoGridI + 1; ++i)
        for (int j = 0; j <= GSets.NoGridJ + 1; ++j) Grid2D[grid2d::nonErodibleLevel][i][j] = GridZ[i][j][1] - floor(random);
      if (NoBlocks == 2)
        for (int j = Blocks[2].jFirst - 1; j <= Blocks[1].jLast; ++j)
          Grid2D[grid2d::nonErodibleLevel][Blocks[2].iFirst - 1][j] =
              Grid2D[grid2d::nonErodibleLevel][Blocks[1].iLast][j];
      for (int r = 1; r <= NoBedCells; ++r) Bedmove[r] = change(random);
      bedchange();
      const double booked = bookedVolumeChange();
      int atFloor = 0;
      for (int i = 0; i <= GSets.NoGridI + 1; ++i)
        for (int j = 0; j <= GSets.NoGridJ + 1; ++j)
          atFloor += std::fabs(GridZ[i][j][1] - Grid2D[grid2d::nonErodibleLevel][i][j]) < 1e-12;
      EXPECT_GT(atFloor, 0) << "some erosion should reach the floor";
      EXPECT_NEAR(bedVolumeChange(), booked, 1e-9 * std::fabs(booked));
      if (NoBlocks == 2) {
        for (int j = Blocks[2].jFirst - 1; j <= Blocks[1].jLast; ++j)
          EXPECT_NEAR(GridZ[Blocks[1].iLast][j][1], GridZ[Blocks[2].iFirst - 1][j][1], 1e-12)
              << "shared point j " << j;
      }
      for (int i = 0; i <= GSets.NoGridI + 1; ++i)
        for (int j = 0; j <= GSets.NoGridJ + 1; ++j)
          EXPECT_GE(GridZ[i][j][1], Grid2D[grid2d::nonErodibleLevel][i][j] - 1e-12) << i << " " << j;
    }
  }
  FSets.ErosionFactorOption = 0;
}

// F 99 = 3: the grid follows the bed at steps 1, 4 and 7 only; in the other
// steps the cells keep their geometry and the suspended mass its value.
TEST_F(BedChange, GridRegeneratedEveryF99Steps) { expectRegeneratedEveryThirdStep(bedchange); }

// P 15 writes results before the grid update and after it, once Iter has
// passed it; P 15 = 0 writes none.
TEST_F(BedChange, ResultsAroundTheGridUpdate) {
  build({box(2, 1)});
  struct Case {
    int debugResultIter, iter;
    const char* writtenFrom;
  } cases[] = {
      {0, 1, "none"},
      {5, 5, "none"},
      {1, 2, "Written from bedchange, before grid update"},
      {1, 1001, "Written from bedchange, after grid update"},
  };
  for (const Case& k : cases) {
    std::snprintf(WrittenFromText, sizeof WrittenFromText, "none");
    PSets.DebugResultIter = k.debugResultIter;
    Iter = k.iter;
    bedchange();
    EXPECT_STREQ(WrittenFromText, k.writtenFrom) << k.debugResultIter << " " << k.iter;
  }
  PSets.DebugResultIter = 0;
}

// DebugLetter S describes a column whose change did not fit.
TEST_F(BedChange, DumpOfAColumnThatDidNotFit) {
  build({box(1, 1)});
  FSets.DebugLetter = 'S';
  GSets.NoSizes = 1;
  const int i = Blocks[1].iFirst, j = Blocks[1].jFirst;
  for (int di = -1; di <= 0; ++di)
    for (int dj = -1; dj <= 0; ++dj) Grid2D[grid2d::nonErodibleLevel][i + di][j + dj] = GridZ[i + di][j + dj][1] - 0.1;
  Bedmove[1] = -0.3;
  bedchange();
  FSets.DebugLetter = 'N';
  const std::string text = log();
  for (const char* line :
       {"Warning in bed change, i,j,ii,l,rest,dz,area = 2 2 5 100 0.2 -0.3 1\n", "Iter: 2, Thickness top: ", "Volume available: 0.1, eroded: 0.1, supp_eroded: -0.3",
        "Fluxes through cell (tenws): ", "Neighbour cell indexes (tenws): 0 0 0 0 0", "Distances: i: 0.500000 j: 0.500000 k: 0.375000",
        "Barea: 1.000000, m_armap: 1.000000, Careaz: 1.000000", "Distances: av_minmove: 0.1, av_move: 0.1, vaval/area: 0.1",
        "Corner 1, move, factor, minmove = 0.1 1 0.1", "Corner 4, move, factor, minmove = 0.1 1 0.1", "Cell P: Size 1, Conc: 0, Fraction: "})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

// A generator that cannot build the new grid ends the run instead of going
// on with a partial grid.
TEST_F(BedChange, FailedRegenerationEndsTheRun) {
  build({box(2, 2)});
  Iter = 1;
  for (int r = 1; r <= NoBedCells; ++r) Bedmove[r] = 0.01;
  EXPECT_EXIT(
      {
        FSets.MaxCeller = 6;  // the new grid needs 8 cells
        bedchange();
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_NE(log().find("Error: the grid could not be regenerated after the bed change"), std::string::npos) << log();
}

}  // namespace
}  // namespace quelm::test
