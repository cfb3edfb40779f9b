// Mistakes in the control file that are refused rather than read in part:
// values that are not wholly numbers of their kind, numbers that are not
// finite, unknown data-set numbers and task letters, files that are not plain
// text or too long. Each refusal logs its text and the line it stands on.
#include <gtest/gtest.h>

#include <filesystem>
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
using test::scanControlText;

// One wrong control text and what the scan must log about it. Rows use the default counts unless
// their text gives G 1 or F 50 first, and the allowed ranges follow from these counts: without G 1
// there is one sediment size, so S allows 1 to 2.
struct Mistake {
  // Used for the test name and the directory name, so it must be unique and hold only letters,
  // digits and underscores.
  const char* name;
  // A std::string, because some texts hold NUL bytes: those rows give the length, as a plain
  // literal would end at the first NUL.
  std::string text;
  std::string log;  // the whole log of the refusal
};

// Printing the name alone keeps raw bytes such as a byte-order mark or a NUL out of GoogleTest's
// messages.
void PrintTo(const Mistake& m, std::ostream* os) { *os << m.name; }

class RefusedMistakes : public ::testing::TestWithParam<Mistake> {};

TEST_P(RefusedMistakes, EndWithMinusOneAndTheLine) {
  const Mistake& m = GetParam();
  CaseDir dir(std::string("strict-") + m.name);
  InDir in(dir);
  // The scan has to end the process, so it runs in a child. The child works in the same directory
  // and writes its log there, while the settings of the parent stay untouched by the refused text.
  EXPECT_EXIT(scanControlText(m.text), ::testing::ExitedWithCode(-1 & 0xff), "");
  // Compares the whole log, not a part of it, so a second message or an unexpected warning makes
  // the row fail. A row with a warning before the refusal has to include it, as i_word and i_inf
  // do.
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
  // Expected for nan and inf in the spellings used below, and for a number too large for a double,
  // such as 1e400. It goes before the kind of value: nan where K 4 wants an integer is reported as
  // not finite, with an integer as what is allowed.
  return notValue(set, field, token, "is not a finite number", 1, lineText, kind);
}
// A refusal's own text (without its line end), then the line report with the
// allowed values.
std::string refusedAt(const std::string& text, int line, const std::string& lineText, const std::string& set,
                      const std::string& allowed) {
  // Puts in the line end between the two parts, so text must come without one. The set may differ
  // from the name within the text: Q 1 in the text goes with Q 1 0 here, and F 287 6 with F 287.
  return text + "\nLine " + std::to_string(line) + " of control: \"" + lineText + "\"; allowed for " + set + ": " +
         allowed + "\n";
}
std::string refused(const std::string& text, const std::string& lineText, const std::string& set,
                    const std::string& allowed) {
  // The report quotes the first line, also when a second line is there to end a short data set, as
  // in F 33 0.5 before F 20 1.
  return refusedAt(text, 1, lineText, set, allowed);
}
// The kind of a value is checked before its range: F 20 2.5 is answered with this text, not with
// the smallest number of repetitions.
const std::string Int = "an integer";
// Stands for places that take a real number, also where a range holds: W 1 nan gets this text,
// while W 1 0.5 gets the range 1 to 180.
const std::string Real = "a finite number";
// Comes before the value is read but after the size is checked: I 1 0.1x logs this and then the
// refusal, I -1 logs the refusal alone.
const std::string IWarning =
    "Warning, the values on the I data set in the control file are not used in QUELM 2\n"
    "Use the timei file or the M data set instead\n\n";

