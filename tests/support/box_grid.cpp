/*
 * Builds small grids directly in the global data model, which carries the state from one function
 * to the next. An allocation empties the model, placing a block writes its grid lines and levels,
 * and the cell builder then makes the numbered cells one at a time through the shared record
 * NewCell. NoCells, NoSurface and NoPoints run on from box to box, so several boxes can follow one
 * allocation. Geometry and bed-cell numbering come last, on the finished cells.
 */
#include "support/box_grid.h"

#include <algorithm>
#include <cstdlib>

#include "control/control.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/control_values.h"

namespace quelm::test {

void allocateStructuredGrid(int gridI, int gridJ, int gridK) {
  setControlDefaults();
  GSets.NoGridI = gridI;
  GSets.NoGridJ = gridJ;
  GSets.NoGridK = gridK;
  resetArrayPointers();
  if (allocateStructuredArrays() != 0) std::abort();
  for (Block& b : Blocks) b = Block{};
  NoBlocks = 0;
}

void allocateSmallModel(const SmallModel& m, const std::function<void()>& control) {
  setControlDefaults();
  GSets.NoGridI = m.gridI;
  GSets.NoGridJ = m.gridJ;
  GSets.NoGridK = m.gridK;
  FSets.MaxCeller = m.maxCells;
  FSets.MaxFlater = m.maxSurfaces;
  FSets.MaxPoints = m.maxPoints;
  FSets.MaxConnSurfaces = m.maxConnSurfaces;
  FSets.NoMultigridLevels = m.multigridLevels;
  FSets.GridAlgorithm = m.gridAlgorithm;
  // Runs after the sizes of `m` are set, so it can replace them; the tables below therefore take
  // their sizes from GSets, not from `m`.
  if (control) control();
  resetArrayPointers();
  if (allocateUnstructuredArrays() < 0) std::abort();

  const long lines = GSets.NoGridI + 2L, rows = GSets.NoGridJ + 2L;
  for (Table2<double>* t : {&GridX, &GridY, &m_armap}) {
    t->reset();
    t->allocate(lines, rows);
  }
  for (Table2<int>* t : {&GridBlocked, &GridFirstCell_old}) {
    t->reset();
    t->allocate(lines, rows);
  }
  GridZ.reset();
  GridZ.allocate(lines, rows, GSets.NoGridK + 2L);
  Grid2D.reset();
  Grid2D.allocate(5, lines, rows);

  for (Block& b : Blocks) b = Block{};
  NoBlocks = 0;
  NoCells = NoSurface = NoPoints = 0;
  NoConnSurfaces = 0;
  NoConnections = 0;
  NewCell = NewCellRecord{};
}

namespace {

int iLast(const BoxBlock& b) { return b.iFirst + b.nI - 1; }
int jLast(const BoxBlock& b) { return b.jFirst + b.nJ - 1; }
bool inside(const BoxBlock& b, int i, int j) { return i >= b.iFirst && i <= iLast(b) && j >= b.jFirst && j <= jLast(b); }

// The placed cell (i, j, k), 0 outside the block or its columns.
int cellAt(const BoxBlock& b, int i, int j, int k) {
  // The range test comes first, so a cell of another block in the next column is not taken as a
  // neighbour.
  if (!inside(b, i, j) || k < 1 || k > b.nK) return 0;
  return GridCell[i][j][k];
}

}  // namespace

void placeBox(const BoxBlock& b) {
  Block& r = Blocks[b.block];
  r = Block{};
  r.iFirst = b.iFirst;
  r.iLast = iLast(b);
  r.jFirst = b.jFirst;
  r.jLast = jLast(b);
  NoBlocks = std::max(NoBlocks, b.block);
  for (int i = b.iFirst - 1; i <= iLast(b); ++i) {
    for (int j = b.jFirst - 1; j <= jLast(b); ++j) {
      GridX[i][j] = b.x0 + (i - b.iFirst + 1) * b.dx;
      GridY[i][j] = b.y0 + (j - b.jFirst + 1) * b.dy;
      for (int k = 1; k <= b.nK + 1; ++k) GridZ[i][j][k] = b.z0 + (k - 1) * b.dz;
    }
  }
  r.firstCell = NoCells + 1;
  for (int i = b.iFirst; i <= iLast(b); ++i) {
    for (int j = b.jFirst; j <= jLast(b); ++j) {
      // Slot 0 of GridZ is no level but the number of the column's first cell. In a first block of
      // 3 x 2 x 3 cells, the first column holds 1..3, the next in j 4..6, and the next in i starts
      // at 7.
      GridZ[i][j][0] = NoCells + 1;
      for (int k = 1; k <= b.nK; ++k) GridCell[i][j][k] = ++NoCells;
    }
  }
  r.lastCell = NoCells;
}

void placeLevelBlock(int b, int iFirst, int iLast, int jFirst, int jLast,
                     const std::function<LineLevels(int i, int j)>& levels, double x0, double y0) {
  Block& k = Blocks[b];
  k = Block{};
  k.iFirst = iFirst;
  k.iLast = iLast;
  k.jFirst = jFirst;
  k.jLast = jLast;
  k.zLevelFlag = 1;
  NoBlocks = std::max(NoBlocks, b);
  for (int i = iFirst - 1; i <= iLast; ++i) {
    for (int j = jFirst - 1; j <= jLast; ++j) {
      GridX[i][j] = x0 + i - iFirst + 1;
      GridY[i][j] = y0 + j - jFirst + 1;
      const LineLevels l = levels(i, j);
      // Needs at least two levels, as NoGridK - 1 divides. With 11 levels from 0 to 1, n = 6 gives
      // 0.5.
      for (int n = 1; n <= GSets.NoGridK; ++n) GridZ[i][j][n] = l.bed + (l.water - l.bed) * (n - 1) / (GSets.NoGridK - 1);
    }
  }
}

void buildBoxCell(const BoxBlock& b, int i, int j, int k) {
  NewCellRecord& c = NewCell;
  // Corners 1..4 go round the bottom face from line (i - 1, j - 1), and 5..8 repeat the round one
  // level up. Element 0 is a filler, as corners count from 1.
  const int lineI[9] = {0, i - 1, i, i, i - 1, i - 1, i, i, i - 1};
  const int lineJ[9] = {0, j - 1, j - 1, j, j, j - 1, j - 1, j, j};
  for (int n = 1; n <= 8; ++n) {
    c.cornerX[n] = GridX[lineI[n]][lineJ[n]];
    c.cornerY[n] = GridY[lineI[n]][lineJ[n]];
    c.cornerZ[n] = GridZ[lineI[n]][lineJ[n]][n <= 4 ? k : k + 1];
  }
  c.neighbour[SideS] = cellAt(b, i, j - 1, k);
  c.neighbour[SideE] = cellAt(b, i + 1, j, k);
  c.neighbour[SideN] = cellAt(b, i, j + 1, k);
  c.neighbour[SideW] = cellAt(b, i - 1, j, k);
  c.neighbour[SideB] = cellAt(b, i, j, k - 1);
  c.neighbour[SideT] = cellAt(b, i, j, k + 1);
  // NewCell keeps its content between calls, so without this a surface of the previous cell could
  // pass for one of this cell.
  std::fill(std::begin(c.knownSurface), std::end(c.knownSurface), 0);
  // In numbering order the s, w and b neighbours are built before this cell, so the shared face
  // already exists as their n, e or t surface. The other three neighbours have only a number so
  // far.
  if (c.neighbour[SideS]) c.knownSurface[SideS] = Csurfn[c.neighbour[SideS]];
  if (c.neighbour[SideW]) c.knownSurface[SideW] = Csurfe[c.neighbour[SideW]];
  if (c.neighbour[SideB]) c.knownSurface[SideB] = Csurft[c.neighbour[SideB]];
  const int cell = GridCell[i][j][k];
  if (b.structuredBuilder)
    makeCellIJK(cell, i, j, k);
  else
    makeCell(cell);
}

bool buildBox(const BoxBlock& b) {
  const int firstSurface = NoSurface + 1, firstPoint = NoPoints + 1;
  placeBox(b);
  for (int i = b.iFirst; i <= iLast(b); ++i) {
    for (int j = b.jFirst; j <= jLast(b); ++j) {
      for (int k = 1; k <= b.nK; ++k) {
        // Keeps the counts below the capacities: with MaxPoints 2000 the last cell may start at
        // NoPoints 1991. On failure NoCells already counts the whole box, since placeBox numbered
        // every cell beforehand.
        if (NoPoints + 8 >= FSets.MaxPoints || NoSurface + 6 >= FSets.MaxFlater || GridCell[i][j][k] >= FSets.MaxCeller) return false;
        buildBoxCell(b, i, j, k);
      }
    }
  }
  Block& r = Blocks[b.block];
  r.firstSurface = firstSurface;
  r.lastSurface = NoSurface;
  r.firstPoint = firstPoint;
  r.lastPoint = NoPoints;
  return true;
}

BoxBlock restartBox() {
  BoxBlock b;
  b.nI = 3;
  b.nJ = 2;
  b.nK = 3;
  b.dx = 2;
  b.dy = 1;
  b.dz = 0.5;
  b.z0 = 10;
  return b;
}

bool buildRestartBox(int gridI, int gridJ, const BoxBlock& b) {
  SmallModel m;
  m.gridI = gridI;
  m.gridJ = gridJ;
  m.gridK = 4;
  allocateSmallModel(m);
  pointbed.reset();
  pointbed.allocate(GSets.NoGridI + 2L, GSets.NoGridJ + 2L);
  return placeRestartBox(b);
}

bool placeRestartBox(const BoxBlock& b) {
  if (!buildBox(b)) return false;
  // Written to block 1, so b.block has to be 1 here.
  Blocks[1].uniformLevels = b.nK;
  Blocks[1].uniformThickness = b.nK * b.dz;
  Blocks[1].uniformTop = b.z0 + b.nK * b.dz;
  metric();
  setComputationRange();
  NoCells3D = NoCells;
  NoSurface3D = NoSurface;
  NoBlocks3D = NoBlocks;
  NoConnections3D = NoConnSurfaces3D = 0;
  updateGridIndexes();
  return true;
}

void allocateBedModel(int gridK, const std::function<void()>& control) {
  SmallModel m;
  m.gridK = gridK;
  allocateBedModel(m, control);
}

void allocateBedModel(const SmallModel& m, const std::function<void()>& control) {
  allocateSmallModel(m, control);
  pointbed.reset();
  pointbed.allocate(GSets.NoGridI + 2L, GSets.NoGridJ + 2L);
  NoBedCells = 0;
}

bool buildBedColumns(const std::vector<BoxBlock>& blocks, const std::vector<std::pair<int, int>>& dry) {
  for (const BoxBlock& b : blocks)
    if (!buildBox(b)) return false;
  // Clears the first-cell number that placeBox wrote, so it has to follow buildBox. The cells of a
  // dry column stay built and counted in NoCells.
  for (auto [i, j] : dry) GridZ[i][j][0] = 0;
  metric();
  computeBedCellAreas();
  updateGridIndexes();
  for (int b = 1; b <= NoBlocks; ++b) Blocks[b].activeFlag = 1;
  return true;
}

std::array<double, 4> bedCellValues(int b) { return {Bconc[1][b], Bd90[b], Bformheight[b], Broughness[b]}; }

void setBedCellValues(int b, double value) { Bconc[1][b] = Bd90[b] = Bformheight[b] = Broughness[b] = value; }

}  // namespace quelm::test
