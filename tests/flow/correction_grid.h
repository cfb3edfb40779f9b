// A box grid with its geometry and water columns for the tests of the
// continuity source and the SIMPLE corrections, with discharge groups on its
// boundary faces.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flux_grid.h"
#include "model/records.h"

namespace quelm::test {

class CorrectionGrid : public FlowGrid {
 protected:
  // Builds the block, numbers its water columns (bed cells with their bottom
  // cell, cell count, horizontal area and grid column) and clears the
  // equation system, the fields and the groups; one process.
  void buildColumns(const BoxBlock& b) {
    build(b);
    numberColumns(b, NoCells);
    Cf = viewOf(CfOwn);
  }

  // Numbers the water columns of cells 1..last of block `b` as bed cells
  // and clears the groups; one process.
  void numberColumns(const BoxBlock& b, int last) {
    MpiRank = 0;
    NoProcesses = 1;
    NoBedCells = 0;
    for (int c = 1; c <= last; ++c) {
      if (Ccellb[c] > 0) continue;
      const int bed = ++NoBedCells;
      Bcellt[bed] = c;
      Barea[bed] = Careaz[c];
      Bnocells[bed] = 0;
      for (int m = c; m > 0; m = Ccellt[m]) Cbed[m] = bed, ++Bnocells[bed];
    }
    for (int i = 0; i < b.nI; ++i)
      for (int j = 0; j < b.nJ; ++j) {
        Bkooi[Cbed[cell(i, j)]] = b.iFirst + i;
        Bkooj[Cbed[cell(i, j)]] = b.jFirst + j;
      }
    for (int g = 1; g < MaxDischargeGroups; ++g) DischargeGroups[g].surfaceCount = 0;
  }

  // The west faces of the first and the east faces of the last column line.
  std::vector<int> westFaces() const { return lineFaces(0, Csurfw); }
  std::vector<int> eastFaces() const { return lineFaces(box_.nI - 1, Csurfe); }

  // Group g of the given kind (1 inflow, 0 outflow), boundary type and
  // discharge (kg/s) on these surfaces, with their total area.
  static DischargeGroup& setGroup(int g, int kind, int type, double discharge, const std::vector<int>& surfaces) {
    DischargeGroup& d = DischargeGroups[g];
    d.groupKind = kind;
    d.boundaryType = type;
    d.discharge = discharge;
    d.surfaceCount = 0;
    d.totalArea = 0;
    for (int s : surfaces) {
      d.surfaceLevel[d.surfaceCount] = 0;
      d.surfaceList[d.surfaceCount++] = s;
      d.totalArea += Fareas[s];
    }
    return d;
  }

  // Net mass outflow of cell c through its six surfaces (kg/s).
  static double netOutflow(int c) {
    const auto f = [](int s) { return s > 0 ? Fflux[s] : 0.0; };
    return f(Csurfe[c]) - f(Csurfw[c]) + f(Csurfn[c]) - f(Csurfs[c]) + f(Csurft[c]) - f(Csurfb[c]);
  }

  std::string log() const { return dir_.read("rezizo.mpi1"); }

 private:
  // The faces of column line i, columns by j, each from its top cell down,
  // as the discharge-group search lists them.
  std::vector<int> lineFaces(int i, const Vec1<int>& side) const {
    std::vector<int> faces;
    for (int j = 0; j < box_.nJ; ++j)
      for (int k = box_.nK - 1; k >= 0; --k) faces.push_back(side[cell(i, j, k)]);
    return faces;
  }
};

}  // namespace quelm::test
