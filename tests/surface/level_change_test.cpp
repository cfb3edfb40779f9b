// The level-change equations and their shared services: the face factor and
// face term as tables of cases, the column solution at the grid corners
// (plain and upwind, across a two-block seam), the wetting front, the report
// of strange columns, the Froude-weighted equation of F 36 = 4 and the
// nine-point equations of F 36 = 7 and 8.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "flow/flow_grid.h"
#include "flow/discretisation/surface_storage.h"
#include "model/option_codes.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/method_choice.h"
#include "surface/agreement.h"
#include "surface/level_change.h"
#include "surface/surface.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;

// --- Face factor and face term ---------------------------------------------------

TEST(SurfaceFaceFactor, TableOfCases) {
  const FaceFactorRule froude{SurfaceMethod::FroudeWeighted, 0, 0}, fading{SurfaceMethod::PressureGradient, 0, 0},
      smoothed{SurfaceMethod::PressureGradient, 0, 0.3};
  auto variant = [](int v) { return FaceFactorRule{SurfaceMethod::PressureGradient, v, 0.3}; };
  struct Case {
    FaceFactorRule rule;
    double a, b, expected;
    const char* what;
  } cases[] = {
      {froude, -0.5, 2, 1.0, "supercritical, upstream: b (-a)"},
      {froude, -0.1, 2, 2 * 5 * 0.01, "supercritical, nearly across: b 5a^2"},
      {froude, 0.5, 2, 0, "supercritical, downstream: not coupled"},
      {froude, 0.5, 0.5, 0.03 + 1.0, "subcritical, downstream: 0.03 + a / b"},
      {froude, 0.05, 0.5, 0.03 + 10 * 0.0025 / 0.5, "subcritical, nearly across: 0.03 + 10a^2 / b"},
      {froude, -0.5, 0.5, 0, "subcritical, upstream: not coupled"},
      {froude, 0, 0.5, 0, "across the flow"},
      {froude, 0.7, 1, 0, "critical flow"},
      {froude, -0.7, 1, 0, "critical flow"},
      {fading, -0.5, 1.5, 0.5 * 0.5, "upstream, fading below Froude 2"},
      {fading, -0.5, 3, 0.5, "upstream, full from Froude 2"},
      {fading, 0.5, 0.5, 0.03 + 0.5 * 2, "downstream, raised below Froude 0.75"},
      {fading, 0.5, 0.9, 0.03 + 0.5, "downstream"},
      {fading, 0.7, 1, 0, "critical flow"},
      {smoothed, 0.7, 1, 0.3, "F 154 = 5 adds its weight, also to 0"},
      {smoothed, 0.5, 0.9, 0.53 + 0.3, "F 154 = 5 adds its weight"},
      {variant(1), 0.5, 0.5, 0.25, "F 278 1: (1 - b) a"},
      {variant(1), -0.5, 0.5, 0, "F 278 1: not below 0"},
      {variant(2), 0.5, 0.5, 0.35, "F 278 2: (1 - b) a + 0.1"},
      {variant(2), -0.5, 0.5, 0.1, "F 278 2: else 0.1"},
      {variant(3), 0.5, 0.5, 0.4, "F 278 3: (1.3 - b) a"},
      {variant(4), 0.5, 0.5, 0.75, "F 278 4: (2 - b) a"},
      {variant(4), 0.5, 3, 0, "F 278 4: not below 0"},
      {variant(5), -0.9, 5, 1, "F 278 5: always 1, no smoothing weight"},
      {variant(6), -0.2, 0.5, 0, "F 278 6: upstream 0"},
      {variant(6), -0.05, 0.5, 1, "F 278 6: else 1"},
      {variant(7), 0, 1.5, 0.5, "F 278 7: 2 - b below Froude 2"},
      {variant(7), 0, 0.5, 1, "F 278 7: at most 1"},
      {variant(7), -0.6, 3, 2 * 0.36, "F 278 7: (b - 1) a^2 upstream above Froude 2"},
      {variant(7), -0.3, 3, 0, "F 278 7: else 0"},
      {variant(8), 0.5, 0.5, 0, "F 278 8 has no factor"},
  };
  for (const Case& k : cases) EXPECT_NEAR(surfaceFaceFactor(k.a, k.b, k.rule), k.expected, 1e-12) << k.what;
}

// The two pieces of either side join at a = -0.2 and a = 0.1.
TEST(SurfaceFaceFactor, ContinuousAtTheJoins) {
  for (const FaceFactorRule& rule :
       {FaceFactorRule{SurfaceMethod::FroudeWeighted, 0, 0}, FaceFactorRule{SurfaceMethod::PressureGradient, 0, 0}}) {
    for (double b : {0.5, 1.5, 3.0}) {
      for (double a : {-0.2, 0.1}) {
        const double below = surfaceFaceFactor(a - 1e-9, b, rule), above = surfaceFaceFactor(a + 1e-9, b, rule);
        EXPECT_NEAR(below, above, 1e-7) << "F 36 " << static_cast<int>(rule.method) << ", a " << a << ", b " << b;
      }
    }
  }
}

// The rule follows F 36, F 278 and F 154 = 5 with its weight; the weight
// across the flow (0.51 at a = 0.7) comes on top of every rule.
TEST(SurfaceFaceFactor, ReadsTheControlValues) {
  const double across = 1 - 0.7 * 0.7;
  test::useSurfaceMethod(7), FSets.FaceFactorVariant = 0, FSets.SurfaceSmoothingOption = 5, FSets.SurfaceSmoothingWeight = 0.3;
  EXPECT_DOUBLE_EQ(computeSurfaceCoefficientFactor(0.7, 1), 0.3 + across);
  FSets.SurfaceSmoothingOption = 4;
  EXPECT_DOUBLE_EQ(computeSurfaceCoefficientFactor(0.7, 1), across);
  FSets.FaceFactorVariant = 5;
  EXPECT_DOUBLE_EQ(computeSurfaceCoefficientFactor(0.7, 1), 1 + across);
  test::useSurfaceMethod(4);
  EXPECT_DOUBLE_EQ(computeSurfaceCoefficientFactor(0.7, 1), across);
  FSets.FaceFactorVariant = 0, FSets.SurfaceSmoothingOption = 0, FSets.SurfaceSmoothingWeight = 0;
}

// A face wholly across the flow couples in either regime and either sense
// (the face factor alone gives it none); one along the flow gets nothing
// beyond the face factor.
TEST(SurfaceFaceFactor, TiesColumnsAcrossTheFlow) {
  EXPECT_DOUBLE_EQ(acrossFlowWeight(0), 1);
  EXPECT_DOUBLE_EQ(acrossFlowWeight(1), 0);
  EXPECT_DOUBLE_EQ(acrossFlowWeight(-1), 0);
  EXPECT_DOUBLE_EQ(acrossFlowWeight(0.5), acrossFlowWeight(-0.5));
  test::useSurfaceMethod(4);
  for (double froude : {0.3, 1.0, 2.0}) EXPECT_DOUBLE_EQ(computeSurfaceCoefficientFactor(0, froude), 1) << froude;
}

TEST(SurfaceFaceTerm, PressureHeadSlopeLessTheLevelDifference) {
  struct Case {
    double pc, pn, zc, zn, d, expected;
    const char* what;
  } cases[] = {
      {5000, 5000, 11.5, 11.5, 20, 0, "equal pressures and levels"},
      {9810, 0, 11.5, 11.5, 100, 1.0, "9810 Pa over 100 m: 1 m"},
      {9810, 0, 11.5, 11.5, 5, 0.5, "9810 Pa over 5 m: clamped to 0.1 x 5 m"},
      {0, 9810, 11.5, 11.5, 5, -0.5, "clamped on the other side"},
      {9810, 0, 11.8, 11.5, 100, 0.7, "less the level difference"},
  };
  for (const Case& k : cases) EXPECT_NEAR(surfaceFaceTerm(k.pc, k.pn, k.zc, k.zn, k.d, 0.1), k.expected, 1e-12) << k.what;
}

// --- The zigzag filter of the corner levels across -----------------------------------

// One step of the filter on one grid line: a straight line stays, a zigzag
// (alone or on a tilt, or with the envelope a tilted start leaves, growing
// towards the banks) loses most of itself, and the line's mean level and
// mean tilt are kept in every case.
TEST(CornerZigzag, DampsTheZigzagAndKeepsMeanAndTilt) {
  auto zigzag = [](double amplitude, double tilt, bool envelope) {
    std::vector<double> z;
    for (int j = 0; j <= 8; ++j)
      z.push_back(1.0 + tilt * j + amplitude * (j % 2 == 0 ? 1 : -1) * (envelope ? (j - 4) / 4.0 : 1.0));
    return z;
  };
  struct Case {
    std::vector<double> z;
    double zigzagLeft;  // of the zigzag's largest second difference
    const char* what;
  } cases[] = {
      {zigzag(0, 0.002, false), 0, "a straight line"},
      {zigzag(0.001, 0, false), 0.35, "a zigzag"},
      {zigzag(0.001, 0.002, false), 0.35, "a zigzag on a tilt"},
      {zigzag(0.001, 0, true), 0.45, "a zigzag growing towards the banks"},
  };
  auto roughness = [](const std::vector<double>& z) {
    double r = 0;
    for (std::size_t k = 1; k + 1 < z.size(); ++k) r = std::max(r, std::fabs(z[k - 1] - 2 * z[k] + z[k + 1]));
    return r;
  };
  auto moments = [](const std::vector<double>& z) {
    double sum = 0, first = 0;
    for (std::size_t k = 0; k < z.size(); ++k) sum += z[k], first += k * z[k];
    return std::pair{sum, first};
  };
  for (Case& k : cases) {
    const std::vector<double> before = k.z;
    dampCornerZigzag(k.z);
    EXPECT_LE(roughness(k.z), k.zigzagLeft * roughness(before) + 1e-15) << k.what;
    EXPECT_NEAR(moments(k.z).first, moments(before).first, 1e-12) << k.what;
    EXPECT_NEAR(moments(k.z).second, moments(before).second, 1e-12) << k.what;
  }
  std::vector<double> two{1.0, 1.5};
  dampCornerZigzag(two);
  EXPECT_EQ(two, (std::vector<double>{1.0, 1.5})) << "a line of two corners has no second difference";
}

