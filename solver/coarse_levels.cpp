// The coarse cell levels of the multigrid solver. The first coarse level
// (level 2, the fine grid being level 1) has one cell per water column; each
// further level joins up to 2 x 2 cells of the level below. The coarse cells
// are numbered after NoCells and their blocks follow NoBlocks, but neither
// count changes, so the rest of the system never sees them. They carry only
// the four lateral neighbour links and the parent/child links of CmgLinks.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/log.h"
#include "common/stop.h"
#include "model/arrays.h"
#include "model/level_room.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "solver/levels.h"
#include "solver/solver.h"

namespace quelm {

using namespace solver;

namespace {

// A cell count of the yield test that marks a cell as counted.
constexpr int kCountedYield = 2;

bool levelledBlock(const Block& b) { return b.blockType == 0 && b.activeFlag == 1; }

int cellOfColumn(int i, int j) { return static_cast<int>(GridZ[i][j][0]); }

int firstCoveredCell(int i, int j);

// The first F 65 value that holds the grid and every coarse level: the
// columns counted, the cells of the group levels bounded.
long cellsWithLevels() {
  long columns = 0;
  int widestI = 0, widestJ = 0, blocks = 0;
  for (int n = 1; n <= NoBlocks; ++n) {
    const Block& b = Blocks[n];
    if (!levelledBlock(b)) continue;
    ++blocks;
    widestI = std::max(widestI, b.iLast - b.iFirst + 1), widestJ = std::max(widestJ, b.jLast - b.jFirst + 1);
    for (int j = b.jFirst; j <= b.jLast; ++j)
      for (int i = b.iFirst; i <= b.iLast; ++i)
        if (firstCoveredCell(i, j) > 0) ++columns;
  }
  return NoCells + coarseCellBound(columns, widestI, widestJ, blocks, NoGridLevels) + 1;
}

// The overflow of the cell arrays: the four lines in the shared log (and the
// process log), and the value that holds the levels, then the process ends.
[[noreturn]] void cellOverflow() {
  char last[80], room[120];
  std::snprintf(last, sizeof last, "Current value that needs increase: %d\n", FSets.MaxCeller);
  std::snprintf(room, sizeof room, "The grid and its multigrid levels fit a first value of %ld on F 65.\n",
                cellsWithLevels());
  const char* lines[] = {"Error: Number of cells in the unstructured arrays are too small\n",
                         "when using the multi-grid solver, as it needs extra arrays. \n",
                         "Increase the array sizes on the F 65 data set.\n", last, room};
  for (const char* line : lines) {
    appendToFileOrStop("rezizo", "%s", line);
    logWrite("%s", line);
  }
  stopRun(-1);
}

// The next coarse cell number after e; the cell arrays must hold it below
// MaxCeller.
int nextCoarseCell(int e) {
  if (e + 1 >= FSets.MaxCeller) cellOverflow();
  return e + 1;
}

// The columns of every levelled block, and one column beyond them on each
// side, lie inside the structured tables.
void checkBlockRanges() {
  const long lines = static_cast<long>(std::min(GridCell.size0(), GridZ.size0()));
  const long rows = static_cast<long>(std::min(GridCell.size1(), GridZ.size1()));
  for (int n = 1; n <= NoBlocks; ++n) {
    const Block& b = Blocks[n];
    if (!levelledBlock(b)) continue;
    if (b.iFirst < 1 || b.jFirst < 1 || b.iLast + 1 >= lines || b.jLast + 1 >= rows)
      stopRun(-1, "Multigrid levels: the columns i %d..%d, j %d..%d of block %d lie outside the grid\n", b.iFirst,
              b.iLast, b.jFirst, b.jLast, n);
  }
  if (!CmgLinks.allocated() || CmgLinks.cols() < 5)
    stopRun(-1, "Multigrid levels: the level links (CmgLinks) are not allocated with 5 slots; F 168 must be "
                "above 0 when the arrays are allocated\n");
}

// The number of levels from the largest extent of the levelled blocks, the
// floor of ln x plus 3; 0 without such a block. Capped at what the level
// table (GridCell slot L - 1) and the block table hold.
int levelCount() {
  int x = 0;
  for (int n = 1; n <= NoBlocks; ++n) {
    const Block& b = Blocks[n];
    if (levelledBlock(b)) x = std::max({x, b.iLast - b.iFirst + 2, b.jLast - b.jFirst + 2});
  }
  if (x < 1) return 0;
  const int levels = static_cast<int>(std::log(static_cast<double>(x))) + 3;
  const int room = std::min(static_cast<int>(GridCell.size2()), MaxBlocks - NoBlocks);
  if (levels > room) {
    logWrite("Multigrid levels: %d levels do not fit the level tables; %d are built\n", levels, room);
    return room < 2 ? 0 : room;
  }
  return levels;
}

// Starts the block record of level L at cell first.
void openLevelBlock(int level, int first) {
  Block& b = Blocks[MultigridColumnBlock + level - 2];
  b = Block{};
  b.firstCell = first;
  b.lastCell = first - 1;
  b.firstSurface = NoSurface + 1;
  b.lastSurface = NoSurface;
  b.firstPoint = NoPoints;
  b.lastPoint = NoPoints;
  b.blockType = 2;
  b.skipFlag = level;
}

// A new coarse cell without links.
void clearCoarseCell(int e) {
  Ckind[e] = 1;
  Ccelle[e] = Ccellw[e] = Ccelln[e] = Ccells[e] = Ccellt[e] = Ccellb[e] = 0;
  for (int k = 0; k < 5; ++k) CmgLinks[e][k] = 0;
}

// The first fine cell that the column cell of (i, j) covers: the bottom cell,
// or with the yield block option the lowest counted cell; 0 for none.
int firstCoveredCell(int i, int j) {
  int a = cellOfColumn(i, j);
  if (a < 1) return 0;
  if (a > NoCells) stopRun(-1, "Multigrid levels: column (%d, %d) starts at cell %d beyond cell %d\n", i, j, a, NoCells);
  if (FSets.YieldBlockOption >= kYieldCoarseYieldedOnly && Cyieldcount.allocated())
    for (int steps = 0; isCell(a) && Cyieldcount[a] < kCountedYield && steps < NoCells; ++steps) a = Ccellt[a];
  return a;
}

// Level 2: one cell per column; each fine cell of the column gets it as its
// parent. Returns the last cell number used.
int buildColumnCells(int e) {
  for (int n = 1; n <= NoBlocks; ++n) {
    const Block& b = Blocks[n];
    if (!levelledBlock(b)) continue;
    for (int j = b.jFirst; j <= b.jLast; ++j)
      for (int i = b.iFirst; i <= b.iLast; ++i) {
        const int a = firstCoveredCell(i, j);
        if (a < 1) continue;
        e = nextCoarseCell(e);
        clearCoarseCell(e);
        GridCell[i][j][1] = e;
        CmgLinks[e][FirstChild] = a;
        int top = a;
        for (int c = a, steps = 0; c > 0; c = Ccellt[c], ++steps) {
          if (c > NoCells || steps > NoCells)
            stopRun(-1, "Multigrid levels: the cells of column (%d, %d) leave the cell range 1 to %d\n", i, j, NoCells);
          CmgLinks[c][Parent] = e;
          top = c;
        }
        CmgLinks[e][TopChild] = top;
      }
  }
  return e;
}

// The neighbour on side 1 s, 2 e, 3 n, 4 w.
int& sideNeighbour(int c, int side) {
  switch (side) {
    case 1: return Ccells[c];
    case 2: return Ccelle[c];
    case 3: return Ccelln[c];
    default: return Ccellw[c];
  }
}

// The column cell of the column that fine cell f belongs to, through its bed
// cell; 0 when the bed cell is unknown.
int columnCellOf(int f) {
  const int bed = Cbed[f];
  if (bed < 1 || static_cast<std::size_t>(bed) >= Bkooi.size()) return 0;
  const int i = Bkooi[bed], j = Bkooj[bed];
  if (i < 0 || j < 0 || static_cast<std::size_t>(i) >= GridCell.size0() || static_cast<std::size_t>(j) >= GridCell.size1())
    return 0;
  return GridCell[i][j][1];
}

// Level-2 links: the neighbouring columns, and across block joints the
// column of the bottom cell's neighbour.
void linkColumnCells() {
  const bool joints = NoBlocks > 1 && NoBedCells > 0 && Cbed.allocated() && Bkooi.allocated();
  for (int n = 1; n <= NoBlocks; ++n) {
    const Block& b = Blocks[n];
    if (!levelledBlock(b)) continue;
    for (int j = b.jFirst; j <= b.jLast; ++j)
      for (int i = b.iFirst; i <= b.iLast; ++i) {
        const int e = GridCell[i][j][1];
        if (e < 1) continue;
        Ccelle[e] = GridCell[i + 1][j][1];
        Ccellw[e] = GridCell[i - 1][j][1];
        Ccells[e] = GridCell[i][j - 1][1];
        Ccelln[e] = GridCell[i][j + 1][1];
        if (!joints) continue;
        const int a = cellOfColumn(i, j);
        for (int side = 1; side <= 4; ++side) {
          const int f = sideNeighbour(a, side);
          if (sideNeighbour(e, side) == 0 && isCell(f)) sideNeighbour(e, side) = columnCellOf(f);
        }
      }
  }
}

// Level L >= 3: groups of up to 2 x 2 cells of level L - 1, linked to their
// west and south neighbours where facing children exist on both sides.
// Returns the last cell number used.
int buildGroupLevel(int level, int e) {
  const int step = 1 << (level - 2), h = step / 2;
  const int below = level - 2, here = level - 1;  // GridCell slots
  for (int n = 1; n <= NoBlocks; ++n) {
    const Block& b = Blocks[n];
    if (!levelledBlock(b)) continue;
    for (int j = b.jFirst; j <= b.jLast; j += step)
      for (int i = b.iFirst; i <= b.iLast; i += step) {
        const bool east = i + h <= b.iLast, north = j + h <= b.jLast;
        const int c1 = GridCell[i][j][below];
        const int c2 = north ? GridCell[i][j + h][below] : 0;
        const int c3 = east && north ? GridCell[i + h][j + h][below] : 0;
        const int c4 = east ? GridCell[i + h][j][below] : 0;
        if (c1 == 0 && c2 == 0 && c3 == 0 && c4 == 0) continue;
        e = nextCoarseCell(e);
        clearCoarseCell(e);
        GridCell[i][j][here] = e;
        const int children[5] = {0, c1, c2, c3, c4};
        for (int k = ChildSW; k <= ChildSE; ++k) {
          CmgLinks[e][k] = children[k];
          if (children[k] > 0) CmgLinks[children[k]][Parent] = e;
        }
        const int w = i - step >= 1 ? GridCell[i - step][j][here] : 0;
        if (w > 0 && ((c1 && CmgLinks[w][ChildSE]) || (c2 && CmgLinks[w][ChildNE]))) Ccellw[e] = w, Ccelle[w] = e;
        const int s = j - step >= 1 ? GridCell[i][j - step][here] : 0;
        if (s > 0 && ((c1 && CmgLinks[s][ChildNW]) || (c4 && CmgLinks[s][ChildNE]))) Ccells[e] = s, Ccelln[s] = e;
      }
  }
  return e;
}

// A last level of a single cell solves nothing: it is dropped, and its
// child forgets it.
void dropSingleCellLevel() {
  Block& b = Blocks[MultigridColumnBlock + NoGridLevels - 2];
  if (NoGridLevels < 3 || b.lastCell != b.firstCell) return;
  for (int k = ChildSW; k <= ChildSE; ++k)
    if (CmgLinks[b.firstCell][k] > 0) CmgLinks[CmgLinks[b.firstCell][k]][Parent] = 0;
  b = Block{};
  --NoGridLevels;
}

// Across the joined surface pairs the coarse cells above the two bottom
// cells become neighbours on every level, as far as both have parents.
void linkJointsOnAllLevels() {
  const int pairs = std::min(NoConnSurfaces, static_cast<int>(ConnSurfPair.rows()) - 1);
  for (int p = 1; p <= pairs; ++p) {
    const int s = ConnSurfPair[p][0];
    if (!isSurface(s)) continue;
    int c1 = Fcell1[s], c2 = Fcell2[s];
    if (!isCell(c1) || !isCell(c2)) continue;
    if (Ccellb[c1] != 0 && Ccellb[c2] != 0) continue;
    const int side1 = Ftype1[s], side2 = Ftype2[s];
    for (int l = 0; l < NoGridLevels; ++l) {
      c1 = CmgLinks[c1][Parent];
      c2 = CmgLinks[c2][Parent];
      if (c1 == 0 || c2 == 0 || c1 == c2) break;
      if (side1 >= 1 && side1 <= 4) sideNeighbour(c1, side1) = c2;
      if (side2 >= 1 && side2 <= 4) sideNeighbour(c2, side2) = c1;
    }
  }
}

void clearFineParents() {
  // With F 152 the multi-level flow solution keeps its own parents.
  if (FSets.NoFlowLevels > 0) return;
  for (int c = 1; c <= NoCells; ++c) CmgLinks[c][Parent] = 0;
}

}  // namespace

void makeMultigridCells() {
  NoGridLevels = 0;
  MultigridColumnBlock = 0;
  const int levels = levelCount();
  if (levels < 2) {
    logWrite("Multigrid levels: no coarse level can be built (no computed 3D block); the multigrid step is "
             "skipped\n");
    return;
  }
  checkBlockRanges();
  NoGridLevels = levels;
  MultigridColumnBlock = NoBlocks + 1;
  std::fill(GridCell.data(), GridCell.data() + GridCell.size0() * GridCell.size1() * GridCell.size2(), 0);
  clearFineParents();

  openLevelBlock(2, NoCells + 1);
  int e = buildColumnCells(NoCells);
  linkColumnCells();
  Blocks[MultigridColumnBlock].lastCell = e;
  for (int level = 3; level <= NoGridLevels; ++level) {
    openLevelBlock(level, e + 1);
    e = buildGroupLevel(level, e);
    Blocks[MultigridColumnBlock + level - 2].lastCell = e;
  }
  dropSingleCellLevel();
  linkJointsOnAllLevels();
}

void refreshMultigridCells() {
  if (FSets.NoMultigridLevels > 0 && NoBlocks >= 1 && Blocks[NoBlocks].blockType == 0) makeMultigridCells();
}

}  // namespace quelm
