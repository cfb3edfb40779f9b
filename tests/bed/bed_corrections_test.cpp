// The corrections of the bed-change step: bed smoothing (F 144), bank
// failure by seepage (F 266) and the bed at the open edges of outflow
// columns (F 222), on the bed-change fixture's box blocks and as the rules
// they are made of.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bed/bed.h"
#include "bed/bed_cells.h"
#include "bed/bedchange_fixture.h"
#include "flow/variants/groundwater.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::bedMass;
using test::box;

// --- The rules ------------------------------------------------------------------

TEST(SeepageFailureRule, MoveOfAFailingColumn) {
  const double slope45 = std::sqrt(0.5);  // normal of a 45-degree bed face
  struct Case {
    const char* what;
    BankColumn column;
    SeepageRule rule;
    double expected;
  } cases[] = {
      // Without resistance a failing column moves 0.4 x 0.02 of its
      // height difference, whatever its area.
      {"no resistance", {.sx = 0.3, .sy = 0.4, .area = 2, .normalZ = slope45}, {}, 0.008 * 0.5},
      {"flat", {.sx = 0, .sy = 0, .area = 2, .normalZ = slope45}, {.factor = 0}, 0},
      {"gentle slope holds", {.sx = 0.3, .sy = 0.4, .area = 2, .normalZ = std::cos(std::atan(0.6))}, {}, 0},
      {"face pointing down", {.sx = 0.3, .sy = 0.4, .area = 2, .normalZ = -slope45}, {}, 0.008 * 0.5},
      // The weight is 0.5 x 2.65 x 9810 x 0.4 x 2 x 0.5 = 5199.3 N and
      // drives as much; a resistance of 3000 N/m2 over 2 m2 holds it, one of
      // 1000 N/m2 does not, and the column then moves V x (R / R + 0.02) / A.
      {"resistance holds", {.sx = 0.3, .sy = 0.4, .area = 2, .normalZ = slope45}, {.factor = 0, .resistance = 3000}, 0},
      {"resistance yields",
       {.sx = 0.3, .sy = 0.4, .area = 2, .normalZ = slope45},
       {.factor = 0.1, .resistance = 1000},
       0.4 * 0.5 * 1.02},
      {"no area", {.sx = 0.3, .sy = 0.4, .area = 0, .normalZ = 0}, {.factor = 0}, 0},
  };
  for (const Case& k : cases) EXPECT_NEAR(seepageFailureMove(k.column, k.rule), k.expected, 1e-15) << k.what;
}

// With groundwater the drive comes from the corner heights: a bank falling
// in i and the same bank falling in j fail alike, with or without a
// groundwater difference across them.
TEST(SeepageFailureRule, GroundwaterDriveAlikeInIAndJ) {
  const SeepageRule rule{.factor = 0.65};
  for (double ground : {0.0, 0.2}) {
    const BankColumn inI{.sx = 0.5, .area = 1, .groundwater = true, .gx = ground, .halfI = 0.25, .halfJ = 0.25};
    const BankColumn inJ{.sy = 0.5, .area = 1, .groundwater = true, .gy = ground, .halfI = 0.25, .halfJ = 0.25};
    const double moveI = seepageFailureMove(inI, rule);
    EXPECT_NEAR(moveI, 0.008 * 0.5, 1e-15) << ground;
    EXPECT_EQ(seepageFailureMove(inJ, rule), moveI) << ground;
  }
}

TEST(SeepageFailureRule, LevellingWeights) {
  struct Case {
    double z[4], expected[4];
  } cases[] = {
      {{1, 1, 1, 1}, {0, 0, 0, 0}},
      {{0, 0, 1.2, 0}, {1.0 / 6, 1.0 / 6, -0.5, 1.0 / 6}},
      {{2, 1, 3, 2}, {0, 0.5, -0.5, 0}},
  };
  for (const Case& k : cases) {
    double w[4];
    levellingWeights(k.z, w);
    for (int n = 0; n < 4; ++n) EXPECT_NEAR(w[n], k.expected[n], 1e-15) << n;
  }
}

