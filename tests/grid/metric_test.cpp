#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "control/after_reading.h"
#include "grid/grid.h"
#include "io/geodata.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/run_case.h"
#include "support/control_stream.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::CaseDir;
using test::InDir;

struct Corner {
  double x, y, z;
};
using Corners = std::array<Corner, 8>;  // cell corners 1..8

// Corners of a box with its corner 1 at (x0, y0, z0).
Corners boxCorners(double x0, double y0, double z0, double dx, double dy, double dz) {
  Corners p;
  const double px[4] = {x0, x0 + dx, x0 + dx, x0};
  const double py[4] = {y0, y0, y0 + dy, y0 + dy};
  for (int n = 0; n < 4; ++n) {
    p[n] = {px[n], py[n], z0};
    p[n + 4] = {px[n], py[n], z0 + dz};
  }
  return p;
}

// A grid of the one cell with these corners.
void buildOneCell(const Corners& p) {
  NewCell = NewCellRecord{};
  for (int n = 1; n <= 8; ++n) {
    NewCell.cornerX[n] = p[n - 1].x;
    NewCell.cornerY[n] = p[n - 1].y;
    NewCell.cornerZ[n] = p[n - 1].z;
  }
  NoCells = 1;
  makeCell(1);
}

std::vector<std::string> metricLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Each test works in a directory of its own name, so that a death test's
// child process finds the same one.
class Metric : public ::testing::Test {
 protected:
  void SetUp() override { test::allocateSmallModel(); }
  static std::string testName() {
    return std::string("metric-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  std::string log() const { return dir_.read("rezizo.mpi1"); }

  CaseDir dir_{testName()};
  InDir in_{dir_};
};

TEST_F(Metric, UnitCube) {
  buildOneCell(boxCorners(0, 0, 0, 1, 1, 1));
  metric();
  EXPECT_DOUBLE_EQ(Cvol[1], 1);
  for (const Vec1<double>* a : {&Cidist, &Cjdist, &Ckdist, &Cxcenter, &Cycenter, &Czcenter})
    EXPECT_DOUBLE_EQ((*a)[1], 0.5);
  for (const Vec1<double>* a : {&Careax, &Careay, &Careaz}) EXPECT_DOUBLE_EQ((*a)[1], 1);

  // Every surface has area 1 and its normal along its axis, pointing from
  // the w, s or b side to the e, n or t side.
  struct Side {
    const Vec1<int>* surface;
    int type;
    double nx, ny, nz;
  };
  const Side sides[6] = {{&Csurfs, 1, 0, 1, 0}, {&Csurfe, 2, 1, 0, 0}, {&Csurfn, 3, 0, 1, 0},
                         {&Csurfw, 4, 1, 0, 0}, {&Csurfb, 5, 0, 0, 1}, {&Csurft, 6, 0, 0, 1}};
  for (const Side& s : sides) {
    const int f = (*s.surface)[1];
    SCOPED_TRACE("side code " + std::to_string(s.type));
    EXPECT_DOUBLE_EQ(Fareas[f], 1);
    EXPECT_DOUBLE_EQ(FvecX[f], s.nx);
    EXPECT_DOUBLE_EQ(FvecY[f], s.ny);
    EXPECT_DOUBLE_EQ(FvecZ[f], s.nz);
    EXPECT_DOUBLE_EQ(Fareax[f] * Fareax[f] + Fareay[f] * Fareay[f] + Fareaz[f] * Fareaz[f], 1);
    EXPECT_EQ(Fcell1[f] == 1 ? Ftype1[f] : Ftype2[f], s.type);
    EXPECT_DOUBLE_EQ(Fcell1[f] == 1 ? Fdist1[f] : Fdist2[f], 0.5);
  }
}

// Hexahedra against hand-computed values: a plan parallelogram of base 2
// and height 1; a 2 x 3 x 0.5 box; a unit column with the planar top
// z = 1 + x + y (volume = mean height 2 times the area 1).
TEST_F(Metric, ShearedStretchedAndSlopingCells) {
  struct Case {
    const char* name;
    Corners corners;
    double vol, x, y, z, idist, jdist, kdist, areax, areay, areaz;
  };
  Corners sheared = boxCorners(0, 0, 0, 2, 1, 1);
  for (int n : {2, 3, 6, 7}) sheared[n].x += 1;  // corners 3, 4, 7, 8 move one east
  Corners sloping = boxCorners(0, 0, 0, 1, 1, 1);
  for (int n = 4; n < 8; ++n) sloping[n].z = 1 + sloping[n].x + sloping[n].y;
  const Case cases[] = {
      {"sheared", sheared, 2, 1.5, 0.5, 0.5, 1, std::sqrt(0.5), 0.5, std::sqrt(2.0), 2, 2},
      {"stretched", boxCorners(0, 0, 0, 2, 3, 0.5), 3, 1, 1.5, 0.25, 1, 1.5, 0.25, 1.5, 1, 6},
      {"sloping top", sloping, 2, 0.5, 0.5, 1, std::sqrt(5.0) / 4, std::sqrt(5.0) / 4, 1, 2, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::allocateSmallModel();
    buildOneCell(c.corners);
    metric();
    EXPECT_NEAR(Cvol[1], c.vol, 1e-12);
    EXPECT_NEAR(Cxcenter[1], c.x, 1e-12);
    EXPECT_NEAR(Cycenter[1], c.y, 1e-12);
    EXPECT_NEAR(Czcenter[1], c.z, 1e-12);
    EXPECT_NEAR(Cidist[1], c.idist, 1e-12);
    EXPECT_NEAR(Cjdist[1], c.jdist, 1e-12);
    EXPECT_NEAR(Ckdist[1], c.kdist, 1e-12);
    EXPECT_NEAR(Careax[1], c.areax, 1e-12);
    EXPECT_NEAR(Careay[1], c.areay, 1e-12);
    EXPECT_NEAR(Careaz[1], c.areaz, 1e-12);
  }
}

// The three cell checks stop the process with exit code -1 and their lines.
TEST_F(Metric, DegenerateCellsStopTheRun) {
  struct Case {
    const char* name;
    Corners corners;
    std::string text;
  };
  Corners leaning = boxCorners(0, 0, 0, 1, 1, 1);
  for (int n = 4; n < 8; ++n) leaning[n].x += 2e-7;
  const Case cases[] = {
      {"mirrored", boxCorners(0, 0, 0, -1, 1, 1),
       "In metric, Error for cell 1, zero volume: -1.000000\n Bed cell 0\n"
       "Cell indexes: i=0, j=0\n"
       "Iter = 0\n"
       "idist,jdist,kdist = 0.500000 0.500000 0.500000\n"
       "Careax = 1.000000, Careay = 1.000000, Careaz = -1.000000\n"
       "Coordinates: x: 0.000000 -1.000000 -1.000000 0.000000\n"
       "Coordinates: x: 0.000000 -1.000000 -1.000000 0.000000\n"
       "Coordinates: y: 0.000000 0.000000 1.000000 1.000000\n"
       "Coordinates: y: 0.000000 0.000000 1.000000 1.000000\n"
       "Coordinates: z: 0.000000 0.000000 0.000000 0.000000\n"
       "Coordinates: z: 1.000000 1.000000 1.000000 1.000000\n"},
      {"flat", boxCorners(0, 0, 0, 1, 1, 0), "In metric, Error for cell 1, zero volume: 0.000000\n "},
      {"leaning", leaning,
       "In metric, Error for cell 1, skewed in horizontal direction\nIter = 0\nCdxdk,Cdydk = 0.000000 0.000000\n"},
      {"upside-down", boxCorners(0, 0, 1, 1, 1, -1),
       "In metric, Error for cell 1, negative vertical direction\nIter = 0\nCdzdk = -1.000000e+00\n"
       "Ccellb = 0\nCkdist[Ccellt[ll]] = 0.000000e+00\n"
       "Point 1: 0.000000 0.000000 1.000000e+00\nPoint 5: 0.000000 0.000000 0.000000e+00\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A directory per case: the child of each death test makes its case's
    // directory anew, and the next case must not work in a removed one.
    CaseDir dir(testName() + "-" + c.name);
    InDir in(dir);
    test::allocateSmallModel();
    buildOneCell(c.corners);
    EXPECT_EXIT(metric(), ::testing::ExitedWithCode(-1 & 0xff), "");
    // No fatal assertion here: the child of a later case runs this loop
    // again up to its own death test.
    const std::string text = dir.read("rezizo.mpi1");
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
  }
}

TEST_F(Metric, SkewReportNamesTheCornersAndNeighbours) {
  ASSERT_TRUE(test::buildBox(BoxBlock{.nI = 1, .nJ = 1, .nK = 2}));
  // The upper cell leans 1e-6 m east.
  for (int n : {Cpoint5[2], Cpoint6[2], Cpoint7[2], Cpoint8[2]}) Px[n] += 1e-6;
  EXPECT_EXIT(metric(), ::testing::ExitedWithCode(-1 & 0xff), "");
  const std::string text = log();
  const auto at = text.find("In metric, Error for cell 2, skewed in horizontal direction\n");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_NE(text.find("Point 1: 0.000000 0.000000\nPoint 5: 0.000001 0.000000\nPoint 2: 1.000000 0.000000\n", at),
            std::string::npos);
  EXPECT_NE(text.find("Indexes for pointers to cells: \nPoint 1: " + std::to_string(Cpoint1[2]) + "\n", at),
            std::string::npos);
  EXPECT_NE(text.find("Grid indexes: (0,0)\nNeighbour cells: \n"
                      "North: 0, South: 0, East: 0, West: 0, Top: 0, Bottom: 1\n",
                      at),
            std::string::npos);
}

TEST_F(Metric, SmallLeanWithinTolerancePasses) {
  Corners p = boxCorners(0, 0, 0, 1, 1, 1);
  for (int n = 4; n < 8; ++n) p[n].x += 5e-8;
  buildOneCell(p);
  metric();
  EXPECT_NEAR(Cvol[1], 1, 1e-12);
}

// Geo-referenced coordinates: 10 m columns whose upper corners carry the
// round-off of coordinates stored to the micrometre still pass; a real lean
// of 2 micrometres per level does not.
TEST_F(Metric, RealWorldCoordinates) {
  const BoxBlock grid{.nI = 3, .nJ = 2, .nK = 2, .x0 = 500000, .y0 = 6600000, .dx = 10, .dy = 10, .dz = 1};
  auto shiftUpperPoints = [](double perLevel) {
    for (int n = 1; n <= NoPoints; ++n) {
      Px[n] += Pz[n] * perLevel;
      Py[n] -= Pz[n] * perLevel;
    }
  };
  ASSERT_TRUE(test::buildBox(grid));
  shiftUpperPoints(4e-7);
  metric();
  for (int c = 1; c <= NoCells; ++c) EXPECT_NEAR(Cvol[c], 100, 1e-6) << "cell " << c;
  EXPECT_NEAR(Cxcenter[1], 500005, 1e-6);
  EXPECT_NEAR(Cycenter[1], 6600005, 1e-6);
  EXPECT_NEAR(Careaz[1], 100, 1e-6);

  test::allocateSmallModel();
  ASSERT_TRUE(test::buildBox(grid));
  shiftUpperPoints(2e-6);
  EXPECT_EXIT(metric(), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_NE(log().find("In metric, Error for cell 1, skewed in horizontal direction\n"), std::string::npos);
}

TEST_F(Metric, SideCodesFarCellsAndDistances) {
  ASSERT_TRUE(test::buildBox(BoxBlock{.nI = 3, .nJ = 1, .nK = 1, .dx = 2}));
  metric();
  // The surface between cells 1 and 2, seen from each.
  const int f = Csurfw[2];
  EXPECT_EQ(Csurfe[1], f);
  EXPECT_EQ(Ftype1[f], 2);
  EXPECT_EQ(Ftype2[f], 4);
  EXPECT_EQ(Fcell1far[f], 0);
  EXPECT_EQ(Fcell2far[f], 3);
  EXPECT_DOUBLE_EQ(Fdist1[f], 1);
  EXPECT_DOUBLE_EQ(Fdist2[f], 1);
  EXPECT_EQ(Fflagflow[f], 1);
  EXPECT_EQ(Fsign[f], 1);
  // The top surface of cell 3: seen only from below.
  const int t = Csurft[3];
  EXPECT_EQ(Ftype1[t], 6);
  EXPECT_EQ(Ftype2[t], 0);
  EXPECT_EQ(Fsign[t], -1);
}

// Flow flags of the boundary faces by F 70, and of a side face smaller than
// F 193. Cells 1 (bottom) and 2 (top) of one column beside another column.
TEST_F(Metric, FlowFlagsOfBoundaryFaces) {
  struct Case {
    int option;
    double minArea;
    int side, bed, top;
  };
  const Case cases[] = {
      {0, 1e-8, -1, -1, 0},  {1, 1e-8, 0, -1, 0}, {2, 1e-8, 0, -1, 0}, {3, 1e-8, -1, -1, 0},
      {4, 1e-8, -1, -1, -1}, {5, 1e-8, 0, 0, -1}, {0, 2, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("F 70 " + std::to_string(c.option) + ", F 193 " + std::to_string(c.minArea));
    test::allocateSmallModel();
    ASSERT_TRUE(test::buildBox(BoxBlock{.nI = 2, .nJ = 1, .nK = 2}));
    FSets.WallSublayerOption = c.option;
    FSets.MinSurfaceArea = c.minArea;
    metric();
    for (int f : {Csurfw[1], Csurfs[1], Csurfn[2], Csurfe[3]}) EXPECT_EQ(Fflagflow[f], c.side) << "surface " << f;
    EXPECT_EQ(Fflagflow[Csurfb[1]], c.bed);
    EXPECT_EQ(Fflagflow[Csurft[2]], c.top);
    // Inner faces flow whatever the options.
    EXPECT_EQ(Fflagflow[Csurft[1]], 1);
    EXPECT_EQ(Fflagflow[Csurfe[1]], 1);
    // The wall-cell flags follow: bed cell 1 has side and bed faces, the
    // cell above it side and top faces.
    EXPECT_EQ(Cwallcell[1], c.side == -1 || c.bed == -1 ? 1 : 0);
    EXPECT_EQ(Cwallcell[2], c.side == -1 || c.top == -1 ? 1 : 0);
  }
}

// In MPI block mode the west faces of the first i line and the east faces
// of the last i line of block 1 face the neighbouring processes.
TEST_F(Metric, ProcessInterfaceFacesAreNoWalls) {
  ASSERT_TRUE(test::buildBox(BoxBlock{.nI = 3, .nJ = 2, .nK = 2}));
  MpiBlock = 1;
  metric();
  for (int j = 2; j <= 3; ++j) {
    for (int k = 1; k <= 2; ++k) {
      EXPECT_EQ(Fflagflow[Csurfw[GridCell[2][j][k]]], 0);
      EXPECT_EQ(Fflagflow[Csurfe[GridCell[4][j][k]]], 0);
    }
  }
  EXPECT_EQ(Fflagflow[Csurfs[GridCell[3][2][1]]], -1);
  EXPECT_EQ(Fflagflow[Csurfb[GridCell[2][2][1]]], -1);
}

// Faces of a discharge group and of a nested-block boundary are no walls,
// except bottom sides of a block whose bed is set from geodata; inflow faces
// get the level of their cell when an inflow file was read.
TEST_F(Metric, GroupAndNestedBoundaryFaces) {
  ASSERT_TRUE(test::buildBox(BoxBlock{.nI = 1, .nJ = 1, .nK = 3}));
  ASSERT_TRUE(test::buildBox(BoxBlock{.block = 2, .iFirst = 5, .nI = 1, .nJ = 1, .nK = 1, .x0 = 3}));
  DischargeGroup& inflow = DischargeGroups[1];
  inflow.surfaceCount = 2;
  inflow.surfaceList[0] = Csurfw[1];
  inflow.surfaceList[1] = Csurfw[3];
  DischargeGroup& outflow = DischargeGroups[2];
  outflow.groupKind = 2;
  outflow.surfaceCount = 1;
  outflow.surfaceList[0] = Csurfe[2];
  InflowMaxI = 1;
  Blocks[1].zLevelFlag = 1;
  NoNestBoundSurf = 3;
  const int records[3][2] = {{Csurfn[1], 1}, {Csurfb[1], 1}, {Csurfb[4], 2}};
  for (int r = 1; r <= 3; ++r) {
    NestBoundSurf[r] = records[r - 1][0];
    NestBoundBlock[r] = records[r - 1][1];
  }
  metric();
  EXPECT_EQ(Fflagflow[Csurfw[1]], 0);
  EXPECT_EQ(Fflagflow[Csurfw[3]], 0);
  EXPECT_EQ(Fflagflow[Csurfe[2]], 0);
  EXPECT_EQ(inflow.surfaceLevel[0], 1);
  EXPECT_EQ(inflow.surfaceLevel[1], 3);
  EXPECT_EQ(outflow.surfaceLevel[0], 0);
  EXPECT_EQ(Fflagflow[Csurfn[1]], 0);
  EXPECT_EQ(Fflagflow[Csurfb[1]], -1);
  EXPECT_EQ(Fflagflow[Csurfb[4]], 0);
  // Faces of no list keep their wall.
  EXPECT_EQ(Fflagflow[Csurfs[1]], -1);
}

// Two joined blocks of different widths: each of the two coinciding
// surfaces takes the other's view of its cell.
TEST_F(Metric, JoinedSurfacesLendEachOtherTheirSide) {
  ASSERT_TRUE(test::buildBox(BoxBlock{.block = 1, .nI = 1, .nJ = 1, .nK = 1}));
  ASSERT_TRUE(test::buildBox(BoxBlock{.block = 2, .iFirst = 5, .nI = 2, .nJ = 1, .nK = 1, .x0 = 1, .dx = 2}));
  FirstCell = 1;
  LastCell = NoCells;
  ASSERT_EQ(joinBlockCells(Cpoint2[1], Cpoint3[1], 1, SideE), 1);
  metric();
  for (int f : {Csurfe[1], Csurfw[2]}) {
    SCOPED_TRACE("surface " + std::to_string(f));
    EXPECT_EQ(Ftype1[f], 2);
    EXPECT_EQ(Ftype2[f], 4);
    EXPECT_EQ(Fcell1far[f], 0);
    EXPECT_EQ(Fcell2far[f], 3);
    EXPECT_DOUBLE_EQ(Fdist1[f], 0.5);
    EXPECT_DOUBLE_EQ(Fdist2[f], 1);
    EXPECT_EQ(Fflagflow[f], 1);
  }
}

// F 159 fifth integer 5: side faces below F 193 cut the neighbour links.
TEST_F(Metric, SmallSurfacesAreClosed) {
  ASSERT_TRUE(test::buildBox(BoxBlock{.nI = 2, .nJ = 1, .nK = 2}));
  FSets.CornerLevelRule = 5;
  FSets.MinSurfaceArea = 1.5;
  metric();
  EXPECT_EQ(Ccelle[1], 0);
  EXPECT_EQ(Ccellw[3], 0);
  EXPECT_EQ(Ccellt[1], 2);  // horizontal faces keep their links
  EXPECT_EQ(Ccellb[2], 1);
}

TEST_F(Metric, TriangularCellVariants) {
  struct Case {
    int option;
    double sideArea, vol;
  };
  for (const Case& c : {Case{2, 2, 1}, Case{4, 0.5, 1}, Case{3, 1, 2}}) {
    SCOPED_TRACE("F 235 " + std::to_string(c.option));
    test::allocateSmallModel();
    ASSERT_TRUE(test::buildBox(BoxBlock{.nI = 2, .nJ = 1, .nK = 1}));
    FSets.TriangleVariant = c.option;
    Ctrekant[1] = 1;
    metric();
    EXPECT_DOUBLE_EQ(Fareas[Csurfe[1]], c.sideArea);  // toward the neighbour
    EXPECT_DOUBLE_EQ(Fareas[Csurfw[1]], 1);           // no neighbour there
    EXPECT_DOUBLE_EQ(Cvol[1], c.vol);
    EXPECT_DOUBLE_EQ(Cvol[2], 1);
  }
}

// A cell two levels high beside a column of two cells (F 137): the west
// faces of both small cells get the tall cell as their first side.
TEST_F(Metric, SeveralNeighboursOnOneSide) {
  ASSERT_TRUE(test::buildBox(BoxBlock{.block = 1, .nI = 1, .nJ = 1, .nK = 1, .dz = 2}));
  ASSERT_TRUE(test::buildBox(BoxBlock{.block = 2, .iFirst = 5, .nI = 1, .nJ = 1, .nK = 2, .x0 = 1}));
  MultiNeighbourFlag = 1;
  const long cells = FSets.MaxCeller + 2L;
  for (Vec1<int>* a : {&CcelleNo, &CcellwNo, &CcellsNo, &CcellnNo}) ASSERT_TRUE(a->allocate(cells));
  for (Table2<int>* t : {&CcelleList, &CcellwList, &CcellsList, &CcellnList}) ASSERT_TRUE(t->allocate(cells, GSets.NoGridK));
  Ccelle[1] = 2;
  CcelleNo[1] = 2;
  CcelleList[1][0] = 2;
  metric();
  for (int n : {2, 3}) {
    const int w = Csurfw[n];
    EXPECT_EQ(Fcell1[w], 1);
    EXPECT_EQ(Ftype1[w], 2);
    EXPECT_DOUBLE_EQ(Fdist1[w], 0.5);
    EXPECT_EQ(Fflagflow[w], 1);
  }
  EXPECT_DOUBLE_EQ(Fdist2[Csurfw[2]], 0.5);
}

// "cellvol": the bed levels of two columns (0 and 1 m, grid from 0 to
// 2.5 m, bins of 0.025 m), then the levels of the geodata points.
TEST_F(Metric, CellvolHistogram) {
  ASSERT_TRUE(test::buildBox(BoxBlock{.block = 1, .nI = 1, .nJ = 1, .nK = 2}));
  ASSERT_TRUE(test::buildBox(BoxBlock{.block = 2, .iFirst = 5, .nI = 1, .nJ = 1, .nK = 2, .x0 = 5, .z0 = 1}));
  FSets.DiagnosticOption = 12;
  metric();
  std::vector<std::string> bins = metricLines(dir_.read("cellvol"));
  ASSERT_EQ(bins.size(), 101u);
  EXPECT_EQ(bins[0], "0.000000 1.000000");
  EXPECT_EQ(bins[1], "0.025000 0.000000");
  EXPECT_EQ(bins[40], "1.000000 1.000000");
  EXPECT_EQ(bins[100], "2.500000 0.000000");

  // A point above the grid's levels is left out; a line without a record
  // letter is skipped, and Z ends the points.
  dir_.write("geodata", "E 10 10 0.5\nE 1 1 9.0\nE 2 2 2.5\nend\nE 3 3 1.0\nZ\nE 4 4 1.0\n");
  metric();
  bins = metricLines(dir_.read("cellvol"));
  ASSERT_EQ(bins.size(), 203u);
  EXPECT_EQ(bins[40], "1.000000 1.000000");
  EXPECT_EQ(bins[101], "No. points used in geodata file: 3");
  EXPECT_EQ(bins[102 + 20], "0.500000 1.000000");
  EXPECT_EQ(bins[102 + 40], "1.000000 1.000000");
  EXPECT_EQ(bins[102 + 100], "2.500000 1.000000");
}

// Every reader of geodata takes the same points: letter V, the level table
// taken when no W 1 is given, and the cellvol histogram. A box record at
// the head of the file (its numbers written with capital E or not) or
// between the points is read past, and so is a line of text.
TEST_F(Metric, EveryGeodataReaderReadsPastTheBoxRecord) {
  ASSERT_TRUE(test::buildBox(BoxBlock{.nI = 1, .nJ = 1, .nK = 2}));
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"box_first", "S 0 0 5 3\nE 0 0 0.5\nE 5 1 0.25\nE 3 3 1.5\nE 1 1 0.75\nZ\n"},
      {"box_in_exponent_form", "S 0E0 0E0 5E0 3E0\nE 0 0 0.5\nE 5 1 0.25\nE 3 3 1.5\nE 1 1 0.75\n"},
      {"box_between_points", "E 0 0 0.5\nE 5 1 0.25\nS 0 0 5 3\nE 3 3 1.5\nE 1 1 0.75\n"},
      {"text_line_first", "survey of the reach\nE 0 0 0.5\nE 5 1 0.25\nE 3 3 1.5\nE 1 1 0.75\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.write("geodata", c.text);
    NoGeoPoints = 0;
    readGeodata();
    EXPECT_EQ(NoGeoPoints, 4);
    scanControlText("no values given\n");
    takeLevelsFromBedPoints();
    EXPECT_DOUBLE_EQ(WSets.InitWaterLevel, 2.5);
    EXPECT_DOUBLE_EQ(GSets.VerticalDistribution[1], 0.25);
    FSets.DiagnosticOption = 12;
    metric();
    const std::vector<std::string> bins = metricLines(dir_.read("cellvol"));
    ASSERT_EQ(bins.size(), 203u);
    EXPECT_EQ(bins[101], "No. points used in geodata file: 4");
  }
  NoGeoPoints = 0;
  scanControlText("no values given\n");
}

TEST_F(Metric, CellvolThatCannotBeWrittenStopsTheRun) {
  ASSERT_TRUE(test::buildBox(BoxBlock{}));
  FSets.DiagnosticOption = 12;
  std::filesystem::create_directory(dir_.path() / "cellvol");
  EXPECT_EXIT(metric(), ::testing::ExitedWithCode(-3 & 0xff), "");
  EXPECT_NE(log().find("Error, cannot open file 'cellvol' (Is a directory)\n"), std::string::npos);
}

// --- Interface lists -----------------------------------------------------------

TEST_F(Metric, InterfaceListsFollowTheFirstAndLastLineOfBlock1) {
  ASSERT_TRUE(test::buildBox(BoxBlock{.nI = 3, .nJ = 2, .nK = 2}));
  // Column (4, 2) is dry.
  GridZ[4][2][0] = 0;
  FSets.DebugLetter = 'D';
  metric();
  ASSERT_EQ(NoUpstreamCells, 4);
  EXPECT_EQ(std::vector<int>(UpstreamCells, UpstreamCells + 4), (std::vector<int>{1, 2, 3, 4}));
  ASSERT_EQ(NoDownstreamCells, 2);
  EXPECT_EQ(std::vector<int>(DownstreamCells, DownstreamCells + 2), (std::vector<int>{11, 12}));
  // One process: nothing received, nothing reported.
  const std::string text = log();
  EXPECT_NE(text.find("In metric: MPI cell numbers: upstream: 0 4, downstream 0 2\n"), std::string::npos);
  EXPECT_EQ(text.find("Error in metric"), std::string::npos);
}

// 5100 cells on each interface line: more than the lists hold.
class LongInterfaceLine : public Metric {
 protected:
  void SetUp() override {
    test::allocateSmallModel(
        {.gridI = 4, .gridJ = 102, .gridK = 52, .maxCells = 5200, .maxSurfaces = 22000, .maxPoints = 12000});
    ASSERT_TRUE(test::buildBox(BoxBlock{.nI = 1, .nJ = 100, .nK = 51}));
  }
};

TEST_F(LongInterfaceLine, WithoutNeighboursKeepsWhatFits) {
  metric();
  EXPECT_EQ(NoUpstreamCells, MaxInterfaceCells);
  EXPECT_EQ(NoDownstreamCells, MaxInterfaceCells);
  EXPECT_EQ(UpstreamCells[MaxInterfaceCells - 1], MaxInterfaceCells);
}

TEST_F(LongInterfaceLine, WithANeighbourStopsTheRun) {
  NoProcesses = 2;
  EXPECT_EXIT(metric(), ::testing::ExitedWithCode(-1 & 0xff), "");
  NoProcesses = 1;
  EXPECT_NE(log().find("Error in metric: 5100 cells on the downstream interface line of block 1, at most 5000 are "
                       "allowed\n"),
            std::string::npos);
}

}  // namespace
}  // namespace quelm::test
