#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "grid/grid.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/params.h"
#include "model/state.h"
#include "support/box_grid.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::CaseDir;
using test::InDir;

// The generator's joining pass: every free side s, e, n, w of every top
// cell, tested right before its call. Returns the results other than 0.
std::vector<int> joiningPass() {
  NoConnSurfaces = 0;
  FirstCell = 1;
  LastCell = NoCells;
  std::vector<int> results;
  auto call = [&results](int a, int b, int c, int side) {
    if (int r = joinBlockCells(a, b, c, side)) results.push_back(r);
  };
  for (int c = 1; c <= NoCells; ++c) {
    if (Ccellt[c] != 0) continue;
    if (Ccells[c] == 0) call(Cpoint1[c], Cpoint2[c], c, SideS);
    if (Ccelle[c] == 0) call(Cpoint2[c], Cpoint3[c], c, SideE);
    if (Ccelln[c] == 0) call(Cpoint3[c], Cpoint4[c], c, SideN);
    if (Ccellw[c] == 0) call(Cpoint4[c], Cpoint1[c], c, SideW);
  }
  return results;
}

std::pair<int, int> pairRow(int n) { return {ConnSurfPair[n][0], ConnSurfPair[n][1]}; }

class JoinBlocks : public ::testing::Test {
 protected:
  void SetUp() override { test::allocateSmallModel(); }

  // Expects west cell w and east cell e joined across their coinciding
  // surfaces, both carrying (w, e).
  static void expectJoined(int w, int e) {
    EXPECT_EQ(Ccelle[w], e);
    EXPECT_EQ(Ccellw[e], w);
    for (int f : {Csurfe[w], Csurfw[e]}) {
      EXPECT_EQ(Fcell1[f], w) << "surface " << f;
      EXPECT_EQ(Fcell2[f], e) << "surface " << f;
    }
  }

  CaseDir dir_;
  InDir in_{dir_};
};

// Block 1 (columns i 2..3) and block 2 (columns i 6..7 of the index space)
// meet along x = 2; block 2 may run its j lines southwards, so its edges on
// the joint run against those of block 1 or with them.
TEST_F(JoinBlocks, EqualColumnsAreJoinedAtEveryLevel) {
  for (bool mirrored : {false, true}) {
    SCOPED_TRACE(mirrored ? "block 2 mirrored" : "same orientation");
    test::allocateSmallModel();
    ASSERT_TRUE(test::buildBox(BoxBlock{.block = 1, .nI = 2, .nJ = 2, .nK = 2}));
    ASSERT_TRUE(test::buildBox(BoxBlock{.block = 2, .iFirst = 6, .nI = 2, .nJ = 2, .nK = 2, .x0 = 2,
                                        .y0 = mirrored ? 2.0 : 0.0, .dy = mirrored ? -1.0 : 1.0}));
    EXPECT_EQ(joiningPass(), (std::vector<int>{1, 1}));
    ASSERT_EQ(NoConnSurfaces, 4);
    int row = 0;
    for (int j = 2; j <= 3; ++j) {
      for (int k = 2; k >= 1; --k) {
        const int w = GridCell[3][j][k];
        const int e = GridCell[6][mirrored ? 5 - j : j][k];
        expectJoined(w, e);
        EXPECT_EQ(pairRow(++row), std::make_pair(Csurfe[w], Csurfw[e]));
      }
    }
    // The outer sides stay boundary sides.
    EXPECT_EQ(Ccellw[GridCell[2][2][1]], 0);
    EXPECT_EQ(Ccelle[GridCell[7][2][1]], 0);
  }
}

TEST_F(JoinBlocks, EdgesApartByMoreThanTheToleranceStaySeparate) {
  ASSERT_TRUE(test::buildBox(BoxBlock{.block = 1, .nI = 1, .nJ = 1, .nK = 2}));
  ASSERT_TRUE(test::buildBox(BoxBlock{.block = 2, .iFirst = 5, .nI = 1, .nJ = 1, .nK = 2, .x0 = 1 + 2e-5}));
  EXPECT_TRUE(joiningPass().empty());
  EXPECT_EQ(NoConnSurfaces, 0);
  for (int c = 1; c <= 2; ++c) {
    EXPECT_EQ(Ccelle[c], 0);
    EXPECT_EQ(Fcell2[Csurfe[c]], 0);
    EXPECT_EQ(Ccellw[c + 2], 0);
    EXPECT_EQ(Fcell1[Csurfw[c + 2]], 0);
  }
}

