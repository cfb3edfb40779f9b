#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "grid/generator/generator.h"
#include "grid/generator/generator_internal.h"
#include "grid/grid.h"
#include "io/io.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/grid_records.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/extra_blocks.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::CaseDir;
using test::cellVolume;
using test::ExtraBlockGrid;
using test::InDir;
using test::neighbourOn;
using test::surfaceOn;

constexpr int Opposite[7] = {0, SideN, SideW, SideS, SideE, SideT, SideB};

// Water volume between the levels `low` and `high` of the grid lines over
// unit-square column (i, j): the bottom and top faces of a cell are split
// along the diagonal from corner 1 to corner 3, so this is the volume of
// the cells stacked between them.
double columnVolume(int i, int j, double (*depth)(int, int)) {
  const double d1 = depth(i - 1, j - 1), d2 = depth(i, j - 1), d3 = depth(i, j), d4 = depth(i - 1, j);
  return (d1 + d3) / 3 + (d2 + d4) / 6;
}

// The thickness of the ground under grid line (i, jj) of the groundwater
// block: from the non-erodible level (or the bed, where that is lower) up
// to the bed.
double groundThickness(int i, int jj) {
  return GridZ[i][jj][GSets.NoGridK] - std::min(GridZ[i][jj][1], GridZ[i][jj][GSets.NoGridK]);
}

// Every column of the groundwater block holds the ground under the column of
// block 1 it mirrors, and no cell is turned inside out.
void expectGroundVolumes() {
  const Block& b = Blocks[2];
  for (int jj = b.jFirst; jj <= b.jLast; ++jj)
    for (int i = b.iFirst; i <= b.iLast; ++i) {
      double sum = 0;
      test::forEachColumnCellOf(i, jj, [&](int c) {
        const double v = cellVolume(c, false);
        EXPECT_GE(v, -1e-12) << "cell " << c;
        sum += v;
      });
      const double want = columnVolume(i, jj, groundThickness);
      EXPECT_NEAR(sum, want, 1e-9 * std::max(want, 1e-12)) << "column " << i << " " << jj;
    }
}

// Side links inside the groundwater block run both ways over one shared
// surface, and every cell lies in the block's range.
void expectGroundSideLinks() {
  const Block& b = Blocks[2];
  for (int c = b.firstCell; c <= b.lastCell; ++c)
    for (int side : {SideS, SideE, SideN, SideW}) {
      const int n = neighbourOn(c, side);
      if (n == 0) continue;
      EXPECT_GE(n, b.firstCell);
      EXPECT_LE(n, b.lastCell);
      EXPECT_EQ(neighbourOn(n, Opposite[side]), c) << "cell " << c << " side " << side;
      EXPECT_EQ(surfaceOn(n, Opposite[side]), surfaceOn(c, side)) << "cell " << c << " side " << side;
    }
}

// The same topology, and points within the 1e-6 m that the unstruc file
// keeps of a coordinate.
void expectSameGrid(const test::GridSnapshot& got, const test::GridSnapshot& want) {
  EXPECT_EQ(got.cells, want.cells);
  EXPECT_EQ(got.faces, want.faces);
  EXPECT_EQ(got.firstCells, want.firstCells);
  ASSERT_EQ(got.points.size(), want.points.size());
  for (size_t n = 0; n < got.points.size(); ++n) EXPECT_NEAR(got.points[n], want.points[n], 1e-6) << n;
}

class ExtraBlocks : public ::testing::Test {
 protected:
  CaseDir dir_;
  InDir in_{dir_};
};

// --- Groundwater block --------------------------------------------------------------

