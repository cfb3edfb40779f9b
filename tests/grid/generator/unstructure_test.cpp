#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/scoped.h"
#include "control/control.h"
#include "grid/generator/generator.h"
#include "grid/generator/generator_internal.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/cell_access.h"
#include "support/generated_grid.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BedShape;
using test::cellVolume;
using test::cornerPoint;
using test::expectColumn;
using test::expectConsistentTopology;
using test::GridSnapshot;
using test::neighbourOn;
using test::placeBlock;
using test::snapshot;
using test::surfaceOn;
using test::totalVolume;
using test::wetColumnVolume;

using test::CaseDir;
using test::InDir;

double flatUnstructuredBed(int, int) { return 0.0; }

// The block of the acceptance case: 3 x 2 columns (i 2..4, j 2..3).
void placeThreeByTwo(const BedShape& bed = flatUnstructuredBed, double water = 1.0) {
  placeBlock(1, 2, 4, 2, 3, bed, water);
}

std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int countLines(const std::string& text, const std::string& start) {
  int n = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(start, 0) == 0) ++n;
  return n;
}

class Generator : public ::testing::Test {
 protected:
  void SetUp() override {
    test::SmallModel m;
    m.gridI = m.gridJ = 8;
    m.gridK = 11;
    test::allocateSmallModel(m);
  }

  std::string log() const { return dir_.read("rezizo.mpi1"); }

  CaseDir dir_;
  InDir in_{dir_};
};

// --- The layered algorithms on the acceptance block ---------------------------

TEST_F(Generator, TableLevelsOnAFlatBlockGiveTheFullStructuredGrid) {
  FSets.GridAlgorithm = 0;
  placeThreeByTwo();
  EXPECT_EQ(Unstructure(), 1);

  // 3 x 2 columns of 10 layers: 60 cells; 4x2x10 + 3x3x10 + 6x11 surfaces;
  // 4 x 3 x 11 points.
  EXPECT_EQ(NoCells, 60);
  EXPECT_EQ(NoSurface, 236);
  EXPECT_EQ(NoPoints, 132);
  EXPECT_NEAR(totalVolume(), 6.0, 1e-12);
  expectConsistentTopology();

  const Block& k = Blocks[1];
  EXPECT_EQ(std::tie(k.firstCell, k.lastCell, k.firstSurface, k.lastSurface, k.firstPoint, k.lastPoint),
            std::make_tuple(1, 60, 1, 236, 1, 132));
  // Cells numbered column by column, j outer and i inner, each upwards.
  int first = 1;
  for (int j = 2; j <= 3; ++j) {
    for (int i = 2; i <= 4; ++i) {
      EXPECT_EQ(GridZ[i][j][0], first);
      expectColumn(i, j, 10);
      first += 10;
    }
  }
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(GridNoPoints[i][j], 11);

  // Inner surfaces: 2x2x10 across i, 3x1x10 across j, 6x9 between layers.
  int inner = 0;
  for (int f = 1; f <= NoSurface; ++f) inner += Fcell1[f] != 0 && Fcell2[f] != 0;
  EXPECT_EQ(inner, 40 + 30 + 54);
  // Every corner lies on its grid line, on the table level of its slot.
  std::set<std::tuple<double, double, double>> distinct;
  for (int p = 1; p <= NoPoints; ++p) distinct.insert({Px[p], Py[p], Pz[p]});
  EXPECT_EQ(distinct.size(), 132u);
  const int cell = GridCell[3][3][5];  // slot 5: levels 0.3 to 0.4
  EXPECT_DOUBLE_EQ(Pz[Cpoint1[cell]], 0.3);
  EXPECT_DOUBLE_EQ(Pz[Cpoint7[cell]], 0.4);
  EXPECT_DOUBLE_EQ(Px[Cpoint3[cell]], 2.0);
  EXPECT_DOUBLE_EQ(Py[Cpoint3[cell]], 2.0);

  const std::string text = log();
  EXPECT_NE(text.find("Generating grid with F 64 0 algorithm\n"), std::string::npos);

  // The geometry that the callers compute next finds the same volume.
  metric();
  double volume = 0;
  for (int c = 1; c <= NoCells; ++c) volume += Cvol[c];
  EXPECT_NEAR(volume, 6.0, 1e-12);
}

TEST_F(Generator, TableLevelsMoveTheBedDownOntoATableLevel) {
  // Beds at 0.25 and 0.2 + 1e-9 end on 0.2; the surface becomes the top
  // table level 1.0 whatever the water level.
  FSets.GridAlgorithm = 0;
  placeBlock(1, 2, 2, 2, 2, [](int i, int) { return i == 1 ? 0.25 : 0.2 + 1e-9; }, 0.9);
  EXPECT_EQ(Unstructure(), 1);
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) {
      EXPECT_EQ(GridNoPoints[i][j], 9);
      for (int n = 1; n <= 3; ++n) EXPECT_NEAR(GridZ[i][j][n], 0.2, 1e-12);
      EXPECT_DOUBLE_EQ(GridZ[i][j][GSets.NoGridK], 1.0);
    }
  }
  EXPECT_EQ(NoCells, 8);
  EXPECT_NEAR(totalVolume(), 0.8, 1e-12);

  // Unchanged input gives the same grid; the first cells are kept for the
  // re-indexing.
  EXPECT_EQ(Unstructure(), 1);
  EXPECT_EQ(NoCells, 8);
  EXPECT_EQ(NoPoints, 4 * 9);
  EXPECT_EQ(GridFirstCell_old[2][2], 1);
  EXPECT_NEAR(totalVolume(), 0.8, 1e-12);
}

