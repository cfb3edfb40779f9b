/*
 * Small timei texts are fed to readTimei, and the tests check its return code, the global series
 * tables, the monitoring records in TimeoRecord and the lines left in the log rezizo.mpi1. The
 * fixture sets control values, then makes the arrays, and read() writes the text and parses it, so
 * a test with other array sizes or record options calls makeModel again before reading. Results
 * and control values are globals, which is why tests that read several times empty the log in
 * between and put some values back. A table of faulty files shares one parameterized test. The
 * last test runs the engine on a bad file and looks at the exit code.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "control/control.h"
#include "io/io.h"
#include "model/arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/timeo_records.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::CaseDir;
using test::InDir;

// The data model of a transient computation on a 12 x 12 grid with F 81 = 10
// and one sediment size, in a working directory of its own. `configure` sets
// control values before the arrays are made.
class Timei : public ::testing::Test {
 protected:
  Timei() : in_(dir_) {}

  void SetUp() override { makeModel([] {}); }
  // The cell count decides which last cell the items of an O record are checked against, so a
  // count left by one test must not reach the next.
  void TearDown() override {
    resetArrayPointers();
    NoCells = 0;
  }

  // The order matters: `configure` runs after the defaults, or they would overwrite it, and before
  // the allocation. SetUp has already called this once when a test calls it again, so the second
  // call starts from defaults, not from the first model. The ASSERT needs a void function and on
  // failure leaves this function only, not the test that called it.
  template <class F>
  void makeModel(F configure) {
    dir_.write("rezizo.mpi1", "");
    setControlDefaults();
    NoCells = 0;  // no grid loaded
    // With 12 grid lines each way the structured arrays take i and j from 0 to 13, which is the
    // range the OColumnOutsideTheGrid row runs into with j = 14.
    GSets.NoGridI = GSets.NoGridJ = 12;
    GSets.NoGridK = 3;
    // While NoCells is 0 this is the last cell an O item may name: the row OCellAboveCapacity has
    // p 501 refused.
    FSets.MaxCeller = 500;
    FSets.MaxFlater = 2000;
    FSets.MaxPoints = 1000;
    TimeStep = 10;
    FSets.MaxTimeSteps = 10;
    configure();
    // When a test calls makeModel, the pointers still refer to the arrays made by SetUp, so they
    // are reset before new ones are allocated.
    resetArrayPointers();
    ASSERT_GE(allocateUnstructuredArrays(), 0);
    // Emptied again after the allocation, so that tests which expect an empty log see the lines of
    // the reading alone.
    dir_.write("rezizo.mpi1", "");
  }

  // Replaces the timei file as a whole and returns the code of the reader: 0 for a file that was
  // taken, otherwise the number that the log report gives after "code".
  int read(const std::string& text) {
    dir_.write("timei", text);
    return readTimei();
  }
  std::string log() const { return dir_.read("rezizo.mpi1"); }

  // Makes groups 1..count inflow groups with faces.
  static void inflowGroups(int count) {
    // Group numbers start at 1, so slot 0 stays untouched. Both fields are needed: a group of kind
    // 1 with no surfaces is not counted when the concentrations of a record are shared out.
    for (int g = 1; g <= count; ++g) {
      DischargeGroups[g].groupKind = 1;
      DischargeGroups[g].surfaceCount = 3;
    }
  }

  // Must stay declared before in_, because members are initialised in this order and in_ is built
  // from dir_. They are destroyed in reverse, so in_ ends while the directory object still exists.
  CaseDir dir_;
  InDir in_;
};

TEST_F(Timei, EntriesDischargesAndMonitoringItems) {
  // The title line passes because it holds no capital that starts a record. H lines make the
  // entries, Q lines with the same times fill their discharges, and O lines are followed by as
  // many items as their second number says, on one line or several.
  const int result = read(
      "time series of the test case\n"
      "H 0.0 10.1 10.2\n"
      "H 100.0 10.3 10.4\n"
      "Q 0.0 1 2 3 4 5 6 7 8 9\n"
      "Q 100.0 11 12 13 14 15 16 17 18 19\n"
      "O 0 2\n"
      "p 120 z 10 4\n"
      "O 50.0 1\n"
      "c 7 1\n");
  ASSERT_EQ(result, 0) << log();
  EXPECT_EQ(NoTimeiSteps, 2);
  EXPECT_EQ(TimeiTime[1], 100.0);
  // The first level of an H record goes to TimeiZRef2 and the second to TimeiZRef: 10.1 from the
  // first record, 10.4 from the last.
  EXPECT_EQ(TimeiZRef2[0], 10.1);
  EXPECT_EQ(TimeiZRef[1], 10.4);
  EXPECT_EQ(TimeiDischarge[0][1], 1.0);
  EXPECT_EQ(TimeiDischarge[0][9], 9.0);
  EXPECT_EQ(TimeiDischarge[1][5], 15.0);
  EXPECT_EQ(TimeiPresent, 1);
  // The flag stays 0 because H and Q records carry no time step; J, M and N records set it to 1.
  EXPECT_EQ(TimeiTimeStepFlag, 0);

  ASSERT_EQ(NoTimeoRecords, 2);
  const TimeoRec& r = TimeoRecord[0];
  EXPECT_EQ(r.startTime, 0.0);
  ASSERT_EQ(r.itemCount, 2);
  EXPECT_EQ(r.letter[0], 'p');
  EXPECT_EQ(r.cell[0], 120);
  EXPECT_EQ(r.letter[1], 'z');
  // A z item takes two numbers, i and j. The first is kept both as cell and as gridI, so 10 shows
  // up twice.
  EXPECT_EQ(r.cell[1], 10);
  EXPECT_EQ(r.gridI[1], 10);
  EXPECT_EQ(r.gridJ[1], 4);
  EXPECT_EQ(TimeoRecord[1].startTime, 50.0);
  EXPECT_EQ(TimeoRecord[1].letter[0], 'c');
  // The second number of a c item is a sediment size and lands in index, not in gridJ.
  EXPECT_EQ(TimeoRecord[1].index[0], 1);
  EXPECT_EQ(log(), "") << "a file read without error leaves no log lines";
}

TEST_F(Timei, DRecordsDefineTheEntriesWhenTheyComeFirst) {
  // With this set, the number after the nine discharges is read as a level and goes to TimeiZRef,
  // 20.5 and 20.7 here.
  SurfaceRefCell = 5;
  ASSERT_EQ(read("D 0 1 2 3 4 5 6 7 8 9 20.5\n"
                 "D 60 2 2 2 2 2 2 2 2 2 20.7\n"),
            0)
      << log();
  EXPECT_EQ(NoTimeiSteps, 2);
  EXPECT_EQ(TimeiTime[1], 60.0);
  EXPECT_EQ(TimeiDischarge[0][9], 9.0);
  EXPECT_EQ(TimeiZRef[0], 20.5);
  EXPECT_EQ(TimeiZRef[1], 20.7);
  EXPECT_EQ(TimeiPresent, 1);
}

TEST_F(Timei, IAndJRecordsWithConcentrationsWindAndIrradiance) {
  makeModel([] {
    GSets.NoSizes = 2;
    FSets.FlagTSC = 1;
    FSets.Wind[0] = 5.0;
    QSets.NoWQProcesses = 1;
    QSets.WQProcess[0].code = 42;
  });
  inflowGroups(2);
  DischargeGroups[3].groupKind = 1;  // an inflow group without faces does not count
  ASSERT_EQ(read("I 0 1.5 2.5 9.1 9.2  0.1 0.2 0.3 0.4  7 0.8 -0.9  300\n"
                 "J 10 1 2 3 4 0.5  1.1 1.2 1.3 1.4  400\n"),
            0)
      << log();
  EXPECT_EQ(NoTimeiSteps, 2);
  EXPECT_EQ(TimeiDischarge[0][0], 1.5);
  EXPECT_EQ(TimeiDischarge[0][1], 2.5);
  EXPECT_EQ(TimeiZRef2[0], 9.1);
  // Slot NoSizes x group + size.
  EXPECT_EQ(TimeiConc[0][1], 0.1);
  // The group counts from 0 and the size from 1 in that formula: the first size of the second
  // group is at 2 x 1 + 1 = 3. Slot 0 is therefore left at 0.
  EXPECT_EQ(TimeiConc[0][2], 0.2);
  EXPECT_EQ(TimeiConc[0][3], 0.3);
  EXPECT_EQ(TimeiConc[0][4], 0.4);
  EXPECT_EQ(TimeiConc[0][0], 0.0);
  EXPECT_EQ(TimeiWind[0][2], -0.9);
  EXPECT_EQ(TimeiIrradiance[0], 300.0);
  EXPECT_EQ(TimeiTimeStep[1], 0.5);
  EXPECT_EQ(TimeiConc[1][4], 1.4);
  EXPECT_EQ(TimeiIrradiance[1], 400.0);
  EXPECT_EQ(TimeiTimeStepFlag, 1);
}

// A wind F 52 would refuse is refused in the series too: here a level
// written where no G 6 reads one moved the wind one place on.
TEST_F(Timei, WindOfARecordKeepsToF52) {
  // A wind speed on F 52 makes the N record take three more numbers after its nine discharges. The
  // first text gives speed 1.2 and direction (15, 1), which is refused; the second gives 3 and
  // (-1, 1), which is taken.
  makeModel([] { FSets.Wind[0] = 5.0; });
  EXPECT_EQ(read("N 0 1 1 2 3 4 5 6 7 8 9 1.2 15 1\n"), 12);
  EXPECT_NE(log().find("The wind 1.2 m/s towards (15, 1) on the N data set is not one F 52 takes"), std::string::npos)
      << log();
  EXPECT_EQ(read("N 0 1 1 2 3 4 5 6 7 8 9 3 -1 1\n"), 0) << log();
  EXPECT_EQ(TimeiWind[0][1], -1.0);
}

TEST_F(Timei, MAndNRecordsWithoutOptionalPartsAreComplete) {
  // An M record gives no discharges and is still complete. Its entry is not reported as lacking a
  // D, Q or N record, as an H entry beside D records would be.
  ASSERT_EQ(read("M 0 2.0\nN 5 3.0 1 2 3 4 5 6 7 8 9\n"), 0) << log();
  EXPECT_EQ(NoTimeiSteps, 2);
  EXPECT_EQ(TimeiTimeStep[0], 2.0);
  EXPECT_EQ(TimeiDischarge[1][9], 9.0);
  EXPECT_EQ(TimeiPresent, 1);
  EXPECT_EQ(TimeiTimeStepFlag, 1);
}

TEST_F(Timei, MAndNRecordsWithTheirOptionalParts) {
  // The M line then reads time, step, two concentrations and air temperature. The N line has nine
  // discharges and a level between the step and the concentrations, so 12.5 is the level and 0.7
  // the first concentration.
  makeModel([] {
    MSets.NoGroupInflowConc = 2;
    SurfaceRefCell = 3;
    QSets.NoWQProcesses = 1;
    QSets.WQProcess[0].code = 1060;
  });
  ASSERT_EQ(read("M 0 2.0 0.5 0.6 15.5\n"
                 "N 5 3.0 1 2 3 4 5 6 7 8 9 12.5 0.7 0.8 16.5\n"),
            0)
      << log();
  // These concentrations fill the row from slot 0, unlike the ones by size and group, which start
  // at slot 1.
  EXPECT_EQ(TimeiConc[0][0], 0.5);
  EXPECT_EQ(TimeiConc[0][1], 0.6);
  EXPECT_EQ(TimeiAirTemp[0], 15.5);
  EXPECT_EQ(TimeiZRef[1], 12.5);
  EXPECT_EQ(TimeiConc[1][1], 0.8);
  EXPECT_EQ(TimeiAirTemp[1], 16.5);
}

TEST_F(Timei, CRecordsFillTheGroupConcentrationsOfExistingEntries) {
  makeModel([] { GSets.NoSizes = 2; });
  inflowGroups(1);
  ASSERT_EQ(read("H 0 1 1\nH 10 1 1\nC 0 0.1 0.2\nC 10 0.3 0.4\n"), 0) << log();
  EXPECT_EQ(TimeiConc[0][2], 0.2);
  EXPECT_EQ(TimeiConc[1][1], 0.3);

  // Two sizes of one inflow group need two numbers after the time, and this C record holds one.
  EXPECT_EQ(read("H 0 1 1\nC 0 0.1\n"), 20);
  EXPECT_NE(log().find("Not read enough concentration numbers on the C data set\n"), std::string::npos);

  EXPECT_EQ(read("H 0 1 1\nH 10 1 1\nC 0 0.1 0.2\n"), 20) << "every entry needs its C record";
  EXPECT_NE(log().find("No C, I or J record gives the sediment concentrations of the time 10.000000 (data set 2)\n"),
            std::string::npos)
      << log();
}

TEST_F(Timei, NegativeTimeStepIsCode12AndTheRecordIsStillAdded) {
  // Reading ends at the J record, so the H line after it adds nothing; the entry of the J record
  // itself is counted and keeps its step of -0.5.
  EXPECT_EQ(read("J 0 1 2 3 4 -0.5\nH 10 1 1\n"), 12);
  EXPECT_EQ(NoTimeiSteps, 1);
  EXPECT_EQ(TimeiTimeStep[0], -0.5);
}

// The time steps of M, N and J records drive the sediment loop alone: a run
// without letter S is told they are not used, and a run with it refuses a
// time step of 0, by which it would not advance.
TEST_F(Timei, TimeStepsOfTheRecordsAreUsedByLetterSAlone) {
  // The range in the note runs from the smallest to the largest step of the two N records read
  // below, 0 and 1e11.
  const std::string note = "Note: the time steps of the timei records (0 to 1e+11 s) are not used: only the sediment "
                           "loop of letter S steps by them";
  FSets.RunChoice[0] = 'W';
  dir_.write("rezizo.mpi1", "");
  EXPECT_EQ(read("N 0 0 1 1 1 1 1 1 1 1 1\nN 100 1e11 1 1 1 1 1 1 1 1 1\n"), 0) << log();
  EXPECT_NE(log().find(note), std::string::npos) << log();
  FSets.RunChoice[0] = 'S';
  // Emptied so that the search for the note further down cannot find the one the first reading
  // left.
  dir_.write("rezizo.mpi1", "");
  EXPECT_EQ(read("N 0 0 1 1 1 1 1 1 1 1 1\n"), 12);
  EXPECT_NE(log().find("The time step 0 on the N data set is not above 0: the sediment loop of letter S steps by it"),
            std::string::npos)
      << log();
  EXPECT_EQ(log().find("Note: the time steps"), std::string::npos) << log();
  // The letter is a global set outside makeModel, so it is blanked again for the tests that
  // follow.
  FSets.RunChoice[0] = ' ';
}

// A file without a record drives nothing: the log says so. Monitoring
// records alone are a series of their own.
TEST_F(Timei, AFileWithoutRecordsIsReadWithAWarning) {
  const std::string warning = "Warning: the timei file holds no record (a capital H, I, J, M, N, D, Q, C or O starts "
                              "one): the transient run takes its discharges and levels from the control file\n";
  // The second text is one that looks like a title: with no capital record letter in it, it counts
  // the same as an empty file.
  for (const char* text : {"", "time series of the river, to come\n"}) {
    dir_.write("rezizo.mpi1", "");
    EXPECT_EQ(read(text), 0);
    EXPECT_EQ(log(), warning) << text;
  }
  dir_.write("rezizo.mpi1", "");
  EXPECT_EQ(read("O 0 1\np 1\n"), 0);
  EXPECT_EQ(log(), "");
}

// A series discharge ten times a group's F 237 discharge or more, or a
// tenth of it or less, is warned of once per group, in the log and on
// standard error, with the entry, the group, both values and the units.
TEST_F(Timei, DischargesFarFromTheControlFileAreWarnedOf) {
  struct Case {
    const char* name;
    const char* series;  // groups 1 and 2 of two entries
    std::string warning;
  };
  const std::string units = " m3/s: timei discharges are in m3/s, as F 237's (a series in l/s gives 1000 times the "
                            "discharge)\n";
  // With 4 m3/s for groups 1 and 2, 4000 is 1000 times as much and warned of once although both
  // entries hold it, and 0.4 is just the tenth that counts. 36 is nine times and passes. A
  // discharge of 0 is no deviation, and the 70 of group 3 has no F 237 value to be compared with.
  const Case cases[] = {
      {"l/s for m3/s", "Q 0 4000 4 0 0 0 0 0 0 0\nQ 100 4000 4 0 0 0 0 0 0 0\n",
       "Warning: timei entry 1 (time 0 s) gives discharge group 1 4000 m3/s, 1000 times its F 237 discharge of 4" +
           units},
      {"a tenth, second entry", "Q 0 4 4 0 0 0 0 0 0 0\nQ 100 0.4 4 0 0 0 0 0 0 0\n",
       "Warning: timei entry 2 (time 100 s) gives discharge group 1 0.4 m3/s, 0.1 times its F 237 discharge of 4" +
           units},
      {"a flood of nine times", "Q 0 4 4 0 0 0 0 0 0 0\nQ 100 36 4 0 0 0 0 0 0 0\n", ""},
      {"closed at zero, group 3 without F 237", "Q 0 0 4 70 0 0 0 0 0 0\nQ 100 4 4 70 0 0 0 0 0 0\n", ""},
  };
  for (const Case& c : cases) {
    FSets.GroupDischargeInput[1] = FSets.GroupDischargeInput[2] = 4;
    dir_.write("rezizo.mpi1", "");
    ::testing::internal::CaptureStderr();
    // The H lines make the two entries that the Q records of the case then fill.
    EXPECT_EQ(read(std::string("H 0 10 10\nH 100 10 10\n") + c.series), 0) << c.name;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.warning) << c.name;
    EXPECT_EQ(log(), c.warning) << c.name;
  }
  FSets.GroupDischargeInput[1] = FSets.GroupDischargeInput[2] = -1;
}

TEST_F(Timei, MissingFileLeavesTheSeriesAndSetsTheStatus) {
  // No timei file has been written at this point, and its absence is no error: the code is 0.
  EXPECT_EQ(readTimei(), 0);
  EXPECT_EQ(std::string(StatusText), "have not used 'timei' file ");
  EXPECT_EQ(NoTimeiSteps, 0);
}

TEST_F(Timei, TimesOutOfOrderGiveCode9AndTheReport) {
  EXPECT_EQ(read("H 100 1 2\nH 50 1 2\n"), 9);
  EXPECT_EQ(NoTimeiSteps, 1);
  // The report lists the entries read so far, each as its time and nine discharges. These are 0
  // here because an H record gives levels only.
  EXPECT_EQ(log(),
            "Error in timei file: code 9\n"
            "The error is in the H data set no. 2, line 2: \"H 50 1 2\"\n"
            "The time 50 on the H data set lies before the time 100 of the data set before it\n"
            "Have read 1 data sets from timei file: \n"
            "100.000000  0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000 0.000000\n");
  EXPECT_EQ(std::string(StatusText), "Error in 'timei' file: code 9 ");
}

TEST_F(Timei, MoreEntriesThanF81GiveCode11) {
  makeModel([] { FSets.MaxTimeSteps = 2; });
  EXPECT_EQ(read("H 0 1 1\nH 10 1 1\nH 20 1 1\nH 30 1 1\n"), 11);
  // The third record is stored and counted before the reading ends, so the tables must have room
  // for one entry more than F 81. The fourth record is not reached.
  EXPECT_EQ(NoTimeiSteps, 3);
  EXPECT_EQ(TimeiTime[2], 20.0) << "the values of the third entry are stored";
  EXPECT_EQ(std::string(StatusText), "Error in 'timei': use F 81 or increase its value");
  EXPECT_NE(log().find("Error in timei file: code 11\n"
                       "The error is in the H data set no. 3, line 3: \"H 20 1 1\"\n"
                       "Too many time steps given in the timei file. Use F 81 in the control file or increase its "
                       "existing valueHave read 3 data sets from timei file: \n"),
            std::string::npos)
      << log();
}

TEST_F(Timei, MoreDRecordsThanF81GiveCode11) {
  makeModel([] { FSets.MaxTimeSteps = 2; });
  EXPECT_EQ(read("D 0 1 1 1 1 1 1 1 1 1\nD 1 1 1 1 1 1 1 1 1 1\nD 2 1 1 1 1 1 1 1 1 1\nD 3 1 1 1 1 1 1 1 1 1\n"), 11);
  EXPECT_EQ(NoTimeiSteps, 3);
}

// One faulty file per row: its code and a line of the report.
struct ErrorCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  const char* text;
  int code;
  // Searched for as a part of the log, so a row may give just the beginning of a message or two
  // lines of it.
  const char* line;
};

class TimeiErrors : public Timei, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(TimeiErrors, EndTheReadingWithTheirCode) {
  const ErrorCase& c = GetParam();
  EXPECT_EQ(read(c.text), c.code);
  EXPECT_NE(log().find(c.line), std::string::npos) << log();
}

// The last row must stay last: its text is null here and is filled in where the tests are
// instantiated. The code depends on the record as well as the fault, for example a number that is
// not finite gives 65 on an H record, 8 on a J record and 10 on an N record.
const std::vector<ErrorCase> ErrorCases = {
    // Each line says what is wrong with the record it quotes.
    {"HNegativeTime", "H -1 1 1\n", 65, "The time -1 on the H data set is negative\n"},
    {"HShort", "H 0 1\n", 65, "Have not read three numbers on the H data set\n"},
    {"IShort", "I 0 1 2 3\n", 8, "Have not read five floats (time, two discharges, two levels) on the I data set\n"},
    {"INegativeTime", "I -1 1 2 3 4\n", 8, "The time -1 on the I data set is negative\n"},
    {"JShort", "J 0 1 2 3 4\n", 8,
     "Have not read six numbers (time, two discharges, two levels, time step) on the J data set\n"},
    {"JNegativeTimeStep", "J 0 1 2 3 4 -5\n", 12, "The time step -5 on the J data set is negative\n"},
    {"MShort", "M 0\n", 8, "Have not read two numbers (time, time step) on the M data set\n"},
    {"MOutOfOrder", "M 10 1\nM 5 1\n", 9,
     "The time 5 on the M data set lies before the time 10 of the data set before it\n"},
    {"NNegativeTimeStep", "N 50 -10 3 3 0 0 0 0 0 0 0 1\n", 12, "The time step -10 on the N data set is negative\n"},
    {"NAbsurdDischarge", "N 0 1 1e300 0 0 0 0 0 0 0 0\n", 10,
     "The N data set no. 1 holds a discharge (m3/s) of 1e+300, beyond 1e+07 in magnitude\n"},
    {"IAbsurdDischarge", "I 0 2e7 1 2 3\n", 8, "The I data set no. 1 holds a discharge (m3/s) of 2e+07, beyond 1e+07"},
    {"HAbsurdLevel", "H 0 1 -1e13\n", 65, "The H data set no. 1 holds a number of -1e+13, beyond 1e+12 in magnitude\n"},
    {"NotText", "M\x01\x02\x03\x04\n", 8, "The line holds bytes that are not text: timei must be a text file\n"},
    {"DTimeDiffers", "H 0 1 1\nH 10 1 1\nD 0 1 1 1 1 1 1 1 1 1\nD 10.001 1 1 1 1 1 1 1 1 1\n", 15,
     "The time 10.001 on the D data set is not the time 10 of entry 2 (the times on the I/J and D data sets are not "
     "the same)\n"},
    {"DBeyondTheEntries", "H 0 1 1\nD 0 1 1 1 1 1 1 1 1 1\nD 10 1 1 1 1 1 1 1 1 1\n", 15,
     "The time 10 on the D data set would complete entry 2, but the H, I, J, M and N records before it give 1\n"},
    {"DLedOutOfOrder", "D 10 1 1 1 1 1 1 1 1 1\nD 5 1 1 1 1 1 1 1 1 1\n", 9,
     "The time 5 on the D data set lies before the time 10 of the data set before it\n"},
    {"DShort", "H 0 1 1\nD 0 1 2 3\n", 102, "Have not read 9 discharges on the D data set\n"},
    {"QShort", "H 0 1 1\nQ 0 1 2 3\n", 30, "Not read enough discharge numbers on the Q data set\n"},
    {"NShort", "N 0 1 1 2 3\n", 10, "Not read nine discharges (groups 1 to 9) after the time step on the N data set\n"},
    {"CommentWithRecordLetter", "the Discharge of the river\n", 8,
     "Have not read the time on the D data set\nThe capital D starts a record, also inside a word"},
    {"OTooManyItems", "O 0 26\n", 1, "Error in timei file: code 1\n"},
    {"ONegativeStart", "O -5 0\n", 2, "The start time -5 of the O data set is negative or not finite\n"},
    {"OStartBeforePrevious", "O 10 0\nO 5 0\n", 3,
     "The start time 5 of the O data set lies before the start time 10 of the O data set before it\n"},
    {"OBadLetter", "O 0 1\nx 5\n", 5, "Item 1 of the O data set begins with 'x', none of the letters pvuwfckedztqmhQ\n"},
    {"OItemsBeyondTheFile", "O 0 3\np 1\nQ 1\n", 4,
     "The O data set gives 3 items, but item 3 is not a letter followed by a cell number of 0 or more (the file ends, "
     "or the item is cut short)"},
    {"OSizeAboveNoSizes", "O 0 1\nc 5 2\n", 6, "Item c 5 of the O data set gives size 2; it takes a sediment size 1.."},
    {"OSizeMissing", "O 0 1\nc 5\n", 6, "Item c 5 of the O data set gives no second number; it takes a cell and a sediment size"},
    {"OColumnOneNumber", "O 0 1\nz 5\n", 6, "Item z 5 of the O data set gives one grid line number: z takes two, i and j"},
    {"OComponentOutOfRange", "O 0 1\nq 5 0\n", 17, "Item q 5 of the O data set gives component 0; it takes a component"},
    {"OCellAboveCapacity", "O 0 1\np 501\n", 4, "names a cell above the last cell 500\n"},
    {"OColumnOutsideTheGrid", "O 0 1\nz 3 14\n", 4, "lies outside the structured arrays of G 1 (i 0..13, j 0..13)\n"},
    {"DRecordsEndBeforeTheEntries", "H 0 1 1\nH 100 1 1\nD 0 1 1 1 1 1 1 1 1 1\n", 15,
     "No D, Q or N record gives the discharges of the time 100.000000 (data set 2)\n"},
    {"HNanTime", "H nan 1 1\n", 65, "The H data set no. 1 holds a number that is not finite\n"},
    {"JNanTimeStep", "J 0 1 2 3 4 nan\n", 8, "The J data set no. 1 holds a number that is not finite\n"},
    {"HInfLevel", "H 0 1 inf\n", 65, "The H data set no. 1 holds a number that is not finite\n"},
    {"HOverflowingTime", "H 0 1 1\nH 1e400 1 1\n", 65, "The H data set no. 2 holds a number that is not finite\n"},
    {"INanDischarge", "I 0 nan 1 2 3\n", 8, "The I data set no. 1 holds a number that is not finite\n"},
    {"JInfTime", "J inf 1 1 2 3 1\n", 8, "The J data set no. 1 holds a number that is not finite\n"},
    {"MNanTimeStep", "M 0 nan\n", 8, "The M data set no. 1 holds a number that is not finite\n"},
    {"NOverflowingDischarge", "N 0 1 1 2 3 4 5 6 7 8 1e400\n", 10,
     "The N data set no. 1 holds a number that is not finite\n"},
    {"DInfDischarge", "D 0 1 2 3 4 -inf 6 7 8 9\n", 102, "The D data set no. 1 holds a number that is not finite\n"},
    {"DNanTime", "D nan 1 2 3 4 5 6 7 8 9\n", 8, "The D data set no. 1 holds a number that is not finite\n"},
    {"QNanDischarge", "H 0 1 1\nQ 0 1 2 nan 4 5 6 7 8 9\n", 30,
     "The Q data set no. 2 holds a number that is not finite\n"},
    {"OInfStart", "O inf 0\n", 2, "The start time inf of the O data set is negative or not finite\n"},
    {"TwentyFirstO", nullptr, 7, "The file gives more than 20 O data sets\n"},
};

// The start times rise from 0 to 20 and each record has a valid item, so the number of records is
// the only thing wrong with the text.
std::string twentyOneRecords() {
  std::string text;
  for (int r = 0; r < 21; ++r) text += "O " + std::to_string(r) + " 1\np 1\n";
  return text;
}

INSTANTIATE_TEST_SUITE_P(Codes, TimeiErrors, ::testing::ValuesIn([] {
                           // A copy, because ErrorCases is const and its last row still needs a
                           // text.
                           std::vector<ErrorCase> cases = ErrorCases;
                           // Static because the row keeps only a pointer to the characters, which
                           // must outlive this lambda until the tests run.
                           static const std::string many = twentyOneRecords();
                           cases.back().text = many.c_str();
                           return cases;
                         }()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Timei, TwentyRecordsAreKeptAndTheTwentyFirstIsNot) {
  EXPECT_EQ(read(twentyOneRecords()), 7);
  EXPECT_EQ(NoTimeoRecords, 20);
  EXPECT_EQ(TimeoRecord[19].startTime, 19.0);
}

TEST_F(Timei, MonitoringCellsAreCheckedAgainstTheLoadedGrid) {
  // With a grid loaded its cell count replaces the F 65 limit: cell 40 is taken, cell 41 is not,
  // and the record holding both is not kept.
  NoCells = 40;
  EXPECT_EQ(read("O 0 2\np 40 v 41\n"), 4);
  EXPECT_NE(log().find("Item v 41 on the O data set names a cell above the last cell 40\n"), std::string::npos);
  EXPECT_EQ(NoTimeoRecords, 0);
}

TEST_F(Timei, MoreSedimentSizesThanTheConcentrationTableHoldsAreRefused) {
  makeModel([] {
    GSets.NoSizes = 10;
    FSets.FlagTSC = 1;
  });
  inflowGroups(2);
  // A mark in the last slot of the first entry. It would be overwritten if the reader stored
  // values before finding that 10 x 2 = 20 do not fit into 19.
  TimeiConc[0][19] = 7.0;
  std::string text = "J 0 1 2 3 4 1.0";
  for (int v = 0; v < 20; ++v) text += " 0.5";
  EXPECT_EQ(read(text + "\n"), 103);
  EXPECT_EQ(NoTimeiSteps, 0);
  EXPECT_EQ(TimeiConc[0][19], 7.0) << "nothing is stored";
  EXPECT_NE(log().find("Error in timei file: code 103\n"
                       "The error is in the J data set no. 1, line 1: \"" + text + "\"\n"
                       "The time series table holds 19 sediment concentrations per time, fewer than 10 sediment "
                       "sizes * 2 inflow groups\n"),
            std::string::npos)
      << log();
  EXPECT_EQ(read("H 0 1 1\nC 0 0.5\n"), 20) << "C records are refused alike";

  inflowGroups(1);
  // Group 2 still has its faces from the call for two groups above, so they are taken away to
  // leave one inflow group. Its ten sizes fill slots 1 to 10.
  for (int g = 2; g <= 9; ++g) DischargeGroups[g].surfaceCount = 0;
  std::string one = "J 0 1 2 3 4 1.0";
  for (int v = 0; v < 10; ++v) one += " 0.5";
  EXPECT_EQ(read(one + "\n"), 0) << "ten sizes of one group fit: " << log();
  EXPECT_EQ(TimeiConc[0][10], 0.5);
}

TEST(TimeiRun, AnErrorEndsTheRunWithTheNegatedCode) {
  CaseDir dir;
  std::string control = test::readSourceFile("tests/fixtures/channel/control");
  // 5 is the length of "F 2 U". If the control file lacked that text, find would return npos and
  // replace would throw, so the test cannot go on with an unchanged file.
  control.replace(control.find("F 2 U"), 5, "F 2 UW\nF 33 10.0 5");
  dir.write("control", control);
  dir.write("unstruc", test::readSourceFile("tests/fixtures/channel/unstruc"));
  dir.write("timei", "H 100 1 2\nH 50 1 2\n");
  auto run = test::runEngine(dir);
  // The reader's code 9, for times out of order, comes back with its sign changed.
  EXPECT_EQ(run.exitCode, -9) << run.output;
  EXPECT_NE(dir.read("rezizo.mpi1").find("Error in timei file: code 9\n"), std::string::npos);
}

}  // namespace
}  // namespace quelm::test