// --- Grids ---------------------------------------------------------------------------

class LevelChange : public test::FlowGridTest {
 protected:
  // Blocks of columns 1 m x 1 m of nK cells of half height 0.1 m (bed at 0,
  // water surface at 0.2 nK), in a model whose top grid level is the water
  // surface; the columns in `dry` get no cells.
  void build(std::vector<BoxBlock> blocks, const std::vector<std::pair<int, int>>& dry = {}) {
    test::SmallModel m;
    m.gridK = blocks.front().nK + 1;
    test::allocateSmallModel(m);
    for (BoxBlock& b : blocks) {
      b.dz = 0.2;
      ASSERT_TRUE(test::buildBox(b));
      GSets.BlockSurfaceFlag[b.block] = 1;
    }
    for (auto [i, j] : dry) GridZ[i][j][0] = 0;
    metric();
    test::indexColumns();
    FirstCell = 1, LastCell = NoCells;
    for (int i = 0; i <= GSets.NoGridI + 1; ++i)
      for (int j = 0; j <= GSets.NoGridJ + 1; ++j) GridZ[i][j][GSets.NoGridK + 1] = GridZ[i][j][GSets.NoGridK];
    for (int c = 0; c <= NoCells; ++c) Cf[c] = 0;
    test::useSurfaceMethod(4);
    GSets.SurfaceRefRelax = 0.1;
  }

  static BoxBlock box(int nI, int nJ, int nK) {
    BoxBlock b;
    b.nI = nI, b.nJ = nJ, b.nK = nK;
    return b;
  }

  static double level(int i, int j) { return GridZ[i][j][GSets.NoGridK]; }
  static int bottom(int i, int j) { return static_cast<int>(GridZ[i][j][0]); }

  // Every cell flows along i at `u` m/s under a pressure of 0, its east and
  // west faces carrying the mass flux of that speed; no other face carries.
  static void flowAlongI(double u) {
    for (int s = 1; s <= NoSurface; ++s) Fflux[s] = 0;
    for (int c = 1; c <= NoCells; ++c) {
      U[c] = u, V[c] = 0, Pres[c] = 0;
      for (int s : {Csurfw[c], Csurfe[c]})
        if (s > 0) Fflux[s] = 1000 * u * Fareas[s];
    }
  }

  std::string log() const { return dir_.read("rezizo.mpi1"); }
};

// --- The column solution at the corners ------------------------------------------------

// The block corner beside one column takes that column's whole value, an
// inner corner the mean of four; every move is kept as the corner's change.
TEST_F(LevelChange, CornerTakesTheMeanOfItsColumns) {
  build({box(2, 2, 1)});
  Cf[bottom(2, 2)] = 0.4, Cf[bottom(3, 2)] = 0.8, Cf[bottom(2, 3)] = 1.2, Cf[bottom(3, 3)] = 1.6;
  applySurfaceSolution();
  EXPECT_NEAR(level(1, 1), 0.2 + 0.1 * 0.4, 1e-12) << "one column";
  EXPECT_NEAR(level(2, 1), 0.2 + 0.1 * 0.6, 1e-12) << "two columns";
  EXPECT_NEAR(level(2, 2), 0.2 + 0.1 * 1.0, 1e-12) << "four columns";
  EXPECT_NEAR(level(3, 3), 0.2 + 0.1 * 1.6, 1e-12);
  EXPECT_NEAR(Grid2D[grid2d::surfaceChange][2][2], 0.1, 1e-12);
  EXPECT_EQ(GridZ[2][2][GSets.NoGridK + 1], level(2, 2));
}

// F 36 = 9 solves levels: the corner takes the mean, whatever it stood at,
// and its change records the jump.
TEST_F(LevelChange, ConveyanceLevelsSetTheCorner) {
  build({box(2, 2, 1)});
  test::useSurfaceMethod(9);
  for (int c = 1; c <= NoCells; ++c) Cf[c] = 1.5;
  applySurfaceSolution();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_DOUBLE_EQ(level(i, j), 1.5);
      EXPECT_NEAR(Grid2D[grid2d::surfaceChange][i][j], 1.3, 1e-12);
    }
}

// A corner on the grid line two blocks share moves by one change, not two,
// and a corner whose columns all lack cells keeps its level.
TEST_F(LevelChange, SeamCornerMovesOnce) {
  BoxBlock west = box(2, 2, 1), east = box(2, 2, 1);
  east.block = 2, east.iFirst = 4, east.x0 = 2;
  build({west, east}, {{5, 2}, {5, 3}});
  for (int c = 1; c <= NoCells; ++c) Cf[c] = 1;
  applySurfaceSolution();
  for (int j = 1; j <= 3; ++j) {
    for (int i = 1; i <= 4; ++i) EXPECT_NEAR(level(i, j), 0.3, 1e-12) << "corner " << i << " " << j;
    EXPECT_DOUBLE_EQ(level(5, j), 0.2) << "corner of columns without cells";
  }
}

// The correction from the pressures (F 36 = 0, 2, 10) moves a corner on the
// grid line two blocks share once, as every other corner: 0.1 m of head
// over the reference with relaxation 0.1 raises every corner by 0.01 m.
TEST_F(LevelChange, PressureCorrectionMovesSeamCornersOnce) {
  BoxBlock west = box(2, 2, 1), east = box(2, 2, 1);
  east.block = 2, east.iFirst = 4, east.x0 = 2;
  build({west, east});
  for (int c = 1; c <= NoCells; ++c) Pres[c] = 981;
  GlobPresRef = 0;
  ZRef = 0.2;
  correctSurfacePressure();
  EXPECT_NEAR(level(1, 1), 0.21, 1e-6);
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(level(i, j), level(1, 1), 1e-12) << "corner " << i << " " << j;
}

// The filter moves the lines across whose columns all hold water: the
// lines beside a dry column keep their zigzag, the others lose most of it,
// and the moves are kept as the corners' change of the update.
TEST_F(LevelChange, ZigzagFilterLeavesLinesBesideDryColumns) {
  build({box(3, 4, 1)}, {{3, 3}});
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 5; ++j) {
      GridZ[i][j][GSets.NoGridK] = 0.2 + (j % 2 == 0 ? 0.01 : -0.01);
      GridZ[i][j][GSets.NoGridK + 1] = GridZ[i][j][GSets.NoGridK];
      Grid2D[grid2d::surfaceChange][i][j] = 0;
    }
  dampSurfaceZigzagAcross(true);
  for (int i = 1; i <= 4; ++i) {
    const bool besideDry = i == 2 || i == 3;
    const double middle = level(i, 3) - 0.5 * (level(i, 2) + level(i, 4));
    if (besideDry)
      EXPECT_NEAR(middle, -0.02, 1e-15) << "line " << i;
    else
      EXPECT_LT(std::fabs(middle), 0.25 * 0.02) << "line " << i;
    EXPECT_NEAR(Grid2D[grid2d::surfaceChange][i][3], level(i, 3) - (0.2 - 0.01), 1e-15) << "line " << i;
    EXPECT_EQ(GridZ[i][3][GSets.NoGridK + 1], level(i, 3));
  }
}

// Upwind weights: a corner upstream of every column centre takes the plain
// mean (weights 1e-10 each); a corner downstream of two of them takes
// practically their mean alone.
TEST_F(LevelChange, UpwindWeightsFollowTheFlow) {
  build({box(2, 2, 1)});
  for (int c = 1; c <= NoCells; ++c) U[c] = 1, V[c] = 0;
  Cf[bottom(2, 2)] = 0.4, Cf[bottom(2, 3)] = 1.2, Cf[bottom(3, 2)] = 2.0, Cf[bottom(3, 3)] = 3.0;
  Grid2D[grid2d::surfaceChange][1][2] = 7;
  applySurfaceSolutionUpwind();
  EXPECT_NEAR(level(1, 2), 0.2 + 0.1 * 0.8, 1e-10) << "upstream of both its columns";
  EXPECT_NEAR(level(2, 2), 0.2 + 0.1 * 0.8, 1e-9) << "downstream of the western two";
  EXPECT_EQ(Grid2D[grid2d::surfaceChange][1][2], 7) << "the upwind mean keeps no change";
  EXPECT_EQ(GridZ[2][2][GSets.NoGridK + 1], level(2, 2));
}

