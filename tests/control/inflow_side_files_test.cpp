/*
 * Exercises the readers of the cyclic, inflow and inspace files that accompany a control file. A
 * test writes the side file into its own directory, calls prepare to scan a control text and
 * create the arrays, and then calls the reader; the order matters, since the readers depend on the
 * grid, the sizes and the F data sets. Accepted files are checked through the global tables and
 * the log. Refused files end the process, so those calls run inside EXPECT_EXIT and the parent
 * then reads the log left on disk.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "control/after_reading.h"
#include "model/arrays.h"
#include "model/inflow_tables.h"
#include "model/model.h"
#include "control/refusal_cases.h"
#include "model/params.h"
#include "model/state.h"
#include "model/timeo_records.h"
#include "support/control_stream.h"
#include "support/run_case.h"

namespace quelm {
namespace {

using test::CaseDir;
using test::InDir;
using test::scanControlText;

// Reads `control` and creates the structured arrays, then starts the log
// afresh so that it holds the side files' lines only.
void prepare(const std::string& control) {
  // A test may call prepare more than once, so pointers from an earlier round are reset before new
  // arrays are created.
  resetArrayPointers();
  scanControlText(control);
  // The arrays can only be created once the control text has given the sizes. Failure aborts
  // instead of using an assertion because this also runs inside EXPECT_EXIT, where an abort can
  // never pass for the expected exit code.
  if (allocateStructuredArrays() != 0) std::abort();
  std::remove("rezizo.mpi1");
}

// Fixture for files that are accepted or absent, where the reader returns and the globals can be
// inspected in the same process. dir_ has to be declared before in_, because members are
// initialised in declaration order and in_ is built from dir_.
class SideFiles : public ::testing::Test {
 protected:
  // The array pointers are global and outlive the fixture, so they are reset here to keep one
  // test's arrays from reaching the next.
  void TearDown() override { resetArrayPointers(); }
  std::string log() const { return dir_.read("rezizo.mpi1"); }

  CaseDir dir_;
  InDir in_{dir_};
};

TEST_F(SideFiles, MissingFilesInOrderAndMonitoringRecordsCleared) {
  prepare("F 174 1\n");
  // The monitoring records are filled with non-default values beforehand, at index 0 and at the
  // higher indexes 19 and 24, so that the checks below prove readSideFiles clears them and does
  // not merely find them empty.
  NoTimeoRecords = 4;
  TimeoRecord[19].itemCount = 3;
  TimeoRecord[19].cell[24] = 7;
  TimeoRecord[0].startTime = 2.5;
  readSideFiles();
  EXPECT_EQ(log(), "Have not used cyclic file\nHave not used inflow file\n");
  EXPECT_STREQ(StatusText, " Have read data file    ");
  EXPECT_EQ(NoTimeoRecords, 0);
  EXPECT_EQ(TimeoRecord[19].itemCount, 0);
  EXPECT_EQ(TimeoRecord[19].cell[24], 0);
  EXPECT_EQ(TimeoRecord[19].letter[24], ' ');
  EXPECT_EQ(TimeoRecord[0].startTime, 0.0);
}

TEST(SideFilesDeath, CyclicValueThatIsNotFiniteIsRefused) {
  CaseDir dir("cyclic-not-finite");
  InDir in(dir);
  dir.write("cyclic", "1 0.5 0.01 0.001\n2 nan 0.02 0.002\n");
  // The child process runs prepare and the reader, so the parent's globals stay as they were. An
  // exit status keeps only the low eight bits, so -3 arrives as 253, which is what -3 & 0xff
  // gives. The empty pattern accepts whatever is written to stderr; the log is compared
  // afterwards.
  EXPECT_EXIT(
      {
        prepare("F 174 1\n");
        readCyclicFile();
      },
      ::testing::ExitedWithCode(-3 & 0xff), "");
  test::expectRefusalLog(
      dir, "Error in reading cyclic file: a value of level 2 is not a finite number, line 2: \"2 nan 0.02 0.002\"\n");
}

// A level number that is no level, and values beyond what a river's inflow
// holds, are refused with their line: -4 was read as a level out of
// sequence, and 1e300 made the flow diverge without naming the file.
TEST(SideFilesDeath, CyclicValuesOutOfRangeAreRefusedWithTheirLine) {
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {
      {"1 0.5 0.01 0.001\n-4 0.6 0.02 0.002\n",
       "Error in reading cyclic file: the level number -4 is not a level (1..4), line 2: \"-4 0.6 0.02 0.002\"\n"},
      {"1 1e300 0.01 0.001\n", "Error in reading cyclic file: level 1: the velocity 1e+300 lies beyond 1000 m/s, line 1"},
      {"1 0.5 -0.01 0.001\n", "Error in reading cyclic file: level 1: k -0.01 lies outside 0..1e+06, line 1"},
      {"1 0.5 0.01 -1\n", "Error in reading cyclic file: level 1: epsilon -1 lies outside 0..1e+06, line 1"},
  };
  // Each case gets a new directory, so no log or side file carries over, and SCOPED_TRACE adds the
  // file's text to a failure message to tell the cases apart.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CaseDir dir("cyclic-range");
    InDir in(dir);
    dir.write("cyclic", c.file);
    // Four levels from G 1 are what make the message say 1..4. The pattern is matched against
    // stderr, so this also requires the error to be printed there and not only logged.
    EXPECT_EXIT(
        {
          prepare("G 1 10 10 4 1\nF 174 1\n");
          readCyclicFile();
        },
        ::testing::ExitedWithCode(-3 & 0xff), "Error in reading cyclic file");
    // The expected texts may stop before the quoted line, so the log is searched for them and not
    // compared as a whole.
    EXPECT_NE(dir.read("rezizo.mpi1").find(c.message), std::string::npos) << dir.read("rezizo.mpi1");
  }
}

// Inflow records with a negative k or epsilon, a velocity beyond reason or a
// negative index are refused with their record's line; a file without any
// record is refused with -8, as it gives the inlet no inflow.
TEST(SideFilesDeath, InflowValuesOutOfRangeAndEmptyFileAreRefused) {
  struct Case {
    const char* file;
    int code;
    const char* message;
  } cases[] = {
      {"D 2 2 0.1 0 0 -0.001 0.0001\n", -3, "k -0.001 lies outside 0..1e+06\nRecord 1, line 1:"},
      {"D 2 2 0.1 0 0 0.001 -0.0001\n", -3, "epsilon -0.0001 lies outside 0..1e+06\nRecord 1, line 1:"},
      {"D 2 2 0.1 0 0 0.001 0.0001\nD 2 3 1e300 0 0 0.001 0.0001\n", -3,
       "the velocity 1e+300 lies beyond 1000 m/s\nRecord 2, line 2:"},
      {"D 2 -3 0.1 0 0 0.001 0.0001\n", -2, "negative indexes in inflow file: 2 -3\nRecord 1, line 1:"},
      {"\n\n", -8, "Error in reading inflow file, the D data set has to be used\nThe file holds no record\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CaseDir dir("inflow-range");
    InDir in(dir);
    dir.write("inflow", c.file);
    EXPECT_EXIT(
        {
          prepare("no values given\n");
          readInflowFile();
        },
        ::testing::ExitedWithCode(c.code & 0xff), "Error in reading inflow file");
    EXPECT_NE(dir.read("rezizo.mpi1").find(c.message), std::string::npos) << dir.read("rezizo.mpi1");
  }
}

// A line cut short would drop the levels behind it without a word.
TEST(SideFilesDeath, CyclicLineCutShortIsRefused) {
  CaseDir dir("cyclic-cut");
  InDir in(dir);
  // Were values taken across line ends, level 2 would borrow the 3 of the next line as its third
  // value and 0.7 would be read as a level number. The line has to be judged on its own.
  dir.write("cyclic", "1 0.5 0.01 0.001\n2 0.6 0.02\n3 0.7 0.03 0.003\n");
  EXPECT_EXIT(
      {
        prepare("F 174 1\n");
        readCyclicFile();
      },
      ::testing::ExitedWithCode(-3 & 0xff), "");
  test::expectRefusalLog(dir, "Error in reading cyclic file: the line of level 2, line 2: \"2 0.6 0.02\", does not "
                              "hold a level number and three values\n");
}

TEST_F(SideFiles, CyclicLevelsAreReadWhileConsecutive) {
  dir_.write("cyclic", "1 0.5 0.01 0.001\n2 0.6 0.02 0.002\n4 0.7 0.03 0.003\n3 9 9 9\n");
  prepare("F 174 1\n");
  readCyclicFile();
  EXPECT_EQ(log(), "Have read 2 points from cyclic file\n");
  EXPECT_EQ(CyclicFlag, 1);
  EXPECT_EQ(CyclicU[1], 0.5);
  EXPECT_EQ(CyclicE[2], 0.002);
  EXPECT_EQ(CyclicU[3], 0.7);  // the line out of sequence stands at level 3
  EXPECT_EQ(CyclicK[3], 0.03);
}

TEST_F(SideFiles, CyclicStopsAtTheTopLevel) {
  dir_.write("cyclic", "1 1 1 1\n2 2 2 2\n3 3 3 3\n4 4 4 4\n");
  prepare("G 1 10 10 3 1\nF 174 2\n");
  // Cleared by hand so that a fourth line stored past the 3 levels would show up as 4 at this
  // index.
  CyclicU[4] = 0;
  readCyclicFile();
  EXPECT_EQ(log(), "Have read 3 points from cyclic file\n"
                   "Warning: the cyclic file holds lines beyond the 3 levels of the grid: they are not used\n");
  EXPECT_EQ(CyclicU[4], 0.0);
}

TEST_F(SideFiles, CyclicEmptyOrNotAskedFor) {
  dir_.write("cyclic", "");
  // An empty file is no error: the run goes on with a warning and CyclicFlag at 0, since the
  // profile needs at least two levels.
  prepare("F 174 1\n");
  readCyclicFile();
  EXPECT_EQ(log(), "Have read 0 points from cyclic file\n"
                   "Warning: the cyclic file gives 0 levels: F 174's cyclic inflow profile needs at least 2 and is not "
                   "used\n");
  EXPECT_EQ(CyclicFlag, 0);

  dir_.write("cyclic", "1 1 1 1\n2 2 2 2\n");
  // Without F 174 the file is left alone even though it now holds two valid levels, and nothing is
  // logged.
  prepare("no values given\n");
  readCyclicFile();
  EXPECT_EQ(log(), "");
  EXPECT_EQ(CyclicFlag, 0);
}

TEST_F(SideFiles, InflowRecordsFillTheirPoints) {
  // Records may be indented, run over a line end and end without a newline. The size in the log
  // comes from the largest index in each direction over all records: 7, 2 and 499 give 499, and 3,
  // 9 and 0 give 9. An index of 0 is accepted.
  dir_.write("inflow", "D 7 3 0.1 0.2 0.3 0.4 0.5\n  D 2 9\n1 2 3 4 5\nD 499 0 1 1 1 1 1");
  prepare("no values given\n");
  readInflowFile();
  EXPECT_EQ(log(), "Have read 3 points in a 499 x 9 array from inflow file\n");
  EXPECT_EQ(InflowU[7][3], 0.1);
  EXPECT_EQ(InflowV[7][3], 0.2);
  EXPECT_EQ(InflowValue3[7][3], 0.3);
  EXPECT_EQ(InflowK[7][3], 0.4);
  EXPECT_EQ(InflowEps[7][3], 0.5);
  EXPECT_EQ(InflowEps[2][9], 5.0);
}

// White space before the first record is passed over as between records:
// a leading blank line does not leave the file unused.
TEST_F(SideFiles, InflowStartingWithBlankLineIsRead) {
  dir_.write("inflow", "\nD 1 1 1 2 3 4 5\n");
  prepare("no values given\n");
  readInflowFile();
  EXPECT_EQ(log(), "Have read 1 points in a 1 x 1 array from inflow file\n");
  EXPECT_EQ(InflowEps[1][1], 5.0);
}

TEST_F(SideFiles, InspaceConstantValuesPerSize) {
  // The first integer of a B record selects the size, so the records may come in any order: size 2
  // is given before size 1 here.
  dir_.write("inspace", "A 2\nB 2 1 2 3 4 5 6 7 8 9 10\nB 1 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.25\n");
  prepare("G 1 10 10 3 3\n");
  readInspaceFile();
  EXPECT_EQ(log(), "Inspace file read: A 2, 2 B records (values per size), 0 times (T) with 0 C records\n");
  EXPECT_EQ(InspaceA, 2);
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(InspaceB[2][n], n);
  EXPECT_EQ(InspaceB[1][10], 0.25);
}

TEST_F(SideFiles, InspaceValuesOverTime) {
  // C records belong to the T line before them. The second time has no C record, and the two equal
  // times 10.0 are accepted, as only a falling time is refused. Times count from 0 but sizes and
  // values from 1, so the last record lands in InspaceC[2][3][1] to [10].
  dir_.write("inspace",
             "A 1\nT 0.0\nC 1 1 2 3 4 5 6 7 8 9 10\nT 10.0\nT 10.0\n"
             "C 3 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0\n");
  prepare("G 1 10 10 3 3\nF 294 1\n");
  readInspaceFile();
  EXPECT_EQ(log(), "Inspace file read: A 1, 0 B records (values per size), 3 times (T) with 2 C records\n");
  ASSERT_EQ(NoInspaceTimes, 3);
  EXPECT_EQ(InspaceTime[0], 0.0);
  EXPECT_EQ(InspaceTime[2], 10.0);
  EXPECT_EQ(InspaceC[0][1][10], 10.0);
  EXPECT_EQ(InspaceC[2][3][1], 0.1);
  EXPECT_EQ(InspaceC[2][3][10], 1.0);
}

// A file that starts with a record (no A line) has that record read, as it
// would be after an A line; any other first character is a title's and is
// dropped.
TEST_F(SideFiles, InspaceLeadingRecordIsRead) {
  dir_.write("inspace", "B 2 1 2 3 4 5 6 7 8 9 10\n");
  prepare("G 1 10 10 3 3\n");
  readInspaceFile();
  // The search starts at the comma after the A value, so the test does not fix what is reported
  // for A when the file has no A line.
  EXPECT_NE(log().find(", 1 B records (values per size), 0 times (T) with 0 C records\n"), std::string::npos) << log();
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(InspaceB[2][n], n);

  dir_.write("inspace", "T 0.0\nC 1 1 2 3 4 5 6 7 8 9 10\n");
  prepare("G 1 10 10 3 3\nF 294 1\n");
  readInspaceFile();
  ASSERT_EQ(NoInspaceTimes, 1);
  EXPECT_EQ(InspaceC[0][1][10], 10.0);

  // Only the x is dropped, not the rest of its line, so the B directly behind it still starts a
  // record.
  dir_.write("inspace", "xB 1 1 2 3 4 5 6 7 8 9 10\n");
  prepare("G 1 10 10 3 3\n");
  readInspaceFile();
  EXPECT_EQ(InspaceB[1][10], 10.0) << "a B after a title character is a record";
}

// One refused inspace file: the control text to prepare with, the file's content, the exit code
// before masking to eight bits, and the log text it must leave.
struct InspaceRefusal {
  const char* name;
  std::string control;
  std::string inspace;
  int code;
  std::string log;
};

// GoogleTest finds this overload through the type's namespace and prints the case name; without it
// a failure would show the struct as raw bytes.
void PrintTo(const InspaceRefusal& r, std::ostream* os) { *os << r.name; }

class InspaceRefusals : public ::testing::TestWithParam<InspaceRefusal> {};

TEST_P(InspaceRefusals, EndWithTheFileCode) {
  const InspaceRefusal& r = GetParam();
  CaseDir dir(std::string("inspace-") + r.name);
  InDir in(dir);
  // The file is written before the child process starts, while the log is created by the child and
  // read by the parent once it has ended.
  dir.write("inspace", r.inspace);
  EXPECT_EXIT(
      {
        prepare(r.control);
        readInspaceFile();
      },
      ::testing::ExitedWithCode(r.code & 0xff), "");
  test::expectRefusalLog(dir, r.log);
}

// The leading blank and trailing newline let a record be written as "B 1" + Ten. Each value equals
// its position, from 1 to 10.
const std::string Ten = " 1 2 3 4 5 6 7 8 9 10\n";

// The line every inspace refusal ends with: where its record stands.
std::string at(int line, const std::string& text) {
  // Lines count from 1, with the A line as the first in most cases, and the text is the record
  // without its newline.
  return "The record stands on line " + std::to_string(line) + ": \"" + text + "\" of the inspace file\n";
}

const InspaceRefusal inspaceRefusals[] = {
    {"a_without_integer", "", "A x\n", -8,
     "Error in reading the inspace file, the A data set has to be used with an integer\n" +
         at(1, "A x")},
    {"a_zero", "", "A 0\n", -8,
     "Error in reading the inspace file, the A data set has to be used with an integer\n" + at(1, "A 0")},
    {"b_with_f294", "F 294 1\n", "A 1\nB 1" + Ten, -12,
     "Error in inspace file or F 294 data set: The B data set in the inspace\n"
     "file can not be used with the F 294 data set in the control file\n" +
         at(2, "B 1 1 2 3 4 5 6 7 8 9 10")},
    {"b_size_0", "", "A 1\nB 0" + Ten, -8,
     "Error in reading the inspace file, not correct first integer on the B data set\n" +
         at(2, "B 0 1 2 3 4 5 6 7 8 9 10")},
    {"b_size_above_sizes", "G 1 10 10 3 2\n", "A 1\nB 3" + Ten, -8,
     "Error in reading the inspace file, not correct first integer on the B data set\n" +
         at(2, "B 3 1 2 3 4 5 6 7 8 9 10")},
    // The table holds sizes 1..19 whatever the number of sizes.
    {"b_size_beyond_table", "G 1 10 10 3 25\nN 0 1 1\n", "A 1\nB 20" + Ten, -8,
     "Error in reading the inspace file, not correct first integer on the B data set\n" +
         at(2, "B 20 1 2 3 4 5 6 7 8 9 10")},
    {"b_nine_values", "", "A 1\nB 1 1 2 3 4 5 6 7 8 9\n", -8,
     "Error in reading the inspace file, not enough data on the B data set\n" +
         at(2, "B 1 1 2 3 4 5 6 7 8 9")},
    {"t_without_f294", "", "A 1\nT 1.0\n", -9,
     "Error in reading inspace file, the T data set has to be used together with the F 294 data set\n" +
         at(2, "T 1.0")},
    {"c_without_f294", "", "A 1\nC 1" + Ten, -9,
     "Error in reading inspace file, the C data set has to be used together with the F 294 data set\n" +
         at(2, "C 1 1 2 3 4 5 6 7 8 9 10")},
    {"t_without_time", "F 294 1\n", "A 1\nT x\n", -8,
     "Error in reading the inspace file, no time on the T data set\n" + at(2, "T x")},
    {"fourth_time", "F 294 1\n", "A 1\nT 1\nT 2\nT 3\nT 4\n", -10,
     "Error in reading inspace file, increase F 294 integer\n" +
         at(5, "T 4")},
    {"decreasing_time", "F 294 2\n", "A 1\nT 2\nT 1\n", -11,
     "Error in reading inspace file, time steps has to increase for time step 1\n" +
         at(3, "T 1")},
    {"c_before_t", "F 294 1\n", "A 1\nC 1" + Ten, -9,
     "Error in reading inspace file, a T data set has to be given before the first C data set\n" +
         at(2, "C 1 1 2 3 4 5 6 7 8 9 10")},
    {"c_size_above_sizes", "F 294 1\n", "A 1\nT 2.5\nC 2" + Ten, -8,
     "Error in reading the inspace file, not correct first integer on the C data set\nfor time step 2.500000\n\n" +
         at(3, "C 2 1 2 3 4 5 6 7 8 9 10")},
    {"c_size_beyond_table", "G 1 10 10 3 25\nN 0 1 1\nF 294 1\n", "A 1\nT 2.5\nC 20" + Ten, -8,
     "Error in reading the inspace file, not correct first integer on the C data set\nfor time step 2.500000\n\n" +
         at(3, "C 20 1 2 3 4 5 6 7 8 9 10")},
    {"c_three_values", "G 1 10 10 3 2\nF 294 1\n", "A 1\nT 10\nC 2 1 2 3\n", -8,
     "Error in reading the inspace file, not enough data on the C data set\n"
     "for time step 10.000000, size no: 2, point no: 4\n\n" +
         at(3, "C 2 1 2 3")},
    {"b_value_not_finite", "", "A 1\nB 1 1 2 3 nan 5 6 7 8 9 10\n", -8,
     "Error in reading the inspace file, value 4 of size 1 on the B data set, nan, is not a number in 0..1e+06\n" +
         at(2, "B 1 1 2 3 nan 5 6 7 8 9 10")},
    {"b_value_negative", "", "A 1\nB 1 1 2 3 -1 5 6 7 8 9 10\n", -8,
     "Error in reading the inspace file, value 4 of size 1 on the B data set, -1, is not a number in 0..1e+06\n" +
         at(2, "B 1 1 2 3 -1 5 6 7 8 9 10")},
    {"b_value_huge", "", "A 1\nB 1 1 2 3 1e11 5 6 7 8 9 10\n", -8,
     "Error in reading the inspace file, value 4 of size 1 on the B data set, 1e+11, is not a number in 0..1e+06\n" +
         at(2, "B 1 1 2 3 1e11 5 6 7 8 9 10")},
    {"t_time_not_finite", "F 294 1\n", "A 1\nT inf\n", -8,
     "Error in reading the inspace file, no time on the T data set\n" + at(2, "T inf")},
    {"c_value_overflowing", "F 294 1\n", "A 1\nT 10\nC 1 1 2 1e400 4 5 6 7 8 9 10\n", -8,
     "Error in reading the inspace file, a value on the C data set, inf, is not a number in 0..1e+06\n"
     "for time step 10.000000, size no: 1, point no: 3\n\n" +
         at(3, "C 1 1 2 1e400 4 5 6 7 8 9 10")},
    // A value beyond the ten a record takes is a line of another layout.
    {"b_eleventh_value", "", "A 1\nB 1 1 2 3 4 5 6 7 8 9 10 11\n", -8,
     "Error in reading the inspace file, the B data set holds more than its 10 values\n" +
         at(2, "B 1 1 2 3 4 5 6 7 8 9 10 11")},
    {"c_eleventh_value", "F 294 1\n", "A 1\nT 10\nC 1 1 2 3 4 5 6 7 8 9 10 11\n", -8,
     "Error in reading the inspace file, the C data set holds more than its 10 values\n" +
         at(3, "C 1 1 2 3 4 5 6 7 8 9 10 11")},
};

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores. They also name the case directories.
INSTANTIATE_TEST_SUITE_P(Cases, InspaceRefusals, ::testing::ValuesIn(inspaceRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quelm
