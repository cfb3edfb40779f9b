#include <gtest/gtest.h>
#include <omp.h>
#include <sys/resource.h>

#include <csignal>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "io/io.h"
#include "io/restart.h"
#include "io/result_box.h"
#include "model/arrays.h"
#include "model/inflow_tables.h"
#include "model/params.h"
#include "model/state.h"
#include "results/result_dispatch.h"
#include "support/text_lines.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::buildResultBox;
using test::fillFlowField;

struct FlowCopy {
  std::vector<double> u, v, w, p, k, e, flux;
};

FlowCopy copyFlow() {
  FlowCopy f;
  for (int c = 0; c <= NoCells; ++c) {
    f.u.push_back(U[c]);
    f.v.push_back(V[c]);
    f.w.push_back(W[c]);
    f.p.push_back(Pres[c]);
    f.k.push_back(Ck[c]);
    f.e.push_back(Ceps[c]);
  }
  for (int s = 0; s <= NoSurface; ++s) f.flux.push_back(Fflux[s]);
  return f;
}

void clearFlow() {
  for (Vec1<double>* a : {&U, &V, &W, &Pres, &Ck, &Ceps, &Cgamma, &CgammaVert}) a->fill(0);
  Fflux.fill(0);
}

std::vector<std::string> resultLines(const std::string& text) { return test::textLines(text); }
std::string joinedLines(const std::vector<std::string>& l) { return test::joinLines(l); }

class ResultFile : public test::InCaseDir {
 protected:
  void SetUp() override {
    buildResultBox();
    fillFlowField();
  }
};

// The pressure comes back exactly: it may hold the hydrostatic part, large
// beside the differences that drive the flow.
TEST_F(ResultFile, TextRoundTripRestoresTheFieldToItsPrintedPrecision) {
  Time = 3600.5;
  Iter = 42;
  FSets.MaxGamma = 0.3;  // limits the diffusivity of the cells with the largest k
  for (int c = 1; c <= NoCells; ++c) Pres[c] = 9810.0 * (30 - 0.1 * c) + 1.0 / 3.0;
  const FlowCopy before = copyFlow();
  writeResultFile(1);
  ASSERT_TRUE(dir_.exists("result"));

  const std::vector<std::string> l = resultLines(dir_.read("result"));
  ASSERT_EQ(l.size(), 7u + NoCells + NoSurface);
  EXPECT_EQ(l[0], " 3600.500000 seconds");
  EXPECT_EQ(l[1], "Results, iter = 42");
  // The grid (the restart box: 4 x 3 plan positions over 6 m x 2 m) and the moment.
  EXPECT_EQ(l[4].rfind("restart mark: plan 12 positions x ", 0), 0u) << l[4];
  EXPECT_NE(l[4].find(" time 3600.5 s iter 42"), std::string::npos) << l[4];
  EXPECT_EQ(l[5], "U " + std::to_string(NoPoints) + " 18 " + std::to_string(NoSurface) + " 1 0 0");
  EXPECT_EQ(l[7].substr(0, 4), "C 1 ");

  clearFlow();
  readResultFile();
  auto near = [](double want, double got) { return std::fabs(got - want) <= 5e-9 * std::fabs(want) + 1e-300; };
  for (int c = 1; c <= NoCells; ++c) {
    SCOPED_TRACE("cell " + std::to_string(c));
    EXPECT_TRUE(near(before.u[c], U[c]));
    EXPECT_TRUE(near(before.v[c], V[c]));
    EXPECT_TRUE(near(before.w[c], W[c]));
    EXPECT_EQ(before.p[c], Pres[c]);
    EXPECT_TRUE(near(before.k[c], Ck[c]));
    EXPECT_TRUE(near(before.e[c], Ceps[c]));
    const double gamma = std::min(90 * Ck[c] * Ck[c] / (1e-20 + Ceps[c]) + FSets.MinGamma + FSets.ArtEddyVisc, FSets.MaxGamma);
    EXPECT_DOUBLE_EQ(Cgamma[c], gamma);
    EXPECT_DOUBLE_EQ(CgammaVert[c], gamma);
  }
  EXPECT_DOUBLE_EQ(Cgamma[NoCells], FSets.MaxGamma);
  for (int s = 1; s <= NoSurface; ++s) EXPECT_TRUE(near(before.flux[s], Fflux[s])) << "surface " << s;
  EXPECT_EQ(ResultReadOk, 1);
  EXPECT_EQ(FlowFieldReady, 1);
  EXPECT_NE(log().find("Have read 18 cell values from result file\n"), std::string::npos);
}

// The lines are formatted in the thread parts: the file is the same, byte
// for byte, in any number of parts.
TEST_F(ResultFile, TextIsTheSameInThreadParts) {
  writeResultFile(1);
  const std::string serial = dir_.read("result");
  omp_set_num_threads(3);
  for (const int parts : {2, 3, 5}) {
    FSets.NoThreads = parts;
    writeResultFile(1);
    EXPECT_EQ(dir_.read("result"), serial) << parts << " parts";
  }
  FSets.NoThreads = 0;
  omp_set_num_threads(1);
}

// The doubles, then the line of the restart mark.
TEST_F(ResultFile, BinaryRoundTripIsExactAndHasTheSpecifiedSize) {
  OutputOption = 15;
  const FlowCopy before = copyFlow();
  writeResultFile(1);
  ASSERT_TRUE(dir_.exists("resultb"));
  const std::size_t values = sizeof(double) * (6u * (NoCells + 1) + NoSurface + 1);
  const std::string written = dir_.read("resultb");
  ASSERT_GT(written.size(), values);
  EXPECT_EQ(written.substr(values, 19), "restart mark: plan ");
  EXPECT_EQ(written.back(), '\n');

  clearFlow();
  readResultFile();
  EXPECT_EQ(copyFlow().u, before.u);
  EXPECT_EQ(copyFlow().v, before.v);
  EXPECT_EQ(copyFlow().w, before.w);
  EXPECT_EQ(copyFlow().p, before.p);
  EXPECT_EQ(copyFlow().k, before.k);
  EXPECT_EQ(copyFlow().e, before.e);
  EXPECT_EQ(copyFlow().flux, before.flux);
  EXPECT_EQ(ResultReadOk, 0);
  EXPECT_EQ(FlowFieldReady, 1);
  EXPECT_NE(log().find("Have read 18 cell values from resultb file\n"), std::string::npos);
}

