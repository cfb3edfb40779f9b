// Letters K (bed roughness from the surveyed points) and A (koosurf parts
// per process).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "control/control.h"
#include "export/export.h"
#include "grid/grid.h"
#include "io/geodata.h"
#include "io/io.h"
#include "io/result_box.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/cell_arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "sediment/sediment.h"
#include "support/box_grid.h"
#include "viewer_box.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

bool surveyContains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// ---- Bed cells and their roughness ------------------------------------------

// Columns of 1 m x 1 m from x = 0, y = 0, flat bed at z = 0: block 1 of 3 x 1
// columns (i = 2..4, j = 2).
class SurveyRoughness : public test::InCaseDir {
 protected:
  void SetUp() override {
    test::buildViewerBox(3, 1, 2);
    GridRoughness.allocate(GSets.NoGridI + 2L, GSets.NoGridJ + 2L);
    NoGeoPoints = 0;
  }
  void TearDown() override {
    NoGeoPoints = 0;
    MpiBlock = 0;
  }
  static int bottomCell(int i) { return static_cast<int>(GridZ[i][2][0]); }
};

// Strictly inside the outline of a bed cell, or not: a point on an edge
// belongs to neither cell; an outline whose corners run clockwise (a
// mirrored block) holds no point.
TEST_F(SurveyRoughness, PointInsideTheBedCellOutline) {
  dir_.write("geodata", "E 0.5 0.5 0\nE 1.0 0.5 0\nE 1.5 0.999 0\nE 0 0 0\nE 3.5 0.5 0\n");
  readGeodata();
  ASSERT_EQ(NoGeoPoints, 5);
  const struct {
    int point, i, inside;
  } cases[] = {{0, 2, 1}, {1, 2, 0}, {1, 3, 0}, {2, 3, 1}, {3, 2, 0}, {4, 4, 0}};
  for (const auto& c : cases) EXPECT_EQ(isPointInBedCell(c.point, bottomCell(c.i)), c.inside) << c.point << " " << c.i;

  // The same outline with its corners running clockwise.
  const int c = bottomCell(2);
  std::swap(Cpoint2[c], Cpoint4[c]);
  EXPECT_EQ(isPointInBedCell(0, c), 0);
}

// Points 0.1 m above and below the bed in the first column and 0.3 m in the
// last give r x F 295 there; the middle column, which has none (a point on
// its edge counts for neither side), takes the mean of its neighbours. The
// file written reads back as the same roughness.
TEST_F(SurveyRoughness, MeanDistanceFromTheBedPlaneSpreadToColumnsWithout) {
  dir_.write("geodata", "E 0.3 0.5 0.1\nE 0.6 0.4 -0.1\nE 1.0 0.5 5\nE 2.5 0.5 0.3\nE 2.4 0.2 -0.3\nZ\n");
  FSets.BedRoughFactor = 2;
  FSets.SurfacePointSweeps = 50;
  EXPECT_EQ(computeBedRoughness(), 0);
  const double expected[] = {0.2, 0.4, 0.6};
  for (int i = 2; i <= 4; ++i) {
    EXPECT_NEAR(Croughness[bottomCell(i)], expected[i - 2], 1e-9) << i;
    EXPECT_NEAR(GridRoughness[i][2], expected[i - 2], 1e-9) << i;
    if (Broughness.allocated()) {
      EXPECT_EQ(Broughness[Cbed[bottomCell(i)]], Croughness[bottomCell(i)]);
    }
  }
  EXPECT_EQ(dir_.read("bedrough.new"), "B 2 2 0.200000\nB 3 2 0.400000\nB 4 2 0.600000\n");
  std::filesystem::copy_file("bedrough.new", "bedrough");
  for (int i = 2; i <= 4; ++i) GridRoughness[i][2] = 0;
  readBedRoughness();
  for (int i = 2; i <= 4; ++i) EXPECT_NEAR(GridRoughness[i][2], expected[i - 2], 5e-7) << i;
}

// Without survey points the run ends with -4 naming letter K, as letter V
// does, and nothing is written; a file that cannot be opened ends the run
// with its reason; in block mode each process writes a file of its own.
TEST_F(SurveyRoughness, NoPointsUnwritableFileAndBlockMode) {
  for (int i = 2; i <= 4; ++i) GridRoughness[i][2] = 0.05;
  EXPECT_EXIT(computeBedRoughness(), ::testing::ExitedWithCode(-4 & 0xff), "");
  EXPECT_FALSE(dir_.exists("bedrough.new"));
  EXPECT_TRUE(surveyContains(log(), "letter K has no bed points to set the bed roughness from")) << log();

  dir_.write("geodata", "E 0.3 0.5 0.1\n");
  std::filesystem::create_directory("bedrough.new");
  EXPECT_EXIT(computeBedRoughness(), ::testing::ExitedWithCode(-3 & 0xff), "");
  EXPECT_TRUE(surveyContains(log(), "Error, cannot open file 'bedrough.new' (Is a directory)\n")) << log();
  std::filesystem::remove("bedrough.new");
  computeBedRoughness();
  EXPECT_TRUE(dir_.exists("bedrough.new"));

  MpiBlock = 2;
  computeBedRoughness();
  EXPECT_TRUE(dir_.exists("bedrough.mpi2.new"));
  EXPECT_NEAR(GridRoughness[3][2], 0.1, 1e-9);
}

