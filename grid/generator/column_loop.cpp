// Steps of the column loop shared by the vertical algorithms: block ranges,
// corner point counts, the numbering of a column's cells and the filling of
// the new-cell record before a cell is built.
#include <algorithm>
#include <cmath>

#include "common/log.h"
#include "common/stop.h"
#include "grid/boxes.h"
#include "grid/generator/generator_internal.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/params.h"
#include "model/records.h"
#include "model/structured_arrays.h"

namespace quelm {

bool roomForCell(int cell) {
  return cell >= 1 && cell <= FSets.MaxCeller - 1 && NoPoints + 8 <= FSets.MaxPoints - 1 && NoSurface + 6 <= FSets.MaxFlater - 1;
}

void startBlockRanges(int b) {
  Block& k = Blocks[b];
  k.firstCell = NoCells + 1;
  k.firstSurface = NoSurface + 1;
  k.firstPoint = NoPoints + 1;
}

void endBlockRanges(int b) {
  Block& k = Blocks[b];
  k.lastCell = NoCells;
  k.lastSurface = NoSurface;
  k.lastPoint = NoPoints;
}

void refuseBadUniformBlocks(int most) {
  for (int b = 1; b <= NoBlocks; ++b) {
    const Block& k = Blocks[b];
    if (k.blockType == 1 || k.zLevelFlag == 1) continue;
    if (k.uniformLevels < 1 || k.uniformLevels > most)
      stopRun(-1, "Error: block %d has %d uniform levels; it needs 1 to %d\n", b, k.uniformLevels, most);
  }
}

void logNoZLevels(int b) {
  logWrite("Block %d has zLevelFlag %d: the F 64 = %d grid builds cells only in blocks with zLevelFlag 1\n", b,
           Blocks[b].zLevelFlag, FSets.GridAlgorithm);
}

void countLinesAndColumns(const Block& blk, int (*linePoints)(double depth)) {
  for (int j = blk.jFirst - 1; j <= blk.jLast; ++j) {
    for (int i = blk.iFirst - 1; i <= blk.iLast; ++i) {
      for (int k = 1; k <= GSets.NoGridK; ++k) GridCell[i][j][k] = 0;
      GridNoPoints[i][j] = linePointCount(i, j, depthAt(i, j), linePoints);
    }
  }
  for (int j = blk.jFirst; j <= blk.jLast; ++j)
    for (int i = blk.iFirst; i <= blk.iLast; ++i) GridNoCells[i][j] = largestCornerPoints(i, j) - 1;
}

int steepColumnReduction(int i, int j, double s) {
  const int spread = largestCornerPoints(i, j) - smallestCornerPoints(i, j);
  const int li[4] = {i, i - 1, i, i - 1};
  const int lj[4] = {j, j, j - 1, j - 1};
  double dmax = depthAt(li[0], lj[0]), dmin = dmax;
  int pdeep = GridNoPoints[li[0]][lj[0]];
  for (int n = 1; n < 4; ++n) {
    const double d = depthAt(li[n], lj[n]);
    if (d > dmax) {
      dmax = d;
      pdeep = GridNoPoints[li[n]][lj[n]];
    }
    dmin = std::min(dmin, d);
  }
  const double excess = dmax - dmin - s;
  if (!(excess > 0 && dmax > 0 && pdeep >= 1)) return 0;
  return static_cast<int>(std::min<double>(spread, std::trunc(pdeep * excess / (dmax + 1e-20))));
}

double shorterEdgeAtCorner3(int i, int j) {
  auto squared = [i, j](int ii, int jj) {
    const double dx = GridX[i][j] - GridX[ii][jj], dy = GridY[i][j] - GridY[ii][jj];
    return dx * dx + dy * dy;
  };
  return std::sqrt(std::min(squared(i, j - 1), squared(i - 1, j)));
}

int largestCornerPoints(int i, int j) {
  return std::max({GridNoPoints[i - 1][j - 1], GridNoPoints[i][j - 1], GridNoPoints[i][j], GridNoPoints[i - 1][j]});
}

int smallestCornerPoints(int i, int j) {
  return std::min({GridNoPoints[i - 1][j - 1], GridNoPoints[i][j - 1], GridNoPoints[i][j], GridNoPoints[i - 1][j]});
}

bool numberColumn(int i, int j, bool clearSlots, bool bedSlots) {
  if (clearSlots)
    for (int k = 1; k <= GSets.NoGridK; ++k) GridCell[i][j][k] = 0;
  // A G 13 box (a pier, a building) takes the column's cells, whatever
  // rule counted them.
  if (columnInBox(i, j)) GridNoCells[i][j] = 0;
  const int n = GridNoCells[i][j];
  GridZ[i][j][0] = n >= 1 ? NoCells + 1 : 0;
  const int first = bedSlots ? 1 : GSets.NoGridK - n + 1;
  for (int k = first; k < first + n; ++k) {
    // The numbers handed out stay below the capacity, so that every sweep
    // over 1..NoCells stays inside the cell arrays even after a failure.
    if (NoCells + 1 > FSets.MaxCeller - 1) return false;
    GridCell[i][j][k] = ++NoCells;
  }
  return true;
}

void prepareColumnCell(int i, int j, int k, int iFirst, int jFirst) {
  NewCellRecord& c = NewCell;
  for (int corner = 1; corner <= 8; ++corner) {
    c.cornerX[corner] = GridX[cornerLineI(i, corner)][cornerLineJ(j, corner)];
    c.cornerY[corner] = GridY[cornerLineI(i, corner)][cornerLineJ(j, corner)];
  }
  c.neighbour[SideS] = GridCell[i][j - 1][k];
  c.neighbour[SideE] = GridCell[i + 1][j][k];
  c.neighbour[SideN] = GridCell[i][j + 1][k];
  c.neighbour[SideW] = GridCell[i - 1][j][k];
  c.neighbour[SideB] = GridCell[i][j][k - 1];
  c.neighbour[SideT] = GridCell[i][j][k + 1];

  // Surfaces are shared only inside the block; the cells west, south and
  // below are built before this one.
  std::fill(std::begin(c.knownSurface), std::end(c.knownSurface), 0);
  if (i > iFirst && GridCell[i - 1][j][k] != 0) c.knownSurface[SideW] = Csurfe[GridCell[i - 1][j][k]];
  if (j > jFirst && GridCell[i][j - 1][k] != 0) c.knownSurface[SideS] = Csurfn[GridCell[i][j - 1][k]];
  if (k >= 2) c.knownSurface[SideB] = Csurft[GridCell[i][j][k - 1]];
}

}  // namespace quelm