TEST(SlopeTransferRule, ThicknessMoved) {
  const double diameters[3] = {0, 0.001, 0.004};
  const double conc[3] = {0, 0.01, 0.02};
  // Shear of twice the critical value of size 1 and eight times that of
  // size 2: 0.6 / sqrt(2) and 0.6 / sqrt(8) of the sine of the slope.
  const double critical1 = 0.001 * 0.047 * 1.65 * 9810;
  const double sine = 0.1, carried = 3;
  const double expected = (0.01 * 0.6 / std::sqrt(2.0) + 0.02 * 0.6 / std::sqrt(0.5)) * sine * carried;
  struct Case {
    const char* what;
    SlopeTransfer t;
    double expected;
  } cases[] = {
      {"transport", {2 * critical1, sine, carried, 1}, expected},
      {"limited by the active layer", {2 * critical1, sine, carried, 0.001}, 0.001},
      {"no shear on a slope", {0, sine, carried, 0.05}, 0.05},
      {"no shear on a level bed", {0, 0, carried, 0.05}, 0.05},
  };
  for (const Case& k : cases)
    EXPECT_NEAR(slopeTransferThickness(k.t, 2, conc, diameters, -0.047, 2.65), k.expected, 1e-15) << k.what;
}

// --- The corrections on box blocks ---------------------------------------------

// The bed-change fixture with the flow and sediment values the corrections
// read: one size, two bed layers, still water, no bed forms.
class BedCorrections : public test::BedChange {
 protected:
  void build(std::vector<test::BoxBlock> blocks) {
    test::BedChange::build(std::move(blocks));
    test::allocateSedimentTables(1, 1);
    SSets.SedDiameter[1] = 0.001;
    TimeStep = 1;
    BedOutflowDefect = 0;
  }
  void TearDown() override {
    FSets.BedSmoothOption = 0;
    FSets.BedSmoothCoef = 0;
    FSets.EdgeBedOption = 1;
    FSets.SeepageFailureFlag = 0;
    FSets.SeepageFailureFactor = 0.65;
    FSets.GroundwaterOption = 0;
    test::BedChange::TearDown();
  }
  // Sets every cell's velocity, concentration and bed-form height.
  static void setFlow(double u, double concentration, double formHeight) {
    for (int c = 1; c <= NoCells; ++c) {
      U[c] = u;
      conc[0][c] = conc[1][c] = concentration;
    }
    for (int r = 1; r <= NoBedCells; ++r) Bformheight[r] = formHeight;
  }
  // Sum over the grid points of level times the area of the wet columns
  // around the point: what the segment smoothing keeps.
  static double pointVolume() {
    double sum = 0;
    for (int i = 0; i <= GSets.NoGridI; ++i)
      for (int j = 0; j <= GSets.NoGridJ; ++j) {
        double area = 0;
        for (int di = 0; di <= 1; ++di)
          for (int dj = 0; dj <= 1; ++dj)
            if (const int c = columnFirstCell(i + di, j + dj); c > 0) area += Careaz[c];
        sum += area * GridZ[i][j][1];
      }
    return sum;
  }
  static void makeDry(int i, int j) { GridZ[i][j][0] = 0; }
};