// A file of another grid logs the size messages and is refused: the run
// would go on from the field of the run before.
// A result of another cell count than the grid file beside it is noted with
// both counts and the letter that writes its grid; none when either count is
// unknown or they agree.
TEST(ResultGridNote, NamesBothCountsOnlyWhenTheyDiffer) {
  const std::string note = resultGridNote(176, 216, "unstruc.mpi1");
  EXPECT_NE(note.find("holds the 176 cells of the grid as the run left it, the grid built from the grid file "
                      "'unstruc.mpi1' (letter U) or written to it (letter H) 216"),
            std::string::npos)
      << note;
  EXPECT_NE(note.find("give the letter H after M in F 2"), std::string::npos) << note;
  EXPECT_EQ(note.back(), '\n');
  for (const auto& [result, grid] : {std::pair{216, 216}, std::pair{0, 216}, std::pair{176, 0}})
    EXPECT_EQ(resultGridNote(result, grid, "unstruc"), "") << result << " " << grid;
}

TEST_F(ResultFile, FileOfAnotherGridIsRefusedWithTheSizeMessages) {
  writeResultFile(1);
  std::vector<std::string> l = resultLines(dir_.read("result"));
  l[4] = "U " + std::to_string(NoPoints) + " 19 " + std::to_string(NoSurface) + " 1 0 0";
  dir_.write("result", joinedLines(l));
  EXPECT_EXIT(readResultFile(), ::testing::ExitedWithCode(-1 & 0xff), "it was written for another grid");
  const std::string text = log();
  EXPECT_NE(text.find("Error reading result file, array size is not correct\n"
                      "Number of cells in grid is 18, and number of cells in result file is 19\n"
                      "First check if the result and bedres files are written at the same time\n"),
            std::string::npos);
  EXPECT_NE(text.find("No. cells in grid: 18, no. cells in result file: 19\nMaxDepth = "), std::string::npos);
  EXPECT_EQ(text.find("No. points in grid"), std::string::npos);
  EXPECT_EQ(text.find("No. surfaces in grid"), std::string::npos);
  EXPECT_NE(text.find("an H at the end of the F 2 data set. Then read this file before reading the result file\n"),
            std::string::npos);
  EXPECT_NE(text.find("Error reading result file 'result': it was written for another grid\n"), std::string::npos);
}

// A restart file must hold the values of every cell and surface of the
// grid: an empty file, a file without its flux lines and a file cut at any
// place (inside a number too) are refused with the reader's code.
TEST_F(ResultFile, EmptyOrCutFileIsRefused) {
  writeResultFile(1);
  const std::string whole = dir_.read("result");
  std::vector<std::string> l = resultLines(whole);
  l.resize(7 + NoCells);
  const struct {
    std::string text;
    const char* logged;
  } cases[] = {
      {"", "Error reading result file 'result': it holds no size line (U): the file is empty or no result file\n"},
      {joinedLines(l),
       "Error reading result file 'result': it is cut or incomplete: 0 of the 18 cells (the first cell 0) "
       "and "},
      {joinedLines(l), ", the file ends with line 25: \"C 18 "},
      {whole.substr(0, whole.size() - 1), "Error reading result file 'result': "},
      {whole.substr(0, whole.find("C 7 ") + 12), "Error reading result file 'result': "},
  };
  for (const auto& c : cases) {
    dir_.write("result", c.text);
    EXPECT_EXIT(readResultFile(), ::testing::ExitedWithCode(-1 & 0xff), "") << c.logged;
    EXPECT_NE(log().find(c.logged), std::string::npos) << c.logged;
  }
  // Cuts spread over the whole file, every one refused.
  const std::size_t step = whole.size() / 40 + 1;
  for (std::size_t at = 3; at < whole.size(); at += step) {
    dir_.write("result", whole.substr(0, at));
    EXPECT_EXIT(readResultFile(), ::testing::ExitedWithCode(-1 & 0xff), "Error reading result file 'result'") << at;
  }
}

TEST_F(ResultFile, MissingTextFileLetsTheRunGoOn) {
  readResultFile();
  EXPECT_EQ(FlowFieldReady, 0);
  EXPECT_STREQ(StatusText, "cannot open file result ");
  EXPECT_NE(log().find("Warning: have not been able to open the file 'result' for reading\n"), std::string::npos);
}

// The cyclic inflow's profile goes with the result: a run continued from it
// holds the profile of the run it continues, to the last digit, and goes on
// counting that run's iterations to its next take.
class CyclicProfileFile : public ResultFile {
 protected:
  void SetUp() override {
    ResultFile::SetUp();
    FSets.CyclicInterval = 2;
    CyclicFlag = 0;
    top_ = cyclicProfileTop(GSets.NoGridK);
    for (int l = 1; l <= top_; ++l) {
      CyclicU[l] = 0.1 * l + 1.0 / 3;
      CyclicK[l] = 1e-3 * l / 7;
      CyclicE[l] = 1e-4 / (l + 0.3);
    }
    Time = 10;
    Iter = 7;
    CyclicCountBefore = 3;
    CyclicProfileHeld = true;
    CyclicProfileRestored = false;
  }
  void TearDown() override {
    FSets.CyclicInterval = 0;
    clearProfile();
    ResultFile::TearDown();
  }
  void clearProfile() {
    for (int l = 0; l < CyclicTableSize; ++l) CyclicU[l] = CyclicK[l] = CyclicE[l] = 0;
    CyclicCountBefore = 0;
    CyclicProfileHeld = CyclicProfileRestored = false;
  }
  int top_ = 0;
};

TEST_F(CyclicProfileFile, RoundTripRestoresTheProfileAndTheCount) {
  double u[CyclicTableSize], k[CyclicTableSize], e[CyclicTableSize];
  std::copy(CyclicU, CyclicU + CyclicTableSize, u);
  std::copy(CyclicK, CyclicK + CyclicTableSize, k);
  std::copy(CyclicE, CyclicE + CyclicTableSize, e);
  writeResultFile(1);
  ASSERT_TRUE(dir_.exists("result.cyclic"));
  EXPECT_EQ(resultLines(dir_.read("result.cyclic"))[0],
            "Cyclic profile at 10 seconds, iter = 10, levels = " + std::to_string(top_));
  clearProfile();
  readResultFile();
  EXPECT_TRUE(CyclicProfileRestored);
  EXPECT_EQ(CyclicCountBefore, 10);
  for (int l = 1; l <= top_; ++l) {
    EXPECT_EQ(CyclicU[l], u[l]) << l;
    EXPECT_EQ(CyclicK[l], k[l]) << l;
    EXPECT_EQ(CyclicE[l], e[l]) << l;
  }
}