TEST_F(Generator, TableLevelsFlattenEveryColumnToItsDeepestCorner) {
  // One line of the middle column deeper than the others: the columns
  // around it reach down to its bed, in flat layers.
  FSets.GridAlgorithm = 0;
  placeThreeByTwo([](int i, int j) { return i == 3 && j == 2 ? 0.0 : 0.5; });
  EXPECT_EQ(Unstructure(), 1);
  EXPECT_EQ(GridNoPoints[3][2], 11);
  EXPECT_EQ(GridNoPoints[1][1], 6);
  // Columns (3,2), (4,2), (3,3), (4,3) have the deep line as a corner.
  for (int i = 2; i <= 4; ++i) {
    for (int j = 2; j <= 3; ++j) expectColumn(i, j, i >= 3 ? 10 : 5);
  }
  EXPECT_NEAR(totalVolume(), 4 * 1.0 + 2 * 0.5, 1e-12);
  for (int c = 1; c <= NoCells; ++c) {
    EXPECT_DOUBLE_EQ(Pz[Cpoint1[c]], Pz[Cpoint3[c]]);
    EXPECT_DOUBLE_EQ(Pz[Cpoint5[c]], Pz[Cpoint7[c]]);
  }
  expectConsistentTopology();
}

TEST_F(Generator, DryColumnHasNoCellsAndFirstCellZero) {
  // The four lines of column (4, 3) have their bed above the water level.
  for (int algorithm : {0, 30, 1, 31, 2, 32}) {
    SCOPED_TRACE(algorithm);
    SetUp();
    FSets.GridAlgorithm = algorithm;
    placeThreeByTwo([](int i, int j) { return i >= 3 && j >= 2 ? 1.5 : 0.0; });
    EXPECT_EQ(Unstructure(), 1);
    expectColumn(4, 3, 0);
    for (int i = 2; i <= 4; ++i) {
      for (int j = 2; j <= 3; ++j) {
        if (i != 4 || j != 3) {
          EXPECT_GE(GridNoCells[i][j], 1);
        }
      }
    }
    expectConsistentTopology();
  }
}

TEST_F(Generator, TableLevelsLeaveABlockedColumnOutAndTheOthersBuildIt) {
  for (int algorithm : {0, 1, 2}) {
    SCOPED_TRACE(algorithm);
    SetUp();
    FSets.GridAlgorithm = algorithm;
    placeThreeByTwo();
    GridBlocked[3][2] = 1;
    EXPECT_EQ(Unstructure(), 1);
    if (algorithm == 0) {
      expectColumn(3, 2, 0);
      EXPECT_EQ(NoCells, 50);
    } else {
      EXPECT_GE(GridNoCells[3][2], 1);
    }
    expectConsistentTopology();
  }
}

TEST_F(Generator, BedFollowingLevelsMoveTheTableLevelsBelowTheBedOntoIt) {
  // Bed at 0.35 on every line: levels 2..4 (0.1 to 0.3) move onto it, the
  // cells run from 0.35 to 1.0, the lowest one thinner.
  FSets.GridAlgorithm = 1;
  placeThreeByTwo([](int, int) { return 0.35; });
  EXPECT_EQ(Unstructure(), 1);
  EXPECT_EQ(GridNoPoints[2][2], 8);
  EXPECT_EQ(NoCells, 6 * 7);
  EXPECT_NEAR(totalVolume(), 6 * 0.65, 1e-12);
  const int bottom = static_cast<int>(GridZ[2][2][0]);
  EXPECT_DOUBLE_EQ(Pz[Cpoint1[bottom]], 0.35);
  EXPECT_DOUBLE_EQ(Pz[Cpoint5[bottom]], 0.4);
  expectConsistentTopology();

  // A bed on table level 1 leaves the water up to level 2 without cells.
  SetUp();
  FSets.GridAlgorithm = 31;
  placeThreeByTwo();
  EXPECT_EQ(Unstructure(), 1);
  EXPECT_EQ(NoCells, 6 * 9);
  EXPECT_NEAR(totalVolume(), 6 * 0.9, 1e-12);
}

TEST_F(Generator, SteepColumnsLoseBottomCells) {
  // One unit column, water at 1.0, bed 0.95 on three corner lines and
  // `drop` lower on line (2, 2). The column loses
  // min(spread, trunc(pdeep x (dmax - dmin - 1) / dmax)) bottom cells.
  struct Case {
    int algorithm;
    double drop;
    bool clockwise;
    int deepPoints, shallowPoints, cells;
  };
  const Case cases[] = {
      // F 64 = 1: the shallow lines stop at table level 10 (2 points).
      {1, 0.5, false, 7, 2, 6},       // excess below 0: 7 - 1 cells
      {1, 2.5, false, 10, 2, 9 - 5},  // 10 x 1.5 / 2.55 = 5.9
      {1, 10.0, false, 10, 2, 1},     // 8.96 by the rule, at most the spread 8
      {31, 2.5, true, 10, 2, 9},      // negative signed area: no reduction
      // F 64 = 2: 0.05 m of 0.55 m gives trunc(9 x 0.237) + 2 points.
      {2, 0.5, false, 10, 4, 9},
      {2, 2.5, false, 10, 2, 9 - 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.algorithm << " drop " << c.drop);
    SetUp();
    FSets.GridAlgorithm = c.algorithm;
    DryDepth = 0.001;
    OneCellDepth = 0.01;
    const double drop = c.drop;
    placeBlock(1, 2, 2, 2, 2, [drop](int i, int j) { return i == 2 && j == 2 ? 0.95 - drop : 0.95; }, 1.0);
    if (c.clockwise)
      for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j) GridX[i][j] = -GridX[i][j];
    EXPECT_EQ(Unstructure(), 1);
    EXPECT_EQ(GridNoPoints[2][2], c.deepPoints);
    EXPECT_EQ(GridNoPoints[1][1], c.shallowPoints);
    EXPECT_EQ(GridNoCells[2][2], c.cells);
    expectColumn(2, 2, c.cells);
    expectConsistentTopology();
  }
}

