// The grid levels of the multi-level flow solution, built on blocks of box
// columns: real cells whose geometry is that of the cells they cover, with
// two-sided lateral surfaces, and the limits of the arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "control/control.h"
#include "flow/variants/variants.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/grid_records.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "solver/solver.h"
#include "support/box_grid.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

class GridLevelsTest : public ::testing::Test {
 protected:
  void TearDown() override { setControlDefaults(); }

  // A block of nI x nJ columns of nK cells (1 m x 2 m x 0.5 m) as the grid
  // generator leaves it, with F 152 = levels.
  static void grid(int levels, int nI, int nJ, int nK, int cells = 1000) {
    SmallModel m;
    m.maxCells = cells;
    allocateSmallModel(m);
    FSets.NoFlowLevels = levels;
    CmgLinks.reset();
    CmgLinks.allocate(FSets.MaxCeller + 2, levels == 2 ? 2 : 5);
    ASSERT_TRUE(buildBox({.iFirst = 2, .jFirst = 2, .nI = nI, .nJ = nJ, .nK = nK, .dx = 1, .dy = 2, .dz = 0.5}));
    NoBlocks3D = NoBlocks, NoSurface3D = NoSurface, NoCells3D = NoCells;
  }

  CaseDir dir_{"grid-levels-test"};
  InDir in_{dir_};
};

// Three levels on 4 x 4 columns of 3 cells: 16 column cells and 4 group
// cells in two new blocks; their volumes, from their own corner points, are
// those of the cells they cover, and every lateral surface inside a level
// is shared by the two cells it separates.
TEST_F(GridLevelsTest, LevelCellsCoverTheirChildren) {
  grid(3, 4, 4, 3);
  const int fine = NoCells;
  buildGridLevels(3);
  ASSERT_EQ(NoBlocks, 3);
  EXPECT_EQ(Blocks[2].skipFlag, 2);
  EXPECT_EQ(Blocks[3].skipFlag, 3);
  EXPECT_EQ(Blocks[2].lastCell - Blocks[2].firstCell + 1, 16);
  EXPECT_EQ(Blocks[3].lastCell - Blocks[3].firstCell + 1, 4);
  EXPECT_EQ(NoCells, fine + 20);
  EXPECT_EQ(FirstCell, Blocks[3].firstCell);
  EXPECT_EQ(LastCell, Blocks[3].lastCell);
  const int column = GridCell[3][4][1];
  EXPECT_EQ(CmgLinks[column][1], static_cast<int>(GridZ[3][4][0]));
  EXPECT_EQ(CmgLinks[column][4], CmgLinks[column][1] + 2);

  metric();
  for (int b = 2; b <= 3; ++b)
    for (int c = Blocks[b].firstCell; c <= Blocks[b].lastCell; ++c) {
      double covered = 0;
      if (b == 2)
        for (int f = CmgLinks[c][1]; f > 0; f = Ccellt[f]) covered += Cvol[f];
      else
        for (int k = 1; k <= 4; ++k) covered += Cvol[CmgLinks[c][k]];
      EXPECT_NEAR(Cvol[c], covered, 1e-12) << "cell " << c;
      if (b == 2) {
        const int parent = CmgLinks[c][0];
        ASSERT_GT(parent, 0);
        int listed = 0;
        for (int k = 1; k <= 4; ++k) listed += CmgLinks[parent][k] == c;
        EXPECT_EQ(listed, 1) << "column cell " << c;
      }
    }
  for (int s = Blocks[2].firstSurface; s <= NoSurface; ++s) {
    const int a = Fcell1[s], b = Fcell2[s];
    if (a > 0 && b > 0) {
      const bool shared = (Csurfe[a] == s && Csurfw[b] == s) || (Csurfn[a] == s && Csurfs[b] == s);
      EXPECT_TRUE(shared) << "surface " << s;
    }
  }
  EXPECT_EQ(Blocks[3].lastSurface - Blocks[3].firstSurface + 1, 12 + 8);
}

// A 2 x 2 group is made only where all four cells exist: 3 x 3 columns give
// one group cell.
TEST_F(GridLevelsTest, IncompleteGroupsMakeNoCell) {
  grid(3, 3, 3, 1);
  buildGridLevels(3);
  ASSERT_EQ(NoBlocks, 3);
  EXPECT_EQ(Blocks[3].lastCell, Blocks[3].firstCell);
  EXPECT_EQ(GridCell[4][4][2], 0);
  const int g = GridCell[2][2][2];
  ASSERT_GT(g, 0);
  EXPECT_EQ(CmgLinks[g][3], GridCell[3][3][1]);
  EXPECT_EQ(Ccelle[g], 0);
}

