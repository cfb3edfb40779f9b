#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/boxes.h"

namespace quelm::test {
namespace {

G13Rec box(int i1, int i2, int j1, int j2) { return G13Rec{0, i1, i2, j1, j2, 2, 4}; }

// A block of columns i = 2..31, j = 2..11 (a channel 30 columns long, 10
// across) and the boxes that together cut it, named by their index.
struct CutCase {
  std::string name;
  std::vector<G13Rec> boxes;
  std::vector<int> cutting;
};

class BoxesCuttingBlock : public ::testing::TestWithParam<CutCase> {};

TEST_P(BoxesCuttingBlock, NamesTheBoxesThatLeaveNoPath) {
  EXPECT_EQ(boxesCuttingBlock(2, 31, 2, 11, GetParam().boxes), GetParam().cutting);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoxesCuttingBlock,
    ::testing::Values(
        CutCase{"pier", {box(16, 16, 6, 7)}, {}},
        CutCase{"one_box_across", {box(16, 16, 2, 11)}, {0}},
        // Two halves across the same lines, and two that overlap in j on
        // neighbouring lines: both leave no path.
        CutCase{"two_halves", {box(16, 17, 2, 6), box(16, 17, 7, 11)}, {0, 1}},
        CutCase{"staggered_touching", {box(14, 15, 2, 6), box(16, 17, 6, 11)}, {0, 1}},
        // Staggered without overlap: the free corner columns (15, 7) and
        // (16, 6) meet only at a point, which carries no water.
        CutCase{"staggered_at_a_corner", {box(14, 15, 2, 6), box(16, 17, 7, 11)}, {0, 1}},
        // A gap of one column between the halves, or a staggered pair one
        // line apart: the water has a path.
        CutCase{"gap_of_one_column", {box(16, 17, 2, 6), box(16, 17, 8, 11)}, {}},
        CutCase{"staggered_one_line_apart", {box(14, 15, 2, 6), box(17, 18, 7, 11)}, {}},
        // A pier upstream of the cut is not named; boxes filling the block's
        // first lines only shorten it.
        CutCase{"pier_and_cut", {box(8, 8, 6, 7), box(16, 17, 2, 6), box(16, 17, 7, 11)}, {1, 2}},
        CutCase{"ends_filled", {box(2, 3, 2, 6), box(2, 3, 7, 11), box(31, 31, 2, 11)}, {}},
        CutCase{"box_beyond_the_block", {box(40, 45, 2, 11)}, {}}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quelm::test
