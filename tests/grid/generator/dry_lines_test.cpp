#include <gtest/gtest.h>

#include <functional>

#include "grid/generator/generator_internal.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

// Grid lines with a water surface at 0 and a bed 1 m below it; point counts
// and cell counts are set by each case.
class DryLines : public ::testing::Test {
 protected:
  void SetUp() override {
    test::SmallModel m;
    m.gridI = m.gridJ = 10;
    m.gridK = 11;
    test::allocateSmallModel(m);
    DryDepth = 0.05;
    OneCellDepth = 0.2;
    for (int i = 0; i <= GSets.NoGridI + 1; ++i)
      for (int j = 0; j <= GSets.NoGridJ + 1; ++j) setLine(i, j, 0, 1.0);
  }

  static void setLine(int i, int j, int points, double depth) {
    GridNoPoints[i][j] = points;
    GridZ[i][j][GSets.NoGridK] = 0;
    GridZ[i][j][1] = -depth;
  }
  // Every grid line of the columns iFirst..iLast by jFirst..jLast.
  static void setLines(int iFirst, int iLast, int jFirst, int jLast, int points) {
    for (int i = iFirst - 1; i <= iLast; ++i)
      for (int j = jFirst - 1; j <= jLast; ++j) GridNoPoints[i][j] = points;
  }
  static double bed(int i, int j) { return GridZ[i][j][1]; }
};

TEST_F(DryLines, SingleWetLineAmongDryOnesIsDriedUnlessF183Says2) {
  for (int f183 : {0, 2}) {
    SCOPED_TRACE(f183);
    SetUp();
    PressureDebugDump = f183;
    setLines(2, 6, 2, 6, 1);
    setLine(4, 4, 5, 1.0);
    setLine(2, 2, 3, 1.0);  // wet beside a wet line: stays
    setLine(3, 2, 3, 1.0);
    correctDryLines(2, 6, 2, 6);
    EXPECT_EQ(GridNoPoints[4][4], f183 == 2 ? 5 : 1);
    EXPECT_DOUBLE_EQ(bed(4, 4), -1.0);
    EXPECT_EQ(GridNoPoints[2][2], 3);
    EXPECT_EQ(GridNoPoints[3][2], 3);
  }
}

