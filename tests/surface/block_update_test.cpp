// The per-block surface update (F 36 = 1, 11..17) on boxes of columns of
// three 0.5 m cells, bed at 10 m, water at 11.5 m, 2 m by 1 m: the level
// change of a column spread over its corners, the levels at the discharge
// groups and the limiters.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "grid/column_walk.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "model/surface_arrays.h"
#include "support/box_grid.h"
#include "support/extra_blocks.h"
#include "support/run_case.h"
#include "support/method_choice.h"
#include "surface/block_update.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::CaseDir;
using test::InDir;

double& L(int i, int j) { return GridZ[i][j][GSets.NoGridK]; }
double& P(int i, int j) { return GridZ[i][j][GSets.NoGridK + 1]; }

// --- Pure rules ------------------------------------------------------------------

TEST(BlockUpdateRules, CornerStepWithinATenthOfTheDepthAndAboveTheLeastDepth) {
  struct Case {
    double h, depth, step;
  } cases[] = {
      {0.05, 1, 0.05},       // small steps stand
      {0.5, 1, 0.1},         // a tenth of the depth up
      {-0.5, 1, -0.1},       // and down
      {-0.1, 0.021, -0.001}, // would end 0.0189 deep: ends at exactly 0.02
      {0.001, 0.01, 0.01},   // a shallow corner lifted to 0.02
      {-0.3, 0, 0.02},       // a dry corner ends 0.02 deep
      {0.1, -0.05, 0.07},    // and so does one below its bed
  };
  for (const Case& k : cases) {
    EXPECT_NEAR(limitedCornerStep(k.h, k.depth, 0.02), k.step, 1e-15) << k.h << " at depth " << k.depth;
  }
}

// Flow along +x on a box column: the diagonals D->A and C->B both point
// downstream, so the change goes to the east corners A and B, or with a
// falling level in subcritical flow to the west corners C and D.
TEST(BlockUpdateRules, WeightsTowardsTheFlowOrAgainstItWhenASubcriticalLevelFalls) {
  struct Case {
    double froude, change, even;
    CornerWeights w;
  } cases[] = {
      {0.5, 0.1, 0, {0.5, 0.5, 0, 0}},      // rising: downstream
      {0.5, -0.1, 0, {0, 0, 0.5, 0.5}},     // falling, subcritical: upstream
      {1.5, -0.1, 0, {0.5, 0.5, 0, 0}},     // falling, supercritical: downstream
      {0.5, 0.1, 1, {0.375, 0.375, 0.125, 0.125}},  // an even share added, then scaled
  };
  for (const Case& k : cases) {
    const CornerWeights w = flowDirectionWeights(2, 2, k.froude, k.change, k.even);
    EXPECT_NEAR(w.a, k.w.a, 1e-12);
    EXPECT_NEAR(w.b, k.w.b, 1e-12);
    EXPECT_NEAR(w.c, k.w.c, 1e-12);
    EXPECT_NEAR(w.d, k.w.d, 1e-12);
  }
}

// Below the Froude number of a current the weights lean on the flow only
// in proportion to it and spread the rest evenly; they still sum to 1.
TEST(BlockUpdateRules, StillWaterSpreadsTheChangeEvenly) {
  const CornerWeights downstream{0.5, 0.5, 0, 0};
  struct Case {
    double froude;
    CornerWeights w;
  } cases[] = {
      {0, {0.25, 0.25, 0.25, 0.25}},
      {1e-9, {0.25, 0.25, 0.25, 0.25}},
      {0.5 * kCurrentFroude, {0.375, 0.375, 0.125, 0.125}},
      {kCurrentFroude, {0.5, 0.5, 0, 0}},
      {0.5, {0.5, 0.5, 0, 0}},
  };
  for (const Case& k : cases) {
    const CornerWeights w = currentWeights(downstream, k.froude);
    EXPECT_NEAR(w.a, k.w.a, 1e-8) << k.froude;
    EXPECT_NEAR(w.b, k.w.b, 1e-8) << k.froude;
    EXPECT_NEAR(w.c, k.w.c, 1e-8) << k.froude;
    EXPECT_NEAR(w.d, k.w.d, 1e-8) << k.froude;
    EXPECT_NEAR(w.a + w.b + w.c + w.d, 1, 1e-15) << k.froude;
  }
}

