// A new user's mistakes each get their word where the user looks: a run
// that computes nothing says so on the standard output, a line read as a
// comment although it looks like a data set is named in the log, and an
// error's whole reason reaches the standard error. The values the refusals
// and the reference recommend are accepted and run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "support/run_case.h"

namespace quelm {
namespace {

using test::CaseDir;

enum class Where { Log, Output, Errors };

struct Word {
  Where where;
  std::string text;
};

struct MistakeCase {
  const char* name;
  std::function<void(const CaseDir&)> setUp;
  int status;
  std::vector<Word> words;     // each where it must stand
  std::vector<Word> silences = {};  // none of these may stand there
  int processes = 1;
};

void PrintTo(const MistakeCase& c, std::ostream* os) { *os << c.name; }

std::string mistakeChannelGrid() { return test::readSourceFile("tests/fixtures/channel/unstruc"); }

// The channel fixture with its task letters, one line replaced (or none) and
// lines added after the letters.
std::function<void(const CaseDir&)> channel(const std::string& letters, const std::string& extra,
                                            const std::string& from = "", const std::string& to = "") {
  return [=](const CaseDir& dir) {
    std::string control = test::fixtureChannelControl(letters, extra);
    if (!from.empty()) control.replace(control.find(from), from.size(), to);
    dir.write("control", control);
    dir.write("unstruc", mistakeChannelGrid());
  };
}

// A channel 40 m x 16 m and 0.25 m deep in 10 x 4 columns of 4 m x 4 m and
// 5 layers (200 cells), its surface fixed, with the control lines given.
std::function<void(const CaseDir&)> shallowChannel(const std::string& lines) {
  return [=](const CaseDir& dir) {
    const std::string make = std::string("python3 ") + QUELM_SOURCE_DIR + "/scripts/make-channel.py --flat " +
                             dir.path().string() + " 40 16 0.25 10 4 5 0.1 'K 1 3 50000' " + lines +
                             " 'F 2 UW' >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
  };
}

// make-channel.py's channel 60 m x 6 m, 1 m deep over a bump up to 2 m
// high, in 12 x 3 columns of 4 layers, 6 m3/s, its cells on the levels of
// G 3 (F 64 1), with the control lines given.
std::function<void(const CaseDir&)> bumpChannel(const std::string& lines) {
  return [=](const CaseDir& dir) {
    const std::string make = std::string("python3 ") + QUELM_SOURCE_DIR + "/scripts/make-channel.py --bump=2 " +
                             dir.path().string() + " 60 6 1 12 3 4 6 'K 1 3 50000' 'F 64 1' " + lines +
                             " 'F 2 UW' >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
  };
}

// The straight channel 100 m x 20 m x 1.5 m of 20 x 4 columns of 4 layers,
// 30 m3/s, with the multigrid lines and the control lines given.
std::function<void(const CaseDir&)> wideChannel(const std::string& lines) {
  return [=](const CaseDir& dir) {
    const std::string make = std::string("python3 ") + QUELM_SOURCE_DIR + "/scripts/make-channel.py " +
                             dir.path().string() +
                             " 100 20 1.5 20 4 4 30 'W 1 35 1 1' 'K 1 50 50000' 'F 168 3' 'K 5 0 0 0 10 0 0' "
                             "'G 18 0 0 0 0 0.0015 0.0002' " +
                             lines + " 'F 2 UW' >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
  };
}

// The fixture's discharges, replaced by a mistyped data set.
constexpr const char* Discharges = "F 237 1 0.5\nF 237 2 0.5\n";

constexpr const char* ReadAsComment = "looks like a data set but was read as a comment";

const MistakeCase MistakeCases[] = {
    {"no_task_letters", channel("UM", "", "F 2 UM\n", ""), 1,
     {{Where::Output, ": process 1 of 1: No task letters in F 2: nothing was computed"},
      {Where::Log, "No task letters in F 2: nothing was computed"}}},
    {"control_under_another_name",
     [](const CaseDir& dir) {
       dir.write("control.txt", test::fixtureChannelControl("UWM"));
       dir.write("unstruc", mistakeChannelGrid());
     },
     1,
     {{Where::Output, "No file 'control' in the working directory: one was created holding \"no values given\", so "
                      "the run uses every default (rename 'control.txt' to 'control' to use it)\n"},
      {Where::Output, "No task letters in F 2: nothing was computed"},
      {Where::Log, "No file 'control' in the working directory"}}},
    {"lower_case_data_set_letter", channel("UM", "w 1 35 1 1\n"), 1,
     {{Where::Log, "\"w 1 35 1 1\", looks like a data set but was read as a comment: a data set begins with a "
                   "capital letter (W 1 would be read as one); its values are not used\n"}}},
    {"lower_case_letter_before_its_key", channel("UM", "  k1 4000 50000\n"), 1,
     {{Where::Log, "\"  k1 4000 50000\", looks like a data set but was read as a comment: a data set begins with a "
                   "capital letter (K 1 would be read as one)"}}},
    {"capital_that_is_no_data_set_letter", channel("UM", "E 1 35 1 1\nJ 1 4000 50000\n"), 1,
     {{Where::Log, "\"E 1 35 1 1\", looks like a data set but was read as a comment: E is no data-set letter"},
      {Where::Log, "\"J 1 4000 50000\", looks like a data set but was read as a comment: J is no data-set letter"}}},
    // Text and the title stay silent, and so do values a data set reads on
    // the next line.
    {"text_stays_silent",
     channel("UM", "a 3 m wide channel\nA 3D run\nx 10 cells across\nStrickler 35\nF 20\n1\n"), 1, {},
     {{Where::Log, ReadAsComment}}},
    {"print_interval_alone", channel("UM", "F 53 50\n"), -1,
     {{Where::Errors, "Error for F 53 in control\nLine 9 of control: \"F 53 50\"; allowed for F 53: 4 integers, the "
                      "first, third and fourth at least 1 (the third is not used): write F 53 50 0 1 1\n"},
      {Where::Log, "write F 53 50 0 1 1\n"}}},
    {"print_interval_as_its_defaults", channel("UM", "F 53 100 0 0 1\n"), -1,
     {{Where::Errors, "write F 53 100 0 1 1\n"}, {Where::Log, "write F 53 100 0 1 1\n"}}},
    {"print_interval_as_written", channel("UWM", "F 53 50 0 1 1\n"), 1, {}, {{Where::Errors, "rror"}}},
    {"b_as_a_g24_letter", channel("UM", "F 329 1 1 0 0 0 1 1\nG 24 3 c 2 0 B 2 0 y 0 0\n"), 1, {},
     {{Where::Errors, "rror"}}},
    // A mistyped F 237: no discharge reaches the residual norms.
    {"discharge_data_set_mistyped", channel("UW", "F 273 1 30\n", Discharges, ""), -1,
     {{Where::Errors, "Error, residual not set for Equation no. "},
      {Where::Errors, "This error often occur when inflow discharges are not set.\n"},
      {Where::Errors, "Discharge group 1, an inflow group of 12 faces, lacks its discharge: give it with F 237 1 Q, Q "
                      "the discharge in m3/s\n"},
      {Where::Log, "Discharge group 1, an inflow group of 12 faces, lacks its discharge"}}},
    // A divergence limit below any residual diverges at the first iteration.
    {"divergence", channel("UWM", "F 301 1e-12\n"), -1,
     {{Where::Errors, "The run ends after the error report of the flow solution\nError: the flow solution diverged at "
                      "outer iteration 1: the largest residual, "},
      {Where::Errors, "the largest mass defect is in cell "},
      {Where::Errors, "Try lower relaxation factors (K 3, for example K 3 0.5 0.5 0.5 0.8 0.5 0.5), a start from "
                      "rest (G 18 0 0 0 0 k eps)"},
      {Where::Errors, "The divergence limit is F 301 1e-12, below its default of 1e+10"},
      {Where::Log, "Error: the flow solution diverged at outer iteration 1"}}},
    // The coupling without velocity corrections diverges with its pressure
    // unrelaxed, and the reason names the factor.
    {"pseudo_momentum_pressure_unrelaxed", wideChannel("'F 171 4' 'K 3 0.9 0.9 0.9 1 0.9 0.9'"), -1,
     {{Where::Errors, "Error: the flow solution diverged at outer iteration "},
      {Where::Errors, "F 171 4 corrects no velocities: the pressure of its pressure equation takes the pressure "
                      "relaxation of K 3 (its fourth value), 1 here; lower it to 0.3 (K 3 0.7 0.7 0.7 0.3 0.7 0.7, "
                      "for example).\n"}}},
    // An inflow of 0.5 m3/s against an outflow of 0.3 under a fixed surface
    // would stop the flow on its mass defect at its first iteration: refused
    // before computing, the difference and both sums named.
    {"discharges_apart", channel("UW", "", Discharges, "F 237 1 0.5\nF 237 2 0.3\n"), -1,
     {{Where::Errors, "Error for F 36 in control: F 36 0 keeps the water surface fixed, and F 237 gives the inflow "
                      "groups 0.2 m3/s more than the outflow groups (as given: 0.5 m3/s in, 0.3 m3/s out): that "
                      "water has nowhere to go"},
      {Where::Errors, "Give the groups equal discharges (F 237) or let the surface move (F 36)"},
      {Where::Log, "Error for F 36 in control: F 36 0 keeps the water surface fixed"}},
     {{Where::Log, "Iter: "}}},
    // Regenerated at reading with 10 levels, the grid needs 120 cells and
    // 4 more of room: F 65 gives 125.
    {"arrays_too_small", channel("UW", "F 112 1\nF 65 125 50000 50000\n", "G 1 13 6 6 1\n", "G 1 13 6 11 1\n"),
     -1,
     {{Where::Errors, "the unstructured arrays are too small for the grid: increase the F 65 data set's cells (first "
                      "value): 124 built, room for 125"},
      {Where::Log, "Error: Unstructured arrays are too small. Increase with the F 65 data set.\n"},
      {Where::Log, "increase the F 65 data set's cells (first value)"}}},
    // The grid file has 4 layers; G 1's 8 levels give the regenerated grid 6.
    {"layers_unlike_g1", channel("U", "", "G 1 13 6 6 1\n", "G 1 13 6 8 1\n"), 1,
     {{Where::Log, "Warning: the grid file 'unstruc' has up to 4 cells in a column, but G 1 (13 6 8 1) gives 8 "
                   "levels: the grid was regenerated at reading (F 64 2) with up to 6 cells in a column. To keep the "
                   "file's layers, give G 1 6 levels (G 1 13 6 6 1)\n"}}},
    // Under F 137 the multi-neighbour columns regenerate the grid, not F 64.
    {"layers_unlike_g1_multi_neighbour", channel("U", "F 137 1\n", "G 1 13 6 6 1\n", "G 1 13 6 8 1\n"), 1,
     {{Where::Log, "Warning: the grid file 'unstruc' has up to 4 cells in a column, but G 1 (13 6 8 1) gives 8 "
                   "levels: the grid was regenerated at reading by the multi-neighbour columns of F 137, F 64 2 not "
                   "used, with up to 7 cells in a column. To keep the file's layers, give G 1 5 levels (G 1 13 6 5 "
                   "1)\n"}}},
    {"layers_as_g1", channel("U", ""), 1, {}, {{Where::Log, "cells in a column, but G 1"}}},
    // A data set given again: the later line holds, and the log names both.
    {"data_set_given_twice", channel("UM", "F 237 1 0.7\n"), 1,
     {{Where::Log, "Warning: data set F 237 1 is given on line 6 and again on line 9 of control: the values of line "
                   "9 replace those of line 6\n"}}},
    // W 1 given twice: the later Strickler coefficient holds and the log
    // says so; its roughness height, (26 / 20)^6 = 4.83 m, exceeds the 1 m
    // of water of every column, which the start of the flow names.
    {"roughness_above_depth", channel("UW", "W 1 35 1 1\nW 1 20 1 1\nK 1 3 50000\n"), 1,
     {{Where::Log, "Warning: data set W 1 is given on line 9 and again on line 10 of control: the values of line "
                   "10 replace those of line 9\n"},
      {Where::Log, "Warning: the roughness height of the wall law, ks = 4.83 m ((26 / M)^6 with the Strickler "
                   "coefficient M = 20 of W 1), exceeds the water depth of 30 of the 30 wet columns (the least 1 m): "
                   "the logarithmic profile of the bed cells has no room and the flow may not converge. A Strickler "
                   "coefficient of at least 26 in W 1 (or a smaller ks in F 16) keeps ks within 1 m\n"}}},
    // F 94's own one-cell depth, a tenth of the square root of the 16 m2
    // columns, is 0.4 m, over 0.25 m of water: the columns hold one cell.
    // The advice names that cause, not more levels of G 1, and the grid
    // shape is that of the grid computed.
    {"one_cell_depth_cuts_the_layers", shallowChannel(""), 1,
     {{Where::Log, "Warning: the grid built from the unstruc file holds 40 cells, the file 200: the one-cell depth of "
                   "F 94, 0.4 m (a tenth of the square root of the largest column area, 16 m2, as F 94 does not give "
                   "it), exceeds the water depth of 55 of the 55 wet grid lines (the shallowest 0.25 m), and the "
                   "generator gives each of them one cell, whatever the levels of G 1. A one-cell depth below the "
                   "depth that should keep its layers keeps them (F 94 0.001 0.01)\n"},
      {Where::Log, "the one-cell depth of F 94 cuts its columns, not the levels of G 1 (13 7 7 1). To keep the "
                   "file's layers, give F 94 0.001 0.01\n"},
      {Where::Log, "; the grid computed holds 40 cells, up to 1 in a column\n"}},
     {{Where::Log, "give G 1"}}},
    // Following the advice keeps the five layers, without a word.
    {"one_cell_depth_given", shallowChannel("'F 94 0.001 0.01'"), 1,
     {{Where::Log, "up to 80 times as long as tall"},
      {Where::Log, "; the grid computed holds 200 cells, up to 5 in a column\n"}},
     {{Where::Log, "holds 200 cells, the file"}, {Where::Log, "cells in a column, but"}}},
    // Two processes without F 308 would both read unstruc and write the
    // same files: refused at the start, the chain's grid files named.
    {"chain_without_block_mode",
     [](const CaseDir& dir) {
       channel("UWM", "")(dir);
       dir.write("unstruc.mpi1", mistakeChannelGrid());
       dir.write("unstruc.mpi2", mistakeChannelGrid());
     },
     -1,
     {{Where::Errors, "Error: 2 processes run without F 308 (block mode): every process would read unstruc and write "
                      "the same files at once. The grid files of a chain are present (unstruc.mpi1, unstruc.mpi2): "
                      "they are read only with F 308.\nGive F 308 1"},
      {Where::Log, "Give F 308 1 to run a chain of blocks"}},
     // Each process refuses for itself: no log says the other ended it.
     {{Where::Log, "ended the chain"}},
     2},
    // make-channel.py's surveyed bed: its shallower lines get fewer layers
    // than the deepest, and the warning says so.
    {"survey_lines_with_fewer_layers",
     [](const CaseDir& dir) {
       const std::string make = std::string("python3 ") + QUELM_SOURCE_DIR +
                                "/scripts/make-channel.py --survey=0.6 " + dir.path().string() +
                                " 100 18 1.5 20 9 5 10 'F 2 U' >/dev/null";
       ASSERT_EQ(std::system(make.c_str()), 0);
     },
     1,
     {{Where::Log, "Warning: the grid built from the unstruc file holds 880 cells, the file 900: 42 of the 210 wet "
                   "grid lines deeper than the one-cell depth have fewer cells than the deepest (5), the first i=1, "
                   "j=9 with 4: the generator gives a grid line its cells by its depth against the greatest depth"}}},
    // make-channel.py's bump, 2 m high, under 1 m of water: F 64 1 builds
    // the cells on the default levels of G 3, up to 0.5 m, so the bump stands
    // dry across the channel and the inflow has nowhere to go. The run stops
    // at its grid, naming the cause, where it diverged in its pressure
    // correction; levels of G 3 above the bump keep the channel open.
    {"bump_above_the_table_levels", bumpChannel(""), -1,
     {{Where::Errors, "Error: the water of discharge group 1 (F 237, 6 m3/s) has nowhere to go: the cells of its "
                      "faces (cell 4, column i=1, j=1 of 12 x 3) form a body of water that no other group's faces "
                      "reach, so the flow cannot carry its discharge and the run stops. The grid has 12 dry grid "
                      "points: F 64 = 1 builds the cells on the levels of G 3, whose top is 0.5 m"}},
     {{Where::Log, "diverged"}}},
    {"bump_under_the_table_levels", bumpChannel("'G 3 0 0.6 1.2 1.8 2.4 3'"), 1, {},
     {{Where::Errors, "has nowhere to go"}, {Where::Log, "diverged"}}},
    // A refusal whose text names no error reaches the standard error whole.
    {"f33_one_value", channel("UW", "F 33 1\n"), -1,
     {{Where::Errors, "Two numbers are required on F 33 data set\nLine "},
      {Where::Log, "Two numbers are required on F 33 data set\nLine "}}},
    // A time series in l/s where m3/s is meant: warned of before the run
    // diverges, and named in the divergence's advice.
    {"time_series_in_litres",
     [](const CaseDir& dir) {
       shallowChannel("'F 33 1 2'")(dir);
       dir.write("timei", "N 0 1 100 100 0 0 0 0 0 0 0\nN 10 1 100 100 0 0 0 0 0 0 0\n");
     },
     -1,
     {{Where::Errors, "Warning: timei entry 1 (time 0 s) gives discharge group 1 100 m3/s, 1000 times its F 237 "
                      "discharge of 0.1 m3/s: timei discharges are in m3/s, as F 237's (a series in l/s gives 1000 "
                      "times the discharge)\n"},
      {Where::Log, "Warning: timei entry 1 (time 0 s) gives discharge group 2 100 m3/s"},
      {Where::Errors, "the discharges (F 237 and those of the time series timei, in m3/s)"}}},
};

class MistakeWords : public ::testing::TestWithParam<MistakeCase> {};

TEST_P(MistakeWords, StandWhereTheUserLooks) {
  const MistakeCase& c = GetParam();
  CaseDir dir;
  c.setUp(dir);
  const test::RunResult run = test::runEngine(dir, c.processes, test::separateErrorsWithTimeout());
  EXPECT_EQ(run.exitCode, c.status) << run.output << run.errors;
  const std::string log = dir.read("rezizo.mpi1");
  const auto text = [&](Where where) -> const std::string& {
    return where == Where::Log ? log : where == Where::Output ? run.output : run.errors;
  };
  const char* names[] = {"log", "standard output", "standard error"};
  for (const Word& w : c.words)
    EXPECT_NE(text(w.where).find(w.text), std::string::npos)
        << names[static_cast<int>(w.where)] << ":\n" << text(w.where) << "\nmissing:\n" << w.text;
  for (const Word& w : c.silences)
    EXPECT_EQ(text(w.where).find(w.text), std::string::npos)
        << names[static_cast<int>(w.where)] << ":\n" << text(w.where) << "\nholds:\n" << w.text;
}

// A divergence names its columns as the grid counts them: 1 to 10 along and
// 1 to 3 across the fixture's 10 x 3 columns (the structured indexes run
// from 2, so the last column was named "i=11" and the third "j=4").
TEST(MistakeWordsColumns, WithinTheGrid) {
  CaseDir dir;
  channel("UWM", "F 301 1e-12\n")(dir);
  const test::RunResult run = test::runEngine(dir, 1, test::separateErrorsWithTimeout());
  EXPECT_EQ(run.exitCode, -1) << run.output << run.errors;
  const std::regex named(R"(column i=(-?\d+), j=(-?\d+) of (\d+) x (\d+))");
  for (const std::string& text : {dir.read("rezizo.mpi1"), run.errors}) {
    int count = 0;
    for (std::sregex_iterator m(text.begin(), text.end(), named), end; m != end; ++m, ++count) {
      const int i = std::stoi((*m)[1]), j = std::stoi((*m)[2]);
      EXPECT_EQ((*m)[3].str() + " x " + (*m)[4].str(), "10 x 3");
      EXPECT_TRUE(i >= 1 && i <= 10 && j >= 1 && j <= 3) << m->str();
    }
    EXPECT_GE(count, 1) << text;
  }
}

// The groundwater block under the channel is ground, with no water surface
// to hold: standard output does not say a surface was held there.
TEST(MistakeWordsGround, NoHeldSurfaceInTheGround) {
  CaseDir dir;
  channel("UYWD", "F 262 1 0.01\nF 326 20 1\nK 1 30 50000\nF 36 4\n", "G 1 13 6 6 1\n", "G 1 13 10 6 1\n")(dir);
  const test::RunResult run = test::runEngine(dir, 1, test::separateErrorsWithTimeout());
  EXPECT_EQ(run.exitCode, 1) << run.output << run.errors;
  EXPECT_EQ(run.output.find("was held at"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Cases, MistakeWords, ::testing::ValuesIn(MistakeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quelm
