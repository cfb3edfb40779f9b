// The room the coarse levels take beyond the grid, against cell counts of
// the levels made by hand.
#include <gtest/gtest.h>

#include "model/level_room.h"

namespace quelm::test {
namespace {

TEST(LevelRoom, LevelsOfTheWidestBlock) {
  EXPECT_EQ(multigridLevelBound(40), 6);      // floor(ln 42) + 3
  EXPECT_EQ(multigridLevelBound(1000), 9);    // floor(ln 1002) + 3
  EXPECT_EQ(multigridLevelBound(0), 3);
}

TEST(LevelRoom, CoarseCells) {
  struct Case {
    const char* name;
    long columns;
    int spanI, spanJ, blocks, levels;
    long bound;
  } cases[] = {
      // One block of 40 x 10 columns: 400, then 20 x 5, 10 x 3, 5 x 2 and
      // 3 x 1 groups, exactly (the run needs 2400 + 543 + 1 cells).
      {"one block", 400, 40, 10, 1, 6, 543},
      // Blocks of 3 x 5 and 7 x 2 columns build 29, 6 + 4 and 2 + 2 cells
      // (43); the bound for two blocks of up to 7 x 5 is 29, 14 and 8.
      {"two blocks", 29, 7, 5, 2, 4, 51},
      // Levels beyond the widest block add one cell per block each.
      {"many levels", 29, 7, 5, 2, 40, 51 + 36 * 2},
      {"one level", 400, 40, 10, 1, 1, 0},
      {"no columns", 0, 40, 10, 1, 6, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(coarseCellBound(c.columns, c.spanI, c.spanJ, c.blocks, c.levels), c.bound) << c.name;
}

}  // namespace
}  // namespace quelm::test