TEST(BlockUpdateRules, LevelChangeByMethod) {
  TopCellFlow f;
  f.netOutflow = -200;  // 0.2 m3/s into the top cell
  f.columnInflow = 300;
  f.surfaceFlux = 0.1;
  f.area = 4, f.areaZ = 2;
  f.nx = 0.6, f.ny = 0, f.nz = 0.8;
  f.u = 1, f.v = 2, f.w = 0.1;
  f.pressure = 9810 * 0.75, f.halfHeight = 0.25;
  const double dt = 2, r = 0.1, b = 0.25;
  struct Case {
    int method;
    double change;
  } cases[] = {
      {1, 0.1 * 0.5},
      {11, 0.1 * 0.2 / 4 * 2},
      {12, 2 * 0.3 / 4},
      {13, (0.1 + 0.6) * 0.2},
      {14, 0.1 / 2 * 2},
      {15, 0.5 * (0.2 * 2 / 2 + 0.1 * 2 / 2)},
      {16, 0.2 * 2 / 2},
      {17, 0.8 * (0.25 * 0.2 * 2 / 4 + 0.75 * 0.1 * 2 / 4)},
      {18, 0},
      {19, 0},
      {0, 0},
  };
  for (const Case& k : cases)
    EXPECT_NEAR(blockLevelChange(surfaceMethodOf(k.method).method, f, dt, r, b), k.change, 1e-12) << k.method;
  // The head the outlet's top cell carries above its depth is the
  // pressure's constant: a column standing with the outlet's head is still,
  // and only the head beyond it moves a level.
  f.headAtOutlet = 0.5;
  EXPECT_NEAR(blockLevelChange(SurfaceMethod::BlockTopPressure, f, dt, r, b), 0, 1e-12);
  f.headAtOutlet = 0.2;
  EXPECT_NEAR(blockLevelChange(SurfaceMethod::BlockTopPressure, f, dt, r, b), 0.1 * 0.3, 1e-12);
  EXPECT_NEAR(blockLevelChange(SurfaceMethod::BlockOutflow, f, dt, r, b), 0.2 * 2 / 2, 1e-12);
}

// A long wave's vertical flux grows linearly from 0 at the bed to the
// surface's rise: extrapolated from the faces below the top cell it is the
// rise itself, in even and uneven layers alike.
TEST(BlockUpdateRules, SurfaceRiseFromTheLayersBelow) {
  struct Case {
    double nearer, farther, halfTop, halfBelow, rise;
  } cases[] = {
      {0.5, 0.0, 0.25, 0.25, 1.0},        // 2 even layers: bed and middle face
      {2.0 / 3, 1.0 / 3, 1.0 / 6, 1.0 / 6, 1.0},  // 3 even layers
      {0.8, 0.5, 0.1, 0.15, 1.0},         // faces at 0.5 and 0.8 of the depth
      {0.3, 0.3, 0.2, 0.2, 0.3},          // a uniform flux stays as it is
      {0.4, 0.1, 0.2, 0.0, 0.4},          // no height below: the nearer face's
  };
  for (const Case& k : cases)
    EXPECT_NEAR(surfaceRise(k.nearer, k.farther, k.halfTop, k.halfBelow), k.rise, 1e-12) << k.nearer << " " << k.farther;
}

TEST(BlockUpdateRules, InflowAndOutflowCornersAndTheLimiterClamps) {
  const double inner[] = {11.0, 11.1, 11.2, 11.3};
  // No friction: the outflow corner copies its nearest inner level, the
  // inflow corner the weighted mean.
  EXPECT_DOUBLE_EQ(groupCornerLevel(false, inner, 4, 0), 11.0);
  EXPECT_DOUBLE_EQ(groupCornerLevel(true, inner, 4, 0), 0.5 * 11 + 0.3 * 11.1 + 0.15 * 11.2 + 0.05 * 11.3);
  EXPECT_DOUBLE_EQ(groupCornerLevel(false, inner, 4, 0.01), 10.99);
  EXPECT_NEAR(groupCornerLevel(true, inner, 4, -0.01),
              0.5 * 11.01 + 0.3 * 11.12 + 0.15 * 11.23 + 0.05 * 11.34, 1e-12);
  // Two inner points in a narrow block share the weight between them.
  EXPECT_NEAR(groupCornerLevel(true, inner, 2, 0), (0.5 * 11 + 0.3 * 11.1) / 0.8, 1e-12);

  // Limiter 4 on neighbours at 11 and 12, 10 m apart: 0.1 m above the
  // higher, 0.3 m below the lower; limiter 3 within 1 m of the mean.
  struct Case {
    int option;
    double z, expected;
  } cases[] = {{4, 12.5, 12.1}, {4, 10.5, 10.7}, {4, 11.5, 11.5}, {3, 13, 12.5}, {3, 10, 10.5}, {3, 11.9, 11.9}};
  for (const Case& k : cases) EXPECT_NEAR(neighbourClampedLevel(k.option, k.z, 11, 12, 10), k.expected, 1e-12);

  // Limiter 2 lowers only where the level falls more than the friction in
  // subcritical flow at both ends.
  EXPECT_DOUBLE_EQ(frictionDropExcess(0.3, 0.1, 0.5, 0.5), 0.2);
  EXPECT_EQ(frictionDropExcess(0.05, 0.1, 0.5, 0.5), 0);
  EXPECT_EQ(frictionDropExcess(0.3, 0.1, 1.2, 0.5), 0);
  EXPECT_EQ(frictionDropExcess(-0.3, -0.4, 0.5, 0.5), 0);
}

