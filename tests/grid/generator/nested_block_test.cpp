#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <tuple>

#include "grid/generator/generator.h"
#include "grid/generator/generator_internal.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/generated_grid.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::CaseDir;
using test::InDir;

double flatNestedBed(int, int) { return 0.0; }

void allocate(int gridI, int gridJ, int gridK = 3) {
  test::SmallModel m;
  m.gridI = gridI;
  m.gridJ = gridJ;
  m.gridK = gridK;
  m.maxCells = 6000;
  m.maxSurfaces = 25000;
  m.maxPoints = 12000;
  m.maxConnSurfaces = 4000;
  test::allocateSmallModel(m);
}

void setWindow(int i1, int i2, int j1, int j2) { FSets.NestI1 = i1, FSets.NestI2 = i2, FSets.NestJ1 = j1, FSets.NestJ2 = j2; }

bool sameConnection(const Connection& c, int i1, int j1, int i2, int j2) {
  return c.i1 == i1 && c.j1 == j1 && c.i2 == i2 && c.j2 == j2;
}

TEST(NestedBlock, WindowOfThreeByTwoColumnsAfterABlockEndingAtJ50) {
  CaseDir dir("nested-block-record");
  InDir in(dir);
  allocate(20, 64);
  test::placeBlock(1, 2, 19, 2, 50, flatNestedBed, 1.0);
  setWindow(10, 12, 20, 21);
  addNestedBlock();

  ASSERT_EQ(NoBlocks, 2);
  const Block& k = Blocks[2];
  EXPECT_EQ(std::tie(k.iFirst, k.iLast, k.jFirst, k.jLast), std::make_tuple(2, 16, 52, 63));
  EXPECT_EQ(std::tie(k.nestLevel, k.blockType, k.zLevelFlag, k.uniformLevels), std::make_tuple(2, 0, 1, GSets.NoGridK));

  // Coarse lines 8 and 13 in i, 18 and 22 in j are the fine block's outer lines.
  EXPECT_EQ(GridX[1][51], GridX[8][18]);
  EXPECT_EQ(GridY[1][51], GridY[8][18]);
  EXPECT_EQ(GridX[16][63], GridX[13][22]);
  EXPECT_EQ(GridY[16][63], GridY[13][22]);

  // The coarse columns under the block get no cells; the others do.
  for (int i = 8; i <= 14; ++i)
    for (int j = 18; j <= 23; ++j) {
      const bool covered = i >= 9 && i <= 13 && j >= 19 && j <= 22;
      EXPECT_EQ(GridBlocked[i][j], covered ? 1 : 0) << i << " " << j;
    }
  // Of the outer ring only the middle column of each window column is open;
  // the inner corner columns are closed, the other inner columns open.
  auto open = [](int i, int j) { return GridBlocked[i][j] == 0; };
  for (int i = 2; i <= 16; ++i) {
    const bool ringOpen = i == 6 || i == 9 || i == 12;
    EXPECT_EQ(open(i, 52), ringOpen) << i;
    EXPECT_EQ(open(i, 63), ringOpen) << i;
  }
  for (int j = 52; j <= 63; ++j) {
    const bool ringOpen = j == 56 || j == 59;
    EXPECT_EQ(open(2, j), ringOpen) << j;
    EXPECT_EQ(open(16, j), ringOpen) << j;
  }
  for (auto [i, j] : {std::pair{3, 53}, {3, 62}, {15, 53}, {15, 62}}) EXPECT_FALSE(open(i, j));
  EXPECT_TRUE(open(4, 53));
  EXPECT_TRUE(open(9, 58));

  // The open ring column (6, 52) spans the whole coarse side of column
  // (10, 18); the second-ring column (4, 53) the side of column (9, 18).
  EXPECT_EQ(GridX[5][51], GridX[9][18]);
  EXPECT_EQ(GridX[6][51], GridX[10][18]);
  EXPECT_EQ(GridX[3][52], GridX[8][18]);
  EXPECT_EQ(GridX[4][52], GridX[9][18]);
  EXPECT_EQ(GridY[4][52], GridY[9][18]);

  ASSERT_EQ(NoConnections, 12);
  EXPECT_TRUE(sameConnection(Connections[0], 3, 52, 2, 53));
  EXPECT_TRUE(sameConnection(Connections[1], 3, 52, 8, 18));
  EXPECT_TRUE(sameConnection(Connections[2], 2, 53, 8, 18));
  EXPECT_TRUE(sameConnection(Connections[3], 15, 61, 14, 62));
  EXPECT_TRUE(sameConnection(Connections[4], 15, 61, 13, 22));
  EXPECT_TRUE(sameConnection(Connections[8], 15, 53, 13, 18));
  EXPECT_TRUE(sameConnection(Connections[11], 3, 62, 8, 22));
  for (int r = 0; r < 12; ++r) {
    const Connection& c = Connections[r];
    EXPECT_EQ(GridX[c.i1][c.j1], GridX[c.i2][c.j2]) << r;
    EXPECT_EQ(GridY[c.i1][c.j1], GridY[c.i2][c.j2]) << r;
  }

  // A second run rebuilds the same block in place.
  addNestedBlock();
  EXPECT_EQ(NoBlocks, 2);
  EXPECT_EQ(NoConnections, 12);
  EXPECT_EQ(std::tie(Blocks[2].jFirst, Blocks[2].jLast), std::make_tuple(52, 63));
  EXPECT_TRUE(sameConnection(Connections[11], 3, 62, 8, 22));

  // Without a window nothing happens.
  FSets.NestI1 = 0;
  addNestedBlock();
  EXPECT_EQ(NoBlocks, 2);
}