// Where a row cuts a data set short, a following F data set ends it: F 33 0.5 must not take the 20
// of the next line as its second number. Limits may depend on values read before, as in G 3, where
// 0.4 behind 0.5 is answered with at least 0.5. Literals are split after a hex escape that stands
// before F, which would be read as one more hex digit, and after a NUL that stands before 2, which
// would be read as an octal digit. The lengths given count each NUL.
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
                "F 2: the task letters ACDEFGHIKLMNORSUVWXY; digits and blanks are skipped\n"},
        // A refused value names its line and the allowed range.
        Mistake{"range_with_line", "Straight channel\nF 36 1\nF 24 21\n",
                "Error for F 24 in control\nLine 3 of control: \"F 24 21\"; allowed for F 24: 0 to 20\n"},
        Mistake{"range_below", "F 237 1 -5\n",
                "Error for F 237 in control\nLine 1 of control: \"F 237 1 -5\"; allowed for F 237: at least 0\n"},
        Mistake{"range_of_roughness", "W 1 0.5 1 1\n",
                "Input error for W 1 in control\nLine 1 of control: \"W 1 0.5 1 1\"; allowed for W 1: 1 to 180\n"},
        Mistake{"range_of_relaxation", "K 3 0.8 0.8 0.8 6 0.5 0.5\n",
                "Input error for K 3 in control\nLine 1 of control: \"K 3 0.8 0.8 0.8 6 0.5 0.5\"; allowed for K 3: "
                "six relaxation factors (U, V, W, pressure correction, k, epsilon), each 0.01 to 1\n"},
        // A factor of 0 divides the equation's centre coefficient by zero.
        Mistake{"relaxation_zero", "K 3 0.8 0.8 0.8 0.2 0 0.5\n",
                "Input error for K 3 in control\nLine 1 of control: \"K 3 0.8 0.8 0.8 0.2 0 0.5\"; allowed for K 3: "
                "six relaxation factors (U, V, W, pressure correction, k, epsilon), each 0.01 to 1\n"},
        Mistake{"relaxation_five_values", "K 3 0.9 0.9 0.9 1 0.9\nF 171 1\n",
                "Input error for K 3 in control\nLine 1 of control: \"K 3 0.9 0.9 0.9 1 0.9\"; allowed for K 3: "
                "six relaxation factors (U, V, W, pressure correction, k, epsilon), each 0.01 to 1; 5 given\n"},
        Mistake{"range_of_p14", "P 14 -1\n",
                "Error reading P 14 data set\nLine 1 of control: \"P 14 -1\"; allowed for P 14: at least 0\n"},
        // Every range refusal names what its data set allows, also where
        // the rule spans several values.
        Mistake{"g1_sizes", "G 1 4 3 5 1\n",
                refused("Input error for G 1 in control", "G 1 4 3 5 1", "G 1",
                        "four integers: i and j lines at least 4, levels at least 2, sediment sizes 0 to 50")},
        Mistake{"g2_window", "G 2 3 2 2 5\n",
                refused("Input error for G 2 in control", "G 2 3 2 2 5", "G 2",
                        "2 <= first i <= last i <= 300, 2 <= first j <= last j <= 300")},
        Mistake{"g3_level_below_the_one_before", "G 1 10 10 3 1\nG 3 0 0.5 0.4\n",
                refusedAt("Input error for G 3 in control", 2, "G 3 0 0.5 0.4", "G 3", "at least 0.5")},
        Mistake{"g5_first_above_last", "G 5 1 0 1 1 1 1\n",
                refused("Input error for G 5 in control\nWrong match beween indexes", "G 5 1 0 1 1 1 1", "G 5",
                        "first indexes not above the last ones")},
        Mistake{"g6_relaxation", "G 6 1 0 0 0 0.01\n",
                refused("Input error for G 6 in control", "G 6 1 0 0 0 0.01", "G 6",
                        "reference cell 0 to 50000 (F 65), second cell and group at least 0, relaxation 1e-05 to 10, "
                        "residual 1e-10 to 10")},
        Mistake{"g7_twentieth_record", test::repeat("G 7 0 0 0 0 0 0 0 0 0 0 0 0\n", 20),
                refusedAt("Input error for G 7 in control\nData sets must not exceed 19", 20,
                          "G 7 0 0 0 0 0 0 0 0 0 0 0 0", "G 7", "at most 19")},
        Mistake{"g12_concentration", "G 12 1 1.5\n",
                refused("Input error for G 12, concentration, in control", "G 12 1 1.5", "G 12", "0 to 1")},
        Mistake{"g13_box", "G 13 0 1 4 3 3 2 2\n",
                refused("Input error for G 13 in control", "G 13 0 1 4 3 3 2 2", "G 13",
                        "first i, j and k at least 2; last i at most 301, last j at most 301, last k at most 12")},
        Mistake{"g24_level", "G 24 1 A 20 0\n",
                refused("Error in G 24 data set, variable no. 0", "G 24 1 A 20 0", "G 24",
                        "a letter, then a level 0 to 11 and a sediment size 0 to 1")},
        Mistake{"g62_five_values", "G 62 1 0 0 0 0.1\nF 20 1\n",
                refused("Input error for G 62 in control. Have you provided 6 parameters?", "G 62 1 0 0 0 0.1",
                        "G 62", "6 numbers")},
        Mistake{"p3_position", "P 3 0 2 2 1\n",
                refused("Input error for P 3 in control", "P 3 0 2 2 1", "P 3",
                        "first value at least 1, j line 0 to 301, level 1 to 12, size 0 to 1")},
        Mistake{"p6_order", "P 6 2 1\n",
                refused("Input error for P 6 in control", "P 6 2 1", "P 6",
                        "two numbers, the first not above the second")},
        Mistake{"p12_first", "P 12 0 3\n", refused("Error 1 reading P 12 data set", "P 12 0 3", "P 12", "at least 1")},
        Mistake{"p16_first", "P 16 -2 5 1 5\n",
                refused("Error reading P 16 data set", "P 16 -2 5 1 5", "P 16",
                        "four integers: the first at least -1, the second at most 301, the third at least 1, the "
                        "fourth at most 301")},
        Mistake{"w2_decreasing", "W 2 3 2 5 3\n",
                refused("Input error for W 2 in control", "W 2 3 2 5 3", "W 2", "5 to 300")},
        Mistake{"w4_range_order", "W 4 1 0 5 3 2 1 4\n",
                refused("Input error for W 4 in control\nA-MWall(1)", "W 4 1 0 5 3 2 1 4", "W 4",
                        "ranges from 1 up, each end not below its start")},
        Mistake{"w4_range_end", "W 4 1 0 5 2 400 1 4\n",
                refused("Input error for W 4 in control\nB-MWall(1)", "W 4 1 0 5 2 400 1 4", "W 4",
                        "range ends at most 300 and 11")},
        Mistake{"f7_letter_of_next_values", "F 7 BF\n",
                refused("Error for F 7 data set in control file\nUse 10 spaces after the letters on the F 7 data set",
                        "F 7 BF", "F 7", "option letters other than F and S, ending with the line")},
        Mistake{"f10_formula", "F 10 X\n",
                refused("Error for F 10 in control", "F 10 X", "F 10", "one of the letters R, E, M, Y, S, A, I")},
        Mistake{"f12_zero", "F 12 0\n", refused("Error for F 12 in control", "F 12 0", "F 12", "above 0, at most 5")},
        Mistake{"f33_one_value", "F 33 0.5\nF 20 1\n",
                refused("Two numbers are required on F 33 data set", "F 33 0.5", "F 33", "2 numbers")},
        Mistake{"f65_capacity", "F 65 0 80000 50000 10000 1000\n",
                refused("Error for F 65 in control: too low numbers", "F 65 0 80000 50000 10000 1000", "F 65",
                        "cells at least 1, surfaces at least 6, points at least 6")},
        Mistake{"f130_window", "F 130 1 10 2 10\n",
                refused("Error for F 130 in control", "F 130 1 10 2 10", "F 130",
                        "2 <= i1 <= i2 <= 300, 2 <= j1 <= j2 <= 300 (G 1)")},
        Mistake{"f159_negative", "F 159 1 0 0 -1 0\n",
                refused("Error for F 159 in control\nDefault F 159: 1 0 0 1 0", "F 159 1 0 0 -1 0", "F 159",
                        "five integers, each at least 0")},
        Mistake{"f206_no_integer", "F 206\nF 20 1\n",
                refused("Error for F 206 in control", "F 206", "F 206", "an integer")},
        Mistake{"f242_zero", "F 242 0\n",
                refused("Error for F 242 in control\nInvalid number on data set: 0", "F 242 0", "F 242", "at least 1")},
        Mistake{"f270_slope", "F 270 1 0.01 80\n",
                refused("Error for F 270 in control", "F 270 1 0.01 80", "F 270", "0.01 to 70")},
        Mistake{"f287_factors", "F 287 6 2 1\n",
                refused("Error for F 287 6 in control", "F 287 6 2 1", "F 287",
                        "two numbers: 0 <= minimum factor <= maximum factor")},
        Mistake{"f314_flag", "F 314 1 2\n", refused("Error for F 314 in control", "F 314 1 2", "F 314", "0 to 1")},
        Mistake{"q_before_components", "Q 1 0 0.5\n",
                refused("Input error for Q 1 in control", "Q 1 0 0.5", "Q 1 0",
                        "no component before an F 50 or F 67 data set gives them")},
        Mistake{"q_component_parameter", "F 50 2\nQ 2 0 3 0.5\n",
                refusedAt("Input error for Q 2 0 in control", 2, "Q 2 0 3 0.5", "Q 2 0",
                          "component numbers 0 to 1 (F 50)")},
        Mistake{"q_too_few_values", "F 50 1\nQ 42 0 0.1 0.2 0.3\nF 20 1\n",
                refusedAt("Input error for Q 42 0 in control", 2, "Q 42 0 0.1 0.2 0.3", "Q 42 0",
                          "0 integers and 4 numbers after the component")},
        Mistake{"q_light_absorbers", "F 50 8\nQ 6100 0 6 1 2 3 4 5 1 1 1 1 1 1 1 1 1 1\n",
                refusedAt("Input error for Q 6100 0 in control", 2, "Q 6100 0 6 1 2 3 4 5 1 1 1 1 1 1 1 1 1 1",
                          "Q 6100 0", "a count 0 to 5, below 8 (F 50)")},
        Mistake{"q_name_too_long", "F 50 1\nQ 0 0 ThisNameIsFarTooLongForTheSlotOfFortyChars\n",
                refusedAt("Input error for Q 0 0 in control", 2, "Q 0 0 ThisNameIsFarTooLongForTheSlotOfFortyChars",
                          "Q 0 0", "a name of 1 to 39 characters without blanks")},
        Mistake{"s_size", "S 3 0.001 0.1\n",
                refused("Input error for S in control: incorrect first integer", "S 3 0.001 0.1", "S 3", "1 to 2")},
        Mistake{"s_finer_first", "G 1 10 10 5 2\nS 1 0.001 0.1\nS 2 0.002 0.1\n",
                refusedAt("Input error for S 2 in control file: The coarsest sediment sizes have to be given first", 3,
                          "S 2 0.002 0.1", "S 2", "at most 0.001")},
        Mistake{"n_size", "N 0 50 0.1\n",
                refused("Input error for N data set in control file, size 50, fraction 0.100000", "N 0 50 0.1",
                        "N 0 50", "distributions 0 to 19, sizes 1 to 49")},
        // The fractions of all sizes on one line: refused once, naming the form.
        Mistake{"n_fractions_on_one_line", "N 0 0.4 0.6\n",
                refused("Input error for N data set in control file: the size is not an integer; the bed is given as "
                        "N 0 size fraction, one line per size",
                        "N 0 0.4 0.6", "N 0", "N 0 size fraction, one line per size, the size an integer 1 to 49")},
        Mistake{"n_fraction", "N 0 1 1.5\n",
                refused("Input error for N data set in control file, size 1, fraction 1.500000", "N 0 1 1.5", "N 0 1",
                        "0 to 1")},
        Mistake{"i_size", "I -1 0.1\n", refused("Input error for I in control", "I -1 0.1", "I -1", "0 to 1")},
        Mistake{"m_group", "M 10 1 5.0\n",
                refused("Error for M 10 data set\nFirst integer must be between 1 and 9", "M 10 1 5.0", "M 10",
                        "1 to 9")},
        Mistake{"m_variable", "F 50 2\nM 1 2 5.0\n",
                refusedAt("Error for M 1 2 data set\nSecond integer less than zero, or larger than what is given on F 50 "
                          "data set\nIt names a sediment size, up to G 1's fourth value (1 here), or a water-quality "
                          "component, up to F 50's count less one (1 here)",
                          2, "M 1 2 5.0", "M 1", "0 to 1")},
        Mistake{"h_count", "H 2 21\n",
                refused("Input error for H 2 in control\nData points must not exceed 20", "H 2 21", "H 2",
                        "at most 20")},
        Mistake{"h_point_code", "H 0 1 5.0 17 0\n",
                refused("Input error for H 0 in control", "H 0 1 5.0 17 0", "H 0", "0 to 16")},
        Mistake{"l_count", "L 21\n", refused("Input error for L in control", "L 21", "L", "1 to 20")},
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
  // These lines are accepted for different reasons. Words behind a complete data set are a
  // comment, as after F 20 3. A capital followed by a word starts nothing, as in Straight, Fixed
  // and Walls. The byte-order mark on the second line is not at the start of the file and passes
  // as text. The f of f 24 9 is no capital, so its line is skipped.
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
  EXPECT_EQ(FSets.NoRunRepetitions, 3);
  EXPECT_DOUBLE_EQ(FSets.GeoExactDistance, 0.2);
  // F 47 is given one value and then a word. The word ends the data set and the second value keeps
  // its default 1e10, unlike F 33, where two numbers are required.
  EXPECT_DOUBLE_EQ(FSets.GeoSearchRadius, 1e10);
  EXPECT_DOUBLE_EQ(FSets.F4Real1, 0.4);
  EXPECT_EQ(FSets.SedIterations, 50);
  EXPECT_EQ(FSets.SedimentFormula, 'E');
  EXPECT_DOUBLE_EQ(Roughness, 0.05);
  // Stays 0, so the 9 of the lower-case f 24 line was not taken.
  EXPECT_EQ(FSets.TurbulenceModel, 0);
  // Only the blank behind the 2 and the three letters are compared. The lower-case words after
  // them are not refused, unlike the unknown capital Q in the table above.
  EXPECT_EQ(std::string(FSets.RunChoice, 4), " UWM");
}

