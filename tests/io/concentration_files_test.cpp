#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "io/io.h"
#include "io/result_box.h"
#include "model/arrays.h"
#include "model/bed_arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "support/text_lines.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::CaseDir;

std::vector<std::string> lines(const std::string& text) { return test::textLines(text); }
std::string join(const std::vector<std::string>& l) { return test::joinLines(l); }

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool nearRelative(double want, double got, double tolerance) {
  return std::fabs(got - want) <= tolerance * std::fabs(want) + 1e-300;
}

// The result box (18 cells in 3 x 2 columns, bed cells of the columns
// i 2..4, j 2..3) with two components and three sediment sizes, in a
// transient run so that the old concentrations exist.
class ConcentrationFiles : public test::InCaseDir {
 protected:
  void SetUp() override {
    test::buildResultBox();
    FSets.NoComponents = 2;
    GSets.NoSizes = 3;
    const long cells = FSets.MaxCeller + 2L;
    Ccomp.reset();
    Ccomp.allocate(FSets.NoComponents, cells);
    for (Table2<double>* t : {&conc, &conc_old}) {
      t->reset();
      t->allocate(GSets.NoSizes + 1L, cells);
    }
    setBedLayers(2);
  }
  // Reading compres marks the components as read for the process; the
  // next case starts as a fresh process would.
  void TearDown() override {
    ComponentsRestarted = false;
    InCaseDir::TearDown();
  }

  static void setBedLayers(int layers) {
    FSets.NoBedLayers = layers;
    BSedDistrib.reset();
    BSedDistrib.allocate(FSets.NoBedLayers + 1L, GSets.NoSizes + 1L, (GSets.NoGridI + 3L) * (GSets.NoGridJ + 3L));
  }

  // Values of many digits and magnitudes, different in every size and cell.
  static double concValue(int s, int c) { return (s + 0.123456789) * std::pow(10.0, -(c % 7)) * (1 + c / 37.0); }
  static double compValue(int k, int c) { return (k == 0 ? 12.3456789 : 4.56789e-5) * (1 + c / 13.0); }

  // Thickness and fractions of a layer of a bed cell; the fractions sum to 1.
  static double bedValue(int layer, int slot, int b) {
    const double f1 = 0.1 + 0.0111111 * b, f2 = 0.3 + 0.01 * layer;
    switch (slot) {
      case 0: return 0.05 + 0.0123456 * b + layer;
      case 1: return f1;
      case 2: return f2;
      default: return 1 - f1 - f2;
    }
  }

  void fillBed() const {
    for (int layer = 0; layer < FSets.NoBedLayers; ++layer)
      for (int slot = 0; slot <= GSets.NoSizes; ++slot)
        for (int b = 1; b <= NoBedCells; ++b) BSedDistrib[layer][slot][b] = bedValue(layer, slot, b);
  }

  // A whole fracres file: the given lines, then for every bed cell they
  // leave out the values of the first of them.
  static std::string wholeFracres(const std::string& given) {
    std::set<std::pair<int, int>> columns;
    std::istringstream in(given);
    std::string first, rest;
    for (std::string line; std::getline(in, line);) {
      std::istringstream fields(line);
      int i, j;
      if (!(fields >> i >> j)) continue;
      columns.insert({i, j});
      if (rest.empty()) std::getline(fields, rest);
    }
    std::string text = given;
    for (int b = 1; b <= NoBedCells; ++b)
      if (!columns.count({Bkooi[b], Bkooj[b]}))
        text += std::to_string(Bkooi[b]) + " " + std::to_string(Bkooj[b]) + rest + "\n";
    return text;
  }

  void rename(const std::string& from, const std::string& to) const {
    std::filesystem::rename(dir_.path() / from, dir_.path() / to);
  }

  // The con2res text of the current concentrations, as written by letter F.
  std::vector<std::string> con2resLines() const {
    EXPECT_EQ(writeCon2res(), 0);
    return lines(dir_.read("con2res.new"));
  }
};

