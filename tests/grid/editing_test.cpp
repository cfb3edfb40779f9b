// The structured-grid editing tools, gridchange, the point tests and the arc
// fit of the W 6 points.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "control/control.h"
#include "grid/grid.h"
#include "io/result_box.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

bool editingContains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Block 1 over the grid lines i = 1..6, j = 1..5 of a uniform grid, lines
// 2 m apart in x and 3 m in y, bed at 0.1 i, surface at 2; NoGridK 3.
class GridEditing : public test::InCaseDir {
 protected:
  void SetUp() override {
    dir_.write("rezizo.mpi1", "");
    test::allocateStructuredGrid(8, 6, 3);
    NoBlocks = 1;
    Blocks[1].iFirst = 2, Blocks[1].iLast = 6, Blocks[1].jFirst = 2, Blocks[1].jLast = 5;
    CurrentBlock = 0;
    for (int i = 0; i <= GSets.NoGridI + 1; ++i)
      for (int j = 0; j <= GSets.NoGridJ + 1; ++j) {
        GridX[i][j] = uniformX(i);
        GridY[i][j] = uniformY(j);
        GridZ[i][j][1] = 0.1 * i;
        GridZ[i][j][2] = 1;
        GridZ[i][j][3] = 2;
      }
  }
  void TearDown() override {
    resetArrayPointers();
    NoBlocks = 0;
    CurrentBlock = 0;
    MpiBlock = 0;
  }
  static double uniformX(int i) { return 2.0 * i; }
  static double uniformY(int j) { return 3.0 * j; }
  // The largest distance of a line of the block from the uniform grid.
  static double departure() {
    double worst = 0;
    for (int i = 1; i <= 6; ++i)
      for (int j = 1; j <= 5; ++j)
        worst = std::max({worst, std::fabs(GridX[i][j] - uniformX(i)), std::fabs(GridY[i][j] - uniformY(j))});
    return worst;
  }
  // Moves the inner lines off the uniform grid.
  static void scramble() {
    for (int i = 2; i <= 5; ++i)
      for (int j = 2; j <= 4; ++j) {
        GridX[i][j] += 0.3 * std::sin(i * 7.0 + j);
        GridY[i][j] += 0.4 * std::cos(i * 3.0 - j);
        GridZ[i][j][1] += 0.5;
      }
  }
};

// On a grid that is already uniform the smoothers and the interpolations
// move nothing; from a scrambled inner grid the interpolations give it back.
TEST_F(GridEditing, UniformGridIsAFixedPointAndInterpolationsRestoreIt) {
  const struct {
    const char* name;
    std::function<void()> tool;
    bool restores;
  } tools[] = {{"elliptic", smoothGridElliptic, false},
               {"laplace", smoothGridLaplace, false},
               {"along j", interpolateGridAlongJ, true},
               {"along i", interpolateGridAlongI, true},
               {"transfinite", interpolateGridTransfinite, true}};
  for (const auto& t : tools) {
    SCOPED_TRACE(t.name);
    SetUp();
    t.tool();
    EXPECT_LT(departure(), 1e-12);
    EXPECT_EQ(CurrentBlock, 1);
    if (!t.restores) continue;
    scramble();
    t.tool();
    EXPECT_LT(departure(), 1e-12);
    double bed = 0;
    for (int i = 2; i <= 5; ++i)
      for (int j = 2; j <= 4; ++j) bed = std::max(bed, std::fabs(GridZ[i][j][1] - 0.1 * i));
    EXPECT_LT(bed, 1e-12);
  }
}