// No profile is written where none is averaged: without F 174, with the
// profile of the cyclic file (fixed), or before the first take.
TEST_F(CyclicProfileFile, WrittenOnlyWhereTheRunAveragesAProfile) {
  const struct {
    int interval, flag;
    bool held;
  } cases[] = {{0, 0, true}, {2, 1, true}, {2, 0, false}};
  for (const auto& c : cases) {
    FSets.CyclicInterval = c.interval;
    CyclicFlag = c.flag;
    CyclicProfileHeld = c.held;
    writeResultFile(1);
    EXPECT_FALSE(dir_.exists("result.cyclic")) << c.interval << " " << c.flag;
  }
  CyclicFlag = 0;
}

// Without the profile, or with one of an older file (written without the
// restart mark) of another time or grid, the run takes its profile afresh as
// a run from the result alone did, and says so.
TEST_F(CyclicProfileFile, MissingOrForeignProfileIsTakenAfresh) {
  writeResultFile(1);
  std::vector<std::string> unmarked = resultLines(dir_.read("result.cyclic"));
  ASSERT_EQ(unmarked.back().rfind("restart mark: plan ", 0), 0u);
  unmarked.pop_back();
  std::vector<std::string> other = unmarked;
  other[0] = "Cyclic profile at 20 seconds, iter = 10, levels = " + std::to_string(top_);
  std::vector<std::string> fewer = unmarked;
  fewer[0] = "Cyclic profile at 10 seconds, iter = 10, levels = " + std::to_string(top_ - 1);
  fewer.pop_back();
  const struct {
    std::string text;
    const char* logged;
  } cases[] = {
      {"", "No cyclic profile 'result.cyclic' beside the result: the cyclic inflow takes its profile afresh"},
      {joinedLines(other), "was written at 20 s, the result at 10 s: it belongs to another result"},
      {joinedLines(fewer), "levels where the grid's profile has"},
  };
  for (const auto& c : cases) {
    if (c.text.empty())
      std::filesystem::remove("result.cyclic");
    else
      dir_.write("result.cyclic", c.text);
    clearProfile();
    forgetRestartSet();
    readResultFile();
    EXPECT_FALSE(CyclicProfileRestored) << c.logged;
    EXPECT_EQ(CyclicCountBefore, 0);
    EXPECT_NE(log().find(c.logged), std::string::npos) << c.logged;
  }
  // An older profile of the result's own time is read, with a word that
  // nothing tells whether it belongs to it.
  dir_.write("result.cyclic", joinedLines(unmarked));
  clearProfile();
  forgetRestartSet();
  readResultFile();
  EXPECT_TRUE(CyclicProfileRestored);
  EXPECT_NE(log().find("Warning: 'result.cyclic' holds no restart mark"), std::string::npos);
}

// A result and its profile are one: written together or not at all, never
// left beside a result of another moment, checked before the run computes.
TEST_F(CyclicProfileFile, ResultAndProfileAreKeptAsAPair) {
  // A profile of iteration 7 beside the result of iteration 9 (the steady
  // run's time stands still) is refused, naming both moments.
  writeResultFile(1);
  const std::string early = dir_.read("result.cyclic");
  Iter = 9;
  writeResultFile(1);
  dir_.write("result.cyclic", early);
  clearProfile();
  EXPECT_EXIT(readResultFile(), ::testing::ExitedWithCode(-3 & 0xff),
              "Error: the restart file 'result.cyclic' was written at 10 s, iteration 7, 'result' at 10 s, "
              "iteration 9: the restart files belong to different moments");

  // A result written without a profile takes the old one away.
  CyclicProfileHeld = false;
  writeResultFile(1);
  EXPECT_TRUE(dir_.exists("result"));
  EXPECT_FALSE(dir_.exists("result.cyclic"));
  EXPECT_NE(log().find("Removed the cyclic profile 'result.cyclic' of an earlier result"), std::string::npos);

  // A write that cannot reach the disk whole keeps both previous files: the
  // result does not fit, the profile would.
  CyclicProfileHeld = true;
  Iter = 7;
  writeResultFile(1);
  const std::string result = dir_.read("result"), profile = dir_.read("result.cyclic");
  Iter = 12;
  auto writeOnAFullDisk = [&result] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit small;
    small.rlim_cur = small.rlim_max = static_cast<rlim_t>(result.size() / 2);
    setrlimit(RLIMIT_FSIZE, &small);
    writeResultFile(1);
  };
  EXPECT_EXIT(writeOnAFullDisk(), ::testing::ExitedWithCode(-3 & 0xff),
              "Error: could not write the 'result' file with its cyclic profile");
  EXPECT_EQ(dir_.read("result"), result);
  EXPECT_EQ(dir_.read("result.cyclic"), profile);

  // A profile the user made read-only stops the run before it computes.
  std::strcpy(FSets.RunChoice, "M");
  std::filesystem::permissions("result.cyclic", std::filesystem::perms::owner_read);
  EXPECT_EXIT(refuseKeptResultNames(), ::testing::ExitedWithCode(-3 & 0xff), "'result.cyclic'");
  std::filesystem::permissions("result.cyclic", std::filesystem::perms::owner_all);
  FSets.RunChoice[0] = '\0';
}

// Numbered results take their profile under the same number, and a second
// write of one moment leaves neither file.
TEST_F(CyclicProfileFile, NumberedProfileTakesTheNumberOfItsResult) {
  PSets.DebugResultIter = 1;
  dir_.write("result.0000.cyclic", "an orphan of another run\n");
  writeResults();
  writeResults();
  Iter = 8;
  writeResults();
  PSets.DebugResultIter = 0;
  EXPECT_TRUE(dir_.exists("result.0001"));
  EXPECT_TRUE(dir_.exists("result.0001.cyclic"));
  EXPECT_TRUE(dir_.exists("result.0002"));
  EXPECT_TRUE(dir_.exists("result.0002.cyclic"));
  EXPECT_FALSE(dir_.exists("result.0003"));
  EXPECT_FALSE(dir_.exists("result.0003.cyclic"));
  EXPECT_FALSE(dir_.exists("result.0000"));
  EXPECT_EQ(resultLines(dir_.read("result.0002.cyclic"))[0],
            "Cyclic profile at 10 seconds, iter = 11, levels = " + std::to_string(top_));
}

