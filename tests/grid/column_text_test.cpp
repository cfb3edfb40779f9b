// Columns named in messages as the grid counts them, whatever grid lines
// the block starts at.
#include <gtest/gtest.h>

#include <string>

#include "grid/grid.h"
#include "model/records.h"
#include "support/box_grid.h"

namespace quelm::test {
namespace {

class ColumnText : public ::testing::Test {
 protected:
  void SetUp() override { allocateSmallModel(); }
  static void setBlock(int b, int iFirst, int iLast, int jFirst, int jLast, int type = 0) {
    Blocks[b] = Block{};
    Blocks[b].iFirst = iFirst, Blocks[b].iLast = iLast, Blocks[b].jFirst = jFirst, Blocks[b].jLast = jLast;
    Blocks[b].blockType = type;
  }
};

TEST_F(ColumnText, OneBlockCountsFromOne) {
  NoBlocks = 1;
  setBlock(1, 2, 11, 2, 4);  // 10 x 3 columns, grid lines 1..11 and 1..4
  const struct {
    int i, j;
    const char* text;
  } cases[] = {{2, 2, "column i=1, j=1 of 10 x 3"},
               {11, 2, "column i=10, j=1 of 10 x 3"},
               {5, 4, "column i=4, j=3 of 10 x 3"},
               {12, 2, "column at grid indexes i=12, j=2"},
               {-1, -1, "column at grid indexes i=-1, j=-1"}};
  for (const auto& c : cases) EXPECT_EQ(columnText(c.i, c.j), c.text) << c.i << " " << c.j;
}

// A grid of several blocks names the block and counts within it; a
// depth-averaged layer over block 1 gives way to the block it covers.
TEST_F(ColumnText, SeveralBlocksNameTheirBlock) {
  NoBlocks = 3;
  setBlock(1, 2, 11, 2, 4);
  setBlock(2, 14, 18, 2, 7);
  setBlock(3, 2, 11, 2, 4, 1);
  EXPECT_EQ(columnText(3, 3), "column i=2, j=2 of block 1 (10 x 3 columns)");
  EXPECT_EQ(columnText(18, 7), "column i=5, j=6 of block 2 (5 x 6 columns)");
}

}  // namespace
}  // namespace quelm::test