TEST_F(Generator, DepthCountFollowsTheDepthAndFillsTheWaterOfAGentleSlope) {
  // Bed sloping along i from 0 to -0.3 over three columns, water at 1.0:
  // the cells fill the water exactly.
  FSets.GridAlgorithm = 2;
  placeThreeByTwo([](int i, int) { return -0.1 * (i - 1); });
  EXPECT_EQ(Unstructure(), 1);
  EXPECT_DOUBLE_EQ(MaxDepth, 1.3);
  EXPECT_DOUBLE_EQ(GenerationMaxDepth, 1.3);
  // The deepest line gets NoGridK - 1 points; the others by the 0.6 power.
  EXPECT_EQ(GridNoPoints[4][1], 10);
  EXPECT_EQ(GridNoPoints[1][1], static_cast<int>(9 * std::pow(1.0 / 1.3, 0.6)) + 2);
  EXPECT_NEAR(totalVolume(), 3 * 2 * (1.0 + 1.3) / 2, 1e-9);
  expectConsistentTopology();

  // A shallower second generation keeps the greatest depth of the process.
  placeThreeByTwo([](int i, int) { return 0.5 - 0.1 * (i - 1); });
  EXPECT_EQ(Unstructure(), 1);
  EXPECT_DOUBLE_EQ(MaxDepth, 1.3);
  EXPECT_DOUBLE_EQ(GenerationMaxDepth, 0.8);
  // F 209 replaces it.
  FSets.FixedMaxDepth = 0.4;
  EXPECT_EQ(Unstructure(), 1);
  EXPECT_DOUBLE_EQ(MaxDepth, 0.4);
  EXPECT_EQ(GridNoPoints[1][1], GSets.NoGridK);
}

TEST_F(Generator, DepthCountThresholdsAndTheDryLine) {
  FSets.GridAlgorithm = 2;
  DryDepth = 0.25;
  OneCellDepth = 0.5;
  // Depths 0.125 (dry), 0.25 (one cell: the dry depth itself), 1.0.
  placeBlock(1, 2, 3, 2, 2, [](int i, int) { return i == 1 ? 0.875 : i == 2 ? 0.75 : 0.0; }, 1.0);
  EXPECT_EQ(Unstructure(), 1);
  EXPECT_EQ(GridNoPoints[1][1], 1);
  EXPECT_EQ(GridNoPoints[2][1], 2);
  EXPECT_EQ(GridNoPoints[3][1], 10);
  // Column (2, 2): 1 cell from bed to surface. Column (3, 2) has 9 cells;
  // on its 2-point lines the corners below the top cell lie on the bed.
  EXPECT_EQ(GridNoCells[2][2], 1);
  const int top = GridCell[3][2][GSets.NoGridK];
  EXPECT_DOUBLE_EQ(Pz[Cpoint5[top]], 1.0);
  EXPECT_DOUBLE_EQ(Pz[Cpoint1[top]], 0.75);
  const int bottom = static_cast<int>(GridZ[3][2][0]);
  EXPECT_DOUBLE_EQ(Pz[Cpoint1[bottom]], 0.75);
  EXPECT_DOUBLE_EQ(Pz[Cpoint2[bottom]], 0.0);
  expectConsistentTopology();
}

TEST_F(Generator, UniformBlocksGetTheSameLevelsUnderEveryLayeredAlgorithm) {
  for (int algorithm : {0, 1, 2}) {
    SCOPED_TRACE(algorithm);
    SetUp();
    FSets.GridAlgorithm = algorithm;
    placeThreeByTwo();
    Block& k = Blocks[1];
    k.zLevelFlag = 0;
    k.uniformLevels = 4;
    k.uniformThickness = 2.0;
    k.uniformTop = 3.0;
    GridBlocked[3][3] = 1;  // a uniform block builds blocked columns
    EXPECT_EQ(Unstructure(), 1);
    EXPECT_EQ(NoCells, 24);
    EXPECT_NEAR(totalVolume(), 6 * 2.0, 1e-12);
    for (int i = 2; i <= 4; ++i)
      for (int j = 2; j <= 3; ++j) expectColumn(i, j, 4);
    const int c = GridCell[3][3][9];  // second cell: 1.5 to 2.0
    EXPECT_DOUBLE_EQ(Pz[Cpoint2[c]], 1.5);
    EXPECT_DOUBLE_EQ(Pz[Cpoint8[c]], 2.0);
    expectConsistentTopology();
  }
}

