/*
 * Checks how the B data sets of the control file become the records of BSets, and which of them
 * are refused. The text is read twice: scanControlText makes the first pass over the string, then
 * readBDataSets opens the file control in the working directory again and stores the records.
 * Accepted texts are compared record by record in file order. Refused ones end a child process,
 * and the parent looks at its exit status and log.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "control/after_reading.h"
#include "control/refusal_cases.h"
#include "model/params.h"
#include "support/control_stream.h"
#include "support/run_case.h"

namespace quelm {
namespace {

using test::CaseDir;
using test::InDir;
using test::repeat;
using test::scanControlText;

// Both passes over `text` as the file control of the working directory.
void readBothPasses(const CaseDir& dir, const std::string& text) {
  // The file and the scanned string must hold the same text, since the second pass reads the file
  // and not the string.
  dir.write("control", text);
  scanControlText(text);
  readBDataSets();
}

std::vector<std::vector<int>> storedRecords() {
  std::vector<std::vector<int>> out;
  // LastBRecord is an index, not a count, so the loop includes it; with no records it lies below 0
  // and the result is empty.
  for (int r = 0; r <= BSets.LastBRecord; ++r) {
    const BRecord& b = BSets.BRecords[r];
    out.push_back({b.kind, b.iFirst, b.iLast, b.jFirst, b.jLast});
  }
  return out;
}

// Each expected record lists the kind, then the first and last i, then the first and last j.
struct BCase {
  const char* name;
  std::string text;
  std::vector<std::vector<int>> records;
};

void PrintTo(const BCase& c, std::ostream* os) { *os << c.name; }

class BDataSets : public ::testing::TestWithParam<BCase> {};

TEST_P(BDataSets, StoredInFileOrder) {
  CaseDir dir;
  InDir in(dir);
  readBothPasses(dir, GetParam().text);
  EXPECT_EQ(storedRecords(), GetParam().records);
}

// The title counts from the character after T: one space, 40 x, 13 characters around and in the B
// text and 14 y make 68, the longest title read whole.
const std::string Title68 = "T " + repeat("x", 40) + " B 1 2 3 4 5 " + repeat("y", 14);

// Kind 0 ignores the range it is given: the 7 7 7 7 becomes 2 to 40 and 2 to 50 of the G 1 grid,
// or 2 to 300 without a G 1. The other kinds keep their numbers, and a B counts wherever the first
// pass scans for letters, but not where it is read as part of a text.
const BCase bCases[] = {
    {"none", "no values given\n", {}},
    {"kind_0_is_the_whole_grid", "G 1 40 50 11 1\nB 0 7 7 7 7\nB 2 3 4 5 6\n", {{0, 2, 40, 2, 50}, {2, 3, 4, 5, 6}}},
    {"kind_0_alone", "B 0\n", {{0, 2, 300, 2, 300}}},
    {"range_at_the_limits", "B 19 300 300 300 300\nB 1 2 2 2 2\n", {{19, 300, 300, 300, 300}, {1, 2, 2, 2, 2}}},
    // The first pass reads the whole title line: a B in it is text, also
    // beyond its first 30 characters; the next line is read again.
    {"b_in_the_title", "T By the weir B 1 2 3 4 5\nB 4 2 3 4 5\n", {{4, 2, 3, 4, 5}}},
    {"b_late_in_a_long_title", Title68 + "\nB 5 2 3 4 5\n", {{5, 2, 3, 4, 5}}},
    // The 69th character ends a title; what follows is scanned again.
    {"b_after_a_68_character_title", "T " + repeat("t", 67) + "zB 6 2 3 4 5\n", {{6, 2, 3, 4, 5}}},
    {"b_in_the_task_letters", "F 2 U         B 1 2 3 4 5\n", {}},
    {"b_after_short_task_letters", "F 2 W\nB 7 2 3 4 5\n", {{7, 2, 3, 4, 5}}},
    {"b_in_the_option_letters", "F 7 B 3\nB 8 2 3 4 5\n", {{8, 2, 3, 4, 5}}},
    {"b_in_other_f_values", "F 3 0.5 B 9 2 3 4 5\n", {{9, 2, 3, 4, 5}}},
    {"b_in_a_comment", "a comment B 10 2 3 4 5\n", {{10, 2, 3, 4, 5}}},
    {"b_without_integer_starts_nothing", "By the bridge\nB\n", {}},
    // A letter of G 24 is the entry's letter, B too; the next line is read.
    {"b_as_a_g24_letter", "G 24 3 c 2 0 B 2 0 y 0 0\nB 11 2 3 4 5\n", {{11, 2, 3, 4, 5}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, BDataSets, ::testing::ValuesIn(bCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BRefusal {
  const char* name;
  std::string text;
};

void PrintTo(const BRefusal& c, std::ostream* os) { *os << c.name; }

class BRefusals : public ::testing::TestWithParam<BRefusal> {};

TEST_P(BRefusals, InputErrorAndRefusedStatus) {
  CaseDir dir(std::string("b-refusal-") + GetParam().name);
  InDir in(dir);
  // The refusal ends the process, so both passes run in a child; its log file remains for the
  // check that follows.
  EXPECT_EXIT(readBothPasses(dir, GetParam().text), ::testing::ExitedWithCode(-1 & 0xff), "");
  test::expectRefusalLog(dir, "Input error for B in control");
}

const BRefusal bRefusals[] = {
    {"kind_20", "B 20 2 3 4 5\n"},
    {"kind_negative", "B -1 2 3 4 5\n"},
    {"i_first_beyond_grid", "G 1 40 50 11 1\nB 1 41 41 2 3\n"},
    {"i_last_below_2", "B 1 1 1 2 3\n"},
    {"i_first_below_2", "B 1 1 5 2 4\n"},
    {"i_first_negative", "B 1 -3 5 2 4\n"},
    {"i_last_beyond_the_grid", "B 1 2 301 2 4\n"},
    {"j_first_below_2", "B 1 2 5 1 4\n"},
    {"j_last_beyond_the_grid", "B 1 2 5 2 301\n"},
    {"j_first_beyond_grid", "G 1 40 50 11 1\nB 1 2 3 51 51\n"},
    {"j_last_below_2", "B 1 2 3 1 1\n"},
    {"j_reversed", "B 1 2 3 5 4\n"},
    {"i_reversed", "B 3 10 5 2 8\n"},
    {"too_few_values", "B 3 2 5 2\n"},
    {"twenty_first_record", repeat("B 1 2 3 4 5\n", 21)},
};

INSTANTIATE_TEST_SUITE_P(Cases, BRefusals, ::testing::ValuesIn(bRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BDataSetsTable, TwentyRecordsFit) {
  CaseDir dir;
  InDir in(dir);
  readBothPasses(dir, repeat("B 1 2 3 4 5\n", 20));
  // Twenty records take the indexes 0 to 19, which is the fullest the table gets; the refusal
  // table has the twenty-first.
  EXPECT_EQ(BSets.LastBRecord, 19);
}

TEST(BDataSetsDeath, ControlFileGoneBeforeSecondPass) {
  CaseDir dir("b-control-gone");
  InDir in(dir);
  // Nothing wrote a control file here, so opening it for the second pass fails. The pattern is a
  // regular expression matched against the error output, hence the escaped brackets, and -3
  // arrives as 253.
  EXPECT_EXIT(readBDataSets(), ::testing::ExitedWithCode(-3 & 0xff),
              "Error, cannot open file 'control' again for its B data sets \\(No such file or directory\\)");
  EXPECT_NE(dir.read("rezizo.mpi1").find("Error, cannot open file 'control' again for its B data sets"),
            std::string::npos);
}

}  // namespace
}  // namespace quelm