// --- On a box grid -------------------------------------------------------------------

class BlockUpdateTest : public ::testing::Test {
 protected:
  // A block of nI x nJ columns: columns iFirst..iFirst + nI - 1 by 2..1 + nJ,
  // the pressure of every top cell hydrostatic (no change by F 36 = 1), no
  // velocity, no groups.
  void build(int nI, int nJ, int gridI = 12, int iFirst = 2) {
    test::BoxBlock b = test::restartBox();
    b.nI = nI, b.nJ = nJ, b.iFirst = iFirst;
    ASSERT_TRUE(test::buildRestartBox(gridI, 12, b));
    for (DischargeGroup& g : DischargeGroups) g.surfaceCount = 0;
    for (int c = 1; c <= NoCells; ++c) {
      U[c] = V[c] = W[c] = 0;
      Pres[c] = 9810 * Ckdist[c];
    }
    test::useSurfaceMethod(1);
    FSets.SurfaceRelaxation = 0.1;
    FSets.SurfaceDirectionalWeights = 0;
    FSets.SurfaceFroudeWeighting = 0;
    FSets.SurfaceLimiterOption = 0;
    FSets.SlideSurfaceOption = 0;
    NoTimeiSteps = 0;
    FSets.FlagTSC = 1;  // no regeneration unless a case asks
    FSets.SurfaceRegridFlag = 0;
    RemetricFlag = 0;
    keepLevels();
  }
  void TearDown() override {
    for (DischargeGroup& g : DischargeGroups) g.surfaceCount = 0;
    NoTimeiSteps = 0;
    FSets.FlagTSC = 0;
  }
  void keepLevels() {
    before_.assign(GridZ.size0() * GridZ.size1(), 0);
    for (std::size_t i = 0; i < GridZ.size0(); ++i)
      for (std::size_t j = 0; j < GridZ.size1(); ++j) before_[i * GridZ.size1() + j] = L(i, j);
  }
  double moved(int i, int j) const { return L(i, j) - before_[i * GridZ.size1() + j]; }
  // The top cell of column (i, j) with a pressure head `rise` m above its
  // hydrostatic value: by F 36 = 1 its level change is 0.1 x rise.
  void raisePressure(int i, int j, double rise) { Pres[columnTopCell(i, j)] += 9810 * rise; }
  // The faces of side `side` of the cells of column line i (or row j)
  // form group g.
  void group(int g, int kind, std::vector<int> faces) {
    DischargeGroup& d = DischargeGroups[g];
    ASSERT_TRUE(d.surfaceList.allocated() || d.surfaceList.allocate(64));
    d.groupKind = kind;
    d.surfaceCount = 0;
    for (int s : faces) d.surfaceList[d.surfaceCount++] = s;
  }
  std::vector<int> sideFaces(const Vec1<int>& side, int i1, int i2, int j1, int j2, bool allCells) {
    std::vector<int> faces;
    for (int i = i1; i <= i2; ++i)
      for (int j = j1; j <= j2; ++j)
        forEachColumnCell(i, j, [&](int c) {
          if (allCells || Ccellt[c] == 0) faces.push_back(side[c]);
        });
    return faces;
  }
  void series(std::vector<std::array<double, 3>> rows) {
    for (Vec1<double>* a : {&TimeiTime, &TimeiZRef, &TimeiZRef2})
      if (!a->allocated()) {
        ASSERT_TRUE(a->allocate(8));
      }
    NoTimeiSteps = static_cast<int>(rows.size());
    for (std::size_t n = 0; n < rows.size(); ++n)
      TimeiTime[n] = rows[n][0], TimeiZRef[n] = rows[n][1], TimeiZRef2[n] = rows[n][2];
  }

