// Test grids for the turbulence routines: the flow test grid with the
// equation system cleared and helpers for wall faces.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>

#include "flow/flow_grid.h"
#include "flow/turbulence/turbulence.h"

namespace quelm::test {

class TurbulenceGrid : public FlowGridTest {
 protected:
  static void clearSystem() {
    Cap.fill(0);
    Csource.fill(0);
  }
  // Makes the faces of `sides` of every cell boundaries that are no walls
  // (frictionless), where they are walls.
  static void openWalls(std::initializer_list<Vec1<int>*> sides) {
    for (int c = 1; c <= NoCells; ++c)
      for (Vec1<int>* side : sides) {
        const int f = (*side)[c];
        if (f > 0 && Fflagflow[f] == -1) Fflagflow[f] = 0;
      }
    markWallCells();
  }
  static void fillCells(Vec1<double>& a, double v) {
    for (int c = 1; c <= NoCells; ++c) a[c] = v;
  }
};

}  // namespace quelm::test
