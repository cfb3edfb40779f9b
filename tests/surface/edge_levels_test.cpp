// The corner levels after the level change of a surface update: the levels
// at the edges of the water (F 187), the smoothing (F 154) and the nested
// blocks tied to their parents (F 238), on boxes of three 0.5 m cells per
// column, bed at 10 m, water at 11.5 m.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "grid/grid.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/run_case.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::CaseDir;
using test::InDir;

double& levelAt(int i, int j) { return GridZ[i][j][GSets.NoGridK]; }
double& previousAt(int i, int j) { return GridZ[i][j][GSets.NoGridK + 1]; }

// The columns of block 1 are iFirst = 2 .. 1 + nI by jFirst = 2 .. 1 + nJ;
// its corners start at line 1.
test::BoxBlock box(int nI, int nJ) {
  test::BoxBlock b = test::restartBox();
  b.nI = nI, b.nJ = nJ;
  return b;
}

// Level and previous level of every grid corner set by `level(i, j)`.
template <class Level>
void setLevels(Level level, double previous) {
  for (std::size_t i = 0; i < GridZ.size0(); ++i)
    for (std::size_t j = 0; j < GridZ.size1(); ++j) {
      levelAt(i, j) = level(i, j);
      previousAt(i, j) = previous;
    }
}

double distinct(int i, int j) { return 11 + 0.1 * i + 0.01 * j; }

// A level field with no two neighbours alike, and no simple shape.
double rough(int i, int j) { return 11.5 + 0.1 * std::sin(1.7 * i + 2.3 * j * j); }

class EdgeLevelsTest : public ::testing::Test {
 protected:
  void build(int nI, int nJ, const std::vector<std::pair<int, int>>& dry = {}) {
    ASSERT_TRUE(test::buildRestartBox(12, 12, box(nI, nJ)));
    for (auto [i, j] : dry) GridZ[i][j][0] = 0;
    for (DischargeGroup& g : DischargeGroups) g.surfaceCount = 0;
  }
  // The east faces of the top cells of the block's last column line form
  // discharge group g.
  void eastGroup(int g) {
    const Block& b = Blocks[1];
    DischargeGroup& group = DischargeGroups[g];
    ASSERT_TRUE(group.surfaceList.allocated() || group.surfaceList.allocate(16));
    group.surfaceCount = 0;
    for (int j = b.jFirst; j <= b.jLast; ++j) group.surfaceList[group.surfaceCount++] = Csurfe[columnTopCell(b.iLast, j)];
  }
  void TearDown() override {
    for (DischargeGroup& g : DischargeGroups) g.surfaceCount = 0;
  }

  CaseDir dir_;
  InDir in_{dir_};
};

// F 187 = 1 with the column line i = 4 dry across the block (columns 2..6
// by 2..5): the corners on each side of the strip take the levels of the
// corners one line further from it; at the north edge the copy reads the
// corner the row below has just set. Corners away from dry columns keep
// their levels and previous levels.
TEST_F(EdgeLevelsTest, LevelsCarriedOntoADryStrip) {
  build(5, 4, {{4, 2}, {4, 3}, {4, 4}, {4, 5}});
  setLevels(distinct, 0);
  FSets.BoundaryLevelOption = 1;
  setBoundarySurfaceLevels(99);
  struct Corner {
    int i, j;
    double level;
  } expected[] = {
      {3, 2, 11.22}, {3, 3, 11.23}, {3, 4, 11.24},  // west of the strip: line 2
      {3, 5, 11.24},                                // the north edge copies the corner set below it
      {4, 2, 11.52}, {4, 3, 11.53}, {4, 4, 11.54},  // east of the strip: line 5
  };
  for (const Corner& k : expected) {
    EXPECT_DOUBLE_EQ(levelAt(k.i, k.j), k.level) << k.i << " " << k.j;
    EXPECT_DOUBLE_EQ(previousAt(k.i, k.j), k.level) << k.i << " " << k.j;
  }
  for (auto [i, j] : {std::pair{2, 3}, {5, 3}, {5, 4}}) {
    EXPECT_DOUBLE_EQ(levelAt(i, j), distinct(i, j)) << i << " " << j;
    EXPECT_EQ(previousAt(i, j), 0) << i << " " << j;
  }
}

