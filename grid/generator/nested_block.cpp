// The nested block of F 130: a window of water columns of block 1 covered by
// a block three times finer in i and in j, placed in the structured index
// space after the other blocks. The coarse columns under it are blocked,
// and the outer ring of fine columns is shaped so that every coarse cell side
// on its outline faces exactly one fine column, which the common tail then
// joins to the coarse cell by plan coordinates.
#include <algorithm>
#include <cstdio>
#include <string>

#include "common/log.h"
#include "common/stop.h"
#include "grid/boxes.h"
#include "grid/generator/generator_internal.h"
#include "model/generator_arrays.h"
#include "model/grid_records.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

constexpr int kNestedLevel = 2;

// The window in this process's columns (none when another process of a
// chain holds it).
NestedWindow window() { return nestedWindowInThisPart(); }
constexpr int kRecordsPerBlock = 12;

// The block made by this step: the one block of nesting level 2, or 0.
int existingNestedBlock() {
  for (int b = 1; b <= std::min(NoBlocks, MaxBlocks - 1); ++b)
    if (Blocks[b].nestLevel == kNestedLevel && Blocks[b].blockType == 0) return b;
  return 0;
}

// The largest last j column of the blocks other than `except`.
int lastUsedColumnJ(int except) {
  int last = 0;
  for (int b = 1; b <= std::min(NoBlocks, MaxBlocks - 1); ++b)
    if (b != except) last = std::max(last, Blocks[b].jLast);
  return last;
}

// Coarse grid lines onto fine grid lines of block k.
int fineI(const Block& k, int i) { return k.iFirst + 5 + 3 * (i - window().i1); }
int fineJ(const Block& k, int j) { return k.jFirst + 5 + 3 * (j - window().j1); }

// The window with its ring must lie inside block 1, whose grid points feed
// the fine points and whose columns are blocked under the nested block; the
// fine block must fit the structured arrays (G 1).
void refuseWindowOutsideGrid(const Block& k) {
  const Block& coarse = Blocks[1];
  if (NoBlocks < 1 || window().i1 - 1 < coarse.iFirst || window().i2 + 1 > coarse.iLast || window().j1 - 1 < coarse.jFirst ||
      window().j2 + 1 > coarse.jLast)
    stopRun(-1,
            "Error: the nested window of F 130 (i %d..%d, j %d..%d) with its ring of one column\n"
            "must lie inside block 1 (i %d..%d, j %d..%d)\n",
            window().i1, window().i2, window().j1, window().j2, coarse.iFirst, coarse.iLast, coarse.jFirst, coarse.jLast);
  if (k.iLast > GSets.NoGridI || k.jLast > GSets.NoGridJ)
    stopRun(-1,
            "Error: the nested block of F 130 needs columns up to i = %d and j = %d,\n"
            "the grid has %d and %d (G 1)\n",
            k.iLast, k.jLast, GSets.NoGridI, GSets.NoGridJ);
}

// Step 1: the block record. A new record starts all zero; a rebuilt one keeps
// its place and its bed-cell range.
void setBlockRecord(Block& k, int jFirst) {
  k.nestLevel = kNestedLevel;
  k.blockType = 0;
  k.iFirst = 2;
  k.iLast = 3 * (window().i2 - window().i1) + 10;
  k.jFirst = jFirst;
  k.jLast = jFirst + 3 * (window().j2 - window().j1) + 8;
  k.zLevelFlag = 1;
  k.uniformLevels = GSets.NoGridK;
  k.storedInt1 = 1;
  k.storedInt2 = 0;
  k.storedInt3 = 1;
  k.uniformThickness = 0;
  k.uniformTop = 0;
}

void copyPoint(int fi, int fj, int ci, int cj) {
  GridX[fi][fj] = GridX[ci][cj];
  GridY[fi][fj] = GridY[ci][cj];
  GridZ[fi][fj][1] = GridZ[ci][cj][1];
}

// Step 2: the fine points of every coarse cell of the covered area, bilinear
// at the thirds with exact weights that sum to 1, so that points on a coarse
// point or side keep its coordinates. The last fine lines are written as
// well, from the last coarse cells. With `withWater` the water level is
// interpolated too (a new block has none of its own yet).
void refine(const Block& k, bool withWater) {
  static const double share[4] = {0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};
  static const double rest[4] = {1.0, 2.0 / 3.0, 1.0 / 3.0, 0.0};
  auto blend = [](double w00, double w10, double w01, double w11, double p00, double p10, double p01, double p11) {
    return w00 * p00 + w10 * p10 + w01 * p01 + w11 * p11;
  };
  for (int i = window().i1 - 2; i <= window().i2; ++i) {
    for (int j = window().j1 - 2; j <= window().j2; ++j) {
      const int I = fineI(k, i), J = fineJ(k, j);
      const int lastA = i == window().i2 ? 3 : 2, lastB = j == window().j2 ? 3 : 2;
      for (int a = 0; a <= lastA; ++a) {
        for (int b = 0; b <= lastB; ++b) {
          const double w00 = rest[a] * rest[b], w10 = share[a] * rest[b], w01 = rest[a] * share[b],
                       w11 = share[a] * share[b];
          auto value = [&](auto coarse) {
            return blend(w00, w10, w01, w11, coarse(i, j), coarse(i + 1, j), coarse(i, j + 1), coarse(i + 1, j + 1));
          };
          GridX[I + a][J + b] = value([](int p, int q) { return GridX[p][q]; });
          GridY[I + a][J + b] = value([](int p, int q) { return GridY[p][q]; });
          GridZ[I + a][J + b][1] = value([](int p, int q) { return GridZ[p][q][1]; });
          if (withWater) GridZ[I + a][J + b][GSets.NoGridK] = value([](int p, int q) { return GridZ[p][q][GSets.NoGridK]; });
        }
      }
    }
  }
}

