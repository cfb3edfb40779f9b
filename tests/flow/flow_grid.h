// Grids for the discretisation tests: a box of columns built through the
// cell builder, optionally with all layers tilted, its geometry from metric,
// the bed cells of its columns, and cell fields given by a function of the
// cell centre.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "grid/grid.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/params.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/run_case.h"

namespace quelm::test {

// Numbers the bed cells of the columns of cells 1..NoCells (a column is a
// bottom cell and the cells above it) and sets Cbed and Bcellt.
inline void indexColumns() {
  int bedCell = 0;
  for (int c = 1; c <= NoCells; ++c) {
    if (Ccellb[c] > 0) continue;
    Bcellt[++bedCell] = c;
    for (int m = c; m > 0; m = Ccellt[m]) Cbed[m] = bedCell;
  }
}

// Lifts every point by sx x + sy y, so that every layer slopes and the
// columns stay vertical.
inline void tiltLayers(double sx, double sy) {
  for (int p = 1; p <= NoPoints; ++p) Pz[p] += sx * Px[p] + sy * Py[p];
}

// The cell of block position (i, j, k) counted from 0 within the block.
inline int boxCell(const BoxBlock& b, int i, int j, int k) { return GridCell[b.iFirst + i][b.jFirst + j][k + 1]; }

inline void setField(Vec1<double>& field, const std::function<double(double, double, double)>& f) {
  for (int c = 1; c <= NoCells; ++c) field[c] = f(Cxcenter[c], Cycenter[c], Czcenter[c]);
}

// Each test in a fresh small data model, working in a directory of its own.
class FlowGridTest : public ::testing::Test {
 protected:
  void SetUp() override { allocateSmallModel(); }

  // Builds the box, tilts its layers, computes the geometry and the columns,
  // and makes the whole grid the computed range.
  void buildGrid(const BoxBlock& b, double sx = 0, double sy = 0) {
    ASSERT_TRUE(buildBox(b));
    tiltLayers(sx, sy);
    metric();
    indexColumns();
    FirstCell = 1;
    LastCell = NoCells;
  }

  static std::string testName() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("flow-") + info->test_suite_name() + "-" + info->name();
  }

  CaseDir dir_{testName()};
  InDir in_{dir_};
};

}  // namespace quelm::test
