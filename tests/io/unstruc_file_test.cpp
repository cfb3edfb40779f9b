/*
 * Small grid files are read into the global model and written back, and the tests compare both the
 * globals and the text of the files. The usual path is fixture() for a stored text, a helper that
 * changes single lines, readText() to write it as "unstruc" and read it, and then one of the
 * writers, which take what they write from the same globals. Hence a writer test has to read a
 * grid first. Files that the reader refuses end the process, so those cases run in a child process
 * and are judged by exit code and log. The last group runs the engine twice to see that the F 65
 * line suggested in a refusal is large enough.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "io/io.h"
#include "model/arrays.h"
#include "model/grid_records.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/box_grid.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::CaseDir;
using test::InDir;

// Opened in binary so that line ends arrive as stored, since whole files are compared. A file that
// cannot be opened gives an empty text here, not an error.
std::string fixture(const std::string& name) {
  std::ifstream in(std::string(QUELM_SOURCE_DIR) + "/tests/io/fixtures/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The line ends are dropped, and a final newline adds no empty line: "a\nb\n" gives two lines.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Puts a newline after the last line too, so a text that lacked one comes back with it.
std::string joinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The text with line `n` (from 0) replaced.
std::string withLine(const std::string& text, int n, const std::string& line) {
  std::vector<std::string> lines = splitLines(text);
  // at() throws for a line the text does not have, so an edit that no longer fits its fixture
  // cannot pass unnoticed.
  lines.at(n) = line;
  return joinLines(lines);
}

// Compares two files section by section; `layout` names each section and
// its number of lines, in file order.
void expectSameSections(const std::string& expected, const std::string& actual,
                        const std::vector<std::pair<std::string, int>>& layout) {
  const std::vector<std::string> want = splitLines(expected), got = splitLines(actual);
  size_t at = 0;
  auto section = [](const std::vector<std::string>& lines, size_t from, size_t count) {
    // A written file may be shorter than expected. Clamping the start and the end then gives a
    // short or empty section, which shows up as a difference, where plain iterator sums would run
    // past the end.
    from = std::min(from, lines.size());
    return std::vector<std::string>(lines.begin() + from, lines.begin() + std::min(from + count, lines.size()));
  };
  for (const auto& [name, count] : layout) {
    EXPECT_EQ(section(want, at, count), section(got, at, count)) << "section " << name;
    at += count;
  }
  // The counts must add up to the expected file, or the section names would point at the wrong
  // lines.
  EXPECT_EQ(want.size(), at) << "the layout covers the expected file";
  // Covers what splitting into lines hides, such as a missing newline at the end.
  EXPECT_EQ(expected, actual) << "whole file";
}

const std::vector<std::pair<std::string, int>> LayoutV3 = {
    {"header", 1}, {"points", 12},     {"cells", 2},       {"surfaces", 11},     {"blocks", 1}, {"connections", 1},
    {"pairs", 1},  {"groups", 22},     {"cell lists", 10}, {"column lines", 6},  {"nested records", 5}};
// This version has no points, cells or surfaces of its own, only their counts in the header. The
// column lines are 30 to 35 of 36 lines, counted from 0.
const std::vector<std::pair<std::string, int>> LayoutV4 = {
    {"header", 1}, {"blocks", 1}, {"groups", 18}, {"cell lists", 10}, {"column lines", 6}};

// A grid of 3 x 2 grid lines and 2 levels (G 1 3 2 2), with the data model
// allocated, in a working directory of its own with an empty log.
class UnstrucFile : public ::testing::Test {
 protected:
  // in_ is built from *dir_, so dir_ has to be declared first.
  explicit UnstrucFile(const std::string& fixedDir = "") : dir_(makeDir(fixedDir)), in_(*dir_) {}

  void SetUp() override {
    test::SmallModel model;
    model.gridI = 3;
    model.gridJ = 2;
    model.gridK = 2;
    test::allocateSmallModel(model);
    // Written after the allocation, so that the log holds only what the reading and writing add.
    // One test compares it as a whole.
    dir_->write("rezizo.mpi1", "");
  }
  void TearDown() override { resetArrayPointers(); }

  // Writes `text` as "unstruc" and reads it.
  int readText(const std::string& text) {
    dir_->write("unstruc", text);
    return readFile("unstruc");
  }
  // Returns the reader's code, or -1000, which no test expects, if the file cannot be opened.
  // EXPECT is used because ASSERT does not compile in a function that returns a value.
  int readFile(const char* name) {
    std::FILE* f = std::fopen(name, "r");
    EXPECT_NE(f, nullptr) << name;
    return f ? readUnstrucFile(f, name) : -1000;
  }
  std::string log() const { return dir_->read("rezizo.mpi1"); }

  std::unique_ptr<CaseDir> dir_;
  InDir in_;

 private:
  static std::unique_ptr<CaseDir> makeDir(const std::string& fixedDir) {
    // An empty name leaves the choice of directory to CaseDir. The refusal tests pass a name of
    // their own.
    return fixedDir.empty() ? std::make_unique<CaseDir>() : std::make_unique<CaseDir>(fixedDir);
  }
};

TEST_F(UnstrucFile, Version3FillsTheGridAndWritesItBackUnchanged) {
  const std::string text = fixture("unstruc_v3_2x1x1");
  ASSERT_EQ(readText(text), 0);

  // The header gives, in this order, version, cells, surfaces, blocks, block connections, joined
  // pairs, nested records and points: 3 2 11 1 1 1 1 12.
  EXPECT_EQ(UnstrucVersion, 3);
  EXPECT_EQ(NoPoints, 12);
  EXPECT_EQ(NoCells, 2);
  EXPECT_EQ(NoSurface, 11);
  EXPECT_EQ(NoBlocks, 1);
  EXPECT_EQ(NoConnections, 1);
  EXPECT_EQ(NoConnSurfaces, 1);
  EXPECT_EQ(NoNestBoundSurf, 1);
  EXPECT_EQ(NoCells3D, 2);
  EXPECT_EQ(NoSurface3D, 11);
  EXPECT_EQ(NoBlocks3D, 1);

  EXPECT_EQ(Pz[3], 0.8);
  EXPECT_EQ(Cpoint3[2], 6);
  EXPECT_EQ(Csurfw[2], 2);
  EXPECT_EQ(Ccellw[2], 1);
  EXPECT_EQ(Fcell2[2], 2);

  // The block line begins with its i and j ranges, and its cell, surface and point ranges stand
  // near the end, before the level values.
  const Block& b = Blocks[1];
  EXPECT_EQ(b.iLast, 2);
  EXPECT_EQ(b.zLevelFlag, 1);
  EXPECT_EQ(b.uniformLevels, 5);
  EXPECT_EQ(b.storedInt3, 9);
  EXPECT_EQ(b.lastPoint, 12);
  EXPECT_EQ(b.uniformTop, 3.0);
  EXPECT_EQ(b.activeFlag, 0) << "a block ending at i line 2 is not set active";

  EXPECT_EQ(Connections[0].i2, 2);
  EXPECT_EQ(Connections[0].j2, 4);
  EXPECT_EQ(ConnSurfPair[1][0], 2);

  // A group has a line with its numbers, among them the count of surfaces and the count of polygon
  // points, and then its surfaces and points follow. The two counts tell the reader how many to
  // take.
  const DischargeGroup& out = DischargeGroups[2];
  EXPECT_EQ(out.groupKind, 0);
  EXPECT_EQ(out.boundaryType, 1);
  EXPECT_EQ(out.surfaceCount, 1);
  EXPECT_EQ(out.surfaceList[0], 8);
  EXPECT_EQ(out.xyCount, 2);
  EXPECT_EQ(out.polygonY[1], 5.0);
  EXPECT_EQ(out.discharge, 100.0);
  EXPECT_EQ(out.toLevel, 151);
  EXPECT_EQ(DischargeGroups[3].componentNo, 1);
  EXPECT_EQ(DischargeGroups[3].componentValue, 2.5);

  EXPECT_EQ(CellLists[0].listId, 3);
  EXPECT_EQ(CellLists[0].cellCount, 2);
  EXPECT_EQ(CellLists[0].listValue, 1.5);
  EXPECT_EQ(CellLists[0].listCells[1], 2);

  // Level index 0 of a column holds the number of its first cell, with 0 for a column without
  // cells. Index 1 is the bed and NoGridK the water level. Column (2,1) begins with cell 2, stored
  // as 2.0.
  EXPECT_EQ(GridZ[2][1][0], 2.0);
  EXPECT_EQ(GridZ[1][0][0], 0.0);
  EXPECT_EQ(GridZ[2][0][1], 0.8);
  EXPECT_EQ(GridZ[2][0][GSets.NoGridK], 3.0);
  EXPECT_EQ(GridX[2][1], 20.0);
  EXPECT_EQ(GridY[2][1], 5.0);
  EXPECT_EQ(UnstrucExtentX, 20.0);
  EXPECT_EQ(UnstrucExtentY, 5.0);

  EXPECT_EQ(NestBoundFileInt[1], 7);
  EXPECT_EQ(NestBoundSurf[1], 4);
  EXPECT_EQ(NestBoundFlux[1], 0.25);
  // The record is one line with its surface, block and flux, then four donor lines of cell, weight
  // and a direction of three numbers. Donors count from 0, so this is the second one.
  EXPECT_EQ(NestDonorCell[1][1], 1);
  EXPECT_EQ(NestDonorWeight[1][0], 0.5);
  EXPECT_EQ(NestDonorDir[1][1][0], -1.0);

  FSets.UnstrucFormat = 3;
  EXPECT_EQ(writeUnstruc(), 0);
  // Compared with the text that was read, so a value that changes in reading or in writing shows
  // up in its section.
  expectSameSections(text, dir_->read("unstruc"), LayoutV3);
  EXPECT_EQ(std::string(StatusText), " Have written unstruc file       ");
}

// Points and column levels that six decimals do not hold come back as the
// same doubles: a grid read back is the grid that was written.
TEST_F(UnstrucFile, Version3WritesPositionsAndLevelsThatReadBackExactly) {
  ASSERT_EQ(readText(fixture("unstruc_v3_2x1x1")), 0);
  // With six decimals x would come back as 20 and z as 0.800003, so the test fails if the writer
  // rounds.
  const double z = 0.8 + 1.0 / 3e5, x = 20 + 1e-9, level = 3.0 - 2.0 / 7;
  Pz[3] = z;
  Px[2] = x;
  GridZ[2][0][GSets.NoGridK] = level;
  GridZ[2][0][1] = z;
  FSets.UnstrucFormat = 3;
  ASSERT_EQ(writeUnstruc(), 0);
  const std::vector<std::string> lines = splitLines(dir_->read("unstruc"));
  EXPECT_EQ(lines.at(1), "0.000000 0.000000 1.000000") << "six decimals where they are exact";
  // Cleared so that the values checked below can only come from the file.
  Pz[3] = Px[2] = GridZ[2][0][GSets.NoGridK] = GridZ[2][0][1] = 0;
  ASSERT_EQ(readFile("unstruc"), 0);
  EXPECT_EQ(Pz[3], z);
  EXPECT_EQ(Px[2], x);
  EXPECT_EQ(GridZ[2][0][GSets.NoGridK], level);
  EXPECT_EQ(GridZ[2][0][1], z);
}

TEST_F(UnstrucFile, Version4ReadsLevelsOnlyAndWritesItBackUnchanged) {
  // Marks in places that a version-4 file says nothing about. They must survive the reading, which
  // shows that it leaves those tables alone.
  Px[1] = 99;
  Cpoint1[1] = 5;
  GridZ[1][1][GSets.NoGridK + 1] = -7;
  const std::string text = fixture("unstruc_v4_block");
  ASSERT_EQ(readText(text), 0);

  EXPECT_EQ(UnstrucVersion, 4);
  EXPECT_EQ(NoCells, 2);
  EXPECT_EQ(NoSurface, 11);
  EXPECT_EQ(NoPoints, 12);
  EXPECT_EQ(NoBlocks, 1);
  EXPECT_EQ(Px[1], 99) << "points are not in a version-4 file";
  EXPECT_EQ(Cpoint1[1], 5) << "cells are not in a version-4 file";

  EXPECT_EQ(GridZ[0][1][1], 1.1);
  EXPECT_EQ(GridZ[1][1][1], 0.95);
  EXPECT_EQ(GridZ[2][1][1], 0.85);
  EXPECT_EQ(GridZ[1][1][GSets.NoGridK], 2.6);
  EXPECT_EQ(GridZ[2][0][GSets.NoGridK], 2.5);
  EXPECT_EQ(GridZ[1][1][0], 1.0);
  EXPECT_EQ(GridZ[2][1][0], 2.0);
  EXPECT_EQ(GridZ[1][1][GSets.NoGridK + 1], -7) << "the previous water level is not in the column lines";
  EXPECT_EQ(GridX[2][0], 20.0);

  FSets.UnstrucFormat = 4;
  // Written from the globals just read; the marks set above do not appear because this version
  // writes no points or cells.
  EXPECT_EQ(writeUnstruc(), 0);
  expectSameSections(text, dir_->read("unstruc"), LayoutV4);
}

TEST_F(UnstrucFile, Version2MapPlacesCrossingsAndRoundTrips) {
  ASSERT_EQ(readText(fixture("unstruc_v3_2x1x1")), 0);
  FSets.UnstrucFormat = 2;
  ASSERT_EQ(writeUnstruc(), 0);
  const std::string v2 = dir_->read("unstruc");
  const std::vector<std::string> lines = splitLines(v2);
  // Version 2 ends its header with the two grid sizes of G 1, here 3 2, which have to agree with
  // the control file when it is read.
  EXPECT_EQ(lines.front(), "2 2 11 1 1 1 1 12 3 2");
  // The map: rows of grid lines 1..4, entries 1..3, after the cell lists.
  const std::vector<std::string> map(lines.end() - 9, lines.end() - 5);
  // Row i, entry j is the first cell of column (i, j), so cell 1 begins column (1,1) and cell 2
  // column (2,1). The five lines after the map are the nested record.
  EXPECT_EQ(map, (std::vector<std::string>{" 1 0 0", " 2 0 0", " 0 0 0", " 0 0 0"}));

  // The structured tables are emptied over their full range, borders included. Version 2 stores no
  // column lines, so what is found below was rebuilt from the map, the cells and the points.
  for (int i = 0; i <= GSets.NoGridI + 1; ++i)
    for (int j = 0; j <= GSets.NoGridJ + 1; ++j) {
      GridX[i][j] = GridY[i][j] = 0;
      for (int k = 0; k <= GSets.NoGridK + 1; ++k) GridZ[i][j][k] = 0;
    }
  ASSERT_EQ(readFile("unstruc"), 0);
  EXPECT_EQ(UnstrucVersion, 2);
  EXPECT_EQ(GridX[2][1], 20.0);
  EXPECT_EQ(GridY[0][1], 5.0);
  EXPECT_EQ(GridZ[1][0][1], 0.9);
  EXPECT_EQ(Grid2D[grid2d::initialBedLevel][1][0], 0.9);
  EXPECT_EQ(GridZ[2][1][GSets.NoGridK], 3.0);
  // The previous water level is set along with the present one here, while a version-4 file leaves
  // it as it was.
  EXPECT_EQ(GridZ[2][1][GSets.NoGridK + 1], 3.0);
  EXPECT_EQ(UnstrucExtentX, 10.0) << "the map takes in crossing (i, j) of each column with cells";

  // Writing again from the rebuilt tables must give the same text, so nothing is lost on the way
  // through version 2.
  ASSERT_EQ(writeUnstruc(), 0);
  EXPECT_EQ(dir_->read("unstruc"), v2);
}

TEST_F(UnstrucFile, Version0ReadsGroupsWithoutPolygonsAndAShortMap) {
  // Both marks lie where the map has no entry. The checks for 0 show that a missing entry is read
  // as a column without cells and not skipped.
  GridZ[2][2][0] = 7;  // in the row that ends early
  GridZ[4][3][0] = 7;  // where the file ends
  ASSERT_EQ(readText(fixture("unstruc_v0_column")), 0);

  EXPECT_EQ(UnstrucVersion, 0);
  EXPECT_EQ(NoPoints, 12);
  EXPECT_EQ(NoCells, 2);
  EXPECT_EQ(GridZ[1][1][0], 1.0);
  EXPECT_EQ(GridZ[2][2][0], 0.0);
  EXPECT_EQ(GridZ[4][3][0], 0.0);

  // Bed from the bottom cell, water level from the top of the column.
  EXPECT_EQ(GridZ[0][0][1], 1.0);
  EXPECT_EQ(GridZ[1][0][1], 0.9);
  EXPECT_EQ(GridZ[1][1][1], 0.95);
  EXPECT_EQ(GridZ[0][1][1], 1.1);
  EXPECT_EQ(GridZ[0][0][GSets.NoGridK], 3.0);
  EXPECT_EQ(GridZ[1][0][GSets.NoGridK], 3.1);
  EXPECT_EQ(GridZ[1][1][GSets.NoGridK], 3.3);
  EXPECT_EQ(GridZ[0][1][GSets.NoGridK + 1], 3.2);

  EXPECT_EQ(DischargeGroups[1].surfaceList[0], 4);
  EXPECT_EQ(DischargeGroups[1].discharge, 50.0);
  EXPECT_EQ(DischargeGroups[1].xyCount, 0);
  EXPECT_EQ(DischargeGroups[1].toLevel, 2) << "a group with a discharge is warned about, not raised";
  EXPECT_EQ(DischargeGroups[2].toLevel, 2) << "raised to the surface with F 276 1";
  EXPECT_EQ(DischargeGroups[2].surfaceList[0], 2);
  // The whole log is compared: only group 1, which has a discharge, is warned about, and group 2
  // is changed without a line.
  EXPECT_EQ(log(),
            "Warning, low value on TO integer in dialog box for discharge group 1\n"
            "Advice: if you are not sure what you are doing: increase number to at least 4,\n"
            "Regenerate the discharge groups and make a new unstruc file\n\n");
}

TEST_F(UnstrucFile, MapRowsMayEndWithCarriageReturns) {
  std::string text = fixture("unstruc_v0_column");
  std::string crlf;
  // Turns each newline into a carriage return and a newline. The return at the end of the short
  // row must not be taken for an entry, nor the row be continued from the next one.
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  GridZ[2][2][0] = 7;
  ASSERT_EQ(readText(crlf), 0);
  EXPECT_EQ(GridZ[1][1][0], 1.0);
  EXPECT_EQ(GridZ[2][1][0], 0.0);
  EXPECT_EQ(GridZ[2][2][0], 0.0) << "the short row still ends at its line end";
  EXPECT_EQ(GridZ[1][1][GSets.NoGridK], 3.3);
}

// Where blocks are joined, two cells may name each other on sides that are
// not opposite: the joined blocks' grid lines may turn.
TEST_F(UnstrucFile, JoinedCellsMayNameEachOtherOnTurnedSides) {
  const std::string text = fixture("unstruc_v3_2x1x1");
  // A cell line holds the cell's number, eight points, six surfaces and six neighbours. In this
  // one cell 2 names cell 1 as its first neighbour, although cell 1 names cell 2 as its second,
  // the east one. It is accepted because the header gives a block connection; without one the same
  // line is refused further down.
  EXPECT_EQ(readText(withLine(text, 14, "2 3 6 5 8 9 12 11 7 8 9 2 10 11 1 0 0 0 0 0 ")), 0) << log();
  EXPECT_EQ(Ccells[2], 1);
  EXPECT_EQ(Ccelle[1], 2);
}

TEST_F(UnstrucFile, BlockOutsideTheGridStopsReading) {
  const std::string text = fixture("unstruc_v3_2x1x1");
  const int blockLine = 26;
  // The second number is the last i line, 3 in place of 2. The block no longer fits the model of 3
  // grid lines. This fault is returned as a code and does not end the process.
  EXPECT_EQ(readText(withLine(text, blockLine, "1 3 1 1 0 1 5 7 8 9 1 2 1 11 1 12 0 0.5 3.0")), -55);
  EXPECT_EQ(Blocks[1].activeFlag, 1) << "set before the range tests";
  EXPECT_EQ(readText(withLine(text, blockLine, "1 3 1 2 0 1 5 7 8 9 1 2 1 11 1 12 0 0.5 3.0")), -54)
      << "the j test comes first";
  EXPECT_EQ(readText(withLine(text, blockLine, "1 2 1 2 0 1 5 7 8 9 1 2 1 11 1 12 0 0.5 3.0")), -54);
}

TEST_F(UnstrucFile, WriterNamesTheFileAfterDebugDryAndBlockMode) {
  ASSERT_EQ(readText(fixture("unstruc_v3_2x1x1")), 0);
  // readText left this file behind. It is removed so that the checks below show what the writer
  // itself made.
  std::filesystem::remove(dir_->path() / "unstruc");
  const std::string warning = "WARNING: You are writing an unstruc file which does not cover the whole domain\n";

  FSets.UnstrucFormat = 2;
  // First cell 0 marks the column as dry, though block 1 covers it. The version 2 writer counts
  // such columns, returns 1 and changes the file name.
  GridZ[2][1][0] = 0;  // a dry column of block 1
  EXPECT_EQ(writeUnstruc(), 1);
  EXPECT_TRUE(dir_->exists("unstruc.dry"));
  EXPECT_FALSE(dir_->exists("unstruc"));
  EXPECT_NE(log().find(warning), std::string::npos);

  // Emptied so that the warning found next belongs to the second call.
  dir_->write("rezizo.mpi1", "");
  // The column is still dry, but the debug name is used and not the dry one.
  DebugDumpFlag = 2;
  EXPECT_EQ(writeUnstruc(), 1);
  EXPECT_TRUE(dir_->exists("unstruc.dbg"));
  EXPECT_NE(log().find(warning), std::string::npos);

  DebugDumpFlag = 0;
  FSets.UnstrucFormat = 3;
  // Block 3 of 4 puts its number into the names and also writes koordina.mpi4.m, the overlap lines
  // meant for the next process.
  MpiBlock = 3;
  NoProcesses = 4;
  EXPECT_EQ(writeUnstruc(), 0) << "versions 3 and 4 count no dry columns";
  for (const char* name : {"unstruc.mpi3", "koomin.mpi3.bed", "koordina.mpi3.t", "koordina.mpi4.m", "koordina.si1"})
    EXPECT_TRUE(dir_->exists(name)) << name;
  EXPECT_FALSE(dir_->exists("unstruc"));
  EXPECT_FALSE(dir_->exists("koordina.si2"));
  // The last two i lines of block 1, j = 1..NoGridJ - 1.
  EXPECT_EQ(dir_->read("koordina.mpi4.m"),
            "1 1 10.000000 5.000000 0.900000 3.000000\n"
            "2 1 20.000000 5.000000 0.800000 3.000000\n");

  // The last process of a chain writes no overlap lines for a process that
  // does not exist, and a process's koordina file holds its block's crossings
  // only, not the rest of the tables G 1 sizes for the whole chain.
  std::filesystem::remove(dir_->path() / "koordina.mpi4.m");
  // Block 3 is now the last process, so there is no next one to write overlap lines for. With the
  // last i line at 1, one crossing is left for its own koordina file.
  NoProcesses = 3;
  Blocks[1].iLast = 1;
  EXPECT_EQ(writeUnstruc(), 0);
  EXPECT_FALSE(dir_->exists("koordina.mpi4.m"));
  EXPECT_EQ(dir_->read("koordina.mpi3.t"), "1 1 10.000000 5.000000 0.900000 3.000000\n");
  NoProcesses = 1;
}

TEST_F(UnstrucFile, SideFilesHoldTheStructuredGrid) {
  ASSERT_EQ(readText(fixture("unstruc_v3_2x1x1")), 0);
  NoBlocks = 2;
  Blocks[2] = Blocks[1];
  Blocks[2].jFirst = Blocks[2].jLast = 2;
  GridZ[1][2][1] = 0.7;
  FSets.UnstrucFormat = 3;
  ASSERT_EQ(writeUnstruc(), 0);
  // The bed file holds i, j, x, y and the bed level. The koordina.t file below adds the water
  // level as a sixth number.
  EXPECT_EQ(dir_->read("koomin.bed"),
            "1 1 10.000000 5.000000 0.900000\n"
            "2 1 20.000000 5.000000 0.800000\n");
  EXPECT_EQ(dir_->read("koordina.t"),
            "1 1 10.000000 5.000000 0.900000 3.000000\n"
            "2 1 20.000000 5.000000 0.800000 3.000000\n");
  // The side file of a block includes the lines before its first ones: i from 0 to 2 and j from 0
  // to 1, which makes six crossings.
  EXPECT_EQ(splitLines(dir_->read("koordina.si1")).size(), 6u);
  // Block 2's j lines counted from block 1's last line.
  const std::vector<std::string> si2 = splitLines(dir_->read("koordina.si2"));
  ASSERT_EQ(si2.size(), 6u);
  EXPECT_EQ(si2[0], "0 0 0.000000 5.000000 1.000000");
  // j runs fastest, so the fourth line is crossing (1, 1) of the block, which is (1, 2) of the
  // grid, where the test put the bed at 0.7.
  EXPECT_EQ(si2[3], "1 1 0.000000 0.000000 0.700000");
}

TEST_F(UnstrucFile, FilesThatCannotBeOpenedAreReported) {
  ASSERT_EQ(readText(fixture("unstruc_v3_2x1x1")), 0);
  std::filesystem::remove(dir_->path() / "unstruc");
  // A directory of the same name makes the opening fail whatever rights the user has.
  std::filesystem::create_directory(dir_->path() / "unstruc");
  EXPECT_EQ(writeUnstruc(), -4);
  EXPECT_EQ(dir_->read("rezizo"), "Error: can not open 'unstruc' file (Is a directory)\n");
  // Nothing else is written once the main file cannot be opened.
  EXPECT_FALSE(dir_->exists("koomin.bed"));

  std::filesystem::remove(dir_->path() / "unstruc");
  std::filesystem::create_directory(dir_->path() / "koordina.t");
  // The files are written one after the other: koomin.bed is already there when koordina.t fails,
  // and the block's side file is not reached. The code differs from the -4 for the main file.
  EXPECT_EQ(writeUnstruc(), 1);
  EXPECT_EQ(std::string(StatusText), "have not written 'koordina.t' file");
  EXPECT_TRUE(dir_->exists("koomin.bed"));
  EXPECT_FALSE(dir_->exists("koordina.si1"));
}

TEST_F(UnstrucFile, NumberedWriterTakesTheNextFreeNumber) {
  ASSERT_EQ(readText(fixture("unstruc_v3_2x1x1")), 0);
  // Numbers 0 and 1 are taken, so the next snapshot has to be number 2 and must leave these two
  // alone.
  dir_->write("unstruc.0", "kept\n");
  dir_->write("unstruc.1", "kept\n");
  FSets.F101Intervals[1] = 50;
  Iter = 60;
  writeUnstrucNumbered();
  EXPECT_FALSE(dir_->exists("unstruc.2")) << "60 is no multiple of 50";

  Iter = 100;
  writeUnstrucNumbered();
  ASSERT_TRUE(dir_->exists("unstruc.2"));
  EXPECT_EQ(dir_->read("unstruc.0"), "kept\n");
  const std::string snapshot = dir_->read("unstruc.2");
  const std::vector<std::string> lines = splitLines(snapshot);
  // A snapshot has version 1, whose header lacks the two grid sizes that end a version 2 header.
  EXPECT_EQ(lines.front(), "1 2 11 1 1 1 1 12");
  const std::vector<std::string> map(lines.end() - 9, lines.end() - 5);
  // Same map as in version 2, but with the blank after each entry and not before it.
  EXPECT_EQ(map, (std::vector<std::string>{"1 0 0 ", "2 0 0 ", "0 0 0 ", "0 0 0 "}));

  // Read back as version 1, the next snapshot is the same grid.
  ASSERT_EQ(readFile("unstruc.2"), 0);
  EXPECT_EQ(UnstrucVersion, 1);
  writeUnstrucNumbered();
  EXPECT_EQ(dir_->read("unstruc.3"), snapshot);

  // An interval of 0 switches the snapshots off. Iter is still 100, a step at which one was
  // written before.
  FSets.F101Intervals[1] = 0;
  writeUnstrucNumbered();
  EXPECT_FALSE(dir_->exists("unstruc.4"));
}

TEST_F(UnstrucFile, KoordinaWriterFollowsTheSurfaceUpdateFlag) {
  ASSERT_EQ(readText(fixture("unstruc_v3_2x1x1")), 0);
  // With the flag set, a line ends at the bed level. Without it, the water level follows as a
  // sixth number, as the second half of the test shows.
  KSets.SurfaceUpdateFlag = 1;
  writeKoordina();
  std::vector<std::string> lines = splitLines(dir_->read("koordina.new"));
  ASSERT_EQ(lines.size(), 6u);  // i = 1..3, j = 1..2
  // j runs fastest here too, so after (1,1) and (1,2) the third line is crossing (2,1).
  EXPECT_EQ(lines[2], "2 1 20.000000 5.000000 0.800000");
  EXPECT_TRUE(dir_->exists("koordina.si1"));

  KSets.SurfaceUpdateFlag = 0;
  MpiBlock = 2;
  writeKoordina();
  lines = splitLines(dir_->read("koorina.mpi2.new"));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[2], "2 1 20.000000 5.000000 0.800000 3.000000");
}

// Files the reader refuses: the process ends with the code and the log
// holds the message.
struct BadFile {
  const char* name;
  const char* base;
  std::function<std::string(const std::string&)> edit;
  int code;
  std::string logPart;
  // For a fault that lies in the control values and not in the file. It runs in the test before
  // the child process reads, so the child sees the changed globals.
  std::function<void()> setup = nullptr;
};

// GoogleTest calls this to show the parameter in its messages; without it the struct would be
// printed as raw bytes.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

std::function<std::string(const std::string&)> line(int n, const std::string& text) {
  return [n, text](const std::string& s) { return withLine(s, n, text); };
}

// The first `n` lines of the text.
std::function<std::string(const std::string&)> firstLines(int n) {
  return [n](const std::string& s) {
    std::vector<std::string> lines = splitLines(s);
    // Cuts the text, as in a file that was not written to its end: 5 lines keep the header and
    // four points, so the reader stops inside point 5. A count above the length would add empty
    // lines.
    lines.resize(n);
    return joinLines(lines);
  };
}

// The text with line `n` (from 0) written twice.
std::function<std::string(const std::string&)> repeatLine(int n) {
  return [n](const std::string& s) {
    std::vector<std::string> lines = splitLines(s);
    // The copy goes in before line n, so that line and those after it move down by one while the
    // counts in the header stay the same.
    lines.insert(lines.begin() + n, lines.at(n));
    return joinLines(lines);
  };
}

class UnstrucRefusal : public UnstrucFile, public ::testing::WithParamInterface<BadFile> {
 protected:
  // The case name is part of the directory name, so cases that run at the same time do not share a
  // directory.
  UnstrucRefusal() : UnstrucFile(std::string("unstruc-refusal-") + GetParam().name) {}
};

TEST_P(UnstrucRefusal, EndsTheProcessWithItsMessage) {
  const BadFile& c = GetParam();
  if (c.setup) c.setup();
  const std::string text = c.edit(fixture(c.base));
  // Only the low eight bits of an exit code reach the parent, so -1 is compared as 255 and -5 as
  // 251.
  EXPECT_EXIT(readText(text), ::testing::ExitedWithCode(c.code & 0xff), "");
  // What the child read into its globals is gone when it ends; the log file in the shared
  // directory is what the parent can look at.
  EXPECT_NE(log().find(c.logPart), std::string::npos) << log();
}

// The three fixtures give different faults something to break: the first has two cells side by
// side, the second has two cells above each other in one column, and the third has no points or
// cells, only column lines.
const char* const V3 = "unstruc_v3_2x1x1";
const char* const V0 = "unstruc_v0_column";
const char* const V4 = "unstruc_v4_block";

// A row changes one thing in a file that is otherwise read without error, so the message can be
// traced to that change. Counts above the allocated arrays end with -5, the other faults with -1.
// Suggested sizes lie one above the count, as 1002 for 1001 cells. In the point, cell and surface
// ranges 0 stands for none, while a group's surfaces begin at 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnstrucRefusal,
    ::testing::Values(
        BadFile{"MoreCellsThanF65", V3, line(0, "3 1001 11 1 1 1 1 12"), -5,
                "Error reading the 'unstruc' file: the allocated arrays are smaller than the \n"
                "data in the file. Increase the values on the F 65 data set in the control\n"
                "file and try again\nThis grid needs at least: F 65 1002 "},
        // The line to copy asks for one row more than the records.
        BadFile{"NestedRecordsFillTheTable", V3, line(0, "3 2 11 1 1 1 10000 12"), -5,
                " 10001 "},
        BadFile{"JoinedPairsFillTheTable", V3, line(0, "3 2 11 1 1 1000 1 12"), -5, "the allocated arrays are smaller"},
        BadFile{"HundredBlocks", V3, line(0, "3 2 11 100 1 1 1 12"), -1,
                "Error reading the 'unstruc' file: 100 blocks, at most 99 fit (line 1)\n"},
        BadFile{"TooManyConnections", V3, line(0, "3 2 11 1 201 1 1 12"), -1,
                "201 block connections, at most 200 fit (line 1)\n"},
        BadFile{"NegativeCount", V3, line(0, "3 -2 11 1 1 1 1 12"), -1, "a count in the header is negative (line 1)\n"},
        BadFile{"UnknownVersion", V3, line(0, "5 2 11 1 1 1 1 12"), -1, "unknown version 5 (line 1)\n"},
        BadFile{"EmptyFile", V3, [](const std::string&) { return std::string(); }, -1,
                "the header line cannot be read (line 1)\n"},
        BadFile{"Version2SizesDiffer", V3, line(0, "2 2 11 1 1 1 1 12 4 2"), -1,
                "Error: The two first integers on the G 1 data set in the control file\n"
                "must be the same as when the unstruc file was created (G 1 4 2 ..).\n"},
        BadFile{"G25ListsMoreBlocks", V3, [](const std::string& s) { return s; }, -1,
                "Error on first integer on G 25 data set in control file\n", [] { NoBlockGroupEntries = 2; }},
        BadFile{"IncompleteCellLine", V3, line(14, "2 3 6 5 8 9 x"), -1,
                "Error reading the 'unstruc' file: read 1 complete cell lines, expected 2 (line 15)\n"},
        BadFile{"CellPointOutOfRange", V3, line(13, "1 2 5 4 7 8 11 13 1 2 3 4 5 6 0 2 0 0 0 0 "), -1,
                "point 13 of cell 1 lies outside 0..12 (line 14)\n"},
        BadFile{"CellNeighbourOutOfRange", V3, line(13, "1 2 5 4 7 8 11 10 1 2 3 4 5 6 0 3 0 0 0 0 "), -1,
                "neighbour cell 3 of cell 1 lies outside 0..2 (line 14)\n"},
        BadFile{"SurfaceCellOutOfRange", V3, line(16, "2 5 11 8 1 -2 "), -1,
                "cell -2 of surface 2 lies outside 0..2 (line 17)\n"},
        BadFile{"BlockBeginsAtLineZero", V3, line(26, "0 2 1 1 0 1 5 7 8 9 1 2 1 11 1 12 0 0.5 3.0"), -1,
                "block 1 begins at grid line i 0, j 1; the first line is 1 (line 27)\n"},
        BadFile{"BlockCellsOutOfRange", V3, line(26, "1 2 1 1 0 1 5 7 8 9 1 3 1 11 1 12 0 0.5 3.0"), -1,
                "cells 1..3 of block 1 lie outside 0..2 (line 27)\n"},
        BadFile{"PairSurfaceOutOfRange", V3, line(28, "2 12"), -1, "surface 12 of joined pair 1 lies outside 0..11 (line 29)\n"},
        BadFile{"GroupSurfaceOutOfRange", V3, line(30, "12 "), -1,
                "surface 12 of discharge group 1 lies outside 1..11 (line 31)\n"},
        BadFile{"GroupHoldsSurfaceZero", V3, line(30, "0 "), -1,
                "surface 0 of discharge group 1 lies outside 1..11 (line 31)\n"},
        BadFile{"GroupWithTooManySurfaces", V3, line(29, "1 0 0 1 151 1000001 2 100.0 0.0"), -1,
                "discharge group 1 has 1000001 surfaces, at most 1000000 fit (line 30)\n"},
        BadFile{"GroupWithTooManyPolygonPoints", V3, line(29, "1 0 0 1 151 1 5001 100.0 0.0"), -1,
                "discharge group 1 has 5001 polygon points, at most 5000 fit (line 30)\n"},
        BadFile{"CellListTooLong", V3, line(51, "3 101 1.5 1 2"), -1, "cell list 0 has 101 cells, at most 100 fit (line 52)\n"},
        BadFile{"CellListCellOutOfRange", V3, line(51, "3 2 1.5 1 3"), -1, "cell 3 of cell list 0 lies outside 0..2 (line 52)\n"},
        BadFile{"ColumnCellOutOfRange", V3, line(64, "3 0.9 3.0 10.0 5.0"), -1,
                "first cell 3 of column (1,1) lies outside 0..2 (line 65)\n"},
        BadFile{"NestedDonorOutOfRange", V3, line(68, "5 0.5 1.0 0.0 0.0"), -1,
                "donor cell 5 of nested-block record 1 lies outside 0..2 (line 69)\n"},
        BadFile{"NestedBlockOutOfRange", V3, line(67, "7 4 1 2 0.25"), -1,
                "block 2 of nested-block record 1 lies outside 0..1 (line 68)\n"},
        BadFile{"MapCellOutOfRange", V0, line(55, " 3 0 0"), -1, "first cell 3 of column (1,1) lies outside 0..2 (line 56)\n"},
        BadFile{"NegativeBlockCount", V3, line(0, "3 2 11 -1 1 1 1 12"), -1, "a count in the header is negative (line 1)\n"},
        BadFile{"BlockWithoutColumnsInI", V3, line(26, "1 0 1 1 0 1 5 7 8 9 1 2 1 11 1 12 0 0.5 3.0"), -1,
                "block 1 has no columns: i 1..0, j 1..1 (line 27)\n"},
        BadFile{"BlockWithoutColumnsInJ", V3, line(26, "1 2 1 -2147483648 0 1 5 7 8 9 1 2 1 11 1 12 0 0.5 3.0"), -1,
                "block 1 has no columns: i 1..2, j 1..-2147483648 (line 27)\n"},
        BadFile{"EndsInsideThePoints", V3, firstLines(5), -1,
                "Error reading the 'unstruc' file: the file ends inside point 5 (line 5)\n"},
        BadFile{"EndsInsideTheGroups", V3, firstLines(32), -1, "the file ends inside discharge group 1 (line 32)\n"},
        BadFile{"EndsInsideTheNestedRecords", V3, firstLines(70), -1, "the file ends inside nested-block record 1 (line 70)\n"},
        BadFile{"Version4EndsInsideTheColumnLines", V4, firstLines(33), -1,
                "the file ends inside the column lines of block 1 (line 33)\n"},
        BadFile{"SurfaceValueNotANumber", V3, line(17, "5 4 x 11 1 0 "), -1, "a value of surface 3 cannot be read (line 18)\n"},
        BadFile{"MapEntryNotANumber", V0, line(55, " x 0 0"), -1,
                "an entry of row 1 of the column map cannot be read (line 56)\n"},
        BadFile{"MapCellNegative", V0, line(55, " -1 0 0"), -1, "first cell -1 of column (1,1) lies outside 0..2 (line 56)\n"},
        // The repeated line shifts the columns after it: the first cells no longer match their columns.
        BadFile{"ColumnLineRepeated", V4, repeatLine(33), -1, "is also the first cell of column"},
        BadFile{"TopCellLinksBackDown", V0, line(14, "5 6 8 7 9 10 12 11 7 8 9 10 6 11 0 0 0 0 1 1 "), -1,
                "cell 2 names cell 1 as its top neighbour, but cell 1 does not name cell 2 back\n"},
        BadFile{"TopLinkNotReturned", V0, line(14, "5 6 8 7 9 10 12 11 7 8 9 10 6 11 0 0 0 0 0 0 "), -1,
                "cell 1 names cell 2 as its top neighbour, but cell 2 does not name cell 1 back\n"},
        BadFile{"CellIsItsOwnEastNeighbour", V3, line(13, "1 2 5 4 7 8 11 10 1 2 3 4 5 6 0 1 0 0 0 0 "), -1,
                "cell 1 is its own east neighbour\n"},
        BadFile{"CellIsItsOwnBottomNeighbour", V0, line(13, "1 2 4 3 5 6 8 7 1 2 3 4 5 6 0 0 0 0 1 2 "), -1,
                "cell 1 is its own bottom neighbour\n"},
        BadFile{"EastLinkNotReturned", V3, line(14, "2 3 6 5 8 9 12 11 7 8 9 2 10 11 0 0 0 0 0 0 "), -1,
                "cell 1 names cell 2 as its east neighbour, but cell 2 does not name cell 1 back\n"},
        BadFile{"TurnedLinkWithoutJoinedBlocks", V3,
                [](const std::string& s) {
                  // The same turned line that is accepted where blocks are joined, together with a
                  // header whose number of block connections is 0 in place of 1.
                  return withLine(withLine(s, 14, "2 3 6 5 8 9 12 11 7 8 9 2 10 11 1 0 0 0 0 0 "), 0,
                                  "3 2 11 1 0 1 1 12");
                },
                -1, "cell 1 names cell 2 as its east neighbour, but cell 2 does not name cell 1 back\n"},
        BadFile{"ColumnFirstCellIsATopCell", V0, line(55, " 2 0 0"), -1,
                "first cell 2 of column (1,1) is not a bottom cell: cell 1 lies below it (line 56)\n"},
        BadFile{"MapFirstCellInTwoColumns", V0, line(55, " 1 1 0"), -1,
                "first cell 1 of column (1,2) is also the first cell of column (1,1) (line 56)\n"},
        BadFile{"ColumnLinesFirstCellInTwoColumns", V3, line(66, "1 0.800000 3.000000 20.000000 5.000000"), -1,
                "first cell 1 of column (2,1) is also the first cell of column (1,1) (line 67)\n"},
        BadFile{"PointNotFinite", V3, line(1, "nan 0.0 1.0"), -1,
                "point 1 lies at x nan, y 0, level 1: beyond 1e+08 m in x or y or 1e+06 m in level (line 2)\n"},
        BadFile{"PointOfThousandsOfDigits", V3, line(1, std::string(5000, '9') + " 0.0 1.0"), -1,
                "point 1 lies at x inf, y 0, level 1: beyond 1e+08 m in x or y or 1e+06 m in level (line 2)\n"},
        BadFile{"PointAbsurdLevel", V3, line(2, "10.0 0.0 -1e300"), -1,
                "point 2 lies at x 10, y 0, level -1e+300: beyond 1e+08 m in x or y or 1e+06 m in level (line 3)\n"},
        BadFile{"ColumnLineNotFinite", V3, line(61, "0 inf 3.0 0.0 0.0"), -1,
                "a value of the column lines of block 1 is not a finite number (line 62)\n"},
        BadFile{"ColumnLineAbsurdLevels", V3, line(62, "0 -1e300 1e300 0.0 5.0"), -1,
                "column (0,1) of block 1 lies at x 0, y 5, levels -1e+300 and 1e+300: beyond"},
        BadFile{"GroupDischargeNotFinite", V3, line(29, "1 0 0 1 151 1 2 nan 0.0"), -1,
                "a value of discharge group 1 is not a finite number (line 30)\n"},
        BadFile{"NestedWeightNotFinite", V3, line(68, "2 1e400 1.0 0.0 0.0"), -1,
                "a value of nested-block record 1 is not a finite number (line 69)\n"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

// The F 65 line a refusal suggests runs: the grid generator builds the
// grid of the file again within it, and the flow solver its coarse levels
// after it (the multigrid of the equation solvers, the levels of the
// multi-level flow solution), for which the counts of the file leave no room.
class UnstrucF65Line : public ::testing::TestWithParam<const char*> {};

// Runs the engine twice in one directory. The first F 65 line is too small for the grid, so the
// run is refused and logs a line that would do. That line is then copied from the log into the
// control file, and the second run has to go through with it.
TEST_P(UnstrucF65Line, SuggestedLineRuns) {
  CaseDir dir("unstruc-f65-line");
  const std::string control = readSourceFile("tests/fixtures/channel/control");
  const std::string at = "F 2 U\n";
  // Works on a fresh copy of the control file each time, so the second call does not meet the F 65
  // line of the first. The settings under test stand before the F 65 line.
  auto withF65 = [&](const std::string& f65) {
    std::string text = control;
    text.replace(text.find(at), at.size(), std::string(GetParam()) + "K 1 2 50000\n" + f65 + "\nF 2 UW\n");
    return text;
  };
  dir.write("unstruc", readSourceFile("tests/fixtures/channel/unstruc"));
  dir.write("control", withF65("F 65 100 100 100 10 10"));
  const test::RunResult refused = test::runEngine(dir);
  ASSERT_EQ(refused.exitCode, -5);
  const std::string log = dir.read("rezizo.mpi1");
  // The message mentions F 65 once before it gives the line, so the search starts at the words
  // that lead to it. If they are missing, the start is npos, nothing is found and the ASSERT stops
  // the test.
  const size_t line = log.find("F 65 ", log.find("This grid needs at least: "));
  ASSERT_NE(line, std::string::npos) << log;
  dir.write("control", withF65(log.substr(line, log.find('\n', line) - line)));
  // Removed so that the log shown on failure belongs to the second run alone.
  std::filesystem::remove(dir.path() / "rezizo.mpi1");
  EXPECT_EQ(test::runEngine(dir).exitCode, 1) << dir.read("rezizo.mpi1");
}

// The names go by position, so they must stay in the order of the values below, and a fourth value
// would need a fourth name.
std::string levelsName(const ::testing::TestParamInfo<const char*>& info) {
  const char* const names[] = {"GridAlone", "Multigrid", "FlowLevels"};
  return names[info.index];
}

// The first value adds no setting, so the grid alone must fit. The other two add the coarse
// levels, which need room beyond the counts in the file.
INSTANTIATE_TEST_SUITE_P(Levels, UnstrucF65Line, ::testing::Values("", "F 168 3\nK 5 0 0 0 10 0 0\n", "F 152 3\n"),
                         levelsName);

}  // namespace
}  // namespace quelm::test
