#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "control/control.h"
#include "io/io.h"
#include "model/arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "model/timeo_records.h"
#include "support/control_stream.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::CaseDir;
using test::InDir;

std::string readSourceText(const std::string& path) {
  std::ifstream in(std::string(QUELM_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The straight channel: 10 x 3 columns of 2 m by 1 m (block 1, columns
// i 2..11, j 2..4), flat bed at 0 m, water at 1 m, x from 0 to 20 m.
std::string channelFixtureControl() { return readSourceText("tests/fixtures/channel/control"); }
std::string channelUnstruc() { return readSourceText("tests/fixtures/channel/unstruc"); }

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::vector<std::string> splitTextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool containsText(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The channel file with its column lines moved `dx` along x and the water
// level set to `water`.
std::string shiftedChannel(double dx, double water) {
  std::vector<std::string> lines = splitTextLines(channelUnstruc());
  const size_t columnLines = 11 * 4;
  std::string text;
  for (size_t n = 0; n < lines.size(); ++n) {
    if (n + columnLines >= lines.size()) {
      int cell = 0;
      double bed = 0, level = 0, x = 0, y = 0;
      std::sscanf(lines[n].c_str(), "%d %lf %lf %lf %lf", &cell, &bed, &level, &x, &y);
      char line[200];
      std::snprintf(line, sizeof line, "%d %lf %lf %lf %lf ", cell, bed, water, x + dx, y);
      text += line;
    } else {
      text += lines[n];
    }
    text += "\n";
  }
  return text;
}

// The channel two columns wide (j 2..3): its block line and column lines
// without the last j line.
std::string narrowChannel() {
  std::vector<std::string> lines = splitTextLines(channelUnstruc());
  const size_t firstColumnLine = lines.size() - 11 * 4;
  std::string text;
  for (size_t n = 0; n < lines.size(); ++n) {
    if (n >= firstColumnLine && (n - firstColumnLine) % 4 == 3) continue;
    text += lines[n] + "\n";
  }
  return replaceAll(text, "\n2 11 2 4 0 1", "\n2 11 2 3 0 1");
}

// Loads a grid in-process from the control text and the unstruc file of a
// working directory of its own, with small capacities.
class GridLoading : public ::testing::Test {
 protected:
  explicit GridLoading(const std::string& fixedDir = "")
      : dir_(fixedDir.empty() ? std::make_unique<CaseDir>() : std::make_unique<CaseDir>(fixedDir)), in_(*dir_) {}

  void TearDown() override {
    resetArrayPointers();
    MpiBlock = 0;
    KoosurfFlag = 0;
    NoTimeoRecords = 0;
  }

  // Reads the control text and makes the arrays; `configure` then sets
  // values that the control file does not.
  template <class F>
  void prepare(const std::string& control, F configure) {
    dir_->write("rezizo.mpi1", "");
    test::scanControlText(control);
    FSets.MaxCeller = 400;
    FSets.MaxFlater = 1500;
    FSets.MaxPoints = 800;
    configure();
    resetArrayPointers();
    ASSERT_EQ(allocateStructuredArrays(), 0);
    ASSERT_GE(allocateUnstructuredArrays(), 0);
    dir_->write("rezizo.mpi1", "");
  }
  void prepare(const std::string& control) {
    prepare(control, [] {});
  }
  std::string log() const { return dir_->read("rezizo.mpi1"); }

  std::unique_ptr<CaseDir> dir_;
  InDir in_;
};

int cellOf(int f) { return Fcell1[f] != 0 ? Fcell1[f] : Fcell2[f]; }

// Every face of group g lies in the plane x = `x`, is a boundary face that
// is no wall, and its cell carries the group's mark; their areas add up to
// the group's total area.
void expectGroupFaces(int g, double x, int mark) {
  const DischargeGroup& group = DischargeGroups[g];
  double area = 0;
  for (int m = 0; m < group.surfaceCount; ++m) {
    const int f = group.surfaceList[m];
    ASSERT_GE(f, 1);
    ASSERT_LE(f, NoSurface);
    for (int p : {Fpoint1[f], Fpoint2[f], Fpoint3[f], Fpoint4[f]}) EXPECT_NEAR(Px[p], x, 1e-9) << "group " << g;
    EXPECT_TRUE(Fcell1[f] == 0 || Fcell2[f] == 0) << "group " << g << " face " << f;
    EXPECT_EQ(Fflagflow[f], 0) << "group " << g << " face " << f;
    EXPECT_EQ(Cgroup[cellOf(f)], mark) << "group " << g << " face " << f;
    area += Fareas[f];
  }
  EXPECT_NEAR(group.totalArea, area, 1e-9);
}

TEST_F(GridLoading, VersionFourChannelIsGeneratedWithItsEndGroups) {
  dir_->write("unstruc", channelUnstruc());
  // A monitoring record read before the grid: a cell and a grid column.
  prepare(channelFixtureControl() + "F 313 1\n", [] {
    NoTimeoRecords = 1;
    TimeoRec& r = TimeoRecord[0];
    r = TimeoRec{};
    r.itemCount = 2;
    r.letter[0] = 'p';
    r.cell[0] = 47;  // the third cell of column (3, 3)
    r.letter[1] = 'z';
    r.cell[1] = 5;
    r.gridJ[1] = 3;
  });
  ASSERT_EQ(ReadUnstructure(), 0);

  // One bed cell per column and the same number of cells in every column.
  ASSERT_EQ(NoBedCells, 30);
  const int K = Bnocells[1];
  ASSERT_GE(K, 1);
  std::map<std::pair<int, int>, int> columns;
  for (int b = 1; b <= NoBedCells; ++b) {
    EXPECT_EQ(Bnocells[b], K) << "bed cell " << b;
    ++columns[{Bkooi[b], Bkooj[b]}];
  }
  EXPECT_EQ(columns.size(), 30u);
  EXPECT_EQ(columns.begin()->first, std::make_pair(2, 2));
  EXPECT_EQ(columns.rbegin()->first, std::make_pair(11, 4));

  // Cells, surfaces and points of a 10 x 3 x K box grid, and its volume.
  EXPECT_EQ(NoCells, 30 * K);
  EXPECT_EQ(NoSurface, 11 * 3 * K + 10 * 4 * K + 10 * 3 * (K + 1));
  EXPECT_EQ(NoPoints, 11 * 4 * (K + 1));
  EXPECT_EQ(Blocks[1].firstCell, 1);
  EXPECT_EQ(Blocks[1].lastCell, NoCells);
  double volume = 0;
  for (int c = 1; c <= NoCells; ++c) volume += Cvol[c];
  EXPECT_NEAR(volume, 20.0 * 3.0 * 1.0, 1e-9);

  // Group 1 flows in over the first i line, group 2 out over the last, each
  // with the F 237 discharge of 0.5 m3/s in kg/s over the whole section.
  const DischargeGroup& in = DischargeGroups[1];
  const DischargeGroup& out = DischargeGroups[2];
  EXPECT_EQ(in.groupKind, 1);
  EXPECT_EQ(out.groupKind, 0);
  for (const DischargeGroup* g : {&in, &out}) {
    EXPECT_DOUBLE_EQ(g->discharge, 500.0);
    EXPECT_EQ(g->xyCount, 3);
    EXPECT_EQ(g->surfaceCount, 3 * K);
    EXPECT_NEAR(g->totalArea, 3.0, 1e-9);
    EXPECT_EQ(g->boundaryType, 0);
  }
  expectGroupFaces(1, 0.0, 1);
  expectGroupFaces(2, 20.0, -2);
  for (int g = 3; g <= 9; ++g) EXPECT_EQ(DischargeGroups[g].surfaceCount, 0) << g;

  // The monitoring cell knows its column and the cells below it; the grid
  // column item is left as given.
  EXPECT_EQ(TimeoRecord[0].gridI[0], 3);
  EXPECT_EQ(TimeoRecord[0].gridJ[0], 3);
  EXPECT_EQ(TimeoRecord[0].level[0], 2);
  EXPECT_EQ(TimeoRecord[0].cell[1], 5);
  EXPECT_EQ(TimeoRecord[0].level[1], 0);

  // Without block mode there are no per-process levels to share.
  EXPECT_EQ(MpiLevelExchange, 0);
  const std::string text = log();
  EXPECT_FALSE(containsText(text, "surface values")) << text;
  EXPECT_TRUE(
      containsText(text, "Group 1, surfaces 0, xyno 3, discharge 500.000000 l/s Dirichlet boundary condition\n"))
      << text;
}

// F 237 sets the discharges it names in every run, F 337 those it names for
// this block in block mode; the other groups keep the file's discharge.
// F 263 sets boundary types, also of the F 314 groups.
TEST_F(GridLoading, ControlDischargesAndBoundaryTypesReplaceOnlyTheGroupsTheyName) {
  std::string unstruc = channelUnstruc();
  const std::string plain = "1 0 0 1 151 0 0 0.000000 0.000000\n";
  const size_t group5 = [&] {
    size_t at = unstruc.find(plain);
    for (int g = 1; g < 5; ++g) at = unstruc.find(plain, at + 1);
    return at;
  }();
  unstruc.replace(group5, plain.size(), "1 0 0 1 151 0 0 7.000000 0.000000\n");
  dir_->write("unstruc.mpi1", unstruc);
  prepare(channelFixtureControl() + "F 308 0\nF 237 3 0.1\nF 237 4 0.2\nF 337 1 3 0.25\nF 263 2 1\nF 263 3 1\n");
  ASSERT_EQ(MpiBlock, 1);
  ASSERT_EQ(ReadUnstructure(), 0);

  const double expected[10] = {0, 500, 500, 250, 200, 7, 0, 0, 0, 0};
  for (int g = 1; g <= 9; ++g) EXPECT_DOUBLE_EQ(DischargeGroups[g].discharge, expected[g]) << "group " << g;
  EXPECT_EQ(DischargeGroups[1].boundaryType, 0);
  EXPECT_EQ(DischargeGroups[2].boundaryType, 1);
  EXPECT_EQ(DischargeGroups[3].boundaryType, 1);
  EXPECT_TRUE(
      containsText(log(), "Group 2, surfaces 0, xyno 3, discharge 500.000000 l/s zero gradient boundary condition\n"))
      << log();
}

// The reader names the file it could not open and loads nothing; the driver
// then ends the run (GridLoadingRun below). A process of a chain misses its
// own file in the same way, and is told that block mode names it.
TEST_F(GridLoading, MissingGridFileIsNamedAndNothingIsLoaded) {
  for (const bool chain : {false, true}) {
    prepare(channelFixtureControl() + (chain ? "F 308 0\n" : ""));
    const std::string name = chain ? "unstruc.mpi1" : "unstruc";
    NoCells = NoBedCells = 0;  // as in a fresh process, whatever ran before
    EXPECT_EQ(ReadUnstructure(), 1) << name;
    EXPECT_EQ(StatusText, "have not read '" + name + "' file");
    EXPECT_EQ(log(), "Error: can not open '" + name + "' file (No such file or directory)\n" +
                         (chain ? "F 308 (block mode) makes process 1 read the grid of its block 1 from 'unstruc.mpi1'\n"
                                : ""));
    EXPECT_EQ(NoCells, 0);
    EXPECT_EQ(NoBedCells, 0);
  }
}

// A version-0 column of two cells, cell 2 above cell 1 in column (1, 1);
// group 1 lists a face of cell 1.
class GridLoadingReference : public GridLoading {
 protected:
  using GridLoading::GridLoading;
  void load(int cell, int group, int group2 = 0) {
    dir_->write("unstruc", readSourceText("tests/io/fixtures/unstruc_v0_column"));
    prepare("G 1 4 4 2 1\nN 0 1 1.0\nF 36 2\n", [&] {
      GSets.NoGridI = 3;
      GSets.NoGridJ = 2;
      SurfaceRefCell = cell;
      GSets.SurfaceRefGroup1 = group;
      GSets.SurfaceRefGroup2 = group2;
    });
    ReadUnstructure();
  }
};
class GridLoadingReferenceDeath : public GridLoadingReference {
 protected:
  GridLoadingReferenceDeath() : GridLoadingReference("grid-loading-reference-death") {}
};

TEST_F(GridLoadingReference, UpperReferenceCellBecomesTheBottomCellOfItsColumn) {
  load(2, 1);
  EXPECT_EQ(SurfaceRefCell, 1);
  EXPECT_EQ(iPres, 1);
  EXPECT_EQ(jPres, 1);
  EXPECT_TRUE(containsText(log(), "G 6/62 2D reference indexes: 1 1 0 0\n")) << log();
}

// A reference group given without its reference cell (G 6 with no cell, or
// F 250 alone) loads the grid: there is no cell to place in the group.
TEST_F(GridLoadingReference, GroupWithoutItsReferenceCellLoads) {
  load(0, 3, 3);
  EXPECT_FALSE(containsText(log(), "is not in discharge group")) << log();
  EXPECT_TRUE(containsText(log(), "G 6/62 2D reference indexes: 0 0 0 0\n")) << log();
}

TEST_F(GridLoadingReferenceDeath, ReferenceCellOutsideTheColumnsOrItsGroupEndsTheRun) {
  EXPECT_EXIT(load(5, 0), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_TRUE(containsText(log(), "for cell number 5, first integer on the data set.\nSearched areas i=1,3; j=1,2\n"))
      << log();

  EXPECT_EXIT(load(2, 3), ::testing::ExitedWithCode(-4 & 0xff), "");
  EXPECT_TRUE(containsText(log(), "Error in G 6 or G 62 data set: Cell number 1 is not in discharge group 3\n"))
      << log();
}

// Crossings that the column map of versions 0 to 2 leaves unplaced are
// moved to the mean of their neighbours once a G 13 box asks for sweeps.
TEST_F(GridLoading, OldVersionsSmoothCrossingsWithoutColumns) {
  std::string text = readSourceText("tests/io/fixtures/unstruc_v0_column");
  text = replaceAll(text, "\n1 1 1 1 0 0 0 0 0 0 1 2 1 11 1 12 0", "\n1 3 1 3 0 0 0 0 0 0 1 2 1 11 1 12 0");
  dir_->write("unstruc", text);
  prepare("G 1 5 5 2 1\nN 0 1 1.0\nG 13 0 2 3 2 3 2 2\n");
  GridX[2][2] = 7;
  GridY[2][2] = 7;
  GridX[1][2] = 1, GridY[1][2] = 2;
  GridX[3][2] = 3, GridY[3][2] = 2;
  GridX[2][1] = 2, GridY[2][1] = 1;
  GridX[2][3] = 2, GridY[2][3] = 3;
  ASSERT_EQ(ReadUnstructure(), 0);
  EXPECT_DOUBLE_EQ(GridX[2][2], 2.0);
  EXPECT_DOUBLE_EQ(GridY[2][2], 2.0);
  for (int i = 2; i <= 3; ++i)
    for (int j = 2; j <= 3; ++j) EXPECT_EQ(GridBlocked[i][j], 1) << i << ", " << j;
  EXPECT_EQ(GridBlocked[1][1], 0);
}

class GridLoadingDeath : public GridLoading {
 protected:
  GridLoadingDeath() : GridLoading("grid-loading-death") {}
};

TEST_F(GridLoadingDeath, MonitoringCellOutsideTheGridEndsTheRun) {
  auto load = [this] {
    dir_->write("unstruc", channelUnstruc());
    prepare(channelFixtureControl(), [] {
      NoTimeoRecords = 1;
      TimeoRecord[0] = TimeoRec{};
      TimeoRecord[0].itemCount = 1;
      TimeoRecord[0].letter[0] = 'u';
      TimeoRecord[0].cell[0] = 5000;
    });
    ReadUnstructure();
  };
  EXPECT_EXIT(load(), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_TRUE(
      containsText(log(), "Error: the monitoring point u 5000 of the timei file is no cell of the grid (1..120)\n"))
      << log();
}

// --- Whole runs -------------------------------------------------------------------

TEST(GridLoadingRun, ChannelLoadsAndLetterHWritesItsGroups) {
  CaseDir dir;
  dir.write("control", replaceAll(channelFixtureControl(), "F 2 U\n", "F 2 UH\n"));
  dir.write("unstruc", channelUnstruc());
  auto run = test::runEngine(dir);
  ASSERT_EQ(run.exitCode, 1) << run.output << dir.read("rezizo.mpi1");
  const std::string log = dir.read("rezizo.mpi1");
  EXPECT_FALSE(containsText(log, "Error")) << log;

  // The grid written back after loading: the generated block and the two
  // end groups with their faces (4 cells per column here).
  const std::string written = dir.read("unstruc");
  EXPECT_TRUE(containsText(written, "\n2 11 2 4 0 1 0 0 0 0 1 120 1 442 1 220 0 0.000000 0.000000\n")) << written;
  EXPECT_TRUE(containsText(written, "\n1 0 0 1 170 12 3 500.000000 0.000000\n")) << written;
  EXPECT_TRUE(containsText(written, "\n0 0 0 1 170 12 3 500.000000 0.000000\n")) << written;
}

// Without its grid file the run stops at letter U, before a later letter
// can fail on the missing grid and blame something else.
TEST(GridLoadingRun, WithoutUnstrucFileTheRunStopsAtLetterU) {
  CaseDir dir;
  dir.write("control", replaceAll(channelFixtureControl(), "F 2 U\n", "F 2 UWHM\n"));
  auto run = test::runEngine(dir);
  EXPECT_EQ(run.exitCode, -3) << run.output;
  const std::string log = dir.read("rezizo.mpi1");
  const std::string named = "Error: can not open 'unstruc' file (No such file or directory)\n";
  ASSERT_GE(log.size(), named.size()) << log;
  EXPECT_EQ(log.substr(log.size() - named.size()), named) << "the log ends with it:\n" << log;
  EXPECT_FALSE(dir.exists("unstruc")) << "letter H ran after U";
  EXPECT_FALSE(dir.exists("result")) << "letter M ran after U";
}

// A grid generated by letter Y before U stays in memory: the run goes on.
TEST(GridLoadingRun, AfterLetterYAMissingUnstrucFileLetsTheRunGoOn) {
  CaseDir dir;
  dir.write("control", replaceAll(channelFixtureControl(), "F 2 U\n", "F 2 YUH\n"));
  auto run = test::runEngine(dir);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_TRUE(
      containsText(dir.read("rezizo.mpi1"), "Error: can not open 'unstruc' file (No such file or directory)\n"));
  EXPECT_TRUE(dir.exists("unstruc")) << "letter H ran after U";
}

// Three processes in block mode, each with its own channel 18 m further
// down and its own water level; F 313 1 makes each take the water levels of
// its first two grid lines from the last two of the process before it.
TEST(GridLoadingRun, BlockModeSharesTheWaterLevelsAlongTheChain) {
  CaseDir dir;
  dir.write("control", replaceAll(channelFixtureControl(), "F 2 U\n", "F 2 UH\n") + "F 308 0\nF 313 1\nF 209 1.5\n");
  const double water[4] = {0, 1.1, 1.2, 1.3};
  for (int p = 1; p <= 3; ++p) dir.write("unstruc.mpi" + std::to_string(p), shiftedChannel(18.0 * (p - 1), water[p]));
  auto run = test::runEngine(dir, 3);
  ASSERT_EQ(run.exitCode, 1) << run.output << dir.read("rezizo.mpi2");

  // 2 (j1 - j0 + 2) levels for j lines 1..4 of block 1.
  const std::string log1 = dir.read("rezizo.mpi1"), log2 = dir.read("rezizo.mpi2"), log3 = dir.read("rezizo.mpi3");
  EXPECT_TRUE(containsText(log1, "Have sent 8 surface values to block 2\n")) << log1;
  EXPECT_FALSE(containsText(log1, "Have received")) << log1;
  EXPECT_TRUE(containsText(log2, "Have sent 8 surface values to block 3\n")) << log2;
  EXPECT_TRUE(containsText(log2, "Have received 8 surface values from block 1\n")) << log2;
  EXPECT_TRUE(containsText(log3, "Have received 8 surface values from block 2\n")) << log3;
  EXPECT_FALSE(containsText(log3, "Have sent")) << log3;
  // F 314 builds group 1 on the first process and group 2 on the last only.
  EXPECT_TRUE(containsText(log1, "Group 1, surfaces 0, xyno 3")) << log1;
  EXPECT_TRUE(containsText(log2, "Group 1, surfaces 0, xyno 0")) << log2;
  EXPECT_TRUE(containsText(log3, "Group 2, surfaces 0, xyno 3")) << log3;

  // Letter H wrote each process's grid lines with their water levels.
  auto levels = [&dir](int p) {
    std::map<std::pair<int, int>, double> z;
    std::istringstream in(dir.read("koordina.mpi" + std::to_string(p) + ".t"));
    int i, j;
    double x, y, bed, level;
    while (in >> i >> j >> x >> y >> bed >> level) z[{i, j}] = level;
    return z;
  };
  const auto z1 = levels(1), z2 = levels(2), z3 = levels(3);
  for (int j = 1; j <= 4; ++j) {
    for (int n = 0; n < 2; ++n) {
      EXPECT_DOUBLE_EQ(z2.at({1 + n, j}), z1.at({10 + n, j})) << "line " << 1 + n << ", " << j;
      EXPECT_DOUBLE_EQ(z3.at({1 + n, j}), z2.at({10 + n, j})) << "line " << 1 + n << ", " << j;
      EXPECT_DOUBLE_EQ(z1.at({1 + n, j}), 1.1) << "the first process receives nothing";
    }
    EXPECT_DOUBLE_EQ(z2.at({1, j}), 1.1);
    EXPECT_DOUBLE_EQ(z2.at({5, j}), 1.2) << "lines beyond the overlap keep their own level";
    EXPECT_DOUBLE_EQ(z2.at({11, j}), 1.2);
  }
}

// A process of a chain without its grid file ends the run; the others must
// not wait for it.
TEST(GridLoadingRun, BlockModeProcessWithoutItsGridFileEndsTheRun) {
  CaseDir dir;
  dir.write("control", channelFixtureControl() + "F 308 0\n");
  dir.write("unstruc.mpi1", channelUnstruc());
  auto run = test::runEngine(dir, 2);
  EXPECT_EQ(run.exitCode, -3) << run.output;
  EXPECT_TRUE(containsText(dir.read("rezizo.mpi2"),
                           "Error: can not open 'unstruc.mpi2' file (No such file or directory)\n"))
      << dir.read("rezizo.mpi2");
}

// Both neighbours must have the same j range in block 1: a process that
// receives more levels than its block 1 takes refuses them and ends.
TEST(GridLoadingRun, LevelsFromANeighbourWithOtherColumnsEndTheRun) {
  CaseDir dir;
  dir.write("control", channelFixtureControl() + "F 308 0\nF 313 1\nF 209 1.5\n");
  dir.write("unstruc.mpi1", channelUnstruc());
  dir.write("unstruc.mpi2", narrowChannel());
  auto run = test::runEngine(dir, 2);
  EXPECT_NE(run.exitCode, 1) << run.output;
  const std::string log2 = dir.read("rezizo.mpi2");
  EXPECT_TRUE(containsText(log2,
                       "Error: received 8 levels from block 1, block 1 here needs 6: both processes need the same j "
                       "range in block 1\n"))
      << log2;
  EXPECT_FALSE(containsText(log2, "Have received")) << log2;
}

}  // namespace
}  // namespace quelm::test
