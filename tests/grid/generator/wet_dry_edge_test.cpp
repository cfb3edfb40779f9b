#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "control/control.h"
#include "grid/generator/generator.h"
#include "grid/generator/generator_internal.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::CaseDir;
using test::InDir;

Vec1<int>& pointOf(int corner) {
  Vec1<int>* a[9] = {nullptr, &Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4, &Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8};
  return *a[corner];
}

// The points of corner 1..4 of column (i, j) and of the corners above it,
// from the bottom cell up.
std::vector<int> cornerLine(int i, int j, int corner) {
  int c = static_cast<int>(GridZ[i][j][0]);
  std::vector<int> points{pointOf(corner)[c]};
  for (; c > 0; c = Ccellt[c]) points.push_back(pointOf(corner + 4)[c]);
  return points;
}

// Every point of the line stands at (x, y).
void expectLineAt(int i, int j, int corner, double x, double y) {
  for (int p : cornerLine(i, j, corner)) {
    EXPECT_NEAR(Px[p], x, 1e-12) << "column " << i << " " << j << " corner " << corner << " point " << p;
    EXPECT_NEAR(Py[p], y, 1e-12) << "column " << i << " " << j << " corner " << corner << " point " << p;
  }
}

// Plan area of the bottom of cell c as the metric measures it (by the
// diagonals); the cell's volume has its sign.
double planArea(int c) {
  auto x = [c](int k) { return Px[pointOf(k)[c]]; };
  auto y = [c](int k) { return Py[pointOf(k)[c]]; };
  return 0.5 * ((x(1) - x(3)) * (y(2) - y(4)) - (x(2) - x(4)) * (y(1) - y(3)));
}

// Unit-square columns (lines at x = i - 1, y = j - 1) of box cells, every
// grid line 0.3 m deep; T = DryDepth = 0.1 (F 102 = 1).
class WetDryEdge : public ::testing::Test {
 protected:
  void SetUp() override {
    test::SmallModel m;
    m.gridI = m.gridJ = 8;
    m.gridK = 3;
    test::allocateSmallModel(m);
    FSets.WetDryEdgeMode = 1;
    DryDepth = 0.1;
    MpiBlock = 0;
    MpiRank = 0;
    NoProcesses = 1;
  }
  void TearDown() override {
    MpiBlock = 0;
    MpiRank = 0;
    NoProcesses = 1;
  }

  void build(int nI, int nJ, int nK = 2, double dz = 1.0) {
    test::BoxBlock b;
    b.nI = nI;
    b.nJ = nJ;
    b.nK = nK;
    b.dz = dz;
    ASSERT_TRUE(test::buildBox(b));
    for (int i = 1; i <= nI + 1; ++i)
      for (int j = 1; j <= nJ + 1; ++j) depth(i, j, 0.3);
    for (int i = 2; i <= nI + 1; ++i)
      for (int j = 2; j <= nJ + 1; ++j) GridNoCells[i][j] = nK;
  }
  static void depth(int i, int j, double h) {
    GridZ[i][j][1] = 0;
    GridZ[i][j][GSets.NoGridK] = h;
  }
  std::string log() const { return dir_.read("rezizo.mpi1"); }

  CaseDir dir_;
  InDir in_{dir_};
};

