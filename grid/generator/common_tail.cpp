// The common tail of the grid generator, run after the vertical algorithm:
// bed neighbours, nested-block outlines, joins between blocks, the first
// numbering of the bed cells, the wet/dry edge, the groundwater block under
// block 1, the counts of the three-dimensional grid, the depth-averaged
// layer, dead-end marks, the cells of the monitoring points and the second pause
// point.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/log.h"
#include "grid/column_walk.h"
#include "grid/generator/generator.h"
#include "grid/generator/generator_internal.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/option_codes.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "model/timeo_records.h"

namespace quelm {

namespace {

// --- Bed neighbours (F 114 = 20) ---------------------------------------------

// A cell above the bottom of its column without a neighbour on a side takes
// the neighbour of its column's bottom cell on that side.
void fillBedNeighbours() {
  Vec1<int>* bed[4] = {&CcellnBed, &CcellsBed, &CcellwBed, &CcelleBed};
  Vec1<int>* side[4] = {&Ccelln, &Ccells, &Ccellw, &Ccelle};
  for (Vec1<int>* a : bed)
    if (!a->allocated()) return;
  for (Vec1<int>* a : bed) a->fill(0);
  for (int c = 1; c <= NoCells; ++c) {
    if (Ccellb[c] < 1) continue;
    const int bottom = bottomCellOf(c);
    for (int s = 0; s < 4; ++s)
      if ((*side[s])[c] == 0) (*bed[s])[c] = (*side[s])[bottom];
  }
}

// --- Nested-block outlines -----------------------------------------------------

// Lists the surfaces on the outline of every nested block (and with F 241 > 0
// its top surfaces) and marks its cells. Returns false when the list is full.
bool listNestedBoundaries() {
  NoNestBoundSurf = 0;
  auto add = [](int cell, int surface, int b) {
    if (NoNestBoundSurf + 1 > FSets.MaxNestBoundSurf - 1) return false;
    ++NoNestBoundSurf;
    NestBoundCell[NoNestBoundSurf] = cell;
    NestBoundSurf[NoNestBoundSurf] = surface;
    NestBoundBlock[NoNestBoundSurf] = b;
    return true;
  };
  for (int b = 1; b <= NoBlocks; ++b) {
    const Block& k = Blocks[b];
    if (k.nestLevel < 1) continue;
    for (int i = k.iFirst; i <= k.iLast; ++i) {
      for (int j = k.jFirst; j <= k.jLast; ++j) {
        for (int c = columnFirstCell(i, j), steps = 0; c >= 1 && steps < NoCells; c = Ccellt[c], ++steps) {
          Ckind[c] = 2;
          if (Ccelle[c] == 0 && i == k.iLast && !add(c, Csurfe[c], b)) return false;
          if (Ccells[c] == 0 && j == k.jFirst && !add(c, Csurfs[c], b)) return false;
          if (Ccellw[c] == 0 && i == k.iFirst && !add(c, Csurfw[c], b)) return false;
          if (Ccelln[c] == 0 && j == k.jLast && !add(c, Csurfn[c], b)) return false;
          if (Ccellt[c] == 0 && gridSwitchSet(FSets.NestedTopNoBoundary) && !add(c, Csurft[c], b)) return false;
        }
      }
    }
  }
  return true;
}

// --- Joins between blocks --------------------------------------------------------

// Joins every free side of every top cell to the cell of another block whose
// side lies on the same plan edge, walking both columns down.
void joinBlocks() {
  NoConnSurfaces = 0;
  FirstCell = 1;
  LastCell = NoCells;
  FirstSurface = 1;
  LastSurface = NoSurface;
  if (NoConnections >= 1) {
    for (int c = 1; c <= NoCells; ++c) {
      if (Ccellt[c] != 0) continue;
      // A full pair table is reported by the join itself; the pass goes on.
      if (Ccells[c] == 0) joinBlockCells(Cpoint1[c], Cpoint2[c], c, SideS);
      if (Ccelle[c] == 0) joinBlockCells(Cpoint2[c], Cpoint3[c], c, SideE);
      if (Ccelln[c] == 0) joinBlockCells(Cpoint3[c], Cpoint4[c], c, SideN);
      if (Ccellw[c] == 0) joinBlockCells(Cpoint4[c], Cpoint1[c], c, SideW);
    }
  }
  NoConnSurfaces3D = NoConnSurfaces;
}

// --- Bed cells ----------------------------------------------------------------------

// Numbers the bed cells column by column, block by block, from 1.
void numberBedColumns() {
  const long capacity = static_cast<long>(std::min(Bkooi.size(), Bkooj.size()));
  int n = 0;
  for (int b = 1; b <= NoBlocks; ++b) {
    const Block& k = Blocks[b];
    for (int i = k.iFirst; i <= k.iLast; ++i) {
      for (int j = k.jFirst; j <= k.jLast; ++j) {
        // Blocks that share columns could count more bed cells than the
        // structured grid has room for.
        if (n + 1 > capacity - 1) {
          logWrite("Error: more bed cells than the %ld that fit; block %d column %d %d and beyond are not numbered\n",
                   capacity - 1, b, i, j);
          return;
        }
        ++n;
        Cbed[columnFirstCell(i, j)] = n;
        Bkooi[n] = i;
        Bkooj[n] = j;
      }
    }
  }
}

// Before the first outer iteration the bed cells are numbered here; later
// the re-indexing after each generation keeps them. The sentinels are set
// in every generation.
void numberBedCells() {
  if (!Cbed.allocated()) return;
  if (Iter <= 1) numberBedColumns();
  Cbed[0] = 0;
  Bkooi[0] = 1;
  Bkooj[0] = 1;
}

// --- Dead ends -----------------------------------------------------------------------

// The block-edge column nearest to the plan point (x, y), among the edge
// segments of the blocks with cells. Returns false when no segment lies within the tolerance (taken
// from the diagonal of the last block with cells) or the column has no cells.
bool nearestEdgeColumn(double x, double y, int& ci, int& cj) {
  double best = 1e10, tol = 0;
  auto visit = [&](int i1, int j1, int i2, int j2, int i, int j) {
    const double d = std::fabs(x - 0.5 * (GridX[i1][j1] + GridX[i2][j2])) +
                     std::fabs(y - 0.5 * (GridY[i1][j1] + GridY[i2][j2]));
    if (d < best) {
      best = d;
      ci = i;
      cj = j;
    }
  };
  for (int b = 1; b <= NoBlocks; ++b) {
    const Block& k = Blocks[b];
    if (k.lastCell <= 0) continue;
    const int i0 = k.iFirst - 1, j0 = k.jFirst - 1;
    tol = 1e-5 * (std::fabs(GridX[i0][j0] - GridX[k.iLast][k.jLast]) + std::fabs(GridY[i0][j0] - GridY[k.iLast][k.jLast]));
    for (int j = k.jFirst; j <= k.jLast; ++j) visit(i0, j - 1, i0, j, k.iFirst, j);
    for (int j = k.jFirst; j <= k.jLast; ++j) visit(k.iLast, j - 1, k.iLast, j, k.iLast, j);
    for (int i = k.iFirst; i <= k.iLast; ++i) visit(i - 1, j0, i, j0, i, k.jFirst);
    for (int i = k.iFirst; i <= k.iLast; ++i) visit(i - 1, k.jLast, i, k.jLast, i, k.jLast);
  }
  return best < tol && columnFirstCell(ci, cj) >= 1;
}

// The cells of this grid beside the faces of the discharge groups, found by
// the rule of setDischargeGroupSurfaces, which maps the groups onto the new
// grid only after the generation (without listing faces or areas here):
// each polyline point names the nearest block-edge column, whose cells in
// the group's level range (the top cell at level NoGridK) face the group.
// The group marks of Cgroup cannot serve here: they still belong to the cell
// numbers of the grid this generation replaces.
std::vector<char> groupCellsOfThisGrid() {
  std::vector<char> beside(NoCells + 1, 0);
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& d = DischargeGroups[g];
    if (!(std::fabs(d.discharge) > 1e-20) || d.xyCount <= 0) continue;
    const int points = std::min(d.xyCount, MaxGroupPolygonPoints);
    for (int p = 0; p < points; ++p) {
      int i = 0, j = 0;
      if (!nearestEdgeColumn(d.polygonX[p], d.polygonY[p], i, j)) continue;
      int c = topCellOf(columnFirstCell(i, j));
      for (int k = GSets.NoGridK; k >= 2 && isCell(c); --k, c = Ccellb[c])
        if (d.fromLevel <= k && k <= d.toLevel) beside[c] = 1;
    }
  }
  return beside;
}

// 21 sweeps: a cell with at most one live neighbour (one beside a discharge
// group needs none) is a dead end, and marks count at once, so dead branches
// are marked from their ends inwards.
void markDeadEnds() {
  const std::vector<char> besideGroup = groupCellsOfThisGrid();
  for (int sweep = 0; sweep < 21; ++sweep) {
    for (int c = 1; c <= NoCells; ++c) {
      int live = 0;
      for (int n : {Ccells[c], Ccelln[c], Ccelle[c], Ccellw[c], Ccellt[c], Ccellb[c]})
        if (n >= 1 && Cdeadend[n] == 0) ++live;
      if (live == 1 && besideGroup[c]) live = 2;
      if (live <= 1) Cdeadend[c] = 1;
    }
  }
}

// --- Monitoring points ---------------------------------------------------------------

// Every monitoring value given by a grid column gets the cell `level` cells
// above the column's bottom cell, or its top cell when the column is lower.
void locateMonitoringCells() {
  const int records = std::min(NoTimeoRecords, MaxTimeoRecords);
  bool outside = false;
  for (int r = 0; r < records; ++r) {
    TimeoRec& rec = TimeoRecord[r];
    const int count = std::min(rec.itemCount, MaxTimeoItems);
    for (int v = 0; v < count; ++v) {
      const int i = rec.gridI[v], j = rec.gridJ[v];
      if (i < 1) continue;
      if (i > GSets.NoGridI + 1 || j < 0 || j > GSets.NoGridJ + 1) {
        outside = true;  // keeps its cell
        continue;
      }
      int c = columnFirstCell(i, j);
      for (int up = 0; up < rec.level[v] && Ccellt[c] >= 1; ++up) c = Ccellt[c];
      rec.cell[v] = c;
    }
  }
  if (outside) logWrite("Warning: monitoring points outside the grid keep their cells\n");
}

// The end lines: the cells and points of the grid, and the points of block 1
// counted from its grid lines.
void writeEndLines() {
  long count = 0;
  if (NoBlocks >= 1) {
    const Block& k = Blocks[1];
    for (int i = k.iFirst - 1; i <= k.iLast; ++i)
      for (int j = k.jFirst - 1; j <= k.jLast; ++j) count += GridNoPoints[i][j];
  }
  logWrite("End of Unstructure, Iter = %d, NoCells = %d\n", Iter, NoCells);
  logWrite("Number of antlin points: %d, NoPoints: %d\n", static_cast<int>(count), NoPoints);
}

bool runsWetDryEdgeStage(int a) {
  return (a >= 2 && a <= 4) || (a >= 11 && a <= 13) || (a >= 30 && a <= 40) || a >= 100;
}

}  // namespace