// Options 1 and 3 between the two columns of a 2 x 1 block: the two points
// of the shared segment, P = (2, 2) and Q = (2, 1), have the same area
// around them and move towards each other by the same amount.
TEST_F(BedCorrections, SegmentPointsMoveTowardsEachOther) {
  // Option 3's share of a column: 0.05 x 4 x 0.375 m x 3 m/s x 1 s x 0.1 m
  // / (1.5 m x 7.3 x 1 m2 x 0.5).
  const double share = 0.05 * 4 * 0.375 * 3 * 0.1 / (1.5 * 7.3 * 0.5);
  struct Case {
    const char* what;
    int option;
    double speed, raiseP;
    double expectedP;  // move of P
    double coef = 0.5;
    double roomP = 100;  // P above its non-erodible level (m)
  } cases[] = {
      // Fast flow: the migration time (9.7 s) is cut to 20 time steps, so
      // the step is coefficient / 20 of the difference.
      {"fast flow", 1, 3, 0.2, -0.2 * 0.5 / 20 / 2},
      {"fast flow, lower P", 1, 3, -0.2, 0.2 * 0.5 / 20 / 2},
      // Still water: the bed forms do not migrate.
      {"still water", 1, 0, 0.2, 0},
      // Option 3 with either sign of the difference.
      {"share, higher P", 3, 3, 0.2, -0.2 * share * 0.5 / 2},
      {"share, lower P", 3, 3, -0.2, 0.2 * share * 0.5 / 2},
      // A coefficient beyond 20 levels the segment, never turns it over.
      {"coefficient 60", 1, 3, 0.2, -0.1, 60},
      // P stops at its non-erodible level; Q rises by as much.
      {"floor under P", 1, 3, 0.2, -0.004, 60, 0.004},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    build({box(2, 1)});
    setFlow(k.speed, 0.05, 0.1);
    FSets.BedSmoothOption = k.option;
    FSets.BedSmoothCoef = k.coef;
    GridZ[2][2][1] += k.raiseP;
    Grid2D[grid2d::nonErodibleLevel][2][2] = GridZ[2][2][1] - k.roomP;
    before_ = bedLevels();
    smoothBedLevels();
    EXPECT_NEAR(moveAt(2, 2), k.expectedP, 1e-10);
    EXPECT_NEAR(moveAt(2, 1), -moveAt(2, 2), 1e-15);
    EXPECT_NEAR(Grid2D[grid2d::bedMovement][2][2], moveAt(2, 2), 1e-15);
    // The other points of the block keep their levels.
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 2; ++j)
        if (i != 2) {
          EXPECT_EQ(moveAt(i, j), 0) << i << " " << j;
        }
  }
}

// A rough bed under a varied flow, with a dry column, so that the points
// beside it have less area around them: the segment smoothing of both
// options keeps the sum of area x level and leaves the bed smoother.
TEST_F(BedCorrections, SegmentSmoothingKeepsTheVolume) {
  for (int option : {1, 3}) {
    SCOPED_TRACE(option);
    build({box(5, 4, 1.5, 0.8)});
    makeDry(4, 3);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> level(-0.2, 0.2), speed(0.5, 2), form(0.05, 0.3);
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 5; ++j) GridZ[i][j][1] += level(random);
    for (int c = 1; c <= NoCells; ++c) U[c] = speed(random), conc[0][c] = 0.02;
    for (int r = 1; r <= NoBedCells; ++r) Bformheight[r] = form(random);
    FSets.BedSmoothOption = option;
    FSets.BedSmoothCoef = option == 1 ? 1 : 50;
    const auto roughness = [] {
      double sum = 0;
      for (int i = 1; i <= 6; ++i)
        for (int j = 1; j <= 5; ++j) {
          if (i < 6) sum += std::pow(GridZ[i + 1][j][1] - GridZ[i][j][1], 2);
          if (j < 5) sum += std::pow(GridZ[i][j + 1][1] - GridZ[i][j][1], 2);
        }
      return sum;
    };
    const double volume = pointVolume(), rough = roughness();
    smoothBedLevels();
    EXPECT_NEAR(pointVolume(), volume, 1e-13 * volume);
    EXPECT_LT(roughness(), rough);
  }
}