// A damaged profile is refused with the line it stops at.
TEST_F(CyclicProfileFile, DamagedProfileIsRefused) {
  writeResultFile(1);
  std::vector<std::string> lines = resultLines(dir_.read("result.cyclic"));
  const std::string mark = lines.back();
  lines.pop_back();
  const std::string profile = joinedLines(lines);
  std::vector<std::string> nan = lines;
  nan[2] = "2 nan 0 0";
  std::vector<std::string> huge = lines;
  huge[2] = "2 1e300 0 0";
  std::vector<std::string> skipped = lines;
  skipped.erase(skipped.begin() + 2);
  // Level counts below 0 or beyond an int are damage (the latter wrapped).
  std::vector<std::string> negative = lines, beyond = lines;
  negative[0] = lines[0].substr(0, lines[0].rfind('=') + 1) + " -4";
  beyond[0] = lines[0].substr(0, lines[0].rfind('=') + 1) + " 99999999999999";
  const struct {
    std::string text;
    const char* logged;
  } cases[] = {
      {"Cyclic profile\n", "its first line does not give the time, the iteration and the levels"},
      {joinedLines(negative), "its first line does not give the time, the iteration and the levels"},
      {joinedLines(beyond), "its first line does not give the time, the iteration and the levels"},
      {profile.substr(0, profile.size() - 8), "is missing or incomplete"},
      {joinedLines(nan), "a value of level 2 is not a finite number within 1e12, line 3"},
      {joinedLines(huge), "a value of level 2 is not a finite number within 1e12, line 3"},
      {joinedLines(skipped), "the line of level 2 is missing or incomplete"},
      {profile + "9 1 1 1\n", "it holds more than its levels"},
      {profile + mark + "\n9 1 1 1\n", "it holds more than its levels"},
  };
  for (const auto& c : cases) {
    dir_.write("result.cyclic", c.text);
    EXPECT_EXIT(readResultFile(), ::testing::ExitedWithCode(-3 & 0xff),
                "Error in reading the cyclic profile 'result.cyclic' written with the result")
        << c.logged;
    EXPECT_NE(log().find(c.logged), std::string::npos) << c.logged;
  }
  dir_.write("result.cyclic", profile + mark.substr(0, 40) + "\n");
  EXPECT_EXIT(readResultFile(), ::testing::ExitedWithCode(-3 & 0xff),
              "Error: the restart mark of 'result.cyclic' is damaged");
}

// Damaged files: a number outside the grid or not finite, or a binary file of
// another grid.
TEST_F(ResultFile, LinesOutsideTheGridRefuseTheFile) {
  struct Case {
    std::string text;
    int code;
    const char* logged;
  };
  const Case cases[] = {
      {"C 19 1 2 3 4 5 6\n", -1, "Error reading result file 'result': cell 19 lies outside 1..18"},
      {"C 0 1 2 3 4 5 6\n", -1, "Error reading result file 'result': cell 0 lies outside 1..18"},
      {"F 99999 1\n", -1, "lies outside 1.."},
      {"C 3 1 2 3\n", -1, "Error reading result file 'result': the line of cell 3 is incomplete"},
      {"C 3 nan 0 0 0.01 0.001 0\n", -1, "Error reading result file 'result': a value of cell 3 is not a finite number"},
      {"C 4 0 0 0 0.01 0.001 -inf\n", -1, "a value of cell 4 is not a finite number"},
      {"C 5 1e400 0 0 0.01 0.001 0\n", -1, "a value of cell 5 is not a finite number"},
      {"F 2 inf\n", -1, "Error reading result file 'result': the flux of surface 2 is not a finite number"},
      {"F 3 -1e400\n", -1, "the flux of surface 3 is not a finite number"},
      {"C 6 0 0 " + std::string(5000, '9') + " 0.01 0.001 0\n", -1, "a value of cell 6 is not a finite number"},
  };
  for (const Case& c : cases) {
    dir_.write("result", c.text);
    EXPECT_EXIT(readResultFile(), ::testing::ExitedWithCode(c.code & 0xff), "") << c.text;
    EXPECT_NE(log().find(c.logged), std::string::npos) << c.text;
    // The refusal names the record's line.
    EXPECT_NE(log().find(", line 1: \"" + c.text.substr(0, std::min<size_t>(20, c.text.find('\n')))),
              std::string::npos)
        << log();
  }
}

TEST_F(ResultFile, BinaryFileWithAValueThatIsNotFiniteIsRefused) {
  OutputOption = 15;
  writeResultFile(1);
  const std::string good = dir_.read("resultb");
  for (long at : {5L, 2L * (NoCells + 1) + 7, 6L * (NoCells + 1) + 3}) {
    std::string bad = good;
    const double nan = std::nan("");
    std::memcpy(&bad[at * sizeof(double)], &nan, sizeof nan);
    dir_.write("resultb", bad);
    EXPECT_EXIT(readResultFile(), ::testing::ExitedWithCode(-4 & 0xff), "") << at;
    EXPECT_NE(log().find("is not a finite number\n"), std::string::npos) << at;
  }
}

