#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "export/block_check.h"

namespace quelm::test {
namespace {

// A block 2 m x 1 m x 1 m from the origin, in hex order.
const BlockCorners Box{{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 1}, {2, 0, 1}, {2, 1, 1}, {0, 1, 1}}};

// A block of a surveyed bend (R 45 m) as written: its corner lines 3 and 4
// have no height (corners 2 and 6, 3 and 7 are one point each), so its
// north face is a line whose rounding noise blockMesh found pointing
// inwards; blockMesh refused the block with face 3 (corners 3 7 6 2).
const BlockCorners FlatAtTwoCorners{{{128.714696, -4.782972, -0.176607},
                                     {131.935274, -9.306283, -0.104123},
                                     {133.626402, -8.238534, 0.014944},
                                     {130.277001, -3.534291, 0.006816},
                                     {128.714696, -4.782972, 0.145714},
                                     {131.935274, -9.306283, 0.203202},
                                     {133.626402, -8.238534, 0.014944},
                                     {130.277001, -3.534291, 0.006816}}};

BlockCorners turned(const BlockCorners& b, const CornerOrder& order) {
  BlockCorners t;
  for (int k = 0; k < 8; ++k) t[k] = b[order[k]];
  return t;
}

BlockCorners mirrored(const BlockCorners& b) {  // x to -x
  BlockCorners m = b;
  for (FoamPoint& p : m) p[0] = -p[0];
  return m;
}

// West half lifted above the top: the west face points into the block, the
// others still out.
BlockCorners folded() {
  BlockCorners b = Box;
  b[0][2] = b[3][2] = 2;
  return b;
}

struct BlockCase {
  const char* name;
  BlockCorners corners;
  int inward;  // the face blockMesh refuses, -1 none
};

TEST(BlockCheck, FacesAsBlockMeshTakesThem) {
  const BlockCase cases[] = {
      {"box", Box, -1},
      {"box inside out, turned round by blockMesh", mirrored(Box), -1},
      {"west half above the top", folded(), 0},
      {"flat at two corners, noise inwards", FlatAtTwoCorners, 3},
  };
  for (const BlockCase& c : cases) EXPECT_EQ(inwardFace(c.corners), c.inward) << c.name;
}

// The 24 turns are distinct and each keeps the block: the same faces (as
// point sets) and none of a box pointing inwards. The bend's block passes
// when numbered from another corner, the folded one never.
TEST(BlockCheck, TurnsKeepTheBlock) {
  const std::vector<CornerOrder>& turns = hexRotations();
  ASSERT_EQ(turns.size(), 24u);
  EXPECT_EQ(turns[0], (CornerOrder{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(std::set<CornerOrder>(turns.begin(), turns.end()).size(), 24u);
  const auto faceSets = [](const CornerOrder& order) {
    std::set<std::set<int>> faces;
    for (const auto& f : HexFaces) faces.insert({order[f[0]], order[f[1]], order[f[2]], order[f[3]]});
    return faces;
  };
  int bendPasses = 0;
  for (const CornerOrder& order : turns) {
    EXPECT_EQ(faceSets(order), faceSets(turns[0]));
    EXPECT_EQ(inwardFace(turned(Box, order)), -1);
    EXPECT_GE(inwardFace(turned(folded(), order)), 0);
    if (inwardFace(turned(FlatAtTwoCorners, order)) < 0) ++bendPasses;
  }
  EXPECT_GT(bendPasses, 0);
}

}  // namespace
}  // namespace quelm::test