  std::vector<double> before_;
  CaseDir dir_;
  InDir in_{dir_};
};

// F 179 = 0: an interior column gives each corner a quarter of its change;
// a column at the south-west corner of the block doubles its south weights
// and adds its east weights to its west corners; a column on the north
// edge doubles its north weights. Nothing else moves, and without F 166 in
// a sediment run the grid stays, with RemetricFlag set all the same.
TEST_F(BlockUpdateTest, EvenWeightsInsideAndOnTheEdges) {
  struct Case {
    int i, j;
    std::vector<std::pair<std::pair<int, int>, double>> shares;  // corner, share of the change
  } cases[] = {
      {3, 3, {{{3, 3}, 0.25}, {{3, 2}, 0.25}, {{2, 3}, 0.25}, {{2, 2}, 0.25}}},
      {2, 2, {{{2, 2}, 0.25}, {{2, 1}, 0.5}, {{1, 2}, 0.5}, {{1, 1}, 1.0}}},
      {3, 4, {{{3, 4}, 0.5}, {{3, 3}, 0.25}, {{2, 4}, 0.5}, {{2, 3}, 0.25}}},
  };
  for (const Case& k : cases) {
    build(3, 3);
    const int cells = NoCells;
    raisePressure(k.i, k.j, 0.4);
    surface_tfs(0, 1);
    double total = 0;
    for (auto [corner, share] : k.shares) {
      EXPECT_NEAR(moved(corner.first, corner.second), 0.04 * share, 1e-12)
          << "column " << k.i << " " << k.j << " corner " << corner.first << " " << corner.second;
      total += std::fabs(moved(corner.first, corner.second));
    }
    double all = 0;
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 4; ++j) all += std::fabs(moved(i, j));
    EXPECT_NEAR(all, total, 1e-12) << "only the column's corners move";
    EXPECT_EQ(RemetricFlag, 1);
    EXPECT_EQ(NoCells, cells);
    EXPECT_DOUBLE_EQ(Czcenter[columnTopCell(k.i, k.j)], 11.25) << "the grid was not regenerated";
  }
}

// A step of 10 m head moves each corner a tenth of its 1.5 m depth; a
// corner 0.021 m deep that a falling column would take below 0.02 m ends
// at exactly 0.02 m above its bed.
TEST_F(BlockUpdateTest, StepsBoundByTheDepth) {
  build(3, 3);
  raisePressure(3, 3, 100);
  surface_tfs(0, 1);
  for (auto [i, j] : {std::pair{3, 3}, {3, 2}, {2, 3}, {2, 2}}) EXPECT_NEAR(moved(i, j), 0.15, 1e-12);
  build(3, 3);
  L(3, 3) = 10.021;
  raisePressure(3, 3, -100);
  surface_tfs(0, 1);
  EXPECT_NEAR(L(3, 3), 10.02, 1e-12);
  EXPECT_NEAR(moved(2, 2), -0.15, 1e-12);
}

// F 179 = 1 with the flow along +x in every cell: a rising column moves its
// downstream (east) corners, a falling one in subcritical flow its upstream
// (west) corners only; the Froude number is kept per bed cell. In still
// water (a velocity of round-off) every corner takes a quarter.
TEST_F(BlockUpdateTest, DirectionalWeightsFollowTheFlow) {
  build(3, 3);
  FSets.SurfaceDirectionalWeights = 1;
  for (int c = 1; c <= NoCells; ++c) U[c] = 1e-12;
  raisePressure(3, 3, 0.4);
  surface_tfs(0, 1);
  for (auto [i, j] : {std::pair{3, 3}, {3, 2}, {2, 3}, {2, 2}}) EXPECT_NEAR(moved(i, j), 0.01, 1e-12);

  for (double rise : {0.4, -0.4}) {
    build(3, 3);
    FSets.SurfaceDirectionalWeights = 1;
    for (int c = 1; c <= NoCells; ++c) U[c] = 0.5;
    raisePressure(3, 3, rise);
    surface_tfs(0, 1);
    const double east = rise > 0 ? 0.02 : 0, west = rise > 0 ? 0 : -0.02;
    EXPECT_NEAR(moved(3, 3), east, 1e-12);
    EXPECT_NEAR(moved(3, 2), east, 1e-12);
    EXPECT_NEAR(moved(2, 3), west, 1e-12);
    EXPECT_NEAR(moved(2, 2), west, 1e-12);
    EXPECT_NEAR(Bfroude[Cbed[columnFirstCell(3, 3)]], 0.5 / std::sqrt(9.81 * 1.5), 1e-12);
  }
}