// ---- Koosurf parts ----------------------------------------------------------

// Block 1 over grid lines 1..101 in i and 1..3 in j; line i lies at x = i.
class KoosurfParts : public test::InCaseDir {
 protected:
  void SetUp() override {
    dir_.write("rezizo.mpi1", "");
    test::allocateStructuredGrid(102, 4, 3);
    NoBlocks = 1;
    Blocks[1].iFirst = 2, Blocks[1].iLast = 101, Blocks[1].jFirst = 2, Blocks[1].jLast = 3;
    for (int i = 0; i <= GSets.NoGridI; ++i)
      for (int j = 0; j <= GSets.NoGridJ; ++j) {
        GridX[i][j] = i;
        GridY[i][j] = j;
        GridZ[i][j][1] = -0.01 * i;
        GridZ[i][j][GSets.NoGridK] = 1;
      }
  }
  void TearDown() override {
    resetArrayPointers();
    NoBlocks = 0;
    MpiBlock = 0;
    NoProcesses = 1;
  }
  // The first and last row of a part file and its number of rows.
  struct PartFile {
    std::string first, last;
    int rows = 0;
  };
  PartFile part(int p) const {
    PartFile f;
    std::string text = dir_.read("koosurf.mpi" + std::to_string(p));
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string row = text.substr(at, end - at);
      if (f.rows++ == 0) f.first = row;
      f.last = row;
    }
    return f;
  }
};

// Four parts without G 27: cuts 2, 25, 49, 73, 101; the parts hold the
// global lines 1-25, 24-49, 48-73 and 72-101, numbered from 1. One part
// holds every line with its global number.
TEST_F(KoosurfParts, DefaultCutsShareTwoLines) {
  MpiBlock = 4;
  writeKoosurfMpi();
  const int cuts[] = {2, 25, 49, 73, 101};
  for (int e = 0; e <= 4; ++e) EXPECT_EQ(divisionMPI[e], cuts[e]);
  const struct {
    int lines;
    const char *first, *last;
  } parts[] = {{25, "1 1 1.000000 1.000000 -0.010000 1.000000", "25 3 25.000000 3.000000 -0.250000 1.000000"},
               {26, "1 1 24.000000 1.000000 -0.240000 1.000000", "26 3 49.000000 3.000000 -0.490000 1.000000"},
               {26, "1 1 48.000000 1.000000 -0.480000 1.000000", "26 3 73.000000 3.000000 -0.730000 1.000000"},
               {30, "1 1 72.000000 1.000000 -0.720000 1.000000", "30 3 101.000000 3.000000 -1.010000 1.000000"}};
  for (int p = 1; p <= 4; ++p) {
    const PartFile f = part(p);
    EXPECT_EQ(f.rows, parts[p - 1].lines * 3) << p;
    EXPECT_EQ(f.first, parts[p - 1].first) << p;
    EXPECT_EQ(f.last, parts[p - 1].last) << p;
  }

  std::filesystem::remove("koosurf.mpi1");
  MpiBlock = 1;
  divisionMPI[1] = -1;
  writeKoosurfMpi();
  EXPECT_EQ(part(1).rows, 101 * 3);
  EXPECT_EQ(part(1).last, "101 3 101.000000 3.000000 -1.010000 1.000000");
}

// Only the last process of a chain writes the parts.
TEST_F(KoosurfParts, OnlyTheLastProcessWrites) {
  NoProcesses = 3;
  MpiBlock = 2;
  writeKoosurfMpi();
  EXPECT_FALSE(dir_.exists("koosurf.mpi1"));
  EXPECT_TRUE(surveyContains(log(), "written by process 3, the last of the chain")) << log();
}

// Without block mode, or with a G 27 cut beyond the block (or cuts that
// leave a part no line of its own), the run stops before any file.
TEST_F(KoosurfParts, RefusalsWriteNoFile) {
  EXPECT_EXIT(writeKoosurfMpi(), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_TRUE(surveyContains(log(), "needs MPI block mode (F 308)")) << log();
  MpiBlock = 3;
  divisionMPI[1] = 50;
  divisionMPI[2] = 150;
  EXPECT_EXIT(writeKoosurfMpi(), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_TRUE(surveyContains(log(), "cut 2 of block 1 is i line 150")) << log();
  Blocks[1].iLast = 3;
  divisionMPI[1] = -1;
  EXPECT_EXIT(writeKoosurfMpi(), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_FALSE(dir_.exists("koosurf.mpi1"));
}

}  // namespace
}  // namespace quelm::test
