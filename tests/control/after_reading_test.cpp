/*
 * Tests the steps between reading the control file and computing: the checks that refuse
 * contradictory data sets, the allocation of the structured arrays, the inflow file, the levels
 * taken from bed points and the default grid. Some tests run the engine in a case directory and
 * compare its exit code and its log rezizo.mpi1. The others fill the parameter globals with
 * scanControlText, call one step in the test process and look at the globals or the log. Where
 * such a step must end the program, EXPECT_EXIT runs it in a child process, whose log stays in the
 * directory for the parent to read.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <string>

#include "common/log.h"
#include "common/process.h"
#include "common/scoped.h"
#include "control/after_reading.h"
#include "model/arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/state.h"
#include "support/control_stream.h"
#include "support/run_case.h"

namespace quelm {
namespace {

using test::CaseDir;
using test::InDir;
using test::runEngine;
using test::scanControlText;

// The opening of the log, which the tests that compare a log from its first character put before
// their own lines.
const std::string LogHead = "QUELM 2 2012 output file. MPI block no. 1\nIn kread \n\n";

// The logged total of the structured arrays of a run without optional ones:
// six double and three int [i][j] tables, GridZ and five Grid2D planes, each
// table with 8 bytes per row address.
std::string structuredLine(double gridI, double gridJ, double levels) {
  // A table of r rows is r * c elements plus r row addresses: 302 x 302 doubles take 729632 + 2416
  // = 732048 bytes.
  auto table2 = [](double r, double c, double e) { return r * c * e + 8 * r; };
  // A table with three indexes has two layers of addresses, a * b of the innermost rows and a of
  // the layer above them, so both are added to the elements.
  auto table3 = [](double a, double b, double c, double e) { return a * b * c * e + 8 * a * b + 8 * a; };
  // With 302, 302 and 11 the four terms are 4392288, 1101696, 10217264 and 3660280 bytes, together
  // 19371528. The third index of GridZ has two places more than the levels, and the five planes
  // count as one table with 5 as its first index. A structured array added to the engine or taken
  // out of it has to be followed here.
  const double bytes = 6 * table2(gridI, gridJ, 8) + 3 * table2(gridI, gridJ, 4) +
                       table3(gridI, gridJ, levels + 2, 8) + table3(5, gridI, gridJ, 8);
  char line[200];
  // A megabyte is 10^6 bytes here, not 2^20, so the 19371528 bytes of the default grid are logged
  // as 19.37, padded to twelve places.
  std::snprintf(line, sizeof line, "Have allocated %12.2lf Mbytes structured arrays\n", bytes * 1e-6);
  return line;
}

// The length is compared first because the sizes are unsigned: for a text shorter than the tail
// the difference would wrap round to a huge position, and compare would throw.
bool endsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The sizes 302 x 302 are the 300 x 300 lines of the default grid plus two in each direction. Exit
// code 1 is what the accepted inputs of this suite end with, while the refusals below have
// negative codes.
TEST(AfterReadingRun, DefaultsLogSummaryAllocationAndNoInflow) {
  CaseDir dir;
  auto run = runEngine(dir);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  const std::string kreadPart = LogHead + "TurbulenceModel = 0 (F 24)\nNumber of threads: 0 (F 206)\n" +
                                structuredLine(302, 302, 11) + "Have not used inflow file\n";
  // Just the beginning of the log is compared, so lines logged later in the run may change without
  // breaking this test.
  EXPECT_EQ(dir.read("rezizo.mpi1").substr(0, kreadPart.size()), kreadPart);
}

// Variable k of the M data sets is component k and sediment size k: in a
// run of both, one number that is both lets one value in for the two.
TEST(AfterReading, InflowVariableSharedByAComponentAndASize) {
  // The fields k, components and sizes describe one M data set and the run it belongs to; sediment
  // says whether sediment is computed.
  struct Case {
    int k, components, sizes;
    bool sediment, shared;
  };
  // Components count from 0 and sizes from 1, so k is shared from 1 up to the smaller of
  // components - 1 and sizes. With 2 components and 3 sizes, 1 is shared, 0 is no size and 2 is no
  // component; with 5 components and 3 sizes, 4 is no size. Without sediment, or with no sizes,
  // nothing is shared.
  for (const Case& c : {Case{1, 2, 3, true, true}, Case{3, 4, 3, true, true}, Case{0, 2, 3, true, false},
                        Case{2, 2, 3, true, false}, Case{4, 5, 3, true, false}, Case{1, 2, 3, false, false},
                        Case{1, 2, 0, true, false}})
    EXPECT_EQ(inflowVariableShared(c.k, c.components, c.sizes, c.sediment), c.shared)
        << c.k << " " << c.components << " " << c.sizes << " " << c.sediment;
}

TEST(AfterReadingRun, WarnsOfAnInflowVariableSharedByAComponentAndASize) {
  // The same control file is run with and without F 37 2, so the warning can be tied to the
  // sediment computation alone.
  for (const char* sediment : {"F 37 2\n", ""}) {
    SCOPED_TRACE(sediment);
    CaseDir dir;
    // Two components (F 50 2) and two sizes (the fourth value of G 1) leave 1 as the one number
    // that names both. The three M lines therefore cover a component only, both, and a size only.
    dir.write("control", std::string("G 1 20 30 5 2\nN 0 1 0.5\nN 0 2 0.5\nF 64 2\nF 50 2\nF 67 1\n") + sediment +
                             "M 1 0 20\nM 1 1 2.5\nM 1 2 0.0003\n");
    auto run = runEngine(dir);
    const std::string log = dir.read("rezizo.mpi1");
    const std::string warning = "Warning: M 1 1 2.5 gives the inflow of both water-quality component 1 and sediment size 1";
    // The first character of the text is its terminating zero when the F 37 line is left out, so
    // the comparison is true just for the run with sediment.
    EXPECT_EQ(log.find(warning) != std::string::npos, *sediment != 0) << log;
    EXPECT_EQ(run.output.find(warning) != std::string::npos, *sediment != 0) << run.output;
    EXPECT_EQ(log.find("Warning: M 1 0"), std::string::npos);
    EXPECT_EQ(log.find("Warning: M 1 2"), std::string::npos);  // size 2 only: F 50 2 gives components 0 and 1
  }
}

// The notes must come in this order, after the allocation line and before the inflow line. The
// allocation is that of 20 x 30 lines and 5 levels, hence 22 and 32 with the two extra lines in
// each direction.
TEST(AfterReadingRun, NotesOnViscosityAndDeposition) {
  CaseDir dir;
  dir.write("control", "F 24 3\nF 14 0.5\nF 23 0.5 0\nG 1 20 30 5 1\n");
  auto run = runEngine(dir);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  const std::string kreadPart = LogHead + "TurbulenceModel = 3 (F 24)\nNumber of threads: 0 (F 206)\n" +
                                structuredLine(22, 32, 5) +
                                "Warning: using artificial viscosity of 5.000000e-01\n"
                                "Using accellertated deposition routine\n"
                                "Have not used inflow file\n";
  EXPECT_EQ(dir.read("rezizo.mpi1").substr(0, kreadPart.size()), kreadPart);
}

// One run that must be refused: the text of control, further files by name, the exit code and the
// end of the log. The code is the signed value, unlike the eight-bit status that the death tests
// compare.
struct RunRefusal {
  const char* name;
  std::string control;
  std::map<std::string, std::string> files;
  int code;
  std::string logTail;  // the log ends with exactly this
};

// GoogleTest finds this overload by argument lookup and prints the case's name in messages instead
// of the bytes of the struct.
void PrintTo(const RunRefusal& r, std::ostream* os) { *os << r.name; }

class AfterReadingRefusals : public ::testing::TestWithParam<RunRefusal> {};

// Comparing the end of the log also proves that nothing was logged after the refusal, which a
// search for the message would not show.
TEST_P(AfterReadingRefusals, EndWithTheirLinesAndCode) {
  const RunRefusal& r = GetParam();
  CaseDir dir;
  dir.write("control", r.control);
  // The extra files have to be in the directory before the run starts, as the engine reads them by
  // name.
  for (const auto& [name, text] : r.files) dir.write(name, text);
  auto run = runEngine(dir);
  EXPECT_EQ(run.exitCode, r.code) << run.output;
  const std::string log = dir.read("rezizo.mpi1");
  EXPECT_TRUE(endsWith(log, r.logTail)) << log;
}

// A tail that begins with this line has no allocation line between it and the message, so it also
// pins that the refusal came before the structured arrays were allocated.
const std::string Threads0 = "Number of threads: 0 (F 206)\n";
// Tails that begin with this one belong to refusals made after the allocation. The grid has its
// default size of 300 x 300 lines and 11 levels, so a case that changes G 1 to other sizes could
// not use it.
const std::string Allocated = structuredLine(302, 302, 11);
const std::string NFractionRule =
    "The bed fractions (N 0 size fraction, one per sediment size of G 1) must sum to 1 (within 1e-4); in force:";

// Builds the refusal for a scheme and a sixth value given as text, since the log must show the
// numbers as they are printed there: "0" and "-1", not "0.0" or "-1.0".
std::string FluxSchemeRefusal(const std::string& scheme, const std::string& sixth) {
  return "Error for F 113 in control: F 113 " + scheme + " with F 69's sixth value " + sixth +
         " names no interpolation of the face fluxes, which would never be computed from the velocities: the "
         "converged flow would depend on the relaxation and on the split into blocks. Use F 113 0 to 8, or F 69's "
         "sixth value above 0 for the density-corrected fluxes\n";
}

// The strings above are used in these initialisers, so they must be defined earlier in the same
// file: such objects are initialised in the order of their definitions. For the inflow file, -8
// stands for a wrong letter, -2 for an index outside the table and -3 for a damaged record or
// value. The index cases 500 and 50 lie one past the highest accepted, 499 and 49.
const RunRefusal runRefusals[] = {
    {"sediment_sizes_without_n_or_fracres", "F 37 1\nF 64 11\nG 1 300 300 11 2\n", {}, -1,
     Threads0 +
         "For sediment computations (F 37) it is necessary to specify N data sets\n"
         "in the control file, or use a 'fracres' file with an 'O' in the F 2 data set\n"},
    {"sink_fix_with_threads", "F 7 E\nF 206 1\n", {}, -1,
     "Number of threads: 1 (F 206)\n"
     "The combination F 206 > 0 and F 7 E will give inconsistent results in the\n"
     "pressure-correction function\n\n"},
    // A fracres file lets the sizes pass; the missing F 64 is refused next.
    {"f37_without_f64", "F 37 1\nG 1 300 300 11 2\n", {{"fracres", ""}}, -1,
     Allocated +
         "Error in control file: When the F 37 data set is used, the F 64 data set must also be given\n"
         "Often F 64 11 is used in combination with F 37\n"},
    {"f255_with_f144", "F 255 1\nF 144 1 0.5\n", {}, -1,
     Allocated + "Error in control file: Remove the F 255 data set when using one of the F 144, F 205 or F 266 data sets\n"},
    {"f255_with_f266", "F 266 1 0.65 0\nF 255 2\n", {}, -1,
     Allocated + "Error in control file: Remove the F 255 data set when using one of the F 144, F 205 or F 266 data sets\n"},
    {"fractions_not_summing_to_one", "N 0 1 0.3\n", {}, -4,
     Allocated + "Error, N - data sets : Sum of fractions = 3.000000e-01\nNumber of N data sets read: 1\n" + NFractionRule +
         " N 0 1 0.3\n\n"},
    {"no_sediment_sizes", "G 1 300 300 11 0\n", {}, -4,
     Allocated + "Error, N - data sets : Sum of fractions = 0.000000e+00\nNumber of N data sets read: 0\n" + NFractionRule +
         " none (G 1's fourth value, or F 79's second, gives no sediment size)\n\n"},
    // Refused before computing, not when the flow or the sediment starts.
    {"multi_level_flow_with_multigrid", "F 152 4\nF 168 3\nF 2 US\n", {}, -1,
     Threads0 +
         "Error in control file: F 152 4 (the multi-level flow solution) cannot be combined with F 168 3 "
         "(multigrid levels of the equation solvers): both build grid levels on the same level links, and the "
         "coarse flow levels would carry no flow. Use F 168 0 with F 152, or F 152 0\n"},
    {"kept_layers_without_restart", "F 306 1\nF 37 2\nF 64 2\nF 2 US\n", {}, -1,
     Threads0 +
         "Error for F 306 in control: F 306 1 keeps the bed layers that letter R reads from bedres, and F 2 (US) "
         "has no letter R: the sediment run (F 37 2) would start with no bed layers. Give F 306 0 to take the "
         "layers from the N data sets or a fracres file, or letter R to continue from bedres\n"},
    {"too_many_levels", "G 1 300 300 998 1\n", {}, -2, Threads0 + "Error - increase zdistrib array, nz = 1000: the G 1 data set of control gives 998 grid levels (its third number), and a grid holds at most 997\n"},
    {"b_range_reversed", "B 3 10 5 2 8\n", {}, -1,
     Allocated + "Input error for B in control\nLine 1 of control: \"B 3 10 5 2 8\"; allowed for B: kind 0 to 19, "
                 "2 <= i first <= i last <= 300, 2 <= j first <= j last <= 300\n"},
    // F 113 above 8, or 0 with F 69's sixth value below 0, computes no face
    // flux from the velocities unless F 69's sixth value is above 0.
    {"flux_scheme_9_without_density_form", "F 113 9\n", {}, -1, Threads0 + FluxSchemeRefusal("9", "0")},
    {"flux_scheme_100_without_density_form", "F 113 100\nF 69 0 0 0 0 0 0 0\n", {}, -1,
     Threads0 + FluxSchemeRefusal("100", "0")},
    {"flux_scheme_0_below_density_form", "F 69 0 0 0 0 0 -1 0\n", {}, -1, Threads0 + FluxSchemeRefusal("0", "-1")},
    {"inflow_letter_not_d", "", {{"inflow", "D 1 1 1 2 3 4 5\nE 2 2 1 2 3 4 5\n"}}, -8,
     "Error in reading inflow file, the D data set has to be used\nRecord 2, line 2: \"E 2 2 1 2 3 4 5\"\n"},
    {"inflow_i_one_past", "", {{"inflow", "D 500 3 1 2 3 4 5\n"}}, -2,
     "Error in reading inflow file, too large indexes in inflow file: 500 3\nRecord 1, line 1: \"D 500 3 1 2 3 4 5\"\n"},
    {"inflow_k_one_past", "", {{"inflow", "D 499 50 1 2 3 4 5\n"}}, -2,
     "Error in reading inflow file, too large indexes in inflow file: 499 50\nRecord 1, line 1: \"D 499 50 1 2 3 4 5\"\n"},
    {"inflow_negative_index", "", {{"inflow", "D -1 0 1 2 3 4 5\n"}}, -2,
     "Error in reading inflow file, negative indexes in inflow file: -1 0\nRecord 1, line 1: \"D -1 0 1 2 3 4 5\"\n"},
    {"inflow_four_values", "", {{"inflow", "D 3 4 1 2 3 4\n"}}, -3,
     "Error in reading inflow file for line: 3 4\nNote that five floating point numbers must be given\n"
     "Record 1, line 1: \"D 3 4 1 2 3 4\"\n"},
    {"inflow_value_not_finite", "", {{"inflow", "D 1 1 1 2 3 4 5\nD 2 2 1 nan 3 4 5\n"}}, -3,
     "Error in reading inflow file for line: 2 2\nNote that five floating point numbers must be given\n"
     "Record 2, line 2: \"D 2 2 1 nan 3 4 5\"\n"},
    {"inflow_value_overflowing", "", {{"inflow", "D 3 4 1 2 3 4 1e400\n"}}, -3,
     "Error in reading inflow file for line: 3 4\nNote that five floating point numbers must be given\n"
     "Record 1, line 1: \"D 3 4 1 2 3 4 1e400\"\n"},
    {"inflow_damaged_record_inside", "", {{"inflow", "D 1 1 1 2 3 4 5\nD x 2 1 2 3 4 5\nD 3 3 1 2 3 4 5\n"}}, -3,
     "Error in reading inflow file: record 2, line 2: \"D x 2 1 2 3 4 5\", is cut short: it must be \"D i k\" and "
     "five numbers\n"},
    {"inflow_first_record_cut", "", {{"inflow", "D 2\n"}}, -3,
     "Error in reading inflow file: record 1, line 1: \"D 2\", is cut short: it must be \"D i k\" and five numbers\n"},
    {"inflow_last_record_cut", "", {{"inflow", "D 1 1 1 2 3 4 5\nD 2 2\n"}}, -3,
     "Error in reading inflow file for line: 2 2\nNote that five floating point numbers must be given\n"
     "Record 2, line 2: \"D 2 2\"\n"},
};

// The case name becomes part of the test name, so it must be unique in the table and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, AfterReadingRefusals, ::testing::ValuesIn(runRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// Capacities whose arrays fit in no machine's memory are refused before
// anything is allocated, with the memory message and -3.
TEST(AfterReadingRun, CapacitiesBeyondTheMemoryAreRefusedBeforeAllocating) {
  // Here logged is a text that must occur somewhere in the log, and tail is what the log must end
  // with.
  struct Case {
    const char* control;
    const char* logged;
    const char* tail;
  };
  // A single table of 2000000000 x 2000000000 doubles asks for 3.2e19 bytes, more than a 64-bit
  // size can count (about 1.8e19). The cases therefore also show that the requested size does not
  // wrap round to a small number that would pass.
  const Case cases[] = {
      {"G 1 2000000000 2000000000 11 1\n", "The structured arrays ask for ",
       "Error: could not allocate enough memory for the structured arrays of the G 1 data set of control "
       "(2000000000 x 2000000000 grid lines, 11 levels); the line above gives the size they ask for\n"},
      {"F 65 2000000000 2000000000 2000000000 10 10\n", "The unstructured arrays ask for ",
       "Error in allocation of arrays. The array size is probably\n"
       "larger than what is available of memory on your computer\n\n"},
      {"F 33 1 2\nF 81 2147483647\n", "The unstructured arrays ask for ",
       "larger than what is available of memory on your computer\n\n"},
  };
  for (const Case& c : cases) {
    CaseDir dir;
    dir.write("control", c.control);
    auto run = runEngine(dir);
    EXPECT_EQ(run.exitCode, -3) << c.control << run.output;
    const std::string log = dir.read("rezizo.mpi1");
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
    // The right tail is not enough: a log with these words fails the test even when it ends as
    // expected.
    EXPECT_EQ(log.find("when out of memory"), std::string::npos) << log;
    EXPECT_TRUE(endsWith(log, c.tail)) << log;
  }
}

// The highest indexes, 499 and 49, and the lowest, 0 and 0, are accepted; the refusal table holds
// their neighbours 500, 50 and -1. The record with five zeros counts as a point like the others,
// which makes three.
TEST(AfterReadingRun, InflowIndexesAtTheTableEdgeAreTaken) {
  CaseDir dir;
  dir.write("inflow", "D 499 49 1 2 3 4 5\nD 0 0 1 1 1 1 1\nD 7 3 0 0 0 0 0\n");
  auto run = runEngine(dir);
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(dir.read("rezizo.mpi1").find(Allocated + "Have read 3 points in a 499 x 49 array from inflow file\n"),
            std::string::npos);
}

// In-process steps.
class AfterReadingSteps : public ::testing::Test {
 protected:
  // The pointers are reset before and after each test, so a test that allocates, such as the one
  // of the default grid, leaves no arrays for the next to find.
  void SetUp() override {
    resetArrayPointers();
    threads_ = omp_get_max_threads();
  }
  void TearDown() override {
    resetArrayPointers();
    // The OpenMP thread count outlives the test, and checkBeforeAllocation changes it, so the
    // value saved in SetUp is put back.
    omp_set_num_threads(threads_);
  }

  int threads_ = 1;

  // Must stay declared before in_, which is built from it: members are constructed in the order of
  // declaration and destroyed in reverse, so the directory outlives its user.
  CaseDir dir_;
  InDir in_{dir_};
};

// The points end at a record that is not a point, and the log says where;
// the bounding box and the end mark are the file's own records, and a line
// of text is read past.
TEST_F(AfterReadingSteps, LevelsFromBedPointsWithoutW1) {
  // Each file must give the same heights, lowest 95 and highest 105. The 200 after the cut point
  // or the end mark would raise the top if it were read, and the 105 after the line of text would
  // be missed if reading stopped there.
  const struct {
    const char* name;
    const char* geodata;
    const char* logged;  // nullptr: nothing said
  } cases[] = {
      {"cut_point", "E 0 0 100.0\nE 5 1 95.0\nE 3 3 105.0\nE 1 1 99.5\nE 1 1\nE 1 1 200\n",
       "geodata, which end at line 5: \"E 1 1\": it is not a point \"E x y z\" of three finite numbers, so only "
       "the 4 points before it count\n"},
      {"text_line", "E 0 0 100.0\nE 5 1 95.0\nsomething else\nE 3 3 105.0\nE 1 1 99.5\n", nullptr},
      {"box_and_end_mark", "S 0 0 5 3\nE 0 0 100.0\nE 5 1 95.0\nE 3 3 105.0\nE 1 1 99.5\nZ\nE 1 1 200\n", nullptr},
      {"crlf_and_blank_end", "E 0 0 100.0\r\nE 5 1 95.0\r\nE 3 3 105.0\r\nE 1 1 99.5\r\n\r\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir_.write("geodata", c.geodata);
    scanControlText("G 3 0 1 2 3 4 5 6 7 8 9 10\n");
    // Kept as a copy of the text, so that after the call an unchanged last message shows that the
    // step logged nothing.
    const std::string before = lastLogMessage();
    takeLevelsFromBedPoints();
    // The water level lies one above the highest point, 105 + 1 = 106. The eleven levels start at
    // the lowest point, 95, and reach 95 + 10 = 105.
    EXPECT_DOUBLE_EQ(WSets.InitWaterLevel, 106.0);
    for (int k = 1; k <= 11; ++k) EXPECT_DOUBLE_EQ(GSets.VerticalDistribution[k], 95.0 + (k - 1)) << k;
    if (c.logged)
      EXPECT_NE(std::string(lastLogMessage()).find(c.logged), std::string::npos) << lastLogMessage();
    else
      EXPECT_EQ(lastLogMessage(), before);
  }

  // The geodata file of the last case is still there, but with a W 1 data set its points are not
  // used: the water level is the 2.5 given, and the top level stays at 1.
  scanControlText("W 1 50 1 2.5\n");
  takeLevelsFromBedPoints();
  EXPECT_DOUBLE_EQ(WSets.InitWaterLevel, 2.5);
  EXPECT_DOUBLE_EQ(GSets.VerticalDistribution[11], 1.0);
}

// A geodata file without point lines gives no levels: the defaults stay.
TEST_F(AfterReadingSteps, BedPointFileWithoutPointsKeepsDefaults) {
  // The file can be opened but holds no point, so there is no lowest or highest height to work
  // from.
  dir_.write("geodata", "no points here\n");
  scanControlText("no values given\n");
  takeLevelsFromBedPoints();
  EXPECT_DOUBLE_EQ(WSets.InitWaterLevel, 1.0);
  EXPECT_DOUBLE_EQ(GSets.VerticalDistribution[1], 0.0);
  EXPECT_DOUBLE_EQ(GSets.VerticalDistribution[11], 1.0);
}

// In block mode the fracres file of the process's own block counts.
TEST_F(AfterReadingSteps, FracresFileOfTheBlockStandsForNDataSets) {
  dir_.write("fracres.mpi2", "");
  scanControlText("F 37 1\nG 1 300 300 11 4\n");
  // The block number selects the file name, fracres.mpi2, so it must be set before the check runs.
  MpiBlock = 2;
  checkBeforeAllocation();
  // The value -1 marks that the fractions come from the fracres file and not from N data sets.
  EXPECT_EQ(NSets.NoNDataSets, -1);

  // The file is still in the directory, yet the count of N data sets read stays 1.
  scanControlText("N 0 1 1.0\n");
  checkBeforeAllocation();
  EXPECT_EQ(NSets.NoNDataSets, 1);
}

TEST_F(AfterReadingSteps, ThreadCountZeroRunsOneThread) {
  // Two threads and dynamic adjustment are set first, so that the one thread and the fixed count
  // found afterwards can come only from the check. The log still shows the 0 that was given, not
  // the 1 in use.
  omp_set_num_threads(2);
  omp_set_dynamic(1);
  scanControlText("no values given\n");
  checkBeforeAllocation();
  EXPECT_EQ(omp_get_max_threads(), 1);
  EXPECT_EQ(omp_get_dynamic(), 0);
  EXPECT_NE(dir_.read("rezizo.mpi1").find("Number of threads: 0 (F 206)\n"), std::string::npos);
}

TEST(AfterReadingDeath, FracresOfAnotherNameDoesNotCount) {
  CaseDir dir("after-reading-fracres");
  InDir in(dir);
  dir.write("fracres", "");
  scanControlText("F 37 1\nG 1 300 300 11 4\n");
  // Block 2 looks for its own fracres.mpi2, so the plain fracres file does not stand in for the
  // missing N data sets and the run is refused.
  MpiBlock = 2;
  // An exit status keeps just the low eight bits, so the code -1 arrives as 255.
  EXPECT_EXIT(checkBeforeAllocation(), ::testing::ExitedWithCode(-1 & 0xff), "");
}

// The coupled solver has k-epsilon terms only: k-omega with it is refused,
// with the modular solver (F 328 1, which takes precedence) it is not.
TEST(AfterReadingDeath, KOmegaWithTheCoupledSolverIsRefused) {
  CaseDir dir("after-reading-k-omega");
  InDir in(dir);
  // Two accepted combinations come first, in the test process itself: a refusal there would end
  // the whole test program. They are F 24 16 with F 328 1, and the coupled solver with F 24 0.
  scanControlText("F 24 16\nF 170 1\nF 328 1\n");
  checkBeforeAllocation();
  scanControlText("F 24 0\nF 170 1\n");
  checkBeforeAllocation();
  scanControlText("F 24 15\nF 170 1\n");
  EXPECT_EXIT(checkBeforeAllocation(), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_NE(dir.read("rezizo.mpi1").find("the coupled flow solver (F 170 1) has no k-omega terms, and F 24 15"),
            std::string::npos);
}

// Sediment under a nested window is refused once the control file is read,
// naming both data sets; either alone runs.
TEST(AfterReadingDeath, SedimentUnderANestedWindowIsRefused) {
  CaseDir dir("after-reading-nested-sediment");
  InDir in(dir);
  // The window without F 37 and then sediment without the window must both pass, so the refusal of
  // the third text can come only from having the two together.
  scanControlText("G 1 30 20 5 1\nF 130 10 15 3 5\nF 64 8\n");
  checkBeforeAllocation();
  scanControlText("G 1 30 20 5 1\nF 37 2\nF 64 8\nN 0 1 1\n");
  checkBeforeAllocation();
  scanControlText("G 1 30 20 5 1\nF 130 10 15 3 5\nF 37 2\nF 64 8\nN 0 1 1\n");
  EXPECT_EXIT(checkBeforeAllocation(), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_NE(dir.read("rezizo.mpi1").find("sediment (F 37 2) cannot be computed under the nested window of F 130 "
                                         "(i 10..15, j 3..5)"),
            std::string::npos);
}

// The depth-averaged layer (F 68 1, 3) is refused in a chain of processes,
// not in one block-mode process.
TEST(AfterReadingDeath, DepthAveragedLayerInAChainIsRefused) {
  CaseDir dir("after-reading-chain-layer");
  InDir in(dir);
  // The number of processes is a global that other tests read too; the guard puts its old value
  // back when this test ends, also after the change to 2 below.
  const ScopedValue<int> processes(NoProcesses, 1);
  scanControlText("F 68 1\nF 308 1\n");
  MpiBlock = 1;
  checkBeforeAllocation();
  NoProcesses = 2;
  // Two processes without the layer pass, as one process with it did above, so neither condition
  // alone causes the refusal.
  scanControlText("F 68 0\nF 308 1\n");
  MpiBlock = 1;
  checkBeforeAllocation();
  for (const char* text : {"F 68 1\nF 308 1\n", "F 68 3\nF 308 1\n"}) {
    scanControlText(text);
    MpiBlock = 1;
    EXPECT_EXIT(checkBeforeAllocation(), ::testing::ExitedWithCode(-1 & 0xff), "") << text;
  }
  // The log is read after the loop and shows the message of the last text, F 68 3; for F 68 1 the
  // exit status is what is checked.
  EXPECT_NE(dir.read("rezizo.mpi1").find("F 68 3 (the depth-averaged layer) cannot run in a chain of 2 processes"),
            std::string::npos);
}

// The two-dimensional block of F 68 3 carries no component: a flow run with
// components under it is refused, one without components or under F 68 1
// is not.
TEST(AfterReadingDeath, ComponentsUnderTheTwoDimensionalBlockAreRefused) {
  CaseDir dir("after-reading-2d-block-components");
  InDir in(dir);
  // Each accepted text lacks one of the three conditions: the first has no components, the second
  // has F 68 1 in place of 3, and the third has no W among the letters of F 2.
  for (const char* text : {"F 68 3\nF 2 UW\n", "F 68 1\nF 67 1\nF 2 UW\n", "F 68 3\nF 50 2\nF 2 UM\n"}) {
    scanControlText(text);
    checkBeforeAllocation();
  }
  // Components are asked for once through F 67 and once through F 50; the count of 2 in the
  // message belongs to the second text.
  for (const char* text : {"F 68 3\nF 67 1\nF 2 UW\n", "F 68 3\nF 50 2\nF 2 URW\n"}) {
    scanControlText(text);
    EXPECT_EXIT(checkBeforeAllocation(), ::testing::ExitedWithCode(-1 & 0xff), "") << text;
  }
  EXPECT_NE(dir.read("rezizo.mpi1").find("the flow of F 68 3 (the two-dimensional block) carries no water-quality "
                                         "components, and the 2 of F 50"),
            std::string::npos);
}

// The level equation of F 36 = 7 has face factors for F 278 = 0 to 7: a
// higher variant is refused once the control file is read, and with
// another method F 278 is not read at all.
TEST(AfterReadingDeath, FaceFactorVariantWithoutFactorIsRefused) {
  CaseDir dir("after-reading-face-factor");
  InDir in(dir);
  // The highest variant with a factor, 7, passes, and so does 8 under F 36 4; 8 is refused only
  // together with F 36 7.
  scanControlText("F 36 7\nF 278 7\n");
  checkBeforeAllocation();
  scanControlText("F 36 4\nF 278 8\n");
  checkBeforeAllocation();
  scanControlText("F 36 7\nF 278 8\n");
  EXPECT_EXIT(checkBeforeAllocation(), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_NE(dir.read("rezizo.mpi1").find("Error in control file: F 278 8 gives no face factor for F 36 7"),
            std::string::npos);
}

TEST_F(AfterReadingSteps, DefaultGridRunsEvenlyFromBedToWaterLevel) {
  scanControlText("G 1 6 7 11 1\nF 236 1 0 0 0.8\n");
  // The fill writes through the array pointers, so the test must stop here if the allocation
  // fails.
  ASSERT_EQ(allocateStructuredArrays(), 0);
  fillDefaultGrid();
  // The tables reach one index past the last line, 6 + 1 and 7 + 1, and the fill covers that edge
  // too. Row 0 and column 0 are not filled and keep their zeros.
  for (int i = 0; i <= 7; ++i) {
    for (int j = 0; j <= 8; ++j) {
      if (i == 0 || j == 0) {
        EXPECT_EQ(GridX[i][j], 0.0);
        EXPECT_EQ(GridZ[i][j][11], 0.0);
        EXPECT_EQ(Grid2D[grid2d::nonErodibleLevel][i][j], 0.0);
        continue;
      }
      EXPECT_EQ(GridX[i][j], i);
      EXPECT_EQ(GridY[i][j], j);
      EXPECT_EQ(GridZ[i][j][0], 0.0);
      // Ten equal steps from 0 to 1 give 0.1 for each level. Multiples of 0.1 are not exact in
      // binary, hence the tolerance, while the top level must be exactly 1 to meet the water
      // level.
      for (int k = 1; k <= 11; ++k) EXPECT_NEAR(GridZ[i][j][k], 0.1 * (k - 1), 1e-12);
      // The place above the top level repeats its height, so the cell there has no thickness.
      EXPECT_EQ(GridZ[i][j][12], GridZ[i][j][11]);
      EXPECT_EQ(GridZ[i][j][11], 1.0);
      EXPECT_EQ(Grid2D[grid2d::nonErodibleLevel][i][j], -10.0);
      EXPECT_EQ(Grid2D[grid2d::slideMovement][i][j], 0.0);
    }
  }
}

}  // namespace
}  // namespace quelm