// Two columns in i. Line (2, 1), corner 1 of the east column, is dry; line
// (2, 2) above it is wet; the west column is there and the south side and
// south-west diagonal are open: the line moves along the edge to where the
// interpolated depth is T, at most F 89 of the way.
TEST_F(WetDryEdge, EdgeMoveStopsWhereTheInterpolatedDepthIsTheThreshold) {
  struct Case {
    double h1, fraction, y;
  } cases[] = {
      {0.0, 0.5, 1.0 / 3},     // (0.1 - 0) / (0.3 - 0)
      {0.0, 0.25, 0.25},       // cut to F 89
      {-0.1, 0.5, 0.5},        // surface below the bed: 0.2 / 0.4
      {0.1, 0.5, 0.0},         // exactly T: neither dry nor wet
      {0.1 - 1e-9, 0.5, 1e-9 / (0.2 + 1e-9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h1);
    SetUp();
    build(2, 1);
    FSets.MaxCornerFraction = c.fraction;
    depth(2, 1, c.h1);
    adjustWetDryPoints();
    expectLineAt(3, 2, 1, 1.0, c.y);  // the east column's corner 1
    expectLineAt(2, 2, 2, 1.0, c.y);  // the same line seen from the west column
    for (int corner = 2; corner <= 4; ++corner) {
      const int line[5][2] = {{0, 0}, {2, 1}, {3, 1}, {3, 2}, {2, 2}};
      expectLineAt(3, 2, corner, line[corner][0] - 1.0, line[corner][1] - 1.0);
    }
  }
}

// Three columns in i with the west lines (1, 1) and (1, 2) and the east
// lines (4, 1) and (4, 2) dry: the open corners of the end columns move
// toward their wet neighbour lines (corner rules), unless F 315 keeps the
// first and last i columns out.
TEST_F(WetDryEdge, ShrunkIRangeLeavesTheEndColumnsAlone) {
  for (int shrink : {0, 1}) {
    SCOPED_TRACE(shrink);
    SetUp();
    build(3, 1);
    FSets.ShrinkIRangeFlag = shrink;
    for (int j : {1, 2}) depth(1, j, 0.0), depth(4, j, 0.0);
    adjustWetDryPoints();
    const double share = shrink ? 0.0 : 1.0 / 3;
    expectLineAt(2, 2, 1, share, 0.0);
    expectLineAt(2, 2, 4, share, 1.0);
    expectLineAt(4, 2, 2, 3.0 - share, 0.0);
    expectLineAt(4, 2, 3, 3.0 - share, 1.0);
  }
}

// In MPI block mode the first two i lines of block 1 (held by the previous
// process too) and the last two (held by the next) never move, which F 1 D
// logs; one process alone has no shared lines.
TEST_F(WetDryEdge, LinesSharedWithANeighbouringProcessStay) {
  struct Case {
    int block, rank, processes;
    bool moves;
  } cases[] = {{0, 0, 1, true}, {1, 0, 1, true}, {2, 1, 2, false}, {1, 0, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rank);
    SetUp();
    MpiBlock = c.block;
    MpiRank = c.rank;
    NoProcesses = c.processes;
    FSets.DebugLetter = 'D';
    build(2, 1);
    depth(2, 1, 0.0);
    adjustWetDryPoints();
    expectLineAt(3, 2, 1, 1.0, c.moves ? 1.0 / 3 : 0.0);
    const std::string text = dir_.read("rezizo.mpi" + std::to_string(c.rank + 1));
    EXPECT_EQ(text.find("edge move of corner 1 of column 3 2 left out: its line is shared") == std::string::npos,
              c.moves);
  }
}

// F 102 = 2 first gives the lines i = iFirst - 1 .. iLast - 1, j = jFirst ..
// jLast at least DryDepth of water (the surface, not the points, moves);
// in block mode not the lines a neighbouring process shares.
TEST_F(WetDryEdge, ModeTwoLiftsTheSurfaceOfDryLines) {
  for (int rank : {0, 1}) {
    SCOPED_TRACE(rank);
    SetUp();
    MpiBlock = rank + 1;
    MpiRank = rank;
    NoProcesses = rank + 1;
    build(2, 1);
    FSets.WetDryEdgeMode = 2;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 2; ++j) depth(i, j, -0.2);
    adjustWetDryPoints();
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 2; ++j) {
        const bool lifted = rank == 0 && j == 2 && i <= 2;  // on rank 1, lines 1 and 2 are shared
        EXPECT_DOUBLE_EQ(GridZ[i][j][GSets.NoGridK], lifted ? 0.1 : -0.2) << i << " " << j;
      }
  }
}