// Option 5: a forward and a backward pass, each column handing 1/8 of its
// change as it stands to each neighbour whose bed moves. Three columns in a
// row with 0.08 m in the middle, worked by hand; then a 3 x 3 block, whose
// spread keeps the volume of the step's change and is what the bed-change
// step moves.
TEST_F(BedCorrections, SpreadOfTheBedChange) {
  build({box(3, 1)});
  FSets.BedSmoothOption = 5;
  FSets.BedSmoothCoef = 1;
  Bedmove[bedCellAt(2, 2)] = 0, Bedmove[bedCellAt(3, 2)] = 0.08, Bedmove[bedCellAt(4, 2)] = 0;
  smoothBedLevels();
  EXPECT_NEAR(Bedmove[bedCellAt(2, 2)], 0.01556884765625, 1e-15);
  EXPECT_NEAR(Bedmove[bedCellAt(3, 2)], 0.04898193359375, 1e-15);
  EXPECT_NEAR(Bedmove[bedCellAt(4, 2)], 0.01544921875, 1e-15);

  const double start[3][3] = {{0.08, 0.16, 0}, {0, 0.08, -0.08}, {0, 0, 0.08}};
  const auto startBlock = [this, &start] {
    build({box(3, 3)});
    FSets.BedSmoothOption = 5;
    FSets.BedSmoothCoef = 1;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) Bedmove[bedCellAt(i + 2, j + 2)] = start[i][j];
  };
  const auto changeVolume = [] {
    double v = 0;
    for (int i = 2; i <= 4; ++i)
      for (int j = 2; j <= 4; ++j) v += Bedmove[bedCellAt(i, j)] * Barea[bedCellAt(i, j)];
    return v;
  };
  startBlock();
  const double volume = changeVolume();
  smoothBedLevels();
  EXPECT_NEAR(changeVolume(), volume, 1e-15);
  const double spreadCorner = Bedmove[bedCellAt(2, 2)];
  EXPECT_LT(spreadCorner, 0.08);
  // Through the bed-change step the spread change is what moves the bed.
  startBlock();
  bedchange();
  EXPECT_NEAR(Bedmove[bedCellAt(2, 2)], spreadCorner, 1e-15);
  EXPECT_NEAR(bedVolumeChange(), bookedVolumeChange(), 1e-12);
  EXPECT_NEAR(bedVolumeChange(), volume, 1e-12);
}

// Option 6: on a level bed nothing moves, even without shear; on a bed
// rising in x without shear each column moves its active layer: the corners
// towards lower x rise, those towards higher x sink, by the cosine of their
// direction, and the bed movement records it.
TEST_F(BedCorrections, TransferDownTheSlope) {
  for (double slope : {0.0, 0.1}) {
    SCOPED_TRACE(slope);
    build({box(1, 1)});
    for (int i = 1; i <= 2; ++i)
      for (int j = 1; j <= 2; ++j) GridZ[i][j][1] += slope * GridX[i][j];
    generate();
    before_ = bedLevels();
    BSedDistrib[1][0][1] = 0.05;
    for (int c = 1; c <= NoCells; ++c) Ck[c] = 0;
    FSets.BedSmoothOption = 6;
    smoothBedLevels();
    const double move = slope > 0 ? 0.05 * std::sqrt(0.5) : 0;
    for (int j = 1; j <= 2; ++j) {
      EXPECT_NEAR(moveAt(1, j), move, 1e-12) << j;
      EXPECT_NEAR(moveAt(2, j), -move, 1e-12) << j;
      for (int i = 1; i <= 2; ++i) {
        EXPECT_TRUE(std::isfinite(GridZ[i][j][1]));
        EXPECT_NEAR(Grid2D[grid2d::bedMovement][i][j], moveAt(i, j), 1e-15);
      }
    }
  }
}

// Bed volume (m3) of the moves of the points of a 3 x 3 block of 1 m2
// columns (2..4 in i and j): each point's move times a quarter of the area
// of the block's columns around it.
double blockMoveVolume(const std::function<double(int, int)>& moveAt) {
  double v = 0;
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) {
      const int columns = (i == 1 || i == 4 ? 1 : 2) * (j == 1 || j == 4 ? 1 : 2);
      v += moveAt(i, j) * columns * 0.25;
    }
  return v;
}

// F 222 = 1 takes back the rise the step's column moves gave a point, no
// lower than where it stood when the step began, nor than its floor.
TEST(OutflowEdgeRule, TakesBackTheStepsRiseOnly) {
  struct Case {
    const char* what;
    double level, stepStart, afterMoves, floor, expected;
  } cases[] = {
      {"deposition taken back", 10.2, 10, 10.2, 9, 10},
      {"eroded point stays", 9.9, 10, 9.9, 9, 9.9},
      {"a bank's relief stays", 10.6, 10.6, 10.6, 9, 10.6},
      {"a later correction lowered it: down to the start", 10.1, 10, 10.2, 9, 10},
      {"a later correction raised it: only the moves' rise", 10.3, 10, 10.2, 9, 10.1},
      {"floor above the start level", 10.2, 10, 10.2, 10.15, 10.15},
      {"point below its floor stays", 9.8, 9.8, 9.8, 10, 9.8},
  };
  for (const Case& k : cases)
    EXPECT_NEAR(outflowEdgeLevel(k.level, k.stepStart, k.afterMoves, k.floor), k.expected, 1e-12) << k.what;
}