TEST_F(Generator, BlocksAreBuiltInTableOrderWithFollowingRanges) {
  FSets.GridAlgorithm = 0;
  placeBlock(1, 2, 3, 2, 2, flatUnstructuredBed, 1.0);
  placeBlock(2, 6, 6, 2, 3, flatUnstructuredBed, 1.0);
  Blocks[3] = Blocks[2];  // a layer block is left out
  Blocks[3].blockType = 1;
  NoBlocks = 3;
  placeBlock(4, 2, 2, 5, 5, [](int, int) { return 2.0; }, 1.0);  // dry
  placeBlock(5, 1, 1, 7, 7, flatUnstructuredBed, 1.0);                        // on grid line 0
  EXPECT_EQ(Unstructure(), 1);
  EXPECT_EQ(std::tie(Blocks[1].firstCell, Blocks[1].lastCell), std::make_tuple(1, 20));
  EXPECT_EQ(std::tie(Blocks[2].firstCell, Blocks[2].lastCell), std::make_tuple(21, 40));
  EXPECT_EQ(Blocks[2].firstPoint, Blocks[1].lastPoint + 1);
  EXPECT_EQ(Blocks[2].firstSurface, Blocks[1].lastSurface + 1);
  EXPECT_EQ(std::tie(Blocks[3].firstCell, Blocks[3].lastCell), std::make_tuple(0, 0));
  EXPECT_EQ(Blocks[4].firstCell, Blocks[4].lastCell + 1);
  EXPECT_EQ(Blocks[4].firstPoint, Blocks[4].lastPoint + 1);
  EXPECT_EQ(std::tie(Blocks[5].firstCell, Blocks[5].lastCell), std::make_tuple(41, 50));
  EXPECT_EQ(NoCells, 50);
  EXPECT_NEAR(totalVolume(), 5.0, 1e-12);
  expectConsistentTopology();
}

// --- Frame ---------------------------------------------------------------------