TEST_F(ConcentrationFiles, Con2resRoundTripRestoresEverySizeAndTheOldCopy) {
  for (int s = 1; s <= GSets.NoSizes; ++s)
    for (int c = 1; c <= NoCells; ++c) conc[s][c] = concValue(s, c);
  ASSERT_EQ(writeCon2res(), 0);
  EXPECT_STREQ(StatusText, "have written 'con2res' file ");
  const std::vector<std::string> l = lines(dir_.read("con2res.new"));
  // The header, a line per cell, the line of the grid and moment.
  ASSERT_EQ(l.size(), 2u + NoCells);
  EXPECT_EQ(l[0], "18 3");
  EXPECT_EQ(l.back().rfind("restart mark: plan ", 0), 0u) << l.back();
  const double sum1 = concValue(1, 1) + concValue(2, 1) + concValue(3, 1);
  EXPECT_TRUE(nearRelative(sum1, std::stod(l[1]), 1e-6)) << l[1];  // slot 0: the sum of the sizes

  rename("con2res.new", "con2res");
  for (Table2<double>* t : {&conc, &conc_old})
    for (int s = 0; s <= GSets.NoSizes; ++s)
      for (int c = 1; c <= NoCells; ++c) (*t)[s][c] = -1;
  FSets.FlagTSC = 1;
  FSets.SkipFracres = 1;
  EXPECT_EQ(readFracres(), 0);
  for (int c = 1; c <= NoCells; ++c) {
    SCOPED_TRACE("cell " + std::to_string(c));
    double sum = 0;
    for (int s = 1; s <= GSets.NoSizes; ++s) {
      EXPECT_TRUE(nearRelative(concValue(s, c), conc[s][c], 1e-6)) << conc[s][c];
      sum += concValue(s, c);
    }
    EXPECT_TRUE(nearRelative(sum, conc[0][c], 1e-6));
    for (int s = 0; s <= GSets.NoSizes; ++s) EXPECT_EQ(conc_old[s][c], conc[s][c]);
  }
  EXPECT_STREQ(StatusText, "have read 'con2res' file ");
}

// The concentrations come back to the last digit.
TEST_F(ConcentrationFiles, CompresRoundTripRestoresEveryComponent) {
  for (int k = 0; k < FSets.NoComponents; ++k)
    for (int c = 1; c <= NoCells; ++c) Ccomp[k][c] = compValue(k, c);
  ASSERT_EQ(writeCompres(), 0);
  EXPECT_STREQ(StatusText, "have written 'compres' file ");
  const std::vector<std::string> l = lines(dir_.read("compres"));
  // A line per cell, then the line of the grid and moment the file belongs to.
  ASSERT_EQ(l.size(), static_cast<size_t>(NoCells) + 1);
  EXPECT_EQ(l.back().rfind("restart mark: plan ", 0), 0u) << l.back();
  char first[80];
  std::snprintf(first, sizeof first, "%.16e %.16e ", compValue(0, 1), compValue(1, 1));
  EXPECT_EQ(l[0], first);

  for (int k = 0; k < FSets.NoComponents; ++k)
    for (int c = 1; c <= NoCells; ++c) Ccomp[k][c] = 0;
  FSets.SkipFracres = 1;
  EXPECT_EQ(readFracres(), 0);
  for (int k = 0; k < FSets.NoComponents; ++k)
    for (int c = 1; c <= NoCells; ++c)
      EXPECT_EQ(compValue(k, c), Ccomp[k][c]) << "component " << k << " cell " << c;
  EXPECT_STREQ(StatusText, "have read 'compres' file ");
}

// Two layers (F 37 up to 2, or F 134 = 2), or all layers top first.
TEST_F(ConcentrationFiles, FracresRoundTripRestoresTheLayers) {
  struct Case {
    int flagTsc, layers;
    std::vector<int> order;  // layers of a line, in file order
  };
  for (const Case& c : {Case{1, 2, {1, 0}}, Case{3, 2, {1, 0}}, Case{2, 4, {1, 0}}, Case{3, 4, {3, 2, 1, 0}}}) {
    SCOPED_TRACE("F 37 " + std::to_string(c.flagTsc) + ", F 134 " + std::to_string(c.layers));
    FSets.FlagTSC = c.flagTsc;
    setBedLayers(c.layers);
    fillBed();
    ASSERT_EQ(writeFracres(), 0);
    const std::vector<std::string> l = lines(dir_.read("fracres.new"));
    ASSERT_EQ(l.size(), NoBedCells + 1u);
    EXPECT_EQ(l.back().rfind("restart mark: plan ", 0), 0u) << l.back();
    EXPECT_EQ(l[0].substr(0, 4), "2 2 ");
    std::istringstream fields(l[0]);
    EXPECT_EQ(std::distance(std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>()),
              2 + static_cast<long>(c.order.size()) * (GSets.NoSizes + 1));

    rename("fracres.new", "fracres");
    setBedLayers(c.layers);
    FracresRead = 0;
    EXPECT_EQ(readFracres(), 0);
    EXPECT_EQ(FracresRead, 1);
    for (const int layer : c.order)
      for (int slot = 0; slot <= GSets.NoSizes; ++slot)
        for (int b = 1; b <= NoBedCells; ++b)
          EXPECT_NEAR(BSedDistrib[layer][slot][b], bedValue(layer, slot, b), 1e-6) << layer << " " << slot << " " << b;
    std::filesystem::remove(dir_.path() / "fracres");
  }
}

