// The kinematic surface of F 36 = 50: the column changes from the water
// balance of the columns, the corner moves (plain and Froude-weighted), the
// volume they add, across a two-block seam and through a grid regeneration.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>
#include <vector>

#include "flow/flow_grid.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/cell_arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/method_choice.h"
#include "surface/surface.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;

TEST(FroudePointWeight, TableOfCases) {
  // (dx, dy) from the column centre to the corner; the flow along +x.
  struct Case {
    double froude, dx, dy, expected;
    const char* what;
  } cases[] = {
      {0.3, -1, 0, 1, "straight upstream, subcritical"},
      {2.0, -1, 0, 0, "straight upstream, supercritical"},
      {1.0, -1, 0, 0.5, "straight upstream, halfway between"},
      {0.3, 1, 0, 0, "straight downstream, subcritical"},
      {2.0, 1, 0, 1, "straight downstream, supercritical"},
      {0.3, 0, 1, 0.5, "across the flow"},
      {0.3, 0, 0, 0.5, "on the centre"},
      {0.5, -0.5, 0.5, 0.5 * (1 + std::sqrt(0.5)), "at the lower bound of the blend"},
      {1.5, -0.5, 0.5, 0.5 * (1 - std::sqrt(0.5)), "at the upper bound of the blend"},
  };
  for (const Case& k : cases) EXPECT_NEAR(froudePointWeight(k.froude, k.dx, k.dy, 1, 0), k.expected, 1e-12) << k.what;
  EXPECT_NEAR(froudePointWeight(0.3, -1, 0, 0, 0), 0.5, 1e-12) << "still water has no direction";
}

class KinematicSurface : public test::FlowGridTest {
 protected:
  // Blocks of 1 m x 1 m columns of nK cells 0.5 m high (bed at 0), their
  // columns numbered as bed cells block by block; no regeneration.
  void build(std::vector<BoxBlock> blocks) {
    test::SmallModel m;
    m.gridK = blocks.front().nK + 1;
    test::allocateSmallModel(m);
    for (BoxBlock& b : blocks) {
      b.dz = 0.5;
      ASSERT_TRUE(test::buildBox(b));
      GSets.BlockSurfaceFlag[b.block] = 1;
    }
    metric();
    test::indexColumns();
    FirstCell = 1, LastCell = NoCells;
    NoBedCells = 0;
    for (int c = 1; c <= NoCells; ++c) NoBedCells = std::max(NoBedCells, Cbed[c]);
    for (int bn = 1; bn <= NoBlocks; ++bn) {
      Blocks[bn].firstBedCell = Cbed[Blocks[bn].firstCell];
      Blocks[bn].lastBedCell = Cbed[Blocks[bn].lastCell];
    }
    if (!Bsurfchange.allocated()) {
      ASSERT_TRUE(Bsurfchange.allocate(NoBedCells + 1));
    }
    for (int b = 0; b <= NoBedCells; ++b) Barea[b] = 1, Bsurfchange[b] = 0;
    for (int i = 0; i <= GSets.NoGridI + 1; ++i)
      for (int j = 0; j <= GSets.NoGridJ + 1; ++j) GridZ[i][j][GSets.NoGridK + 1] = GridZ[i][j][GSets.NoGridK];
    test::useSurfaceMethod(50);
    FSets.FlagTSC = 1, FSets.SurfaceRegridFlag = 0;
    FSets.SurfaceSmoothingOption = 0;
    FSets.SurfacePointMethod = 1;
    RemetricFlag = 0;
  }

  static BoxBlock box(int nI, int nJ, int nK) {
    BoxBlock b;
    b.nI = nI, b.nJ = nJ, b.nK = nK;
    return b;
  }

  static double level(int i, int j) { return GridZ[i][j][GSets.NoGridK]; }
  static int bedCell(int i, int j) { return Cbed[static_cast<int>(GridZ[i][j][0])]; }

  // Plan area of column (i, j) from its grid lines.
  static double columnArea(int i, int j) {
    return (GridX[i][j] - GridX[i - 1][j]) * (GridY[i][j] - GridY[i][j - 1]);
  }

  // The water added over the moved corners: each column's area times the
  // mean move of its four corners, over the columns of every block.
  static double volumeAdded(const std::vector<double>& before) {
    auto moved = [&](int i, int j) { return level(i, j) - before[i * (GSets.NoGridJ + 2) + j]; };
    double volume = 0;
    for (int bn = 1; bn <= NoBlocks; ++bn) {
      const Block& b = Blocks[bn];
      for (int i = b.iFirst; i <= b.iLast; ++i)
        for (int j = b.jFirst; j <= b.jLast; ++j)
          volume += columnArea(i, j) * 0.25 * (moved(i, j) + moved(i - 1, j) + moved(i, j - 1) + moved(i - 1, j - 1));
    }
    return volume;
  }
  static std::vector<double> levels() {
    std::vector<double> z;
    for (int i = 0; i <= GSets.NoGridI + 1; ++i)
      for (int j = 0; j <= GSets.NoGridJ + 1; ++j) z.push_back(level(i, j));
    return z;
  }
};