// F 325: only the columns of a sand slide move, and the previous levels
// take the levels before the update.
TEST_F(BlockUpdateTest, OnlySlideColumnsMoveWithF325) {
  build(3, 3);
  for (int i = 2; i <= 4; ++i)
    for (int j = 2; j <= 4; ++j) raisePressure(i, j, 0.4);
  FSets.SlideSurfaceOption = 1;
  Bslide[pointbed[3][3]] = 1;
  surface_tfs(0, 1);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      const bool corner = (i == 2 || i == 3) && (j == 2 || j == 3);
      EXPECT_NEAR(moved(i, j), corner ? 0.01 : 0, 1e-12) << i << " " << j;
      EXPECT_DOUBLE_EQ(P(i, j), before_[i * GridZ.size1() + j]);
    }
  Bslide[pointbed[3][3]] = 0;
}

// With the level moved, the grid is regenerated (not in a sediment run
// without F 166 = 1) and its top cells follow the corners.
TEST_F(BlockUpdateTest, GridFollowsTheLevelsWhenRegenerated) {
  build(3, 3);
  FSets.GridAlgorithm = 2;
  Blocks[1].zLevelFlag = 1;
  FSets.FlagTSC = 0;
  for (int i = 2; i <= 4; ++i)
    for (int j = 2; j <= 4; ++j) raisePressure(i, j, 1.0);
  surface_tfs(0, 1);
  EXPECT_EQ(RemetricFlag, 1);
  const int t = columnTopCell(3, 3);
  EXPECT_NEAR(Czcenter[t] + Ckdist[t], 11.5 + 0.1, 1e-9);
}

// Groups on the east (outflow) and west (inflow) sides without velocity:
// the outflow corners copy their nearest inner level, the inflow corners
// take the 0.5/0.3/0.15/0.05 mean of the four points inward.
TEST_F(BlockUpdateTest, GroupLevelsWithoutVelocity) {
  build(6, 2);
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= 3; ++j) L(i, j) = 11.5 + 0.01 * i + 0.001 * j;
  group(1, 1, sideFaces(Csurfw, 2, 2, 2, 3, true));
  group(2, 0, sideFaces(Csurfe, 7, 7, 2, 3, true));
  setGroupBoundaryLevels();
  for (int j = 1; j <= 3; ++j) {
    EXPECT_DOUBLE_EQ(L(7, j), 11.5 + 0.06 + 0.001 * j) << j;
    EXPECT_NEAR(L(1, j), 0.5 * L(2, j) + 0.3 * L(3, j) + 0.15 * L(4, j) + 0.05 * L(5, j), 1e-12) << j;
  }
}

// With flow of 1 m/s the outflow corner sits one friction drop below its
// inner neighbour: Sf = 1 / (1.5^1.333 x 50^2) over one 2 m cell.
TEST_F(BlockUpdateTest, OutflowCornerOneFrictionDropBelow) {
  build(3, 2);
  for (int c = 1; c <= NoCells; ++c) U[c] = 1;
  group(2, 0, sideFaces(Csurfe, 4, 4, 2, 3, false));
  setGroupBoundaryLevels();
  const double drop = 1 / (std::pow(1.5, 1.333) * 2500) * 2;
  for (int j = 1; j <= 3; ++j) EXPECT_NEAR(L(4, j), 11.5 - drop, 1e-12);
}

// A block two columns wide at the east edge of the grid with an inflow
// group on its west side: the walk inward stops at the block's edge (two
// points), where four points would lie past the grid.
TEST_F(BlockUpdateTest, NarrowBlockAtTheGridEdge) {
  build(2, 2, 6, 5);
  ASSERT_LE(GridZ.size0(), static_cast<std::size_t>(Blocks[1].iFirst - 1 + 4));
  for (int j = 1; j <= 3; ++j) L(5, j) = 11.6, L(6, j) = 11.7;
  group(1, 1, sideFaces(Csurfw, 5, 5, 2, 3, true));
  setGroupBoundaryLevels();
  for (int j = 1; j <= 3; ++j) EXPECT_NEAR(L(4, j), (0.5 * 11.6 + 0.3 * 11.7) / 0.8, 1e-12);
}