TEST_F(ExtraBlocks, GroundwaterBlockMirrorsBlock1AndIsRebuiltInPlace) {
  // Block 1 with j 2..11 gets the groundwater columns j 14..23, whose lines
  // 13..23 mirror lines 1..11. Without the interface plane (F 236 = 0) the
  // ground is one lower cell per column, at level 5 of 11.
  ExtraBlockGrid g;
  g.gridJ = 24;
  g.iLast = 3;
  g.jLast = 11;
  g.groundwater = 1;
  g.bed = [](int i, int j) { return 0.1 * i - 0.05 * j; };
  g.nonErodible = [](int i, int j) { return -2.0 + 0.02 * i + 0.01 * j; };
  ASSERT_EQ(test::generateExtraBlockGrid(g), 1);
  ASSERT_EQ(NoBlocks, 2);
  const Block& b = Blocks[2];
  EXPECT_EQ(b.lowerLayerFlag, 1);
  EXPECT_EQ(std::vector<int>({b.iFirst, b.iLast, b.jFirst, b.jLast}), std::vector<int>({2, 3, 14, 23}));
  EXPECT_EQ(b.firstCell, Blocks[1].lastCell + 1);
  EXPECT_EQ(b.lastCell, NoCells);
  EXPECT_EQ(NoBlocks3D, 2);
  EXPECT_EQ(NoCells3D, NoCells);
  for (int jj = 13; jj <= 23; ++jj)
    for (int i = 1; i <= 3; ++i) {
      const int jm = jj - 12;
      EXPECT_EQ(GridX[i][jj], GridX[i][jm]);
      EXPECT_EQ(GridY[i][jj], GridY[i][jm]);
      EXPECT_EQ(GridZ[i][jj][1], Grid2D[grid2d::nonErodibleLevel][i][jm]);
      EXPECT_EQ(GridZ[i][jj][GSets.NoGridK], GridZ[i][jm][1]);
    }
  for (int jj = 14; jj <= 23; ++jj)
    for (int i = 2; i <= 3; ++i) {
      const int c = static_cast<int>(GridZ[i][jj][0]);
      EXPECT_EQ(GridCell[i][jj][5], c);
      EXPECT_EQ(GridNoCells[i][jj], 0);
      EXPECT_EQ(Ccellt[c], 0);
    }
  EXPECT_EQ(NoCells - Blocks[1].lastCell, 20);
  expectGroundVolumes();
  expectGroundSideLinks();

  const test::GridSnapshot first = test::snapshot();
  EXPECT_EQ(Unstructure(), 1);
  EXPECT_EQ(NoBlocks, 2);
  EXPECT_TRUE(test::snapshot() == first);
}

TEST_F(ExtraBlocks, TwoLayersUnderTheYieldInterface) {
  // The first build puts the interface on block 1's bed: only lower cells.
  // The next one takes the interface from the yield levels (1 m down): the
  // lower cell lies at level 5, at most 6 upper cells above it (levels 6 to
  // 11), and a column whose corner lines lie below the yield level (the
  // dip in the bed) keeps its lower cell alone.
  ExtraBlockGrid g;
  g.yieldBlock = 2;
  g.bed = [](int i, int j) { return i <= 2 && j <= 2 ? -1.5 : -1.2 + 0.3 * i + 0.2 * j; };
  g.nonErodible = [](int, int) { return -3.0; };
  ASSERT_EQ(test::generateExtraBlockGrid(g), 1);
  const Block& b = Blocks[2];
  for (int jj = b.jFirst; jj <= b.jLast; ++jj)
    for (int i = b.iFirst; i <= b.iLast; ++i) EXPECT_EQ(GridNoCells[i][jj], 0);

  FSets.DepthScaleFactor = 10;
  pointbed.reset();
  pointbed.allocate(g.gridI + 2L, g.gridJ + 2L);
  Byieldlevel.reset();
  Byieldlevel.allocate(100);
  int bedCell = 0;
  for (int jj = b.jFirst; jj <= b.jLast; ++jj)
    for (int i = b.iFirst; i <= b.iLast; ++i) {
      pointbed[i][jj] = ++bedCell;
      Byieldlevel[bedCell] = -1.0;
    }
  ASSERT_EQ(Unstructure(), 1);
  EXPECT_EQ(NoBlocks, 2);
  EXPECT_DOUBLE_EQ(Grid2D[grid2d::interfaceLevel][4][7], -1.0);
  EXPECT_DOUBLE_EQ(Grid2D[grid2d::interfaceLevel][4][4], -1.0);  // its mirror line in block 1

  int most = 0, lowerOnly = 0;
  for (int jj = b.jFirst; jj <= b.jLast; ++jj)
    for (int i = b.iFirst; i <= b.iLast; ++i) {
      SCOPED_TRACE(testing::Message() << "column " << i << " " << jj);
      const int lower = static_cast<int>(GridZ[i][jj][0]), upper = GridNoCells[i][jj];
      EXPECT_EQ(GridCell[i][jj][5], lower);
      EXPECT_LE(upper, 6);
      most = std::max(most, upper);
      if (upper == 0) {
        ++lowerOnly;
        EXPECT_EQ(Ccellt[lower], 0);
        continue;
      }
      const int lowest = GridCell[i][jj][GSets.NoGridK - upper + 1];
      EXPECT_EQ(lowest, lower + 1);
      EXPECT_EQ(Ccellt[lower], lowest);
      EXPECT_EQ(Ccellb[lowest], 0);
      EXPECT_EQ(Csurfb[lowest], Csurft[lower]);
      EXPECT_EQ(Fcell1[Csurfb[lowest]], lower);
      EXPECT_EQ(Fcell2[Csurfb[lowest]], 0);
      for (int k = GSets.NoGridK - upper + 2; k <= GSets.NoGridK; ++k)
        EXPECT_EQ(Ccellb[GridCell[i][jj][k]], GridCell[i][jj][k - 1]);
    }
  EXPECT_EQ(most, 6);
  EXPECT_EQ(lowerOnly, 1);  // the column under the dip
  expectGroundVolumes();
  expectGroundSideLinks();
}

