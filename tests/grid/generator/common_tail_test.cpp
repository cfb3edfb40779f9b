#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "control/control.h"
#include "flow/discretisation/discretisation.h"
#include "flow/flux_grid.h"
#include "grid/generator/generator.h"
#include "grid/generator/generator_internal.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "model/timeo_records.h"
#include "support/box_grid.h"
#include "support/generated_grid.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::CaseDir;
using test::InDir;

using BedShape = std::function<double(int i, int j)>;

double flatBed(int, int) { return 0.0; }

// Block b with columns iFirst..iLast by jFirst..jLast on unit squares whose
// grid line (iFirst - 1, jFirst - 1) lies at (x0, y0), with every grid line
// from the bed `bed(i, j)` up to the water level `water` in equal steps.
void placeBlock(int b, int iFirst, int iLast, int jFirst, int jLast, double x0, double y0, const BedShape& bed,
                double water) {
  test::placeBlock(b, iFirst, iLast, jFirst, jLast, bed, water, x0, y0);
}

// A block whose columns hold `cells` uniform cells from 0 up to 1.
void placeUniformBlock(int b, int iFirst, int iLast, int jFirst, int jLast, double x0, double y0, int cells) {
  placeBlock(b, iFirst, iLast, jFirst, jLast, x0, y0, flatBed, 1.0);
  Block& k = Blocks[b];
  k.zLevelFlag = 0;
  k.uniformLevels = cells;
  k.uniformThickness = 1.0;
  k.uniformTop = 1.0;
}

int firstCell(int i, int j) { return static_cast<int>(GridZ[i][j][0]); }

std::array<int, 4> surfacePoints(int f) { return {Fpoint1[f], Fpoint2[f], Fpoint3[f], Fpoint4[f]}; }

// The corner coordinates of surface f, in a fixed order.
std::set<std::array<double, 3>> surfaceCorners(int f) {
  std::set<std::array<double, 3>> corners;
  for (int p : surfacePoints(f)) corners.insert({Px[p], Py[p], Pz[p]});
  return corners;
}

class CommonTail : public test::GeneratorCase {
 protected:
  void SetUp() override {
    GeneratorCase::SetUp();
    Iter = 0;
    NoTimeoRecords = 0;
    FSets.GridAlgorithm = 0;
  }
};

// --- Joins between blocks ------------------------------------------------------

TEST_F(CommonTail, TwoBlocksJoinedByOneConnectionRecord) {
  // Block 1: 2 x 2 columns of 10 cells (bed 0); block 2 beside it to the
  // east, 2 x 2 columns of 5 cells (bed 0.5), meeting along x = 2. Each of
  // the two column pairs on the joint is joined at the 5 levels of the
  // shorter column: 10 surface pairs, 10 + 10 cells.
  for (int connections : {1, 0}) {
    SCOPED_TRACE(connections);
    SetUp();
    placeBlock(1, 2, 3, 2, 3, 0, 0, flatBed, 1.0);
    placeBlock(2, 6, 7, 2, 3, 2, 0, [](int, int) { return 0.5; }, 1.0);
    NoConnections = connections;
    Connections[0] = Connection{3, 5, 3, 1};
    EXPECT_EQ(Unstructure(), 1);
    ASSERT_EQ(NoCells, 40 + 20);
    EXPECT_EQ(NoCells3D, NoCells);
    EXPECT_EQ(NoSurface3D, NoSurface);
    EXPECT_EQ(NoBlocks3D, 2);
    EXPECT_EQ(NoConnections3D, connections);
    EXPECT_EQ(std::tie(FirstCell, LastCell, FirstSurface, LastSurface), std::make_tuple(1, NoCells, 1, NoSurface));

    const int pairs = connections ? 10 : 0;
    EXPECT_EQ(NoConnSurfaces, pairs);
    EXPECT_EQ(NoConnSurfaces3D, pairs);
    std::set<int> joinedCells;
    for (int n = 1; n <= NoConnSurfaces; ++n) {
      const int fw = ConnSurfPair[n][0], fe = ConnSurfPair[n][1];
      const int w = Fcell1[fw], e = Fcell2[fw];
      // Both surfaces carry the same two cells, west first; the cells are
      // each other's neighbours, one in each block, and the surfaces lie on
      // each other: the cells touch.
      EXPECT_EQ(Fcell1[fe], w);
      EXPECT_EQ(Fcell2[fe], e);
      EXPECT_EQ(Ccelle[w], e);
      EXPECT_EQ(Ccellw[e], w);
      EXPECT_LE(w, Blocks[1].lastCell);
      EXPECT_GE(e, Blocks[2].firstCell);
      EXPECT_EQ(surfaceCorners(fw), surfaceCorners(fe));
      for (int p : surfacePoints(fw)) EXPECT_DOUBLE_EQ(Px[p], 2.0);
      joinedCells.insert(w);
      joinedCells.insert(e);
    }
    EXPECT_EQ(joinedCells.size(), connections ? 20u : 0u);
    // The five lower cells of block 1's eastern columns stay boundary cells.
    for (int j = 2; j <= 3; ++j) {
      const int bottom = firstCell(3, j);
      for (int c = bottom; c < bottom + 5; ++c) EXPECT_EQ(Ccelle[c], 0);
      EXPECT_EQ(Ccelle[bottom + 9] != 0, connections == 1);
    }
  }
}