TEST(StrictReading, Utf8MarkIsSkippedAndTheLastValueMayEndTheFile) {
  // The three bytes of the UTF-8 mark are skipped at the start of the file, while the marks of
  // UTF-16 are refused. The literal is split because F would be read as part of the last hex
  // escape. Neither this text nor the last one below ends with a line end, so the end of the file
  // has to finish the number: 4 and 0.3 must come out whole.
  scanControlText("\xef\xbb\xbf" "F 20 4");
  EXPECT_EQ(FSets.NoRunRepetitions, 4);
  scanControlText("F 20 5\nF 4 0.3");
  EXPECT_DOUBLE_EQ(FSets.F4Real1, 0.3);
}

// A B data set is read in the second pass; its values are held to the same
// rule, and the whole file is read for them.
TEST(StrictReadingDeath, BValueThatIsNotAnIntegerIsRefused) {
  CaseDir dir("strict-b-value");
  InDir in(dir);
  // G 1 gives the grid first. 8.5 lies below its ten lines, so what refuses the value is that it
  // is no integer.
  const std::string text = "G 1 10 10 5 1\nB 3 2 8.5 2 8\n";
  // readBDataSets() takes no argument, so the same text also stands as control in the directory
  // that the test works in.
  dir.write("control", text);
  // Both passes run in the same child process, so the second finds the grid that the first has
  // read.
  EXPECT_EXIT(
      {
        scanControlText(text);
        readBDataSets();
      },
      ::testing::ExitedWithCode(-1 & 0xff), "");
  // The 3 behind B is not counted: 2 is value 1 and 8.5 is value 2, though the message names the
  // set as B alone. This differs from L, where the number behind the letter is value 1.
  EXPECT_EQ(dir.read("rezizo.mpi1"),
            "Error for B in control: value 2, \"8.5\", is not an integer\n"
            "Line 2 of control: \"B 3 2 8.5 2 8\"; allowed for B: an integer\n");
}

