#include "grid/water_bodies.h"

#include <gtest/gtest.h>

#include <vector>

namespace quelm {
namespace {

// A row of five cells, west to east; `cut` leaves the face between cells 3
// and 4 closed (a dry bump across the channel), so cells 1-3 and 4-5 are
// two bodies of water. Neighbour numbers outside the cells stand for none.
CellNeighbours rowOfFive(bool cut) {
  CellNeighbours n(6, {0, 0, 0, 0, 0, 0});
  for (int c = 1; c <= 5; ++c) {
    n[c][0] = c - 1;                   // west: 0 for cell 1
    n[c][2] = c < 5 ? c + 1 : 99;      // east: beyond the grid for cell 5
    n[c][4] = -1;                      // top: none
  }
  if (cut) n[3][2] = n[4][0] = 0;
  return n;
}

TEST(WaterBodies, CellsJoinedThroughFacesShareABody) {
  EXPECT_EQ(waterBodies(rowOfFive(false)), (std::vector<int>{0, 1, 1, 1, 1, 1}));
  EXPECT_EQ(waterBodies(rowOfFive(true)), (std::vector<int>{0, 1, 1, 1, 2, 2}));
  // A face known to one side only still joins the two cells.
  CellNeighbours oneSided = rowOfFive(true);
  oneSided[4][0] = 3;
  EXPECT_EQ(waterBodies(oneSided), (std::vector<int>{0, 1, 1, 1, 1, 1}));
  EXPECT_TRUE(waterBodies(CellNeighbours{}).empty());
}

struct StrandCase {
  const char* name;
  bool cut;
  std::vector<std::vector<int>> groupCells;  // element 0 unused
  std::vector<bool> carries;
  StrandedGroup expected;
};

TEST(WaterBodies, AGroupNeedsAnotherGroupInItsBody) {
  const StrandCase cases[] = {
      {"inlet and outlet joined", false, {{}, {1}, {5}}, {false, true, true}, {0, 0}},
      {"a bump cuts the channel", true, {{}, {1}, {5}}, {false, true, true}, {1, 1}},
      // The outlet's body holds the outlet only as well: the inlet is named
      // first, by its number.
      {"the outlet alone is stranded too", true, {{}, {5}, {1}}, {false, true, true}, {1, 5}},
      // Part of an inlet on a pocket that does not reach the outlet.
      {"part of a group in a pocket", true, {{}, {4, 2}, {5}}, {false, true, true}, {1, 2}},
      // A group without a discharge (an outflow set by the balance) drains
      // the body, and is not stranded itself.
      {"an outflow without a discharge drains", false, {{}, {1}, {5}}, {false, true, false}, {0, 0}},
      {"a group without a discharge alone", true, {{}, {1}, {5}}, {false, false, false}, {0, 0}},
      // Three groups: the third joins the second's pocket.
      {"a pocket with two groups", true, {{}, {1, 2}, {4}, {5}}, {false, true, true, true}, {1, 1}},
      {"two groups on each side", true, {{}, {1}, {3}, {5}, {4}}, {false, true, true, true, true}, {0, 0}},
      // Cells outside the grid are no cells of a body.
      {"a face cell outside the grid", false, {{}, {0, 7, 1}, {5}}, {false, true, true}, {0, 0}},
  };
  for (const StrandCase& c : cases) {
    const StrandedGroup s = strandedGroup(waterBodies(rowOfFive(c.cut)), c.groupCells, c.carries);
    EXPECT_EQ(s.group, c.expected.group) << c.name;
    EXPECT_EQ(s.cell, c.expected.cell) << c.name;
  }
}

}  // namespace
}  // namespace quelm