// Steps 3 and 4: the coarse columns under the block get no cells; of the
// fine block only the inner columns and the middle fine column of each
// window column in the outer ring are open, the four inner corner columns
// stay closed.
void markColumns(const Block& k) {
  for (int i = window().i1 - 1; i <= window().i2 + 1; ++i)
    for (int j = window().j1 - 1; j <= window().j2 + 1; ++j) GridBlocked[i][j] = 1;
  for (int i = k.iFirst; i <= k.iLast; ++i)
    for (int j = k.jFirst; j <= k.jLast; ++j) {
      const bool inner = i > k.iFirst && i < k.iLast && j > k.jFirst && j < k.jLast;
      GridBlocked[i][j] = inner ? 0 : 1;
    }
  for (int i : {k.iFirst + 1, k.iLast - 1})
    for (int j : {k.jFirst + 1, k.jLast - 1}) GridBlocked[i][j] = 1;
  for (int i = k.iFirst + 4; i <= k.iLast - 4; i += 3) GridBlocked[i][k.jFirst] = GridBlocked[i][k.jLast] = 0;
  for (int j = k.jFirst + 4; j <= k.jLast - 4; j += 3) GridBlocked[k.iFirst][j] = GridBlocked[k.iLast][j] = 0;
}

// Steps 5 to 7: the outline points moved onto the coarse points.
void shapeOutline(const Block& k) {
  const int ci1 = window().i1 - 2, ci2 = window().i2 + 1, cj1 = window().j1 - 2, cj2 = window().j2 + 1;
  copyPoint(k.iFirst + 1, k.jFirst, ci1, cj1);
  copyPoint(k.iFirst, k.jFirst + 1, ci1, cj1);
  copyPoint(k.iLast - 2, k.jLast - 1, ci2, cj2);
  copyPoint(k.iLast - 1, k.jLast - 2, ci2, cj2);
  copyPoint(k.iFirst + 1, k.jLast - 1, ci1, cj2);
  copyPoint(k.iFirst, k.jLast - 2, ci1, cj2);
  copyPoint(k.iLast - 1, k.jFirst + 1, ci2, cj1);
  copyPoint(k.iLast - 2, k.jFirst, ci2, cj1);
  for (int p = window().i1, i = k.iFirst + 4; p <= window().i2 && i <= k.iLast - 4; ++p, i += 3) {
    copyPoint(i - 1, k.jFirst - 1, p - 1, cj1);
    copyPoint(i - 2, k.jFirst, p - 1, cj1);
    copyPoint(i, k.jFirst - 1, p, cj1);
    copyPoint(i + 1, k.jFirst, p, cj1);
    copyPoint(i - 1, k.jLast, p - 1, cj2);
    copyPoint(i - 2, k.jLast - 1, p - 1, cj2);
    copyPoint(i, k.jLast, p, cj2);
    copyPoint(i + 1, k.jLast - 1, p, cj2);
  }
  for (int p = window().j1, j = k.jFirst + 4; p <= window().j2 && j <= k.jLast - 4; ++p, j += 3) {
    copyPoint(k.iFirst - 1, j - 1, ci1, p - 1);
    copyPoint(k.iFirst, j - 2, ci1, p - 1);
    copyPoint(k.iFirst - 1, j, ci1, p);
    copyPoint(k.iFirst, j + 1, ci1, p);
    copyPoint(k.iLast, j - 1, ci2, p - 1);
    copyPoint(k.iLast - 1, j - 2, ci2, p - 1);
    copyPoint(k.iLast, j, ci2, p);
    copyPoint(k.iLast - 1, j + 1, ci2, p);
  }
}

// True when connection record r names a grid point of block k.
bool namesBlockPoint(const Connection& r, const Block& k) {
  auto inside = [&k](int i, int j) { return i >= k.iFirst - 1 && i <= k.iLast && j >= k.jFirst - 1 && j <= k.jLast; };
  return inside(r.i1, r.j1) || inside(r.i2, r.j2);
}