// F 187 = n on an outlet group at the east side of the block (columns 2..7
// by 2..3): the boundary line exactly at the level, even where it was
// higher; the n lines behind it raised to at least it, a higher corner
// kept; the lines beyond and the corners outside the block untouched. A
// walk longer than the block stops at its west edge (corner line 1).
TEST_F(EdgeLevelsTest, OutletBoundaryAndTheLinesBehindIt) {
  struct Case {
    int option, group;
    int lastRaised;  // the last line behind the boundary raised to the level
  } cases[] = {{3, 2, 4}, {10, 2, 1}, {3, 0, 8}};
  for (const Case& k : cases) {
    build(6, 2);
    eastGroup(2);
    setLevels([](int, int) { return 11.5; }, 0);
    levelAt(7, 2) = 12.4;  // boundary corner above the level
    levelAt(5, 3) = 12.3;  // corner behind the boundary above the level
    levelAt(0, 2) = 5;     // outside the block
    FSets.BoundaryLevelOption = k.option;
    GSets.SurfaceRefGroup1 = k.group;
    setBoundarySurfaceLevels(12.0);
    for (int i = 0; i <= 8; ++i)
      for (int j = 1; j <= 3; ++j) {
        double level = i == 0 && j == 2 ? 5 : 11.5;
        if (k.group > 0 && i == 7) level = 12.0;
        if (k.group > 0 && i >= k.lastRaised && i < 7) level = 12.0;
        if (i == 5 && j == 3) level = 12.3;
        if (k.group == 0 && i == 7 && j == 2) level = 12.4;
        EXPECT_DOUBLE_EQ(levelAt(i, j), level)
            << "F 187 = " << k.option << ", group " << k.group << ", corner " << i << " " << j;
        const bool changed = k.group > 0 && i >= k.lastRaised && i <= 7;
        EXPECT_EQ(previousAt(i, j), changed ? levelAt(i, j) : 0)
            << "F 187 = " << k.option << ", corner " << i << " " << j;
      }
  }
}

// F 187 = -1 on the east side of the middle column of three (columns 2..7
// by 2..4): its two corners lifted to 1.0001 x DryDepth above the bed, or
// kept when higher with the previous level overwritten; the columns at the
// north and south walls lack a neighbour across their east side and act
// not.
TEST_F(EdgeLevelsTest, BoundaryCornersHeldAboveTheBed) {
  build(6, 3);
  eastGroup(3);
  setLevels([](int, int) { return 10.05; }, 0);
  levelAt(7, 3) = 11;
  DryDepth = 0.1;
  FSets.BoundaryLevelOption = -1;
  GSets.SurfaceRefGroup2 = 3;
  setBoundarySurfaceLevels(99);
  EXPECT_DOUBLE_EQ(levelAt(7, 2), 10 + 1.0001 * 0.1);
  EXPECT_DOUBLE_EQ(previousAt(7, 2), levelAt(7, 2));
  EXPECT_DOUBLE_EQ(levelAt(7, 3), 11);
  EXPECT_DOUBLE_EQ(previousAt(7, 3), 11);
  for (int j : {1, 4}) EXPECT_DOUBLE_EQ(levelAt(7, j), 10.05) << j;
}

// --- Smoothing ------------------------------------------------------------------

// A block of 4 x 4 columns (corners 1..5 both ways).
class SmoothingTest : public EdgeLevelsTest {
 protected:
  void SetUp() override { build(4, 4); }
  static bool blockCorner(int i, int j) { return (i == 1 || i == 5) && (j == 1 || j == 5); }
  // The corners after smoothing `level` with the option and weight.
  template <class Level>
  std::vector<double> smoothed(Level level, int option, double w) {
    setLevels(level, 0);
    FSets.SurfaceSmoothingOption = option;
    FSets.SurfaceSmoothingWeight = w;
    smoothSurfaceLevels();
    std::vector<double> out;
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= 5; ++j) out.push_back(levelAt(i, j));
    return out;
  }
  static double at(const std::vector<double>& levels, int i, int j) { return levels[(i - 1) * 5 + (j - 1)]; }
};