TEST(StrictReading, BDataSetBeyondTenThousandBytesIsRead) {
  CaseDir dir;
  InDir in(dir);
  // 12000 blanks and a line end put the B at byte 12002, past ten thousand and well within the
  // 30000 characters that the first pass reads.
  const std::string text = std::string(12000, ' ') + "\nB 3 2 5 2 5\n";
  dir.write("control", text);
  // Keeps the order of the case above: the first pass, then the B data sets.
  scanControlText(text);
  readBDataSets();
  // LastBRecord is the index of the last record, so 0 means one record. The test stops here on
  // another value, before it reads BRecords[0].
  ASSERT_EQ(BSets.LastBRecord, 0);
  EXPECT_EQ(BSets.BRecords[0].iLast, 5);
}

// The whole program: a control file saved as UTF-16 ends the run with -1
// before any task runs.
TEST(StrictReadingRun, Utf16ControlFileEndsWithMinusOne) {
  CaseDir dir;
  // A readable F 2 X ends the run with 0, as the test of the examples below expects, so -1 tells
  // the refusal apart from a plain end.
  const std::string utf8 = "F 2 X\n";
  // The mark for low byte first. The loop then writes each character as its own byte followed by a
  // zero byte, which is UTF-16 as long as the text is ASCII.
  std::string utf16 = "\xff\xfe";
  for (char c : utf8) {
    utf16.push_back(c);
    utf16.push_back('\0');
  }
  dir.write("control", utf16);
  const test::RunResult r = test::runEngine(dir);
  // runEngine gives the status as -1, where the tests with a child process compare with 255.
  EXPECT_EQ(r.exitCode, -1);
  // Looks for a part only, so the test does not depend on what else a whole run logs.
  EXPECT_NE(dir.read("rezizo.mpi1").find("must be plain text"), std::string::npos);
}