TEST_F(ExtraBlocks, OneLayerBlockIsAnOrdinaryColumnGridAppendedAfterBlock1) {
  // F 289 second value 1: one layer from the non-erodible level to the bed,
  // linked like any column grid. With F 165 the rows are numbered from the
  // last one down.
  for (int downwards : {0, 1}) {
    SCOPED_TRACE(downwards);
    ExtraBlockGrid g;
    g.groundwater = 1;
    g.groundwaterVariant = 1;
    g.bed = [](int i, int j) { return 0.2 * i - 0.1 * j; };
    g.nonErodible = [](int i, int) { return -0.5 - 0.3 * i; };
    test::setUpExtraBlockGrid(g);
    FSets.CellsNumberedDownwards = downwards;
    ASSERT_EQ(Unstructure(), 1);
    const Block& b = Blocks[2];
    EXPECT_EQ(NoBlocks, 2);
    EXPECT_EQ(b.firstCell, Blocks[1].lastCell + 1);
    EXPECT_EQ(GridZ[b.iFirst][downwards ? b.jLast : b.jFirst][0], b.firstCell);
    test::expectConsistentTopology();
    expectGroundVolumes();
    int deepest = 0;
    for (int jj = b.jFirst; jj <= b.jLast; ++jj)
      for (int i = b.iFirst; i <= b.iLast; ++i) deepest = std::max(deepest, GridNoCells[i][jj]);
    EXPECT_GT(deepest, 1);
    EXPECT_LE(deepest, GSets.NoGridK - 1);

    const test::GridSnapshot first = test::snapshot();
    ASSERT_EQ(Unstructure(), 1);
    EXPECT_EQ(NoBlocks, 2);
    EXPECT_TRUE(test::snapshot() == first);
  }
}