int runCommonTail() {
  if (FSets.PressureGradientScheme == kPressureGradientBedNeighbours) fillBedNeighbours();
  if (!listNestedBoundaries()) {
    logWrite("Error: the list of nested-block boundary surfaces is full at %d; increase the 4th integer on F 65\n",
             NoNestBoundSurf);
    return -46;
  }
  joinBlocks();
  numberBedCells();
  GridZ[0][0][1] = 0;
  GridZ[0][0][GSets.NoGridK] = 0;

  if (runsWetDryEdgeStage(FSets.GridAlgorithm) && Cbed.allocated() && gridSwitchSet(FSets.WetDryEdgeMode)) {
    adjustWetDryPoints();
    if (FSets.TriangleVariant <= kTriangleWetDryAdjustLast) adjustWetDryPointsCells();
  }
  if (extraBlockWanted() && NoBlocks >= 1) {
    const bool built = FSets.GroundwaterBlockVariant == kGroundwaterBlockStandard ? generateGroundwaterBlock(1)
                                                                            : generateGroundwaterBlockAlt(1);
    if (!built) return reportArraysFull();
  }

  // A layer block that an earlier generation left at the end of the table is
  // no block of the three-dimensional grid.
  NoBlocks3D = NoBlocks >= 1 && Blocks[NoBlocks].blockType == 1 ? NoBlocks - 1 : NoBlocks;
  NoCells3D = NoCells;
  NoSurface3D = NoSurface;
  NoConnections3D = NoConnections;

  if (depthAveragedLayerAppended()) {
    if (!makeDepthAveragedLayer()) return reportArraysFull();
  } else if (FSets.Layer2DFlag == kLayer2DBuilt) {
    if (!makeDepthAveragedLayerFull()) return reportArraysFull();
  } else if (NoBlocks >= 1 && Blocks[NoBlocks].blockType == 1) {
    --NoBlocks;  // the layer block of an earlier generation
  }

  markDeadEnds();
  if (NoTimeoRecords >= 1) locateMonitoringCells();
  if (PauseFlag == kPauseAfterGrid) passPausePoint(2);
  if (FSets.DebugLetter == 'Q' || gridSwitchSet(FSets.CollapseThinCells)) writeEndLines();
  return 1;
}

}  // namespace quelm
