// The ordered bed-change step (F 255 = 1) and the point-based one (F 255 =
// 3) on box blocks: the sweep order deciding who takes the sediment of a
// shared corner, the one-column move against that of bedchange, the Froude
// limit of the water levels, the bed volume against the booked changes, the
// point means with their edge columns and floor, and the grid regenerated
// every F 99 steps.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "bed/bed.h"
#include "bed/bed_cells.h"
#include "bed/bedchange_fixture.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::bedMass;
using test::box;

class BedChangeSteps : public test::BedChangeFixture {
 protected:
  void TearDown() override {
    BedChangeFixture::TearDown();
    FSets.ErosionFactorOption = FSets.CornerLimitOption = 0;
    FSets.LimitFroude = 0;
    FSets.SurfaceMethodInterval = 10;
  }
  // Sets every grid point's non-erodible level `below` m under its bed.
  static void floorsBelowBed(double below) {
    for (int i = 0; i <= GSets.NoGridI + 1; ++i)
      for (int j = 0; j <= GSets.NoGridJ + 1; ++j) Grid2D[grid2d::nonErodibleLevel][i][j] = GridZ[i][j][1] - below;
  }
  static void setFloor(int i, int j, double below) { Grid2D[grid2d::nonErodibleLevel][i][j] = GridZ[i][j][1] - below; }
  // Thickness of the active and the inactive layer of bed cell r.
  static void setLayers(int r, double active, double inactive) {
    BSedDistrib[1][0][r] = active;
    BSedDistrib[0][0][r] = inactive;
  }
};

// --- Ordered step -------------------------------------------------------------

// Column (2, 2) erodes 0.02 m over a floor at its bed; column (3, 2) east of
// it deposits 0.1 m. They share the points (2, 1) and (2, 2), whose weight
// is the area of both columns. Moving the deposit first gives the erosion
// half of it to take at the shared points; in i order (bedchange) the
// erosion finds no sediment and is booked.
TEST_F(BedChangeSteps, DepositionFirstFeedsTheErosionBeside) {
  struct Case {
    const char* what;
    void (*step)();
    double shared, westEdge, eastEdge;  // moves of the points
    double unplaced;                    // m3 booked
  } cases[] = {
      {"ordered", bedchangeOrdered, 0.05 - 0.02, 0, 0.1, 0},
      {"in i order", bedchange, 0.05, 0, 0.1, 0.02},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    build({box(2, 1)});
    floorsBelowBed(0);
    Bedmove[bedCellAt(2, 2)] = -0.02;
    Bedmove[bedCellAt(3, 2)] = 0.1;
    k.step();
    for (int j : {1, 2}) {
      EXPECT_NEAR(moveAt(2, j), k.shared, 1e-8);
      EXPECT_NEAR(moveAt(1, j), k.westEdge, 1e-8);
      EXPECT_NEAR(moveAt(3, j), k.eastEdge, 1e-8);
    }
    EXPECT_NEAR(BedMoveDefAbs, bedMass(k.unplaced), 1e-4);
  }
}

