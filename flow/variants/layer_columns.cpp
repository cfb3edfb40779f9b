// The depth-averaged layer and the columns it carries: which layer cell goes
// with which water column, the copy of the layer's values down the columns,
// and the vertical fluxes of the columns from continuity.
#include <algorithm>
#include <cmath>

#include "common/stop.h"
#include "flow/variants/depth_averaged.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/records.h"
#include "model/state.h"
#include "model/surface_arrays.h"

namespace quelm {

namespace {

bool carriedBlock(const Block& b) { return b.nestLevel == 0 && b.blockType == 0; }

// Top cells of the plain three-dimensional blocks before the layer, in the
// order the layer's cells follow.
std::vector<int> topCells(int layer) {
  std::vector<int> tops;
  for (int b = 1; b < layer; ++b) {
    const Block& k = Blocks[b];
    if (!carriedBlock(k)) continue;
    for (int c = std::max(k.firstCell, 1); c <= std::min(k.lastCell, NoCells); ++c)
      if (Ccellt[c] == 0) tops.push_back(c);
  }
  return tops;
}

int layerCellCount(int layer) {
  const Block& k = Blocks[layer];
  return std::max(0, std::min(k.lastCell, NoCells) - k.firstCell + 1);
}

bool isPoint(int p) { return p >= 1 && p <= NoPoints; }

bool samePlanPoint(int p, int q) {
  if (!isPoint(p) || !isPoint(q)) return false;
  const double tolerance = 1e-6 * (1 + std::fabs(Px[p]) + std::fabs(Py[p]));
  return std::fabs(Px[p] - Px[q]) <= tolerance && std::fabs(Py[p] - Py[q]) <= tolerance;
}

// A layer cell stands on the bed corners of its column's bottom cell.
bool standsOnColumn(int layerCell, int bottom) {
  return samePlanPoint(Cpoint1[layerCell], Cpoint1[bottom]) && samePlanPoint(Cpoint3[layerCell], Cpoint3[bottom]);
}

}  // namespace

int depthAveragedLayerBlock() {
  if (NoBlocks < 2 || NoBlocks >= MaxBlocks) return 0;
  return Blocks[NoBlocks].blockType == 1 ? NoBlocks : 0;
}

std::vector<LayerColumn> layerColumns() {
  std::vector<LayerColumn> columns;
  const int layer = depthAveragedLayerBlock();
  if (layer == 0) return columns;
  int l = Blocks[layer].firstCell;
  const int last = std::min(Blocks[layer].lastCell, NoCells);
  for (int top : topCells(layer)) {
    if (l > last) break;
    columns.push_back({l++, top});
  }
  return columns;
}

void requireDepthAveragedLayer(const char* solution) {
  const int layer = depthAveragedLayerBlock();
  if (layer == 0)
    stopRun(-1,
            "Error: the %s needs the depth-averaged layer block (the last block, block type 1), and the grid has "
            "none. Generate the grid with F 68 = 1 or 3 set\n",
            solution);
  const int columns = static_cast<int>(topCells(layer).size()), cells = layerCellCount(layer);
  if (Blocks[layer].firstCell < 1 || columns != cells)
    stopRun(-1,
            "Error: the %s needs one depth-averaged layer cell per water column: the layer block %d holds %d "
            "cells for %d columns. Generate the grid again\n",
            solution, layer, cells, columns);
  // The solutions pair the layer's cells with the columns by their order:
  // a layer numbered in another order would mix the columns.
  for (const LayerColumn& col : layerColumns()) {
    const std::vector<int> column = columnFromTop(col.topCell);
    if (column.empty() || !standsOnColumn(col.layerCell, column.back()))
      stopRun(-1,
              "Error: the %s pairs the depth-averaged layer cell %d with the water column of top cell %d, which "
              "it does not cover. Generate the grid again\n",
              solution, col.layerCell, col.topCell);
  }
}

std::vector<int> columnFromTop(int top) {
  std::vector<int> cells;
  for (int c = top; isCell(c); c = Ccellb[c]) {
    if (static_cast<int>(cells.size()) >= NoCells) return {};
    cells.push_back(c);
  }
  return cells;
}

void copyLayerDown(LayerCopy what) {
  for (const LayerColumn& col : layerColumns()) {
    const int l = col.layerCell;
    for (int c : columnFromTop(col.topCell)) {
      Pres[c] = Pres[l];
      if (what == LayerCopy::Pressure) continue;
      U[c] = U[l];
      V[c] = V[l];
      W[c] = 0;
      Ck[c] = Ck[l];
      Ceps[c] = Ceps[l];
      Cgamma[c] = Cgamma[l];
    }
  }
}

// --- Vertical fluxes from continuity ----------------------------------------------

namespace {

double& topFlux(int c) { return Fflux[Csurft[c]]; }
double& bottomFlux(int c) { return Fflux[Csurfb[c]]; }
double topArea(int c) { return Fareas[Csurft[c]]; }

// W of a cell as the mean of its two vertical mass fluxes over its top area.
void setWFromFluxes(const std::vector<int>& column) {
  for (int c : column) W[c] = (topFlux(c) + bottomFlux(c)) * 0.0005 / topArea(c);
}

// Walking down from the top cell: the flux below each cell that has a cell
// below is what the cells above it take in horizontally.
void fluxesDown(const std::vector<int>& column) {
  double s = 0;
  for (int c : column) {
    if (!isCell(Ccellb[c])) break;
    s -= Csource[c];
    bottomFlux(c) = s;
  }
  setWFromFluxes(column);
}

// Walking up from the bottom cell: the flux above each cell that has a cell
// above is what the cells below it take in horizontally.
void fluxesUp(const std::vector<int>& column) {
  double s = 0;
  for (auto it = column.rbegin(); it != column.rend(); ++it) {
    if (!isCell(Ccellt[*it])) break;
    s += Csource[*it];
    topFlux(*it) = s;
  }
  setWFromFluxes(column);
}

// W of each cell from its own inflow, then the fluxes between the cells from
// the W of the two cells (relaxed by 0.8 when `relaxed`).
void fluxesFromCellW(const std::vector<int>& column, bool relaxed) {
  for (int c : column) {
    const double w = -Csource[c] * 0.001 / topArea(c);
    W[c] = relaxed ? 0.8 * W[c] + 0.2 * w : w;
  }
  for (int c : column) {
    const int above = Ccellt[c];
    if (!isCell(above)) continue;
    const double f = 500 * (W[c] + W[above]) * topArea(c);
    topFlux(c) = relaxed ? 0.8 * topFlux(c) + 0.2 * f : f;
  }
}

// The column's net inflow taken off its cells in proportion to their half
// heights, so that the column as a whole balances.
void removeNetInflow(const std::vector<int>& column) {
  double inflow = 0, heights = 0;
  for (int c : column) inflow += Csource[c], heights += Ckdist[c];
  const double d = inflow / (heights + 1e-20);
  for (int c : column) Csource[c] -= Ckdist[c] * d;
}

bool hasTopAreas(const std::vector<int>& column) {
  return std::all_of(column.begin(), column.end(), [](int c) { return topArea(c) > 0; });
}

}  // namespace

void setVerticalFluxesFromInflow(int option, int last3D) {
  if (option < 0 || option > 4) return;
  for (int top = 1; top <= std::min(last3D, NoCells); ++top) {
    if (Ccellt[top] != 0 || !isCell(Ccellb[top])) continue;
    const std::vector<int> column = columnFromTop(top);
    if (column.size() < 2 || !hasTopAreas(column)) continue;
    switch (option) {
      case 0: fluxesDown(column); break;
      case 1: fluxesUp(column); break;
      case 2: fluxesFromCellW(column, false); break;
      case 3: fluxesFromCellW(column, true); break;
      case 4:
        removeNetInflow(column);
        fluxesDown(column);
        break;
    }
  }
}

}  // namespace quelm
