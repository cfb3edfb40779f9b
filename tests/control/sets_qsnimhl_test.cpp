/*
 * Runs data sets of the letters Q, S, N, I, M, H and L through the first pass of the control
 * reader and compares the stored tables or the refusal text. Nearly all tests go through scan(),
 * which sets the defaults, then the counts that the range checks use, and hands the text over
 * through the global ControlStream. Results land in global tables that the next scan resets, so
 * they are checked before it. Refusals exit, so they run in a child process and leave a log in the
 * case's directory. The last test runs the whole engine instead.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "control/control.h"
#include "control/reader.h"
#include "control/refusal_cases.h"
#include "model/params.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::CaseDir;
using test::InDir;

// Counts that the checks of these data sets read, as earlier data sets
// (F 50, F 67, F 79, G 1) would have set them.
struct Counts {
  // Cases fill these members by position: {3, 1, 2} means three components, one size and two bed
  // arrays. Another member order would still compile and change the cases. With 0 components, Q 1
  // 0 is already refused.
  int components = 0;
  int sizes = 1;
  int bedArrays = 0;
};

// Sets all defaults, then the counts, and runs the first pass over `text`.
void scan(const std::string& text, Counts c = {}) {
  // Has to come before the counts, which it would otherwise overwrite.
  setControlDefaults();
  FSets.NoComponents = c.components;
  GSets.NoSizes = c.sizes;
  FSets.NoBedWQArrays = c.bedArrays;
  FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  // Goes back to the start; C also asks for such a step between writing to a stream and reading
  // from it.
  std::rewind(f);
  control::ControlStream = f;
  scanControlFirstPass();
  std::fclose(f);
  // The closed stream must not stay reachable through the global pointer. A refused text never
  // gets here, since the process has ended.
  control::ControlStream = nullptr;
}

std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// ---- Refusals: each ends the process with exit code 1 and its own text.

struct CountsRefusal {
  // Becomes part of the test name and of the directory name, so it has to be unique and made of
  // letters, digits and underscores.
  const char* name;
  Counts counts;
  std::string text;
  // The refusal's own text. The log also names the line and the allowed values, which
  // strict_reading_test compares in full.
  std::string log;
};

void PrintTo(const CountsRefusal& c, std::ostream* os) { *os << c.name; }

// Logged for a distribution above 0, after which reading goes on. It ends with an empty line, so
// the next message can be joined straight to it. It has to be defined above Refusals, because both
// are built at program start in the order of their definitions.
const std::string NWarning =
    "Input error for N data set in control file: in QUELM 2 there is only\n"
    "one grain size distribution for the N data sets, and it has number 0.\n"
    "If you want a spatially varying grain size distribution, use the fracres file\n\n";
// The refusal of an M variable past the counts names the data sets that set
// them: G 1's fourth value (sizes) and F 50 (components).
std::string mVariableText(int sizes, int components) {
  // The component limit is held at 0 from below, so 25 sizes and no components give 25 and 0 in
  // the text, not 25 and -1.
  return "Second integer less than zero, or larger than what is given on F 50 data set\n"
         "It names a sediment size, up to G 1's fourth value (" +
         std::to_string(sizes) + " here), or a water-quality component, up to F 50's count less one (" +
         std::to_string(std::max(components - 1, 0)) + " here)\n";
}

// Many rows stand one step past a limit, with counts that make this limit decide. With 3
// components, Q 1 3 fails; Q 1002 allows 3, so its row uses 4. With 1 size, S 2 is still allowed
// and S 3 is not; with 50 sizes, S 51 fails because the table ends at 50. M 1 20 fails with 25
// sizes because a record ends at variable 19. A short data set does not borrow from the next: Q 42
// needs four numbers, and the F behind the third ends it.
const CountsRefusal Refusals[] = {
    // Q: code and component
    {"q_before_component_count", {}, "Q 1 0 1.0\n", "Input error for Q 1 in control\n"},
    {"q_code_above_10000", {3}, "Q 10001 0 1.0\n", "Input error for Q 10001 in control\n"},
    {"q_negative_code", {3}, "Q -1 0 1.0\n", "Input error for Q -1 in control\n"},
    {"q_component_at_count", {3}, "Q 1 3 1.0\n", "Input error for Q 1 in control\n"},
    // Q: values of a process code
    {"q_int_par_at_count", {3}, "Q 2 0 3 0.5\n", "Input error for Q 2 0 in control\n"},
    {"q_negative_int_par", {3}, "Q 230 1 0 -1 0.1 0.2 0.3\n", "Input error for Q 230 1 in control\n"},
    {"q_1002_above_count", {3}, "Q 1002 0 4 0.5\n", "Input error for Q 1002 0 in control\n"},
    {"q_too_few_values", {3}, "Q 42 1 0.1 0.2 0.3\nF 20 2\n", "Input error for Q 42 1 in control\n"},
    {"q_values_end_with_file", {3}, "Q 6100 0 1 0 0 0 0 0 0.5", "Input error for Q 6100 0 in control\n"},
    {"q_6100_more_than_five_absorbers", {8}, "Q 6100 0 6 1 2 3 4 5 " + repeated("0.1 ", 10),
     "Input error for Q 6100 0 in control\n"},
    {"q_2149_bed_array_at_count", {3, 1, 2}, "Q 2149 0 1 0 1 2 " + repeated("1.0 ", 9),
     "Input error for Q 2149 0 in control\n"},
    {"q_2149_without_bed_arrays", {3, 1, 0}, "Q 2149 0 1 0 0 0 " + repeated("1.0 ", 9),
     "Input error for Q 2149 0 in control\n"},
    // Q 0: component name
    {"q_name_missing", {3}, "Q 0 2", "Input error for Q 0 2 in control\n"},
    {"q_name_of_40_characters", {3}, "Q 0 2 " + std::string(40, 'x') + "\n", "Input error for Q 0 2 in control\n"},
    // S
    {"s_size_zero", {}, "S 0 0.002 0.1\n", "Input error for S in control: incorrect first integer\n"},
    {"s_two_past_sizes", {}, "S 3 0.002 0.1\n", "Input error for S in control: incorrect first integer\n"},
    {"s_past_table_end", {0, 50}, "S 51 0.0 0.0\n", "Input error for S in control: incorrect first integer\n"},
    {"s_negative_fall_velocity", {}, "S 1 0.002 -0.1\n",
     "Input error for S in control in second or third float for i=1\n"},
    {"s_one_value", {}, "S 1 0.002\n", "Input error for S in control in second or third float for i=1\n"},
    {"s_diameter_above_4_m", {}, "S 1 5 0.1\n", "Input error for S in control in second or third float for i=1\n"},
    {"s_diameter_0", {}, "S 1 0 0.1\n", "Input error for S in control in second or third float for i=1\n"},
    {"s_not_a_number", {}, "S 1 nan 0.1\n", "Error for S 1 in control: value 1, \"nan\", is not a finite number\n"},
    {"s_finer_size_first", {}, "S 2 0.002 0.1\n",
     "Input error for S 2 in control file: The coarsest sediment sizes have to be given first\n"},
    {"s_coarser_after_finer", {0, 2}, "S 1 0.001 0.1\nS 2 0.002 0.2\n",
     "Input error for S 2 in control file: The coarsest sediment sizes have to be given first\n"},
    // N
    {"n_size_50", {0, 50}, "N 0 50 0.1\n", "Input error for N data set in control file, size 50, fraction 0.100000\n"},
    {"n_size_0", {}, "N 0 0 0.1\n", "Input error for N data set in control file, size 0, fraction 0.100000\n"},
    {"n_fraction_above_one", {}, "N 0 1 1.5\n",
     "Input error for N data set in control file, size 1, fraction 1.500000\n"},
    {"n_negative_fraction", {}, "N 0 1 -0.1\n",
     "Input error for N data set in control file, size 1, fraction -0.100000\n"},
    {"n_distribution_past_table", {}, "N 20 1 0.5\n",
     NWarning + "Input error for N data set in control file, size 1, fraction 0.500000\n"},
    {"n_negative_distribution", {}, "N -1 1 0.5\n",
     "Input error for N data set in control file, size 1, fraction 0.500000\n"},
    // I
    {"i_negative_size", {}, "I -1 0.1\n", "Input error for I in control"},
    {"i_past_sizes", {0, 2}, "I 3 0.1\n", "Input error for I in control"},
    // M
    {"m_group_0", {2}, "M 0 1 5.0\n", "Error for M 0 data set\nFirst integer must be between 1 and 9\n"},
    {"m_group_10", {2}, "M 10 1 5.0\n", "Error for M 10 data set\nFirst integer must be between 1 and 9\n"},
    {"m_variable_past_both_counts", {2, 1}, "M 1 2 5.0\n", "Error for M 1 2 data set\n" + mVariableText(1, 2)},
    {"m_negative_variable", {2}, "M 1 -1 5.0\n", "Error for M 1 -1 data set\n" + mVariableText(1, 2)},
    {"m_variable_past_record", {0, 25}, "M 1 20 5.0\n", "Error for M 1 20 data set\n" + mVariableText(25, 0)},
    {"m_variable_missing", {2}, "M 1 x\n", "Error for M 1 in control: value 1, \"x\", is not a number\n"},
    {"m_value_missing", {2}, "M 1 1 x\n", "Error for M 1 1 data set\n"},
    // H and L
    {"h_count_21", {}, "H 2 21\n", "Input error for H 2 in control\nData points must not exceed 20\n"},
    {"h_point_code_17", {}, "H 0 1 5.0 17 0\n", "Input error for H 0 in control\n"},
    {"h_negative_point_code", {}, "H 0 2 5.0 0 0 6.0 3 -1\n", "Input error for H 0 in control\n"},
    {"l_count_0", {}, "L 0\n", "Input error for L in control\n"},
    {"l_count_21", {}, "L 21\n", "Input error for L in control\n"},
    {"l_count_missing", {}, "L x\n", "Error for L in control: value 1, \"x\", is not a number\n"},
};

class RefusedDataSet : public ::testing::TestWithParam<CountsRefusal> {};

TEST_P(RefusedDataSet, LogsItsTextAndExitsWithOne) {
  const CountsRefusal& c = GetParam();
  CaseDir dir(std::string("qsnimhl-") + c.name);
  InDir in(dir);
  // The child process works in the directory set above, so its log is there for the parent to
  // read. The status of -1 reaches the parent as 255.
  EXPECT_EXIT(scan(c.text, c.counts), ::testing::ExitedWithCode(-1 & 0xff), "");
  test::expectRefusalLog(dir, c.log);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedDataSet, ::testing::ValuesIn(Refusals),
                         [](const ::testing::TestParamInfo<CountsRefusal>& info) {
                           return std::string(info.param.name);
                         });

// ---- Q: the process table read by the water quality and the time series.

TEST(QDataSets, RecordsFollowTheFileOrderWithTheirParameters) {
  scan(
      "Q 0 2 Oxygen\n"
      "Q 1001 0 5.0\n"
      "Q 1002 0 3 0.5\n"
      "Q 2149 1 2 0 1 4 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9\n"
      "Q 6100 2 2 0 1 0 0 0 1 2 3 4 5 6 7 8 9 10\n"
      "Q 42\n 1 0.1 0.2\n0.3 0.4\n"
      "Q 1001 0 5.0\n",
      {3, 1, 5});
  // Six, not seven: Q 0 names a component and takes no place in the table. The test stops here on
  // a wrong count, since the checks below read records by index.
  ASSERT_EQ(QSets.NoWQProcesses, 6);
  EXPECT_STREQ(QSets.ComponentName[2], "Oxygen");

  const WQProcessRecord& surfaceFlux = QSets.WQProcess[0];
  EXPECT_EQ(surfaceFlux.code, 1001);
  EXPECT_EQ(surfaceFlux.component, 0);
  EXPECT_DOUBLE_EQ(surfaceFlux.realPar[0], 5.0);
  EXPECT_DOUBLE_EQ(surfaceFlux.realPar[1], 0.0);

  // Q 1002 allows the component number one past the count.
  EXPECT_EQ(QSets.WQProcess[1].code, 1002);
  EXPECT_EQ(QSets.WQProcess[1].intPar[0], 3);
  EXPECT_DOUBLE_EQ(QSets.WQProcess[1].realPar[0], 0.5);

  // The code decides how the numbers are split: Q 2149 takes component 1, the four integers 2 0 1
  // 4 and then nine real numbers, so intPar[4] and realPar[9] stay 0.
  const WQProcessRecord& bed = QSets.WQProcess[2];
  EXPECT_EQ(bed.code, 2149);
  EXPECT_EQ(bed.component, 1);
  EXPECT_EQ(bed.intPar[0], 2);
  // Bed array numbers are counted by the bed arrays, not the components.
  EXPECT_EQ(bed.intPar[3], 4);
  EXPECT_EQ(bed.intPar[4], 0);
  EXPECT_DOUBLE_EQ(bed.realPar[8], 0.9);
  EXPECT_DOUBLE_EQ(bed.realPar[9], 0.0);

  const WQProcessRecord& light = QSets.WQProcess[3];
  EXPECT_EQ(light.code, 6100);
  EXPECT_EQ(light.component, 2);
  // The first integer is the number of absorbers, here 2, and 0 and 1 name them; the remaining
  // places are given as 0. With six integers and ten real numbers this record fills both arrays.
  const int absorbers[WQIntPars] = {2, 0, 1, 0, 0, 0};
  for (int k = 0; k < WQIntPars; ++k) EXPECT_EQ(light.intPar[k], absorbers[k]);
  for (int k = 0; k < WQRealPars; ++k) EXPECT_DOUBLE_EQ(light.realPar[k], k + 1.0);

  // Values may stand on several lines.
  EXPECT_EQ(QSets.WQProcess[4].code, 42);
  EXPECT_DOUBLE_EQ(QSets.WQProcess[4].realPar[3], 0.4);

  // The same data set twice gives two records.
  EXPECT_EQ(QSets.WQProcess[5].code, 1001);
  EXPECT_DOUBLE_EQ(QSets.WQProcess[5].realPar[0], 5.0);
}


TEST(QDataSets, TemperatureComponentAloneAcceptsComponentZero) {
  // Apart from R1, this accepted set is the base for the refusals below, which change one of R4,
  // R5 and R6 at a time.
  scan("Q 1060 0 2.2e-7 0.6 5 0.99999999999732 2.68e-12 4e-7\n", {1});
  ASSERT_EQ(QSets.NoWQProcesses, 1);
  EXPECT_DOUBLE_EQ(QSets.WQProcess[0].realPar[5], 4e-7);
}

// The surface heat exchange's coefficients in the units of the reference
// give water bodies' rates; in other units (an emissivity of 0.97 or 1 for
// R5, a conduction coefficient of 0.4 for R6, the air's radiation unscaled
// through R4 = 0.03) they are refused at reading with the reason, which
// names the coefficients and the limit.
TEST(QDataSetsDeath, HeatExchangeRatesNoWaterBodyHasAreRefused) {
  struct Case {
    const char* name;
    const char* values;  // R1..R6
    const char* reason;
  } cases[] = {
      {"emissivity-alone", "0 0.6 5 0.99999999999732 1 4e-7", "The surface heat exchange of R5 and R6 changes"},
      {"conduction-unscaled", "0 0.6 5 0.99999999999732 2.68e-12 0.4", "The surface heat exchange of R5 and R6"},
      {"air-radiation-unscaled", "0 0.6 5 0.03 2.68e-12 4e-7", "The radiation of the air of R2 to R4 warms"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CaseDir dir(std::string("q-heat-exchange-") + k.name);
    InDir in(dir);
    EXPECT_EXIT(scan(std::string("Q 1060 0 ") + k.values + "\n", {1}), ::testing::ExitedWithCode(-1 & 0xff), "");
    const std::string log = dir.read("rezizo.mpi1");
    // Joining both texts at the line end also checks that the reason directly follows the refusal
    // line.
    EXPECT_NE(log.find(std::string("Input error for Q 1060 0 in control\n") + k.reason), std::string::npos) << log;
    EXPECT_NE(log.find("the limit is"), std::string::npos) << log;
  }
}

// A source bounded below by the component's own concentration (codes 4,
// 1004, 2004 with I2 = m) grows it without end: refused with the reason.
// With I2 another component the record is taken.
TEST(QDataSetsDeath, SourceBoundedByItsOwnConcentrationIsRefused) {
  // The first integer runs over 2, 1 and 0 while the second stays 2, the component of the data
  // set, so the second alone decides. The accepted line below has 2 as its first integer and 1 as
  // its second.
  for (const char* line : {"Q 1004 2 2 2 0.5 0.5\n", "Q 4 2 1 2 0.5 0.5\n", "Q 2004 2 0 2 0.5 0.5\n"}) {
    SCOPED_TRACE(line);
    CaseDir dir("q-feeds-on-itself");
    InDir in(dir);
    EXPECT_EXIT(scan(line, {3}), ::testing::ExitedWithCode(-1 & 0xff), "");
    EXPECT_NE(dir.read("rezizo.mpi1").find("here component 2 itself: the component would grow"), std::string::npos)
        << dir.read("rezizo.mpi1");
  }
  scan("Q 1004 2 2 1 0.5 0.5\n", {3});
  EXPECT_EQ(QSets.NoWQProcesses, 1);
}

TEST(QDataSets, NameOfThirtyNineCharactersFits) {
  std::string name(39, 'n');
  scan("Q 0 1 " + name + "\n", {2});
  EXPECT_EQ(std::string(QSets.ComponentName[1]), name);
  EXPECT_EQ(QSets.NoWQProcesses, 0);
}

TEST(QDataSets, TableHoldsTwoHundredRecords) {
  scan(repeated("Q 1001 0 5.0\n", 200), {1});
  EXPECT_EQ(QSets.NoWQProcesses, MaxWQProcesses);
  EXPECT_DOUBLE_EQ(QSets.WQProcess[MaxWQProcesses - 1].realPar[0], 5.0);
}

TEST(QDataSetsDeath, RecordPastTheTableIsRefused) {
  CaseDir dir("qsnimhl-q-table-full");
  InDir in(dir);
  // The 201st record would be valid by itself, so it is the full table that refuses it, and the
  // text names this record, not the ones before.
  EXPECT_EXIT(scan(repeated("Q 1001 0 5.0\n", 200) + "Q 2 0 0 0.1\n", {1}), ::testing::ExitedWithCode(-1 & 0xff), "");
  test::expectRefusalLog(dir, "Input error for Q 2 0 in control\n");
}

// ---- S, N, I, M: sediment sizes, bed fractions and inflow concentrations.

TEST(SedimentDataSets, SizesAreStoredCoarsestFirstUpToOnePastTheCount) {
  // Sizes 1 and 2 share the diameter 0.002: the order asks only that no size is coarser than the
  // one before. Size 4 is one past the count of 3 and is still stored.
  scan("S 1 0.002 0.2\nS 2 0.002 0.1\nS 3 0.0005 0.05\nS 4 0.0001 0.01\n", {0, 3});
  const double diameter[] = {0, 0.002, 0.002, 0.0005, 0.0001};
  const double fall[] = {0, 0.2, 0.1, 0.05, 0.01};
  for (int s = 1; s <= 4; ++s) {
    EXPECT_DOUBLE_EQ(SSets.SedDiameter[s], diameter[s]) << s;
    EXPECT_DOUBLE_EQ(SSets.SedFallVelocity[s], fall[s]) << s;
  }
  // Size 50 is the last slot: the sizes before it come first, coarsest first.
  std::string sizes;
  // 0.1 / s falls with s even after to_string rounds it to six decimals: 0.002041 for size 49,
  // 0.002000 for size 50.
  for (int s = 1; s <= 50; ++s) sizes += "S " + std::to_string(s) + " " + std::to_string(0.1 / s) + " 0.0\n";
  scan(sizes, {0, 50});
  EXPECT_NEAR(SSets.SedDiameter[50], 0.002, 1e-9);
}

TEST(SedimentDataSets, BedDistributionIsRowZero) {
  scan("N 0 1 0.3\nN 0 2 0.7\n", {0, 2});
  EXPECT_DOUBLE_EQ(NSets.GrainDistrib[0][1], 0.3);
  EXPECT_DOUBLE_EQ(NSets.GrainDistrib[0][2], 0.7);
  EXPECT_EQ(NSets.NoNDataSets, 2);

  // Size 1 keeps its default fraction when no N data set gives it.
  scan("N 0 2 0.5\nN 0 3 0.5\n", {0, 3});
  // The sum is 1.0 + 0.5 + 0.5: the default of size 1 stays, and the fractions are not scaled to a
  // sum of 1.
  EXPECT_DOUBLE_EQ(NSets.GrainDistrib[0][1] + NSets.GrainDistrib[0][2] + NSets.GrainDistrib[0][3], 2.0);
}

TEST(SedimentDataSets, OtherDistributionsWarnAndLeaveRowZero) {
  CaseDir dir;
  InDir in(dir);
  // 19 and 49 are the last distribution and the last size that are taken. The size is not held to
  // the count, which is 1 here.
  scan("N 1 1 0.5\nN 19 49 0.25\n");
  test::expectRefusalLog(dir, NWarning + NWarning);
  EXPECT_DOUBLE_EQ(NSets.GrainDistrib[0][1], 1.0);
  EXPECT_DOUBLE_EQ(NSets.GrainDistrib[1][1], 0.5);
  EXPECT_DOUBLE_EQ(NSets.GrainDistrib[19][49], 0.25);
  EXPECT_EQ(NSets.NoNDataSets, 2);
}

TEST(SedimentDataSets, IDataSetWarnsAndReadingGoesOn) {
  CaseDir dir;
  InDir in(dir);
  scan("I 0 0.1\nI 2 0.4 F 20 4\n", {0, 2});
  const std::string warning =
      "Warning, the values on the I data set in the control file are not used in QUELM 2\n"
      "Use the timei file or the M data set instead\n\n";
  test::expectRefusalLog(dir, warning + warning);
  EXPECT_DOUBLE_EQ(ISets.SedInflowConcI[0], 0.1);
  EXPECT_DOUBLE_EQ(ISets.SedInflowConcI[2], 0.4);
  EXPECT_EQ(FSets.NoRunRepetitions, 4);
}

TEST(InflowDataSets, RunningNumbersFollowTheFileOrder) {
  // Columns are numbered from 0 through all groups in file order, so M 1 0, given last, gets
  // column 2. The value itself is stored by group and variable, whatever the order.
  scan("M 1 1 5.0\nM 3 0 2.5\nM 1 0 7.0\n", {2, 1});
  EXPECT_EQ(MSets.NoGroupInflowConc, 3);
  EXPECT_EQ(MSets.GroupInflowConc[1].column[1], 0);
  EXPECT_EQ(MSets.GroupInflowConc[3].column[0], 1);
  EXPECT_EQ(MSets.GroupInflowConc[1].column[0], 2);
  EXPECT_DOUBLE_EQ(MSets.GroupInflowConc[1].value[1], 5.0);
  EXPECT_DOUBLE_EQ(MSets.GroupInflowConc[3].value[0], 2.5);
  EXPECT_DOUBLE_EQ(MSets.GroupInflowConc[1].value[0], 7.0);
  // A group and variable without an M data set has no column.
  EXPECT_EQ(MSets.GroupInflowConc[3].column[1], -1);
  // -1 marks the missing column; the value 0.0 alone could also have been given by a data set.
  EXPECT_EQ(MSets.GroupInflowConc[9].column[19], -1);
  EXPECT_DOUBLE_EQ(MSets.GroupInflowConc[9].value[19], 0.0);
}

TEST(InflowDataSets, VariableMayBeAComponentOrASize) {
  // Up to the larger of NoComponents - 1 and NoSizes, within the record.
  scan("M 9 4 1.0\n", {5, 1});
  EXPECT_EQ(MSets.GroupInflowConc[9].column[4], 0);
  scan("M 2 3 1.0\n", {0, 3});
  EXPECT_EQ(MSets.GroupInflowConc[2].column[3], 0);
  scan("M 1 19 1.0\n", {0, 25});
  EXPECT_DOUBLE_EQ(MSets.GroupInflowConc[1].value[19], 1.0);
}

// ---- H and L: kept, read by nothing.

TEST(PointListDataSets, DefaultListAndReplacement) {
  scan("");
  const HPointList& list = HSets.HPointLists[14];
  ASSERT_EQ(list.noPoints, 7);
  EXPECT_DOUBLE_EQ(list.value[0], -1.0);
  EXPECT_DOUBLE_EQ(list.value[6], 100.0);
  EXPECT_EQ(list.int1[4], 8);
  EXPECT_EQ(list.int2[6], 2);
  EXPECT_EQ(HSets.HPointLists[0].noPoints, 0);

  // The scan sets the defaults first, so the points behind the third are again those of the
  // default list. 16 is the highest code a point may have.
  scan("H 14 3 0.5 1 2 0.6 3 4 0.7 16 16\n");
  EXPECT_EQ(list.noPoints, 3);
  EXPECT_DOUBLE_EQ(list.value[2], 0.7);
  EXPECT_EQ(list.int1[2], 16);
  // Points past the new count keep what they held.
  EXPECT_DOUBLE_EQ(list.value[3], 0.01);
  EXPECT_EQ(list.int1[6], 7);
}

TEST(PointListDataSets, ListOfTwentyPointsFits) {
  std::string points;
  // i % 17 keeps the code within 0 to 16, so only the number of points is put to the test; point
  // 16 carries the highest code.
  for (int i = 0; i < 20; ++i) points += std::to_string(i) + ".5 " + std::to_string(i % 17) + " 0\n";
  scan("H 2 20\n" + points);
  EXPECT_EQ(HSets.HPointLists[2].noPoints, 20);
  EXPECT_DOUBLE_EQ(HSets.HPointLists[2].value[19], 19.5);
  EXPECT_EQ(HSets.HPointLists[2].int1[16], 16);
}


TEST(ValueListDataSet, StoresItsValues) {
  scan("L 3\n1.0 2.0\n3.0\n");
  EXPECT_EQ(LSets.NoLValues, 3);
  EXPECT_DOUBLE_EQ(LSets.LValues[0], 1.0);
  EXPECT_DOUBLE_EQ(LSets.LValues[2], 3.0);
  EXPECT_DOUBLE_EQ(LSets.LValues[3], 0.0);
}

// ---- Whole runs: a refused data set ends the run, a warning does not.

TEST(SedimentDataSetRuns, WarningLetsTheRunGoOnRefusalEndsIt) {
  struct RunCase {
    const char* control;
    const char* logged;
    bool tasksRun;
  };
  // In the last case the task letters stand before the refused line and still no task runs, since
  // the whole file is read first.
  const RunCase cases[] = {
      {"I 0 0.1\nF 2 H\n", "Warning, the values on the I data set in the control file are not used in QUELM 2\n", true},
      {"H 2 21\nF 2 H\n", "Input error for H 2 in control\nData points must not exceed 20\n", false},
      {"F 2 H\nS 2 0.002 0.1\n",
       "Input error for S 2 in control file: The coarsest sediment sizes have to be given first\n", false},
  };
  for (const RunCase& c : cases) {
    CaseDir dir;
    dir.write("control", c.control);
    auto run = test::runEngine(dir);
    // runEngine gives the status of a refusal as -1, not as 255. The run whose tasks start ends
    // with 1 here, so 0 is not the sign of acceptance in this test.
    EXPECT_EQ(run.exitCode, c.tasksRun ? 1 : -1) << c.control;
    std::string log = dir.read("rezizo.mpi1");
    EXPECT_NE(log.find(c.logged), std::string::npos) << c.control;
    EXPECT_EQ(dir.exists("unstruc"), c.tasksRun) << c.control;
  }
}

}  // namespace
}  // namespace quelm::test