// Moves that would leave a cell without plan area are cut back. With F 89 =
// 1 the dry south lines of the middle column move almost onto the wet north
// lines; the second of them would squash the middle column flat.
TEST_F(WetDryEdge, MoveThatWouldFlattenACellIsCutBack) {
  build(3, 1);
  FSets.MaxCornerFraction = 1.0;
  FSets.DebugLetter = 'D';
  for (int i : {2, 3}) depth(i, 1, 0.0), depth(i, 2, 0.1 + 1e-12);
  adjustWetDryPoints();
  for (int c = 1; c <= NoCells; ++c) EXPECT_GT(planArea(c), 0.1) << "cell " << c;
  EXPECT_NE(log().find("cut back to 0.5 of its length"), std::string::npos);
}

// A single column of two cells whose corner 1 is free (south, west and
// south-west open): pulled along the diagonal by 0.9 times the shallower
// adjacent depth over T (at least half of that), snapped onto the nearer
// adjacent corner when its own surface lies below its bed or with F 245;
// left alone when its adjacent lines are not both dry, even though corner 2
// would qualify.
TEST_F(WetDryEdge, FreeCornerIsPulledOrSnapped) {
  struct Case {
    double h1, h2, h4;
    int snapFlag;
    double x, y;
  } cases[] = {
      {0.05, 0.02, 0.04, 0, 0.55, 0.55},  // r = 0.2 raised to 0.5, g = 0.45
      {0.05, 0.08, 0.09, 0, 0.28, 0.28},  // r = 0.8, g = 0.72
      {-0.05, 0.02, 0.04, 0, 0.0, 1.0},   // below its bed: a tie goes to line 4
      {0.05, 0.02, 0.04, 1, 0.0, 1.0},    // F 245 second value
      {0.05, 0.3, 0.02, 0, 0.0, 0.0},     // line 2 wet: no free corner move
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h2);
    SetUp();
    build(1, 1);
    depth(1, 1, c.h1);
    depth(2, 1, c.h2);
    depth(1, 2, c.h4);
    if (c.h2 > 0.1) depth(2, 2, 0.02);
    FSets.FreeCornerToNearerLine = c.snapFlag;
    adjustWetDryPointsCells();
    expectLineAt(2, 2, 1, c.x, c.y);
    expectLineAt(2, 2, 2, 1.0, 0.0);
    expectLineAt(2, 2, 3, 1.0, 1.0);
    EXPECT_EQ(Ctrekant[1], 0);
  }
}

// With T = 0 the pull would divide by zero: the column keeps its corners.
TEST_F(WetDryEdge, ZeroThresholdLeavesTheColumnUnchanged) {
  build(1, 1);
  DryDepth = 0;
  for (int i : {1, 2})
    for (int j : {1, 2}) depth(i, j, -0.1);
  const std::vector<double> x(Px.data(), Px.data() + NoPoints + 1), y(Py.data(), Py.data() + NoPoints + 1),
      z(Pz.data(), Pz.data() + NoPoints + 1);
  adjustWetDryPoints();
  adjustWetDryPointsCells();
  for (int p = 1; p <= NoPoints; ++p) {
    EXPECT_EQ(Px[p], x[p]);
    EXPECT_EQ(Py[p], y[p]);
    EXPECT_EQ(Pz[p], z[p]);
  }
  EXPECT_NE(log().find("the threshold depth is 0"), std::string::npos);
}

// Two single-cell columns side by side in i, each with a qualifying free
// corner (1 in the west, 2 in the east): with F 235 from 1 to 28 they are
// triangles, marked 1 and 2 and then paired as 5 and 6; with F 235 = 0 only
// the corners move.
TEST_F(WetDryEdge, TrianglesAreMarkedAndPaired) {
  for (int variant : {0, 1}) {
    SCOPED_TRACE(variant);
    SetUp();
    build(2, 1, 1);
    FSets.TriangleVariant = variant;
    for (int i : {1, 2, 3}) depth(i, 2, 0.02);
    depth(2, 1, 0.02);
    adjustWetDryPointsCells();
    const int west = static_cast<int>(GridZ[2][2][0]), east = static_cast<int>(GridZ[3][2][0]);
    EXPECT_EQ(Ctrekant[west], variant ? 5 : 0);
    EXPECT_EQ(Ctrekant[east], variant ? 6 : 0);
    expectLineAt(2, 2, 1, 0.55, 0.55);
    expectLineAt(3, 2, 2, 2.0 - 0.55, 0.55);
  }
}