// Coarse grid lines of a skewed geo-referenced grid: fine points are the
// bilinear interpolation at the thirds, exact on coarse points and sides.
TEST(NestedBlock, FinePointsAreBilinearAtTheThirdsInGeoReferencedCoordinates) {
  CaseDir dir("nested-block-points");
  InDir in(dir);
  allocate(16, 30);
  test::placeBlock(1, 2, 12, 2, 12, flatNestedBed, 1.0);
  auto x = [](int i, int j) { return 512345.678 + 7.3 * i + 1.1 * j + 0.05 * i * j; };
  auto y = [](int i, int j) { return 6612345.432 + 0.7 * i + 9.1 * j + 0.03 * i * i; };
  auto bed = [](int i, int j) { return -3.0 + 0.01 * i - 0.02 * j + 0.003 * i * j; };
  for (int i = 0; i <= 13; ++i)
    for (int j = 0; j <= 13; ++j) GridX[i][j] = x(i, j), GridY[i][j] = y(i, j), GridZ[i][j][1] = bed(i, j);
  setWindow(6, 7, 6, 7);
  addNestedBlock();
  const Block& k = Blocks[2];

  // The coarse cells whose fine points the outline leaves in place: those
  // of the window and the inner half of its ring.
  double worst = 0;
  for (int i = 5; i <= 6; ++i) {
    for (int j = 5; j <= 6; ++j) {
      for (int a = 0; a < 3; ++a) {
        for (int b = 0; b < 3; ++b) {
          const int I = k.iFirst + 5 + 3 * (i - 6) + a, J = k.jFirst + 5 + 3 * (j - 6) + b;
          const long double s = a / 3.0L, t = b / 3.0L;
          auto exact = [&](auto f) {
            return (1 - s) * (1 - t) * f(i, j) + s * (1 - t) * f(i + 1, j) + (1 - s) * t * f(i, j + 1) +
                   s * t * f(i + 1, j + 1);
          };
          const long double dx = GridX[I][J] - exact([&](int p, int q) { return (long double)x(p, q); });
          const long double dy = GridY[I][J] - exact([&](int p, int q) { return (long double)y(p, q); });
          worst = std::max(worst, static_cast<double>(std::sqrt(dx * dx + dy * dy)));
          EXPECT_NEAR(GridZ[I][J][1], static_cast<double>(exact(bed)), 1e-12);
        }
      }
      // On a coarse point: exactly its x, y and bed level.
      const int I = k.iFirst + 5 + 3 * (i - 6), J = k.jFirst + 5 + 3 * (j - 6);
      EXPECT_EQ(GridX[I][J], GridX[i][j]);
      EXPECT_EQ(GridY[I][J], GridY[i][j]);
      EXPECT_EQ(GridZ[I][J][1], GridZ[i][j][1]);
      // One third along the side in i: exactly 2/3 near + 1/3 far.
      EXPECT_EQ(GridX[I + 1][J], 2.0 / 3.0 * GridX[i][j] + 1.0 / 3.0 * GridX[i + 1][j]);
      EXPECT_EQ(GridY[I][J + 1], 2.0 / 3.0 * GridY[i][j] + 1.0 / 3.0 * GridY[i][j + 1]);
      EXPECT_EQ(GridZ[I][J + 2][1], 1.0 / 3.0 * GridZ[i][j][1] + 2.0 / 3.0 * GridZ[i][j + 1][1]);
    }
  }
  EXPECT_LT(worst, 1e-6);
}

// A channel of 8 x 6 columns (F 64 = 0) with the window over its column
// (5, 4).
void placeSmallChannel() {
  allocate(12, 24);
  FSets.GridAlgorithm = 0;
  test::placeBlock(1, 2, 9, 2, 7, flatNestedBed, 1.0);
  setWindow(5, 5, 4, 4);
}

// Two generations of a channel with a nested window over one column, by
// the layered grid and by the depth-counted grid (whose sweeps for isolated
// columns took the ring columns of the south and north sides):
// one nested block, its outline joined to the coarse cells, no coarse cell
// under it, and the cells hold the channel's whole volume.
class NestedGeneration : public ::testing::TestWithParam<int> {};