TEST_F(Generator, ValuesWithoutAlgorithmMakeNoCellsAndAreNamed) {
  const struct {
    int algorithm;
    const char* line;
  } cases[] = {
      {20, "No grid algorithm for F 64 = 20: no cells are built\n"},
      {-1, "No grid algorithm for F 64 = -1: no cells are built\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.algorithm);
    SetUp();
    std::remove("rezizo.mpi1");
    FSets.GridAlgorithm = c.algorithm;
    placeThreeByTwo();
    EXPECT_EQ(Unstructure(), 1);
    EXPECT_EQ(NoCells + NoSurface + NoPoints, 0);
    for (int i = 2; i <= 4; ++i)
      for (int j = 2; j <= 3; ++j) EXPECT_EQ(GridZ[i][j][0], 0.0);
    const std::string text = log();
    char head[80];
    std::snprintf(head, sizeof head, "Generating grid with F 64 %d algorithm\n", c.algorithm);
    EXPECT_EQ(text.find(head), 0u);
    EXPECT_NE(text.find(c.line), std::string::npos);
  }
}

TEST_F(Generator, PrologueResetsTheOldGridAndComputesTheF94Thresholds) {
  FSets.GridAlgorithm = 0;
  placeThreeByTwo();
  for (int i = 0; i <= GSets.NoGridI; ++i) GridZ[i][7][0] = 77;  // an old first cell outside the block
  Ctrekant[60] = 3;
  Fcell2[500] = 9;
  DryDepth = -0.001;
  EXPECT_EQ(Unstructure(), 1);
  EXPECT_EQ(GridFirstCell_old[5][7], 77);
  EXPECT_EQ(GridZ[5][7][0], 0.0);
  EXPECT_EQ(Ctrekant[60], 0);
  EXPECT_EQ(Fcell2[500], 0);
  EXPECT_EQ(GridChangeFlag, 1);
  // Unit columns: 0.1 x sqrt(1) and 0.05 times that.
  EXPECT_DOUBLE_EQ(OneCellDepth, 0.1);
  EXPECT_DOUBLE_EQ(DryDepth, 0.005);
  EXPECT_DOUBLE_EQ(m_armap[3][3], 1.0);
}

TEST_F(Generator, BlockModeWithoutF209IsNotNotedAloneAndPausesDoNotWait) {
  FSets.GridAlgorithm = 0;
  placeThreeByTwo();
  MpiBlock = 2;
  ScopedValue<int> chain(NoProcesses, 2);
  PauseFlag = 1;
  Blocks[1].nestLevel = 2;
  EXPECT_EQ(Unstructure(), 1);
  EXPECT_EQ(NoCells, 60);
  EXPECT_EQ(MaxNestKind, 2);
  EXPECT_STREQ(StatusText, "PauseFlag = 1");
  const std::string text = log();
  // Neither an error nor a note: the chain's answer does not depend on F
  // 209 where its blocks are equally deep, and only the chain knows whether
  // they are (the note comes with the interface lists, once).
  EXPECT_EQ(text.find("F 209 data set"), std::string::npos);
  EXPECT_EQ(text.find("Note: without F 209"), std::string::npos);
  EXPECT_NE(text.find("PauseFlag = 1: a batch run does not wait"), std::string::npos);
}

// --- Arrays full ------------------------------------------------------------------

TEST_F(Generator, FullArraysAreReportedWithoutWritingPastThem) {
  struct Case {
    const char* name;
    int maxCells, maxSurfaces, maxPoints;
    int result;
  };
  // Points: three columns of j = 2 make 88 points and 133 surfaces; the
  // first cell of column (2, 3) brings 4 points and 5 surfaces, and the
  // next one might need 8 points where 7 are left. Cells: two columns and
  // 9 cells of the third are numbered before the capacity of 29 numbers.
  for (const Case& c : {Case{"points", 1000, 4000, 100, -138}, Case{"surfaces", 1000, 140, 2000, -138},
                        Case{"cells", 30, 4000, 2000, -29}}) {
    SCOPED_TRACE(c.name);
    test::SmallModel m;
    m.gridI = m.gridJ = 8;
    m.gridK = 11;
    m.maxCells = c.maxCells;
    m.maxSurfaces = c.maxSurfaces;
    m.maxPoints = c.maxPoints;
    test::allocateSmallModel(m);
    std::remove("rezizo");
    std::remove("koosurf");
    std::remove("control.new");
    FSets.GridAlgorithm = 0;
    placeThreeByTwo();
    NoMovePointCount = 1;
    NoMovePointI[1] = 3;
    NoMovePointJ[1] = 2;

    EXPECT_EQ(Unstructure(), c.result);
    EXPECT_EQ(c.result, -std::max({NoCells, NoSurface, NoPoints}));
    EXPECT_LE(NoCells, FSets.MaxCeller - 1);
    EXPECT_LE(NoSurface, FSets.MaxFlater - 1);
    EXPECT_LE(NoPoints, FSets.MaxPoints - 1);

    char counts[200];
    std::snprintf(counts, sizeof counts, "NoPoints=%d, MaxPoints=%d\nNoSurface=%d, MaxFlater=%d\nNoCells=%d, MaxCeller=%d\n",
                  NoPoints, FSets.MaxPoints, NoSurface, FSets.MaxFlater, NoCells, FSets.MaxCeller);
    const std::string expected = std::string("Error: Unstructured arrays are too small. Increase with the F 65 data set.\n") +
                                 counts +
                                 "The coordinates are written to the koosurf file. This can be imported in \n"
                                 "the Grid Editor (Add block from koosurf)\n"
                                 "The NoMovePoints are written to the control.new file on the W 6 data sets.\n"
                                 "You may copy the W 6 data sets from control.new file into your control file.\n"
                                 "The control.new file does not contain all data sets, so don't use it to replace \n"
                                 "the control file.\n\n";
    EXPECT_EQ(readFile("rezizo"), expected);
    const std::string koosurf = readFile("koosurf");
    EXPECT_EQ(countLines(koosurf, ""), 12);
    EXPECT_EQ(koosurf.rfind("4 3 3.000000 2.000000 0.000000 1.000000\n"), koosurf.size() - 40);
    EXPECT_EQ(countLines(readFile("control.new"), "W 6 3 2"), 1);
  }
}

TEST_F(Generator, FullArraysWithAnUnwritableSharedLogStillFail) {
  test::SmallModel m;
  m.gridI = m.gridJ = 8;
  m.gridK = 11;
  m.maxPoints = 100;
  test::allocateSmallModel(m);
  std::filesystem::create_directory("rezizo");
  FSets.GridAlgorithm = 0;
  placeThreeByTwo();
  EXPECT_EQ(Unstructure(), -138);
  EXPECT_STREQ(StatusText, "cannot open file 'rezizo' ");
  EXPECT_FALSE(std::filesystem::exists("koosurf"));
  EXPECT_FALSE(std::filesystem::exists("control.new"));
}

// --- Allocation and refusals ------------------------------------------------------

// The structured arrays as the control reader leaves them, for a model whose
// unstructured arrays are not allocated yet.
void allocateStructuredOnly() {
  const long lines = GSets.NoGridI + 2L, rows = GSets.NoGridJ + 2L;
  for (Table2<double>* t : {&GridX, &GridY, &m_armap}) {
    t->reset();
    t->allocate(lines, rows);
  }
  for (Table2<int>* t : {&GridBlocked, &GridFirstCell_old}) {
    t->reset();
    t->allocate(lines, rows);
  }
  GridZ.reset();
  GridZ.allocate(lines, rows, GSets.NoGridK + 2L);
  Grid2D.reset();
  Grid2D.allocate(5, lines, rows);
}

TEST_F(Generator, AllocatesTheUnstructuredArraysWhenAbsent) {
  resetArrayPointers();
  allocateStructuredOnly();
  FSets.GridAlgorithm = 0;
  placeThreeByTwo();
  EXPECT_EQ(Unstructure(), 1);
  EXPECT_TRUE(U.allocated());
  EXPECT_EQ(NoCells, 60);
  EXPECT_NE(log().find("Have allocated"), std::string::npos);
}

#if defined(__SANITIZE_ADDRESS__)
#define QUELM_NO_ADDRESS_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUELM_NO_ADDRESS_LIMIT 1
#endif
#endif

TEST(GeneratorAllocation, FailedAllocationGivesMinusOne) {
#ifdef QUELM_NO_ADDRESS_LIMIT
  GTEST_SKIP() << "address-space limits do not work under the address sanitizer";
#else
  CaseDir dir("generator-allocation");
  InDir in(dir);
  setControlDefaults();
  GSets.NoGridI = GSets.NoGridJ = 8;
  NoBlocks = 0;
  resetArrayPointers();
  allocateStructuredOnly();
  FSets.MaxCeller = 1000000000;
  EXPECT_EXIT(
      {
        std::ifstream status("/proc/self/status");
        std::string key;
        long kb = 0;
        while (status >> key)
          if (key == "VmSize:") {
            status >> kb;
            break;
          }
        rlimit limit{};
        limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(kb * 1024 + (256L << 20));
        setrlimit(RLIMIT_AS, &limit);
        const int result = Unstructure();
        std::exit(result == -1 && std::strcmp(StatusText, " Error in array allocation       ") == 0 ? 3 : 4);
      },
      ::testing::ExitedWithCode(3), "");
  const std::string text = dir.read("rezizo.mpi1");
  EXPECT_NE(text.find("Error in allocation of arrays. The array size is probably\n"
                      "larger than what is available of memory on your computer\n\n"),
            std::string::npos);
#endif
}

TEST(GeneratorRefusal, BadBlocksEndTheRunBeforeAnythingIsBuilt) {
  struct Case {
    const char* name;
    std::function<void()> spoil;
    const char* message;
  };
  const Case cases[] = {
      {"first grid line before the grid", [] { Blocks[1].iFirst = 0; }, "Error: block 1 has the columns i = 0 to 4"},
      {"last column past the grid", [] { Blocks[1].jLast = 9; }, "they must lie within i = 1 to 8 and j = 1 to 8"},
      {"too many blocks", [] { NoBlocks = 100; }, "Error: 100 grid blocks; the block table holds 0 to 99\n"},
      {"no uniform level", [] { Blocks[1].zLevelFlag = 0; }, "Error: block 1 has 0 uniform levels; it needs 1 to 10"},
      {"uniform levels down to level 0",
       [] {
         Blocks[1].zLevelFlag = 0;
         Blocks[1].uniformLevels = 11;
       },
       "Error: block 1 has 11 uniform levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaseDir dir("generator-bad-block");
    InDir in(dir);
    test::SmallModel m;
    m.gridI = m.gridJ = 8;
    m.gridK = 11;
    test::allocateSmallModel(m);
    FSets.GridAlgorithm = 0;
    placeThreeByTwo();
    c.spoil();
    EXPECT_EXIT(Unstructure(), ::testing::ExitedWithCode(-1 & 0xff), "");
    EXPECT_NE(dir.read("rezizo.mpi1").find(c.message), std::string::npos) << dir.read("rezizo.mpi1");
  }
}

// --- Depth-following column grids (F 64 = 3, 4, 33, 5, 35, 6, 36; 7, 37, 10, 12 where they share a rule) ---

class DepthColumns : public Generator {
 protected:
  // A fresh model with `levels` levels (G 1 third value) and explicit
  // thresholds.
  void useLevels(int levels) { test::allocateDepthModel(levels); }
  void SetUp() override { useLevels(11); }
};

TEST_F(DepthColumns, PointCountsFollowTheRelativeDepth) {
  // Lines i = 1..5 of depth 1, 1/2, 1/4, 1/10 and 1/100 of the greatest
  // depth. F 87 counts only for F 64 = 3; 6 gives a wet line 3 points.
  const struct {
    int algorithm;
    double exponent;
    int points[5];
  } cases[] = {
      {3, 0.6, {11, 7, 5, 4, 2}}, {4, 0.6, {11, 7, 5, 4, 2}}, {5, 0.9, {11, 7, 5, 4, 2}},
      {6, 0.9, {11, 7, 5, 4, 3}}, {3, 1.0, {11, 6, 4, 2, 2}}, {7, 1.0, {11, 6, 4, 2, 2}},
      {10, 1.0, {11, 6, 4, 2, 2}}, {12, 1.0, {11, 6, 4, 2, 2}},
  };
  const double depth[6] = {0, 2.0, 1.0, 0.5, 0.2, 0.02};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.algorithm);
    SetUp();
    FSets.GridAlgorithm = c.algorithm;
    placeBlock(1, 2, 5, 2, 3, [&](int i, int) { return 2.0 - depth[std::max(i, 1)]; }, 2.0);
    FSets.CellCountExponent = c.exponent;
    EXPECT_EQ(Unstructure(), 1);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(GridNoPoints[i][2], c.points[i - 1]) << "line " << i;
  }
}