// Joined blocks keep the first cell of every inner surface on its w, s or b
// side, so the second-order coefficients take the generated grid whatever
// the flux directions.
TEST_F(CommonTail, JoinedBlocksTakeSecondOrderCoefficients) {
  placeBlock(1, 2, 3, 2, 3, 0, 0, flatBed, 1.0);
  placeBlock(2, 6, 7, 2, 3, 2, 0, [](int, int) { return 0.5; }, 1.0);
  NoConnections = 1;
  Connections[0] = Connection{3, 5, 3, 1};
  ASSERT_EQ(Unstructure(), 1);
  ASSERT_GT(NoConnSurfaces, 0);
  metric();
  test::allocateSecondNeighbours();
  for (int s = 1; s <= NoSurface; ++s) {
    if (Fcell1[s] == 0 || Fcell2[s] == 0) continue;
    EXPECT_TRUE(Ftype1[s] == 2 || Ftype1[s] == 3 || Ftype1[s] == 6) << "surface " << s << " side " << Ftype1[s];
    EXPECT_TRUE(Ftype2[s] == 4 || Ftype2[s] == 1 || Ftype2[s] == 5) << "surface " << s << " side " << Ftype2[s];
  }
  SchemeFlag[1] = 1;
  Equation = 1;
  for (double sign : {1.0, -1.0}) {
    for (int s = 1; s <= NoSurface; ++s) Fflux[s] = sign * (s % 3);
    computeCoefficientsSecondOrder(1, NoSurface);  // would end the test process on a bad side code
  }
}

// --- End lines and pause point 2 ------------------------------------------------

TEST_F(CommonTail, EndLinesCountTheGridAndBlockOnesLines) {
  struct Case {
    char letter;
    int collapse;
    bool lines;
  };
  for (const Case& c : {Case{'Q', 0, true}, Case{'N', 1, true}, Case{'N', 0, false}}) {
    SCOPED_TRACE(c.letter);
    SetUp();
    std::remove("rezizo.mpi1");
    FSets.DebugLetter = c.letter;
    FSets.CollapseThinCells = c.collapse;
    // Block 1: 3 x 2 columns, 12 grid lines of 11 points; block 2: one
    // column of 10 cells with 4 more lines.
    placeBlock(1, 2, 4, 2, 3, 0, 0, flatBed, 1.0);
    placeBlock(2, 7, 7, 6, 6, 10, 10, flatBed, 1.0);
    PauseFlag = 2;
    EXPECT_EQ(Unstructure(), 1);
    EXPECT_EQ(NoCells, 70);
    EXPECT_EQ(NoPoints, 132 + 44);
    EXPECT_STREQ(StatusText, "PauseFlag = 2");
    const std::string text = log();
    EXPECT_NE(text.find("PauseFlag = 2: a batch run does not wait"), std::string::npos);
    const std::string lines = "End of Unstructure, Iter = 0, NoCells = 70\nNumber of antlin points: 132, NoPoints: 176\n";
    EXPECT_EQ(text.find(lines) != std::string::npos, c.lines) << text;
  }
}

// --- Monitoring points ---------------------------------------------------------------