// --- The wetting front --------------------------------------------------------------

TEST(WettingFront, HeadLossAndLift) {
  // Three cells of half height 0.1 m: D = 0.6 m; 1 m/s over 0.5 m with M 50.
  const double loss = frictionHeadLoss(0.5, 1.0, 0.6, 50);
  EXPECT_NEAR(loss, 0.5 / std::pow(50 * std::pow(0.6, 2.0 / 3), 2), 1e-9);
  EXPECT_NEAR(wettingFrontLift(1.0, 0.1, 0.5, 0.8, 10, 1, 0.5), 0.4 * 0.8, 1e-12) << "long step: the whole gap";
  EXPECT_NEAR(wettingFrontLift(1.0, 0.1, 0.5, -0.8, 0.1, 1, 0.5), 0.4 * 0.8 * 0.2, 1e-12) << "a fifth of the way";
  EXPECT_EQ(wettingFrontLift(1.0, 0.1, 0.95, 0.8, 10, 1, 0.5), 0) << "corner above the level less the loss";
}

// F 229 = 1: the inner column flowing east towards a dry column raises the
// corners of its east side by the gap to its level less the friction loss;
// the dry side across the flow and the outer columns stay.
TEST_F(LevelChange, WettingFrontRaisesTheDrySideAlongTheFlow) {
  build({box(4, 3, 3)}, {{4, 3}});
  FSets.WettingFrontOption = 1, TimeStep = 100, WSets.StricklerCoef = 50;
  for (int c = 1; c <= NoCells; ++c) U[c] = 1, V[c] = 0;
  for (int i = 0; i <= 6; ++i)
    for (int j = 0; j <= 5; ++j) GridZ[i][j][GSets.NoGridK] = GridZ[i][j][GSets.NoGridK + 1] = 0.1;
  GridZ[3][3][GSets.NoGridK] = 0.7;  // not below the column level less the loss
  advanceWettingFront();
  const double loss = frictionHeadLoss(0.5, 1.0, 0.6, 50);
  EXPECT_NEAR(level(3, 2), 0.6 - loss, 1e-9) << "east side of column (3, 3)";
  EXPECT_DOUBLE_EQ(level(3, 3), 0.7);
  EXPECT_EQ(GridZ[3][2][GSets.NoGridK + 1], level(3, 2));
  int moved = 0;
  for (int i = 0; i <= 6; ++i)
    for (int j = 0; j <= 5; ++j) moved += level(i, j) != 0.1 && !(i == 3 && j == 3);
  EXPECT_EQ(moved, 1) << "only the east side of the inner column next to the dry one";

  // Flow north: the dry column east is across the flow.
  for (int c = 1; c <= NoCells; ++c) U[c] = 0, V[c] = 1;
  GridZ[3][2][GSets.NoGridK] = 0.1;
  advanceWettingFront();
  EXPECT_DOUBLE_EQ(level(3, 2), 0.1);
  FSets.WettingFrontOption = 0, TimeStep = 0;
}

// F 229 = 2: a nearly dry flowing column between dry columns is lifted so
// that its deepest corner stands at the dry depth; with both directions
// passing the second lift reads the depths after the first, and a column
// with too little flow stays.
TEST_F(LevelChange, WettingFrontLiftsANearlyDryChannelColumn) {
  build({box(3, 3, 1)}, {{2, 3}, {4, 3}, {3, 2}, {3, 4}});
  FSets.WettingFrontOption = 2, DryDepth = 0.05;
  const int c = bottom(3, 3);
  U[c] = V[c] = 1;
  for (int i = 0; i <= 5; ++i)
    for (int j = 0; j <= 5; ++j) GridZ[i][j][GSets.NoGridK] = 0.01;
  GridZ[3][3][GSets.NoGridK] = 0.03;
  Bfroude[Cbed[c]] = 0.05;
  advanceWettingFront();
  EXPECT_DOUBLE_EQ(level(3, 3), 0.03) << "Froude number 0.1 or less";
  Bfroude[Cbed[c]] = 0.5;
  advanceWettingFront();
  EXPECT_NEAR(level(3, 3), 0.05 + 1e-5, 1e-12);
  EXPECT_NEAR(level(2, 2), 0.03 + 1e-5, 1e-12);
  EXPECT_EQ(GridZ[2][2][GSets.NoGridK + 1], level(2, 2));
  EXPECT_DOUBLE_EQ(level(4, 4), 0.01) << "corner of another column";
  FSets.WettingFrontOption = 0;
}

// --- The report of strange columns ----------------------------------------------------

TEST_F(LevelChange, StrangeColumnsAreReported) {
  build({box(2, 1, 1)});
  const int strange = bottom(2, 2), empty = bottom(3, 2);
  Cap[strange] = 0, Cf[strange] = 5;
  Cap[empty] = 0, Cf[empty] = 0;
  Bfroude[Cbed[strange]] = 1.25;
  reportStrangeSurfaceValues();
  const std::string text = log();
  const std::string expected = "Warning, strange values in surface algorithm, F 36 4, cell " + std::to_string(strange) +
                               "\nCap, Cae, Caw, Cas, Can, Cf, Csource = 0.000000 0.000000 0.000000 0.000000 "
                               "0.000000 5.000000 0.000000\nFroude no.: 1.250000\n";
  EXPECT_NE(text.find(expected), std::string::npos) << text;
  EXPECT_EQ(text.find("cell " + std::to_string(empty) + "\n"), std::string::npos);
}

// --- The Froude-weighted level change ---------------------------------------------------

TEST(SupercriticalHeldDepth, NormalDepthOnASteepBedElseCritical) {
  // Flat bed, q = 1 m2/s: the critical depth (1 / 3.1321)^(2/3), about 0.467 m.
  EXPECT_NEAR(supercriticalHeldDepth(1, 1.0, 0.05), 0.467, 0.001);
  // Slope 0.015, Strickler 60 (ks = (26/60)^6), q = 1.2 m2/s: the normal
  // depth (1.2 / (60 sqrt(0.015)))^0.6 = 0.337 m lies below the critical
  // 0.528 m; on a slope of 0.001 the normal depth 0.79 m lies above it.
  const double ks = std::pow(26.0 / 60, 6);
  EXPECT_NEAR(supercriticalHeldDepth(1.2, std::cos(0.015), ks), std::pow(1.2 / (60 * std::sqrt(0.015)), 0.6), 1e-9);
  EXPECT_NEAR(supercriticalHeldDepth(1.2, std::cos(0.015), ks), 0.337, 0.001);
  EXPECT_NEAR(supercriticalHeldDepth(1.2, std::cos(0.001), ks), 0.528, 0.001);
  EXPECT_NEAR(supercriticalHeldDepth(1.2, std::cos(0.015), 0), 0.528, 0.001) << "no roughness";
}

// Belanger's conjugate depths (q = 1.2 m2/s: 0.415 and 0.659 m are each
// other's), and the supercritical flow rising on a mild bed: the step of
// the gradually varied flow, and no further than the critical depth.
TEST(SupercriticalHeldDepth, JumpAndRisingFlow) {
  EXPECT_NEAR(conjugateDepth(0.4148, 1.2), 0.659, 0.001);
  EXPECT_NEAR(conjugateDepth(0.659, 1.2), 0.4148, 0.001);
  EXPECT_NEAR(conjugateDepth(0.5275, 1.2), 0.5275, 0.001) << "critical flow has no jump";
  const double ks = std::pow(26.0 / 60, 6), nz = std::cos(0.0019), y = 0.35, q = 1.2;
  const double friction = std::pow(q / (60 * std::pow(y, 5.0 / 3)), 2), froude2 = q * q / (9.81 * y * y * y);
  EXPECT_NEAR(supercriticalDepthDownstream(y, q, nz, ks, 2.5), y + 2.5 * (0.0019 - friction) / (1 - froude2), 1e-9);
  EXPECT_GT(supercriticalDepthDownstream(y, q, nz, ks, 2.5), y);
  EXPECT_NEAR(supercriticalDepthDownstream(y, q, nz, ks, 1000), 0.5275, 0.001) << "not past the critical depth";
  EXPECT_EQ(supercriticalDepthDownstream(0.6, q, nz, ks, 2.5), 0.6) << "subcritical";
}

// A supercritical column is held at the change to its held depth, tied to
// no neighbour, whatever the heads around it ask.
TEST_F(LevelChange, SupercriticalColumnHeldAtItsDepth) {
  build({box(3, 1, 2)});
  // 0.4 m deep at 4 m/s: Froude number 2.0; the held depth follows the
  // discharge the faces carry, 1.6 m2/s.
  flowAlongI(4);
  const int middle = bottom(3, 2);
  Pres[Ccellt[bottom(2, 2)]] = 9810 * 5;
  assembleSurfaceFroude();
  EXPECT_EQ(Caw[middle] + Cae[middle] + Cas[middle] + Can[middle], 0);
  for (int c = 0; c <= NoCells; ++c) Cf[c] = 0;
  solveSurfaceEquation(SurfaceSolveFivePoint);
  const double held = supercriticalHeldDepth(0.4 * 4, FvecZ[Csurfb[middle]], Croughness[middle]);
  EXPECT_NEAR(Cf[middle], held - 0.4, 1e-9);
  EXPECT_NEAR(held, std::pow(1.6 / 3.1320919527, 2.0 / 3), 1e-6) << "flat bed: the critical depth";
}