// Only the first outflow group (the lowest number with faces) takes the
// first reference level of the time series and the least depth; every
// inflow group takes the second. A single row gives its levels at any
// time; after the last row the last levels hold; a level of 0 leaves the
// groups alone.
TEST_F(BlockUpdateTest, TimeSeriesLevelsAndLeastDepthAtTheGroups) {
  struct Case {
    std::vector<std::array<double, 3>> rows;
    double outlet, inlet;
  } cases[] = {
      {{{0, 11.8, 11.9}}, 11.8, 11.9},
      {{{0, 11.0, 11.1}, {10, 11.8, 11.9}}, 11.8, 11.9},  // Time 100: after the last row
      {{{0, 0, 0}}, 11.5, 11.5},
  };
  for (const Case& k : cases) {
    build(4, 3);
    Time = 100;
    DischargeGroups[2].groupKind = 0, DischargeGroups[2].surfaceCount = 0;  // outflow without faces
    group(3, 0, sideFaces(Csurfe, 5, 5, 2, 3, true));  // first outflow group: east, j 2..3
    group(4, 0, sideFaces(Csurfe, 5, 5, 4, 4, true));  // second: east, j 4
    group(5, 1, sideFaces(Csurfw, 2, 2, 2, 4, true));
    series(k.rows);
    setTimeSeriesGroupLevels();
    for (int j = 1; j <= 3; ++j) EXPECT_DOUBLE_EQ(L(5, j), k.outlet) << j;
    EXPECT_DOUBLE_EQ(L(5, 4), 11.5);
    for (int j = 1; j <= 4; ++j) EXPECT_DOUBLE_EQ(L(1, j), k.inlet) << j;
  }
  build(4, 3);
  group(3, 0, sideFaces(Csurfe, 5, 5, 2, 3, true));
  group(4, 0, sideFaces(Csurfe, 5, 5, 4, 4, true));
  for (int j = 1; j <= 4; ++j) L(5, j) = 9;
  keepOutflowDepth();
  for (int j = 1; j <= 3; ++j) EXPECT_DOUBLE_EQ(L(5, j), 10.02) << j;
  EXPECT_DOUBLE_EQ(L(5, 4), 9);
}

// Limiter 1: a corner above the energy level of its columns (surface plus
// the friction over half a cell diagonal) comes down to it, counted from
// its previous level; beside a supercritical column nothing changes.
TEST_F(BlockUpdateTest, EnergyCapExceptBesideSupercriticalFlow) {
  build(3, 3);
  FSets.SurfaceLimiterOption = 1;
  for (int c = 1; c <= NoCells; ++c) U[c] = 1, Croughness[c] = 0.05;
  for (int b = 1; b <= NoBedCells; ++b) Bfroude[b] = 0.3;
  L(2, 2) = 12, P(2, 2) = 12;
  L(3, 3) = 12, P(3, 3) = 12;
  Bfroude[Cbed[columnFirstCell(4, 4)]] = 1.2;
  const double loss = std::hypot(1.0, 0.5) * std::pow(0.05, 0.333333) / (std::pow(1.5, 1.333333) * 676);
  limitSurfaceLevels(1);
  EXPECT_NEAR(L(2, 2), 11.5 + loss, 1e-12);
  EXPECT_DOUBLE_EQ(L(3, 3), 12);
}

// Limiter 2 on the same channel turned by 0 and 45 degrees, the flow along
// i: the corner (i-1, j) above a fall steeper than the friction comes down
// to one friction loss above (i, j), and nothing else moves. The speed
// along the line must not depend on how the grid is turned.
TEST_F(BlockUpdateTest, FrictionDropAlongTheLineOnATurnedGrid) {
  for (double turn : {0.0, 0.25 * M_PI}) {
    build(4, 2);
    const double c = std::cos(turn), s = std::sin(turn);
    for (std::size_t i = 0; i < GridX.rows(); ++i)
      for (std::size_t j = 0; j < GridX.cols(); ++j) {
        const double x = GridX[i][j], y = GridY[i][j];
        GridX[i][j] = c * x - s * y, GridY[i][j] = s * x + c * y;
      }
    for (int p = 1; p <= NoPoints; ++p) {
      const double x = Px[p], y = Py[p];
      Px[p] = c * x - s * y, Py[p] = s * x + c * y;
    }
    metric();
    for (int k = 1; k <= NoCells; ++k) U[k] = 0.5 * c, V[k] = 0.5 * s, Croughness[k] = 0.05;
    FSets.SurfaceLimiterOption = 2;
    L(3, 2) = 11.8;
    keepLevels();
    limitSurfaceLevels(1);
    const double loss = 2 * 0.25 * std::pow(0.05, 0.333333) / (std::pow(1.5, 1.333333) * 676);
    EXPECT_NEAR(L(3, 2), 11.5 + loss, 1e-12) << "turned " << turn;
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= 3; ++j)
        if (!(i == 3 && j == 2)) {
          EXPECT_EQ(moved(i, j), 0) << i << " " << j;
        }
  }
}

