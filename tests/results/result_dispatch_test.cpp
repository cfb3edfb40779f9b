#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/scoped.h"
#include "io/io.h"
#include "io/result_box.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "results/result_dispatch.h"
#include "support/grid_file.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::buildResultBox;
using test::CaseDir;

std::vector<std::string> dispatchLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The files a call may leave in the working directory.
const char* const DispatcherFiles[] = {"result", "bedres.t", "TuploPkt.dat", "beddata.sim", "dromek", "habitat",
                                       "rezizo.spe"};

class Dispatcher : public test::InCaseDir {
 protected:
  void SetUp() override {
    buildResultBox();
    test::fillFlowField();
  }
  // A dispatch that ends early leaves its writing flag set: put back for
  // the tests that follow.
  ScopedValue<int> writing_{WritingFlag, WritingFlag};
  std::set<std::string> written() const {
    std::set<std::string> files;
    for (const char* name : DispatcherFiles)
      if (dir_.exists(name)) files.insert(name);
    return files;
  }
};

TEST_F(Dispatcher, DefaultsWriteResultAndBedresAndCallTheProfileWriter) {
  writeResults();
  EXPECT_EQ(written(), (std::set<std::string>{"result", "bedres.t"}));
  // The profile writer looked for "interpol"; without an option asking for
  // profiles its absence is not warned about.
  EXPECT_EQ(InterpolLast, -2);
  EXPECT_EQ(log().find("interpol file"), std::string::npos);
  EXPECT_STREQ(StatusText, "have written result file  ");
  EXPECT_EQ(WritingFlag, 0);

  // Without bed cells there is no bedres file.
  std::filesystem::remove(dir_.path() / "bedres.t");
  NoBedCells = 0;
  writeResults();
  EXPECT_EQ(written(), (std::set<std::string>{"result"}));
}

// Each file is asked for by its F 329 position or by its F 48 / F 212 code.
TEST_F(Dispatcher, SwitchesSelectTheFiles) {
  struct Case {
    const char* name;
    std::function<void()> set;
    std::set<std::string> files;
  };
  const std::set<std::string> both = {"result", "bedres.t"};
  auto with = [&](std::initializer_list<std::string> more) {
    std::set<std::string> s = both;
    s.insert(more);
    return s;
  };
  const Case cases[] = {
      {"result and bedres off", [] { FSets.WriteFileFlag[0] = FSets.WriteFileFlag[1] = 0; }, {}},
      {"tuplo by position", [] { FSets.WriteFileFlag[8] = 1; }, with({"TuploPkt.dat"})},
      {"tuplo by F 48", [] { OutputOption = 13; }, with({"TuploPkt.dat"})},
      {"beddata by position", [] { FSets.WriteFileFlag[9] = 1; }, with({"beddata.sim"})},
      {"beddata by F 48", [] { OutputOption = 22; }, with({"beddata.sim"})},
      {"dromek by position", [] { FSets.WriteFileFlag[11] = 1; }, with({"dromek"})},
      {"dromek by F 48", [] { OutputOption = 17; }, with({"dromek"})},
      {"habitat by any non-zero position value", [] { FSets.WriteFileFlag[12] = 2; }, with({"habitat"})},
      {"habitat by F 48", [] { OutputOption = 5; }, with({"habitat"})},
      {"sloping area by F 212", [] { FSets.DiagnosticOption = 8; }, with({"rezizo.spe"})},
      {"discharge check by position", [] { FSets.WriteFileFlag[14] = 1; }, with({"rezizo.spe"})},
      {"a position switch needs the value 1", [] { FSets.WriteFileFlag[8] = 2; }, both},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : DispatcherFiles) std::filesystem::remove(dir_.path() / name);
    for (int& w : FSets.WriteFileFlag) w = 0;
    FSets.WriteFileFlag[0] = FSets.WriteFileFlag[1] = 1;
    OutputOption = FSets.DiagnosticOption = 0;
    c.set();
    writeResults();
    EXPECT_EQ(written(), c.files);
  }
}

TEST_F(Dispatcher, TuploLinesHoldEveryCell) {
  FSets.WriteFileFlag[8] = 1;
  conc[0][18] = 2.5e-4;
  writeResults();
  const std::vector<std::string> l = dispatchLines(dir_.read("TuploPkt.dat"));
  ASSERT_EQ(l.size(), 18u);
  EXPECT_EQ(l[17].substr(0, 30), "5.000000 1.500000 11.250000 0.");
  EXPECT_EQ(l[17].substr(l[17].size() - 13), " 2.500000e-04");
}