// F 235 = 16: a column whose roughness exceeds 20 times its mean depth has
// its deepest corner's bed point lowered by 0.2 ks. During the generation
// Croughness is numbered as the previous grid: the column's roughness is
// that of its previous bottom cell (GridFirstCell_old), not of the cell that
// now has its number.
TEST_F(WetDryEdge, RoughShallowColumnTakesTheRoughnessOfItsPreviousCells) {
  build(1, 1, 1, 0.1);
  FSets.TriangleVariant = 16;
  for (int i : {1, 2})
    for (int j : {1, 2}) depth(i, j, 0.02);
  depth(2, 2, 0.04);
  GridFirstCell_old[2][2] = 5;
  Croughness[5] = 1.0;   // the column's roughness in the previous grid
  Croughness[1] = 1e-3;  // another column's, under the new number of this one
  adjustWetDryPointsCells();
  EXPECT_NEAR(Pz[Cpoint3[1]], 0.1 - 0.2, 1e-12);
  EXPECT_EQ(Pz[Cpoint2[1]], 0.0);
}

// The common tail runs the stage for F 64 = 2..4, 11..13, 30..40 and 100 up
// only. Two columns in i and two rows in j from a generation: the south
// lines dry (bed 1.05 m, water 1 m), the middle lines 0.3 m deep; the
// east column's corner 1 moves north to where the interpolated depth is T
// when the stage runs.
TEST_F(WetDryEdge, TheGeneratorRunsTheStageForItsAlgorithms) {
  struct Case {
    int algorithm;
    bool runs;
  } cases[] = {{1, false}, {31, true}, {2, true},  {8, false}, {11, true}, {3, true},
               {4, true},  {33, true}, {5, false}, {35, true}, {6, false}, {36, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.algorithm);
    test::SmallModel m;
    m.gridI = m.gridJ = 8;
    m.gridK = 11;
    test::allocateSmallModel(m);
    FSets.GridAlgorithm = c.algorithm;
    FSets.ColumnWalkUp = c.algorithm == 8 || c.algorithm == 11 ? 0 : 1;
    FSets.WetDryEdgeMode = 1;
    DryDepth = 0.1;
    OneCellDepth = 0.2;
    Iter = 0;
    Block& k = Blocks[1];
    k = Block{};
    k.iFirst = 2, k.iLast = 3, k.jFirst = 2, k.jLast = 3, k.zLevelFlag = 1;
    NoBlocks = 1;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        GridX[i][j] = i - 1;
        GridY[i][j] = j - 1;
        const double zb = j == 1 ? 1.05 : j == 2 ? 0.7 : 0.0;
        for (int n = 1; n <= GSets.NoGridK; ++n) GridZ[i][j][n] = zb + (1.0 - zb) * (n - 1) / (GSets.NoGridK - 1);
      }
    ASSERT_EQ(Unstructure(), 1);
    const int u = static_cast<int>(GridZ[3][2][0]);
    ASSERT_GE(u, 1);
    // The depths as the algorithm leaves them (F 64 = 31 lifts a dry line's
    // surface onto its bed).
    const double h1 = depthAt(2, 1), h4 = depthAt(2, 2);
    EXPECT_NEAR(Py[Cpoint1[u]], c.runs ? (0.1 - h1) / (h4 - h1) : 0.0, 1e-12);
    for (int cell = 1; cell <= NoCells; ++cell) EXPECT_GT(planArea(cell), 0) << "cell " << cell;
  }
}

}  // namespace
}  // namespace quelm::test