// --- The lower-layer block (F 236 > 1) ------------------------------------------------

// The groundwater level of a column: the water above where it lies higher
// than the ground; else half the rise of the ground over the bed above,
// never above the ground.
TEST(BlockUpdateRules, GroundwaterLevelFollowsTheGround) {
  struct Case {
    double level, groundTop, bedAbove, waterAbove, expected;
  } cases[] = {
      {-0.5, 0.01, 0.0, 1.0, 1.0},   // wet above: the water level
      {-0.5, 0.2, 0.0, -1.0, -0.4},  // dry above: half the ground's rise
      {0.5, 0.2, 0.0, 0.1, 0.2},     // and never above the ground
      {0.1, -0.2, 0.0, -1.0, -0.2},  // a falling ground takes it down
  };
  for (const Case& k : cases)
    EXPECT_NEAR(coupledGroundwaterLevel(k.level, k.groundTop, k.bedAbove, k.waterAbove), k.expected, 1e-12)
        << k.level << " " << k.groundTop << " " << k.bedAbove << " " << k.waterAbove;
}

// Block 1 of 3 x 3 unit columns (i 2..4, j 2..4), bed 0, water 1 m, over the
// groundwater block that F 236 = 2 makes (columns j 7..9, one lower cell
// from the non-erodible level -2 m up to block 1's bed): the grid as the
// generator leaves it, with its geometry and bed cells. Column (3, 8) of
// block 2 lies under column (3, 3) of block 1.
class LowerLayerUpdate : public ::testing::Test {
 protected:
  static constexpr int kJOff = 5;  // block 2's grid point (i, j) lies under (i, j - 5)

  void SetUp() override {
    test::ExtraBlockGrid g;
    g.yieldBlock = 2;
    test::setUpExtraBlockGrid(g);
    pointbed.reset();
    ASSERT_TRUE(pointbed.allocate(g.gridI + 2L, g.gridJ + 2L));
    ASSERT_EQ(Unstructure(), 1);
    ASSERT_EQ(NoBlocks, 2);
    ASSERT_EQ(Blocks[2].lowerLayerFlag, 1);
    ASSERT_EQ(Blocks[2].jLast - Blocks[1].jLast, kJOff);
    metric();
    setComputationRange();
    computeBedCellAreas();
    updateGridIndexes();
    for (DischargeGroup& d : DischargeGroups) d.surfaceCount = 0;
    for (int c = 1; c <= NoCells; ++c) {
      U[c] = V[c] = W[c] = 0;
      Pres[c] = 9810 * Ckdist[c];
    }
    test::useSurfaceMethod(1);
    FSets.SurfaceRelaxation = 0.1;
    FSets.SurfaceDirectionalWeights = 0;
    FSets.SurfaceLimiterOption = 0;
    FSets.SlideSurfaceOption = 0;
    NoTimeiSteps = 0;
    FSets.FlagTSC = 0;
    NoBlockGroupEntries = 0;
    for (int i = 0; i <= GSets.NoGridI + 1; ++i)
      for (int j = 0; j <= GSets.NoGridJ + 1; ++j) Grid2D[grid2d::slideMovement][i][j] = 0;
  }
  void TearDown() override {
    FSets.YieldBlockOption = FSets.GroundwaterOption = 0;
    NoBlockGroupEntries = 0;
  }
  // A pressure head `rise` m above the hydrostatic one under the top of
  // column (i, j): by F 36 = 1 the column's level rises by 0.1 x rise.
  static void raise(int i, int j, double rise) { Pres[columnTopCell(i, j)] += 9810 * rise; }
  static double slide(int i, int j) { return Grid2D[grid2d::slideMovement][i][j]; }
  static double bottomOf(int c) { return Czcenter[c] - Ckdist[c]; }

