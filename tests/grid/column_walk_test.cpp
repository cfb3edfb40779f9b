#include <gtest/gtest.h>

#include <vector>

#include "grid/column_walk.h"
#include "model/arrays.h"
#include "support/box_grid.h"

namespace quelm::test {
namespace {

// One column of four cells, numbered upwards, with unequal half heights.
class ColumnWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    allocateSmallModel();
    ASSERT_TRUE(buildBox(BoxBlock{.nK = 4}));
    ASSERT_EQ(NoCells, 4);
    bottom_ = columnFirstCell(2, 2);
    ASSERT_TRUE(isCell(bottom_));
    const double half[] = {0.1, 0.7, 0.3, 1e-3};
    int k = 0;
    forEachColumnCell(2, 2, [&](int c) { Ckdist[c] = half[k++]; });
    ASSERT_EQ(k, 4);
  }
  std::vector<int> walk(int first, const Vec1<int>& next) const {
    std::vector<int> cells;
    forEachCellFrom(first, next, [&cells](int c) { cells.push_back(c); });
    return cells;
  }
  int bottom_ = 0;
};

TEST_F(ColumnWalk, VisitsTheColumnUpAndDownInOrder) {
  const std::vector<int> up = walk(bottom_, Ccellt);
  ASSERT_EQ(up.size(), 4u);
  for (std::size_t k = 1; k < up.size(); ++k) EXPECT_EQ(up[k], Ccellt[up[k - 1]]);
  EXPECT_EQ(topCellOf(bottom_), up.back());
  EXPECT_EQ(bottomCellOf(up.back()), bottom_);
  const std::vector<int> down = walk(up.back(), Ccellb);
  EXPECT_EQ(down, std::vector<int>(up.rbegin(), up.rend()));
  EXPECT_TRUE(walk(0, Ccellt).empty());
}

// A link that names no cell (0, negative, beyond NoCells) ends the walk, and
// a link back into the column ends it after NoCells cells.
TEST_F(ColumnWalk, StopsAtABrokenLink) {
  const int second = Ccellt[bottom_], third = Ccellt[second], top = topCellOf(bottom_);
  for (const int broken : {0, -3, NoCells + 7}) {
    Ccellt[second] = broken;
    EXPECT_EQ(walk(bottom_, Ccellt), (std::vector<int>{bottom_, second})) << broken;
    EXPECT_EQ(topCellOf(bottom_), second) << broken;
  }
  Ccellt[second] = third;  // mended; now the top links back to the bottom
  Ccellt[top] = bottom_;
  EXPECT_EQ(walk(bottom_, Ccellt).size(), static_cast<std::size_t>(NoCells));
  EXPECT_TRUE(isCell(topCellOf(bottom_)));
  Ccellb[bottom_] = top;
  EXPECT_TRUE(isCell(bottomCellOf(top)));
}

// The half depth sums Ckdist upwards, the same sum as half the height.
TEST_F(ColumnWalk, HalfDepthIsHalfTheHeight) {
  double sum = 0;
  for (int c = bottom_, k = 0; k < 4; ++k, c = Ccellt[c]) sum += Ckdist[c];
  EXPECT_EQ(columnHalfDepth(bottom_), sum);
  EXPECT_EQ(columnHalfDepth(bottom_), columnHeightFrom(bottom_) / 2);
  EXPECT_EQ(columnHalfDepth(Ccellt[bottom_]), columnHeightFrom(Ccellt[bottom_]) / 2);
  EXPECT_EQ(columnHalfDepth(0), 0.0);
}

TEST_F(ColumnWalk, SurfaceAndPointRanges) {
  ASSERT_GT(NoSurface, 0);
  ASSERT_GT(NoPoints, 0);
  for (const auto& [count, is] : {std::pair{NoSurface, &isSurface}, std::pair{NoPoints, &isPoint}}) {
    EXPECT_FALSE(is(-1));
    EXPECT_FALSE(is(0));
    EXPECT_TRUE(is(1));
    EXPECT_TRUE(is(count));
    EXPECT_FALSE(is(count + 1L));
  }
}

}  // namespace
}  // namespace quelm::test