// A subcritical column flowing east is tied to its east neighbour alone; a
// column without coupled neighbours keeps change 0; a column without height
// takes no part.
TEST_F(LevelChange, SubcriticalColumnLooksDownstream) {
  build({box(3, 1, 2)});
  for (int c = 1; c <= NoCells; ++c) U[c] = 0.5, V[c] = 0, Pres[c] = 0;
  const int west = bottom(2, 2), middle = bottom(3, 2), east = bottom(4, 2);
  // The west and middle columns 0.02 m of head above the east one, 1 m away.
  Pres[Ccellt[west]] = Pres[Ccellt[middle]] = 9810 * 0.02;
  assembleSurfaceFroude();
  const double factor = 0.03 + 1 / (0.5 / std::sqrt(9.81 * 0.4));
  EXPECT_NEAR(Cae[middle], factor, 1e-12);
  EXPECT_EQ(Caw[middle], 0);
  EXPECT_EQ(Can[middle], 0);
  EXPECT_EQ(Cas[middle], 0);
  EXPECT_NEAR(Csource[middle], 0.02 * factor, 1e-12);
  EXPECT_NEAR(Cap[east], 1e-20, 1e-30) << "the outlet column has no neighbour downstream";
  EXPECT_EQ(Csource[east], 0);

  // Solved: the outlet keeps its level, the others rise by the pressure head.
  for (int c = 0; c <= NoCells; ++c) Cf[c] = 0;
  solveSurfaceEquation(SurfaceSolveFivePoint);
  EXPECT_EQ(Cf[east], 0);
  EXPECT_NEAR(Cf[middle], 0.02, 1e-12);
  EXPECT_NEAR(Cf[west], 0.02, 1e-12);

  // A column of cells without height has no depth or Froude number.
  for (int c = west; c > 0; c = Ccellt[c]) Ckdist[c] = 0;
  assembleSurfaceFroude();
  EXPECT_EQ(Cae[west], 0);
  EXPECT_EQ(Csource[west], 0);
  EXPECT_EQ(Cap[west], 1e-4);
}

// The whole method on a channel of 4 x 1 columns flowing east, its outlet
// the reference: each column rises by the pressure head above its
// downstream neighbour, relaxed, and the reference column moves to ZRef.
TEST_F(LevelChange, FroudeLevelsFromTheReference) {
  build({box(4, 1, 2)});
  for (int c = 1; c <= NoCells; ++c) U[c] = 0.5, V[c] = 0, Pres[c] = 0;
  for (int i = 2; i <= 5; ++i) Pres[Ccellt[bottom(i, 2)]] = 9810 * 0.01 * (5 - i);  // 0.01 m per column
  iPres = 5, jPres = 2, ZRef = 0.45;  // 0.05 m above the outlet column
  SurfaceRefCell2 = 0, GSets.SurfaceRefGroup1 = GSets.SurfaceRefGroup2 = 0;
  changeLevelsByFroude(SurfaceDriver::Default);
  EXPECT_NEAR(Cf[bottom(5, 2)], 0.05, 1e-12);
  for (int i = 2; i <= 5; ++i) EXPECT_NEAR(Cf[bottom(i, 2)], 0.05 + 0.01 * (5 - i), 1e-9) << "column " << i;
  // The outlet corners take the outlet column alone.
  EXPECT_NEAR(level(5, 1), 0.4 + 0.1 * 0.05, 1e-12);
  EXPECT_NEAR(level(3, 2), 0.4 + 0.1 * (0.07 + 0.06) / 2, 1e-9);
}

// Supercritical water leaving at the reference column takes no level from
// downstream: each column, the reference one too, keeps its held depth and
// counts as held by the method; a subcritical reach holds none.
TEST_F(LevelChange, SupercriticalOutletKeepsItsDepth) {
  build({box(3, 1, 2)});
  flowAlongI(4);
  iPres = 4, jPres = 2, ZRef = 0.45;  // 0.05 m above the outlet column
  SurfaceRefCell2 = 0, GSets.SurfaceRefGroup1 = GSets.SurfaceRefGroup2 = 0;
  changeLevelsByFroude(SurfaceDriver::Default);
  const int outlet = bottom(4, 2);
  const double held = supercriticalHeldDepth(0.4 * 4, FvecZ[Csurfb[outlet]], Croughness[outlet]);
  for (int i = 2; i <= 4; ++i) {
    EXPECT_NEAR(Cf[bottom(i, 2)], held - 0.4, 1e-9) << "column " << i;
    EXPECT_TRUE(columnHeldByMethod(i, 2)) << "column " << i;
  }
  for (int c = 1; c <= NoCells; ++c) U[c] = 0.5;
  changeLevelsByFroude(SurfaceDriver::Default);
  EXPECT_NEAR(Cf[outlet], 0.05, 1e-12) << "subcritical: held at the reference";
  EXPECT_FALSE(columnHeldByMethod(4, 2));
}

// The default driver's section holds the reference column alone; the
// modular driver also holds the second reference column.
TEST_F(LevelChange, SecondReferenceHeldByTheModularDriverOnly) {
  build({box(4, 1, 2)});
  for (int c = 1; c <= NoCells; ++c) U[c] = 0.5, V[c] = 0, Pres[c] = 0;
  iPres = 5, jPres = 2, ZRef = 0.45;
  SurfaceRefCell2 = 1, iPres2 = 2, jPres2 = 2, ZRef2 = 0.3;  // 0.1 m below the inlet column
  GSets.SurfaceRefGroup1 = GSets.SurfaceRefGroup2 = 0;
  changeLevelsByFroude(SurfaceDriver::Default);
  EXPECT_NEAR(Cf[bottom(2, 2)], 0.05, 1e-9) << "follows the outlet";
  changeLevelsByFroude(SurfaceDriver::Modular);
  EXPECT_NEAR(Cf[bottom(2, 2)], -0.1, 1e-12) << "held at the second reference";
  EXPECT_NEAR(Cf[bottom(5, 2)], 0.05, 1e-12);
  SurfaceRefCell2 = 0;
}


// --- The nine-point level changes ---------------------------------------------------------

// The default slope limit 0.1 lets a face 10 m long ask for 1 m at most;
// the depth floor holds where it applies, whatever the slope limit allows.
TEST(LimitedFaceChange, SlopeAndDepthLimits) {
  struct Case {
    double e, d, limit;
    bool floored;
    double floor, expected;
    const char* what;
  } cases[] = {
      {5, 10, 0.1, false, 0, 1, "10 m face: at most 1 m"},
      {-5, 10, 0.1, false, 0, -1, "10 m face: at least -1 m"},
      {0.4, 10, 0.1, false, 0, 0.4, "inside the limit"},
      {-0.8, 10, 0.1, true, -0.5, -0.5, "floored at minus the depth"},
      {-0.8, 10, 0.1, false, -0.5, -0.8, "not floored"},
      {0.3, 10, 0.1, true, -0.5, 0.3, "above the floor"},
  };
  for (const Case& k : cases)
    EXPECT_NEAR(limitedFaceChange(k.e, k.d, k.limit, k.floored, k.floor), k.expected, 1e-12) << k.what;
}

TEST(CriticalDiagonalCentre, FadesAwayFromCriticalFlow) {
  const double cap = 0.25, W = 2;
  struct Case {
    int mode;
    double Fr, expected;
  } cases[] = {
      {1, 1.0, cap + W},        {1, 0.89, cap},           {1, 1.11, cap}, {1, 0.95, cap + 0.5 * W},
      {1, 1.05, cap + 0.5 * W}, {3, 1.0, cap + W},        {3, 0.49, cap}, {3, 1.51, cap},
      {3, 0.75, cap + 0.5 * W}, {3, 1.25, cap + 0.5 * W}, {2, 1.0, 1},    {0, 1.0, cap},
  };
  for (const Case& k : cases)
    EXPECT_NEAR(criticalDiagonalCentre(k.mode, cap, W, k.Fr), k.expected, 1e-12) << "mode " << k.mode << " Fr " << k.Fr;
  EXPECT_EQ(criticalDiagonalCentre(2, 3, W, 1), 3) << "mode 2 only raises the centre to 1";
}

TEST(SupercriticalLimitDepth, ByMode) {
  struct Case {
    int mode;
    double Fr, expected;
  } cases[] = {
      {0, 2, 0},       {-1, 2, 0.5},    {-1, 1, 0},   {-2, 2, 0.55},
      {-3, 2, 1.0},    {-4, 0.95, 0.5}, {-4, 0.9, 0}, {-5, 2, 1.0},
      {-6, 0.6, 0.5},  {-6, 0.5, 0},    {-7, 1, 0},   {-7, 8, 0.5 * std::pow(8, 0.66666667)},
  };
  for (const Case& k : cases)
    EXPECT_NEAR(supercriticalLimitDepth(k.mode, 0.5, k.Fr), k.expected, 1e-12) << "mode " << k.mode << " Fr " << k.Fr;
}