// Bed levels under the bottom cells, and the outline of the wetted area:
// the midpoints of the ten outer edges of 3 x 2 columns.
TEST_F(Dispatcher, BeddataAndDromek) {
  FSets.WriteFileFlag[9] = FSets.WriteFileFlag[11] = 1;
  writeResults();
  const std::vector<std::string> bed = dispatchLines(dir_.read("beddata.sim"));
  ASSERT_EQ(bed.size(), 6u);
  EXPECT_EQ(bed[0], "1.000000 0.500000 10.000000");
  EXPECT_EQ(bed[5], "5.000000 1.500000 10.000000");

  const std::vector<std::string> outline = dispatchLines(dir_.read("dromek"));
  const std::set<std::string> midpoints(outline.begin(), outline.end());
  EXPECT_EQ(outline.size(), 10u);
  EXPECT_EQ(midpoints, (std::set<std::string>{"1.000000 0.000000", "3.000000 0.000000", "5.000000 0.000000",
                                              "1.000000 2.000000", "3.000000 2.000000", "5.000000 2.000000",
                                              "0.000000 0.500000", "0.000000 1.500000", "6.000000 0.500000",
                                              "6.000000 1.500000"}));
}

// All columns are 1.5 m deep: all in the deepest class. The speeds are
// 0, 1, .., 5 m/s by column: the still column in class 0, the fastest in 19.
TEST_F(Dispatcher, HabitatClasses) {
  FSets.WriteFileFlag[12] = 1;
  for (int c = 1; c <= NoCells; ++c) {
    U[c] = (c - 1) / 3;
    V[c] = 0;
  }
  writeResults();
  const std::vector<std::string> l = dispatchLines(dir_.read("habitat"));
  ASSERT_EQ(l.size(), 21u);
  EXPECT_EQ(l[0], "Depth (m), area (m2), velocity (m/s), area(m2)");
  EXPECT_EQ(l[1], "0.075000 0.000000 0.250000 2.000000");    // speed 0
  EXPECT_EQ(l[4], "0.300000 0.000000 1.000000 2.000000");    // speed 1: 20 x 1/5 - 0.01 gives class 3
  EXPECT_EQ(l[20], "1.500000 12.000000 5.000000 2.000000");  // all depths, speed 5

  // A dry range: twenty lines of zeros.
  FirstCell = 1;
  LastCell = 0;
  writeResults();
  const std::vector<std::string> dry = dispatchLines(dir_.read("habitat"));
  ASSERT_EQ(dry.size(), 21u);
  for (int k = 1; k <= 20; ++k) EXPECT_EQ(dry[k], "0.000000 0.000000 0.000000 0.000000");
}

// Two of six columns have a 30 degree bed rising in the flow direction:
// a third of the bed area is sloping. Both diagnostics asked for in one
// call keep both lines.
TEST_F(Dispatcher, SlopingAreaAndDischargeCheck) {
  FSets.DiagnosticOption = 8;
  FSets.WriteFileFlag[14] = 1;
  for (int c = 1; c <= NoCells; ++c) U[c] = 1, V[c] = 0;
  for (int c : {1, 4}) {
    const int s = Csurfb[c];
    FvecX[s] = 0.5;
    FvecY[s] = 0;
    FvecZ[s] = std::sqrt(0.75);
  }
  writeResults();
  const std::vector<std::string> l = dispatchLines(dir_.read("rezizo.spe"));
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0], "Fraction of sloping area: 0.333333");
  EXPECT_EQ(l[1].substr(0, 16), "Discharge (l/s):");
  EXPECT_STREQ(StatusText, "have written result file  ");
}