// Every option keeps a flat surface and the block's corner points; w = 0
// keeps every level; options 5 and 6 change nothing. The first inner corner
// is smoothed before its neighbours: with w = 0.5 a spike of 1 m on a flat
// surface halves.
TEST_F(SmoothingTest, FlatSurfacesWeightZeroAndBlockCorners) {
  for (int option = 1; option <= 6; ++option) {
    const std::vector<double> flat = smoothed([](int, int) { return 11.5; }, option, 0.5);
    for (double z : flat) EXPECT_DOUBLE_EQ(z, 11.5) << "option " << option;
    const std::vector<double> still = smoothed(rough, option, 0);
    const std::vector<double> moved = smoothed(rough, option, 0.5);
    for (int i = 1; i <= 5; ++i)
      for (int j = 1; j <= 5; ++j) {
        EXPECT_DOUBLE_EQ(at(still, i, j), rough(i, j)) << "w = 0, option " << option << ", " << i << " " << j;
        if (blockCorner(i, j) || option >= 5) {
          EXPECT_DOUBLE_EQ(at(moved, i, j), rough(i, j)) << "option " << option << ", " << i << " " << j;
        }
      }
    if (option >= 5) continue;
    const std::vector<double> spike = smoothed([](int i, int j) { return i == 2 && j == 2 ? 12.5 : 11.5; }, option, 0.5);
    EXPECT_DOUBLE_EQ(at(spike, 2, 2), 12.0) << "option " << option;
  }
}

// On a block whose columns all have cells option 3 smooths the inner
// corners as option 1 does and no edge corner; option 1 smooths the south
// and north edges, option 2 the west and east edges too.
TEST_F(SmoothingTest, OptionsOnAnAllWetBlock) {
  const std::vector<double> plain = smoothed(rough, 1, 0.5);
  const std::vector<double> sides = smoothed(rough, 2, 0.5);
  const std::vector<double> wet = smoothed(rough, 3, 0.5);
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) {
      const bool inner = i > 1 && i < 5 && j > 1 && j < 5;
      const bool southNorth = (j == 1 || j == 5) && i > 1 && i < 5;
      const bool westEast = (i == 1 || i == 5) && j > 1 && j < 5;
      EXPECT_DOUBLE_EQ(at(wet, i, j), inner ? at(plain, i, j) : rough(i, j)) << i << " " << j;
      EXPECT_EQ(at(plain, i, j) != rough(i, j), inner || southNorth) << "option 1 at " << i << " " << j;
      EXPECT_EQ(at(sides, i, j) != rough(i, j), inner || southNorth || westEast) << "option 2 at " << i << " " << j;
    }
}

// Option 4 leaves every corner of a dry column alone and smooths the
// others, edges included.
TEST_F(SmoothingTest, WetOptionSkipsCornersOfDryColumns) {
  build(4, 4, {{3, 3}, {2, 5}});
  const std::vector<double> levels = smoothed(rough, 4, 0.5);
  auto touchesDry = [](int i, int j) {
    for (auto [ci, cj] : {std::pair{3, 3}, {2, 5}})
      if ((i == ci || i == ci - 1) && (j == cj || j == cj - 1)) return true;
    return false;
  };
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j)
      EXPECT_EQ(at(levels, i, j) != rough(i, j), !touchesDry(i, j) && !blockCorner(i, j)) << i << " " << j;
}

// The sweep starts from the current levels: levels set without their
// previous levels (as the outlet fix and the nested copy set them) are
// smoothed, not undone, and the smoothed corners' previous levels follow.
TEST_F(SmoothingTest, StartsFromTheCurrentLevels) {
  smoothed([](int, int) { return 12.0; }, 2, 0.5);
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 5; ++j) {
      EXPECT_DOUBLE_EQ(levelAt(i, j), 12.0) << i << " " << j;
      EXPECT_EQ(previousAt(i, j), blockCorner(i, j) ? 0.0 : 12.0) << i << " " << j;
    }
}

