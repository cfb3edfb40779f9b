// The multi-neighbour column grid (F 137): every water column gets its own
// number of cells from the depth of its corner lines, and the corner levels
// on a grid line are shared by all the columns around it. Along a line the
// column with the fewest cells (m) divides the depth into m equal layers;
// a column with more cells keeps the lowest m - 1 of them and divides the
// top one into as many parts as the tallest column (M cells) needs, its own
// top cell reaching the water surface. Two columns side by side therefore
// meet face to face below the top cell of the lower one, and that top cell
// faces several cells of the taller column: it lists them (Ccell?No,
// Ccell?List), and its own side surface is marked (FmultiNb).
//
// The cells of a column with n cells sit in the level slots 2..n+1, the
// first from the bed; slot 1 and slot n+2 stay empty.
#include <algorithm>

#include "common/log.h"
#include "common/stop.h"
#include "grid/generator/generator_internal.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

// Start values of the smallest and the largest cell count around a line;
// a count equal to its start value means that no column there has cells.
constexpr int kSmallestStart = 200, kLargestStart = -200;

bool hasZLevels(const Block& blk) { return blk.zLevelFlag == 1; }

// --- Counts ---------------------------------------------------------------------

// Pass 1: the points of every grid line of the block from its depth. Only
// the block's own columns lose their map: the row and the column of lines
// before the block may border the columns of another block.
void countLinePoints(const Block& blk) {
  for (int j = blk.jFirst - 1; j <= blk.jLast; ++j)
    for (int i = blk.iFirst - 1; i <= blk.iLast; ++i)
      GridNoPoints[i][j] = linePointCount(i, j, depthAt(i, j), [](double d) {
        return generationPointCount(d, DryDepth, OneCellDepth, FSets.CellCountExponent);
      });
  for (int j = blk.jFirst; j <= blk.jLast; ++j)
    for (int i = blk.iFirst; i <= blk.iLast; ++i)
      for (int k = 1; k <= GSets.NoGridK; ++k) GridCell[i][j][k] = 0;
}

// Pass 2: one cell fewer than the richest corner line has points, within
// the level slots; a blocked column has none.
void countColumnCells(const Block& blk) {
  for (int j = blk.jFirst; j <= blk.jLast; ++j) {
    for (int i = blk.iFirst; i <= blk.iLast; ++i) {
      int n = std::min(largestCornerPoints(i, j) - 1, GSets.NoGridK - 1);
      if (GridBlocked[i][j] == 1) n = 0;
      GridNoCells[i][j] = n;
    }
  }
}

// Pass 3: the smallest (GridNoPoints2) and the largest (GridNoCells2) cell
// count among the columns with cells around every line; 0 where none has.
// Columns beyond the block count with what they hold now.
void findLineExtremes(const Block& blk) {
  for (int j = blk.jFirst - 1; j <= blk.jLast; ++j) {
    for (int i = blk.iFirst - 1; i <= blk.iLast; ++i) {
      int smallest = kSmallestStart, largest = kLargestStart;
      for (auto [a, b] : {std::pair{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}}) {
        const int n = GridNoCells[a][b];
        if (n < 1) continue;
        smallest = std::min(smallest, n);
        largest = std::max(largest, n);
      }
      GridNoPoints2[i][j] = smallest == kSmallestStart ? 0 : smallest;
      GridNoCells2[i][j] = largest == kLargestStart ? 0 : largest;
    }
  }
}

// Pass 4: numbers the cells of column (i, j) in the slots 2..n+1 and records
// its first cell (0 for a column without cells). False, having numbered
// nothing beyond it, when the cell capacity is reached.
bool numberColumnFromSlot2(int i, int j) {
  const int n = GridNoCells[i][j];
  GridZ[i][j][0] = n >= 1 ? NoCells + 1 : 0;
  for (int k = 2; k <= n + 1; ++k) {
    if (NoCells + 1 > FSets.MaxCeller - 1) return false;
    GridCell[i][j][k] = ++NoCells;
  }
  return true;
}

// --- Cells ------------------------------------------------------------------------

// Corner level of the cell in slot k of column (i, j) on its corner line
// (li, lj); `top` for corners 5..8.
double cornerLevel(int li, int lj, int k, int n, bool top) {
  const double f = multiNeighbourFraction(GridNoPoints[li][lj], GridNoPoints2[li][lj], GridNoCells2[li][lj], k, n, top);
  return f * GridZ[li][lj][GSets.NoGridK] + (1 - f) * GridZ[li][lj][1];
}

// Side neighbours of the cell in slot k of column (i, j) with n cells: the
// cell in the same slot of the column across, or that column's top cell
// where it has fewer cells; none on the block's edge. The surfaces of the
// west and south neighbours are taken where the two cells meet face to
// face: below the top cell of the lower column, or everywhere when both
// columns have as many cells.
void setSideNeighbours(const Block& blk, int i, int j, int k, int n) {
  for (int side : {SideS, SideE, SideN, SideW}) {
    NewCell.neighbour[side] = 0;
    NewCell.knownSurface[side] = 0;
    if (onBlockEdge(blk, i, j, side)) continue;
    int a, b;
    acrossSide(i, j, side, a, b);
    const int across = GridNoCells[a][b];
    if (across < 1) continue;
    const int neighbour = GridCell[a][b][std::min(k, across + 1)];
    NewCell.neighbour[side] = neighbour;
    const bool faceToFace = across == n || k < std::min(n, across) + 1;
    if (neighbour == 0 || !faceToFace) continue;
    if (side == SideS) NewCell.knownSurface[side] = Csurfn[neighbour];
    if (side == SideW) NewCell.knownSurface[side] = Csurfe[neighbour];
  }
}