// The discharge through one cross-section of a block 5 columns long, 1 m/s
// over 1 m depth: 1000 l/s per metre of width both from the fluxes and from
// U A, also on blocks of 4 or fewer columns across, where the section's
// first column line has no cells.
TEST_F(Dispatcher, DischargeCheckOfACrossSection) {
  for (int across : {5, 4, 2, 1}) {
    SCOPED_TRACE(across);
    test::SmallModel m;
    m.gridK = 3;
    test::allocateSmallModel(m);
    test::BoxBlock b;
    b.nI = 5;
    b.nJ = across;
    b.nK = 2;
    b.dz = 0.5;
    ASSERT_TRUE(test::buildBox(b));
    metric();
    setComputationRange();
    for (int c = 1; c <= NoCells; ++c) U[c] = 1;
    for (int s = 1; s <= NoSurface; ++s) Fflux[s] = 1000 * FvecX[s] * Fareas[s];
    FSets.WriteFileFlag[0] = FSets.WriteFileFlag[1] = 0;
    FSets.DiagnosticOption = 9;
    std::filesystem::remove(dir_.path() / "rezizo.spe");
    writeResults();
    char expected[96];
    std::snprintf(expected, sizeof expected, "Discharge (l/s): flux: %d.000000, velocity*area: %d.000000\n",
                  1000 * across, 1000 * across);
    EXPECT_EQ(dir_.read("rezizo.spe"), expected);
  }
}

// A diagnostic file that cannot be created ends the run with its reason:
// no later file.
TEST_F(Dispatcher, HabitatThatCannotBeCreatedEndsTheRun) {
  std::filesystem::create_directory(dir_.path() / "habitat");
  FSets.WriteFileFlag[12] = 1;
  FSets.DiagnosticOption = 8;
  EXPECT_EXIT(writeResults(), ::testing::ExitedWithCode(-3 & 0xff), "");
  EXPECT_FALSE(dir_.exists("rezizo.spe"));
  EXPECT_NE(dir_.read("rezizo.mpi1").find("Error, cannot open file 'habitat' (Is a directory)\n"), std::string::npos);
}

// F 48 = 88 asks for the Tecplot plan view and cell file, and for no
// ParaView file.
TEST_F(Dispatcher, Option88WritesTheTecplotFiles) {
  OutputOption = 88;
  writeResults();
  EXPECT_TRUE(dir_.exists("tecplot2.dat"));
  EXPECT_TRUE(dir_.exists("tecplfe.dat"));
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
    EXPECT_NE(entry.path().extension(), ".vtk") << entry.path();
}

// In block mode no two processes write the same name.
TEST_F(Dispatcher, BlockModeFilesCarryTheBlockNumber) {
  MpiBlock = 2;
  for (int p : {8, 9, 11, 12, 13}) FSets.WriteFileFlag[p] = 1;
  writeResults();
  for (const char* name : {"result.mpi2", "bedres.mpi2.t", "TuploPkt.mpi2.dat", "beddata.mpi2.sim", "dromek.mpi2",
                           "habitat.mpi2", "rezizo.mpi2.spe"})
    EXPECT_TRUE(dir_.exists(name)) << name;
  EXPECT_TRUE(written().empty());

  PSets.ResultInterval = 5;
  writeResults();
  for (const char* name : {"result.mpi2.0000", "bedres.mpi2.0000", "tuplo_mpi2_00000.dat"})
    EXPECT_TRUE(dir_.exists(name)) << name;
  MpiBlock = 0;
  writeResults();
  EXPECT_TRUE(dir_.exists("tuplo_00000.dat"));
  EXPECT_TRUE(dir_.exists("result.0000"));
}

// ---- Whole runs --------------------------------------------------------------

// Letter M without a grid would replace a restart file with a result of no
// cells: it is refused.
TEST(ResultRun, LetterMWithoutAGridIsRefused) {
  CaseDir dir;
  dir.write("control", "F 2 M\n");
  dir.write("result", "the restart file\n");
  auto run = test::runEngine(dir);
  EXPECT_EQ(run.exitCode, -1);
  EXPECT_EQ(dir.read("result"), "the restart file\n");
  EXPECT_FALSE(dir.exists("bedres.t"));
  EXPECT_NE(dir.read("rezizo.mpi1").find("Error: the grid has no cells (see the grid generation above): no result file "
                                         "is written\n"),
            std::string::npos);
}

