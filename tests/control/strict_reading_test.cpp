// Mistakes in the control file that are refused rather than read in part:
// values that are not wholly numbers of their kind, numbers that are not
// finite, unknown data-set numbers and task letters, files that are not plain
// text or too long. Each refusal logs its text and the line it stands on.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "control/after_reading.h"
#include "model/params.h"
#include "support/control_stream.h"
#include "support/run_case.h"

namespace quelm {
namespace {

using test::CaseDir;
using test::InDir;
using test::scanControlText;

struct Mistake {
  const char* name;
  std::string text;
  std::string log;  // the whole log of the refusal
};

void PrintTo(const Mistake& m, std::ostream* os) { *os << m.name; }

class RefusedMistakes : public ::testing::TestWithParam<Mistake> {};

TEST_P(RefusedMistakes, EndWithMinusOneAndTheLine) {
  const Mistake& m = GetParam();
  CaseDir dir(std::string("strict-") + m.name);
  InDir in(dir);
  EXPECT_EXIT(scanControlText(m.text), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_EQ(dir.read("rezizo.mpi1"), m.log);
}

// The report line of a value that is not a number of its kind.
std::string notValue(const std::string& set, int field, const std::string& token, const std::string& what, int line,
                     const std::string& lineText, const std::string& kind) {
  return "Error for " + set + " in control: value " + std::to_string(field) + ", \"" + token + "\", " + what +
         "\nLine " + std::to_string(line) + " of control: \"" + lineText + "\"; allowed for " + set + ": " + kind +
         "\n";
}
std::string notNumber(const std::string& set, int field, const std::string& token, const std::string& lineText,
                      const std::string& kind) {
  return notValue(set, field, token, "is not a number", 1, lineText, kind);
}
std::string notFinite(const std::string& set, int field, const std::string& token, const std::string& lineText,
                      const std::string& kind) {
  return notValue(set, field, token, "is not a finite number", 1, lineText, kind);
}
const std::string Int = "an integer";
const std::string Real = "a finite number";
const std::string IWarning =
    "Warning, the values on the I data set in the control file are not used in QUELM 2\n"
    "Use the timei file or the M data set instead\n\n";

INSTANTIATE_TEST_SUITE_P(
    Values, RefusedMistakes,
    ::testing::Values(
        // Typing mistakes that earlier ran with another value or the default.
        Mistake{"letter_o_for_zero", "F 237 1 1O\n", notNumber("F 237", 2, "1O", "F 237 1 1O", Real)},
        Mistake{"word_for_integer", "F 24 zero\n", notNumber("F 24", 1, "zero", "F 24 zero", Int)},
        Mistake{"word_for_grid_algorithm", "text\nF 64 two\n",
                notValue("F 64", 1, "two", "is not a number", 2, "F 64 two", Int)},
        Mistake{"real_for_integer", "F 20 2.5\n", notValue("F 20", 1, "2.5", "is not an integer", 1, "F 20 2.5", Int)},
        Mistake{"integer_beyond_range", "F 20 3000000000\n",
                notValue("F 20", 1, "3000000000", "lies beyond the range of an integer", 1, "F 20 3000000000", Int)},
        Mistake{"nan_for_integer", "K 4 nan\n", notFinite("K 4", 1, "nan", "K 4 nan", Int)},
        Mistake{"nan_roughness", "W 1 nan\n", notFinite("W 1", 1, "nan", "W 1 nan", Real)},
        Mistake{"time_step_beyond_double", "F 17 1e400\n", notFinite("F 17", 1, "1e400", "F 17 1e400", Real)},
        Mistake{"value_on_next_line", "F 33\n0.5 2x\n",
                notValue("F 33", 2, "2x", "is not a number", 2, "0.5 2x", Int)},
        // One non-number and one non-finite value per data-set letter.
        Mistake{"f_word", "F 16 0.05m\n", notNumber("F 16", 1, "0.05m", "F 16 0.05m", Real)},
        Mistake{"f_inf", "F 16 inf\n", notFinite("F 16", 1, "inf", "F 16 inf", Real)},
        Mistake{"g_word", "G 1 10 10 5x 1\n", notNumber("G 1", 3, "5x", "G 1 10 10 5x 1", Int)},
        Mistake{"g_nan", "G 3 0 nan\n", notFinite("G 3", 2, "nan", "G 3 0 nan", Real)},
        Mistake{"h_word", "H 3 1 0.5 1x 1\n", notNumber("H 3", 3, "1x", "H 3 1 0.5 1x 1", Int)},
        Mistake{"h_inf", "H 3 1 -inf 1 1\n", notFinite("H 3", 2, "-inf", "H 3 1 -inf 1 1", Real)},
        Mistake{"i_word", "I 1 0.1x\n", IWarning + notNumber("I 1", 1, "0.1x", "I 1 0.1x", Real)},
        Mistake{"i_inf", "I 1 Infinity\n", IWarning + notFinite("I 1", 1, "Infinity", "I 1 Infinity", Real)},
        Mistake{"k_word", "K 3 0.8 0.8a\n", notNumber("K 3", 2, "0.8a", "K 3 0.8 0.8a", Real)},
        Mistake{"k_nan", "K 3 0.8 -nan\n", notFinite("K 3", 2, "-nan", "K 3 0.8 -nan", Real)},
        Mistake{"l_word", "L 2 1.0 2,0\n", notNumber("L", 3, "2,0", "L 2 1.0 2,0", Real)},
        Mistake{"l_nan", "L 2 NaN 1\n", notFinite("L", 2, "NaN", "L 2 NaN 1", Real)},
        Mistake{"m_word", "M 1 1 0.5q\n", notNumber("M 1", 2, "0.5q", "M 1 1 0.5q", Real)},
        Mistake{"m_inf", "M 1 1 1e999\n", notFinite("M 1", 2, "1e999", "M 1 1 1e999", Real)},
        Mistake{"n_word", "N 0 1 1.0e\n", notNumber("N 0 1", 1, "1.0e", "N 0 1 1.0e", Real)},
        Mistake{"n_nan", "N 0 1 nan\n", notFinite("N 0 1", 1, "nan", "N 0 1 nan", Real)},
        Mistake{"p_word", "P 14 1,5\n", notNumber("P 14", 1, "1,5", "P 14 1,5", Real)},
        Mistake{"p_inf", "P 14 inf\n", notFinite("P 14", 1, "inf", "P 14 inf", Real)},
        Mistake{"q_word", "F 50 1\nQ 0 0 name\nQ 1002 0 1x 2\n",
                notValue("Q 1002 0", 1, "1x", "is not a number", 3, "Q 1002 0 1x 2", Int)},
        Mistake{"s_word", "S 1 0.001 0.1m\n", notNumber("S 1", 2, "0.1m", "S 1 0.001 0.1m", Real)},
        Mistake{"s_nan", "S 1 nan 0.1\n", notFinite("S 1", 1, "nan", "S 1 nan 0.1", Real)},
        Mistake{"w_word", "W 1 40 1 1.5m\n", notNumber("W 1", 3, "1.5m", "W 1 40 1 1.5m", Real)},
        Mistake{"w_inf", "W 1 40 1 -inf\n", notFinite("W 1", 3, "-inf", "W 1 40 1 -inf", Real)},
        // Unknown data sets and task letters.
        Mistake{"unknown_f_number", "F 999 1\n",
                "Error in control file: data set F 999 does not exist\nLine 1 of control: \"F 999 1\"; allowed for "
                "F 999: the numbers from 1 to 337 that have an F data set\n"},
        Mistake{"f_number_without_data_set", "F 20 2\nF 161 3\n",
                "Error in control file: data set F 161 does not exist\nLine 2 of control: \"F 161 3\"; allowed for "
                "F 161: the numbers from 1 to 337 that have an F data set\n"},
        Mistake{"unknown_g_number", "G 8 1\n",
                "Error in control file: data set G 8 does not exist\nLine 1 of control: \"G 8 1\"; allowed for G 8: "
                "1 to 7, 9 to 14, 18, 24 to 27, 30, 40 to 42, 50, 62\n"},
        Mistake{"unknown_k_number", "K 7 1\n",
                "Error in control file: data set K 7 does not exist\nLine 1 of control: \"K 7 1\"; allowed for K 7: "
                "1 to 6\n"},
        Mistake{"unknown_p_number", "P 17 5\n",
                "Error in control file: data set P 17 does not exist\nLine 1 of control: \"P 17 5\"; allowed for "
                "P 17: 2 to 16\n"},
        Mistake{"unknown_w_number", "W 3 1\n",
                "Error in control file: data set W 3 does not exist\nLine 1 of control: \"W 3 1\"; allowed for W 3: "
                "1, 2, 4, 6, 7\n"},
        Mistake{"unknown_h_list", "H 15 1 0.5 1 1\n",
                "Error in control file: data set H 15 does not exist\nLine 1 of control: \"H 15 1 0.5 1 1\"; allowed "
                "for H 15: 0 to 14\n"},
        Mistake{"unknown_q_code", "F 50 1\nQ 7 0 1.5\n",
                "Error in control file: data set Q 7 0 does not exist\nLine 2 of control: \"Q 7 0 1.5\"; allowed for "
                "Q 7 0: 0 and the codes of the water-quality processes\n"},
        Mistake{"unknown_task_letter", "F 2 UQWM\n",
                "Error for F 2 in control: task letter Q does not exist\nLine 1 of control: \"F 2 UQWM\"; allowed for "
                "F 2: the task letters ACDEFGHIKLMNORSUVWXY; lower-case letters, digits and blanks are skipped\n"},
        // A refused value names its line and the allowed range.
        Mistake{"range_with_line", "Straight channel\nF 36 1\nF 24 21\n",
                "Error for F 24 in control\nLine 3 of control: \"F 24 21\"; allowed for F 24: 0 to 20\n"},
        Mistake{"range_below", "F 237 1 -5\n",
                "Error for F 237 in control\nLine 1 of control: \"F 237 1 -5\"; allowed for F 237: at least 0\n"},
        Mistake{"range_of_roughness", "W 1 0.5 1 1\n",
                "Input error for W 1 in control\nLine 1 of control: \"W 1 0.5 1 1\"; allowed for W 1: 1 to 180\n"},
        Mistake{"range_of_relaxation", "K 3 0.8 0.8 0.8 6 0.5 0.5\n",
                "Input error for K 3 in control\nLine 1 of control: \"K 3 0.8 0.8 0.8 6 0.5 0.5\"; allowed for K 3: "
                "0 to 5\n"},
        Mistake{"range_of_p14", "P 14 -1\n",
                "Error reading P 14 data set\nLine 1 of control: \"P 14 -1\"; allowed for P 14: at least 0\n"},
        // Files that are not plain text, or longer than the scan reads.
        Mistake{"utf16_mark", std::string("\xff\xfe" "F\0 \0" "2\0", 8),
                "Error in control file: it begins with a UTF-16 or UTF-32 byte-order mark.\n"
                "The control file must be plain text with one byte per character (ASCII or UTF-8)\n"},
        Mistake{"utf16_big_endian_mark", std::string("\xfe\xff\0F\0 ", 6),
                "Error in control file: it begins with a UTF-16 or UTF-32 byte-order mark.\n"
                "The control file must be plain text with one byte per character (ASCII or UTF-8)\n"},
        Mistake{"nul_bytes", std::string("F 20 2\nF\0 \0", 11),
                "Error in control file: line 2 holds a NUL byte.\n"
                "The control file must be plain text with one byte per character (ASCII or UTF-8)\n"},
        Mistake{"byte_255", "F 20 2\n\xff\nF 20 8\n", "Error in control file: line 2 holds a byte of value 255\n"},
        Mistake{"longer_than_scan", std::string(30000, '.') + "\nF 20 3\n",
                "Error in control file: line 1 lies beyond the first 30000 characters that the scan reads\n"}),
    [](const ::testing::TestParamInfo<Mistake>& info) { return std::string(info.param.name); });

// What stays a comment or the end of a data set's values, as before.
TEST(StrictReading, CommentsAndShortDataSetsStayAccepted) {
  scanControlText(
      "Straight channel: 50 x 2 columns, water 1.4 m deep\n"
      "\xef\xbb\xbf text with UTF-8 letters \xc3\xb8 and a nul-free tail\n"
      "F 20 3 repetitions of the letters\n"
      "F 47 0.2 geo exact distance, radius left as it is\n"
      "F 4 0.4\n"
      "F 10 E\n"
      "F 16 0.05   roughness in meters\n"
      "f 24 9 in lower case is text\n"
      "Fixed bed and Walls are words, not data sets\n"
      "F 2 UWM   run choice\n");
  EXPECT_EQ(NoRunRepetitions, 3);
  EXPECT_DOUBLE_EQ(GeoExactDistance, 0.2);
  EXPECT_DOUBLE_EQ(GeoSearchRadius, 1e10);
  EXPECT_DOUBLE_EQ(F4Real1, 0.4);
  EXPECT_EQ(SedIterations, 50);
  EXPECT_EQ(SedimentFormula, 'E');
  EXPECT_DOUBLE_EQ(Roughness, 0.05);
  EXPECT_EQ(TurbulenceModel, 0);
  EXPECT_EQ(std::string(RunChoice, 4), " UWM");
}

TEST(StrictReading, Utf8MarkIsSkippedAndTheLastValueMayEndTheFile) {
  scanControlText("\xef\xbb\xbf" "F 20 4");
  EXPECT_EQ(NoRunRepetitions, 4);
  scanControlText("F 20 5\nF 4 0.3");
  EXPECT_DOUBLE_EQ(F4Real1, 0.3);
}

// A B data set is read in the second pass; its values are held to the same
// rule, and the whole file is read for them.
TEST(StrictReadingDeath, BValueThatIsNotAnIntegerIsRefused) {
  CaseDir dir("strict-b-value");
  InDir in(dir);
  const std::string text = "G 1 10 10 5 1\nB 3 2 8.5 2 8\n";
  dir.write("control", text);
  EXPECT_EXIT(
      {
        scanControlText(text);
        readBDataSets();
      },
      ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_EQ(dir.read("rezizo.mpi1"),
            "Error for B in control: value 2, \"8.5\", is not an integer\n"
            "Line 2 of control: \"B 3 2 8.5 2 8\"; allowed for B: an integer\n");
}

TEST(StrictReading, BDataSetBeyondTenThousandBytesIsRead) {
  CaseDir dir;
  InDir in(dir);
  const std::string text = std::string(12000, ' ') + "\nB 3 2 5 2 5\n";
  dir.write("control", text);
  scanControlText(text);
  readBDataSets();
  ASSERT_EQ(LastBRecord, 0);
  EXPECT_EQ(BRecords[0].iLast, 5);
}

// The whole program: a control file saved as UTF-16 ends the run with -1
// before any task runs.
TEST(StrictReadingRun, Utf16ControlFileEndsWithMinusOne) {
  CaseDir dir;
  const std::string utf8 = "F 2 X\n";
  std::string utf16 = "\xff\xfe";
  for (char c : utf8) {
    utf16.push_back(c);
    utf16.push_back('\0');
  }
  dir.write("control", utf16);
  const test::RunResult r = test::runEngine(dir);
  EXPECT_EQ(r.exitCode, -1);
  EXPECT_NE(dir.read("rezizo.mpi1").find("must be plain text"), std::string::npos);
}

}  // namespace
}  // namespace quelm