// The head difference of each F 233 option, from pressures 1 m of water
// apart at the tops, and the change it asks for.
TEST(ColumnHeadDifference, ByOption) {
  FacePressures p;
  p.top0 = 9810, p.row0 = 3 * 9810, p.below0 = 2 * 9810, p.column0 = 2.5 * 9810;
  p.topK = 0, p.rowK = 1.5 * 9810, p.belowK = 0.5 * 9810, p.columnK = 1 * 9810;
  p.layered0 = p.layeredK = true;
  const double m = 9810 * 1.01937e-4;  // metres per metre of water
  struct Case {
    int option;
    double expected;
  } cases[] = {
      // Top less row cell: -2 m in the column, -1.5 m in the neighbour;
      // top less the cell below: -1 m and -0.5 m.
      {0, 1 * m},         {1, (1 + 0.5) * m}, {2, (1 - 0.5) * m},
      {3, (1 + 0.5) * m}, {4, (1 - 0.5) * m}, {5, 0.5 * (1 + 3 - 0 - 1.5) * m},
      {6, 1.5 * m},       {7, 1.5 * m},
  };
  for (const Case& k : cases) EXPECT_NEAR(columnHeadDifference(k.option, p), k.expected, 1e-12) << k.option;
  p.layeredK = false;
  EXPECT_NEAR(columnHeadDifference(3, p), m, 1e-12) << "a neighbour of one cell: the top cells alone";

  FaceLevels z;
  z.surface0 = 10.3, z.surfaceK = 10.1;
  EXPECT_NEAR(wantedLevelChange(0, 0.5, z), 0.3, 1e-12) << "the head less the level difference";
}

// F 233 = 7 asks only for what the head exceeds the span of the two tilted
// top surfaces by, and never for a change against the head's sign.
TEST(WantedLevelChange, HeadVariantSevenKeepsTheSign) {
  FaceLevels z;
  z.highest0 = 10.4, z.lowest0 = 10.2, z.highestK = 10.3, z.lowestK = 10.0;
  EXPECT_NEAR(wantedLevelChange(7, 0.6, z), 0.6 - 0.4, 1e-12);
  EXPECT_NEAR(wantedLevelChange(7, -0.6, z), -0.6 - (10.2 - 10.3), 1e-12);
  for (double head = -1; head <= 1; head += 0.05)
    for (double lift : {-0.5, -0.1, 0.0, 0.1, 0.5}) {
      FaceLevels t = z;
      t.highest0 += lift, t.lowest0 += lift;
      const double e = wantedLevelChange(7, head, t);
      EXPECT_GE(e * head, 0) << "head " << head << ", column raised by " << lift;
    }
}

// The nine-point equations on small grids of 1 m (or wider) columns.
class NinePointLevels : public LevelChange {
 protected:
  void buildNinePoint(BoxBlock block, int method, const std::vector<std::pair<int, int>>& dry = {}) {
    build({block}, dry);
    for (Vec1<double>* a : {&Caee, &Caww, &Cass, &Cann}) ASSERT_TRUE(a->allocate(FSets.MaxCeller + 2));
    test::useSurfaceMethod(method);
    columns = 0;
    for (int c = 1; c <= NoCells; ++c) columns += Ccellb[c] == 0;
    SurfaceRefCell2 = 0, GSets.SurfaceRefGroup1 = GSets.SurfaceRefGroup2 = 0;
    iPres = 0, jPres = 0;
  }

  // Every cell at velocity (u, v), hydrostatic pressure under the top at
  // 0.2 nK, the columns' depths and Froude numbers computed.
  void setFlow(double u, double v) {
    for (int c = 1; c <= NoCells; ++c) {
      U[c] = u, V[c] = v;
      Pres[c] = 9810 * (cellTopLevel(topCellOf(c)) - Czcenter[c]);
    }
    computeFroudeDepth(1, columns);
  }

  void setFroude(double Fr) {
    for (int b = 1; b <= columns; ++b) Bfroude[b] = Fr;
  }

  // Adds h metres of head to every cell of column (i, j).
  static void raiseHead(int i, int j, double h) {
    for (int c = bottom(i, j); c > 0; c = Ccellt[c]) Pres[c] += 9810 * h;
  }

  // Column (i, j) dry: no cell links to its cells any more.
  static void dryColumn(int i, int j) {
    std::vector<bool> dry(NoCells + 1, false);
    for (int c = bottom(i, j); c > 0; c = Ccellt[c]) dry[c] = true;
    for (int c = 1; c <= NoCells; ++c)
      for (Vec1<int>* link : {&Ccelle, &Ccellw, &Ccelln, &Ccells})
        if (dry[(*link)[c]]) (*link)[c] = 0;
    GridZ[i][j][0] = 0;
  }

  static void changeLevels(int method, SurfaceDriver driver) {
    if (method == 7)
      changeLevelsByPressureGradient(driver);
    else
      changeLevelsByNinePoint(driver);
  }

  static double neighbourSum(int s) {
    return Can[s] + Cann[s] + Caw[s] + Caww[s] + Cas[s] + Cass[s] + Cae[s] + Caee[s];
  }

  int columns = 0;
};

// Pressures and levels that match every neighbour ask for no change on any
// face, and the equation solves to change 0 everywhere; with the flow
// towards the east every subcritical column couples downstream, and across
// the flow by the across-flow weight alone, never upstream.
TEST_F(NinePointLevels, MatchingColumnsAskForNothing) {
  for (int method : {7, 8}) {
    buildNinePoint(box(3, 3, 2), method);
    setFlow(0.3, 0);
    iPres = 4, jPres = 3, ZRef = level(4, 3);
    changeLevels(method, SurfaceDriver::Default);
    const int middle = bottom(3, 3);
    EXPECT_GT(Cae[middle], 0) << method;
    EXPECT_GT(Caee[middle], 0) << method;
    EXPECT_EQ(Caw[middle], 0) << method;
    EXPECT_DOUBLE_EQ(Can[middle], acrossFlowWeight(0)) << method;
    for (int i = 2; i <= 4; ++i)
      for (int j = 2; j <= 4; ++j) {
        const int s = bottom(i, j);
        EXPECT_NEAR(Csource[s], 0, 1e-12) << method << " column " << i << " " << j;
        EXPECT_NEAR(Cf[s], 0, 1e-12) << method << " column " << i << " " << j;
      }
  }
}

// F 36 = 7, subcritical flow east on columns 10 m long: 5 m of head over the
// east neighbour asks for 1 m at most (the slope limit 0.1).
TEST_F(NinePointLevels, PressureGradientSlopeLimit) {
  BoxBlock b = box(3, 1, 2);
  b.dx = 10;
  buildNinePoint(b, 7);
  setFlow(0.3, 0);
  raiseHead(3, 2, 5);
  assembleSurfacePressureEq();
  const int middle = bottom(3, 2);
  EXPECT_GT(Cae[middle], 0);
  EXPECT_EQ(Caw[middle], 0) << "upstream in subcritical flow";
  EXPECT_NEAR(Csource[middle], 1.0 * Cae[middle], 1e-12);
  EXPECT_NEAR(Cap[middle], 1e-20 + Cae[middle], 1e-12);
}

// F 36 = 7 in supercritical flow east (Froude number 1.5 everywhere): the
// upstream neighbours 5 m of head above the column ask it to fall; with
// DepthLimitMode 1 no face whose flow points away asks for more than the
// column's depth (0.4 m), with 0 the slope limit alone holds, and with 2
// every face is floored.
TEST_F(NinePointLevels, DepthLimitOfFacesWhoseFlowPointsAway) {
  buildNinePoint(box(3, 3, 2), 7);
  setFlow(1, 0);
  setFroude(1.5);
  FSets.LevelCorrLimit = 10;
  for (int j = 2; j <= 4; ++j) raiseHead(2, j, 5);
  const int middle = bottom(3, 3);
  // The west face is 1 m long, the diagonal ones sqrt 2 m: unfloored each
  // asks for the whole -5 m, within 10 m per metre.
  struct Case {
    int mode;
    double perFace;
  } cases[] = {{1, -0.4}, {0, -5 * 1.01937e-4 * 9810}, {2, -0.4}};
  for (const Case& k : cases) {
    FSets.DepthLimitMode = k.mode;
    assembleSurfacePressureEq();
    const double weights = Caw[middle] + Cann[middle] + Caww[middle];
    EXPECT_GT(weights, 0) << "supercritical: the upstream faces couple";
    EXPECT_NEAR(neighbourSum(middle) - weights, 2 * acrossFlowWeight(0) + 2 * acrossFlowWeight(std::sqrt(0.5)), 1e-12)
        << "the other faces by the across-flow weight alone";
    EXPECT_NEAR(Csource[middle], k.perFace * weights, 1e-9) << "DepthLimitMode " << k.mode;
  }
  FSets.DepthLimitMode = 1, FSets.LevelCorrLimit = 0.1;
}