TEST_F(DepthColumns, EveryValueFillsTheWaterOfASlopingBedWithConsistentCells) {
  // A planar bed falling along i and j under a level surface; the columns
  // hold 2 to 10 cells.
  const BedShape bed = [](int i, int j) { return 0.9 - 0.25 * i - 0.1 * j; };
  for (int algorithm : {3, 4, 33, 5, 35, 6, 36, 7, 37, 10, 12}) {
    SCOPED_TRACE(algorithm);
    SetUp();
    FSets.GridAlgorithm = algorithm;
    placeBlock(1, 2, 5, 2, 4, bed, 1.0);
    EXPECT_EQ(Unstructure(), 1);
    ASSERT_GT(NoCells, 0);
    const double water = wetColumnVolume(Blocks[1]);
    EXPECT_NEAR(totalVolume(), water, 1e-9 * water);
    expectConsistentTopology();
    EXPECT_EQ(Blocks[1].firstCell, 1);
    EXPECT_EQ(Blocks[1].lastCell, NoCells);
  }
}

TEST_F(DepthColumns, SecondValuesBuildTheSameGridAsTheFirst) {
  const BedShape bed = [](int i, int j) { return 0.9 - 0.25 * i - 0.1 * j; };
  for (auto [plain, other] : {std::pair{3, 33}, {5, 35}, {6, 36}, {7, 37}}) {
    SCOPED_TRACE(other);
    GridSnapshot first;
    for (int algorithm : {plain, other}) {
      SetUp();
      FSets.GridAlgorithm = algorithm;
      placeBlock(1, 2, 5, 2, 4, bed, 1.0);
      EXPECT_EQ(Unstructure(), 1);
      if (algorithm == plain) first = snapshot();
    }
    EXPECT_TRUE(snapshot() == first);
  }
}