// Two processes in block mode write their own binary result and point files.
TEST(ResultRun, BlockModeProcessesWriteTheirOwnFiles) {
  CaseDir dir;
  std::string control = test::readSourceFile("tests/fixtures/channel/control");
  control.replace(control.find("F 2 U\n"), 6, "F 308 1\nF 48 15\nF 329 1 1 0 0 0 0 0 0 1\nF 2 UM\n");
  dir.write("control", control);
  // The channel twice, the second starting at the last column of the first.
  const std::string grid = test::readSourceFile("tests/fixtures/channel/unstruc");
  dir.write("unstruc.mpi1", grid);
  dir.write("unstruc.mpi2", test::movedAlongX(grid, 18.0));
  auto run = test::runEngine(dir, 2);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  for (const char* name : {"resultb.mpi1", "resultb.mpi2", "TuploPkt.mpi1.dat", "TuploPkt.mpi2.dat"})
    EXPECT_TRUE(dir.exists(name)) << name;
  EXPECT_FALSE(dir.exists("resultb"));
  // The channel's 120 cells and 442 surfaces, each array from element 0,
  // then the restart mark.
  const std::string written = dir.read("resultb.mpi1");
  ASSERT_GT(written.size(), (6 * 121 + 443) * sizeof(double));
  EXPECT_EQ(written.substr((6 * 121 + 443) * sizeof(double), 14), "restart mark: ");
}

// A file the user made read-only is kept, and the run ends -3 naming it:
// before it computes where the name is known at the start (the result,
// bedres.t, the viewer files of the whole grid, the diagnostics of
// rezizo.spe), at the write otherwise (the plan of one block).
TEST(ResultRun, ReadOnlyOutputsAreKept) {
  const struct {
    const char* name;
    mode_t mode;
    const char* extra;
    bool beforeComputing;
  } cases[] = {
      {"result", 0444, "", true},
      {"bedres.t", 0444, "", true},
      {"ParaView3U.vtk", 0444, "F 48 10\n", true},
      {"ParaView2.vtk", 0400, "F 48 11\n", true},
      {"tecplot2_n1.dat", 0444, "F 48 18\n", false},
      {"rezizo.spe", 0444, "F 329 1 1 0 0 0 0 0 0 0 0 0 0 1 1\n", true},
  };
  for (const auto& c : cases) {
    CaseDir dir;
    writeFixtureChannel(dir, "UWM", std::string("K 1 5 50000\n") + c.extra);
    dir.write(c.name, "kept\n");
    std::filesystem::permissions(dir.path() / c.name, static_cast<std::filesystem::perms>(c.mode));
    const auto run = runEngine(dir, 1, separateErrorsWithTimeout());
    EXPECT_EQ(run.exitCode, -3) << c.name << run.errors;
    EXPECT_EQ(dir.read(c.name), "kept\n") << c.name;
    EXPECT_NE(run.errors.find(std::string("the file '") + c.name + "' is read-only and is kept"), std::string::npos)
        << c.name << run.errors;
    const std::string log = dir.read("rezizo.mpi1");
    EXPECT_EQ(log.find("Iter:") == std::string::npos, c.beforeComputing) << c.name << log;
    EXPECT_TRUE(noTemporaryFiles(dir)) << c.name;
  }
}

// The numbered files of one write take one number, the first that is free
// for all of them: after a run stopped between its files (result.0000-0002,
// bedres.0000-0001), the next write gives result.0003 and bedres.0003.
TEST(ResultRun, NumberedFilesOfOneWriteShareANumber) {
  const struct {
    std::vector<std::string> present;
    const char* number;
  } cases[] = {
      {{}, "0000"},
      {{"result.0000", "result.0001", "result.0002", "bedres.0000", "bedres.0001"}, "0003"},
      {{"result.0000", "bedres.0000", "bedres.0001"}, "0002"},
  };
  for (const auto& c : cases) {
    CaseDir dir;
    writeFixtureChannel(dir, "UM", "P 10 1\n");
    for (const std::string& name : c.present) dir.write(name, "earlier\n");
    const auto run = runEngine(dir);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    for (const char* family : {"result.", "bedres."}) {
      const std::string name = std::string(family) + c.number;
      EXPECT_TRUE(dir.exists(name) && dir.read(name) != "earlier\n") << name;
    }
    for (const std::string& name : c.present) EXPECT_EQ(dir.read(name), "earlier\n") << name;
    int numbered = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      const std::string name = entry.path().filename().string();
      numbered += name.rfind("result.0", 0) == 0 || name.rfind("bedres.0", 0) == 0;
    }
    EXPECT_EQ(numbered, static_cast<int>(c.present.size()) + 2) << c.number;
  }
}

}  // namespace
}  // namespace quelm::test