// Two eroding columns compete for the sediment of their shared points,
// 0.45 m deep: west (2, 2) erodes 0.45 m and has room only there; east
// (3, 2) erodes 0.225 m and has room at its outer points too. An erosion of
// more than 0.9 of its two bed layers goes in the second sweep, before the
// west one; exactly 0.9 waits for the third sweep, in i order. Either way
// the grid loses both erosions: what the west column cannot take at its
// own corners it takes at the next points out, the east column's outer
// ones.
TEST_F(BedChangeSteps, StrongErosionMovesInTheSecondSweep) {
  struct Case {
    const char* what;
    double active, inactive;  // layers of the east column
    bool eastFirst;
  } cases[] = {
      {"exactly 0.9 of the layers", 0.125, 0.125, false},
      {"just over 0.9", 0.125, 0.1249, true},
      {"no layers", 0, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    build({box(2, 1)});
    test::allocateSedimentTables(1, 1);
    floorsBelowBed(0);
    for (int j : {1, 2}) setFloor(2, j, 0.45), setFloor(3, j, 1);
    const int west = bedCellAt(2, 2), east = bedCellAt(3, 2);
    Bedmove[west] = -0.45;
    Bedmove[east] = -0.225;
    setLayers(west, 5, 5);
    setLayers(east, k.active, k.inactive);
    bedchangeOrdered();
    // The shared points reach their floor either way. First, the east column
    // spreads by its weights (a quarter of the shared weight 2, all of the
    // outer weight 1) and leaves the west one 0.3375 m3 of 0.45, which takes
    // the other 0.1125 m3 at the east column's outer points; second, it
    // finds none at the shared points and takes all at its outer ones.
    for (int j : {1, 2}) {
      EXPECT_NEAR(moveAt(2, j), -0.45, 1e-8);
      EXPECT_NEAR(moveAt(3, j), -0.45, 1e-8);
    }
    EXPECT_NEAR(BedMoveDefAbs, 0, 1e-4);
  }
}

// The one-column move is that of bedchange: on a single column the two
// steps agree for the weight shapes of F 205 = 1 to 6, a zero weight (F 205
// = 4) included.
TEST_F(BedChangeSteps, OneColumnMovesAsBedchange) {
  struct Case {
    const char* what;
    int option;
    double dz, raise1;  // change, and the rise of corner 1 before it
  } cases[] = {
      {"plain", 0, -0.01, 0.1},
      {"erosion from the highest corner", 1, -0.01, 0.1},
      {"all from the highest corner", 4, -0.01, 0.1},
      {"level corners", 4, 0.01, 0},
      {"downstream corners move less", 5, 0.01, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<double> moves[2];
    double unplaced[2];
    int n = 0;
    for (void (*step)() : {bedchange, bedchangeOrdered}) {
      build({box(1, 1, 2, 1.5)});
      FSets.ErosionFactorOption = k.option;
      GridZ[2][2][1] += k.raise1;
      before_ = bedLevels();
      for (int c = 1; c <= NoCells; ++c) U[c] = 1, V[c] = 0.5;
      Bedmove[1] = k.dz;
      step();
      for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j) moves[n].push_back(moveAt(i, j));
      unplaced[n++] = BedMoveDefMove;
    }
    for (size_t p = 0; p < moves[0].size(); ++p) EXPECT_EQ(moves[1][p], moves[0][p]) << "point " << p;
    EXPECT_EQ(unplaced[1], unplaced[0]);
  }
}

// F 205 = 7 to 10 shape the spread of bedchange only: the ordered step
// moves as with F 205 = 0. Column (2, 2) erodes 0.01 m beside a wet column
// to the east, dry on its other sides, under a bottom face tilted in x.
TEST_F(BedChangeSteps, FactorsOfBedchangeTakeNoPart) {
  const auto erode = [this](int option, void (*step)()) {
    build({box(2, 1)});
    FSets.ErosionFactorOption = option;
    int top = static_cast<int>(GridZ[2][2][0]);
    while (Ccellt[top] > 0) top = Ccellt[top];
    FvecX[Csurfb[top]] = 0.3, FvecY[Csurfb[top]] = 0;
    Bedmove[bedCellAt(2, 2)] = -0.01;
    step();
    return std::vector<double>{moveAt(2, 2), moveAt(2, 1), moveAt(1, 1), moveAt(1, 2)};
  };
  // Weights 2 at the shared points, 1 at the outer ones.
  const std::vector<double> plain = {-0.005, -0.005, -0.01, -0.01};
  for (int option : {7, 8, 9, 10}) {
    const std::vector<double> ordered = erode(option, bedchangeOrdered);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(ordered[k], plain[k], 1e-12) << "F 205 = " << option << ", corner " << k + 1;
    EXPECT_GT(std::fabs(erode(option, bedchange)[0] - plain[0]), 1e-4) << "F 205 = " << option << " acts in bedchange";
  }
}

// With F 132 > 0.5 the water levels of a moved column rise to the depth at
// which its top cell's flow has that Froude number; F 105 > 10000 instead
// cuts a rise since the last surface update to 97 %. The columns hold
// several cells: the depth is the water over the column's bottom.
TEST_F(BedChangeSteps, FroudeLimitOfTheWaterLevels) {
  struct Case {
    const char* what;
    double limitFroude, u, depth;
    int surfaceInterval;
    double sinceUpdate, rise;  // level rise since the last update, and the rise of the step
  } cases[] = {
      // hF = 4 / (0.64 x 9.81) = 0.6371 m.
      {"shallow and fast", 0.8, 2, 0.3, 10, 0, 4 / (0.64 * 9.81) - 0.3},
      {"no limit", 0, 2, 0.3, 10, 0, 0},
      {"limit at 0.5 or below", 0.5, 2, 0.3, 10, 0, 0},
      {"deep enough", 0.8, 2, 0.7, 10, 0, 0},
      {"rise since the update cut", 0.8, 0.1, 0.3, 20000, 0.1, -0.003},
      {"fall since the update kept", 0.8, 0.1, 0.3, 20000, -0.1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    build({box(1, 1)});
    FSets.LimitFroude = k.limitFroude;
    FSets.SurfaceMethodInterval = k.surfaceInterval;
    for (int c = 1; c <= NoCells; ++c) U[c] = k.u, V[c] = 0;
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) {
        GridZ[i][j][GSets.NoGridK] = GridZ[i][j][1] + k.depth;
        GridZ[i][j][GSets.NoGridK + 1] = GridZ[i][j][GSets.NoGridK] - k.sinceUpdate;
      }
    const double level = GridZ[1][1][GSets.NoGridK];
    Bedmove[1] = 0.001;
    bedchangeOrdered();
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) EXPECT_NEAR(GridZ[i][j][GSets.NoGridK] - level, k.rise, 1e-12) << i << " " << j;
  }
}