TEST_F(DepthColumns, SurplusCellsLieFlatWhereEachRulePutsThem) {
  // Five levels; every line 1 deep (5 points) but line (2, 2), 0.25 deep
  // (3 points): column (3, 3) has 4 cells and that line as corner 1. Bottom
  // and top of each cell at corner 1, from the bottom cell up.
  const struct {
    int algorithm;
    double z[4][2];
  } cases[] = {
      {3, {{0.75, 0.875}, {0.875, 1}, {1, 1}, {1, 1}}},
      {4, {{0.75, 0.875}, {0.875, 0.875}, {0.875, 0.875}, {0.875, 1}}},
      {5, {{0.75, 0.75}, {0.75, 0.75}, {0.75, 0.875}, {0.875, 1}}},
      {6, {{0.75, 0.875}, {0.875, 0.875}, {0.875, 0.875}, {0.875, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.algorithm);
    useLevels(5);
    FSets.GridAlgorithm = c.algorithm;
    placeBlock(1, 2, 4, 2, 4, [](int i, int j) { return i == 2 && j == 2 ? 0.75 : 0.0; }, 1.0);
    EXPECT_EQ(Unstructure(), 1);
    ASSERT_EQ(GridNoPoints[2][2], 3);
    ASSERT_EQ(GridNoCells[3][3], 4);
    const int first = static_cast<int>(GridZ[3][3][0]);
    for (int n = 0; n < 4; ++n) {
      EXPECT_NEAR(Pz[cornerPoint(first + n, 1)], c.z[n][0], 1e-9) << "cell " << n + 1;
      EXPECT_NEAR(Pz[cornerPoint(first + n, 5)], c.z[n][1], 1e-9) << "cell " << n + 1;
    }
    // Counted from the bed, the column's cells take the slots 1..4.
    const int slot = c.algorithm == 3 || c.algorithm == 4 ? 1 : 2;
    EXPECT_EQ(GridCell[3][3][slot], first);
    expectConsistentTopology();
  }
}

TEST_F(DepthColumns, TallAndShortNeighboursArePairedByEachRule) {
  // Six levels; line i = 1 is 1 deep (6 points), the others 0.5 (4
  // points): column (2, 2) has 5 cells, column (3, 2) beside it 3. East
  // neighbours of the 5 cells from the bottom up, as places in column
  // (3, 2) (0 none).
  const struct {
    int algorithm;
    int east[5];
  } cases[] = {
      {3, {1, 2, 3, 0, 0}},
      {4, {1, 2, 0, 0, 3}},
      {5, {0, 0, 1, 2, 3}},
      {6, {1, 0, 0, 2, 3}},
      {7, {1, 0, 0, 2, 3}},
      {10, {1, 0, 0, 2, 3}},
      {12, {1, 0, 0, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.algorithm);
    useLevels(6);
    FSets.GridAlgorithm = c.algorithm;
    placeBlock(1, 2, 4, 2, 3, [](int i, int) { return i == 1 ? 0.0 : 0.5; }, 1.0);
    EXPECT_EQ(Unstructure(), 1);
    ASSERT_EQ(GridNoCells[2][2], 5);
    ASSERT_EQ(GridNoCells[3][2], 3);
    const int tall = static_cast<int>(GridZ[2][2][0]), other = static_cast<int>(GridZ[3][2][0]);
    for (int n = 0; n < 5; ++n) {
      const int expected = c.east[n] == 0 ? 0 : other + c.east[n] - 1;
      EXPECT_EQ(Ccelle[tall + n], expected) << "cell " << n + 1;
    }
    expectConsistentTopology();
  }
}

TEST_F(DepthColumns, OneCellColumnFacesTheBottomCellOfItsNeighbourOnly) {
  // F 64 = 4: line i = 1 dry, lines 2.. partly so that column (2, 2) has a
  // single cell and column (3, 2) three; the top cell of the taller column
  // does not claim the single cell that the bottom cell already faces.
  useLevels(6);
  FSets.GridAlgorithm = 4;
  OneCellDepth = 0.3;
  placeBlock(1, 2, 4, 2, 3, [](int i, int) { return i == 1 ? 1.0 : i == 2 ? 0.8 : 0.5; }, 1.0);
  EXPECT_EQ(Unstructure(), 1);
  ASSERT_EQ(GridNoCells[2][2], 1);
  ASSERT_GE(GridNoCells[3][2], 3);
  const int single = static_cast<int>(GridZ[2][2][0]), other = static_cast<int>(GridZ[3][2][0]);
  EXPECT_EQ(Ccelle[single], other);
  EXPECT_EQ(Ccellw[other + GridNoCells[3][2] - 1], 0);
  expectConsistentTopology();
}

TEST_F(DepthColumns, BlocksWithoutZLevelsGetNoCellsUnderTheSurfaceCountedRules) {
  for (int algorithm : {5, 35, 6, 36}) {
    SCOPED_TRACE(algorithm);
    SetUp();
    std::remove("rezizo.mpi1");
    FSets.GridAlgorithm = algorithm;
    placeThreeByTwo();
    Blocks[1].zLevelFlag = 0;
    Blocks[1].uniformLevels = 3;
    EXPECT_EQ(Unstructure(), 1);
    EXPECT_EQ(NoCells, 0);
    EXPECT_EQ(Blocks[1].firstCell, Blocks[1].lastCell + 1);
    EXPECT_NE(log().find("Block 1 has zLevelFlag 0"), std::string::npos);
  }
  // The bed-counted rule builds such a block.
  SetUp();
  FSets.GridAlgorithm = 3;
  placeThreeByTwo();
  Blocks[1].zLevelFlag = 0;
  EXPECT_EQ(Unstructure(), 1);
  EXPECT_GT(NoCells, 0);
}

TEST_F(DepthColumns, CountsStayInTheLevelsOnASkippedDeepBlockAndOnADryGrid) {
  for (int algorithm : {3, 4, 33, 5, 35, 6, 36, 7, 37, 10, 12}) {
    SCOPED_TRACE(algorithm);
    // Block 2 is skipped by the search for the greatest depth and is three
    // times as deep: its lines get NoGridK points at most.
    SetUp();
    FSets.GridAlgorithm = algorithm;
    placeThreeByTwo();
    placeBlock(2, 6, 7, 5, 6, flatUnstructuredBed, 3.0);
    Blocks[2].skipFlag = 1;
    EXPECT_EQ(Unstructure(), 1);
    EXPECT_DOUBLE_EQ(GenerationMaxDepth, 1.0);
    EXPECT_EQ(GridNoPoints[6][5], GSets.NoGridK);
    EXPECT_EQ(GridNoCells[7][6], GSets.NoGridK - 1);
    expectConsistentTopology();

    // No water anywhere and no thresholds: the ratio to a greatest depth of
    // 0 has no value, and every line is dry.
    SetUp();
    FSets.GridAlgorithm = algorithm;
    DryDepth = OneCellDepth = FSets.MinWaterDepth = 0;
    placeThreeByTwo(flatUnstructuredBed, 0.0);
    EXPECT_EQ(Unstructure(), 1);
    EXPECT_EQ(NoCells, 0);
    EXPECT_EQ(GridNoPoints[2][2], 1);
  }
}

TEST_F(DepthColumns, SmoothingRaisesTheDeeperLineOfAnEdgeBetweenTallColumns) {
  // F 231: a shallow line between deep ones on the shared edge of two
  // columns is raised to the smaller column's cell count.
  for (int smooth : {0, 1}) {
    SCOPED_TRACE(smooth);
    SetUp();
    FSets.GridAlgorithm = 3;
    FSets.CellCountSmoothFlag = smooth;
    // Lines (3, 1) and (3, 2) shallow, the rest 1 deep.
    placeBlock(1, 2, 4, 2, 3, [](int i, int j) { return i == 3 && j <= 2 ? 0.9 : 0.0; }, 1.0);
    EXPECT_EQ(Unstructure(), 1);
    // Column (3, 2) treats its east edge: equal depths, so line (3, 1)
    // is the one raised, to the 10 cells of the columns beside it.
    EXPECT_EQ(GridNoPoints[3][1], smooth ? 10 : 4);
    EXPECT_EQ(GridNoPoints[3][2], 4);
    expectConsistentTopology();
  }
}

// --- A grid read with its cells, built again ----------------------------------

// The counts of the lines of block 1 (i 1..6, j 1..4).
std::vector<int> lineCounts() {
  std::vector<int> counts;
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 4; ++j) counts.push_back(GridNoPoints[i][j]);
  return counts;
}

// A bank of 0.4 m beside 1 m of water. Built again from levels as a restart
// file gives them back, where the 1 m lines stand 1.0003 m deep but one of
// them an ulp deeper than the others (the rest round-off of its bed and
// water levels), the counts taken from the grid's points keep its cells;
// counted afresh the lines an ulp short of the greatest depth fall below the
// rule's top step and their columns lose a cell.
TEST_F(Generator, GridTakenFromItsPointsKeepsItsCellsWhenBuiltAgain) {
  for (const int algorithm : {3, 4, 9, 10, 14, 37}) {
    SCOPED_TRACE(algorithm);
    SmallModel m;
    m.gridI = m.gridJ = 8;
    m.gridK = 11;
    m.gridAlgorithm = algorithm;
    allocateSmallModel(m);
    FSets.GridAlgorithm = algorithm;
    placeBlock(1, 2, 6, 2, 4, [](int i, int) { return i <= 2 ? -0.4 : -1.0; }, 0.0);
    ASSERT_EQ(Unstructure(), 1);
    const int cells = NoCells;
    const std::vector<int> counts = lineCounts();
    for (int i = 0; i <= GSets.NoGridI + 1; ++i)
      for (int j = 0; j <= GSets.NoGridJ + 1; ++j) GridNoPoints[i][j] = 0;
    takeLineCountsOfGrid();
    EXPECT_EQ(lineCounts(), counts);

    for (int i = 3; i <= 6; ++i)
      for (int j = 1; j <= 4; ++j) {
        const bool deeper = i == 4 && j == 2;
        GridZ[i][j][1] = deeper ? 0.833033 : -0.0003;
        GridZ[i][j][GSets.NoGridK] = deeper ? 1.833333 : 1.0;
      }
    ASSERT_GT(GridZ[4][2][GSets.NoGridK] - GridZ[4][2][1], GridZ[5][2][GSets.NoGridK] - GridZ[5][2][1]);
    KeepsLineCounts = true;
    const int kept = Unstructure();
    KeepsLineCounts = false;
    ASSERT_EQ(kept, 1);
    EXPECT_EQ(NoCells, cells);
    expectConsistentTopology(algorithm == 14);
    ASSERT_EQ(Unstructure(), 1);
    EXPECT_LT(NoCells, cells);
  }
}

}  // namespace
}  // namespace quelm::test