TEST_F(DryLines, SwitchedPassesOpenDryAndClipLines) {
  struct Case {
    const char* name;
    int last;  // the block's columns are 2..last in i and j
    std::function<void()> set;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"F 159 second value 2: of three dry lines in a row the first two are opened", 7,
       [] {
         FSets.DryLineVariant = 2;
         setLines(2, 7, 2, 5, 3);
         for (int i = 3; i <= 5; ++i) setLine(i, 3, 1, 1.0);
         setLine(3, 3, 1, 0.01);  // a shallow dry line gets its bed lowered
       },
       [] {
         EXPECT_EQ(GridNoPoints[3][3], 2);
         EXPECT_EQ(GridNoPoints[4][3], 2);
         EXPECT_EQ(GridNoPoints[5][3], 1);
         EXPECT_DOUBLE_EQ(bed(3, 3), -0.05 - 1e-6);
         EXPECT_DOUBLE_EQ(bed(4, 3), -1.0);
       }},
      {"F 159 second value 3: a pair whose surface crosses the bed dries", 7,
       [] {
         FSets.DryLineVariant = 3;
         setLines(2, 7, 2, 5, 3);
         setLine(3, 3, 3, -0.2);
         setLine(4, 3, 3, 0.1);  // product < 0, sum -0.1 < 0.005
         setLine(3, 4, 3, -0.01);
         setLine(4, 4, 3, 0.1);  // sum 0.09: kept
       },
       [] {
         EXPECT_EQ(GridNoPoints[3][3], 1);
         EXPECT_EQ(GridNoPoints[4][3], 1);
         EXPECT_EQ(GridNoPoints[3][4], 3);
         EXPECT_EQ(GridNoPoints[4][4], 3);
       }},
      {"F 159 second value 12: a dry wall two lines thick gets gaps", 7,
       [] {
         FSets.DryLineVariant = 12;
         setLines(2, 7, 2, 6, 3);
         for (int i = 1; i <= 7; ++i) setLine(i, 4, 1, 1.0);  // a dry wall across the block
       },
       [] {
         EXPECT_EQ(GridNoPoints[3][4], 2);
         EXPECT_EQ(GridNoPoints[4][4], 2);
         EXPECT_EQ(GridNoPoints[2][4], 1);
         EXPECT_EQ(GridNoPoints[5][4], 1);  // next to the first gap
         EXPECT_EQ(GridNoPoints[6][4], 2);
         EXPECT_EQ(GridNoPoints[7][4], 2);
       }},
      {"F 159 third value 1: a column standing out is cut to its surroundings", 8,
       [] {
         FSets.StandingColumnClip = 1;
         setLines(2, 8, 2, 8, 5);
         for (int i = 3; i <= 4; ++i)
           for (int j = 3; j <= 4; ++j) GridNoPoints[i][j] = 9;  // corners of column (4, 4)
         for (int i = 6; i <= 7; ++i)
           for (int j = 6; j <= 7; ++j) GridNoPoints[i][j] = 9;  // column (7, 7), beside a 9 of its own
         GridNoPoints[8][8] = 9;
       },
       [] {
         EXPECT_EQ(GridNoPoints[3][3], 5);
         EXPECT_EQ(GridNoPoints[4][4], 5);
         EXPECT_EQ(GridNoPoints[6][6], 9);
         EXPECT_EQ(GridNoPoints[7][7], 9);
       }},
      {"F 159 fourth value 2: boundary lines get the points of the line inside", 5,
       [] {
         FSets.ColumnSettling = 2;
         setLines(2, 5, 2, 5, 3);
         GridNoPoints[2][3] = 7;  // next to the west boundary line (1, 3)
         GridNoPoints[4][5] = 6;  // the north boundary line itself
         GridNoPoints[4][4] = 8;
       },
       [] {
         EXPECT_EQ(GridNoPoints[1][3], 7);
         EXPECT_EQ(GridNoPoints[4][5], 8);
         EXPECT_EQ(GridNoPoints[2][3], 7);
         EXPECT_EQ(GridNoPoints[3][1], 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    c.set();
    correctDryLines(2, c.last, 2, c.last);
    c.check();
  }
}

TEST_F(DryLines, LinesBeyondTheArraysCountAsDry) {
  // A block on the last columns of the grid: the wall test reads two lines
  // past it, beyond the arrays.
  FSets.DryLineVariant = 12;
  const int last = GSets.NoGridI;
  setLines(last - 2, last, 2, 5, 3);
  for (int i = last - 1; i <= last + 1; ++i) setLine(i, 3, 1, 1.0);
  correctDryLines(last - 2, last, 2, 5);
  EXPECT_EQ(GridNoPoints[last][3], 2);
  EXPECT_EQ(GridNoPoints[last + 1][3], 2);
  EXPECT_EQ(GridNoPoints[last - 1][3], 1);
}

// --- Isolated columns -----------------------------------------------------------

TEST_F(DryLines, IsolatedColumnsAreRemovedButNotOnTheFirstOrLastI) {
  // Block i 2..8, j 2..6 with wet lines everywhere: a wet area of 3 x 3
  // columns, a channel one column wide leaving it westwards with its dead
  // end at i = 3, and lone columns in the middle and on the first i.
  setLines(2, 8, 2, 6, 3);
  auto cells = [](int i, int j) { GridNoCells[i][j] = 4; };
  for (int i = 6; i <= 8; ++i)
    for (int j = 3; j <= 5; ++j) cells(i, j);
  for (int i = 3; i <= 5; ++i) cells(i, 4);  // the channel
  cells(2, 2);                               // alone on the first i
  cells(4, 6);                               // alone
  removeIsolatedColumns(2, 8, 2, 6);
  // The channel goes column by column from its dead end, all in the first
  // sweep; the wet area keeps every column with two wet sides.
  for (int i = 3; i <= 5; ++i) EXPECT_EQ(GridNoCells[i][4], 0) << i;
  EXPECT_EQ(GridNoCells[4][6], 0);
  EXPECT_EQ(GridNoCells[2][2], 4);  // first i: never removed
  EXPECT_EQ(GridNoCells[6][4], 4);
  EXPECT_EQ(GridNoCells[7][4], 4);
  EXPECT_EQ(GridNoCells[8][5], 4);
}

TEST_F(DryLines, SettlingSweepsRemoveColumnsWithoutAWetSide) {
  FSets.FixedColumnSweeps = 0;
  setLines(2, 6, 2, 2, 3);
  // Columns (2..6, 2) in a row; the edge between (4, 2) and (5, 2) is dry.
  setLine(4, 1, 1, 1.0);
  setLine(4, 2, 1, 1.0);
  for (int i = 2; i <= 6; ++i) GridNoCells[i][2] = 3;
  GridNoCells[6][2] = 0;
  // (5, 2) has its only neighbour with cells across the dry edge.
  removeIsolatedColumns(2, 6, 2, 2);
  EXPECT_EQ(GridNoCells[5][2], 0);
  EXPECT_EQ(GridNoCells[4][2], 3);  // one wet side is enough here
  EXPECT_EQ(GridNoCells[2][2], 3);
}

TEST_F(DryLines, ShallowConnectionsAreDeepenedAndWetCornersKeepOneCellDepth) {
  DryDepth = 0.1;
  FSets.FixedColumnSweeps = 0;
  FSets.ColumnSettling = 0;
  setLines(2, 3, 2, 3, 3);
  for (int i = 2; i <= 3; ++i)
    for (int j = 2; j <= 3; ++j) GridNoCells[i][j] = 3;
  // The edge between columns (2, 2) and (3, 2): lines (2, 1) and (2, 2).
  setLine(2, 1, 3, 0.05);
  setLine(2, 2, 3, 0.08);
  // The edge between (2, 3) and (3, 3): lines (2, 2) and (2, 3); after the
  // first edge 0.08 + 0.1 is not below 0.16.
  setLine(2, 3, 3, 0.1);
  FSets.DryLineVariant = 1;
  removeIsolatedColumns(2, 3, 2, 3);
  EXPECT_DOUBLE_EQ(bed(2, 1), -0.08);
  EXPECT_DOUBLE_EQ(bed(2, 2), -0.08);
  EXPECT_DOUBLE_EQ(bed(2, 3), -0.1);

  FSets.DryLineVariant = 0;
  FSets.CornerLevelRule = 1;
  OneCellDepth = 0.5;
  setLine(3, 3, 1, 0.1);  // a dry corner keeps its bed
  removeIsolatedColumns(2, 3, 2, 3);
  EXPECT_DOUBLE_EQ(bed(2, 1), -0.5);
  EXPECT_DOUBLE_EQ(bed(2, 3), -0.5);
  EXPECT_DOUBLE_EQ(bed(1, 1), -1.0);
  EXPECT_DOUBLE_EQ(bed(3, 3), -0.1);
  for (int i = 2; i <= 3; ++i)
    for (int j = 2; j <= 3; ++j) EXPECT_EQ(GridNoCells[i][j], 3);
}

}  // namespace
}  // namespace quelm::test