// --- Nested blocks --------------------------------------------------------------

// Block 1, the parent, of 2 x 2 columns at i, j = 2..3; block 2 nested in
// it, 4 x 4 columns at i, j = 6..9, every column mapped to a parent.
class NestedLevelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::allocateBedModel(4);
    test::BoxBlock parent = box(2, 2), nested = box(4, 4);
    nested.block = 2, nested.iFirst = nested.jFirst = 6, nested.x0 = 10, nested.dx = 0.5, nested.dy = 0.5;
    ASSERT_TRUE(test::buildBedColumns({parent, nested}));
    Blocks[2].nestLevel = 1;
    Bnest.reset();
    ASSERT_TRUE(Bnest.allocate(Bcellt.size()));
    for (int i = 6; i <= 9; ++i)
      for (int j = 6; j <= 9; ++j) Bnest[bedOf(i, j)] = bedOf(i < 8 ? 2 : 3, j < 8 ? 2 : 3);
    setLevels([](int, int) { return 11.5; }, 11.4);
  }
  void TearDown() override { Bnest.reset(); }
  static int bedOf(int i, int j) { return Cbed[static_cast<int>(GridZ[i][j][0])]; }

  CaseDir dir_;
  InDir in_{dir_};
};

// The nested corners take the parents' level (here one level for all, so
// the smoothing keeps it) and keep their previous levels; without a parent,
// or with a parent column without cells, a corner keeps its level. Block 1
// is never given levels, even marked nested.
TEST_F(NestedLevelsTest, CornersTakeTheParentLevels) {
  enum Parents { Mapped, Unmapped, ParentDry };
  for (Parents k : {Mapped, Unmapped, ParentDry}) {
    SetUp();
    Blocks[1].nestLevel = 1;
    for (int c = 1; c <= Blocks[1].lastCell; ++c)
      if (Ccellt[c] == 0) Czcenter[c] = 12.0 - Ckdist[c];
    if (k == Unmapped)
      for (std::size_t b = 0; b < Bnest.size(); ++b) Bnest[b] = 0;
    if (k == ParentDry)
      for (int i : {2, 3})
        for (int j : {2, 3}) Bcellt[bedOf(i, j)] = 0;
    setNestedBlockLevels();
    for (int i = 5; i <= 9; ++i)
      for (int j = 5; j <= 9; ++j) {
        EXPECT_DOUBLE_EQ(levelAt(i, j), k == Mapped ? 12.0 : 11.5) << k << ": " << i << " " << j;
        EXPECT_DOUBLE_EQ(previousAt(i, j), 11.4);
      }
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_DOUBLE_EQ(levelAt(i, j), 11.5) << "block 1 at " << i << " " << j;
  }
}

// A uniform offset between the nested cells and their parents is removed
// exactly; a nested block none of whose cells has a parent keeps its
// pressures; the parent block, not nested, keeps its own.
TEST_F(NestedLevelsTest, PressureOffsetRemoved) {
  for (bool parents : {true, false}) {
    const Block& nested = Blocks[2];
    for (int c = 1; c <= NoCells; ++c) {
      Pres[c] = 100 * Cxcenter[c] + 10 * Czcenter[c];
      CnestParent[c] = 0;
    }
    for (int c = nested.firstCell; c <= nested.lastCell; ++c) {
      CnestParent[c] = parents ? 1 + (c - nested.firstCell) % Blocks[1].lastCell : 0;
      Pres[c] = Pres[CnestParent[c]] + 250;
    }
    std::vector<double> before;
    for (int c = 1; c <= NoCells; ++c) before.push_back(Pres[c]);
    matchNestedPressure();
    for (int c = 1; c <= NoCells; ++c) {
      const bool inNested = c >= nested.firstCell;
      const double expected = inNested && parents ? before[c - 1] - 250 : before[c - 1];
      EXPECT_NEAR(Pres[c], expected, 1e-9) << (parents ? "with parents, cell " : "without parents, cell ") << c;
    }
  }
  for (int c = 1; c <= NoCells; ++c) CnestParent[c] = 0;
}

}  // namespace
}  // namespace quelm::test