// The control files of the examples and of the test fixtures are read whole
// and accepted: the run reads them, sets up its arrays and stops at the letter
// X, which a last F 2 puts in place of the example's tasks.
TEST(StrictReadingRun, ExampleAndFixtureControlFilesAreAccepted) {
  // Each folder is searched one level deep, and an entry without a control file in it is left out.
  std::vector<std::filesystem::path> controls;
  for (const char* folder : {"examples", "tests/fixtures", "tests/export/fixtures"})
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(QUELM_SOURCE_DIR) / folder))
      if (std::filesystem::exists(entry.path() / "control")) controls.push_back(entry.path() / "control");
  // Without this, folders that hold no control files would leave the loop with nothing to do and
  // the test would pass. 6 is a lower limit, so a new example needs no change here.
  ASSERT_GE(controls.size(), 6u);
  for (const auto& control : controls) {
    // Names the source file in a failure message, since the copy in the case directory is always
    // called control.
    SCOPED_TRACE(control.string());
    // The search gives paths that begin with the source directory; readSourceFile is handed the
    // part below it.
    const std::string text = test::readSourceFile(std::filesystem::relative(control, QUELM_SOURCE_DIR).string());
    // An empty text would leave only the added F 2 X, which the engine accepts, and the file would
    // seem checked.
    ASSERT_FALSE(text.empty());
    CaseDir dir;
    // The line end in front keeps the F apart from a last line that has none. The data set has to
    // come last, because a later one replaces an earlier one. It counts towards the 30000
    // characters that the scan reads.
    dir.write("control", text + "\nF 2 X\n");
    // The test puts only the control file into the directory, so the run has to end at X before a
    // task asks for other input.
    const test::RunResult r = test::runEngine(dir);
    EXPECT_EQ(r.exitCode, 0) << dir.read("rezizo.mpi1");
    // Matches Error and error alike, while a warning in the log is let through.
    EXPECT_EQ(dir.read("rezizo.mpi1").find("rror"), std::string::npos) << dir.read("rezizo.mpi1");
  }
}

}  // namespace
}  // namespace quelm
