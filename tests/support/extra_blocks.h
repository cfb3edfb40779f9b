// Grids with the extra blocks that the grid generator appends at the end of
// a generation: the groundwater block under block 1 (F 236 > 1 or
// F 262 > 0) and the depth-averaged layer (F 68, F 311). The layout of both
// is described in grid/generator/generator.h. For the generator's tests and
// for the solvers that compute on these blocks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "grid/generator/generator.h"
#include "grid/generator/generator_internal.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/grid_records.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/generated_grid.h"
#include "support/control_values.h"

namespace quelm::test {

using LevelShape = std::function<double(int i, int j)>;

// Block 1 of unit-square columns over the bed `bed(i, j)` with water up to
// `water` (levels in equal steps; a line above it has the water on its
// bed), the non-erodible level `nonErodible(i, j)` and the options of the
// extra blocks. The grid has room beyond block 1 for the groundwater block:
// with block 1 at j = jFirst..jLast it takes the columns jLast + 3 ..
// 2 jLast - jFirst + 3.
struct ExtraBlockGrid {
  int gridI = 6, gridJ = 10, levels = 11;  // G 1
  int iFirst = 2, iLast = 4, jFirst = 2, jLast = 4;
  LevelShape bed = [](int, int) { return 0.0; };
  double water = 1.0;
  LevelShape nonErodible = [](int, int) { return -2.0; };
  int algorithm = 2;           // F 64
  int hydrostatic = 0;         // F 68
  int layer2D = 0;             // F 311
  int yieldBlock = 0;          // F 236; >= 1 gives the interface plane
  int groundwater = 0;         // F 262
  int groundwaterVariant = 0;  // F 289 second value
  int maxCells = 4000, maxSurfaces = 16000, maxPoints = 8000;
};

// Sets up the model of `g` (the grid as allocateSmallModel leaves it, with
// depth thresholds dry below 0.0005 m and one cell below 0.001 m) and
// places block 1, ready for the grid generator.
inline void setUpExtraBlockGrid(const ExtraBlockGrid& g) {
  SmallModel m;
  m.gridI = g.gridI;
  m.gridJ = g.gridJ;
  m.gridK = g.levels;
  m.maxCells = g.maxCells;
  m.maxSurfaces = g.maxSurfaces;
  m.maxPoints = g.maxPoints;
  m.gridAlgorithm = g.algorithm;
  allocateSmallModel(m);
  DryDepth = 0.0005;
  OneCellDepth = 0.001;
  FSets.MinWaterDepth = 0.001;
  Iter = 0;
  NoTimeoRecords = 0;
  FSets.Hydrostatic = g.hydrostatic;
  FSets.Layer2DFlag = g.layer2D;
  FSets.YieldBlockOption = g.yieldBlock;
  FSets.GroundwaterOption = g.groundwater;
  FSets.GroundwaterBlockVariant = g.groundwaterVariant;
  GroundwaterInterfaceKnown = false;
  if (g.yieldBlock >= 1) {
    Grid2D.reset();
    Grid2D.allocate(7, g.gridI + 2L, g.gridJ + 2L);
  }
  // A grid line above the water has its water level on its bed.
  placeLevelBlock(
      1, g.iFirst, g.iLast, g.jFirst, g.jLast,
      [&](int i, int j) {
        return LineLevels{g.bed(i, j), std::max(g.water, g.bed(i, j))};
      },
      0, 0);
  for (int i = 0; i <= g.gridI + 1; ++i)
    for (int j = 0; j <= g.gridJ + 1; ++j) Grid2D[grid2d::nonErodibleLevel][i][j] = g.nonErodible(i, j);
}

// The same, and runs the grid generator: its result.
inline int generateExtraBlockGrid(const ExtraBlockGrid& g) {
  setUpExtraBlockGrid(g);
  return Unstructure();
}

// The layer block (the last block, block type 1), or nullptr.
inline const Block* layerBlock() {
  return NoBlocks >= 1 && Blocks[NoBlocks].blockType == 1 ? &Blocks[NoBlocks] : nullptr;
}

// The three-dimensional cells of column (i, j), from its first cell up
// through Ccellt.
template <class Visit>
void forEachColumnCellOf(int i, int j, Visit visit) {
  int c = static_cast<int>(GridZ[i][j][0]);
  for (int steps = 0; c >= 1 && steps <= NoCells; ++steps, c = Ccellt[c]) visit(c);
}

// The layer cell of every wet column of block b holds, to 1e-9 relative,
// the volume of the column's three-dimensional cells.
inline void expectLayerHoldsColumnVolumes(const Block& k) {
  for (int j = k.jFirst; j <= k.jLast; ++j)
    for (int i = k.iFirst; i <= k.iLast; ++i) {
      const int layer = GridCell[i][j][1];
      if (GridZ[i][j][0] < 1) continue;
      ASSERT_GE(layer, 1) << "column " << i << " " << j;
      double column = 0;
      forEachColumnCellOf(i, j, [&](int c) { column += cellVolume(c, false); });
      EXPECT_NEAR(cellVolume(layer, false), column, 1e-9 * std::fabs(column)) << "column " << i << " " << j;
    }
}

}  // namespace quelm::test