  test::CaseDir dir_;
  test::InDir in_{dir_};
};

// Column (3, 8) of the ground rises 0.04 m, a quarter at each corner: each
// corner and the grid point of block 1 above it book 0.01 m of slide
// movement (nothing elsewhere), block 1's bed follows the ground's top, and
// the regenerated grid has block 1's column (3, 3) on the raised bed and
// the ground's cell up to it.
TEST_F(LowerLayerUpdate, GroundCarriesTheBedOfBlock1) {
  raise(3, 8, 0.4);
  surface_tfs(0, 2);
  for (int i = 1; i <= 4; ++i)
    for (int j = 6; j <= 9; ++j) {
      const bool corner = (i == 2 || i == 3) && (j == 7 || j == 8);
      const double d = corner ? 0.01 : 0.0;
      EXPECT_NEAR(L(i, j), d, 1e-12) << i << " " << j;
      EXPECT_NEAR(slide(i, j), d, 1e-12) << i << " " << j;
      EXPECT_NEAR(slide(i, j - kJOff), d, 1e-12) << i << " " << j - kJOff;
      EXPECT_EQ(GridZ[i][j - kJOff][1], L(i, j)) << "the bed above " << i << " " << j;
    }
  EXPECT_EQ(RemetricFlag, 1);
  const int bottom = columnFirstCell(3, 3);
  EXPECT_NEAR(bottomOf(bottom), 0.01, 1e-9);
  const int ground = columnTopCell(3, 8);
  EXPECT_NEAR(Czcenter[ground] + Ckdist[ground], 0.01, 1e-9);

  // A second update with hydrostatic pressures moves nothing more.
  for (int c = 1; c <= NoCells; ++c) Pres[c] = 9810 * Ckdist[c];
  surface_tfs(0, 2);
  EXPECT_NEAR(slide(3, 8), 0.01, 1e-12);
  EXPECT_NEAR(slide(3, 3), 0.01, 1e-12);
}

// While block 2 alone is computed (G 25 = 2, letter D), the update rebuilds
// the ground alone: block 1 keeps its cells, the ground's cells follow the
// new levels, and the cell count stays.
TEST_F(LowerLayerUpdate, GroundAloneIsRebuiltWhileItIsComputed) {
  NoBlockGroupEntries = 2;
  std::vector<double> block1;
  for (int c = 1; c <= Blocks[1].lastCell; ++c) block1.push_back(bottomOf(c));
  const int cells = NoCells, lastOfBlock1 = Blocks[1].lastCell;
  raise(3, 8, 0.4);
  surface_tfs(0, 2);
  EXPECT_EQ(NoCells, cells);
  EXPECT_EQ(Blocks[1].lastCell, lastOfBlock1);
  EXPECT_EQ(NoBlocks, 2);
  for (int c = 1; c <= lastOfBlock1; ++c) EXPECT_EQ(bottomOf(c), block1[c - 1]) << "cell " << c;
  EXPECT_NEAR(GridZ[3][3][1], 0.01, 1e-12);
  const int ground = columnTopCell(3, 8);
  EXPECT_GT(ground, lastOfBlock1);
  EXPECT_NEAR(Czcenter[ground] + Ckdist[ground], 0.01, 1e-9);
}

// With F 262 the groundwater level of each column of the ground follows the
// update: under block 1's water it is that water level.
TEST_F(LowerLayerUpdate, GroundwaterLevelsUnderTheWater) {
  FSets.GroundwaterOption = 1;
  Bwlinit.reset();
  ASSERT_TRUE(Bwlinit.allocate(NoBedCells + 2L));
  for (int b = 1; b <= NoBedCells; ++b) Bwlinit[b] = -0.5;
  raise(3, 8, 0.4);
  FSets.FlagTSC = 1;  // the levels alone
  surface_tfs(0, 2);
  for (int i = 2; i <= 4; ++i)
    for (int j = 7; j <= 9; ++j) EXPECT_NEAR(Bwlinit[pointbed[i][j]], 1.0, 1e-12) << i << " " << j;
  EXPECT_NEAR(Bwlinit[pointbed[3][3]], -0.5, 1e-12) << "block 1's columns keep theirs";
}

}  // namespace
}  // namespace quelm::test