TEST_F(CommonTail, MonitoringValuesResolveToTheCellAtTheirLevel) {
  // Columns (2, j) have 5 cells, the others 10.
  placeBlock(1, 2, 4, 2, 3, 0, 0, [](int i, int j) { return i == 3 && j == 2 ? 0.0 : 0.5; }, 1.0);
  struct Value {
    int i, j, level, cellBefore;
  };
  const std::vector<std::vector<Value>> records = {
      {{3, 2, 0, 0}, {3, 3, 4, 0}, {2, 2, 4, 0}},
      {{2, 3, 7, 0}, {4, 2, 25, 0}, {0, 5, 3, 77}, {50, 2, 0, 66}},
  };
  NoTimeoRecords = 2;
  for (int r = 0; r < 2; ++r) {
    TimeoRecord[r] = TimeoRec{};
    TimeoRecord[r].itemCount = static_cast<int>(records[r].size());
    for (size_t v = 0; v < records[r].size(); ++v) {
      TimeoRecord[r].gridI[v] = records[r][v].i;
      TimeoRecord[r].gridJ[v] = records[r][v].j;
      TimeoRecord[r].level[v] = records[r][v].level;
      TimeoRecord[r].cell[v] = records[r][v].cellBefore;
    }
  }
  EXPECT_EQ(Unstructure(), 1);
  ASSERT_EQ(GridNoCells[2][2], 5);
  ASSERT_EQ(GridNoCells[3][2], 10);
  EXPECT_EQ(TimeoRecord[0].cell[0], firstCell(3, 2));      // level 0: the bottom cell
  EXPECT_EQ(TimeoRecord[0].cell[1], firstCell(3, 3) + 4);  // four cells below it
  EXPECT_EQ(TimeoRecord[0].cell[2], firstCell(2, 2) + 4);  // the top cell, level 4 of 5
  EXPECT_EQ(TimeoRecord[1].cell[0], firstCell(2, 3) + 4);  // above the top: the top cell
  EXPECT_EQ(TimeoRecord[1].cell[1], firstCell(4, 2) + 9);
  EXPECT_EQ(TimeoRecord[1].cell[2], 77);  // no grid column: kept
  EXPECT_EQ(TimeoRecord[1].cell[3], 66);  // outside the grid: kept
  EXPECT_NE(log().find("Warning: monitoring points outside the grid keep their cells\n"), std::string::npos);
}

// --- Dead ends ------------------------------------------------------------------------

