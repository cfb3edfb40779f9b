// A box grid with its geometry for the flux and coefficient tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "grid/grid.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/run_case.h"

namespace quelm::test {

// The second-neighbour coefficients Caee .. Cabb, which the small model
// does not allocate.
inline void allocateSecondNeighbours() {
  for (Vec1<double>* a : {&Caee, &Caww, &Cann, &Cass, &Catt, &Cabb})
    if (!a->allocated()) a->allocate(FSets.MaxCeller + 2);
}

class FlowGrid : public ::testing::Test {
 protected:
  // Builds the block through the cell builder, computes its geometry and
  // makes the whole grid the computed range.
  void build(const BoxBlock& b) {
    SmallModel m;
    m.gridI = std::max(m.gridI, b.iFirst + b.nI + 1);
    m.gridJ = std::max(m.gridJ, b.jFirst + b.nJ + 1);
    m.gridK = std::max(m.gridK, b.nK);
    allocateSmallModel(m);
    box_ = b;
    ASSERT_TRUE(buildBox(b));
    metric();
    FirstCell = 1, LastCell = NoCells;
    FirstSurface = 1, LastSurface = NoSurface;
    Equation = 1;
    InvRelaxVel = 1;
    NoNestBoundSurf = 0;
  }

  // The cell of column (i, j) and level k of the block, all from 0.
  int cell(int i, int j = 0, int k = 0) const { return GridCell[box_.iFirst + i][box_.jFirst + j][k + 1]; }

  // The surface between cells a and b, 0 when they share none.
  static int between(int a, int b) {
    for (int s = 1; s <= NoSurface; ++s)
      if ((Fcell1[s] == a && Fcell2[s] == b) || (Fcell1[s] == b && Fcell2[s] == a)) return s;
    return 0;
  }

  static void forCells(const std::function<void(int)>& f) {
    for (int c = 1; c <= NoCells; ++c) f(c);
  }

  // A directory named after the test: a death test's child runs the test
  // body again and must write its log where the parent reads it.
  static std::string testName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("flux-") + info->test_suite_name() + "-" + info->name();
  }

  BoxBlock box_;
  CaseDir dir_{testName()};
  InDir in_{dir_};
};

}  // namespace quelm::test