// The death tests run again in a child process: the directory has a fixed
// name, so that the child writes its log where this test reads it.
TEST(ExtraBlocksRefusal, GroundwaterBlockThatCannotBeKeptEndsTheRun) {
  CaseDir dir("extra-blocks-refusal");
  InDir in(dir);
  struct Case {
    const char* name;
    void (*spoil)(ExtraBlockGrid&);
    void (*after)();
    const char* message;
  };
  const Case cases[] = {
      {"columns beyond the grid", [](ExtraBlockGrid& g) { g.jLast = 5; }, [] {},
       "Error: the groundwater block under block 1 (F 236 > 1 or F 262 > 0) needs the columns j = 8 to 11;\n"
       "the grid has columns up to j = 10 (G 1)\n"},
      {"a second block", [](ExtraBlockGrid&) {},
       [] {
         test::placeBlock(
             2, 5, 6, 2, 3, [](int, int) { return 0.0; }, 1.0);
       },
       "Error: block 2 is a grid block of its own"},
      {"a nested block", [](ExtraBlockGrid&) {}, [] { FSets.NestI1 = 1; },
       "Error: the nested block (F 130) cannot be combined"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExtraBlockGrid g;
    g.groundwater = 1;
    c.spoil(g);
    test::setUpExtraBlockGrid(g);
    c.after();
    dir.write("rezizo.mpi1", "");
    EXPECT_EXIT(Unstructure(), ::testing::ExitedWithCode(-1 & 0xff), "");
    EXPECT_NE(dir.read("rezizo.mpi1").find(c.message), std::string::npos) << dir.read("rezizo.mpi1");
  }
}

// --- Depth-averaged layer -------------------------------------------------------------

// Block 1 of 3 x 3 columns whose corner (4, 4) stands out of the water, so
// that column (4, 4) has no cells.
ExtraBlockGrid islandGrid() {
  ExtraBlockGrid g;
  g.bed = [](int i, int j) { return i >= 3 && j >= 3 ? 1.2 : 0.1 * i - 0.05 * j; };
  return g;
}

TEST_F(ExtraBlocks, LayerHasOneCellPerWetColumnAndIsReplacedByEachGeneration) {
  ExtraBlockGrid g = islandGrid();
  g.hydrostatic = 1;
  test::setUpExtraBlockGrid(g);
  ASSERT_EQ(Unstructure(), 1);
  ASSERT_EQ(NoBlocks, 2);
  const Block& layer = Blocks[2];
  const Block& k = Blocks[1];
  EXPECT_EQ(layer.blockType, 1);
  EXPECT_EQ(NoBlocks3D, 1);
  EXPECT_EQ(NoCells3D, k.lastCell);
  EXPECT_EQ(layer.firstCell, NoCells3D + 1);
  EXPECT_EQ(layer.firstPoint, k.lastPoint);
  EXPECT_EQ(std::vector<int>({layer.iFirst, layer.iLast, layer.jFirst, layer.jLast}),
            std::vector<int>({k.iFirst, k.iLast, k.jFirst, k.jLast}));
  EXPECT_EQ(FirstCell, layer.firstCell);
  EXPECT_EQ(LastCell, layer.lastCell);

  // Rows j ascending, i ascending within a row; the dry column has none.
  int next = layer.firstCell, dry = 0;
  for (int j = k.jFirst; j <= k.jLast; ++j)
    for (int i = k.iFirst; i <= k.iLast; ++i) {
      if (GridZ[i][j][0] < 1) {
        ++dry;
        EXPECT_EQ(GridCell[i][j][1], 0);
        continue;
      }
      EXPECT_EQ(GridCell[i][j][1], next++);
    }
  EXPECT_EQ(next, layer.lastCell + 1);
  EXPECT_EQ(dry, 1);

  for (int c = layer.firstCell; c <= layer.lastCell; ++c) {
    EXPECT_EQ(Ckind[c], 1);
    EXPECT_EQ(Ccellb[c], 0);
    EXPECT_EQ(Ccellt[c], 0);
    for (int corner = 1; corner <= 8; ++corner) EXPECT_GT(test::cornerPoint(c, corner), layer.firstPoint);
    for (int side = 1; side <= 6; ++side) EXPECT_GE(surfaceOn(c, side), layer.firstSurface);
    for (int side : {SideS, SideE, SideN, SideW}) {
      const int n = neighbourOn(c, side);
      if (n == 0) continue;
      EXPECT_GE(n, layer.firstCell);
      EXPECT_EQ(neighbourOn(n, Opposite[side]), c);
      EXPECT_EQ(surfaceOn(n, Opposite[side]), surfaceOn(c, side));
    }
  }
  // Beside the dry column the layer cells have no neighbour.
  EXPECT_EQ(Ccelle[GridCell[3][4][1]], 0);
  EXPECT_EQ(Ccelln[GridCell[4][3][1]], 0);
  test::expectLayerHoldsColumnVolumes(k);

  ASSERT_EQ(Unstructure(), 1);
  EXPECT_EQ(NoBlocks, 2);
  FSets.Hydrostatic = 0;
  ASSERT_EQ(Unstructure(), 1);
  EXPECT_EQ(NoBlocks, 1);
  EXPECT_EQ(NoCells, NoCells3D);
}

TEST_F(ExtraBlocks, FullLayerCoversEveryColumnOfBlock1FromBedToSurface) {
  ExtraBlockGrid g = islandGrid();
  g.layer2D = 1;
  ASSERT_EQ(test::generateExtraBlockGrid(g), 1);
  const Block* layer = test::layerBlock();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->lastCell - layer->firstCell + 1, 9);
  const Block& k = Blocks[1];
  for (int j = k.jFirst; j <= k.jLast; ++j)
    for (int i = k.iFirst; i <= k.iLast; ++i) {
      const int c = GridCell[i][j][1];
      ASSERT_GE(c, layer->firstCell);
      // The column keeps its bottom three-dimensional cell.
      EXPECT_LE(GridZ[i][j][0], NoCells3D);
      EXPECT_EQ(Pz[Cpoint1[c]], GridZ[i - 1][j - 1][1]);
      EXPECT_EQ(Pz[Cpoint7[c]], std::max(GridZ[i][j][1], GridZ[i][j][GSets.NoGridK]));
      EXPECT_GE(cellVolume(c, false), 0.0);
    }
  test::expectLayerHoldsColumnVolumes(k);
}