TEST_F(CommonTail, DeadEndsAreMarkedWithThisGridsCellsAndGroups) {
  // A channel of three one-cell columns (block 1, x 0..3, y 0..1) and an
  // isolated one-cell column (block 2, x 10..11).
  struct Case {
    const char* name;
    bool inflowWest, outflowEast, staleMarks;
    std::array<int, 4> marks;  // channel west to east, isolated cell
  };
  const Case cases[] = {
      {"no groups", false, false, false, {1, 1, 1, 1}},
      {"marks of the previous grid", false, false, true, {1, 1, 1, 1}},
      {"inflow and outflow at the ends", true, true, false, {0, 0, 0, 1}},
      {"inflow at one end only", true, false, false, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    placeUniformBlock(1, 2, 4, 2, 2, 0, 0, 1);
    placeUniformBlock(2, 7, 7, 5, 5, 10, 0, 1);
    if (c.staleMarks)
      for (int n = 1; n <= 4; ++n) Cgroup[n] = 1;
    if (c.inflowWest) {
      DischargeGroups[1].discharge = 1000;
      DischargeGroups[1].xyCount = 1;
      DischargeGroups[1].polygonX[0] = 0.0;  // the middle of the channel's west edge
      DischargeGroups[1].polygonY[0] = 0.5;
    }
    if (c.outflowEast) {
      DischargeGroups[2].groupKind = 0;
      DischargeGroups[2].discharge = 1000;
      DischargeGroups[2].xyCount = 1;
      DischargeGroups[2].polygonX[0] = 3.0;
      DischargeGroups[2].polygonY[0] = 0.5;
    }
    EXPECT_EQ(Unstructure(), 1);
    ASSERT_EQ(NoCells, 4);
    const std::array<int, 4> cells = {firstCell(2, 2), firstCell(3, 2), firstCell(4, 2), firstCell(7, 5)};
    for (int n = 0; n < 4; ++n) EXPECT_EQ(Cdeadend[cells[n]], c.marks[n]) << "cell " << n;
    if (c.inflowWest && c.outflowEast) {
      // The groups mapped onto this grid afterwards mark the same cells.
      metric();
      interpolateDischargeGroups();
      EXPECT_EQ(Cgroup[cells[0]], 1);
      EXPECT_EQ(Cgroup[cells[1]], 0);
      EXPECT_EQ(Cgroup[cells[2]], -2);
    }
    DischargeGroups[1] = DischargeGroup{};
    DischargeGroups[2] = DischargeGroup{};
  }
}

TEST_F(CommonTail, GroupsAwayFromTheChannelOrOutOfTheirLevelsDoNotCount) {
  struct Case {
    const char* name;
    double x, y;
    int fromLevel;
    int deadEnds;
  };
  const Case cases[] = {
      {"point beyond the tolerance", 0.0, 0.5 + 1e-3, 1, 3},
      {"levels above the cell", 0.0, 0.5, GSets.NoGridK + 1, 3},
      {"both ends", 0.0, 0.5, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    placeUniformBlock(1, 2, 4, 2, 2, 0, 0, 1);
    for (int g = 1; g <= 2; ++g) {
      DischargeGroups[g].discharge = 1000;
      DischargeGroups[g].xyCount = 1;
      DischargeGroups[g].fromLevel = c.fromLevel;
      DischargeGroups[g].polygonX[0] = g == 1 ? c.x : 3.0;
      DischargeGroups[g].polygonY[0] = g == 1 ? c.y : 0.5;
    }
    if (c.fromLevel > GSets.NoGridK) DischargeGroups[2].fromLevel = 1;
    EXPECT_EQ(Unstructure(), 1);
    int marked = 0;
    for (int n = 1; n <= NoCells; ++n) marked += Cdeadend[n];
    EXPECT_EQ(marked, c.deadEnds);
    DischargeGroups[1] = DischargeGroup{};
    DischargeGroups[2] = DischargeGroup{};
  }
}

// --- Bed cells, nested outlines, bed neighbours, layer block ----------------------

TEST_F(CommonTail, BedCellsAreNumberedOnlyBeforeTheFirstIteration) {
  placeBlock(1, 2, 3, 2, 3, 0, 0, flatBed, 1.0);
  placeBlock(2, 6, 6, 2, 2, 5, 0, flatBed, 1.0);
  EXPECT_EQ(Unstructure(), 1);
  // Column by column, i outer: (2,2) (2,3) (3,2) (3,3), then block 2.
  const int columns[5][2] = {{2, 2}, {2, 3}, {3, 2}, {3, 3}, {6, 2}};
  for (int n = 1; n <= 5; ++n) {
    const int i = columns[n - 1][0], j = columns[n - 1][1];
    EXPECT_EQ(Cbed[firstCell(i, j)], n);
    EXPECT_EQ(Bkooi[n], i);
    EXPECT_EQ(Bkooj[n], j);
  }
  EXPECT_EQ(Cbed[0], 0);
  EXPECT_EQ(Bkooi[0], 1);
  EXPECT_EQ(Bkooj[0], 1);

  // Later generations leave the numbering to the re-indexing.
  Iter = 2;
  Bkooi[1] = 9;
  Bkooi[0] = 4;
  EXPECT_EQ(Unstructure(), 1);
  EXPECT_EQ(Bkooi[1], 9);
  EXPECT_EQ(Bkooi[0], 1);
}

TEST_F(CommonTail, NestedBlockOutlineIsListed) {
  // Block 2 is nested: 2 x 2 columns of 2 cells. Side surfaces on its
  // outline: 4 per side; top surfaces: 4 more with F 241.
  for (int top : {0, 1}) {
    SCOPED_TRACE(top);
    SetUp();
    placeBlock(1, 2, 2, 2, 2, 0, 0, flatBed, 1.0);
    placeUniformBlock(2, 5, 6, 5, 6, 10, 10, 2);
    Blocks[2].nestLevel = 1;
    FSets.NestedTopNoBoundary = top;
    EXPECT_EQ(Unstructure(), 1);
    EXPECT_EQ(NoNestBoundSurf, 16 + 4 * top);
    for (int c = Blocks[2].firstCell; c <= Blocks[2].lastCell; ++c) EXPECT_EQ(Ckind[c], 2);
    EXPECT_EQ(Ckind[1], 0);
    // The first column's bottom cell lists its s side, then its w side.
    const int c = firstCell(5, 5);
    EXPECT_EQ(NestBoundCell[1], c);
    EXPECT_EQ(NestBoundSurf[1], Csurfs[c]);
    EXPECT_EQ(NestBoundSurf[2], Csurfw[c]);
    EXPECT_EQ(NestBoundBlock[2], 2);
    if (top) {
      EXPECT_EQ(NestBoundSurf[5], Csurft[c + 1]);
    }
  }
}

TEST_F(CommonTail, FullNestedBoundaryListGivesMinus46AndIsLogged) {
  placeUniformBlock(1, 5, 6, 5, 6, 0, 0, 2);
  Blocks[1].nestLevel = 1;
  FSets.DebugLetter = 'Q';
  FSets.MaxNestBoundSurf = 10;  // 9 records fit
  EXPECT_EQ(Unstructure(), -46);
  EXPECT_EQ(NoNestBoundSurf, 9);
  const std::string text = log();
  EXPECT_NE(text.find("Error: the list of nested-block boundary surfaces is full at 9"), std::string::npos);
  EXPECT_EQ(text.find("End of Unstructure"), std::string::npos);
}

TEST_F(CommonTail, BedNeighboursAreTakenFromTheBottomCell) {
  // Two columns of 3 cells side by side; the upper two cells of the west
  // column lose their east neighbour, as beside a dry corner.
  FSets.PressureGradientScheme = 20;
  for (Vec1<int>* a : {&CcellsBed, &CcelleBed, &CcellnBed, &CcellwBed}) {
    a->reset();
    a->allocate(FSets.MaxCeller + 2);
  }
  ASSERT_TRUE(test::buildBox(test::BoxBlock{.block = 1, .nI = 2, .nJ = 1, .nK = 3}));
  const int west = firstCell(2, 2), east = firstCell(3, 2);
  Ccelle[west + 1] = Ccelle[west + 2] = 0;
  CcelleBed[west] = 5;
  EXPECT_EQ(runCommonTail(), 1);
  EXPECT_EQ(CcelleBed[west], 0);  // the bottom cell itself
  EXPECT_EQ(CcelleBed[west + 1], east);
  EXPECT_EQ(CcelleBed[west + 2], east);
  EXPECT_EQ(CcellwBed[east + 2], 0);  // has its neighbour
  EXPECT_EQ(CcellsBed[west + 2], 0);  // no neighbour anywhere in the column
}

TEST_F(CommonTail, ALayerBlockOfAnEarlierGenerationIsDropped) {
  placeBlock(1, 2, 3, 2, 2, 0, 0, flatBed, 1.0);
  Blocks[2] = Blocks[1];
  Blocks[2].blockType = 1;
  NoBlocks = 2;
  EXPECT_EQ(Unstructure(), 1);
  EXPECT_EQ(NoBlocks, 1);
  EXPECT_EQ(NoBlocks3D, 1);
}

// --- A whole run --------------------------------------------------------------------------

TEST(CommonTailRun, LetterYOnTheDefaultGridEndsNormally) {
  CaseDir dir;
  dir.write("control", "F 2 Y\nF 1 Q\n");
  const auto run = test::runEngine(dir);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  const std::string log = dir.read("rezizo.mpi1");
  const size_t start = log.find("Generating grid with F 64 0 algorithm\n");
  ASSERT_NE(start, std::string::npos) << log;
  EXPECT_NE(log.find("End of Unstructure, Iter = 0, NoCells = 0\nNumber of antlin points: 0, NoPoints: 0\n", start),
            std::string::npos)
      << log;
}

// The groundwater block and the depth-averaged layer need a block 1: on the
// default grid, which has none, the generations make nothing and say so
// nowhere.
TEST(CommonTailRun, ExtraBlocksWithoutABlockAreLeftOut) {
  CaseDir dir;
  dir.write("control", "F 2 YY\nF 64 2\nF 102 1\nF 68 1\nF 236 2 0 0 0\n");
  const auto run = test::runEngine(dir);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  const std::string log = dir.read("rezizo.mpi1");
  auto count = [&log](const std::string& text) {
    int n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Generating grid with F 64 2 algorithm\n"), 2) << log;
  EXPECT_EQ(count("not built"), 0) << log;
  EXPECT_EQ(count("Error"), 0) << log;
}

}  // namespace
}  // namespace quelm::test
