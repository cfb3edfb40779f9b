#include <gtest/gtest.h>

#include <cmath>

#include "grid/grid.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;

// Block 1: 3 x 3 columns of 1 m x 1 m and two layers of 0.5 m (x 0..3,
// y 0..3). Block 2, nested: one column of two layers just east of it
// (x 3..4, y 1..2), whose west surfaces are the two boundary records.
class NestedGeometry : public ::testing::Test {
 protected:
  void SetUp() override {
    test::SmallModel m;
    m.gridI = m.gridJ = 12;
    test::allocateSmallModel(m);
    ASSERT_TRUE(test::buildBox(BoxBlock{.block = 1, .nI = 3, .nJ = 3, .nK = 2, .dz = 0.5}));
    ASSERT_TRUE(test::buildBox(BoxBlock{.block = 2, .iFirst = 8, .jFirst = 8, .nK = 2, .x0 = 3, .y0 = 1, .dz = 0.5}));
    Blocks[2].nestLevel = 1;
    NoNestBoundSurf = 2;
    for (int r = 1; r <= 2; ++r) {
      NestBoundCell[r] = nested(r - 1);
      NestBoundSurf[r] = Csurfw[nested(r - 1)];
      NestBoundBlock[r] = 2;
    }
  }

  static int nested(int k) { return GridCell[8][8][k + 1]; }
  // Cell of block 1 in column (i, j) and layer k, all from 0.
  static int coarse(int i, int j, int k) { return GridCell[2 + i][2 + j][k + 1]; }
};

TEST_F(NestedGeometry, SideFacesTakeTheFourNearestColumnsOutsideAtTheirLevel) {
  metric();
  // Face centre (3, 1.5, 0.25): the nearest columns west of it are (2, 1),
  // then (2, 0) and (2, 2) at equal distance, the lower cell number first,
  // then (1, 1); each at the bottom layer.
  const int expected[4] = {coarse(2, 1, 0), coarse(2, 0, 0), coarse(2, 2, 0), coarse(1, 1, 0)};
  ASSERT_LT(coarse(2, 0, 0), coarse(2, 2, 0));
  for (int k = 0; k < 4; ++k) EXPECT_EQ(NestDonorCell[1][k], expected[k]) << k;
  EXPECT_NEAR(NestDonorDir[1][0][0], -1.0, 1e-12);
  EXPECT_NEAR(NestDonorDir[1][0][1], 0.0, 1e-12);
  EXPECT_NEAR(NestDonorDir[1][1][0], -0.5 / std::sqrt(1.25), 1e-12);
  EXPECT_NEAR(NestDonorDir[1][1][1], -1.0 / std::sqrt(1.25), 1e-12);
  // The upper record takes the upper layer.
  EXPECT_EQ(NestDonorCell[2][0], coarse(2, 1, 1));
}

TEST_F(NestedGeometry, FewerCandidatesLeaveEmptySlotsAndF126SkipsTheSearch) {
  // Only one column of block 1 lies west of a face at x = 0.6: make block 1
  // one row (j = 0) by moving the record to a face inside block 1.
  NestBoundSurf[1] = Csurfe[coarse(0, 1, 0)];
  NestBoundCell[1] = coarse(0, 1, 0);
  metric();
  // Away from cell (0, 1): the columns east of x = 1.
  EXPECT_EQ(NestDonorCell[1][0], coarse(1, 1, 0));
  for (int k = 0; k < 4; ++k) EXPECT_NE(NestDonorCell[1][k], coarse(0, 1, 0));

  Blocks[1].lastCell = coarse(0, 2, 1);  // block 1 reduced to its first row of columns in i
  metric();
  EXPECT_EQ(NestDonorCell[1][0], 0);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(NestDonorCell[1][k], 0);
    for (int a = 0; a < 3; ++a) EXPECT_EQ(NestDonorDir[1][k][a], 0.0);
  }

  Blocks[1].lastCell = NoCells - 2;
  FSets.SkipZoneFluxFlag = 1;
  NestDonorCell[1][0] = 77;
  metric();
  EXPECT_EQ(NestDonorCell[1][0], 77);
}

TEST_F(NestedGeometry, TopFaceWithF241HasOneDonorAbove) {
  FSets.NestedTopNoBoundary = 1;
  NestBoundSurf[2] = Csurft[nested(0)];  // the face between the two nested cells, z = 0.5
  NestBoundCell[2] = nested(0);
  metric();
  // Nearest centre above z = 0.5 to (3.5, 1.5, 0.5): the upper cell of (2, 1).
  EXPECT_EQ(NestDonorCell[2][0], coarse(2, 1, 1));
  for (int k = 1; k < 4; ++k) {
    EXPECT_EQ(NestDonorCell[2][k], 0);
    EXPECT_EQ(NestDonorDir[2][k][0], 0.0);
  }
}

TEST_F(NestedGeometry, ParentSearchUsesTheSerialBoundOnAnyThreadCount) {
  // Block 2 placed over block 1 as a nested block one level finer; the
  // last block is never a parent, so block 3 is a spare one.
  Blocks[3] = Blocks[2];
  NoBlocks = 3;
  FSets.ParentBlendWeight = 0.5;
  for (int threads : {0, 2}) {
    SCOPED_TRACE(threads);
    FSets.NoThreads = threads;
    metric();
    // Nested cell centre (3.5, 1.5, 0.25), half extents 0.5: bound 1 + 1 +
    // 10 x 0.25 = 4.5 > 1, the squared distance to (2.5, 1.5, 0.25).
    EXPECT_EQ(CnestParent[nested(0)], coarse(2, 1, 0));
    EXPECT_EQ(CnestParent[nested(1)], coarse(2, 1, 1));
    EXPECT_EQ(CnestParent[coarse(0, 0, 0)], 0);
  }
  FSets.NoThreads = 0;
}

}  // namespace
}  // namespace quelm::test