// Removes the connection records of block k (those of an earlier build),
// keeping the order of the others.
void dropBlockConnections(const Block& k) {
  int kept = 0;
  for (int r = 0; r < std::min(NoConnections, MaxConnections); ++r)
    if (!namesBlockPoint(Connections[r], k)) Connections[kept++] = Connections[r];
  NoConnections = kept;
}

// Step 8: the three grid points on each coarse corner of the outline are one
// point: the two fine points with each other and each with the coarse point.
void appendConnections(const Block& k) {
  if (NoConnections < 0 || NoConnections + kRecordsPerBlock > MaxConnections)
    stopRun(-1, "Error: the nested block of F 130 needs %d connection records; %d of %d are in use\n",
            kRecordsPerBlock, NoConnections, MaxConnections);
  const int ci1 = window().i1 - 2, ci2 = window().i2 + 1, cj1 = window().j1 - 2, cj2 = window().j2 + 1;
  struct Corner {
    int ai, aj, bi, bj, ci, cj;
  };
  const Corner corners[4] = {
      {k.iFirst + 1, k.jFirst, k.iFirst, k.jFirst + 1, ci1, cj1},
      {k.iLast - 1, k.jLast - 2, k.iLast - 2, k.jLast - 1, ci2, cj2},
      {k.iLast - 2, k.jFirst, k.iLast - 1, k.jFirst + 1, ci2, cj1},
      {k.iFirst, k.jLast - 2, k.iFirst + 1, k.jLast - 1, ci1, cj2},
  };
  auto add = [](int i1, int j1, int i2, int j2) { Connections[NoConnections++] = Connection{i1, i2, j1, j2}; };
  for (const Corner& c : corners) {
    add(c.ai, c.aj, c.bi, c.bj);
    add(c.ai, c.aj, c.ci, c.cj);
    add(c.bi, c.bj, c.ci, c.cj);
  }
}

}  // namespace

void refuseNestedBlockAlgorithm() {
  if (window().i1 < 1 || multiNeighbourGrid()) return;
  const int a = FSets.GridAlgorithm;
  const bool leavesBlockedEmpty = a == 0 || a == 30 || a == 8 || a == 11 || a == 13 || a == 38 || a >= 100;
  if (leavesBlockedEmpty) return;
  stopRun(-1,
          "Error: the nested block of F 130 needs F 64 = 0, 30, 8, 11, 13, 38, 100 or more, or F 137:\n"
          "F 64 = %d builds cells in the blocked columns under the nested block\n",
          a);
}

void refuseNestedColumnsWithoutCells() {
  // Deep enough at every corner that every vertical algorithm gives the
  // column a cell.
  const double wet = std::max({DryDepth, OneCellDepth, FSets.MinColumnDepth, 0.0});
  for (int b = 2; b <= NoBlocks; ++b) {
    const Block& k = Blocks[b];
    if (k.nestLevel < 1 || k.blockType != 0) continue;
    std::string holes;
    int count = 0;
    for (int j = k.jFirst; j <= k.jLast; ++j) {
      for (int i = k.iFirst; i <= k.iLast; ++i) {
        if (GridBlocked[i][j] != 0 || GridNoCells[i][j] >= 1 || columnInBox(i, j)) continue;
        if (std::min({depthAt(i - 1, j - 1), depthAt(i, j - 1), depthAt(i, j), depthAt(i - 1, j)}) <= wet) continue;
        if (++count <= 20) holes += " (" + std::to_string(i) + ", " + std::to_string(j) + ")";
      }
    }
    if (count == 0) continue;
    if (count > 20) holes += " ...";
    char grid[40];
    if (multiNeighbourGrid())
      std::snprintf(grid, sizeof grid, "F 137");
    else
      std::snprintf(grid, sizeof grid, "F 64 = %d", FSets.GridAlgorithm);
    stopRun(-1,
            "Error: the %s grid leaves %d wet columns of nested block %d without cells:%s;\n"
            "the window would hold less water than the channel around it\n",
            grid, count, b, holes.c_str());
  }
}

void addNestedBlock() {
  if (window().i1 < 1) return;
  int n = existingNestedBlock();
  const bool fresh = n == 0;
  if (fresh) {
    if (NoBlocks > 8) return;
    // A depth-averaged layer of an earlier run is dropped: the tail appends
    // it again after the nested block.
    if (NoBlocks >= 2 && Blocks[NoBlocks].blockType == 1) --NoBlocks;
    n = NoBlocks + 1;
  }
  Block k = fresh ? Block{} : Blocks[n];
  const Block previous = k;
  setBlockRecord(k, fresh ? lastUsedColumnJ(n) + 2 : k.jFirst);
  refuseWindowOutsideGrid(k);
  if (!fresh) dropBlockConnections(previous);
  appendConnections(k);
  Blocks[n] = k;
  if (fresh) {
    NoBlocks = n;
    // The bed cells are numbered again with the new block's columns at the
    // next re-indexing; those of the blocks before it keep their numbers.
    NoBedCells = 0;
  }
  refine(k, fresh);
  markColumns(k);
  shapeOutline(k);
}

}  // namespace quelm