// Cell arrays too small for the levels: the message goes to the shared log,
// the level in building is not counted, and the run goes on.
TEST_F(GridLevelsTest, FullCellArraysStopTheBuilding) {
  grid(3, 4, 4, 1, 22);
  buildGridLevels(3);
  EXPECT_EQ(NoBlocks, 1);
  EXPECT_LE(NoCells, FSets.MaxCeller - 3);
  EXPECT_NE(dir_.read("rezizo").find("Error: Unstructured arrays are too small. Increase cell numbers in the F 65 "
                                     "data set.\n \t\t\t\tNoPoints, NoSurfaces, NoCells = "),
            std::string::npos);
}

// --- The multi-level flow solution on the levels ----------------------------

// Restriction: a level-2 cell takes the mean of its column, a level-3 cell
// the quarter sum of its four; what a level-2 cell gains in a cycle moves
// every cell of its column by the same amount, what a level-3 cell gains
// each of its four; k and epsilon do not fall below F 138 and 1e-15.
TEST_F(GridLevelsTest, RestrictionAndCorrectionOfTheFlowLevels) {
  grid(3, 4, 4, 3);
  const int fine = NoCells;
  buildGridLevels(3);
  for (int c = 1; c <= NoCells; ++c) U[c] = V[c] = W[c] = Pres[c] = Ck[c] = Ceps[c] = 0;
  for (int c = 1; c <= fine; ++c) U[c] = c, Ck[c] = 0.01, Ceps[c] = 0.001;
  restrictToFlowLevels();
  const int column = Blocks[2].firstCell, group = Blocks[3].firstCell;
  const int bottom = CmgLinks[column][1];
  EXPECT_DOUBLE_EQ(U[column], bottom + 1.0) << "mean of three cells numbered upwards";
  double quarter = 0;
  for (int k = 1; k <= 4; ++k) quarter += 0.25 * U[CmgLinks[group][k]];
  EXPECT_DOUBLE_EQ(U[group], quarter);

  keepFlowLevelStart();
  const std::vector<double> before(U.data(), U.data() + NoCells + 1);
  U[column] += 0.3;
  Ck[column] -= 1;
  Ceps[column] -= 1;
  FSets.MinKinen = 1e-6;
  prolongateFlowLevel(2);
  for (int c = bottom, n = 0; c > 0; c = Ccellt[c], ++n) {
    EXPECT_NEAR(U[c], before[c] + 0.3, 1e-12) << "cell " << n << " of the column";
    EXPECT_EQ(Ck[c], 1e-6);
    EXPECT_EQ(Ceps[c], 1e-15);
  }
  EXPECT_EQ(U[CmgLinks[column + 1][1]], before[CmgLinks[column + 1][1]]) << "a column without a correction";

  // A level-3 cell's gain in the cycle moves each of its four.
  U[group] += 0.8;
  const std::vector<double> levelTwo(U.data(), U.data() + NoCells + 1);
  prolongateFlowLevel(3);
  for (int k = 1; k <= 4; ++k) EXPECT_NEAR(U[CmgLinks[group][k]], levelTwo[CmgLinks[group][k]] + 0.8, 1e-12);
}

// Levels that do not fit the cell capacity end the run before any solve.
TEST_F(GridLevelsTest, MultiLevelFlowStopsOnIncompleteLevels) {
  grid(3, 4, 4, 1, 22);
  EXPECT_EXIT(solveFlowMultiLevel(), ::testing::ExitedWithCode(255), "");
  EXPECT_NE(dir_.read("rezizo.mpi1").find("grid levels of F 152 do not fit"), std::string::npos);
}

// The multigrid levels of the solvers (F 168) would take over the level
// links, and a moving surface never moved under the levels: both end the
// run before its first cycle, naming the data sets.
TEST_F(GridLevelsTest, MultiLevelFlowRefusesWhatItCannotServe) {
  struct Case {
    int multigrid, surface;
    const char* says;
  } cases[] = {
      {3, 0, "F 152 3 (the multi-level flow solution) cannot be combined with F 168 3"},
      {0, 2, "F 152 3 (the multi-level flow solution) does not move the water surface of F 36 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    grid(3, 4, 4, 1);
    FSets.NoMultigridLevels = c.multigrid;
    FSets.FreeSurfaceOption = c.surface;
    control::startRunValues();
    EXPECT_EXIT(solveFlowMultiLevel(), ::testing::ExitedWithCode(255), "");
    EXPECT_NE(dir_.read("rezizo.mpi1").find(c.says), std::string::npos);
    EXPECT_EQ(NoBlocks, 1) << "no level built";
    setControlDefaults();
  }
}

}  // namespace
}  // namespace quelm::test
