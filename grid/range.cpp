// The cell and surface range of the flow solvers, and the plan areas of the
// water columns.
#include <algorithm>
#include <cmath>
#include <functional>

#include "grid/grid.h"
#include "model/arrays.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

// Leaves the range as it stands while flow levels are set or the entry count is below 0. Otherwise
// the range is one span: groups holding cells 1..10 and 21..30 give 1..30, so a loop over it also
// passes the cells of blocks in between.
void setComputationRange() {
  if (FSets.NoFlowLevels != 0 || NoBlockGroupEntries < 0) return;
  if (NoBlockGroupEntries == 0) {
    FirstCell = 1;
    LastCell = NoCells;
    FirstSurface = 1;
    LastSurface = NoSurface;
    return;
  }
  // The bounds start inverted so that the first block in the group replaces them through min and
  // max.
  FirstCell = NoCells;
  LastCell = 1;
  FirstSurface = NoSurface;
  LastSurface = 1;
  // A G 25 entry past the last block selects nothing: its record holds no
  // cells of the current grid.
  const int last = std::min({NoBlockGroupEntries, NoBlocks, MaxBlocks - 1});
  for (int b = 1; b <= last; ++b) {
    if (!blockInGroup(b)) continue;
    const Block& k = Blocks[b];
    FirstCell = std::min(FirstCell, k.firstCell);
    FirstSurface = std::min(FirstSurface, k.firstSurface);
    LastCell = std::max(LastCell, k.lastCell);
    LastSurface = std::max(LastSurface, k.lastSurface);
  }
}

void computeBedCellAreas() {
  Plane<double> initialBed = Grid2D[grid2d::initialBedLevel];
  for (int b = 1; b <= NoBlocks; ++b) {
    const Block& k = Blocks[b];
    if (k.skipFlag != 0) continue;
    for (int i = k.iFirst; i <= k.iLast; ++i) {
      for (int j = k.jFirst; j <= k.jLast; ++j) {
        const double dx1 = GridX[i][j] - GridX[i - 1][j - 1];
        const double dy1 = GridY[i][j] - GridY[i - 1][j - 1];
        const double dx2 = GridX[i - 1][j] - GridX[i][j - 1];
        const double dy2 = GridY[i - 1][j] - GridY[i][j - 1];
        // Half the cross product of the two diagonals, which holds for skewed cells too. A 2 by 3
        // rectangle has diagonals (2, 3) and (-2, 3): 0.5 * |2 * 3 - 3 * (-2)| = 6.
        const double area = 0.5 * std::fabs(dx1 * dy2 - dy1 * dx2);
        // A cell collapsed to a line or point gets area 0 and leaves its corners' initial bed to
        // neighbouring cells.
        if (area < 1e-20) {
          m_armap[i][j] = 0;
          continue;
        }
        m_armap[i][j] = area;
        for (int ii : {i - 1, i})
          for (int jj : {j - 1, j}) initialBed[ii][jj] = GridZ[ii][jj][1];
      }
    }
  }
}

// The bounds come from the first and last chosen block in number order, without min or max, so
// they rely on cells being numbered in block order.
void selectBlocks(int lastBlock, const std::function<bool(int)>& chosen) {
  FirstCell = 0;
  for (int n = 1; n <= NoBlocks; ++n) Blocks[n].activeFlag = 0;
  for (int n = 1; n <= lastBlock && n < MaxBlocks; ++n) {
    if (!chosen(n)) continue;
    Block& block = Blocks[n];
    block.activeFlag = 1;
    // FirstCell 0 means that no block has been chosen yet, as cells count from 1.
    if (FirstCell == 0) {
      FirstCell = block.firstCell;
      FirstSurface = block.firstSurface;
      FirstBedCell = block.firstBedCell;
    }
    LastCell = block.lastCell;
    LastSurface = block.lastSurface;
    LastBedCell = block.lastBedCell;
  }
}

// The ranges span skipped blocks as well; only activeFlag tells them apart.
void selectWholeGrid() {
  FirstCell = 1, LastCell = NoCells;
  FirstSurface = 1, LastSurface = NoSurface;
  FirstBedCell = 1, LastBedCell = NoBedCells;
  for (int n = 1; n <= NoBlocks; ++n) Blocks[n].activeFlag = Blocks[n].skipFlag == 0 ? 1 : 0;
}

void selectBlockGroup(int group) {
  if (NoBlockGroupEntries == 0)
    selectWholeGrid();
  else
    selectBlocks(NoBlockGroupEntries, [group](int n) { return BlockGroup[n] == group; });
}

}  // namespace quelm