// A W 6 point on an inner line stays under both smoothers, which move the
// other scrambled points towards the uniform grid; the interpolations move
// it. A block of coinciding lines gives no non-finite coordinate.
TEST_F(GridEditing, FixedPointsAndDegenerateBlocks) {
  const struct {
    const char* name;
    std::function<void()> tool;
    bool keepsFixed;
  } tools[] = {{"elliptic", smoothGridElliptic, true},
               {"laplace", smoothGridLaplace, true},
               {"transfinite", interpolateGridTransfinite, false}};
  for (const auto& t : tools) {
    SCOPED_TRACE(t.name);
    SetUp();
    scramble();
    NoMovePointCount = 1;
    NoMovePointI[1] = 3, NoMovePointJ[1] = 3;
    const double x = GridX[3][3], y = GridY[3][3];
    const double before = std::fabs(GridX[4][3] - uniformX(4)) + std::fabs(GridY[4][3] - uniformY(3));
    t.tool();
    EXPECT_EQ(GridX[3][3] == x && GridY[3][3] == y, t.keepsFixed);
    EXPECT_LT(std::fabs(GridX[4][3] - uniformX(4)) + std::fabs(GridY[4][3] - uniformY(3)), before);
  }
  SetUp();
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 5; ++j) GridX[i][j] = GridY[i][j] = 5;
  smoothGridElliptic();
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 5; ++j) EXPECT_EQ(GridX[i][j], 5.0);
  GridX[3][3] = 6;  // lines that coincide in part
  smoothGridElliptic();
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 5; ++j) EXPECT_TRUE(std::isfinite(GridX[i][j]) && std::isfinite(GridY[i][j]));
}

// Edge points between anchors: evenly spaced between the ends, each half
// evenly spaced around a W 6 point or a connection end.
TEST_F(GridEditing, EdgePointsBetweenAnchors) {
  for (int i = 2; i <= 5; ++i) GridX[i][1] = 100 + i * i;  // the south edge out of place
  interpolateBlockEdges();
  for (int i = 1; i <= 6; ++i) EXPECT_NEAR(GridX[i][1], uniformX(i), 1e-12) << i;

  NoMovePointCount = 1;
  NoMovePointI[1] = 3, NoMovePointJ[1] = 1;
  GridX[3][1] = 10;
  NoConnections = 1;
  Connections[0] = Connection{.i1 = 6, .i2 = 9, .j1 = 3, .j2 = 9};  // (6, 3) on the east edge
  GridX[6][3] = 20;
  interpolateBlockEdges();
  const double south[] = {2, 6, 10, 10 + 2.0 / 3, 10 + 4.0 / 3, 12};
  for (int i = 1; i <= 6; ++i) EXPECT_NEAR(GridX[i][1], south[i - 1], 1e-12) << i;
  const double east[] = {12, 16, 20, 16, 12};  // j = 1..5, anchors at j = 1, 3, 5
  for (int j = 1; j <= 5; ++j) EXPECT_NEAR(GridX[6][j], east[j - 1], 1e-12) << j;
  NoConnections = 0;
}

TEST_F(GridEditing, NoNestedBlockCopiesNoBed) {
  const double bed = GridZ[3][3][1];
  copyBedAcrossOverlappingBlocks();
  EXPECT_EQ(GridZ[3][3][1], bed);
}

// The Z data sets of `control`: levels between bed and surface by their
// percentages in the region; refusals.
TEST_F(GridEditing, GridchangeRedistributesLevels) {
  dir_.write("control", "T River Zambezi reach\nG 1 8 6 3\nZ 2 4 2 3 0 50 100\nP 3 3 4 2 1\n");
  gridchange();
  EXPECT_DOUBLE_EQ(GridZ[3][2][2], 0.5 * (0.3 + 2));
  EXPECT_DOUBLE_EQ(GridZ[4][3][2], 0.5 * (0.4 + 2));
  EXPECT_EQ(GridZ[5][3][2], 1.0);  // outside the region
  EXPECT_EQ(PSets.PlotJ, 4);
  EXPECT_TRUE(editingContains(log(), " In gridchange \n\n End of gridchange \n\n")) << log();
  EXPECT_EQ(std::string(StatusText), " After gridchange  ");

  const struct {
    const char* text;
    int code;
    const char* message;
  } refusals[] = {{"Z 2 4 2 3 0 60 50\n", -1, "Input error for Z in control"},
                  {"Z 2 4 2 7 0 50 100\n", -1, "Input error for Z in control"},
                  {"Z 2 4 2 3 0 50 99\n", -1, "Input error for Z in control"},
                  {"P 3 3 40 2 1\n", -1, "Input error for P 3 in control"},
                  // The control reader's number rule: "5O" is no number.
                  {"T title\nZ 2 4 2 3 0 5O 100\n", -1, "Error for Z in control: value 6, \"5O\""}};
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.text);
    dir_.write("control", r.text);
    EXPECT_EXIT(gridchange(), ::testing::ExitedWithCode(r.code & 0xff), "");
    EXPECT_TRUE(editingContains(log(), r.message)) << log();
  }
  GSets.NoGridK = 29;
  dir_.write("control", "Z 2 4 2 3\n");
  EXPECT_EXIT(gridchange(), ::testing::ExitedWithCode(2), "");
  EXPECT_TRUE(editingContains(log(), "Increase array size kLevelTable (30) of the Z data set, or give G 1 at most 28 levels\n")) << log();
}