// In block mode every concentration file carries the block number, so the
// blocks of a chain keep their own cells.
TEST_F(ConcentrationFiles, BlockModeNamesCarryTheBlockNumber) {
  MpiBlock = 2;
  for (int c = 1; c <= NoCells; ++c) conc[2][c] = concValue(2, c);
  for (int c = 1; c <= NoCells; ++c) Ccomp[1][c] = 0.5 * c;
  fillBed();
  ASSERT_EQ(writeCon2res(), 0);
  ASSERT_EQ(writeFracres(), 0);
  ASSERT_EQ(writeCompres(), 0);
  EXPECT_TRUE(dir_.exists("con2res.mpi2.new"));
  EXPECT_TRUE(dir_.exists("fracres.mpi2.new"));
  EXPECT_TRUE(dir_.exists("compres.mpi2"));
  EXPECT_FALSE(dir_.exists("compres"));
  EXPECT_FALSE(dir_.exists("con2res.new"));

  rename("con2res.mpi2.new", "con2res.mpi2");
  rename("fracres.mpi2.new", "fracres.mpi2");
  setBedLayers(2);
  for (int c = 1; c <= NoCells; ++c) conc[2][c] = 0;
  for (int c = 1; c <= NoCells; ++c) Ccomp[1][c] = 0;
  FSets.FlagTSC = 1;
  EXPECT_EQ(readFracres(), 0);
  EXPECT_TRUE(nearRelative(concValue(2, 7), conc[2][7], 1e-6));
  EXPECT_TRUE(nearRelative(3.5, Ccomp[1][7], 1e-6));
  EXPECT_NEAR(BSedDistrib[1][0][3], bedValue(1, 0, 3), 1e-6);
}

TEST_F(ConcentrationFiles, NumberedFilesTakeTheFirstFreeNumber) {
  PSets.NumberedOutput = 5;
  dir_.write("compres.000", "");
  dir_.write("compres.001", "");
  ASSERT_EQ(writeCompres(), 0);
  EXPECT_TRUE(dir_.exists("compres.002"));
  EXPECT_EQ(dir_.read("compres.001"), "");
  ASSERT_EQ(writeCon2res(), 0);
  EXPECT_TRUE(dir_.exists("con2res.000"));
  EXPECT_FALSE(dir_.exists("con2res.new"));

  MpiBlock = 2;
  ASSERT_EQ(writeCon2res(), 0);
  EXPECT_TRUE(dir_.exists("con2res.mpi2.000"));
  ASSERT_EQ(writeCompres(), 0);
  EXPECT_TRUE(dir_.exists("compres.mpi2.000"));
  EXPECT_FALSE(dir_.exists("compres.003"));

  FSets.NoComponents = 0;
  EXPECT_EQ(writeCompres(), -1);
  EXPECT_FALSE(dir_.exists("compres.mpi2.001"));
}