// --- Both blocks ----------------------------------------------------------------------

TEST_F(ExtraBlocks, LayerLeavesTheGroundwaterBlockOutAndTheFileKeepsBoth) {
  // The unstruc file holds the three-dimensional grid with the groundwater
  // block; read back and generated again it gives the same grid.
  ExtraBlockGrid g = islandGrid();
  g.hydrostatic = 1;
  g.groundwater = 1;
  g.groundwaterVariant = 1;
  g.nonErodible = [](int i, int j) { return -1.0 - 0.1 * i + 0.05 * j; };
  ASSERT_EQ(test::generateExtraBlockGrid(g), 1);
  ASSERT_EQ(NoBlocks, 3);
  EXPECT_EQ(Blocks[2].lowerLayerFlag, 1);
  EXPECT_EQ(NoBlocks3D, 2);
  EXPECT_EQ(NoCells3D, Blocks[2].lastCell);
  // Eight wet columns of block 1; none of the groundwater block.
  EXPECT_EQ(Blocks[3].lastCell - Blocks[3].firstCell + 1, 8);
  test::expectLayerHoldsColumnVolumes(Blocks[1]);
  expectGroundVolumes();

  // The re-indexing gives each layer cell the bed cell of its column.
  pointbed.reset();
  pointbed.allocate(g.gridI + 2L, g.gridJ + 2L);
  NoBedCells = 0;
  updateGridIndexes();
  for (int j = Blocks[1].jFirst; j <= Blocks[1].jLast; ++j) {
    for (int i = Blocks[1].iFirst; i <= Blocks[1].iLast; ++i) {
      if (GridCell[i][j][1] >= 1) {
        EXPECT_EQ(Cbed[GridCell[i][j][1]], pointbed[i][j]) << "column " << i << " " << j;
      }
    }
  }

  const test::GridSnapshot generated = test::snapshot();
  const int cells3D = NoCells3D, surfaces3D = NoSurface3D;
  ASSERT_EQ(writeUnstruc(), 0);
  for (Vec1<int>* a : {&Cpoint1, &Csurfs, &Ccelln, &Ccellb}) a->fill(0);
  std::FILE* f = std::fopen("unstruc", "r");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(readUnstrucFile(f, "unstruc"), 0);
  EXPECT_EQ(NoCells, cells3D);
  EXPECT_EQ(NoSurface, surfaces3D);
  EXPECT_EQ(NoBlocks, 2);
  test::GridSnapshot read = test::snapshot();
  test::GridSnapshot want = generated;
  want.cells.resize(read.cells.size());
  want.faces.resize(read.faces.size());
  expectSameGrid(read, want);

  ASSERT_EQ(Unstructure(), 1);
  EXPECT_EQ(NoBlocks, 3);
  expectSameGrid(test::snapshot(), generated);
}

// --- Full arrays ------------------------------------------------------------------------

TEST_F(ExtraBlocks, FullArraysStopTheExtraBlocksBeforeTheyPassTheCapacity) {
  struct Case {
    const char* name;
    int hydrostatic, groundwater, spare;
  };
  // Block 1 alone takes 3 x 3 columns of up to 10 cells.
  for (const Case& c : {Case{"layer", 1, 0, 4}, Case{"groundwater block", 0, 1, 4}}) {
    SCOPED_TRACE(c.name);
    ExtraBlockGrid g;
    ASSERT_EQ(test::generateExtraBlockGrid(g), 1);
    const int cells3D = NoCells;
    g.hydrostatic = c.hydrostatic;
    g.groundwater = c.groundwater;
    g.maxCells = cells3D + c.spare;
    EXPECT_LT(test::generateExtraBlockGrid(g), 0);
    EXPECT_LE(NoCells, FSets.MaxCeller - 1);
    EXPECT_EQ(NoCells, cells3D);
    EXPECT_NE(dir_.read("rezizo").find("Error: Unstructured arrays are too small."), std::string::npos);
  }
}

}  // namespace
}  // namespace quelm::test
