// Small grids for tests: a data model with small capacities, and blocks of
// box-shaped columns built through the cell builder as the grid generator
// builds them.
#pragma once

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace quelm::test {

// Capacities and structured grid size of a small data model.
struct SmallModel {
  int gridI = 12, gridJ = 12, gridK = 6;  // G 1
  int maxCells = 1000, maxSurfaces = 4000, maxPoints = 2000;
  int maxConnSurfaces = 1000;  // F 65 fifth value
  int multigridLevels = 0;     // F 168
  int gridAlgorithm = 0;       // F 64, which decides some of the generator's arrays
};

// Sets the control defaults, then the sizes of `m`, and allocates the data
// model anew: the unstructured arrays (their log line goes to the process
// log of the working directory) and the structured arrays GridX, GridY,
// GridZ, Grid2D, m_armap, GridBlocked and GridFirstCell_old. Starts with no
// blocks, cells, surfaces or points. `control` sets further control values
// (components, a time step ...) before the allocation.
void allocateSmallModel(const SmallModel& m = {}, const std::function<void()>& control = {});

// Sets the control defaults and a G 1 grid of gridI x gridJ x gridK, and
// allocates the structured arrays alone (for the tools that work on the
// structured grid). Starts with no blocks.
void allocateStructuredGrid(int gridI, int gridJ, int gridK);

// A block of nI x nJ columns of nK equal cells. Its columns are
// iFirst..iFirst + nI - 1 by jFirst..jFirst + nJ - 1; grid line
// (iFirst - 1, jFirst - 1) lies at (x0, y0) and the lines are dx and dy
// apart (negative to mirror the block); the bed is at z0, levels dz apart.
struct BoxBlock {
  int block = 1;
  int iFirst = 2, jFirst = 2;
  int nI = 1, nJ = 1, nK = 1;
  double x0 = 0, y0 = 0, z0 = 0;
  double dx = 1, dy = 1, dz = 1;
  bool structuredBuilder = false;  // makeCellIJK instead of makeCell
};

// Enters the block in the block table (NoBlocks at least b.block), sets its
// grid lines in GridX, GridY and its levels 1..nK + 1 in GridZ, and numbers
// its cells after the current NoCells, column by column (i outer, j inner),
// upwards: GridCell, GridZ[i][j][0] and the block's cell range.
void placeBox(const BoxBlock& b);

// Bed and water level of one grid line.
struct LineLevels {
  double bed, water;
};

// Enters block b with columns iFirst..iLast by jFirst..jLast in the block
// table (zLevelFlag 1; NoBlocks at least b) on unit squares whose grid line
// (iFirst - 1, jFirst - 1) lies at (x0, y0), i along x and j along y, and
// spreads the levels 1..NoGridK of every grid line (i, j) evenly from its
// bed to its water level, `levels(i, j)`, for a grid generator to build.
void placeLevelBlock(int b, int iFirst, int iLast, int jFirst, int jLast,
                     const std::function<LineLevels(int i, int j)>& levels, double x0 = 0, double y0 = 0);

// Fills NewCell for the placed cell (i, j, k) of the block as the grid
// generator does (corners, neighbours inside the block, known s, w and b
// surfaces) and calls the cell builder.
void buildBoxCell(const BoxBlock& b, int i, int j, int k);

// Places the block and builds all its cells in numbering order, checking
// room for 8 points, 6 surfaces and a cell before each; sets the block's
// surface and point ranges. Returns false when the capacities are too small.
bool buildBox(const BoxBlock& b);

// The box of the restart tests: one block of 3 x 2 columns of 3 cells, 2 m
// by 1 m by 0.5 m, bed at z = 10, water surface at z = 11.5.
BoxBlock restartBox();

// Builds the restart box into a new small model of G 1 size gridI x gridJ x
// 4, so that its top level is the water surface, computes its geometry and
// numbers its columns as bed cells. The block's uniform levels let the grid
// generator rebuild the same grid. False when the box does not fit. Another
// block of three levels may take the restart box's place.
bool buildRestartBox(int gridI = 12, int gridJ = 12, const BoxBlock& b = restartBox());

// The same box in a model already allocated, with G 1 4 levels and no cells.
bool placeRestartBox(const BoxBlock& b = restartBox());

// A small model of gridK levels for the bed-cell routines: allocated as by
// allocateSmallModel, with the column map pointbed and no bed cells yet.
void allocateBedModel(int gridK, const std::function<void()>& control = {});
void allocateBedModel(const SmallModel& m, const std::function<void()>& control = {});

// Builds the blocks, leaves the columns in `dry` without cells, computes
// the geometry, numbers the bed cells and makes every block active. False
// when a block does not fit.
bool buildBedColumns(const std::vector<BoxBlock>& blocks, const std::vector<std::pair<int, int>>& dry = {});

// What the bed-concentration routines write for bed cell b: Bconc of size
// 1, Bd90, Bformheight and Broughness; and all four set to one value.
std::array<double, 4> bedCellValues(int b);
void setBedCellValues(int b, double value);

}  // namespace quelm::test
