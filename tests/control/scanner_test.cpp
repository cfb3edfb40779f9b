/*
 * Feeds short control texts to the scanner and checks the settings it leaves, the warnings it logs
 * and the mistakes it refuses. The scanner writes to globals such as FSets and TimeStep, so the
 * checks of a text have to stand before the next scan. Warnings are seen through the last log
 * message. A refusal ends the process, so it runs in a child process and is judged by exit status
 * and log file. Lines that the scanner passes over are judged by lookalikeReading, without a scan.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/log.h"
#include "control/lookalikes.h"
#include "control/refusal_cases.h"
#include "model/params.h"
#include "support/control_stream.h"
#include "support/run_case.h"

namespace quelm {
namespace {

using test::scanControlText;

// Takes ten characters by count, since the field is padded with blanks and the comparison must not
// rest on a terminating zero.
std::string runChoice() { return std::string(FSets.RunChoice, 10); }

TEST(ControlScanner, NoDataSetKeepsDefaults) {
  scanControlText("no values given\n");
  EXPECT_EQ(FSets.NoRunRepetitions, 1);
  EXPECT_EQ(runChoice(), std::string(10, ' '));
  EXPECT_DOUBLE_EQ(TimeStep, 1e-20);
}

TEST(ControlScanner, TaskLettersStartAfterTheNumber) {
  scanControlText("F 2 UWM\n");
  // Copying starts right after the number, so the separating blank fills index 0 and the line end
  // is kept; in the second text U itself is at index 0.
  EXPECT_EQ(std::string(FSets.RunChoice, 5), std::string(" UWM\n"));
  scanControlText("F 2UWM\n");
  EXPECT_EQ(std::string(FSets.RunChoice, 4), std::string("UWM\n"));
}

TEST(ControlScanner, LongTaskLineStopsAtTwentyCharacters) {
  // The blank and the twenty letters make 21 characters. The first 20 end at X, so Y falls outside
  // the field compared here.
  scanControlText("F 2 ACDEFGHIKLMNORSUVWXY\n");
  EXPECT_EQ(std::string(FSets.RunChoice, 20), std::string(" ACDEFGHIKLMNORSUVWX"));
}

struct ScanCase {
  const char* name;
  const char* text;
  // 1 is also the value without any F 20, so a case that expects 1 shows that nothing was read.
  int repetitions;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class ScannerRules : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScannerRules, RepetitionsRead) {
  scanControlText(GetParam().text);
  EXPECT_EQ(FSets.NoRunRepetitions, GetParam().repetitions);
}

// Letter, key and value may be parted by blanks, line ends and empty lines, and a capital letter
// may start a data set in the middle of a line. A letter without an integer does not stop the
// scan, so F F 20 9 still gives 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScannerRules,
    ::testing::Values(ScanCase{"key_and_value_on_next_lines", "F\n20\n\n   4\n", 4},
                      ScanCase{"later_data_set_wins", "F 20 2\nF 20 5\n", 5},
                      ScanCase{"comment_capital_starts_data_set", "text F 20 3 more text\n", 3},
                      ScanCase{"lower_case_comment_is_skipped", "text f 20 3 more text\n", 1},
                      ScanCase{"comment_behind_values_starts_data_set", "F 20 2 see F 20 6\n", 6},
                      ScanCase{"letter_without_key_is_skipped", "F F 20 9\n", 9}),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

// Lines the scanner skips: those that look like a data set (a letter, a
// blank or none, an integer, then nothing or a number) are explained, text
// is not.
TEST(ControlScanner, LookalikeLinesAreExplained) {
  struct Line {
    const char* text;
    const char* reading;  // empty: no warning
  };
  // The integer has to stand alone: 3D and 1.5 give no warning. A tab before the line and a
  // carriage return behind it do no harm. A letter that no data set has is quoted as typed, a
  // known one in lower case is shown as a capital.
  const Line lines[] = {
      {"w 1 35 1 1", "a data set begins with a capital letter (W 1 would be read as one)"},
      {"\tk1 4000 50000\r", "a data set begins with a capital letter (K 1 would be read as one)"},
      {"b 0", "a data set begins with a capital letter (B 0 would be read as one)"},
      {"f -2 .5", "a data set begins with a capital letter (F -2 would be read as one)"},
      {"E 1 35 1 1", "E is no data-set letter (data sets begin with F, G, H, I, K, L, M, N, P, Q, S, T, W or B)"},
      {"J 1 4000 50000", "J is no data-set letter (data sets begin with F, G, H, I, K, L, M, N, P, Q, S, T, W or B)"},
      {"x 3", "x is no data-set letter (data sets begin with F, G, H, I, K, L, M, N, P, Q, S, T, W or B)"},
      {"a 3 m wide channel", ""},
      {"A 3D run", ""},
      {"w 1.5", ""},
      {"w one", ""},
      {"Straight channel: 10 x 3 columns", ""},
      {"35 1 1", ""},
      {"W 1 35 1 1", ""},  // read by the scanner
      {"B 1 2 10 2 5", ""},
      {"", ""},
  };
  for (const Line& l : lines) EXPECT_EQ(control::lookalikeReading(l.text), l.reading) << l.text;
}

// A data set of one record given again replaces the earlier values; the
// log names both lines. A data set that sets one element (the group of
// F 237, the size of S) repeats only with the same element, and the lines of
// lists (G 42, W 4, G 7, G 13) add to them.
TEST(ControlScanner, RepeatedDataSetsAreNamed) {
  struct Case {
    const char* name;
    const char* text;
    const char* logged;  // empty: nothing said
  };
  const Case cases[] = {
      {"same_group", "title\nF 237 1 3\nF 94 0.001 0.01\nF 237 1 2\n",
       "Warning: data set F 237 1 is given on line 2 and again on line 4 of control: the values of line 4 replace "
       "those of line 2\n"},
      {"plain", "title\nF 94 0.001 0.01\nF 94 0.002 0.02\n",
       "Warning: data set F 94 is given on line 2 and again on line 3 of control: the values of line 3 replace "
       "those of line 2\n"},
      {"other_group", "title\nF 237 1 3\nF 237 2 3\n", ""},
      {"list_lines", "title\nG 42 1 2\nG 42 3 4\n", ""},
      // Every data set of one record, whatever its letter.
      {"w1", "title\nW 1 35 1 1\nW 1 20 1 1\n",
       "Warning: data set W 1 is given on line 2 and again on line 3 of control: the values of line 3 replace "
       "those of line 2\n"},
      {"g1", "title\nG 1 13 6 6 1\nG 1 13 6 8 1\n",
       "Warning: data set G 1 is given on line 2 and again on line 3 of control: the values of line 3 replace "
       "those of line 2\n"},
      {"k3", "title\nK 3 0.9 0.9 0.9 1 0.9 0.9\nK 3 0.8 0.8 0.8 1 0.6 0.6\n",
       "Warning: data set K 3 is given on line 2 and again on line 3 of control: the values of line 3 replace "
       "those of line 2\n"},
      {"n_size", "title\nN 0 1 1\nN 0 1 1\n",
       "Warning: data set N 0 1 is given on line 2 and again on line 3 of control: the values of line 3 replace "
       "those of line 2\n"},
      {"s_size", "title\nS 1 0.001 0.01\nS 1 0.002 0.02\n",
       "Warning: data set S 1 is given on line 2 and again on line 3 of control: the values of line 3 replace "
       "those of line 2\n"},
      {"title", "T first title\nT second title\n",
       "Warning: data set T is given on line 1 and again on line 2 of control: the values of line 2 replace "
       "those of line 1\n"},
      {"other_size", "title\nS 1 0.002 0.01\nS 2 0.001 0.01\n", ""},
      // Records of lists: walls, blocks, columns.
      {"w4_walls", "title\nW 4 1 1 5 2 3 2 3\nW 4 1 1 5 2 3 2 3\n", ""},
      {"g7_blocks", "title\nG 7 1 1 1 1 1 1 1 1 0 0 0 0\nG 7 1 1 1 1 1 1 1 1 0 0 0 0\n", ""},
      {"g13_columns", "title\nG 13 1 2 3 2 3 2 3\nG 13 1 2 3 2 3 2 3\n", ""},
  };
  test::CaseDir dir;
  test::InDir in(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The marker replaces the message of the case before, so a scan that says nothing leaves
    // exactly this text as the last message.
    logWrite("scan\n");
    scanControlText(c.text);
    EXPECT_EQ(std::string(lastLogMessage()), *c.logged ? c.logged : "scan\n");
  }
  scanControlText("title\nF 237 1 3\nF 237 1 2\n");
  EXPECT_EQ(FSets.GroupDischargeInput[1], 2.0);
  // Scanning a text without data sets brings back the defaults, so the discharge does not stay for
  // a test that runs later in the process.
  scanControlText("no values given\n");
}

// Longer files are refused (strict_reading_test).
TEST(ControlScanner, ScanReadsThirtyThousandBytes) {
  // 29990 dots and the 7 bytes of the data set make 29997, just inside the 30000 that the scan
  // reads.
  std::string filler(29990, '.');
  scanControlText(filler + "F 20 3\n");
  EXPECT_EQ(FSets.NoRunRepetitions, 3);
}

TEST(ControlScannerDeath, RepetitionsBelowOneAreRefused) {
  test::CaseDir dir("repetitions-refused");
  test::InDir in(dir);
  // The child process keeps the exit from ending the tests. -1 arrives as 255 because only the low
  // eight bits of an exit status are kept.
  EXPECT_EXIT(scanControlText("F 20 0\n"), ::testing::ExitedWithCode(-1 & 0xff), "");
  test::expectRefusalLog(dir, "Error for F 20 in control");
}

TEST(ControlScannerDeath, PKeyZeroIsRefused) {
  test::CaseDir dir("p-key-refused");
  test::InDir in(dir);
  EXPECT_EXIT(scanControlText("P 0\n"), ::testing::ExitedWithCode(255), "");
  test::expectRefusalLog(dir, "Error in rezizo file: data set P 0 does not exist\n\n");
}

}  // namespace
}  // namespace quelm