// CriticalDiagonalMode 1 at Froude number 1: every face factor is 0, the
// faces keep only the across-flow weight, and the centre takes the full
// diagonal weight W, half the sum of the |cosines| (flow east: 1 + sqrt 2
// for an inner column), beside the sum of its faces.
TEST_F(NinePointLevels, CriticalDiagonalWeightAtCriticalFlow) {
  buildNinePoint(box(3, 3, 2), 7);
  setFlow(1, 0);
  setFroude(1);
  FSets.CriticalDiagonalMode = 1;
  assembleSurfacePressureEq();
  const int middle = bottom(3, 3);
  const double across = 2 * acrossFlowWeight(0) + 4 * acrossFlowWeight(std::sqrt(0.5));
  EXPECT_NEAR(neighbourSum(middle), across, 1e-12);
  EXPECT_NEAR(Cap[middle], 1 + std::sqrt(2.0) + across, 1e-12);
  EXPECT_NEAR(Cap[bottom(2, 2)], 0.5 * (1 + 1 / std::sqrt(2.0)) + acrossFlowWeight(0) + acrossFlowWeight(std::sqrt(0.5)),
              1e-12)
      << "corner column: east, north-east, north";
  FSets.CriticalDiagonalMode = 0;
}

// Still water, some columns dry: no face has a direction, so every wet face
// takes the across-flow weight and the factor of the zero angle (0 by
// default, 1 with F 278 = 5), F 36 = 8 times the face's distance; the changes
// and levels stay finite.
TEST_F(NinePointLevels, StillPartlyDryColumnsStayFinite) {
  for (int variant : {0, 5}) {
    for (int method : {7, 8}) {
      buildNinePoint(box(3, 3, 2), method);
      FSets.FaceFactorVariant = variant;
      setFlow(0, 0);
      dryColumn(2, 2);
      dryColumn(4, 3);
      raiseHead(3, 4, 0.05);
      iPres = 2, jPres = 4, ZRef = level(2, 4);
      changeLevels(method, SurfaceDriver::Default);
      const int middle = bottom(3, 3);
      const bool coupled = method == 7 && variant == 5;
      // Three wet neighbours across a side (1 m) and three across a corner.
      const double across = acrossFlowWeight(0) * (method == 7 ? 6 : 3 + 3 * std::sqrt(2.0));
      EXPECT_NEAR(neighbourSum(middle), across + (coupled ? 6 : 0), 1e-12)
          << method << " " << variant << ": six wet neighbours";
      for (int c = 1; c <= NoCells; ++c) EXPECT_TRUE(std::isfinite(Cf[c])) << method << " cell " << c;
      for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) EXPECT_TRUE(std::isfinite(level(i, j))) << method << " corner " << i << " " << j;
    }
  }
  FSets.FaceFactorVariant = 0;
}

// F 36 = 8 weights a face by the factor times the distance: on columns 2 m
// by 1 m with the flow at 45 degrees, the east face counts twice the north
// face (F 36 = 4 weights it half).
TEST_F(NinePointLevels, NinePointWeightGrowsWithTheDistance) {
  BoxBlock b = box(3, 3, 2);
  b.dx = 2;
  buildNinePoint(b, 8);
  setFlow(0.3, 0.3);
  assembleSurfaceDeltaEq();
  const int middle = bottom(3, 3);
  EXPECT_GT(Can[middle], 0);
  EXPECT_NEAR(Cae[middle] / Can[middle], 2, 1e-9);
  test::useSurfaceMethod(4);
  assembleSurfaceFroude();
  EXPECT_NEAR(Cae[middle] / Can[middle], 0.5, 1e-9);
}

// F 36 = 8: a column at Froude number 1 couples to nothing and keeps change
// 0 whatever its neighbours do; a supercritical column whose upstream
// neighbour stands 5 m of head higher falls by its depth (0.4 m) at most.
TEST_F(NinePointLevels, NinePointCriticalAndFloor) {
  buildNinePoint(box(3, 1, 2), 8);
  setFlow(1, 0);
  const int middle = bottom(3, 2);
  Bfroude[Cbed[middle]] = 1;
  raiseHead(2, 2, 0.05);
  assembleSurfaceDeltaEq();
  EXPECT_EQ(neighbourSum(middle), 0);
  EXPECT_EQ(Csource[middle], 0);
  Cf[bottom(2, 2)] = Cf[bottom(4, 2)] = 0.3;
  solveSurfaceEquation(SurfaceSolveNinePoint);
  EXPECT_EQ(Cf[middle], 0);

  FSets.LevelCorrLimit = 10;
  setFroude(2);
  raiseHead(2, 2, 5);
  assembleSurfaceDeltaEq();
  EXPECT_GT(Caw[middle], 0);
  EXPECT_EQ(Cae[middle], 0) << "supercritical: downstream not coupled";
  EXPECT_NEAR(Csource[middle], -0.4 * Caw[middle], 1e-12);
  FSets.LevelCorrLimit = 0.1;
}

// Both methods whole on a channel of 4 x 1 columns flowing east, its outlet
// the reference 0.05 m above the outlet column: each column rises by the
// pressure head above its downstream neighbour (0.01 m per column), relaxed
// at the corners.
TEST_F(NinePointLevels, LevelsFromTheReference) {
  for (int method : {7, 8}) {
    buildNinePoint(box(4, 1, 2), method);
    setFlow(0.5, 0);
    for (int i = 2; i <= 5; ++i) raiseHead(i, 2, 0.01 * (5 - i));
    iPres = 5, jPres = 2, ZRef = 0.45;
    changeLevels(method, SurfaceDriver::Modular);
    for (int i = 2; i <= 5; ++i)
      EXPECT_NEAR(Cf[bottom(i, 2)], 0.05 + 0.01 * (5 - i) * (method == 7 ? 1.01937e-4 * 9810 : 1), 1e-9)
          << method << " column " << i;
    EXPECT_NEAR(level(5, 1), 0.4 + 0.1 * 0.05, 1e-12) << method;
    EXPECT_EQ(GridZ[5][2][GSets.NoGridK + 1], level(5, 2)) << method;
  }
}

// --- The conveyance level equation ----------------------------------------------------------

TEST(SideConveyance, SpeedAndDepthFloors) {
  const double M = 40, A = 0.4, L = 1;
  struct Case {
    double Q, h, expected;
    const char* what;
  } cases[] = {
      {0, 0.4, 1000 * M * M * A * std::pow(0.4, 1.33333) / L, "still: the speed floor 0.001 m/s"},
      {0, 0, 1000 * M * M * A * std::pow(1e-5, 1.33333) / L, "dry side: depth 1e-5"},
      {400, 0.4, M * M * A * std::pow(0.4, 1.33333) / (L * 1.0), "0.4 m3/s over 0.4 m2: 1 m/s"},
      {-400, 0.4, M * M * A * std::pow(0.4, 1.33333) / (L * 1.0), "either direction"},
  };
  for (const Case& k : cases) EXPECT_NEAR(sideConveyance(M, k.Q, A, k.h, L) / k.expected, 1, 1e-12) << k.what;
  EXPECT_EQ(sideConveyance(M, 0, 0, 0.4, L), 0) << "a side without area carries nothing";
}

TEST(MomentumTransfer, FromTheFasterSideWithTheFlow) {
  EXPECT_EQ(momentumTransfer(0.4, 0.5, 0.7, 0.7, 1), 0) << "equal speeds";
  EXPECT_NEAR(momentumTransfer(1, 1, 2, 1, 1), 1, 1e-12);
  EXPECT_NEAR(momentumTransfer(1, 1, -2, -1, 1), 1, 1e-12) << "turns with the flow";
  EXPECT_NEAR(momentumTransfer(2, 0.5, 1, 3, 2), -1, 1e-12);
}

// Two columns of two cells side by side in still water: the rows sit on the
// bottom cells (whatever F 64 walks up to), each column's row has the
// conveyance of the shared side over its own plan area, the upper cells
// take no part, and the equation solves to the held reference level.
TEST_F(LevelChange, ConveyanceRowsOnTheBottomCells) {
  build({box(2, 1, 2)});
  test::useSurfaceMethod(9), FSets.ColumnWalkUp = 1, WSets.StricklerCoef = 40;
  for (int s = 1; s <= NoSurface; ++s) Fflux[s] = 0;
  const int west = bottom(2, 2), east = bottom(3, 2);
  assembleSurfaceConveyance();
  const double K = 1000 * 40 * 40 * 0.4 * std::pow(0.4, 1.33333) / 1.0;
  EXPECT_NEAR(Caw[east] / K, 1, 1e-12);
  EXPECT_NEAR(Cae[west] / K, 1, 1e-12);
  EXPECT_EQ(Cae[east], 0);
  EXPECT_NEAR(Cap[west], K, 1e-6);
  EXPECT_EQ(Cap[Ccellt[west]], 0) << "no row on an upper cell";
  EXPECT_DOUBLE_EQ(Cf[west], 0.4) << "starts at the mean corner level";

  // The shared side dry: the columns still couple, with depth 1e-5.
  GridZ[2][1][GSets.NoGridK] = GridZ[2][1][1], GridZ[2][2][GSets.NoGridK] = GridZ[2][2][1];
  assembleSurfaceConveyance();
  EXPECT_NEAR(Caw[east] / (1000 * 40 * 40 * 0.4 * std::pow(1e-5, 1.33333)), 1, 1e-9);

  GridZ[2][1][GSets.NoGridK] = GridZ[2][2][GSets.NoGridK] = 0.4;
  iPres = 3, jPres = 2, ZRef = 0.5;
  changeLevelsByConveyance();
  EXPECT_NEAR(Cf[west], 0.5, 1e-9);
  EXPECT_NEAR(Cf[east], 0.5, 1e-12);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_NEAR(level(i, j), 0.5, 1e-9) << "corner " << i << " " << j;
}