// Fills NewCell for the cell in slot k of column (i, j) and builds it.
void buildCell(const Block& blk, int i, int j, int k) {
  const int n = GridNoCells[i][j];
  // Plan corners, the cells below and above and the surface below.
  prepareColumnCell(i, j, k, blk.iFirst, blk.jFirst);
  setSideNeighbours(blk, i, j, k, n);
  for (int corner = 1; corner <= 8; ++corner)
    NewCell.cornerZ[corner] = cornerLevel(cornerLineI(i, corner), cornerLineJ(j, corner), k, n, corner >= 5);
  makeCell(GridCell[i][j][k]);
}

// Builds the cells of block b; false when the arrays are full.
bool buildBlock(int b) {
  const Block& blk = Blocks[b];
  startBlockRanges(b);
  if (hasZLevels(blk)) {
    countLinePoints(blk);
    countColumnCells(blk);
    findLineExtremes(blk);
  } else {
    logWrite("Block %d has zLevelFlag %d: the multi-neighbour grid (F 137) builds cells only in blocks with "
             "zLevelFlag 1\n", b, blk.zLevelFlag);
  }
  // Every cell of the block has its number before the first is built, so
  // the cells east, north and above are known as neighbours.
  for (int j = blk.jFirst; j <= blk.jLast; ++j)
    for (int i = blk.iFirst; i <= blk.iLast; ++i)
      if (!numberColumnFromSlot2(i, j)) return false;
  for (int j = blk.jFirst; j <= blk.jLast; ++j) {
    for (int i = blk.iFirst; i <= blk.iLast; ++i) {
      for (int k = 2; k <= GridNoCells[i][j] + 1; ++k) {
        if (!roomForCell(GridCell[i][j][k])) return false;
        buildCell(blk, i, j, k);
      }
    }
  }
  endBlockRanges(b);
  return true;
}

// --- Neighbour lists ----------------------------------------------------------------

// One side of a top cell T that may face several cells: its count and list,
// T's surface on that side, the facing cells' surface towards T, and
// whether T is the second cell (Fcell2) of the surfaces of that side.
struct ListedSide {
  int side;
  Vec1<int>* count;
  Table2<int>* list;
  Vec1<int>* own;
  Vec1<int>* facing;
  bool topCellSecond;
};

// The top cell T of column (i, j) with n cells faces the cells of the taller
// column across `s` from slot n+1 to its top: T lists them, their surfaces
// towards T get T as their cell on T's side, and T's own surface on that
// side gets the middle one as its far cell and the mark.
void listTallerColumn(const ListedSide& s, int T, int a, int b, int n) {
  const int c = GridNoCells[a][b] - n + 1;
  (*s.count)[T] = c;
  for (int q = 0; q < c; ++q) {
    const int facingCell = GridCell[a][b][n + 1 + q];
    (*s.list)[T][q] = facingCell;
    const int f = (*s.facing)[facingCell];
    (s.topCellSecond ? Fcell2 : Fcell1)[f] = T;
  }
  const int own = (*s.own)[T];
  (s.topCellSecond ? Fcell1 : Fcell2)[own] = GridCell[a][b][n + 1 + c / 2];
  FmultiNb[own] = 1;
}

void linkBlock(const Block& blk) {
  const ListedSide sides[4] = {
      {SideS, &CcellsNo, &CcellsList, &Csurfs, &Csurfn, true},
      {SideE, &CcelleNo, &CcelleList, &Csurfe, &Csurfw, false},
      {SideN, &CcellnNo, &CcellnList, &Csurfn, &Csurfs, false},
      {SideW, &CcellwNo, &CcellwList, &Csurfw, &Csurfe, true},
  };
  for (int j = blk.jFirst; j <= blk.jLast; ++j) {
    for (int i = blk.iFirst; i <= blk.iLast; ++i) {
      const int n = GridNoCells[i][j];
      if (n < 1) continue;
      const int T = GridCell[i][j][n + 1];
      for (const ListedSide& s : sides) {
        if (onBlockEdge(blk, i, j, s.side)) continue;
        int a, b;
        acrossSide(i, j, s.side, a, b);
        // A lower column across makes its own list when it is visited.
        if (GridNoCells[a][b] > n) listTallerColumn(s, T, a, b, n);
      }
    }
  }
}

}  // namespace

double multiNeighbourFraction(int points, int fewest, int most, int k, int n, bool top) {
  const int m = fewest, M = most;
  double f;
  if (points < 2 || (top && k == n + 1))
    f = 1;
  else if (m >= k || m >= n)
    f = (k - (top ? 1 : 2)) / (m + 1e-10);
  else
    f = 1 - static_cast<double>(M - k + (top ? 1 : 2)) / (m * (M - m + 1));
  if (f > 0.99999) f = 1;
  if (f < 1e-10) f = 0;
  return f;
}

void refuseMultiNeighbourLevels() {
  if (multiNeighbourGrid() && GSets.NoGridK >= kSmallestStart)
    stopRun(-1,
            "Error: the multi-neighbour grid (F 137) takes fewer than %d levels per grid line; G 1 gives %d\n",
            kSmallestStart, GSets.NoGridK);
}

int makeMultiNeighbourGrid() {
  for (int b = 1; b <= NoBlocks; ++b) {
    if (Blocks[b].blockType == 1) continue;
    if (!buildBlock(b)) return reportArraysFull();
  }
  return 0;
}

void linkMultiNeighbours() {
  for (int b = 1; b <= NoBlocks; ++b)
    if (Blocks[b].blockType != 1) linkBlock(Blocks[b]);
}

int buildMultiNeighbourGrid() {
  const int built = makeMultiNeighbourGrid();
  if (built != 0) return built;
  linkMultiNeighbours();
  return 1;
}

}  // namespace quelm