TEST_P(NestedGeneration, KeepsOneBlockJoinedToTheCoarseCells) {
  CaseDir dir("nested-block-generation");
  InDir in(dir);
  placeSmallChannel();
  FSets.GridAlgorithm = GetParam();
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    ASSERT_EQ(Unstructure(), 1);
    ASSERT_EQ(NoBlocks, 2);
    EXPECT_EQ(NoConnections, 12);
    EXPECT_EQ(MaxNestKind, 2);
    const Block& k = Blocks[2];
    EXPECT_EQ(std::tie(k.iFirst, k.iLast, k.jFirst, k.jLast), std::make_tuple(2, 10, 9, 17));
    // Cells in a column of the coarse block's 39 open columns.
    const int layers = (Blocks[1].lastCell - Blocks[1].firstCell + 1) / 39;
    ASSERT_GE(layers, 1);
    // No coarse column under the block has cells.
    for (int i = 4; i <= 6; ++i)
      for (int j = 3; j <= 5; ++j) EXPECT_EQ(GridZ[i][j][0], 0) << i << " " << j;
    // Each side of the outline has one open ring column whose outer side
    // is a boundary record joined to a coarse cell.
    EXPECT_EQ(NoNestBoundSurf, 4 * layers);
    for (int r = 1; r <= NoNestBoundSurf; ++r) {
      const int s = NestBoundSurf[r], c = NestBoundCell[r];
      const int other = Fcell1[s] == c ? Fcell2[s] : Fcell1[s];
      EXPECT_GE(other, 1) << r;
      EXPECT_LT(other, Blocks[2].firstCell) << r;
    }
    // Every cell side facing the coarse grid is joined: the nested block
    // has no free side other than its ring's blocked columns.
    int joined = 0;
    for (int c = Blocks[2].firstCell; c <= Blocks[2].lastCell; ++c)
      for (Vec1<int>* side : {&Ccells, &Ccelle, &Ccelln, &Ccellw})
        if ((*side)[c] >= 1 && (*side)[c] < Blocks[2].firstCell) ++joined;
    // 4 open ring columns and 8 second-ring columns beside the corners.
    EXPECT_EQ(joined, 12 * layers);
  }
  metric();
  double coarse = 0, fine = 0;
  for (int c = 1; c <= NoCells; ++c) (c < Blocks[2].firstCell ? coarse : fine) += Cvol[c];
  // 8 x 6 columns of 1 m2, of which 3 x 3 are nested, between the lowest
  // and the highest table level (layered) or the bed and the water.
  const double depth = GetParam() == 0 ? GSets.VerticalDistribution[GSets.NoGridK] - GSets.VerticalDistribution[1]
                                       : GridZ[2][2][GSets.NoGridK] - GridZ[2][2][1];
  EXPECT_NEAR(coarse, 39.0 * depth, 1e-9);
  EXPECT_NEAR(fine, 9.0 * depth, 1e-9);
}

// A wet open column of the window that an algorithm left without cells ends
// the generation with the column named; a dry one is left alone.
TEST(NestedBlock, WetColumnWithoutCellsIsRefused) {
  CaseDir dir("nested-block-hole");
  InDir in(dir);
  placeSmallChannel();
  ASSERT_EQ(Unstructure(), 1);
  refuseNestedColumnsWithoutCells();
  GridNoCells[6][9] = 0;  // the open ring column of the south side
  EXPECT_EXIT(refuseNestedColumnsWithoutCells(), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_NE(dir.read("rezizo.mpi1").find("leaves 1 wet columns of nested block 2 without cells: (6, 9);"),
            std::string::npos)
      << dir.read("rezizo.mpi1");
  for (int i = 5; i <= 6; ++i)
    for (int j = 8; j <= 9; ++j) GridZ[i][j][GSets.NoGridK] = GridZ[i][j][1];
  refuseNestedColumnsWithoutCells();
}

INSTANTIATE_TEST_SUITE_P(NestedBlock, NestedGeneration, ::testing::Values(0, 8),
                         [](const auto& info) { return "F64_" + std::to_string(info.param); });

TEST(NestedBlock, RefusedCombinations) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
    const char* message;
  };
  const Case cases[] = {
      {"algorithm building blocked columns", [] { FSets.GridAlgorithm = 2; },
       "F 64 = 2 builds cells in the blocked columns under the nested block"},
      {"ring outside block 1", [] { setWindow(2, 3, 4, 4); }, "with its ring of one column\nmust lie inside block 1"},
      {"block past the grid", [] { setWindow(3, 7, 4, 4); }, "needs columns up to i = 22"},
      {"connection table full", [] { NoConnections = MaxConnections - 11; }, "needs 12 connection records"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaseDir dir("nested-block-refused");
    InDir in(dir);
    placeSmallChannel();
    c.spoil();
    EXPECT_EXIT(Unstructure(), ::testing::ExitedWithCode(-1 & 0xff), "");
    EXPECT_NE(dir.read("rezizo.mpi1").find(c.message), std::string::npos) << dir.read("rezizo.mpi1");
  }
}

}  // namespace
}  // namespace quelm::test