// Option 1 of F 222 on a 3 x 3 block over a 10 m bed: the step's moves
// raise some points by 0.2 m and lower one by 0.1 m; the open side of an
// outflow column on the block's edge comes back down to 10 m, booking what
// it loses by the area around each point. A point the moves did not raise
// stays, however high it stands (a bank's relief), and no point goes below
// its non-erodible level.
TEST_F(BedCorrections, OutflowEdgeLowered) {
  struct Case {
    const char* what;
    int i, j;        // the outflow column
    double flux;     // its Boutflow
    double relief;   // height of point (4, 3) above the others when the step begins
    double floor;    // non-erodible level of point (4, 2)
    double lowered;  // sum of the moves (m)
  } cases[] = {
      {"middle column of the east edge", 4, 3, -1, 0, 9, -0.2},
      {"east edge with a bank at the outlet", 4, 3, -1, 0.5, 9, -0.2},
      {"east edge, floor just below the raised point", 4, 3, -1, 0, 10.15, -0.05},
      {"middle column of the south edge", 3, 2, -1, 0, 9, -0.4},
      // Two open sides: a corner of the domain is left alone.
      {"corner column", 4, 4, -1, 0, 9, 0},
      {"inflow column", 4, 3, 1, 0, 9, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    build({box(3, 3)});
    for (int i = 0; i <= 5; ++i)
      for (int j = 0; j <= 5; ++j) Grid2D[grid2d::nonErodibleLevel][i][j] = 9;
    Grid2D[grid2d::nonErodibleLevel][4][2] = k.floor;
    GridZ[4][3][1] += k.relief;
    recordBedLevelsAtStepStart();
    const std::pair<int, int> raised[] = {{4, 2}, {3, 1}, {2, 1}, {4, 4}};
    for (auto [i, j] : raised) GridZ[i][j][1] += 0.2;
    GridZ[4][3][1] -= 0.1;
    recordBedLevelsAfterMoves();
    before_ = bedLevels();
    Boutflow[bedCellAt(k.i, k.j)] = k.flux;
    adjustOutflowBedLevel();
    double total = 0;
    for (int i = 0; i <= 5; ++i)
      for (int j = 0; j <= 5; ++j) {
        total += moveAt(i, j);
        if (moveAt(i, j) != 0) {
          EXPECT_NEAR(GridZ[i][j][1], std::max(10.0, Grid2D[grid2d::nonErodibleLevel][i][j]), 1e-12) << i << " " << j;
        }
        if (i >= 1 && i <= 4 && j >= 1 && j <= 4) {
          EXPECT_GE(GridZ[i][j][1], Grid2D[grid2d::nonErodibleLevel][i][j]) << i << " " << j;
        }
      }
    EXPECT_NEAR(total, k.lowered, 1e-12);
    EXPECT_EQ(moveAt(4, 3), 0);
    // An edge point carries two columns: it books half a column's area.
    EXPECT_NEAR(BedOutflowDefect, bedMass(-k.lowered * 0.5), 1e-9);
    EXPECT_NEAR(BedOutflowDefect, bedMass(-blockMoveVolume([this](int i, int j) { return moveAt(i, j); })), 1e-9);
  }
}

// Options 2 and 3 of F 222 put points back to the initial bed level and
// book what that takes away: option 2 the side of an outflow column that
// faces out of the block (an inflow column keeps its bed); option 3 all
// four corners of an outflow column.
TEST_F(BedCorrections, OutflowEdgeReset) {
  struct Case {
    const char* what;
    int option, i, j;
    double flux;
    std::vector<std::pair<int, int>> reset;
  } cases[] = {
      {"open side of an inflow column", 2, 2, 3, 1, {}},
      {"open side of an outflow column", 2, 3, 4, -1, {{3, 4}, {2, 4}}},
      {"two open sides", 2, 4, 2, -1, {{4, 2}, {4, 1}, {3, 1}}},
      {"no flux", 2, 2, 3, 0, {}},
      {"outflow column", 3, 3, 3, -1, {{3, 3}, {2, 3}, {3, 2}, {2, 2}}},
      {"inflow column", 3, 3, 3, 1, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    build({box(3, 3)});
    for (int i = 0; i <= 5; ++i)
      for (int j = 0; j <= 5; ++j) Grid2D[grid2d::initialBedLevel][i][j] = 9.5;
    FSets.EdgeBedOption = k.option;
    Boutflow[bedCellAt(k.i, k.j)] = k.flux;
    adjustOutflowBedLevel();
    for (int i = 0; i <= 5; ++i)
      for (int j = 0; j <= 5; ++j) {
        bool isReset = false;
        for (auto p : k.reset) isReset = isReset || p == std::pair{i, j};
        EXPECT_EQ(moveAt(i, j), isReset ? -0.5 : 0) << i << " " << j;
      }
    EXPECT_NEAR(BedOutflowDefect, bedMass(-blockMoveVolume([this](int i, int j) { return moveAt(i, j); })), 1e-9);
  }
}

// A 7 x 7 block with its middle column (5, 5) dry: the four columns around
// it and those of the block's edge are bank columns. Point (6, 5), a corner
// of bank column (6, 5) alone among the bank columns, and point (3, 3),
// inside the wet area, are raised 0.3 m and the grid is built anew, so
// the bed faces slope. With a failure factor of 0.1 only column (6, 5)
// fails; it moves 0.008 x sqrt(0.15^2 + 0.15^2) in all, half of it off the
// raised corner, a sixth onto each other corner. A corner stopped at its
// non-erodible level gives less, and the others rise by a third of what it
// gave: the corners carry equal areas, and the bed keeps its volume.
TEST_F(BedCorrections, SeepageFailureOfABankColumn) {
  struct Case {
    const char* what;
    double floorBelow;  // non-erodible level below the raised corner
  } cases[] = {
      {"free corner", 1},
      {"corner stopped at the non-erodible level", 0.0005},
  };
  const double dz = 0.008 * std::hypot(0.15, 0.15);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    build({box(7, 7)});
    GridZ[6][5][1] += 0.3;
    GridZ[3][3][1] += 0.3;
    generate();
    makeDry(5, 5);
    before_ = bedLevels();
    Grid2D[grid2d::nonErodibleLevel][6][5] = GridZ[6][5][1] - k.floorBelow;
    FSets.SeepageFailureFlag = 1;
    FSets.SeepageFailureFactor = 0.1;
    const double volume = bedVolumeChange();
    bedchange();
    const double sink = std::fmin(dz / 2, k.floorBelow);
    EXPECT_NEAR(moveAt(6, 5), -sink, 1e-13);
    for (auto [i, j] : {std::pair{5, 5}, {5, 4}, {6, 4}}) EXPECT_NEAR(moveAt(i, j), sink / 3, 1e-13) << i << " " << j;
    double moved = 0;
    for (int i = 0; i <= GSets.NoGridI + 1; ++i)
      for (int j = 0; j <= GSets.NoGridJ + 1; ++j) {
        moved += std::fabs(moveAt(i, j));
        EXPECT_NEAR(Grid2D[grid2d::bedMovement][i][j], moveAt(i, j), 1e-15) << i << " " << j;
      }
    EXPECT_NEAR(moved, 2 * sink, 1e-13);
    EXPECT_NEAR(bedVolumeChange(), volume, 1e-13);
  }
}

// The seepage failure recomputes the groundwater levels first (F 262 above
// 0); a grid without the groundwater block has none to compute, and the run
// ends naming the data sets that make one.
TEST_F(BedCorrections, SeepageFailureWithoutAGroundwaterBlockEndsTheRun) {
  build({box(7, 7)});
  generate();
  makeDry(5, 5);
  FSets.GroundwaterOption = 1;
  Bwlinit.reset();
  Bwlinit.allocate(Bedmove.size());
  FSets.SeepageFailureFlag = 1;
  FSets.SeepageFailureFactor = 0.1;
  Groundwater.started = false;
  EXPECT_EXIT(bedchange(), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_NE(log().find("Error in groundwater computation: groundwater grid not generated\n"), std::string::npos);
}

}  // namespace
}  // namespace quelm::test
