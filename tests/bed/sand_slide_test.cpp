// The sand slide of the bed-change steps: the turn of a too steep column to
// the angle of repose (its plane, mean and limits), the critical slope of a
// column by mode and bed-angle file, the edge sweeps with and without
// composition (moves, thresholds, the number of sweeps), the volume of the
// point areas and the volume of every size kept over random beds, and the
// removal and deposit of bed material in the layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "bed/bed.h"
#include "bed/bed_cells.h"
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
using test::uniform;

// --- Turning a column to the angle of repose ---------------------------------

// Unit normal z component of the plane through the corners by their
// diagonals, and the volume spanned by the corners (0 when they lie on one
// plane).
double normalZ(const BedQuad& q) {
  const double d1[3] = {q.x[0] - q.x[2], q.y[0] - q.y[2], q.z[0] - q.z[2]};
  const double d2[3] = {q.x[3] - q.x[1], q.y[3] - q.y[1], q.z[3] - q.z[1]};
  const double n[3] = {d2[1] * d1[2] - d2[2] * d1[1], d2[2] * d1[0] - d2[0] * d1[2], d2[0] * d1[1] - d2[1] * d1[0]};
  return n[2] / std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
}

double warp(const BedQuad& q) {
  double a[3][3];
  for (int k = 1; k < 4; ++k) {
    a[k - 1][0] = q.x[k] - q.x[0];
    a[k - 1][1] = q.y[k] - q.y[0];
    a[k - 1][2] = q.z[k] - q.z[0];
  }
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

double mean(const double z[4]) { return (z[0] + z[1] + z[2] + z[3]) / 4; }

// A unit column at (1, 1)..(0, 0) unless a case moves its corners, corners
// in the order (i, j), (i-1, j), (i-1, j-1), (i, j-1).
BedQuad unitColumn(const double z[4], double floorBelow = 5) {
  BedQuad q;
  const double x[4] = {1, 0, 0, 1}, y[4] = {1, 1, 0, 0};
  for (int k = 0; k < 4; ++k) q.x[k] = x[k], q.y[k] = y[k], q.z[k] = z[k], q.floor[k] = z[k] - floorBelow;
  return q;
}

TEST(TurnToRepose, TooSteepColumnsLieOnTheCriticalPlane) {
  constexpr double S = 0.75;  // cos(atan S) = 0.8
  struct Case {
    const char* name;
    double z[4];
    double shift[4];  // plan shift of each corner in x
    bool mirrored = false;  // x running the other way: i and j lines clockwise
  } cases[] = {
      {"rising in x", {12, 10, 10, 12}, {}},
      {"falling in y", {10, 10, 11.5, 11.5}, {}},
      {"along a diagonal", {11.4, 10.2, 9, 10.2}, {}},
      {"warped", {11.5, 10.1, 10, 12.2}, {}},
      {"on a skewed column", {12, 10, 10, 12}, {0.4, 0.4, 0, 0}},
      {"on a mirrored column", {11.4, 10.2, 9, 10.2}, {}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BedQuad q = unitColumn(k.z);
    for (int c = 0; c < 4; ++c) q.x[c] = (q.x[c] + k.shift[c]) * (k.mirrored ? -1 : 1);
    const BedQuad before = q;
    ASSERT_TRUE(turnToRepose(q, S));
    EXPECT_NEAR(std::fabs(normalZ(q)), 0.8, 1e-12);
    EXPECT_NEAR(warp(q), 0, 1e-12);
    EXPECT_NEAR(mean(q.z), mean(before.z), 1e-12);
    // The downhill direction stays: every corner keeps its side of the mean.
    for (int c = 0; c < 4; ++c)
      if (std::fabs(before.z[c] - mean(before.z)) > 0.1) {
        EXPECT_GT((q.z[c] - mean(q.z)) * (before.z[c] - mean(before.z)), 0) << c;
      }
  }
}

TEST(TurnToRepose, ColumnsLeftAsTheyAre) {
  struct Case {
    const char* name;
    double z[4];
    double floorBelow;
    double xScale = 1;  // -1 mirrors the column, 0 collapses it onto a line
  } cases[] = {
      {"exactly at the critical slope", {10.75, 10, 10, 10.75}, 5},
      {"gentler", {10.5, 10, 10, 10.5}, 5},
      {"horizontal", {10, 10, 10, 10}, 5},
      {"horizontal, mirrored", {10, 10, 10, 10}, 5, -1},
      {"gentler, mirrored", {10.5, 10, 10, 10.5}, 5, -1},
      {"without plan area", {12, 10, 10, 12}, 100, 0},
      // The estimated lowering is tan(pi/4 - atan 0.75) x sqrt(|n|) = 0.240 m
      // (the corners move 0.125 m): a floor 0.45 m below the lowest corner
      // is within twice that.
      {"too near the non-erodible level", {11, 10, 10, 11}, 0.45},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BedQuad q = unitColumn(k.z, k.floorBelow);
    for (double& x : q.x) x *= k.xScale;
    EXPECT_FALSE(turnToRepose(q, 0.75));
    for (int c = 0; c < 4; ++c) EXPECT_EQ(q.z[c], k.z[c]);
  }
  // With the floor farther down the same column is turned.
  BedQuad q = unitColumn(cases[6].z, 0.5);
  EXPECT_TRUE(turnToRepose(q, 0.75));
}

TEST(TurnToRepose, CriticalSlopeByTheFlowDirection) {
  EXPECT_DOUBLE_EQ(flowWeightedSlope(0.5, 0.7, 1), 0.5);
  EXPECT_DOUBLE_EQ(flowWeightedSlope(0.5, 0.7, -1), 0.7);
  EXPECT_DOUBLE_EQ(flowWeightedSlope(0.5, 0.7, 0), 0.6);
  EXPECT_DOUBLE_EQ(flowWeightedSlope(0.5, 0.7, 0.5), 0.55);
}

// --- The slide on box columns ---------------------------------------------------

std::string testName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::string("sand-slide-") + info->test_suite_name() + "-" + info->name();
}

// One block of box columns with its bed at 10 m and the non-erodible level 5
// m below, numbered as bed cells, with `sizes` sediment sizes in a two-layer
// bed.
class SandSlide : public ::testing::Test {
 protected:
  void build(int nI, int nJ, int sizes = 1, double dx = 1, double dy = 1) {
    test::allocateBedModel(4);
    BoxBlock b;
    b.nI = nI, b.nJ = nJ, b.dx = dx, b.dy = dy, b.z0 = 10;
    ASSERT_TRUE(test::buildBedColumns({b}));
    test::allocateSedimentTables(sizes, 2);
    for (int i = 0; i <= GSets.NoGridI + 1; ++i)
      for (int j = 0; j <= GSets.NoGridJ + 1; ++j) Grid2D[grid2d::nonErodibleLevel][i][j] = GridZ[i][j][1] - 5;
    FSets.ActiveLayerThickness = 0.2;
  }

  static double& z(int i, int j) { return GridZ[i][j][1]; }
  static int bedCellAt(int i, int j) { return Cbed[static_cast<int>(GridZ[i][j][0])]; }

  // Every point of the block from grid line i on raised by `step`.
  static void raiseFrom(int i0, double step) {
    const Block& b = Blocks[1];
    for (int i = i0; i <= b.iLast; ++i)
      for (int j = b.jFirst - 1; j <= b.jLast; ++j) z(i, j) += step;
  }

  static std::vector<double> levels() {
    std::vector<double> v;
    const Block& b = Blocks[1];
    for (int i = b.iFirst - 1; i <= b.iLast; ++i)
      for (int j = b.jFirst - 1; j <= b.jLast; ++j) v.push_back(z(i, j));
    return v;
  }

  // Volume of the bed over the block's columns by their corner levels (m3).
  static double bedVolume() {
    const Block& b = Blocks[1];
    double v = 0;
    for (int i = b.iFirst; i <= b.iLast; ++i)
      for (int j = b.jFirst; j <= b.jLast; ++j)
        v += m_armap[i][j] * (z(i, j) + z(i - 1, j) + z(i, j - 1) + z(i - 1, j - 1)) / 4;
    return v;
  }

  // Volume of size q in the layers 0..top of every bed cell (m3).
  static double sizeVolume(int q, int top) {
    double v = 0;
    for (int r = 1; r <= NoBedCells; ++r)
      for (int l = 0; l <= top; ++l) v += Barea[r] * BSedDistrib[l][0][r] * BSedDistrib[l][q][r];
    return v;
  }

  static double thicknessOf(int r) { return BSedDistrib[0][0][r] + BSedDistrib[1][0][r]; }

  // Both layers of every bed cell: active `a` m, inactive `b` m, fractions
  // from `f` (active) and `g` (inactive).
  static void layBed(double a, double b, const std::vector<double>& f, const std::vector<double>& g) {
    for (int r = 1; r <= NoBedCells; ++r) {
      BSedDistrib[1][0][r] = a;
      BSedDistrib[0][0][r] = b;
      for (int q = 1; q <= GSets.NoSizes; ++q) BSedDistrib[1][q][r] = f[q - 1], BSedDistrib[0][q][r] = g[q - 1];
    }
  }

  CaseDir dir_{testName()};
  InDir in_{dir_};
};

// A single column whose bed rises 1 m over 1 m in i: the slope each mode and
// bed-angle setting takes as critical. Unmoved where that is not below 1.
TEST_F(SandSlide, CriticalSlopeOfAColumn) {
  struct Case {
    const char* name;
    int option, angleFlag;
    double cellSlope, u;  // the column's bedangle slope; velocity in i
    double expected;      // slope after the slide, 1 when unmoved
  } cases[] = {
      {"F 56", 200, 0, 2, 0, 0.5},
      {"bedangle not read", 200, 1, 2, 0, 0.5},
      {"bedangle slope steeper than the bed", 200, 2, 2, 0, 1},
      {"bedangle slope gentler", 200, 2, 0.75, 0, 0.75},
      {"flow downhill", 201, 0, 2, -1, 0.5},
      {"flow uphill", 201, 0, 2, 1, 0.7},
      {"still water", 201, 0, 2, 0, 0.6},
      {"flow downhill, bedangle slope", 201, 2, 0.8, -1, 0.8},
      {"slide off", 0, 0, 2, 0, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    build(1, 1);
    z(2, 1) = z(2, 2) = 11;
    FSets.SandSlideOption = k.option;
    FSets.SandSlideFlag = 1;
    FSets.SandSlideSlope = 0.5;
    FSets.SandSlideSlope2 = 0.7;
    BedAngleFileFlag = k.angleFlag;
    BSandSlideSlope.reset();
    BSandSlideSlope.allocate(NoBedCells + 1L);
    BSandSlideSlope[1] = k.cellSlope;
    // The bottom face leans downhill towards -i.
    const int c = static_cast<int>(GridZ[2][2][0]);
    FvecX[Csurfb[c]] = -0.7, FvecY[Csurfb[c]] = 0;
    U[c] = k.u, V[c] = 0;
    const double before = bedVolume();
    slideSteepBedSlopes();
    EXPECT_NEAR(z(2, 2) - z(1, 2), k.expected, 1e-12);
    EXPECT_NEAR(z(2, 1) - z(1, 1), k.expected, 1e-12);
    EXPECT_NEAR(z(1, 2) - z(1, 1), 0, 1e-12);
    EXPECT_NEAR(bedVolume(), before, 1e-12);
    EXPECT_NEAR(Grid2D[grid2d::bedMovement][1][1], z(1, 1) - 10, 1e-15);
    EXPECT_NEAR(Grid2D[grid2d::bedMovement][2][2], z(2, 2) - 11, 1e-15);
  }
}

// Three columns in i with a step between the grid lines 2 and 3: the edges
// across the step are 2 S d + 0.2 m high (S 0.75, d 0.5 m) and the points
// on both sides have the same area around them.
TEST_F(SandSlide, EdgeAcrossAStep) {
  struct Case {
    const char* name;
    int sizes;
    double step, expected;  // height of the step; move of the points beside it
  } cases[] = {
      {"one size", 1, 0.95, 0.1},
      {"several sizes", 3, 0.95, 0.1},
      {"one size, exactly allowed", 1, 0.75, 0},
      {"several sizes, exactly allowed", 3, 0.75, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    build(3, 1, k.sizes);
    if (k.sizes > 1) layBed(0.2, 1, {0.2, 0.3, 0.5}, {0.6, 0.3, 0.1});
    FSets.SandSlideOption = 1;
    FSets.SandSlideSlope = 0.75;
    raiseFrom(3, k.step);
    slideSteepBedSlopes();
    for (int j : {1, 2}) {
      EXPECT_NEAR(z(1, j), 10, 1e-14);
      EXPECT_NEAR(z(2, j), 10 + k.expected, 1e-14);
      EXPECT_NEAR(z(3, j), 10 + k.step - k.expected, 1e-14);
      EXPECT_NEAR(z(4, j), 10 + k.step, 1e-14);
    }
    EXPECT_NEAR(Grid2D[grid2d::bedMovement][2][1], k.expected, 1e-14);
    EXPECT_NEAR(Grid2D[grid2d::bedMovement][3][1], -k.expected, 1e-14);
  }
}

// One point move with composition on a 3 x 2 block: the edge between grid
// points (3, 2) (higher) and (2, 2) (lower) is shared by the columns (3, 2)
// and (3, 3); (4, 2), (4, 3) lie around the higher point and (2, 2), (2, 3)
// around the lower one. The active layers are full and thicker than 0.025 m.
TEST_F(SandSlide, PointMoveWithComposition) {
  build(3, 2, 2);
  layBed(0.2, 1, {0.2, 0.8}, {0.6, 0.4});
  const int own = bedCellAt(3, 2), shared = bedCellAt(3, 3);
  const int high1 = bedCellAt(4, 2), high2 = bedCellAt(4, 3), low1 = bedCellAt(2, 2), low2 = bedCellAt(2, 3);
  const double before[3] = {0, sizeVolume(1, 1), sizeVolume(2, 1)};
  slideSedimentAtPoint(own, shared, high1, high2, low1, low2, 0.1, 3, 2, 2, 2);
  EXPECT_NEAR(z(3, 2), 9.9, 1e-14);
  EXPECT_NEAR(z(2, 2), 10.1, 1e-14);
  for (int r : {high1, high2}) EXPECT_NEAR(thicknessOf(r), 1.2 - 0.025, 1e-14);
  for (int r : {low1, low2}) EXPECT_NEAR(thicknessOf(r), 1.2 + 0.025, 1e-14);
  for (int r : {own, shared}) EXPECT_NEAR(thicknessOf(r), 1.2, 1e-14);
  // The givers' active layers were refilled from below; the receivers'
  // pushed 0.025 m of their old active material down.
  EXPECT_NEAR(BSedDistrib[1][1][high1], (0.2 * 0.175 + 0.6 * 0.025) / 0.2, 1e-14);
  EXPECT_NEAR(BSedDistrib[0][1][low1], (0.6 * 1 + 0.2 * 0.025) / 1.025, 1e-14);
  for (int q : {1, 2}) EXPECT_NEAR(sizeVolume(q, 1), before[q], 1e-14);
  EXPECT_NEAR(SlideSizeVolume[0], 4 * 0.025, 1e-15);
}

// Removal and deposit of one bed cell, two sizes. T = 0.2 m.
TEST_F(SandSlide, RemovalAndDeposit) {
  struct Case {
    const char* name;
    bool deposit;
    double a, b, x;               // active and inactive thickness, thickness moved
    double a1, b1, fa1, fb1;      // after: thicknesses and fraction of size 1
    double taken;                 // volume of size 1 taken (removal)
  } cases[] = {
      // Active 0.8 / 0.2, inactive 0.4 / 0.6; deposit 0.1 / 0.9.
      {"removal refilled from below", false, 0.2, 1, 0.05, 0.2, 0.95, (0.8 * 0.15 + 0.4 * 0.05) / 0.2, 0.4, 0.8 * 0.05},
      {"removal larger than the inactive layer", false, 0.2, 0.01, 0.05, 0.16, 0, (0.8 * 0.15 + 0.4 * 0.01) / 0.16, 0.4,
       0.8 * 0.05},
      // The emptied active layer keeps no fractions.
      {"removal larger than the active layer", false, 0.03, 0, 0.05, 0, 0, 0, 0.4, 0.8 * 0.03},
      {"nothing from an empty active layer", false, 0, 1, 0.05, 0, 1, 0.8, 0.4, 0},
      {"deposit into room", true, 0.1, 1, 0.05, 0.15, 1, (0.1 * 0.05 + 0.8 * 0.1) / 0.15, 0.4, 0},
      {"deposit filling the active layer", true, 0.18, 1, 0.05, 0.2, 1.03, (0.1 * 0.05 + 0.8 * 0.15) / 0.2,
       (0.4 + 0.8 * 0.03) / 1.03, 0},
      {"deposit into a full active layer", true, 0.2, 1, 0.05, 0.2, 1.05, (0.1 * 0.05 + 0.8 * 0.15) / 0.2,
       (0.4 + 0.8 * 0.05) / 1.05, 0},
      {"deposit thicker than the active layer", true, 0.2, 1, 0.3, 0.2, 1.3, 0.1, (0.4 + 0.8 * 0.2 + 0.1 * 0.1) / 1.3,
       0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    build(1, 1, 2);
    const int r = bedCellAt(2, 2);
    layBed(k.a, k.b, {0.8, 0.2}, {0.4, 0.6});
    for (double& v : SlideSizeVolume) v = 0;
    if (k.deposit) {
      SlideSizeVolume[1] = 0.1, SlideSizeVolume[2] = 0.9;
      depositBedSediment(r, k.x);
    } else {
      removeBedSediment(r, k.x);
    }
    EXPECT_NEAR(BSedDistrib[1][0][r], k.a1, 1e-14);
    EXPECT_NEAR(BSedDistrib[0][0][r], k.b1, 1e-14);
    EXPECT_NEAR(BSedDistrib[1][1][r], k.fa1, 1e-12);
    EXPECT_NEAR(BSedDistrib[0][1][r], k.fb1, 1e-12);
    for (int l : {0, 1})
      if (BSedDistrib[l][0][r] > 1e-12) {
        EXPECT_NEAR(BSedDistrib[l][1][r] + BSedDistrib[l][2][r], 1, 1e-12);
      }
    if (!k.deposit) {
      EXPECT_NEAR(SlideSizeVolume[1], k.taken * Barea[r], 1e-15);
    }
  }
}

// Random beds with steep edges on a 4 x 3 block, a few sweeps: with one size
// every move keeps the volume of the point areas, with several sizes every
// size keeps its volume in the bed layers, and in both the steepest edge
// becomes gentler. On one block the volume of the point areas is the bed
// volume by the corner levels.
TEST_F(SandSlide, SweepsKeepTheVolumeOverRandomBeds) {
  std::mt19937 rng(59);
  const auto steepest = [] {
    const Block& b = Blocks[1];
    double worst = 0;
    for (int i = b.iFirst - 1; i <= b.iLast; ++i)
      for (int j = b.jFirst - 1; j <= b.jLast; ++j) {
        if (i < b.iLast) worst = std::max(worst, std::fabs(z(i + 1, j) - z(i, j)) / 1.0);
        if (j < b.jLast) worst = std::max(worst, std::fabs(z(i, j + 1) - z(i, j)) / 1.5);
      }
    return worst;
  };
  for (int mode : {4, 200}) {
    for (int sizes : {1, 2, 4}) {
      for (int trial = 0; trial < 10; ++trial) {
        SCOPED_TRACE(std::to_string(mode) + " mode, " + std::to_string(sizes) + " sizes, trial " +
                     std::to_string(trial));
        build(4, 3, sizes, 1, 1.5);
        // Non-erodible levels a little below the bed, some within a move.
        for (int i = 0; i <= 5; ++i)
          for (int j = 0; j <= 4; ++j) {
            z(i, j) = 10 + uniform(rng, -1.5, 1.5);
            Grid2D[grid2d::nonErodibleLevel][i][j] = z(i, j) - uniform(rng, 0, 0.4);
          }
        for (int r = 1; r <= NoBedCells; ++r) {
          BSedDistrib[1][0][r] = uniform(rng, 0, 0.2);  // some thinner than a move takes
          BSedDistrib[0][0][r] = uniform(rng, 0, 0.5);
          for (int l : {0, 1}) {
            const std::vector<double> f = test::randomFractions(rng, sizes);
            for (int q = 1; q <= sizes; ++q) BSedDistrib[l][q][r] = f[q - 1];
          }
        }
        FSets.SandSlideOption = mode;
        FSets.SandSlideSlope = 0.6;
        std::vector<double> before(sizes + 1);
        for (int q = 1; q <= sizes; ++q) before[q] = sizeVolume(q, 1);
        const double volume = bedVolume();
        const double worst = steepest();
        slideSteepBedSlopes();
        if (mode == 4) {
          EXPECT_LT(steepest(), worst);
        }
        // The grid's own bed keeps its volume and stays above its floor.
        EXPECT_NEAR(bedVolume(), volume, 1e-12);
        for (int i = 0; i <= 5; ++i)
          for (int j = 0; j <= 4; ++j)
            EXPECT_GE(z(i, j), Grid2D[grid2d::nonErodibleLevel][i][j] - 1e-12) << i << " " << j;
        if (sizes == 1 || mode == 200) continue;
        for (int q = 1; q <= sizes; ++q) EXPECT_NEAR(sizeVolume(q, 1), before[q], 1e-12) << "size " << q;
        for (int r = 1; r <= NoBedCells; ++r)
          for (int l : {0, 1}) {
            ASSERT_GE(BSedDistrib[l][0][r], 0.0);
            EXPECT_LE(BSedDistrib[1][0][r], 0.2 + 1e-12);
            if (BSedDistrib[l][0][r] < 1e-9) continue;
            double sum = 0;
            for (int q = 1; q <= sizes; ++q) sum += BSedDistrib[l][q][r];
            EXPECT_NEAR(sum, 1, 1e-9);
          }
      }
    }
  }
}

// F 56 = 3 makes three full sweeps: the same levels as three sweeps one by
// one, and not those of one.
TEST_F(SandSlide, NumberOfSweeps) {
  for (int sizes : {1, 2}) {
    SCOPED_TRACE(sizes);
    std::mt19937 rng(3);
    std::vector<double> start;
    const auto run = [&](int option, int calls) {
      build(4, 3, sizes);
      if (sizes > 1) layBed(0.2, 2, {0.5, 0.5}, {0.5, 0.5});
      if (start.empty()) {
        for (int i = 1; i <= 5; ++i)
          for (int j = 1; j <= 4; ++j) z(i, j) = 10 + uniform(rng, -2, 2);
        start = levels();
      }
      const Block& b = Blocks[1];
      int n = 0;
      for (int i = b.iFirst - 1; i <= b.iLast; ++i)
        for (int j = b.jFirst - 1; j <= b.jLast; ++j) z(i, j) = start[n++];
      FSets.SandSlideOption = option;
      FSets.SandSlideSlope = 0.3;
      for (int c = 0; c < calls; ++c) slideSteepBedSlopes();
      return levels();
    };
    const std::vector<double> three = run(3, 1);
    const std::vector<double> oneByOne = run(1, 3);
    const std::vector<double> one = run(1, 1);
    ASSERT_EQ(three.size(), oneByOne.size());
    for (size_t p = 0; p < three.size(); ++p) EXPECT_DOUBLE_EQ(three[p], oneByOne[p]) << p;
    EXPECT_NE(three, one);
  }
}

// The multi-layer bed slides on the top of each stack and the layer under
// it; the layers further down keep what they hold.
TEST_F(SandSlide, SlideOnTheTopOfTheStack) {
  build(3, 1, 2);
  FSets.NoBedLayers = 4;
  FSets.FlagTSC = 3;
  BSedDistrib.reset();
  BSedDistrib.allocate(5, 3, static_cast<long>(Bedmove.size()));
  BTopLayer.reset();
  BTopLayer.allocate(static_cast<long>(Bedmove.size()));
  for (int r = 1; r <= NoBedCells; ++r) {
    BTopLayer[r] = 3;
    for (int l = 0; l <= 3; ++l) {
      BSedDistrib[l][0][r] = 0.3;
      BSedDistrib[l][1][r] = 0.1 * (l + 1);
      BSedDistrib[l][2][r] = 1 - 0.1 * (l + 1);
    }
  }
  FSets.SandSlideOption = 1;
  FSets.SandSlideSlope = 0.75;
  raiseFrom(3, 0.95);
  const double before[3] = {0, sizeVolume(1, 3), sizeVolume(2, 3)};
  slideSteepBedSlopes();
  EXPECT_NEAR(z(2, 1), 10.1, 1e-14);
  EXPECT_NEAR(z(3, 1), 10.85, 1e-14);
  for (int r = 1; r <= NoBedCells; ++r)
    for (int l : {0, 1}) {
      EXPECT_EQ(BSedDistrib[l][0][r], 0.3);
      EXPECT_EQ(BSedDistrib[l][1][r], 0.1 * (l + 1));
    }
  EXPECT_NE(BSedDistrib[2][0][bedCellAt(2, 2)], 0.3);
  for (int q : {1, 2}) EXPECT_NEAR(sizeVolume(q, 3), before[q], 1e-14);
}

// The bed-change step calls the slide last: F 198 alone changes nothing,
// F 56 flattens the step.
TEST_F(SandSlide, CalledByTheBedChangeStep) {
  for (int option : {0, 1}) {
    SCOPED_TRACE(option);
    build(3, 1);
    Iter = 2;
    FSets.GridUpdateInterval = 1000;
    FSets.SandSlideFlag = 1;
    FSets.SandSlideOption = option;
    FSets.SandSlideSlope = 0.75;
    raiseFrom(3, 0.95);
    bedchange();
    EXPECT_NEAR(z(2, 1), option ? 10.1 : 10, 1e-14);
    Iter = 0;
  }
}

}  // namespace
}  // namespace quelm::test