// A binary file of another size, or with more than its mark after the
// values, is refused (-4); one of another moment (-3). One written before the
// mark (the values alone) is read, with a warning.
TEST_F(ResultFile, BinaryFileOfAnotherGridOrMomentIsRefused) {
  OutputOption = 15;
  Time = 40;
  Iter = 56;
  writeResultFile(1);
  const std::string good = dir_.read("resultb");
  const std::size_t values = sizeof(double) * (6u * (NoCells + 1) + NoSurface + 1);
  const std::string mark = good.substr(values);
  struct Case {
    std::string text;
    int code;
    const char* logged;
  };
  const Case cases[] = {
      {good.substr(0, values) + std::string(sizeof(double), '\0') + mark, -4, "Error reading 'resultb' file\n"},
      {good + "restart mark: plan 1\n", -4, "bytes and the line of its restart mark\n"},
      {good.substr(0, good.size() - 1), -4, "Error reading 'resultb' file\n"},
      {good.substr(0, values) + mark.substr(0, 30) + "\n", -3, "Error: the restart mark of 'resultb' is damaged"},
      // A count beyond an int is no count (it wrapped to 276447231).
      {good.substr(0, values) + "restart mark: plan 99999999999999" + mark.substr(mark.find(" positions")), -3,
       "Error: the restart mark of 'resultb' is damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    dir_.write("resultb", c.text);
    EXPECT_EXIT(readResultFile(), ::testing::ExitedWithCode(c.code & 0xff), "");
    EXPECT_NE(log().find(c.logged), std::string::npos) << log();
  }
  dir_.write("resultb", good.substr(0, values));
  readResultFile();
  EXPECT_NE(log().find("Warning: 'resultb' holds no restart mark"), std::string::npos);
  EXPECT_EQ(FlowFieldReady, 1);
  Time = 0;
  Iter = 0;
  std::filesystem::remove(dir_.path() / "resultb");
  EXPECT_EXIT(readResultFile(), ::testing::ExitedWithCode(-3 & 0xff), "");
  EXPECT_NE(log().find(" cannot open file 'resultb' for reading\n"), std::string::npos);
}

// Block mode: every process writes and reads its own files, the binary one too.
TEST_F(ResultFile, BlockModeNamesCarryTheBlockNumber) {
  MpiBlock = 3;
  writeResultFile(1);
  EXPECT_TRUE(dir_.exists("result.mpi3"));
  OutputOption = 15;
  writeResultFile(1);
  EXPECT_TRUE(dir_.exists("resultb.mpi3"));
  EXPECT_FALSE(dir_.exists("result"));
  EXPECT_FALSE(dir_.exists("resultb"));
  clearFlow();
  readResultFile();
  EXPECT_EQ(FlowFieldReady, 1);
  EXPECT_EQ(U[5], 1.0 / 3 + 0.0123456789 * 5);
}

TEST_F(ResultFile, NumberedWriteTakesTheFirstFreeNumber) {
  PSets.ResultInterval = 10;
  dir_.write("result.0000", "");
  dir_.write("result.0001", "");
  writeResultFile(1);
  EXPECT_TRUE(dir_.exists("result.0002"));
  EXPECT_EQ(dir_.read("result.0000"), "");
  for (int n = 3; n <= 9; ++n) dir_.write("result.000" + std::to_string(n), "");
  writeResultFile(1);
  EXPECT_TRUE(dir_.exists("result.0010"));

  MpiBlock = 2;
  writeResultFile(1);
  EXPECT_TRUE(dir_.exists("result.mpi2.0000"));
  DebugDumpFlag = 2;
  writeResultFile(1);
  EXPECT_TRUE(dir_.exists("result.mpi2.csh"));
}

// ---- Bedres ---------------------------------------------------------------

class Bedres : public test::InCaseDir {
 protected:
  void SetUp() override {
    buildResultBox();
    // A bed that varies from point to point, and values in both layers.
    for (int i = 1; i <= 4; ++i) {
      for (int j = 1; j <= 3; ++j) {
        GridZ[i][j][1] = 10 + 0.123456789012345 * i - 0.01 * j;
        GridZ[i][j][GSets.NoGridK] = 11.5 + 0.001 * i * j;
        Grid2D[grid2d::nonErodibleLevel][i][j] = 9 + 0.25 * i;
        Grid2D[grid2d::bedMovement][i][j] = -0.125 * j;
      }
    }
    MaxDepth = 1.5;
    for (int b = 1; b <= NoBedCells; ++b) {
      Broughness[b] = 0.05 + 0.001 * b;
      Bformheight[b] = 0.25 * b;
      Croughness[Bcellt[b]] = 0.5 + 0.125 * b;
      for (int layer = 0; layer <= 1; ++layer)
        for (int slot = 0; slot <= GSets.NoSizes; ++slot) BSedDistrib[layer][slot][b] = 0.1 * layer + 0.5 * slot + 0.01 * b;
    }
  }

  struct BedCopy {
    std::vector<double> levels, cells;
  };
  BedCopy copyBed() const {
    BedCopy c;
    for (int i = 1; i <= 4; ++i)
      for (int j = 1; j <= 3; ++j)
        for (double v : {GridZ[i][j][0], GridZ[i][j][1], GridZ[i][j][GSets.NoGridK], Grid2D[grid2d::nonErodibleLevel][i][j],
                         Grid2D[grid2d::bedMovement][i][j]})
          c.levels.push_back(v);
    for (int b = 1; b <= NoBedCells; ++b) {
      for (double v : {Broughness[b], Bformheight[b], Croughness[Bcellt[b]], static_cast<double>(Bcellt[b])})
        c.cells.push_back(v);
      for (int layer = 0; layer < FSets.NoBedLayers; ++layer)
        for (int slot = 0; slot <= GSets.NoSizes; ++slot) c.cells.push_back(BSedDistrib[layer][slot][b]);
    }
    return c;
  }

  void clearBed() {
    for (int i = 0; i <= GSets.NoGridI + 1; ++i)
      for (int j = 0; j <= GSets.NoGridJ + 1; ++j) {
        GridZ[i][j][1] = GridZ[i][j][GSets.NoGridK] = -1;
        Grid2D[grid2d::nonErodibleLevel][i][j] = Grid2D[grid2d::bedMovement][i][j] = -1;
      }
    for (int b = 1; b <= NoBedCells; ++b) {
      Broughness[b] = Bformheight[b] = Croughness[Bcellt[b]] = -1;
      for (int layer = 0; layer < FSets.NoBedLayers; ++layer)
        for (int slot = 0; slot <= GSets.NoSizes; ++slot) BSedDistrib[layer][slot][b] = -1;
    }
    MaxDepth = 0;
  }

  // Reads "bedres" as letter R does, without rebuilding the grid.
  void readBack() {
    std::FILE* f = std::fopen("bedres", "r");
    ASSERT_NE(f, nullptr);
    const char letter = readBedresLevels(f);
    readBedresCells(f, letter);
    std::fclose(f);
  }
};

TEST_F(Bedres, RoundTripRestoresLevelsRoughnessAndBothLayers) {
  writeBedres();
  ASSERT_TRUE(dir_.exists("bedres.t"));
  const std::vector<std::string> l = resultLines(dir_.read("bedres.t"));
  EXPECT_EQ(l[0], "Results from QUELM 2.0, iter = 0");
  EXPECT_EQ(l[1], "K 12 12 4 1 6    1.50000000000000000 18");
  // Grid points (1..4) x (1..3) of the block's columns, then the six bed cells.
  ASSERT_EQ(l.size(), 2u + 12u + 6u + 1u);
  EXPECT_EQ(l.back().rfind("restart mark: plan 12 positions x 0 6 3 y 0 2 1 ", 0), 0u) << l.back();
  EXPECT_EQ(l[2].substr(0, 12), "1 1    0.0  ");
  EXPECT_EQ(l[3 + 12].substr(0, 4), "2 4 ");

  const BedCopy before = copyBed();
  std::filesystem::rename(dir_.path() / "bedres.t", dir_.path() / "bedres");
  clearBed();
  readBack();
  const BedCopy after = copyBed();
  ASSERT_EQ(after.levels.size(), before.levels.size());
  for (size_t n = 0; n < before.levels.size(); ++n) EXPECT_NEAR(after.levels[n], before.levels[n], 1e-6) << n;
  ASSERT_EQ(after.cells.size(), before.cells.size());
  for (size_t n = 0; n < before.cells.size(); ++n) EXPECT_NEAR(after.cells[n], before.cells[n], 1e-6) << n;
  EXPECT_DOUBLE_EQ(MaxDepth, 1.5);
}

// Every layer, top first, each with the thickness and every size: with the
// layer stack of F 37 3 and with the pick-up of F 37 2, whose start-up fills
// the layers below the active one too, so that a continued run gets them
// all back.
TEST_F(Bedres, ManyLayersAreWrittenTopFirstAndReadBack) {
  const struct {
    int layers, flag;
  } cases[] = {{3, 3}, {10, 2}, {50, 2}, {50, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE("F 134 " + std::to_string(c.layers) + ", F 37 " + std::to_string(c.flag));
    FSets.NoBedLayers = c.layers;
    FSets.FlagTSC = c.flag;
    const long bedCells = static_cast<long>(Bcellt.size());
    BTopLayer.reset();
    ASSERT_TRUE(BTopLayer.allocate(bedCells));
    BSedDistrib.reset();
    ASSERT_TRUE(BSedDistrib.allocate(FSets.NoBedLayers + 1, GSets.NoSizes + 1, bedCells));
    for (int b = 1; b <= NoBedCells; ++b)
      for (int layer = 0; layer < c.layers; ++layer)
        for (int slot = 0; slot <= GSets.NoSizes; ++slot)
          BSedDistrib[layer][slot][b] = 10 * layer + slot + (slot == 0 ? 0.123456 : 0) + 0.001 * b;
    writeBedres();
    const std::vector<std::string> l = resultLines(dir_.read("bedres.t"));
    std::istringstream line(l.at(2 + 12));
    std::vector<double> values;
    for (double v; line >> v;) values.push_back(v);
    ASSERT_EQ(values.size(), 5u + c.layers * (GSets.NoSizes + 1u));
    for (int layer = c.layers - 1, at = 5; layer >= 0; --layer)
      for (int slot = 0; slot <= GSets.NoSizes; ++slot, ++at) EXPECT_NEAR(values[at], BSedDistrib[layer][slot][1], 1e-6) << at;

    const BedCopy before = copyBed();
    std::filesystem::rename(dir_.path() / "bedres.t", dir_.path() / "bedres");
    clearBed();
    readBack();
    const BedCopy after = copyBed();
    ASSERT_EQ(after.cells.size(), before.cells.size());
    for (size_t n = 0; n < before.cells.size(); ++n) EXPECT_NEAR(after.cells[n], before.cells[n], 1e-6) << n;
  }
}

// A file with the letter H holds the active layer alone; layer 0 keeps its values.
TEST_F(Bedres, LetterHReadsTheActiveLayerOnly) {
  std::string text = "Results from QUELM 2.0, iter = 3\nH 12 12 4 1 6 1.5 18\n";
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j) text += std::to_string(i) + " " + std::to_string(j) + " 0.0 10 11.5 9 0\n";
  for (int b = 1; b <= NoBedCells; ++b)
    text += std::to_string(b) + " " + std::to_string(Bcellt[b]) + " 0.1 0.2 0.3 7.5 0.75 \n";
  dir_.write("bedres", text);
  const double layer0 = BSedDistrib[0][1][4];
  readBack();
  EXPECT_DOUBLE_EQ(BSedDistrib[1][0][4], 7.5);
  EXPECT_DOUBLE_EQ(BSedDistrib[1][1][4], 0.75);
  EXPECT_DOUBLE_EQ(BSedDistrib[0][1][4], layer0);
  EXPECT_DOUBLE_EQ(Bformheight[6], 0.3);
  EXPECT_DOUBLE_EQ(Croughness[Bcellt[6]], 0.2);
}

// Blocks that are no three-dimensional blocks of the computation have no lines.
TEST_F(Bedres, OnlyThreeDimensionalBlocksAreWritten) {
  NoBlocks = 3;
  Blocks[2] = Blocks[1];
  Blocks[2].blockType = 1;
  Blocks[3] = Blocks[1];
  Blocks[3].skipFlag = 2;
  writeBedres();
  EXPECT_EQ(resultLines(dir_.read("bedres.t")).size(), 2u + 12u + 6u + 1u);
}

TEST_F(Bedres, LevelCountMismatchEndsWithMinusThree) {
  writeBedres();
  std::filesystem::rename(dir_.path() / "bedres.t", dir_.path() / "bedres");
  GSets.NoGridK = 5;
  EXPECT_EXIT(readres(), ::testing::ExitedWithCode(-3 & 0xff), "");
  const std::string text = log();
  EXPECT_NE(text.find("Error in reading bedres file: array size is not correct\n"
                      "Number of bedres grid lines in k direction is 4, and in control file 5.\n"),
            std::string::npos);
  EXPECT_EQ(text.find("in i direction"), std::string::npos);
  EXPECT_EQ(text.find("sediment sizes"), std::string::npos);
}

// The header line of the bedres file of the current grid with the given
// maximum depth.
std::string bedresHeader(const char* depth, int bedCells = NoBedCells, int cells = NoCells) {
  char line[200];
  std::snprintf(line, sizeof line, "K %d %d %d %d %d %s %d", GSets.NoGridI, GSets.NoGridJ, GSets.NoGridK, GSets.NoSizes, bedCells, depth,
                cells);
  return line;
}

TEST_F(Bedres, PointsAndCellsOutsideTheGridShortLinesOrValuesNotFiniteRefuseTheFile) {
  writeBedres();
  std::deque<std::string> headers;  // keeps the texts the cases point to in place
  auto header = [&](const char* depth, int bedCells = NoBedCells, int cells = NoCells) -> const std::string& {
    return headers.emplace_back(bedresHeader(depth, bedCells, cells));
  };
  const std::vector<std::string> good = resultLines(dir_.read("bedres.t"));
  const std::string& twice = headers.emplace_back(good.at(good.size() - 2) + "\n" + good.at(good.size() - 2));
  const int last = static_cast<int>(good.size()) - 2;  // the last bed cell; the mark follows
  struct Case {
    int line;
    const char* text;
    const char* logged;
    size_t keep = 0;  // lines kept from the start; 0 keeps all
    const char* headerLine = nullptr;  // in place of the header line
    int namedLine = 0;  // the line the refusal names: 0 the changed one, -1 none
  };
  const Case cases[] = {
      {2, "14 1 0.0 10 11 9 0", "Error in reading bedres file: grid point (14, 1) lies outside i 0..13, j 0..13"},
      {2, "1 -1 0.0 10 11 9 0", "grid point (1, -1) lies outside"},
      // A line missing: the next one stands where the walk expects it.
      {3, good.at(4).c_str(),
       "Error in reading bedres file: the line names grid point (1, 3) where the grid's walk expects (1, 2): a line "
       "is missing or out of place"},
      {15, good.at(16).c_str(),
       "Error in reading bedres file: the line of bed cell 2 names bed cell 3: a line is missing or out of place"},
      {14, "1 19 0.1 0.2 0.3 1 1 1 1",
       "Error in reading bedres file: bottom cell 19 of bed cell 1 lies outside the cells 1..18: the file was "
       "written for a grid of other cells, so F 209, G 1 or F 94 differ from the run that wrote it; give them the "
       "values of that run, or give letter R the bedres of a run with these"},
      {14, "1 19 0.1 0.2 0.3 1 1 1 1",
       "Error in reading bedres file: bottom cell 19 of bed cell 1 lies outside the cells 1..18: the file was "
       "written for a grid of other cells (58 cells, where this run's grid has 18), so F 209, G 1 or F 94 differ "
       "from the run that wrote it; give them the values of that run, or give letter R the bedres of a run with "
       "these",
       0, header("0", NoBedCells, NoCells + 40).c_str()},
      {2, "1 1 x", "Error in reading bedres file: the line of grid point (1, 1) is short or damaged"},
      {14, "1 1 0.1 0.2 0.3 1 x", "Error in reading bedres file: the line of bed cell 1 is short or damaged"},
      // Layer values of another number of layers would run into the next
      // line, or leave values over.
      {14, "1 1 0.1 0.2 0.3 1 1",
       "Error in reading bedres file: the line of bed cell 1 holds 2 layer values, where this run reads 4 (2 "
       "layers of a thickness and 1 fractions): the file was written with another number of bed layers; give "
       "F 134 the value of the run that wrote it"},
      {14, "1 1 0.1 0.2 0.3 1 1 1 1 1 1", "the line of bed cell 1 holds 6 layer values, where this run reads 4"},
      {14, "1 1 0.1 0.2 0.3", "the line of bed cell 1 holds 0 layer values, where this run reads 4"},
      {14, good.at(14).c_str(), "Error in reading bedres file: the line of bed cell 3 is short or damaged (line 17: \"\")",
       16, nullptr, 17},
      // A line of thousands of digits reads as a number beyond a double's range.
      {2, headers.emplace_back("1 1 0.0 " + std::string(5000, '9') + " 11 9 0").c_str(),
       "Error in reading bedres file: a value of grid point (1, 1) is not a finite number"},
      {2, "1 1 0.0 nan 11 9 0", "Error in reading bedres file: a value of grid point (1, 1) is not a finite number"},
      {2, "1 1 0.0 10 11 9 1e400", "a value of grid point (1, 1) is not a finite number"},
      {2, "1 1 0.0 -1e300 1e300 9 0", "Error in reading bedres file: a level of grid point (1, 1) lies beyond 1e+06 m"},
      {14, "1 1 inf 0.2 0.3 1 1 1 1", "Error in reading bedres file: a value of bed cell 1 is not a finite number"},
      {14, "1 1 0.1 0.2 0.3 1 nan 1 1", "a value of bed cell 1 is not a finite number"},
      // The count of bed steps goes on from the file's: it must be one.
      {0, "Results from QUELM 2.0, iter = 99999999999999",
       "Error in reading bedres file: the iteration count 99999999999999 of the first line lies outside "
       "0..2147483647"},
      {0, "Results from QUELM 2.0, iter = -4", "the iteration count -4 of the first line lies outside"},
      {1, header("1.5", NoBedCells, -18).c_str(), "Error in reading bedres file: the header line gives -18 cells, a count below 0"},
      {14, "1 1 0.1 0.2 0.3 1 1 -0.5 1",
       "Error in reading bedres file: the line of bed cell 1 gives layer 0 a thickness of -0.5, below 0"},
      {14, "1 1 0.1 0.2 1e300 1 1 1 1", "Error in reading bedres file: a value of bed cell 1 is not a finite number within 1e+12"},
      {1, header("nan").c_str(), "Error in reading bedres file: the maximum depth nan in the header line is not a depth"},
      {1, header("-2.5").c_str(), "the maximum depth -2.5 in the header line is not a depth from 0 to 1e+06 m"},
      {1, header("inf").c_str(), "the maximum depth inf in the header line is not a depth"},
      {1, header("1e300").c_str(), "the maximum depth 1e+300 in the header line is not a depth"},
      // A damaged count or records beyond the grid's bed cells are refused,
      // as the result file refuses data after its last record.
      {1, header("1.5", -1).c_str(),
       "Error in reading bedres file: the header line gives -1 bed cells, a count below 0"},
      {1, header("1.5", 7).c_str(),
       "Error in reading bedres file: the header line gives 7 bed cells, the grid built from its levels 6: the file "
       "was written for another grid; give letter R the bedres of a run on this grid (its bedres.t renamed "
       "bedres), or leave out R to start from this grid's own bed"},
      {last, twice.c_str(),
       "Error in reading bedres file: it holds more data after the line of its last bed cell 6, line 21: \"6 ", 0,
       nullptr, -1},
  };
  for (const Case& c : cases) {
    std::vector<std::string> l = good;
    l.at(c.line) = c.text;
    if (c.headerLine) l.at(1) = c.headerLine;
    if (c.keep > 0) l.resize(c.keep);
    dir_.write("bedres", joinedLines(l));
    EXPECT_EXIT(readBack(), ::testing::ExitedWithCode(-3 & 0xff), "") << c.text;
    EXPECT_NE(log().find(c.logged), std::string::npos) << c.text << "\n" << log();
    // Every refusal names the line of the record it is about.
    if (c.namedLine >= 0) {
      const std::string place = " (line " + std::to_string(c.namedLine > 0 ? c.namedLine : c.line + 1) + ": \"";
      EXPECT_NE(log().find(place), std::string::npos) << place << "\n" << log();
    }
  }
}

TEST_F(Bedres, NamesInBlockModeAndNumbered) {
  MpiBlock = 4;
  writeBedres();
  EXPECT_TRUE(dir_.exists("bedres.mpi4.t"));
  PSets.DebugResultIter = 1;
  writeBedres();
  writeBedres();
  EXPECT_TRUE(dir_.exists("bedres.mpi4.0001"));
  MpiBlock = 0;
  writeBedres();
  EXPECT_TRUE(dir_.exists("bedres.0000"));
}

// A restart set belongs to one grid and one moment: files of a grid of the
// same shape and other geometry, or of another moment, are refused naming
// the file and what differs; files written before the mark are read with a
// warning.
TEST_F(Bedres, ForeignRestartSetIsRefused) {
  Time = 40;
  Iter = 56;
  writeBedres();
  writeResultFile(1);
  std::filesystem::rename(dir_.path() / "bedres.t", dir_.path() / "bedres");
  const std::string bedres = dir_.read("bedres"), result = dir_.read("result");
  auto unmarked = [](const std::string& text) {
    std::vector<std::string> l = resultLines(text);
    l.erase(std::remove_if(l.begin(), l.end(), [](const std::string& x) { return x.rfind("restart mark:", 0) == 0; }),
            l.end());
    return joinedLines(l);
  };

  // Another moment: a bed of 20 s beside a result of 40 s.
  Time = 20;
  Iter = 30;
  writeBedres();
  std::filesystem::rename(dir_.path() / "bedres.t", dir_.path() / "bedres");
  EXPECT_EXIT(readres(), ::testing::ExitedWithCode(-3 & 0xff),
              "Error: the restart file 'result' was written at 40 s, iteration 56, 'bedres' at 20 s, iteration 30: "
              "the restart files belong to different moments");

  // The same set without its marks (files of an earlier version) is read,
  // with a word for each file.
  dir_.write("bedres", unmarked(dir_.read("bedres")));
  dir_.write("result", unmarked(result));
  readres();
  EXPECT_EQ(FlowFieldReady, 1);
  EXPECT_NE(log().find("Warning: 'bedres' holds no restart mark"), std::string::npos);
  EXPECT_NE(log().find("Warning: 'result' holds no restart mark"), std::string::npos);

  // A grid of the same shape twice as long and wide: the same counts, other
  // geometry.
  forgetRestartSet();
  dir_.write("bedres", bedres);
  dir_.write("result", result);
  BoxBlock larger = resultBox();
  larger.dx *= 2;
  larger.dy *= 2;
  buildResultBox(12, 12, larger);
  EXPECT_EXIT(readres(), ::testing::ExitedWithCode(-3 & 0xff),
              "Error: the restart file 'bedres' was written for another grid: its grid has 12 plan positions over "
              "x 0..6 m, y 0..2 m, the grid of this run 12 plan positions over x 0..12 m, y 0..4 m");
  std::filesystem::remove("bedres");
  EXPECT_EXIT(readres(), ::testing::ExitedWithCode(-3 & 0xff),
              "Error: the restart file 'result' was written for another grid");

  // The inner grid lines moved towards the middle: the same counts, extents
  // and means, other points.
  buildResultBox();
  writeResultFile(1);
  for (int p = 1; p <= NoPoints; ++p)
    if (Px[p] == 2.0 || Px[p] == 4.0) Px[p] = Px[p] == 2.0 ? 2.5 : 3.5;
  EXPECT_EXIT(readres(), ::testing::ExitedWithCode(-3 & 0xff),
              "Error: the restart file 'result' was written for another grid: its grid has 12 plan positions over "
              "x 0..6 m, y 0..2 m as this run's, but its points lie elsewhere");
}

// The checksum of a grid's plan positions stays within its tolerance when
// the grid is written with six decimals and read back, far from the origin
// as near it, and leaves it when a grid line moves by a tenth of its spacing.
TEST(RestartMark, PointsChecksumHoldsTextRoundingAndTellsMovedLines) {
  struct Case {
    double x0, y0, spacing;
  };
  for (const Case c : {Case{0, 0, 0.37}, Case{512345.678, 6543210.987, 0.37}, Case{-3, 2, 25.0}}) {
    std::vector<std::pair<double, double>> exact, printed, moved;
    for (int i = 0; i <= 40; ++i)
      for (int j = 0; j <= 6; ++j) {
        const double x = c.x0 + c.spacing * i * (1 + 1e-3 * std::sin(i)), y = c.y0 + c.spacing * j / 3.0;
        exact.emplace_back(x, y);
        char text[80];
        std::snprintf(text, sizeof text, "%lf %lf", x, y);
        double xr, yr;
        std::sscanf(text, "%lf %lf", &xr, &yr);
        printed.emplace_back(xr, yr);
        moved.emplace_back(i == 17 ? x + 0.1 * c.spacing : x, y);
      }
    const double lengthX = exact.back().first - exact.front().first, lengthY = c.spacing * 2;
    const double scale = std::fabs(c.x0) + std::fabs(c.y0) + lengthX;
    const double tolerance = planChecksumTolerance(lengthX, lengthY, scale);
    SCOPED_TRACE(c.x0);
    EXPECT_LE(std::fabs(planPointsChecksum(printed) - planPointsChecksum(exact)), tolerance);
    EXPECT_GT(std::fabs(planPointsChecksum(moved) - planPointsChecksum(exact)), tolerance);
  }
}

// Without bedres the grid stays and the result file is read against it.
TEST_F(Bedres, RestartWithoutBedresReadsTheResultFile) {
  fillFlowField();
  writeResultFile(1);
  const double u = U[7];
  U[7] = 0;
  Ckind[FSets.MaxCeller - 1] = 7;  // a rebuild would clear it
  ReadingFlag = 1;
  readres();
  EXPECT_EQ(Ckind[FSets.MaxCeller - 1], 7);
  EXPECT_NEAR(U[7], u, 1e-8);
  EXPECT_EQ(ReadingFlag, 0);
  EXPECT_NE(log().find("Have not used 'bedres' file\n(a result write puts the bed into 'bedres.t': rename it to "
                       "'bedres' to restart from that bed)\n"),
            std::string::npos);
}

// Letter R: the grid is rebuilt after the levels of bedres, the bed cells
// take their values and the flow field is read against the new grid.
TEST_F(Bedres, RestartRebuildsTheGridAndReadsBothFiles) {
  fillFlowField();
  const FlowCopy flow = copyFlow();
  writeBedres();
  writeResultFile(1);
  std::filesystem::rename(dir_.path() / "bedres.t", dir_.path() / "bedres");
  const BedCopy before = copyBed();
  const int cells = NoCells, surfaces = NoSurface, points = NoPoints;
  clearBed();
  clearFlow();

  readres();
  EXPECT_EQ(NoCells, cells);
  EXPECT_EQ(NoSurface, surfaces);
  EXPECT_EQ(NoPoints, points);
  EXPECT_EQ(FlowFieldReady, 1);
  const BedCopy after = copyBed();
  ASSERT_EQ(after.cells.size(), before.cells.size());
  for (size_t n = 0; n < before.cells.size(); ++n) EXPECT_NEAR(after.cells[n], before.cells[n], 1e-6) << n;
  for (int c = 1; c <= NoCells; ++c) EXPECT_NEAR(U[c], flow.u[c], 1e-8) << c;
  EXPECT_DOUBLE_EQ(MaxDepth, 1.5);
}

}  // namespace
}  // namespace quelm::test