// A fracres line is refused when the fractions of a layer miss 1 by more
// than 0.001; the thickness in slot 0 never counts.
TEST_F(ConcentrationFiles, FractionSumsWithinOneThousandthAreAccepted) {
  struct Case {
    int flagTsc, layers;
    const char* line;
    const char* refusal;  // null: accepted, with this value of size 3 in layer 1
    double size3 = 0;
  };
  const Case cases[] = {
      {1, 2, "2 2 7.5 0.2 0.3 0.5005 1.0 0.5 0.25 0.25\n", nullptr, 0.5005},
      {1, 2, "2 2 0.5 0.2 0.3 0.4995 0.5 0.5 0.25 0.25\n", nullptr, 0.4995},
      {1, 2, "2 2 0.5 0.2 0.3 0.502 0.5 0.5 0.25 0.25\n", "Error in fracres, i=2,j=2, sum of fractions = 1.002000\n"},
      {1, 2, "3 2 0.5 0.2 0.3 0.5 0.0 0.5 0.25 0.2\n", "Error in fracres, i=3,j=2, sum of fractions = 0.950000\n"},
      {3, 3, "2 3 0.1 0.2 0.3 0.5 0.1 0.2 0.3 0.5 0.1 0.2 0.3 0.498\n",
       "Error in fracres, i=2,j=3, layer 0, sum of fractions = 0.998000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    FSets.FlagTSC = c.flagTsc;
    setBedLayers(c.layers);
    dir_.write("fracres", wholeFracres(c.line));
    if (c.refusal) {
      EXPECT_EXIT(readFracres(), ::testing::ExitedWithCode(-3 & 0xff), "");
      EXPECT_TRUE(contains(log(), c.refusal)) << log();
    } else {
      EXPECT_EQ(readFracres(), 0);
      EXPECT_EQ(BSedDistrib[1][3][pointbed[2][2]], c.size3);
    }
  }
}

// A line for a column without a bed cell stores nothing and is told; bed
// cell 0 stays empty.
TEST_F(ConcentrationFiles, ColumnWithoutBedCellKeepsNothing) {
  dir_.write("fracres", wholeFracres("4 3 0.25 0.1 0.1 0.8 0.75 1 0 0\n"
                                     "\n"
                                     "1 1 9 0.2 0.3 0.5 9 0.2 0.3 0.5\n"));
  EXPECT_EQ(readFracres(), 0);
  for (int layer : {0, 1})
    for (int slot = 0; slot <= GSets.NoSizes; ++slot) EXPECT_EQ(BSedDistrib[layer][slot][0], 0);
  const int b = pointbed[4][3];
  EXPECT_EQ(BSedDistrib[1][0][b], 0.25);
  EXPECT_EQ(BSedDistrib[1][3][b], 0.8);
  EXPECT_EQ(BSedDistrib[0][0][b], 0.75);
  EXPECT_EQ(BSedDistrib[0][1][b], 1);
  EXPECT_TRUE(contains(log(), "Warning: the 'fracres' file gives 1 lines for columns without a bed cell, the first "
                              "on line 3 (i = 1, j = 1): they are not used\n"))
      << log();
}

TEST_F(ConcentrationFiles, SkippedAndMissingFiles) {
  // F 306 > 0: fracres is neither opened nor checked.
  dir_.write("fracres", "99 99 damaged\n");
  FSets.SkipFracres = 1;
  FracresRead = 0;
  EXPECT_EQ(readFracres(), 0);
  EXPECT_EQ(FracresRead, 0);

  // Missing files are logged and leave the values as they were.
  std::filesystem::remove(dir_.path() / "fracres");
  FSets.SkipFracres = 0;
  FSets.FlagTSC = 1;
  Ccomp[1][4] = 0.5;
  EXPECT_EQ(readFracres(), 2);
  EXPECT_STREQ(StatusText, "cannot open file fracres ");
  EXPECT_EQ(FracresRead, 0);
  EXPECT_EQ(Ccomp[1][4], 0.5);
  const std::string text = log();
  EXPECT_TRUE(contains(text, "Warning: have not used the 'compres' file: it cannot be opened "
                             "(No such file or directory)\n"));
  EXPECT_TRUE(contains(text, "Warning: have not used the 'con2res' file: it cannot be opened "
                             "(No such file or directory)\n"));
  EXPECT_TRUE(contains(text, "Warning: have not used the 'fracres' file: it cannot be opened "
                             "(No such file or directory)\n"));
}

// A short, damaged or foreign file is refused with a line that names the
// file and the place.
TEST_F(ConcentrationFiles, DamagedFilesAreRefused) {
  FSets.FlagTSC = 1;
  std::vector<std::string> con2res = con2resLines();
  con2res.pop_back();  // its restart mark: a file as written before the mark
  ASSERT_EQ(writeCompres(), 0);
  std::vector<std::string> compres = lines(dir_.read("compres"));
  compres.pop_back();  // its restart mark: a file as written before the mark
  const std::string fracresLine = "2 2 0.5 0.2 0.3 0.5 0.5 0.2 0.3 0.5";

  auto with = [](std::vector<std::string> l, size_t at, const std::string& text) {
    l[at] = text;
    return join(l);
  };
  auto without = [](std::vector<std::string> l, size_t at) {
    l.erase(l.begin() + static_cast<long>(at));
    return join(l);
  };
  struct Case {
    const char* file;
    std::string text;
    int code;
    std::vector<std::string> logged;
  };
  const Case cases[] = {
      {"con2res", with(con2res, 0, "18 4"), -1,
       {"Error reading con2res file\ncon2res: No. cells = 18, no. sizes = 4\n"
        "Unstruc/control file: No. cells = 18, no. sizes = 3\n"}},
      {"con2res", with(con2res, 0, "18"), -1,
       {"Error reading the 'con2res' file: the header line with the numbers of cells and sizes cannot be read\n"}},
      {"con2res", without(con2res, 18), -1,
       {"Error reading the 'con2res' file: the file ends before the line of cell 18 of 18\n"}},
      {"con2res", with(con2res, 5, "1 2 3"), -1,
       {"Error reading the 'con2res' file: line 6 (cell 5) holds 3 values, 4 expected\n"}},
      {"con2res", with(con2res, 2, "1 2 x 4"), -1,
       {"Error reading the 'con2res' file: field 3 of line 3 is not a finite number within 1e+12\n"}},
      {"con2res", with(con2res, 4, "0.1 1e300 0 0"), -1,
       {"Error reading the 'con2res' file: field 2 of line 5 is not a finite number within 1e+12\n"}},
      {"con2res", join(con2res) + "1 2 3 4\n", -1,
       {"Error reading the 'con2res' file: line 20 lies beyond the lines of the 18 cells of the grid\n"}},
      {"compres", without(compres, 0), -1,
       {"Error reading the 'compres' file: the file ends before the line of cell 18 of 18\n"}},
      {"compres", with(compres, 3, "nan 1"), -1,
       {"Error reading the 'compres' file: field 1 of line 4 is not a finite number within 1e+12\n"}},
      {"compres", with(compres, 3, "0.5 -1e-3"), -1,
       {"Error reading the 'compres' file: line 4: the concentration -0.001 of component 1 lies below 0 by more "
        "than 0.01 of the largest, "}},
      {"fracres", fracresLine + "\n14 2 0.5 0.2 0.3 0.5 0.5 0.2 0.3 0.5\n", -1,
       {"Error reading the 'fracres' file: line 2 names the column i = 14, j = 2 outside i 0..13, j 0..13\n"}},
      {"fracres", "2 -1 0.5 0.2 0.3 0.5 0.5 0.2 0.3 0.5\n", -1,
       {"Error reading the 'fracres' file: line 1 names the column i = 2, j = -1 outside i 0..13, j 0..13\n"}},
      {"fracres", "2 2 0.5 0.2 0.3 0.5 0.5 0.2 0.3\n", -1,
       {"Error reading the 'fracres' file: line 1 (the grid indexes and the layer values) holds 9 values, 10 "
        "expected\n"}},
      {"fracres", fracresLine + "\nend\n", -1,
       {"Error reading the 'fracres' file: line 2 does not start with the grid indexes i and j\n"}},
      // Values outside their range would be used as a bed and written to bedres.t.
      {"fracres", fracresLine + "\n2 3 -0.5 0.2 0.3 0.5 0.5 0.2 0.3 0.5\n", -44,
       {"Error reading the 'fracres' file: line 2: the thickness -0.5 of layer 1 lies outside 0..1e+06 m\n"}},
      {"fracres", "2 2 0.5 0.2 0.3 0.5 2e6 0.2 0.3 0.5\n", -44,
       {"Error reading the 'fracres' file: line 1: the thickness 2e+06 of layer 0 lies outside 0..1e+06 m\n"}},
      {"fracres", "2 2 0.5 0.2 0.3 0.5 1e300 0.2 0.3 0.5\n", -1,
       {"Error reading the 'fracres' file: field 7 of line 1 is not a finite number within 1e+12\n"}},
      {"fracres", "2 2 0.5 -0.5 1.5 0 0.5 0.2 0.3 0.5\n", -44,
       {"Error reading the 'fracres' file: line 1: the fraction -0.5 of size 1 in layer 1 lies outside 0..1\n"}},
      // A bed cell without its line would keep a bed the file never gave.
      {"fracres", fracresLine + "\n4 3 0.5 0.2 0.3 0.5 0.5 0.2 0.3 0.5\n", -3,
       {"Error reading the 'fracres' file: it gives no line for 4 of the 6 bed cells, the first the column i = 2, "
        "j = 3: every bed cell needs its line\n"}},
      {"fracres", fracresLine + "\n\n2 3 0.5 0.2 0.3 0.5 0.5 0.2 0.3 0.502\n", -3,
       {"Error in fracres, i=2,j=3, sum of fractions = 1.002000\nThe layer stands on line 3 of the 'fracres' file; "
        "its size fractions must sum to 1\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged[0]);
    for (const char* name : {"con2res", "compres", "fracres"}) std::filesystem::remove(dir_.path() / name);
    dir_.write(c.file, c.text);
    EXPECT_EXIT(readFracres(), ::testing::ExitedWithCode(c.code & 0xff), "");
    for (const std::string& part : c.logged) EXPECT_TRUE(contains(log(), part)) << log();
  }
}

// con2res and fracres belong to the restart set as compres does: a file of
// another moment is refused naming both files; one written before the mark
// is read with a warning.
TEST_F(ConcentrationFiles, Con2resAndFracresOfAnotherMomentAreRefused) {
  FSets.FlagTSC = 1;
  fillBed();
  Time = 40;
  Iter = 56;
  ASSERT_EQ(writeCompres(), 0);
  Time = 20;
  Iter = 30;
  ASSERT_EQ(writeCon2res(), 0);
  ASSERT_EQ(writeFracres(), 0);
  Time = 0;
  Iter = 0;
  rename("con2res.new", "con2res");
  rename("fracres.new", "fracres");
  const std::string con2res = dir_.read("con2res"), fracres = dir_.read("fracres");
  EXPECT_EXIT(readFracres(), ::testing::ExitedWithCode(-3 & 0xff),
              "Error: the restart file 'con2res' was written at 20 s, iteration 30, 'compres' at 40 s, iteration 56");
  std::filesystem::remove(dir_.path() / "con2res");
  EXPECT_EXIT(readFracres(), ::testing::ExitedWithCode(-3 & 0xff),
              "Error: the restart file 'fracres' was written at 20 s, iteration 30, 'compres' at 40 s, iteration 56");
  // A line after the mark is no part of the file.
  dir_.write("fracres", fracres + "2 2 0.5 0.2 0.3 0.5 0.5 0.2 0.3 0.5\n");
  EXPECT_EXIT(readFracres(), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_TRUE(contains(log(), "Error reading the 'fracres' file: line 8 lies beyond the restart mark that closes "
                              "the file\n"))
      << log();

  auto unmarked = [](const std::string& text) { return text.substr(0, text.rfind("restart mark:")); };
  dir_.write("con2res", unmarked(con2res));
  dir_.write("fracres", unmarked(fracres));
  EXPECT_EQ(readFracres(), 0);
  EXPECT_EQ(FracresRead, 1);
  EXPECT_TRUE(contains(log(), "Warning: 'con2res' holds no restart mark")) << log();
  EXPECT_TRUE(contains(log(), "Warning: 'fracres' holds no restart mark")) << log();
}

// A file that cannot be created is logged and reported by the result.
TEST_F(ConcentrationFiles, FailedWritesAreLogged) {
  for (const char* name : {"compres", "con2res.new", "fracres.new"})
    std::filesystem::create_directory(dir_.path() / name);
  EXPECT_EQ(writeCompres(), 1);
  EXPECT_EQ(writeCon2res(), 1);
  EXPECT_STREQ(StatusText, "cannot open file 'con2res.new' ");
  EXPECT_EQ(writeFracres(), 2);
  EXPECT_STREQ(StatusText, "cannot open file 'fracres' ");
  const std::string text = log();
  for (const char* name : {"compres", "con2res.new", "fracres.new"})
    EXPECT_TRUE(contains(text, std::string("Error: the file '") + name + "' could not be written (Is a directory)")) << name;
}

// ---- Through the program ------------------------------------------------------

std::string readSource(const std::string& path) {
  std::ifstream in(std::string(QUELM_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The straight channel (120 cells, one sediment size, bed cells in the
// columns i 2..11, j 2..4) with the data sets `sets` (by default two
// components and a sediment computation).
CaseDir channelCase(const std::string& name, const std::string& letters,
                    const std::string& sets = "F 37 1\nF 50 2\n") {
  CaseDir dir(name);
  std::string control = readSource("tests/fixtures/channel/control");
  control.replace(control.find("F 2 U\n"), 6, sets + "F 2 " + letters + "\n");
  dir.write("control", control);
  dir.write("unstruc", readSource("tests/fixtures/channel/unstruc"));
  return dir;
}

// Letters E and F write the files that letter O reads back.
TEST(ConcentrationLetters, ReadAndWrittenByTheRun) {
  CaseDir dir = channelCase("concentration-letters-run", "UOEF");
  std::string compres, con2res = "120 1\n", fracres;
  for (int c = 1; c <= 120; ++c) {
    compres += std::to_string(0.125 * c) + " 20.5\n";
    con2res += "0 " + std::to_string(0.001 * c) + "\n";
  }
  dir.write("compres", compres);
  dir.write("con2res", con2res);
  // A line for every column; those without a bed cell are passed over.
  for (int i = 1; i <= 14; ++i)
    for (int j = 1; j <= 7; ++j) fracres += std::to_string(i) + " " + std::to_string(j) + " 0.2 1.0 0.1 1.0\n";
  dir.write("fracres", fracres);
  ASSERT_EQ(test::runEngine(dir).exitCode, 1);

  const std::vector<std::string> c = lines(dir.read("compres"));
  ASSERT_EQ(c.size(), 121u);  // and the restart mark
  EXPECT_EQ(c[7], "1.0000000000000000e+00 2.0500000000000000e+01 ");
  const std::vector<std::string> s = lines(dir.read("con2res.new"));
  ASSERT_EQ(s.size(), 122u);  // and the restart mark
  EXPECT_EQ(s[0], "120 1");
  EXPECT_EQ(s[120], "1.200000e-01 1.200000e-01 ");
  EXPECT_EQ(s[121].rfind("restart mark: ", 0), 0u);
}

// With P 9 the flow solver writes compres every P 9 iterations, under the
// next free numbers.
TEST(ConcentrationLetters, FlowSolverWritesNumberedCompres) {
  CaseDir dir = channelCase("concentration-letters-p9", "UW", "F 50 1\nP 9 5\nK 1 12\n");
  dir.write("compres.000", "");
  dir.write("compres.001", "");
  ASSERT_EQ(test::runEngine(dir).exitCode, 1);
  EXPECT_EQ(dir.read("compres.001"), "");
  // The cells' lines and the restart mark.
  EXPECT_EQ(lines(dir.read("compres.002")).size(), 121u);  // iteration 5
  EXPECT_EQ(lines(dir.read("compres.003")).size(), 121u);  // iteration 10
  EXPECT_FALSE(dir.exists("compres.004"));
}

// A restart file that cannot be written (refused before anything is done,
// as the results are), or a fracres line outside the grid, ends the run with
// an error status.
TEST(ConcentrationLetters, FailuresEndTheRun) {
  {
    CaseDir dir = channelCase("concentration-letters-write", "UE");
    std::filesystem::create_directory(dir.path() / "compres");
    EXPECT_EQ(test::runEngine(dir).exitCode, -3);
    EXPECT_TRUE(contains(dir.read("rezizo.mpi1"), "cannot open file 'compres' (Is a directory)"));
  }
  {
    CaseDir dir = channelCase("concentration-letters-fracres", "UO");
    dir.write("fracres", "2 2 0.2 1.0 0.1 1.0\n15 2 0.2 1.0 0.1 1.0\n");
    EXPECT_EQ(test::runEngine(dir).exitCode, -1);
    EXPECT_TRUE(contains(dir.read("rezizo.mpi1"),
                         "Error reading the 'fracres' file: line 2 names the column i = 15, j = 2 outside i 0..14, "
                         "j 0..7\n"));
  }
}

}  // namespace
}  // namespace quelm::test