// F 322 = 1 with no neighbour to exchange with: the previous level (the
// mean of the corners) is the solution.
TEST_F(LevelChange, ConveyanceStorageKeepsTheMeanCornerLevel) {
  build({box(1, 1, 2)});
  test::useSurfaceMethod(9), FSets.ConveyanceStorageFlag = 1, TimeStep = 10;
  GridZ[1][1][GSets.NoGridK] = 0.3, GridZ[2][1][GSets.NoGridK] = 0.5, GridZ[1][2][GSets.NoGridK] = 0.6, GridZ[2][2][GSets.NoGridK] = 0.4;
  iPres = jPres = 0;
  changeLevelsByConveyance();
  EXPECT_NEAR(Cf[bottom(2, 2)], 0.45, 1e-12);
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_NEAR(level(i, j), 0.45, 1e-12);
  FSets.ConveyanceStorageFlag = 0, TimeStep = 0;
}

// F 322 second value: equal normal speeds on both sides of a face add
// nothing; a faster column pushes water to its neighbour.
TEST_F(LevelChange, ConveyanceMomentumTerm) {
  build({box(2, 1, 2)});
  test::useSurfaceMethod(9);
  const int west = bottom(2, 2), east = bottom(3, 2);
  for (int c = 1; c <= NoCells; ++c) U[c] = 0.5, V[c] = 0;
  for (int c = 1; c <= NoCells; ++c) Csource[c] = 0;
  addSurfaceMomentumTerm();
  EXPECT_EQ(Csource[west], 0);
  EXPECT_EQ(Csource[east], 0);
  for (int c = east; c > 0; c = Ccellt[c]) U[c] = 1.5;
  addSurfaceMomentumTerm();
  // A = 0.4 m2, h = 0.4 m, speeds 1.5 against 0.5 over 1 m.
  const double T = 0.4 * 0.4 * (1.5 - 0.5) / 1.0;
  EXPECT_NEAR(Csource[east], -T, 1e-12);
  EXPECT_NEAR(Csource[west], T, 1e-12);
}

// --- The column volume balance ----------------------------------------------------------------

TEST(SideBalance, InflowCouplesOutflowAddsToTheDiagonal) {
  struct Case {
    double q;
    int into;
    double neighbour, diagonal;
  } cases[] = {{2, 1, 2, 0}, {-2, 1, 0, 2}, {2, -1, 0, 2}, {-2, -1, 2, 0}, {0, 1, 0, 0}};
  for (const Case& k : cases) {
    const SideBalance b = sideBalance(k.q, k.into);
    EXPECT_EQ(b.neighbour, k.neighbour) << k.q << " " << k.into;
    EXPECT_EQ(b.diagonal, k.diagonal) << k.q << " " << k.into;
  }
}

// A point's change is its columns' water over their area; a column without
// plan area holds no water and neither weighs nor moves the point, also
// where it is the only one (the point keeps its level).
TEST(ColumnWater, ChangeOfTheColumnsWithArea) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> columns;  // area, change
    double change;
  } cases[] = {
      {"columns of unequal areas", {{2, 0.1}, {3, -0.1}}, -0.02},
      {"a column without area beside them", {{2, 0.1}, {0, 5}, {3, -0.1}}, -0.02},
      {"columns without area alone", {{0, 5}, {0, -1}}, 0},
      {"no column", {}, 0},
  };
  for (const Case& k : cases) {
    ColumnWater water;
    for (const auto& [area, change] : k.columns) addColumnWater(water, area, change);
    EXPECT_DOUBLE_EQ(pointChange(water), k.change) << k.what;
  }
}

// Changes shaped by the flow are shifted together until their volume is the
// columns' volume: the shape (the differences between the points) stays,
// points without column area keep their change, and changes that already
// keep the water stay as they are.
TEST(WaterKeepingChanges, ShiftByAreaKeepsTheVolumeAndTheShape) {
  struct Case {
    const char* what;
    std::vector<ColumnWater> water;  // area, volume
    std::vector<double> shaped, change;
  } cases[] = {
      {"the area-weighted changes already keep it", {{4, 0.8}, {2, -0.2}}, {0.2, -0.1}, {0.2, -0.1}},
      // 4 m2 take 0.3 m of 2 m2's 0.6 m3 and 2 m2 none: 1.2 m3 given, 0.6 m3 due.
      {"weights that favour the rising columns", {{4, 0.6}, {2, 0}}, {0.3, 0}, {0.2, -0.1}},
      {"a point without column area keeps its change", {{0, 0}, {3, 0.3}}, {0.5, 0}, {0.5, 0.1}},
      {"no point with column area", {{0, 0}, {0, 0}}, {0.5, -0.5}, {0.5, -0.5}},
      {"no point", {}, {}, {}},
  };
  for (const Case& k : cases) {
    const std::vector<double> change = waterKeepingChanges(k.water, k.shaped);
    ASSERT_EQ(change.size(), k.change.size()) << k.what;
    double moved = 0, stored = 0;
    for (std::size_t n = 0; n < change.size(); ++n) {
      EXPECT_NEAR(change[n], k.change[n], 1e-15) << k.what << ", point " << n;
      moved += change[n] * k.water[n].area, stored += k.water[n].volume;
    }
    EXPECT_NEAR(moved, stored, 1e-12) << k.what;
  }
}

// Points split over two processes that both hold a shared point: each
// counts the points it owns, the shared one once, and the summed shortfall
// shifts both halves as one process's points are shifted. Each half shifted
// by its own shortfall leaves the shared point at two levels.
TEST(WaterKeepingChanges, SplitPointsShiftByTheSummedShortfall) {
  const std::vector<ColumnWater> water = {{4, 0.6}, {3, 0.9}, {2, 0}, {0, 0}, {5, -0.5}};
  const std::vector<double> shaped = {0.3, 0.1, -0.2, 0.4, 0.05};
  const std::vector<double> whole = waterKeepingChanges(water, shaped);
  // The first process holds points 0-2, the second 2-4; point 2 is the first's.
  const auto part = [&](std::size_t from, std::size_t to, std::vector<double>& shapedPart) {
    shapedPart.assign(shaped.begin() + from, shaped.begin() + to + 1);
    return std::vector<ColumnWater>(water.begin() + from, water.begin() + to + 1);
  };
  std::vector<double> shaped1, shaped2;
  const std::vector<ColumnWater> water1 = part(0, 2, shaped1), water2 = part(2, 4, shaped2);
  const WaterShortfall own1 = changeShortfall(water1, shaped1, {true, true, true});
  const WaterShortfall own2 = changeShortfall(water2, shaped2, {false, true, true});
  const WaterShortfall chain{own1.area + own2.area, own1.volume + own2.volume};
  const std::vector<double> change1 = shiftedChanges(water1, shaped1, chain);
  const std::vector<double> change2 = shiftedChanges(water2, shaped2, chain);
  for (std::size_t n = 0; n < 3; ++n) EXPECT_NEAR(change1[n], whole[n], 1e-15) << "point " << n;
  for (std::size_t n = 0; n < 3; ++n) EXPECT_NEAR(change2[n], whole[n + 2], 1e-15) << "point " << n + 2;
  // Each half's own shortfall: the shared point parts.
  EXPECT_GT(std::abs(shiftedChanges(water1, shaped1, own1)[2] - shiftedChanges(water2, shaped2, own2)[0]), 0.01);
}

// The grid points at one place take one change, the area-weighted change
// of all their columns; the changes times the points' column areas add up
// to the volume the columns store (a column's volume is its area times the
// mean depth of its corners), whatever the areas.
TEST(PlacedCornerChanges, OnePlaceOneChangeThatKeepsTheVolume) {
  struct Case {
    const char* what;
    std::vector<PlacedCorner> corners;
    std::vector<double> change;
  } cases[] = {
      {"a point alone: its columns' area-weighted change", {{0, 0, 4, 0.8}}, {0.2}},
      // A coarse point of 2 columns of 3 m2 rising 0.1 m beside a fine
      // point of columns of 1 m2 rising 0.5 m: the plain means (0.1, 0.5)
      // lost water, the one change keeps it.
      {"coarse and fine points at one place", {{21, 3, 6, 0.6}, {21, 3, 2, 1.0}}, {0.2, 0.2}},
      {"points at other places stay apart", {{21, 3, 6, 0.6}, {24, 3, 2, 1.0}}, {0.1, 0.5}},
      {"a place without column area keeps its level", {{5, 5, 0, 0}, {6, 5, 0, 0}}, {0, 0}},
      {"a point without a finite place stands alone",
       {{std::nan(""), 0, 2, 1.0}, {std::nan(""), 0, 2, 0}},
       {0.5, 0}},
  };
  for (const Case& k : cases) {
    const std::vector<double> change = placedCornerChanges(k.corners);
    ASSERT_EQ(change.size(), k.change.size()) << k.what;
    double moved = 0, stored = 0;
    for (std::size_t n = 0; n < change.size(); ++n) {
      EXPECT_DOUBLE_EQ(change[n], k.change[n]) << k.what << ", point " << n;
      moved += change[n] * k.corners[n].water.area, stored += k.corners[n].water.volume;
    }
    EXPECT_NEAR(moved, stored, 1e-12) << k.what;
  }
}

