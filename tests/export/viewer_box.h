// One block of box-shaped columns in a small data model, with its geometry
// and bed cells, for the tests of the viewer files.
#pragma once

#include <gtest/gtest.h>

#include "grid/column_walk.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"

namespace quelm::test {

// nI x nJ columns of nK cells dz high from z = 0, columns 1 m x 1 m from
// grid line (1, 1); G 1 is gridI x gridJ with nK + 1 levels, so that the top
// level is the water surface.
inline void buildViewerBox(int nI, int nJ, int nK, double dz = 1, int gridI = 12, int gridJ = 8) {
  SmallModel m;
  m.gridI = gridI;
  m.gridJ = gridJ;
  m.gridK = nK + 1;
  allocateSmallModel(m);
  pointbed.reset();
  pointbed.allocate(NoGridI + 2L, NoGridJ + 2L);
  BoxBlock b;
  b.nI = nI;
  b.nJ = nJ;
  b.nK = nK;
  b.dz = dz;
  ASSERT_TRUE(buildBox(b));
  metric();
  setComputationRange();
  updateGridIndexes();
}

}  // namespace quelm::test