// Columns of 3 and 5 cells: joined from the top down; with the grids of
// F 64 = 8 the bottom cells are joined with each other instead of the
// shorter column's bottom cell with the middle of the longer one.
TEST_F(JoinBlocks, ColumnsOfDifferentHeight) {
  struct Case {
    int algorithm;
    bool shortFirst;  // the short column is numbered first and searches
  };
  for (const Case& c : {Case{0, true}, Case{0, false}, Case{8, true}, Case{8, false}}) {
    SCOPED_TRACE("F 64 " + std::to_string(c.algorithm) + (c.shortFirst ? ", short column searching" : ""));
    test::allocateSmallModel();
    FSets.GridAlgorithm = c.algorithm;
    const int n1 = c.shortFirst ? 3 : 5, n2 = c.shortFirst ? 5 : 3;
    ASSERT_TRUE(test::buildBox(BoxBlock{.block = 1, .nI = 1, .nJ = 1, .nK = n1}));
    ASSERT_TRUE(test::buildBox(BoxBlock{.block = 2, .iFirst = 5, .nI = 1, .nJ = 1, .nK = n2, .x0 = 1}));
    auto west = [](int k) { return GridCell[2][2][k]; };
    auto east = [](int k) { return GridCell[5][2][k]; };
    EXPECT_EQ(joiningPass(), std::vector<int>{1});
    ASSERT_EQ(NoConnSurfaces, 3);
    const int wTop = n1, eTop = n2;
    // The two upper levels of the short column meet their same-level partners.
    for (int d = 0; d < 2; ++d) {
      expectJoined(west(wTop - d), east(eTop - d));
      EXPECT_EQ(pairRow(d + 1), std::make_pair(Csurfe[west(wTop - d)], Csurfw[east(eTop - d)]));
    }
    const int wThird = west(wTop - 2), eThird = east(eTop - 2);
    const int longThird = c.shortFirst ? eThird : wThird;
    if (c.algorithm == 0) {
      expectJoined(wThird, eThird);
      EXPECT_EQ(pairRow(3), std::make_pair(Csurfe[wThird], Csurfw[eThird]));
      for (int k = 1; k <= 2; ++k) {
        EXPECT_EQ(c.shortFirst ? Ccellw[east(k)] : Ccelle[west(k)], 0) << "level " << k;
      }
    } else {
      expectJoined(west(1), east(1));
      EXPECT_EQ(pairRow(3), std::make_pair(Csurfe[west(1)], Csurfw[east(1)]));
      // The long column's cells above its bottom keep no neighbour there,
      // and their surfaces only their own cell.
      for (int cell : {longThird, c.shortFirst ? east(2) : west(2)}) {
        EXPECT_EQ(c.shortFirst ? Ccellw[cell] : Ccelle[cell], 0);
        const int f = c.shortFirst ? Csurfw[cell] : Csurfe[cell];
        EXPECT_EQ(c.shortFirst ? Fcell1[f] : Fcell2[f], 0);
        EXPECT_EQ(c.shortFirst ? Fcell2[f] : Fcell1[f], cell);
      }
    }
  }
}

TEST_F(JoinBlocks, FullPairTableIsReportedAndKeepsItsRows) {
  test::allocateSmallModel({.maxConnSurfaces = 2});
  ASSERT_TRUE(test::buildBox(BoxBlock{.block = 1, .nI = 1, .nJ = 3, .nK = 1}));
  ASSERT_TRUE(test::buildBox(BoxBlock{.block = 2, .iFirst = 5, .nI = 1, .nJ = 3, .nK = 1, .x0 = 1}));
  EXPECT_EQ(joiningPass(), (std::vector<int>{1, -47, -47}));
  // One row recorded; the count stays on it.
  EXPECT_EQ(NoConnSurfaces, 1);
  EXPECT_EQ(pairRow(1), std::make_pair(Csurfe[1], Csurfw[4]));
  // The refused pairs are linked all the same.
  for (int j = 0; j < 3; ++j) expectJoined(1 + j, 4 + j);
  const std::string line = "Error, increase 5th integer on F 65 data set, now at: 2\n";
  EXPECT_EQ(dir_.read("rezizo"), line + line);
}

}  // namespace
}  // namespace quelm::test