// Three columns of two cells in a row: in a transient run each column
// stores what it gains over the time since the previous update, nothing
// passed on to its neighbours; a column without inflow or outflow keeps
// change 0; the corners beside one column take its change in full, those
// between two the mean.
class ColumnBalance : public LevelChange {
 protected:
  void SetUp() override {
    build({box(3, 1, 2)});
    test::useSurfaceMethod(5), TimeStep = 10;
    Equation = 4;
    KSets.SolverSweeps[4] = 200;
    for (int s = 1; s <= NoSurface; ++s) Fflux[s] = 0;
  }
  void TearDown() override { TimeStep = 0, SurfaceUpdateTime = SurfaceUpdateTimeOld = 0; }
};

TEST_F(ColumnBalance, StillColumnsKeepTheirLevels) {
  assembleSurfaceContinuity();
  for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(Cf[c], 0) << c;
  for (int i = 1; i <= 4; ++i) EXPECT_DOUBLE_EQ(level(i, 1), 0.4);
}

// Each column stores the water it gained over every time step since the
// previous update: the steps that ended without an update from their stores
// (3 kg/s out of the middle column in the step before here), the updating
// step's from its last iteration (2 kg/s), each over its own step of 10 s;
// the stores are emptied.
TEST_F(ColumnBalance, TransientColumnsStoreWhatTheyGain) {
  const int west = bottom(2, 2), middle = bottom(3, 2), east = bottom(4, 2), top = Ccellt[middle];
  const double area = std::fabs(Fareaz[Csurfb[middle]]);
  struct Case {
    double before;  // kg/s out of the middle column in the step before the update, 0: no such step
    double water;   // kg into each neighbour since the previous update
  } cases[] = {{0, 10}, {3, 25}};
  for (const Case& k : cases) {
    SetUp();
    forgetSurfaceStorageStart();
    KSets.SurfaceUpdateFlag = kSurfaceUpdated;
    // 1 kg/s out through each of the east and west sides of the top cell,
    // into the neighbours.
    if (k.before > 0) {
      Time = 10, SurfaceUpdateTime = 0;
      Fflux[Csurfe[top]] = 0.5 * k.before, Fflux[Csurfw[top]] = -0.5 * k.before;
      storeColumnGainsOfStep();
    }
    Time = SurfaceUpdateTime = 20;
    Fflux[Csurfe[top]] = 1, Fflux[Csurfw[top]] = -1;
    assembleSurfaceContinuity();
    const double change = 0.001 * k.water / area;
    EXPECT_NEAR(Cf[middle], -2 * change, 1e-15) << k.water;
    EXPECT_NEAR(Cf[west], change, 1e-15) << k.water;
    EXPECT_NEAR(Cf[east], change, 1e-15) << k.water;
    EXPECT_EQ(Caw[middle] + Cae[middle] + Cae[west] + Caw[east], 0) << "no column passes its gain on";
    EXPECT_NEAR((Cf[west] + Cf[middle] + Cf[east]) * area, 0, 1e-15) << "the water is kept";
    EXPECT_EQ(storedColumnGain(middle), 0) << "the store is emptied";
    // The corners of the west column's open west side take its change in
    // full; the corners between two columns their mean.
    EXPECT_NEAR(level(1, 1), 0.4 + Cf[west], 1e-12);
    EXPECT_NEAR(level(2, 1), 0.4 + 0.5 * (Cf[west] + Cf[middle]), 1e-12);
    EXPECT_EQ(GridZ[2][1][GSets.NoGridK + 1], level(2, 1));
  }
  Time = 0;
}

// Water that enters the middle column's top cell from the west and leaves
// through the east side of its bottom cell is no gain of that column: the
// balance counts what the whole column gains, not its top cell alone (a
// column whose flow turns downwards would otherwise rise without end).
TEST_F(ColumnBalance, WaterPassingDownAColumnIsNoGainOfIt) {
  const int west = bottom(2, 2), middle = bottom(3, 2), east = bottom(4, 2), top = Ccellt[middle];
  Fflux[Csurfw[top]] = 1;      // into the top cell from the west column
  Fflux[Csurfb[top]] = -1;     // down into the bottom cell
  Fflux[Csurfe[middle]] = 1;   // out to the east column
  assembleSurfaceContinuity();
  EXPECT_NEAR(Csource[middle], 0, 1e-15);
  EXPECT_NEAR(Csource[west], -0.001, 1e-15);
  EXPECT_NEAR(Csource[east], 0.001, 1e-15);
}

// A steady run: the column without outflow (the east one, which only takes
// water in) is held at change 0 and logged once; the others balance their
// outflows.
TEST_F(ColumnBalance, SteadyColumnWithoutOutflowIsHeld) {
  TimeStep = 0;
  const int west = bottom(2, 2), middle = bottom(3, 2), east = bottom(4, 2);
  for (int c : {west, middle})
    for (int m = c; m > 0; m = Ccellt[m]) Fflux[Csurfe[m]] = 2;
  assembleSurfaceContinuity();
  EXPECT_EQ(Cf[east], 0);
  EXPECT_EQ(Cap[east], 1e20);
  for (int c : {west, middle}) EXPECT_TRUE(std::isfinite(Cf[c]));
  const std::string text = log();
  EXPECT_NE(text.find("has no outflow in a steady run"), std::string::npos) << text;
  assembleSurfaceContinuity();
  EXPECT_EQ(log().find("has no outflow in a steady run"), log().rfind("has no outflow in a steady run"))
      << "logged once";
}

}  // namespace
}  // namespace quelm::test

namespace quelm {
namespace {

// The departure of a surface from its pressures: the column furthest from
// the median gap, signed; a uniform offset (the free constant of the
// pressure) is no departure, and gaps that are not numbers count for none.
TEST(SurfaceDeparture, ColumnFurthestFromTheMedianGap) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const SurfaceDeparture tilted = largestDeparture({{-1.40, 1, 1}, {-1.41, 1, 2}, {-1.42, 1, 3}, {-1.44, 1, 4}});
  EXPECT_NEAR(tilted.departure, -0.03, 1e-12);
  EXPECT_EQ(tilted.j, 4);
  const SurfaceDeparture level = largestDeparture({{-1.2, 2, 1}, {-1.2, 2, 2}, {nan, 2, 3}});
  EXPECT_EQ(level.departure, 0);
  EXPECT_EQ(largestDeparture({}).departure, 0);
  EXPECT_EQ(largestDeparture({{nan, 3, 3}}).i, 0);
}

// A sawtooth is levels alternately above and below their neighbours' mean
// four times in a row; a falling surface, a single step (a jump), a single
// bump (a pier's swell) or a single spike is none.
TEST(SurfaceSawtooth, AlternatingLevelsAlongALine) {
  struct Case {
    const char* name;
    std::vector<double> levels;
    double height;
    int at;
  } cases[] = {
      {"bend towards its outlet", {0.995, 0.989, 1.018, 0.972, 1.027, 0.958}, 0.0175, 2},
      {"spike", {1.0, 1.0, 1.0, 1.03, 1.0, 1.0, 1.0}, 0, -1},
      {"smooth fall", {1.0, 0.99, 0.979, 0.967, 0.954, 0.94}, 0, -1},
      {"hydraulic jump", {0.5, 0.5, 0.52, 0.98, 1.0, 1.0}, 0, -1},
      {"swell at a pier", {1.0, 1.0, 1.01, 1.03, 1.01, 1.0, 1.0}, 0, -1},
      {"too short", {1.0, 1.02, 0.98, 1.02, 0.98}, 0, -1},
      {"ripple on a fall", {1.0, 0.992, 0.985, 0.973, 0.968, 0.956, 0.951}, 0.0025, 3},
  };
  for (const Case& k : cases) {
    int at = -2;
    EXPECT_NEAR(lineSawtooth(k.levels, &at), k.height, 1e-12) << k.name;
    EXPECT_EQ(at, k.at) << k.name;
  }
}

// Columns the method holds by a rule of its own (supercritical columns at
// the depth from upstream) are measured apart: a reach whose held columns'
// pressures fall faster than their surface does not hold the run, and the
// free columns agree among themselves; the held ones report their own
// spread and count.
TEST(SurfaceDeparture, HeldColumnsMeasuredApart) {
  const std::vector<ColumnHeadGap> reach = {{0.29, 1, 1, true},   {0.10, 20, 1, true}, {-0.05, 39, 1, true},
                                            {-0.30, 40, 1, false}, {-0.301, 40, 2, false}};
  const SurfaceDeparture free = largestDeparture(reach);
  EXPECT_NEAR(std::fabs(free.departure), 0.001, 1e-12);
  EXPECT_EQ(free.i, 40);
  const HeldDeparture held = largestHeldDeparture(reach);
  EXPECT_EQ(held.columns, 3);
  EXPECT_EQ(held.allColumns, 5);
  EXPECT_NEAR(held.departure.departure, 0.19, 1e-12);
  EXPECT_EQ(held.departure.i, 1);
  // Every column held: nothing left to disagree.
  const std::vector<ColumnHeadGap> allHeld = {{0.29, 1, 1, true}, {-0.05, 39, 1, true}};
  EXPECT_EQ(largestDeparture(allHeld).departure, 0);
  EXPECT_EQ(largestHeldDeparture({{-0.3, 40, 1, false}}).columns, 0);
}

}  // namespace
}  // namespace quelm
