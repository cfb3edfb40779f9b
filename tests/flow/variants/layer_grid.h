// A box of water columns with a depth-averaged layer over it: the layer is
// a second block of one cell per column, reaching from the bed to the water
// surface, with points and surfaces of its own, its cells numbered in the
// order of the columns' top cells, as the depth-averaged solutions expect.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "flow/correction_grid.h"
#include "flow/variants/depth_averaged.h"
#include "model/bed_arrays.h"
#include "support/control_values.h"

namespace quelm::test {

class LayerGrid : public CorrectionGrid {
 protected:
  // Builds block 1 from `b` and the layer as block 2 (block type 1), the
  // geometry, and the water columns as bed cells; the layer cells share the
  // bed cell of their column. With `withLayer` false the layer is left out.
  void buildWithLayer(const BoxBlock& b, bool withLayer = true) {
    SmallModel m;
    m.gridI = std::max(m.gridI, b.iFirst + 2 * b.nI + 4);
    m.gridJ = std::max(m.gridJ, b.jFirst + b.nJ + 1);
    m.gridK = std::max(m.gridK, b.nK + 1);
    const int columns = b.nI * b.nJ;
    m.maxCells = columns * (b.nK + 1) + 10;
    m.maxSurfaces = 8 * m.maxCells;
    m.maxPoints = 10 * m.maxCells;
    allocateSmallModel(m);
    box_ = b;
    ASSERT_TRUE(buildBox(b));
    if (withLayer) {
      BoxBlock layer = b;
      layer.block = b.block + 1;
      layer.iFirst = b.iFirst + b.nI + 2;  // its own grid lines, the same plan position
      layer.nK = 1;
      layer.dz = b.nK * b.dz;
      ASSERT_TRUE(buildBox(layer));
      Blocks[layer.block].blockType = 1;
    }
    metric();
    numberColumns(b, Blocks[1].lastCell);
    for (const LayerColumn& col : layerColumns()) Cbed[col.layerCell] = Cbed[col.topCell];
    Roughness = 0.05;
    for (int c = 1; c <= NoCells; ++c) Croughness[c] = Roughness;
    FirstCell = 1, LastCell = NoCells;
    FirstSurface = 1, LastSurface = NoSurface;
    Cf = viewOf(CfOwn);
    Cf_old = viewOf(Cf_oldOwn);
    FlowFieldReady = 0;
    FSets.FlagTSC = 0;
    ErrorFlag = 0;
  }

  // The layer cell over column (i, j) of block 1.
  int layerCell(int i, int j = 0) const {
    const int top = cell(i, j, box_.nK - 1);
    for (const LayerColumn& col : layerColumns())
      if (col.topCell == top) return col.layerCell;
    return 0;
  }

  // Net discharge (kg/s, along +x) through each interior cross-section
  // between two columns, over the surfaces first..last.
  static std::vector<double> sectionDischarges(int first, int last) {
    std::vector<std::pair<double, double>> at;  // x of the section, discharge
    for (int s = first; s <= last; ++s) {
      const int a = Fcell1[s], c = Fcell2[s];
      if (a <= 0 || c <= 0 || std::fabs(Fareax[s]) < 10 * (std::fabs(Fareay[s]) + std::fabs(Fareaz[s]))) continue;
      const double x = std::round(50 * (Cxcenter[a] + Cxcenter[c])) / 100;
      const double sign = Cxcenter[c] > Cxcenter[a] ? 1.0 : -1.0;
      auto it = std::find_if(at.begin(), at.end(), [x](const auto& p) { return std::fabs(p.first - x) < 1e-6; });
      if (it == at.end()) at.push_back({x, sign * Fflux[s]});
      else it->second += sign * Fflux[s];
    }
    std::vector<double> q;
    for (const auto& p : at) q.push_back(p.second);
    return q;
  }
};

}  // namespace quelm::test