// Strictly inside or not: a point on an edge is outside, an outline running
// the other way holds nothing.
TEST(PointTests, TrianglesAndQuadrilaterals) {
  // Clockwise: (0,0) (0,2) (2,0); and the square (0,0) (0,2) (2,2) (2,0).
  EXPECT_EQ(isPointInTriangle(0.5, 0.5, 0, 0, 0, 2, 2, 0), 1);
  EXPECT_EQ(isPointInTriangle(1, 1, 0, 0, 0, 2, 2, 0), 0);  // on the edge
  EXPECT_EQ(isPointInTriangle(0.5, 0.5, 0, 0, 2, 0, 0, 2), 0);  // counter-clockwise
  EXPECT_EQ(isPointInQuadrilateral(1, 1, 0, 0, 0, 2, 2, 2, 2, 0), 1);
  EXPECT_EQ(isPointInQuadrilateral(2, 1, 0, 0, 0, 2, 2, 2, 2, 0), 0);
  EXPECT_EQ(isPointInQuadrilateral(1, 1, 0, 0, 2, 0, 2, 2, 0, 2), 0);
  EXPECT_EQ(isPointInQuadrilateral(3, 1, 0, 0, 0, 2, 2, 2, 2, 0), 0);
}

// The last three W 6 points on one i line and on a circle: the lines between
// the first and the last go onto that circle in equal steps; three points on
// a straight line move nothing.
TEST_F(GridEditing, ArcThroughTheLastThreeFixedPoints) {
  const double cx = 10, cy = 5, r = 7, pi = std::acos(-1.0);
  auto place = [&](int j, double degrees) {
    GridX[3][j] = cx + r * std::cos(degrees * pi / 180);
    GridY[3][j] = cy + r * std::sin(degrees * pi / 180);
  };
  place(1, 0);
  place(2, 50);  // to be moved to 20
  place(3, 30);  // B: anywhere on the circle
  place(5, 80);
  NoMovePointCount = 4;
  NoMovePointI[1] = 4, NoMovePointJ[1] = 4;
  NoMovePointI[2] = 3, NoMovePointJ[2] = 1;
  NoMovePointI[3] = 3, NoMovePointJ[3] = 3;
  NoMovePointI[4] = 3, NoMovePointJ[4] = 5;
  fitArcToNoMovePoints();
  for (int j = 1; j <= 5; ++j) {
    const double angle = 20.0 * (j - 1) * pi / 180;
    EXPECT_NEAR(GridX[3][j], cx + r * std::cos(angle), 1e-9) << j;
    EXPECT_NEAR(GridY[3][j], cy + r * std::sin(angle), 1e-9) << j;
  }
  SetUp();
  NoMovePointCount = 3;
  for (int n = 1; n <= 3; ++n) NoMovePointI[n] = 3, NoMovePointJ[n] = 2 * n - 1;
  GridX[3][2] = 99;
  fitArcToNoMovePoints();  // the three lie on x = 6
  EXPECT_EQ(GridX[3][2], 99.0);
  NoMovePointCount = 0;
}

TEST_F(GridEditing, KoosurfThatCannotBeOpenedEndsTheRun) {
  std::filesystem::create_directory("koosurf");
  EXPECT_EXIT(writeKoosurf(), ::testing::ExitedWithCode(-3 & 0xff), "");
  EXPECT_TRUE(editingContains(log(), "Error, cannot open file 'koosurf' (Is a directory)\n")) << log();
}

}  // namespace
}  // namespace quelm::test
