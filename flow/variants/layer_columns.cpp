// The depth-averaged layer and the columns it carries: which layer cell goes
// with which water column, the copy of the layer's values down the columns,
// and the vertical fluxes of the columns from continuity.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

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
            "none. Generate the grid with F 68 = 1 or 3 set (letter Y; a grid that letter H wrote holds only the "
            "three-dimensional cells, so a run that reads it back generates it again)\n",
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

// --- Column fluxes held to the layer's ------------------------------------------

namespace {

// The layer cell that carries each three-dimensional cell (0 for none).
std::vector<int> carryingLayerCells() {
  std::vector<int> layerOf(static_cast<size_t>(NoCells) + 1, 0);
  for (const LayerColumn& col : layerColumns())
    for (int c : columnFromTop(col.topCell)) layerOf[c] = col.layerCell;
  return layerOf;
}

std::int64_t pairKey(int lo, int hi) { return static_cast<std::int64_t>(lo) * (NoCells + 1) + hi; }

// The faces between two columns: their flux from the lower-numbered layer
// cell's column to the other's, and their area.
struct ColumnJoin {
  double flux = 0, area = 0;
  std::vector<int> faces;
};

// The flux of every layer face, from the lower-numbered layer cell to the
// higher.
std::unordered_map<std::int64_t, double> layerFaceFluxes() {
  std::unordered_map<std::int64_t, double> fluxes;
  const Block& k = Blocks[depthAveragedLayerBlock()];
  for (int s = std::max(k.firstSurface, 1); s <= std::min(k.lastSurface, NoSurface); ++s) {
    const int a = Fcell1[s], b = Fcell2[s];
    if (!isCell(a) || !isCell(b)) continue;
    fluxes[pairKey(std::min(a, b), std::max(a, b))] = a < b ? Fflux[s] : -Fflux[s];
  }
  return fluxes;
}

}  // namespace

void holdColumnFluxesToLayer(int last3DSurface) {
  if (depthAveragedLayerBlock() == 0) return;
  const std::vector<int> layerOf = carryingLayerCells();
  std::unordered_map<std::int64_t, ColumnJoin> joins;
  for (int s = 1; s <= std::min(last3DSurface, NoSurface); ++s) {
    const int c1 = Fcell1[s], c2 = Fcell2[s];
    if (!isCell(c1) || !isCell(c2)) continue;
    const int l1 = layerOf[c1], l2 = layerOf[c2];
    if (l1 == 0 || l2 == 0 || l1 == l2) continue;
    ColumnJoin& j = joins[pairKey(std::min(l1, l2), std::max(l1, l2))];
    j.flux += l1 < l2 ? Fflux[s] : -Fflux[s];
    j.area += Fareas[s];
    j.faces.push_back(s);
  }
  const std::unordered_map<std::int64_t, double> layer = layerFaceFluxes();
  for (const auto& [key, j] : joins) {
    const auto it = layer.find(key);
    if (it == layer.end() || !(j.area > 0)) continue;
    // A velocity uniform over the depth, as the layer's pressure gradient
    // acts on the whole column.
    const double perArea = (it->second - j.flux) / j.area;
    for (int s : j.faces) Fflux[s] += (layerOf[Fcell1[s]] < layerOf[Fcell2[s]] ? 1 : -1) * perArea * Fareas[s];
  }
}

ColumnShifts holdColumnVelocitiesToLayer() {
  ColumnShifts shifts;
  for (const LayerColumn& col : layerColumns()) {
    double volume = 0, u = 0, v = 0;
    for (int c : columnFromTop(col.topCell)) volume += Cvol[c], u += U[c] * Cvol[c], v += V[c] * Cvol[c];
    const bool held = volume > 0;
    shifts.u.push_back(held ? U[col.layerCell] - u / volume : 0.0);
    shifts.v.push_back(held ? V[col.layerCell] - v / volume : 0.0);
  }
  shiftColumnVelocities(shifts, 1);
  return shifts;
}

void shiftColumnVelocities(const ColumnShifts& shifts, double sign) {
  const std::vector<LayerColumn> columns = layerColumns();
  if (shifts.u.size() != columns.size() || shifts.v.size() != columns.size()) return;
  for (size_t m = 0; m < columns.size(); ++m)
    for (int c : columnFromTop(columns[m].topCell)) U[c] += sign * shifts.u[m], V[c] += sign * shifts.v[m];
}

namespace {

std::vector<char> dischargeGroupFaces() {
  std::vector<char> groupFace(static_cast<size_t>(NoSurface) + 1, 0);
  for (int g = 1; g < MaxDischargeGroups; ++g) {
    const DischargeGroup& d = DischargeGroups[g];
    const long n = std::clamp<long>(d.surfaceCount, 0, static_cast<long>(d.surfaceList.size()));
    for (long m = 0; m < n; ++m)
      if (const int s = d.surfaceList[m]; isSurface(s)) groupFace[s] = 1;
  }
  return groupFace;
}

}  // namespace

void addGroupFacesToColumnInflow() {
  const std::vector<char> groupFace = dischargeGroupFaces();
  auto sides = [](int c) { return std::array<int, 4>{Csurfw[c], Csurfe[c], Csurfs[c], Csurfn[c]}; };
  auto isGroupFace = [&groupFace](int s) { return isSurface(s) && groupFace[s]; };
  for (const LayerColumn& col : layerColumns()) {
    const std::vector<int> column = columnFromTop(col.topCell);
    double net = 0, area = 0;
    for (int c : column) {
      net += Csource[c];
      for (int s : sides(c))
        if (isGroupFace(s)) area += Fareas[s];
    }
    if (!(area > 0)) continue;
    for (int c : column)
      for (int s : sides(c))
        if (isGroupFace(s)) Csource[c] -= net * Fareas[s] / area;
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