// The water a column gains over one time step, over the column area: the
// balance of its cells (Csource) with the flux out through the water surface
// added back; a column of one cell counts like any other; a steady run's
// time step adds next to nothing.
TEST_F(KinematicSurface, ColumnChangesFromTheWaterBalanceOfTheColumn) {
  struct Case {
    int nK;
    double timeStep, expectedWest, expectedEast;
    const char* what;
  } cases[] = {
      {2, 10, 0.03, -0.02, "two cells, 10 s"},
      {3, 10, 0.03, -0.02, "three cells"},
      {1, 10, 0.03, -0.02, "one cell"},
      {2, 1e-20, 3e-23, -2e-23, "steady run"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    build({box(2, 1, k.nK)});
    TimeStep = k.timeStep;
    for (int s = 1; s <= NoSurface; ++s) Fflux[s] = 100;  // inner faces: only the balances count
    const int west = static_cast<int>(GridZ[2][2][0]), east = static_cast<int>(GridZ[3][2][0]);
    // West gains 3 kg/s, of which the balance sends 2 kg/s out through the
    // water surface; east loses 2 kg/s. The gain is spread over the cells.
    for (auto [bottom, gain, surface] : {std::tuple{west, 3.0, 2.0}, std::tuple{east, -2.0, 0.0}}) {
      int top = bottom, cells = 1;
      while (Ccellt[top] > 0) top = Ccellt[top], ++cells;
      for (int c = bottom;; c = Ccellt[c]) {
        Csource[c] = gain / cells;
        if (c == top) break;
      }
      Csource[top] -= surface;
      Fflux[Csurft[top]] = surface;
    }
    Bsurfchange[0] = 5;
    solveSurfaceUnstructured();
    EXPECT_NEAR(Bsurfchange[bedCell(2, 2)], k.expectedWest, 1e-12 * std::fabs(k.expectedWest) + 1e-30);
    EXPECT_NEAR(Bsurfchange[bedCell(3, 2)], k.expectedEast, 1e-12 * std::fabs(k.expectedEast) + 1e-30);
    EXPECT_EQ(Bsurfchange[0], 0) << "a missing column adds nothing to a mean";
  }
}

// F 227 = 1: a corner beside one column takes its whole change, an inner
// corner the mean of four (equal columns: their area-weighted mean); F 227 = 2 with equal weights (still water) the
// same; F 227 = 3 moves nothing. A block whose surface is not computed
// (G 26 0) moves all the same.
TEST_F(KinematicSurface, CornersTakeTheirColumnsChanges) {
  struct Case {
    int method, surfaceFlag;
    double scale;
    const char* what;
  } cases[] = {
      {1, 1, 1, "plain mean"},
      {0, 1, 1, "F 227 0 as 1"},
      {2, 1, 1, "equal Froude weights"},
      {1, 0, 1, "block without computed surface"},
      {3, 1, 0, "no corner moves"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    build({box(2, 2, 2)});
    GSets.BlockSurfaceFlag[1] = k.surfaceFlag;
    FSets.SurfacePointMethod = k.method;
    for (int c = 1; c <= NoCells; ++c) U[c] = V[c] = 0;
    Bsurfchange[bedCell(2, 2)] = 0.04, Bsurfchange[bedCell(3, 2)] = 0.08;
    Bsurfchange[bedCell(2, 3)] = 0.12, Bsurfchange[bedCell(3, 3)] = 0.16;
    updateSurfaceUnstructured();
    EXPECT_NEAR(level(1, 1), 1 + k.scale * 0.04, 1e-12) << "one column";
    EXPECT_NEAR(level(2, 1), 1 + k.scale * 0.06, 1e-12) << "two columns";
    EXPECT_NEAR(level(2, 2), 1 + k.scale * 0.10, 1e-12) << "four columns";
    EXPECT_NEAR(level(3, 3), 1 + k.scale * 0.16, 1e-12);
    EXPECT_EQ(GridZ[2][2][GSets.NoGridK + 1], level(2, 2)) << "the previous level follows";
    EXPECT_EQ(RemetricFlag, 1);
  }
}

// F 227 = 2: subcritical, the corner between two columns takes its change
// mainly from the column downstream of it; supercritical, from the one
// upstream. The depth is 1 m, so 0.1 m/s is Froude 0.03 and 5 m/s 1.6.
// The corners then shift together so that they keep the columns' water
// (two columns of equal area, each the mean of its corners): the weighted
// shape alone gained or lost it.
TEST_F(KinematicSurface, FroudeWeightsFollowTheFlow) {
  const double downstreamShare = 0.5 * (1 + std::sqrt(0.5));  // the corner is at 45 degrees to the flow
  struct Case {
    double speed, eastShare;
    const char* what;
  } cases[] = {
      {0.1, downstreamShare, "subcritical"},
      {5.0, 1 - downstreamShare, "supercritical"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    build({box(2, 1, 2)});
    FSets.SurfacePointMethod = 2;
    for (int c = 1; c <= NoCells; ++c) U[c] = k.speed, V[c] = 0;
    Bsurfchange[bedCell(2, 2)] = 0.1, Bsurfchange[bedCell(3, 2)] = 0.3;
    updateSurfaceUnstructured();
    EXPECT_GT(Bfroude[bedCell(2, 2)], 0) << "the Froude numbers are refreshed first";
    const double west = level(1, 1) - 1, middle = level(2, 1) - 1, east = level(3, 1) - 1;
    EXPECT_NEAR(middle - west, (1 - k.eastShare) * 0.1 + k.eastShare * 0.3 - 0.1, 1e-9) << "the weighted shape";
    EXPECT_NEAR(east - west, 0.2, 1e-12) << "the corners of one column";
    EXPECT_NEAR((west + middle) / 2 + (middle + east) / 2, 0.1 + 0.3, 1e-12) << "the columns' water";
    EXPECT_EQ(level(1, 2), level(1, 1));
  }
}

// The water the corner moves add equals the column changes times their
// areas, on one block and across a grid line two blocks share (a corner
// moved twice there would add too much), also where the columns around a
// corner differ in area (a plain mean of their changes gained or lost
// water there); once applied, the changes are cleared, so an update without
// regeneration does not apply them again.
TEST_F(KinematicSurface, CornerMovesAddTheColumnChanges) {
  BoxBlock west = box(3, 2, 2), east = box(2, 2, 2);
  east.block = 2, east.iFirst = 5, east.x0 = 3;  // its first grid line is block 1's last
  BoxBlock wide = east;
  wide.dx = 2.5, wide.dy = 1;
  struct Case {
    std::vector<BoxBlock> blocks;
    const char* what;
  } cases[] = {{{west}, "one block"},
               {{west, east}, "a seam of two blocks"},
               {{west, wide}, "a seam between columns of 1 and 2.5 m2"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    build(k.blocks);
    for (int bn = 1; bn <= NoBlocks; ++bn)
      for (int i = Blocks[bn].iFirst; i <= Blocks[bn].iLast; ++i)
        for (int j = Blocks[bn].jFirst; j <= Blocks[bn].jLast; ++j) Barea[bedCell(i, j)] = columnArea(i, j);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> change(-0.05, 0.08);
    double asked = 0;
    for (int b = 1; b <= NoBedCells; ++b) {
      Bsurfchange[b] = change(random);
      asked += Bsurfchange[b] * Barea[b];
    }
    std::vector<double> before = levels();
    updateSurfaceUnstructured();
    EXPECT_NEAR(volumeAdded(before), asked, 1e-9 * std::fabs(asked));
    before = levels();
    updateSurfaceUnstructured();
    EXPECT_EQ(volumeAdded(before), 0) << "the changes were applied once";
  }
}

// With F 37 = 0 the grid is regenerated: the new cells hold the water the
// column changes asked for.
class KinematicSurfaceRegenerated : public ::testing::Test {
 protected:
  static std::string testName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("surface-") + info->test_suite_name() + "-" + info->name();
  }
  test::CaseDir dir_{testName()};
  test::InDir in_{dir_};
};

TEST_F(KinematicSurfaceRegenerated, CellsHoldTheAddedWater) {
  ASSERT_TRUE(test::buildRestartBox());
  FSets.GridAlgorithm = 2;
  Blocks[1].zLevelFlag = 1;
  test::useSurfaceMethod(50);
  FSets.FlagTSC = 0;
  FSets.SurfacePointMethod = 1;
  FSets.SurfaceSmoothingOption = 0;
  if (!Bsurfchange.allocated()) {
    ASSERT_TRUE(Bsurfchange.allocate(NoBedCells + 1));
  }
  auto volume = [] {
    double v = 0;
    for (int c = 1; c <= NoCells; ++c) v += Cvol[c];
    return v;
  };
  const double before = volume();
  double asked = 0;
  for (int b = 1; b <= NoBedCells; ++b) {
    Bsurfchange[b] = 0.01 * b;
    Barea[b] = 2;  // the box's columns are 2 m x 1 m
    asked += Bsurfchange[b] * Barea[b];
  }
  updateSurfaceUnstructured();
  EXPECT_NEAR(volume() - before, asked, 1e-9 * asked);
  for (int b = 0; b <= NoBedCells; ++b) EXPECT_EQ(Bsurfchange[b], 0) << "bed cell " << b;
  EXPECT_EQ(RemetricFlag, 1);
}

}  // namespace
}  // namespace quelm::test