// Random changes over random layers, so that all three sweeps act: the bed
// volume over the moved grid is what the columns asked for less what was
// booked; with the floors out of reach nothing is booked.
TEST_F(BedChangeSteps, OrderedVolumeBalance) {
  struct Case {
    const char* what;
    double floorMin, floorMax;
  } cases[] = {
      {"floors out of reach", 1.0, 1.0},
      {"erosion into the floors", 0.0, 0.25},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    build({box(6, 5, 1.5, 0.7)});
    test::allocateSedimentTables(1, 1);
    std::mt19937 random(11);
    for (int i = 0; i <= GSets.NoGridI + 1; ++i)
      for (int j = 0; j <= GSets.NoGridJ + 1; ++j)
        setFloor(i, j, k.floorMin < k.floorMax ? test::uniform(random, k.floorMin, k.floorMax) : k.floorMin);
    for (int r = 1; r <= NoBedCells; ++r) {
      Bedmove[r] = test::uniform(random, -0.4, 0.3);
      setLayers(r, test::uniform(random, 0, 0.2), test::uniform(random, 0, 0.3));
    }
    bedchangeOrdered();
    const double booked = bookedVolumeChange();
    EXPECT_NEAR(bedVolumeChange(), booked, 1e-9 * std::fabs(booked));
    if (k.floorMin >= 1) {
      EXPECT_EQ(BedMoveDefAbs, 0);
    } else {
      EXPECT_GT(BedMoveDefAbs, 0);
    }
  }
}

// --- Point step ---------------------------------------------------------------

// Each point moves by the mean change of the wet columns around it, never
// below its floor; what the floor cuts off (or lifts) is booked, signed,
// for the area around the point (4 columns of 1 m2, a quarter each).
TEST_F(BedChangeSteps, PointMovesByTheMeanOfItsColumns) {
  struct Case {
    const char* what;
    bool dryNorthEast;
    double floorBelow, dz[4];  // point (2, 2): floor under the bed; columns (2,2) (3,2) (3,3) (2,3)
    double expected;
    double unplaced = 0;  // m, times the area around the point / 4
  } cases[] = {
      {"inner point", false, 1, {0.1, 0.1, 0.2, 0.2}, 0.15},
      {"a dry column left out", true, 1, {0.1, 0.1, 0.2, 0.2}, 0.4 / 3},
      {"stopped at the floor", false, 0.05, {-0.2, -0.2, -0.2, -0.2}, -0.05, -0.15},
      {"lifted to the floor", false, -0.03, {0, 0, 0, 0}, 0.03, -0.03},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    build({box(2, 2)});
    setFloor(2, 2, k.floorBelow);
    const int columns[4][2] = {{2, 2}, {3, 2}, {3, 3}, {2, 3}};
    for (int n = 0; n < 4; ++n) Bedmove[bedCellAt(columns[n][0], columns[n][1])] = k.dz[n];
    if (k.dryNorthEast) GridZ[3][3][0] = 0;
    bedchangePoints();
    EXPECT_NEAR(moveAt(2, 2), k.expected, 1e-12);
    EXPECT_NEAR(Grid2D[grid2d::bedMovement][2][2], k.expected, 1e-12);
    const double mass = k.unplaced * Barea[1] * FSets.SolidFraction * 1000 * FSets.SedDensity;
    EXPECT_NEAR(BedMoveDefMove, mass, 1e-9);
    EXPECT_NEAR(BedMoveDefAbs, std::fabs(mass), 1e-9);
  }
}

// On the block's edge lines the columns outside are the neighbours across
// the line (none in a lone block), so the grid's bed keeps the volume of the
// change. Block of columns i 2..4, j 2..3; column (i, j) changes by
// 0.01 i + 0.1 j.
TEST_F(BedChangeSteps, PointsOnTheEdgeLines) {
  struct Case {
    const char* what;
    int i, j;
    std::vector<std::pair<int, int>> columns;  // whose mean the point takes
  } cases[] = {
      {"first i line", 1, 2, {{2, 2}, {2, 3}}},
      {"last i line", 4, 2, {{4, 2}, {4, 3}}},
      {"first j line", 2, 1, {{2, 2}, {3, 2}}},
      {"last j line", 3, 3, {{3, 3}, {4, 3}}},
      {"corner of the block", 1, 1, {{2, 2}}},
      {"far corner", 4, 3, {{4, 3}}},
  };
  build({box(3, 2)});
  const auto change = [](int i, int j) { return 0.01 * i + 0.1 * j; };
  for (int i = 2; i <= 4; ++i)
    for (int j = 2; j <= 3; ++j) Bedmove[bedCellAt(i, j)] = change(i, j);
  bedchangePoints();
  for (const Case& k : cases) {
    double mean = 0;
    for (auto [i, j] : k.columns) mean += change(i, j) / k.columns.size();
    EXPECT_NEAR(moveAt(k.i, k.j), mean, 1e-12) << k.what;
  }
  EXPECT_NEAR(bedVolumeChange(), bookedVolumeChange(), 1e-12);
}

// --- Both steps ---------------------------------------------------------------

TEST_F(BedChangeSteps, GridRegeneratedEveryF99Steps) {
  for (void (*step)() : {bedchangeOrdered, bedchangePoints}) expectRegeneratedEveryThirdStep(step);
}

}  // namespace
}  // namespace quelm::test
