// The depth-averaged layer appended at the end of a grid generation: one
// cell per water column from the bed to the water surface, in a block of
// its own (block type 1) after the three-dimensional blocks. F 68 = 1 or
// >= 3 lays it over the columns with cells of every block; F 311 = 1 over
// every column of block 1. The order of the cells is set out in
// generator.h.
#include <algorithm>

#include "common/stop.h"
#include "grid/generator/generator.h"
#include "grid/generator/generator_internal.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"

namespace quelm {

namespace {

enum class Cover { WetColumns, Block1 };

// The blocks whose columns the layer covers: every block but the
// groundwater block (no water columns), or block 1 alone.
bool coversBlock(int b, Cover cover) {
  if (cover == Cover::Block1) return b == 1;
  return Blocks[b].lowerLayerFlag != 1;
}

// The bottom cell of column (i, j) when the column has three-dimensional
// cells, else 0.
int bottomCell(int i, int j) {
  const double first = GridZ[i][j][0];
  return first >= 1 && first <= NoCells3D ? static_cast<int>(first) : 0;
}

int cornerPointOf(int c, int corner) {
  const Vec1<int>* const points[9] = {nullptr,  &Cpoint1, &Cpoint2, &Cpoint3, &Cpoint4,
                                      &Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8};
  return (*points[corner])[c];
}

bool getsCell(int i, int j, Cover cover) { return cover == Cover::Block1 || bottomCell(i, j) >= 1; }

template <class Visit>
void forEachCoveredColumn(int lastBlock, Cover cover, Visit visit) {
  for (int b = 1; b <= lastBlock; ++b) {
    if (!coversBlock(b, cover)) continue;
    const Block& k = Blocks[b];
    for (int j = k.jFirst; j <= k.jLast; ++j)
      for (int i = k.iFirst; i <= k.iLast; ++i)
        if (getsCell(i, j, cover)) visit(k, i, j);
  }
}

// Starts the layer block after the last block: its ranges start at the
// counts (its first point is the point count before the layer) and it
// takes block 1's columns.
Block& openLayerBlock() {
  if (NoBlocks + 1 > MaxBlocks - 1)
    stopRun(-1, "Error: %d grid blocks; the depth-averaged layer needs one more and the table holds %d\n", NoBlocks,
            MaxBlocks - 1);
  Block& k = Blocks[NoBlocks + 1];
  k = Block{};
  k.blockType = 1;
  k.firstCell = NoCells + 1;
  k.firstSurface = NoSurface + 1;
  k.firstPoint = NoPoints;
  k.iFirst = Blocks[1].iFirst;
  k.iLast = Blocks[1].iLast;
  k.jFirst = Blocks[1].jFirst;
  k.jLast = Blocks[1].jLast;
  return k;
}

// Level 1 of GridCell takes the layer cells; nothing else may stay there.
void clearLevel1() {
  for (int i = 0; i <= GSets.NoGridI + 1; ++i)
    for (int j = 0; j <= GSets.NoGridJ + 1; ++j) GridCell[i][j][1] = 0;
}

// Numbers every layer cell before any is built, so that each can name its
// east and north neighbours. Nothing is numbered when they would not fit.
bool numberLayer(int lastBlock, Cover cover) {
  long count = 0;
  forEachCoveredColumn(lastBlock, cover, [&](const Block&, int, int) { ++count; });
  if (NoCells + count > FSets.MaxCeller - 1L) return false;
  forEachCoveredColumn(lastBlock, cover, [&](const Block&, int i, int j) {
    GridCell[i][j][1] = ++NoCells;
    Ckind[NoCells] = 1;
  });
  return true;
}

// The corners of the layer cell of column (i, j): over the wet columns the
// bottom corners of the column's bottom cell and the top corners of its top
// cell; over block 1 the bed and the water level of the grid lines (not
// below the bed).
void setLayerCorners(int i, int j, Cover cover) {
  NewCellRecord& c = NewCell;
  if (cover == Cover::Block1) {
    for (int corner = 1; corner <= 8; ++corner) {
      const int li = cornerLineI(i, corner), lj = cornerLineJ(j, corner);
      c.cornerX[corner] = GridX[li][lj];
      c.cornerY[corner] = GridY[li][lj];
      // A dry line's water level may lie below its bed: the cell is then
      // flat there rather than turned over.
      const double bed = GridZ[li][lj][1];
      c.cornerZ[corner] = corner <= 4 ? bed : std::max(bed, GridZ[li][lj][GSets.NoGridK]);
    }
    return;
  }
  const int bottom = bottomCell(i, j);
  int top = bottom;
  for (int steps = 0; Ccellt[top] >= 1 && steps < NoCells3D; ++steps) top = Ccellt[top];
  for (int corner = 1; corner <= 4; ++corner) {
    const int p = cornerPointOf(bottom, corner), q = cornerPointOf(top, corner + 4);
    c.cornerX[corner] = c.cornerX[corner + 4] = Px[p];
    c.cornerY[corner] = c.cornerY[corner + 4] = Py[p];
    c.cornerZ[corner] = Pz[p];
    c.cornerZ[corner + 4] = Pz[q];
  }
}

bool buildLayer(int lastBlock, Cover cover) {
  bool room = true;
  forEachCoveredColumn(lastBlock, cover, [&](const Block& k, int i, int j) {
    const int cell = GridCell[i][j][1];
    if (!room || !(room = roomForCell(cell))) return;
    NewCellRecord& c = NewCell;
    setLayerCorners(i, j, cover);
    c.neighbour[SideS] = GridCell[i][j - 1][1];
    c.neighbour[SideE] = GridCell[i + 1][j][1];
    c.neighbour[SideN] = GridCell[i][j + 1][1];
    c.neighbour[SideW] = GridCell[i - 1][j][1];
    c.neighbour[SideB] = c.neighbour[SideT] = 0;
    // Surfaces are shared only inside a block.
    std::fill(std::begin(c.knownSurface), std::end(c.knownSurface), 0);
    if (i > k.iFirst && c.neighbour[SideW] != 0) c.knownSurface[SideW] = Csurfe[c.neighbour[SideW]];
    if (j > k.jFirst && c.neighbour[SideS] != 0) c.knownSurface[SideS] = Csurfn[c.neighbour[SideS]];
    makeCell(cell);
  });
  return room;
}

// Joins the free sides of the layer cells with layer cells of other blocks
// across the block connections: the search range is the layer's own.
void joinLayer(const Block& k) {
  if (NoConnections <= 0) return;
  for (int c = k.firstCell; c <= k.lastCell; ++c) {
    if (Ccellt[c] != 0) continue;
    if (Ccells[c] == 0) joinBlockCells(Cpoint1[c], Cpoint2[c], c, SideS);
    if (Ccelle[c] == 0) joinBlockCells(Cpoint2[c], Cpoint3[c], c, SideE);
    if (Ccelln[c] == 0) joinBlockCells(Cpoint3[c], Cpoint4[c], c, SideN);
    if (Ccellw[c] == 0) joinBlockCells(Cpoint4[c], Cpoint1[c], c, SideW);
  }
}

bool makeLayer(Cover cover) {
  if (NoBlocks >= 1 && Blocks[NoBlocks].blockType == 1) --NoBlocks;
  if (NoBlocks < 1) return true;
  const int lastBlock = NoBlocks;
  Block& k = openLayerBlock();
  clearLevel1();
  if (!numberLayer(lastBlock, cover) || !buildLayer(lastBlock, cover)) return false;
  ++NoBlocks;
  endBlockRanges(NoBlocks);
  FirstCell = k.firstCell;
  LastCell = k.lastCell;
  joinLayer(k);
  return true;
}

}  // namespace

bool makeDepthAveragedLayer() { return makeLayer(Cover::WetColumns); }

bool makeDepthAveragedLayerFull() { return makeLayer(Cover::Block1); }

}  // namespace quelm
