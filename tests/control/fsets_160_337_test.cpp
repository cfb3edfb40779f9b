/*
 * Checks what data sets numbered from F 160 to F 337 do when control text is scanned: the values
 * they leave in the global settings, the texts that are refused with a log line and an exit
 * status, and those that only log a warning. Tables of cases feed parameterised tests, which scan
 * a text in a directory of its own and then compare the log rezizo.mpi1 or the globals. The
 * globals outlive a test, so each scan has to start from the defaults, and tests that change the
 * process count, rank or thread count put them back. Two tests run the whole engine on a control
 * file instead.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "control/refusal_cases.h"
#include "model/params.h"
#include "model/state.h"
#include "support/control_stream.h"
#include "support/run_case.h"

namespace quelm {
namespace {

using test::CaseDir;
using test::InDir;
using test::scanControlText;

// Scans `text` in a fresh directory and returns what the process log got.
std::string scanAndReadLog(const std::string& text) {
  // The log is read while the directory objects still exist. The settings are globals and stay
  // after the return, which is how callers can check them.
  CaseDir dir;
  InDir in(dir);
  scanControlText(text);
  return dir.read("rezizo.mpi1");
}

TEST(FSets160to337, DefaultsReplaceEarlierValues) {
  // Moves many of the settings checked below away from their defaults. Without this first scan,
  // the test would also pass if a scan never reset anything.
  scanAndReadLog(
      "F 172 3 1.5 1.5\nF 200 2 1 1 1 1\nF 201 2 2 2\nF 218 5 6\nF 237 4 2.0\nF 263 4 1\n"
      "F 269 0 0\nF 297 4\nF 317 5 5\nF 329 0 0 1\nF 330 1 1\nF 218 1\n");
  // This text names no data set, so whatever the settings hold afterwards was put there by the
  // scan itself.
  scanControlText("no values given\n");
  EXPECT_EQ(FSets.DepthRatioExponent, 7.0 / 3.0);
  // The same double written out in full, which pins the value even if the expression 7.0 / 3.0
  // were changed in both places.
  EXPECT_EQ(FSets.DepthRatioExponent, 2.3333333333333335);
  EXPECT_EQ(FSets.ResidualNormMode, 0);
  EXPECT_EQ(FSets.ResidualNormMom, 0.001);
  EXPECT_EQ(FSets.NoVegVariables, 1);
  EXPECT_EQ(FSets.NoVegLevels, 4);
  EXPECT_EQ(FSets.NoVegTimeSteps, 1);
  EXPECT_EQ(FSets.BugtrapIter, -10);
  EXPECT_EQ(FSets.cellno, 0);
  // Minus one marks a group without input. It cannot be confused with a given value, because F 237
  // refuses a discharge of -1 and F 263 refuses a type of -1, as the refusal cases show.
  for (int g = 1; g <= 9; ++g) {
    EXPECT_EQ(FSets.GroupDischargeInput[g], -1.0);
    EXPECT_EQ(FSets.GroupBoundaryTypeInput[g], -1);
  }
  EXPECT_EQ(GSets.OmpSwitches[10], 1);
  EXPECT_EQ(GSets.OmpSwitches[11], 1);
  EXPECT_EQ(FSets.UnstrucFormat, 3);
  EXPECT_EQ(FSets.PresRefJ[5], 0);
  // Positions 0 and 1 are on by default. The F 329 case that stops at its first value relies on
  // this.
  EXPECT_EQ(FSets.WriteFileFlag[0], 1);
  EXPECT_EQ(FSets.WriteFileFlag[1], 1);
  EXPECT_EQ(FSets.WriteFileFlag[2], 0);
  EXPECT_EQ(FSets.SlideResistance[0], 0.0);
  EXPECT_EQ(MpiBlock, 0);
  EXPECT_EQ(FSets.SurfaceDirectionalWeights, 1);
  EXPECT_EQ(FSets.EdgeBedOption, 1);
  EXPECT_EQ(FSets.SurfacePointMethod, 1);
  EXPECT_EQ(FSets.ElasticForm, 9);
  EXPECT_EQ(FSets.UnstrucGroupLevels, 1);
  EXPECT_EQ(FSets.BedCornerIterMax, 100);
  EXPECT_EQ(FSets.SurfaceLineSweeps, 50);
  EXPECT_EQ(FSets.SurfacePointSweeps, 350);
  EXPECT_EQ(FSets.NestedLevel, -2e4);
  EXPECT_EQ(FSets.DivergenceLimit, 1e10);
  EXPECT_EQ(FSets.FoamInletLevel, 1e20);
  EXPECT_EQ(FSets.FoamCaseGiven, 0);
}

// Accepted data sets: the values they leave, and nothing in the log.
struct AcceptCase {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores and must
  // be unique in its table.
  const char* name;
  const char* text;
  // Runs after the scan and takes no arguments, since everything it looks at is global.
  std::function<void()> check;
};

// GoogleTest finds this function through the namespace of its argument and uses it in messages;
// without it a failing case would be shown as raw bytes.
void PrintTo(const AcceptCase& c, std::ostream* os) { *os << c.name; }

class AcceptedHigh : public ::testing::TestWithParam<AcceptCase> {};

// Some cases give a data set twice on purpose; the log's note of the repeat
// is the only line such a case may leave.
std::string withoutRepeatNotes(const std::string& log) {
  // Lines are matched by the phrase that the repeat note contains. getline drops the line end, so
  // it is added again to each line kept, and any other warning still reaches the comparison.
  std::istringstream lines(log);
  std::string line, kept;
  while (std::getline(lines, line))
    if (line.find(" is given on line ") == std::string::npos) kept += line + "\n";
  return kept;
}

TEST_P(AcceptedHigh, StoresValues) {
  // The scan happens inside this expectation and has to come before check(). A failed expectation
  // does not end the test, so the values are checked even when the log is wrong.
  EXPECT_EQ(withoutRepeatNotes(scanAndReadLog(GetParam().text)), "");
  GetParam().check();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptedHigh,
    ::testing::Values(
        AcceptCase{"values_on_following_lines", "F\n172\n1\n\n3.5  \n 0.5\n",
                   [] {
                     // Line ends count as blanks between values: the letter, the number and the
                     // three values are all found, across an empty line and trailing blanks.
                     EXPECT_EQ(FSets.DepthRatioShear, 1);
                     EXPECT_EQ(FSets.DepthRatioCap, 3.5);
                     EXPECT_EQ(FSets.DepthRatioExponent, 0.5);
                   }},
        AcceptCase{"residual_norm_mode_2_reads_two_more", "F 200 2 0.1 0.2\n0.3 0.4\n",
                   [] {
                     // Mode 2 wants four norms. The first pair goes to k and epsilon, the second
                     // to momentum and continuity, and here the second pair is taken from the next
                     // line.
                     EXPECT_EQ(FSets.ResidualNormMode, 2);
                     EXPECT_EQ(FSets.ResidualNormK, 0.1);
                     EXPECT_EQ(FSets.ResidualNormEps, 0.2);
                     EXPECT_EQ(FSets.ResidualNormMom, 0.3);
                     EXPECT_EQ(FSets.ResidualNormCont, 0.4);
                   }},
        AcceptCase{"residual_norm_mode_3_reads_nothing_more", "F 200 3 0.1 0.1 F 218 7\n",
                   [] {
                     // In mode 3 reading stops after two norms, so F 218 on the same line is met
                     // as a data set of its own and the momentum norm keeps its default 0.001.
                     EXPECT_EQ(FSets.ResidualNormMode, 3);
                     EXPECT_EQ(FSets.ResidualNormMom, 0.001);
                     EXPECT_EQ(FSets.BugtrapIter, 7);
                   }},
        AcceptCase{"vegetation_bounds", "F 201 5 1 1\n",
                   [] {
                     // Five variables and one level are the last accepted values; six variables
                     // and zero levels are among the refusals.
                     EXPECT_EQ(FSets.NoVegVariables, 5);
                     EXPECT_EQ(FSets.NoVegLevels, 1);
                     EXPECT_EQ(FSets.NoVegTimeSteps, 1);
                   }},
        AcceptCase{"inflow_roughness_zero", "F 202 2 0\n",
                   [] {
                     // Zero is accepted, -0.01 is refused. In the next two cases F 16 and F 202
                     // both set this roughness, and the one that comes later in the text wins.
                     EXPECT_EQ(FSets.InflowProfileOption, 2);
                     EXPECT_EQ(FSets.InflowRoughness, 0.0);
                   }},
        AcceptCase{"inflow_roughness_from_later_f202", "F 16 0.1\nF 202 1 0.05\n",
                   [] { EXPECT_EQ(FSets.InflowRoughness, 0.05); }},
        AcceptCase{"inflow_roughness_from_later_f16", "F 202 1 0.05\nF 16 0.1\n",
                   [] { EXPECT_EQ(FSets.InflowRoughness, 0.1); }},
        AcceptCase{"bugtrap_without_cell_leaves_next_data_set", "F 218 3 5\nF 218 20\nF 219 7\n",
                   [] {
                     // The cell number may be left out. The second F 218 must then not swallow the
                     // F of the next line, or MaxFlush would miss its 7, and the cell 5 of the
                     // first F 218 must not linger.
                     EXPECT_EQ(FSets.BugtrapIter, 20);
                     EXPECT_EQ(FSets.cellno, 0);
                     EXPECT_EQ(FSets.MaxFlush, 7);
                   }},
        AcceptCase{"group_discharge_smallest", "F 237 9 1e-20\nF 237 1 2.5\n",
                   [] {
                     // Any discharge above zero will do, however small, while exactly 0 is
                     // refused. Group 5 was not given and keeps its marker.
                     EXPECT_EQ(FSets.GroupDischargeInput[9], 1e-20);
                     EXPECT_EQ(FSets.GroupDischargeInput[1], 2.5);
                     EXPECT_EQ(FSets.GroupDischargeInput[5], -1.0);
                   }},
        AcceptCase{"nested_level_lowest", "F 238 0 -2e4\n", [] { EXPECT_EQ(FSets.NestedLevel, -2e4); }},
        AcceptCase{"bed_corner_iterations_one", "F 242 1\n", [] { EXPECT_EQ(FSets.BedCornerIterMax, 1); }},
        AcceptCase{"relaxation_bounds", "F 244 0 1\n",
                   [] {
                     // Both ends of the range from 0 to 1 belong to it; 1.01 is refused.
                     EXPECT_EQ(FSets.FlaggedCellRelax, 0.0);
                     EXPECT_EQ(FSets.TriangleFluxRelaxation, 1.0);
                   }},
        AcceptCase{"variant_from_f245_without_warning", "F 235 1 F 245 7 3 9\n",
                   [] {
                     // F 245 replaces the variant that F 235 set. The empty log matters here,
                     // since F 235 7 by itself gives a warning about F 206.
                     EXPECT_EQ(FSets.TriangleVariant, 7);
                     EXPECT_EQ(FSets.FreeCornerToNearerLine, 3);
                   }},
        AcceptCase{"elastic_upper_bounds", "F 247 5e8 0.5\n",
                   [] {
                     // Together with the next case this fixes closed ranges: modulus 1e7 to 5e8
                     // and Poisson ratio 0 to 0.5. Just outside, 9.9e6 and 0.51 are refused.
                     EXPECT_EQ(FSets.ElasticModulus, 5e8);
                     EXPECT_EQ(FSets.PoissonRatio, 0.5);
                   }},
        AcceptCase{"elastic_lower_bounds", "F 247 1e7 0\n",
                   [] {
                     EXPECT_EQ(FSets.ElasticModulus, 1e7);
                     EXPECT_EQ(FSets.PoissonRatio, 0.0);
                   }},
        AcceptCase{"bed_concentration_zero", "F 256 0\n", [] { EXPECT_EQ(FSets.MaxBedConc, 0.0); }},
        AcceptCase{"group_boundary_type", "F 263 9 1\n",
                   [] {
                     EXPECT_EQ(FSets.GroupBoundaryTypeInput[9], 1);
                     EXPECT_EQ(FSets.GroupBoundaryTypeInput[1], -1);
                   }},
        AcceptCase{"dxx_bounds", "F 265 0.001\n", [] { EXPECT_EQ(FSets.DxxFraction, 0.001); }},
        AcceptCase{"dxx_upper_bound", "F 265 0.999\n", [] { EXPECT_EQ(FSets.DxxFraction, 0.999); }},
        AcceptCase{"serial_switches", "F 269 0 2\n",
                   [] {
                     EXPECT_EQ(GSets.OmpSwitches[10], 0);
                     EXPECT_EQ(GSets.OmpSwitches[11], 2);
                   }},
        AcceptCase{"sand_slide_slope_bounds", "F 270 3 0.01 70\n",
                   [] {
                     // Mind the order: the second value on the line goes to SandSlideSlope2 and
                     // the third to SandSlideSlope. Both limits are accepted; 70.5 and 0.009 are
                     // refused.
                     EXPECT_EQ(FSets.SandSlideOption, 3);
                     EXPECT_EQ(FSets.SandSlideSlope2, 0.01);
                     EXPECT_EQ(FSets.SandSlideSlope, 70.0);
                   }},
        AcceptCase{"outflow_mode_5_reads_one_value", "F 287 5 F 218 3\n",
                   [] {
                     // Only mode 6 takes factors. Mode 5 leaves the rest of the line alone, so F
                     // 218 is read as the next data set.
                     EXPECT_EQ(FSets.OutflowMode, 5);
                     EXPECT_EQ(FSets.OutflowMinFactor, 0.5);
                     EXPECT_EQ(FSets.BugtrapIter, 3);
                   }},
        AcceptCase{"outflow_mode_6_equal_factors", "F 287 6 0 0\n",
                   [] {
                     // The maximum may equal the minimum, even at zero, but may not lie below it:
                     // F 287 6 2 1 is refused.
                     EXPECT_EQ(FSets.OutflowMode, 6);
                     EXPECT_EQ(FSets.OutflowMinFactor, 0.0);
                     EXPECT_EQ(FSets.OutflowMaxFactor, 0.0);
                   }},
        AcceptCase{"pseudo_time_smallest_step", "F 292 0 1e-6\n", [] { EXPECT_EQ(FSets.PseudoTimeStep, 1e-6); }},
        AcceptCase{"unstruc_format_2", "F 297 2\n", [] { EXPECT_EQ(FSets.UnstrucFormat, 2); }},
        AcceptCase{"unstruc_format_4", "F 297 4\n", [] { EXPECT_EQ(FSets.UnstrucFormat, 4); }},
        AcceptCase{"openfoam_levels_highest", "F 298 1 2e20 -5\n",
                   [] {
                     // The highest level accepted is above the 1e20 that stands for a level left
                     // out, and 3e20 is refused.
                     EXPECT_EQ(FSets.FoamBoundaryMode, 1);
                     EXPECT_EQ(FSets.FoamInletLevel, 2e20);
                     EXPECT_EQ(FSets.FoamOutletLevel, -5.0);
                     EXPECT_EQ(FSets.FoamCaseGiven, 1);
                   }},
        AcceptCase{"openfoam_levels_left_out", "F 298 1\n",
                   [] {
                     // The flag records that F 298 was given at all, not that it had levels; both
                     // levels keep their default.
                     EXPECT_EQ(FSets.FoamBoundaryMode, 1);
                     EXPECT_EQ(FSets.FoamInletLevel, 1e20);
                     EXPECT_EQ(FSets.FoamOutletLevel, 1e20);
                     EXPECT_EQ(FSets.FoamCaseGiven, 1);
                   }},
        AcceptCase{"line_groups", "F 314 1 0\n",
                   [] {
                     EXPECT_EQ(FSets.AutoFirstLineGroup, 1);
                     EXPECT_EQ(FSets.AutoLastLineGroup, 0);
                   }},
        AcceptCase{"process_tables_bounds", "F 317 98 1\nF 318 1 7\n",
                   [] {
                     // The first number is a process, from 1 to 98, and indexes the table
                     // directly. Processes 0 and 99 are refused.
                     EXPECT_EQ(FSets.PresRefJ[98], 1);
                     EXPECT_EQ(FSets.jPresMPI[1], 7);
                   }},
        AcceptCase{"slide_resistance_bounds", "F 330 1e8 -1e8\n",
                   [] {
                     // Only the second value may be negative; F 330 -1 0 is refused, and so is a
                     // second value of 1.1e8.
                     EXPECT_EQ(FSets.SlideResistance[0], 1e8);
                     EXPECT_EQ(FSets.SlideResistance[1], -1e8);
                   }}),
    [](const ::testing::TestParamInfo<AcceptCase>& info) { return std::string(info.param.name); });

// Refused data sets: the exact log and the exit status.
struct RefuseCase {
  const char* name;
  const char* text;
  const char* log;
  // Written as the program passes it to exit. The test masks it to eight bits, so -1 is compared
  // as 255.
  int code;
  // Number of processes the scan is told about. Most cases leave it out; the F 337 cases need it
  // because block numbers are checked against it.
  int processes = 1;
};

void PrintTo(const RefuseCase& c, std::ostream* os) { *os << c.name; }

class RefusedHigh : public ::testing::TestWithParam<RefuseCase> {};

TEST_P(RefusedHigh, LogsAndExits) {
  const RefuseCase& c = GetParam();
  CaseDir dir(std::string("fsets-refused-") + c.name);
  InDir in(dir);
  // Set before the death test so that the child process sees it. The child's own changes are lost
  // when it exits, so the parent has to put the 1 back itself, or later tests would scan as if in
  // a parallel run.
  NoProcesses = c.processes;
  EXPECT_EXIT(scanControlText(c.text), ::testing::ExitedWithCode(c.code & 0xff), "");
  NoProcesses = 1;
  test::expectRefusalLog(dir, c.log);
}

// Many cases sit just outside a range whose edge is accepted above. A value that is missing
// because the next data set begins is refused too: F 200 2 0.1 0.1 wants two more norms and meets
// F 20. For F 337, F 308 has to come earlier in the text; its value 0 does not matter. Block 5 of
// 4 processes fails on the process count, while block 100 of 150 passes that check and fails on
// the limit of 99, which is why that case needs 150 processes.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedHigh,
    ::testing::Values(
        RefuseCase{"f160_negative", "F 160 -1\n", "Error for F 160 in control\n", -1},
        RefuseCase{"f162_no_number", "F 162 x\n", "Error for F 162 in control: value 1, \"x\", is not a number\n", -1},
        RefuseCase{"f169_one_value", "F 169 2\n", "Error for F 169 in control\n", -1},
        // Only 0 to 5 name a coupling; others would leave the pressure uncorrected.
        RefuseCase{"f171_above_five", "F 171 6\n", "Error for F 171 in control\n", -1},
        RefuseCase{"f171_negative", "F 171 -1\n", "Error for F 171 in control\n", -1},
        RefuseCase{"f172_negative", "F 172 -1 2 2\n", "Error for F 172 in control\n", -1},
        RefuseCase{"f200_mode_0", "F 200 0 0.1 0.1\n", "Error for F 200 in control", -1},
        RefuseCase{"f200_mode_2_meets_next_data_set", "F 200 2 0.1 0.1\nF 20 3\n", "Error for F 200 in control", -1},
        RefuseCase{"f200_negative_k", "F 200 1 -0.1 0.1\n", "Error for F 200 in control", -1},
        // The residuals are divided by the normalisations.
        RefuseCase{"f200_zero_epsilon", "F 200 1 0.0001 0\n", "Error for F 200 in control", -1},
        RefuseCase{"f200_mode_2_negative", "F 200 2 0.1 0.1 0.1 -1\n", "Error for F 200 in control", -1},
        RefuseCase{"f201_six_variables", "F 201 6 1 1\n", "Error for F 201 in control", -1},
        RefuseCase{"f201_no_levels", "F 201 1 0 1\n", "Error for F 201 in control", -1},
        RefuseCase{"f202_negative_roughness", "F 202 1 -0.01\n", "Error for F 202 in control", -1},
        RefuseCase{"f206_no_number", "F 206 x\n", "Error for F 206 in control: value 1, \"x\", is not a number", -1},
        RefuseCase{"f213_negative_unused", "F 213 -1 0.5\n", "Error for F 213 in control\n", -1},
        RefuseCase{"f214_four_values", "F 214 1 2 3 4\n", "Error for F 214 in control\n", -1},
        RefuseCase{"f218_no_number", "F 218 x\n", "Error for F 218 in control: value 1, \"x\", is not a number", -1},
        RefuseCase{"f219_no_number", "F 219 .\n", "Error for F 219 in control: value 1, \".\", is not a number", -1},
        RefuseCase{"f221_no_number", "F 221 .\n", "Error for F 221 in control: value 1, \".\", is not a number", -1},
        RefuseCase{"f232_two_values", "F 232 1 2 x\n", "Error for F 232 in control", -1},
        RefuseCase{"f234_no_number", "F 234 x\n", "Error for F 234 in control: value 1, \"x\", is not a number\n", -1},
        RefuseCase{"f237_zero_discharge", "F 237 3 0\n", "Error for F 237, group 3: discharge is too low\n", -1},
        RefuseCase{"f237_negative_discharge", "F 237 3 -1\n", "Error for F 237 in control\n", -1},
        RefuseCase{"f237_group_10", "F 237 10 5\n", "Error for F 237 in control\n", -1},
        RefuseCase{"f237_group_0", "F 237 0 5\n", "Error for F 237 in control\n", -1},
        RefuseCase{"f238_one_value", "F 238 1\nF 20 2\n",
                   "Error for F 238 in control\nYou have to give in two numbers: an integer and a float\n\n", -1},
        RefuseCase{"f238_level_too_low", "F 238 1 -20000.5\n", "Error for F 238 in control\n", -1},
        RefuseCase{"f239_negative", "F 239 1 -1\n", "Error for F 239 in control\n", -1},
        RefuseCase{"f242_zero", "F 242 0\n", "Error for F 242 in control\nInvalid number on data set: 0\n", -1},
        RefuseCase{"f242_no_number", "F 242 K 1\n", "Error for F 242 in control\nHave not read any integer\n", -1},
        RefuseCase{"f244_above_one", "F 244 0.5 1.01\n", "Error for F 244 in control\n", -1},
        RefuseCase{"f246_three_values", "F 246 1 2 3\n",
                   "Error for F 246 in control, not correct number of parameters\n", -1},
        RefuseCase{"f247_modulus_low", "F 247 9.9e6 0.3\n", "Error for F 247 in control\n", -1},
        RefuseCase{"f247_poisson_high", "F 247 1e8 0.51\n", "Error for F 247 in control\n", -1},
        RefuseCase{"f250_negative", "F 250 -1\n", "Error for F 250 in control\n", -1},
        RefuseCase{"f256_meets_letter", "F 256 F 20 2\n",
                   "Error for F 256 in control\nHave not read any floating point number\n", -1},
        RefuseCase{"f256_negative", "F 256 -0.1\n", "Error for F 256 in control\n", -1},
        RefuseCase{"f260_negative", "F 260 -1\n", "Error for F 260 in control\n", -1},
        RefuseCase{"f261_negative_relax", "F 261 1 -0.5\n", "Error for F 261 in control\n", -1},
        RefuseCase{"f261_plain_terms_relax_one", "F 261 11 1\n",
                   "Error for F 261 in control: option 11 needs a relaxation factor below 1, not 1\n", -1},
        RefuseCase{"f263_group_10", "F 263 10 0\n", "Error for F 263 in control\n", -1},
        RefuseCase{"f263_negative_type", "F 263 2 -1\n", "Error for F 263 in control\n", -1},
        RefuseCase{"f265_too_small", "F 265 0.0009\n", "Error for F 265 in control\n", -1},
        RefuseCase{"f266_negative", "F 266 1 0.5 -1\n", "Error for F 266 in control\n", -1},
        RefuseCase{"f267_negative_unused", "F 267 -2\n", "Error for F 267 in control\n", -1},
        RefuseCase{"f269_one_value", "F 269 0\nF 20 2\n",
                   "Error for F 269 in control\nThe data set needs two integers. Default F 269 1 1\n", -1},
        RefuseCase{"f269_no_value", "F 269 x\n", "Error for F 269 in control: value 1, \"x\", is not a number\n", -1},
        RefuseCase{"f269_negative", "F 269 1 -1\n", "Error for F 269 in control\n", -1},
        RefuseCase{"f270_slope_above_70", "F 270 1 70.5 1\n", "Error for F 270 in control", -1},
        RefuseCase{"f270_slope_below_001", "F 270 1 1 0.009\n", "Error for F 270 in control", -1},
        RefuseCase{"f275_negative", "F 275 1.44 -1\n", "Error for F 275 in control\n", -1},
        RefuseCase{"f275_no_epsilon_sink", "F 275 1.44 0\n", "Error for F 275 in control\n", -1},
        RefuseCase{"f279_negative", "F 279 -1\n", "Error for F 279 in control\n", -1},
        RefuseCase{"f281_negative_double", "F 281 1 -1\n", "Error for F 281 in control\n", -1},
        RefuseCase{"f285_one_value", "F 285 1\n", "Error for F 285 in control\n", -1},
        RefuseCase{"f287_negative", "F 287 -1\n", "Error for F 287 in control\n", -1},
        RefuseCase{"f287_6_max_below_min", "F 287 6 2 1\n", "Error for F 287 6 in control\n", -1},
        RefuseCase{"f287_6_not_a_number", "F 287 6 nan 2\n", "Error for F 287 in control: value 2, \"nan\", is not a finite number\n", -1},
        RefuseCase{"f287_6_one_factor", "F 287 6 2\n", "Error for F 287 6 in control\n", -1},
        RefuseCase{"f289_three_values", "F 289 1 2 3\nW 1\n",
                   "Error for F 289 in control\nThere should be four integers on the data set. Now there is 3\n", -1},
        RefuseCase{"f289_negative", "F 289 1 2 3 -4\n", "Error for F 289 in control\n", -1},
        RefuseCase{"f290_negative_second", "F 290 1 -1\n", "Error for F 290 in control\n", -1},
        RefuseCase{"f291_negative", "F 291 0 -1 0\n", "Error for F 291 in control\n", -1},
        RefuseCase{"f292_step_too_small", "F 292 1 1e-7\n", "Error for F 292 in control\n", -1},
        RefuseCase{"f297_1", "F 297 1\n", "Error for F 297 in control\n", -1},
        RefuseCase{"f297_5", "F 297 5\n", "Error for F 297 in control\n", -1},
        RefuseCase{"f298_level_too_high", "F 298 1 3e20 0\n", "Error for F 298 in control\n", -1},
        RefuseCase{"f301_negative", "F 301 -1\n", "Error for F 301 in control\n", -1},
        RefuseCase{"f301_zero_stops_every_flow", "F 301 0\n", "Error for F 301 in control\n", -1},
        RefuseCase{"f308_negative", "F 308 -1\n", "Error for F 308 in control\n", -1},
        RefuseCase{"f314_two", "F 314 2 0\n", "Error for F 314 in control\n", -1},
        RefuseCase{"f317_process_99", "F 317 99 1\n", "Error for F 317 in control\n", -1},
        RefuseCase{"f317_column_0", "F 317 5 0\n", "Error for F 317 in control\n", -1},
        RefuseCase{"f318_process_0", "F 318 0 1\n", "Error for F 318 in control\n", -1},
        RefuseCase{"f326_negative_factor", "F 326 1 -1\n", "Error for F 326 in control\n", -1},
        RefuseCase{"f330_negative_first", "F 330 -1 0\n", "Error for F 330 in control\n", -1},
        RefuseCase{"f330_second_too_large", "F 330 0 1.1e8\n", "Error for F 330 in control\n", -1},
        RefuseCase{"f337_without_block_mode", "F 337 3 2 5.0\n",
                   "Error in control file. The F 337 data set can only be used\n"
                   "when preceded by an F 308 (MPI) data set\n\n",
                   -1, 4},
        RefuseCase{"f337_block_mode_after_it", "F 337 1 2 5.0\nF 308 0\n",
                   "Error in control file. The F 337 data set can only be used\n"
                   "when preceded by an F 308 (MPI) data set\n\n",
                   -1, 4},
        RefuseCase{"f337_two_numbers", "F 308 0\nF 337 1 2\n",
                   "Error for F 337 in control: have not read three numbers\n", -1, 4},
        RefuseCase{"f337_group_0", "F 308 0\nF 337 1 0 5\n",
                   "Error for F 337 in control: 2nd integer not between 1 and 9\n", -1, 4},
        RefuseCase{"f337_group_10", "F 308 0\nF 337 1 10 5\n",
                   "Error for F 337 in control: 2nd integer not between 1 and 9\n", -1, 4},
        RefuseCase{"f337_block_5_of_4", "F 308 0\nF 337 5 2 5\n",
                   "Error for F 337 in control: First integer larger than number of blocks\n", -1, 4},
        RefuseCase{"f337_block_0", "F 308 0\nF 337 0 2 5\n",
                   "Error for F 337 in control: First integer not between 1 and 99\n", -1, 4},
        RefuseCase{"f337_block_beyond_table", "F 308 0\nF 337 100 2 5\n",
                   "Error for F 337 in control: First integer not between 1 and 99\n", -1, 150},
        RefuseCase{"f337_negative_discharge", "F 308 0\nF 337 2 3 -1\n",
                   "Error for F 337, group 3, block 2: discharge is too low\n", -1, 4},
        RefuseCase{"f337_discharge_not_a_number", "F 308 0\nF 337 2 3 nan\n",
                   "Error for F 337 in control: value 3, \"nan\", is not a finite number\n", -1, 4}),
    [](const ::testing::TestParamInfo<RefuseCase>& info) { return std::string(info.param.name); });

// Warnings and count lines that let the run go on.
struct LogCase {
  const char* name;
  const char* text;
  // The complete log, compared character by character, including the blank line that ends some of
  // the warnings.
  const char* log;
};

void PrintTo(const LogCase& c, std::ostream* os) { *os << c.name; }

class LogsAndGoesOn : public ::testing::TestWithParam<LogCase> {};

// The scan runs in the test process itself, so one that exited instead of going on would take the
// whole test program with it.
TEST_P(LogsAndGoesOn, WritesLines) { EXPECT_EQ(scanAndReadLog(GetParam().text), GetParam().log); }

// Several cases come in pairs that show when a warning stays away. F 235 warns for variant 7 but
// not for 1, 5, 10 or 21, where only the repeat notes appear. F 260 1 warns unless an earlier F 37
// gave 2 or 3, and F 260 0 does not warn. In the F 329 case the value 150 ends the reading, so the
// count is 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogsAndGoesOn,
    ::testing::Values(
        LogCase{"f235_other_variant", "F 235 7\n",
                "Warning: The F 235 7 data set will only work when\n"
                "not used in combination with the F 206 data set\n\n"},
        LogCase{"f235_listed_variants", "F 235 1\nF 235 5\nF 235 10\nF 235 21\n",
                "Warning: data set F 235 is given on line 1 and again on line 2 of control: the values of line 2 "
                "replace those of line 1\n"
                "Warning: data set F 235 is given on line 2 and again on line 3 of control: the values of line 3 "
                "replace those of line 2\n"
                "Warning: data set F 235 is given on line 3 and again on line 4 of control: the values of line 4 "
                "replace those of line 3\n"},
        LogCase{"f260_without_f37", "F 260 1\n",
                "Error in control file. The F 260 data set will only work\n"
                "when the F 37 data set is set to 2 or 3\n\n"},
        LogCase{"f260_zero", "F 260 0\n", ""},
        LogCase{"f260_after_f37_2", "F 37 2\nF 260 1\n", ""},
        LogCase{"f261_without_threads", "F 261 16 0.5\n", ""},
        LogCase{"f291", "F 291 0 0 0\n",
                "Warning: The F 291 data set parameters will mostly only work\nwith F 206 0\n\n"},
        LogCase{"f329_stops_at_value_above_99", "F 329 1 1 150 1\n",
                "Have read 2 integers from the F 329 data set\n"}),
    [](const ::testing::TestParamInfo<LogCase>& info) { return std::string(info.param.name); });

// F 329: the positions stored and the count logged.
struct SwitchCase {
  const char* name;
  // A std::string and not a pointer, because countedValues() builds one of the texts at run time.
  std::string text;
  int count;
  std::vector<int> leading;  // positions 0.. after the scan
};

void PrintTo(const SwitchCase& c, std::ostream* os) { *os << c.name; }

class OutputSwitches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(OutputSwitches, StoresLeadingPositions) {
  const SwitchCase& c = GetParam();
  std::string log = scanAndReadLog(c.text);
  EXPECT_EQ(log, "Have read " + std::to_string(c.count) + " integers from the F 329 data set\n");
  for (size_t p = 0; p < c.leading.size(); ++p) EXPECT_EQ(FSets.WriteFileFlag[p], c.leading[p]) << "position " << p;
  // Everything after the listed positions must be zero. Since positions 0 and 1 default to 1, a
  // case that leaves them untouched has to list them.
  for (int p = static_cast<int>(c.leading.size()); p < WriteFileFlagSize; ++p) EXPECT_EQ(FSets.WriteFileFlag[p], 0);
}

// Builds a data set whose values equal their place in the list, so a shifted or skipped value
// shows at once: 3 gives "F 329 1 2 3".
std::string countedValues(int n) {
  std::string s = "F 329";
  for (int i = 1; i <= n; ++i) s += " " + std::to_string(i);
  return s + "\n";
}

// Shows what can end the list: a letter, a value above 99, a negative value, or the limit of
// twenty. The value that ends it is neither stored nor counted, and nothing after it is stored: 0
// 1 150 1 leaves 0 and 1 with a count of 2. With -1 in front the count is 0 and both defaults
// stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputSwitches,
    ::testing::Values(SwitchCase{"ends_at_letter", "F 329 1 0 1 1\nW 1 40 1 1\n", 4, {1, 0, 1, 1}},
                      SwitchCase{"value_above_99_consumed", "F 329 0 1 150 1\n", 2, {0, 1}},
                      SwitchCase{"negative_first_keeps_defaults", "F 329 -1 1 1\n", 0, {1, 1}},
                      SwitchCase{"twenty_at_most", countedValues(25), 20,
                                 {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

TEST(FSets160to337, SwitchValuesLeftBehindAreScanned) {
  // The five values after the twentieth stay in the input; an F 20 data set
  // among them is read.
  scanAndReadLog(countedValues(20) + " 1 F 20 4\n");
  // The text holds twenty switch values, then 1 F 20 4 on a new line. The lone 1 is past the limit
  // and is passed over, after which F 20 takes the 4.
  EXPECT_EQ(FSets.NoRunRepetitions, 4);
}

TEST(FSets160to337, ResidualLogHoldsItsHeaderOnly) {
  const std::string header = "Iteration, Residuals: Ux, Uy, Uz, Continuity, k, epsilon\n";
  CaseDir dir;
  InDir in(dir);
  scanControlText("F 293 0\n");
  EXPECT_EQ(FSets.ResidualFileFlag, 0);
  EXPECT_FALSE(dir.exists("vexlin")) << "reading the control file writes no file";
  // Creating the file is a separate step after the scan, and the header is written even with the
  // flag at 0.
  startResidualFile();
  EXPECT_EQ(dir.read("vexlin"), header);

  // An old data line is planted so that the check below proves the file is started afresh and not
  // appended to.
  dir.write("vexlin", header + "1 1 1 1 1 1 1\n");
  scanControlText("F 293 1\nF 293 1\n");
  EXPECT_EQ(FSets.ResidualFileFlag, 1);
  startResidualFile();
  EXPECT_EQ(dir.read("vexlin"), header);
  test::expectRefusalLog(dir, "Warning: data set F 293 is given on line 1 and again on line 2 of control: the values "
                              "of line 2 replace those of line 1\n");
}

TEST(FSets160to337Death, ResidualLogRefusals) {
  {
    CaseDir dir("fsets-vexlin-negative");
    InDir in(dir);
    // The negative value is refused during the scan, before startResidualFile() could be reached,
    // so no file may exist.
    EXPECT_EXIT(scanControlText("F 293 -1\n"), ::testing::ExitedWithCode(-1 & 0xff), "");
    test::expectRefusalLog(dir, "Error for F 293 in control\n");
    EXPECT_FALSE(dir.exists("vexlin"));
  }
  {
    CaseDir dir("fsets-vexlin-blocked");
    InDir in(dir);
    std::filesystem::create_directory(dir.path() / "vexlin");
    // Both calls belong in the one statement, because it runs in a child process and the flag set
    // by the scan would not reach the parent. The scan accepts the text; the exit with -3, seen as
    // 253, comes from opening a name that a directory occupies.
    EXPECT_EXIT(
        {
          scanControlText("F 293 1\n");
          startResidualFile();
        },
        ::testing::ExitedWithCode(-3 & 0xff), "");
    test::expectRefusalLog(dir, "Error, cannot open file 'vexlin' (Is a directory)\n");
  }
}

TEST(FSets160to337, BlockModeTakesRankNotValue) {
  scanControlText("no values given\n");
  EXPECT_EQ(MpiBlock, 0);
  // Rank 2 gives block 3, so blocks count from one while ranks count from zero. The 7 in the text
  // has no effect. The rank is put back at the end for the tests that follow.
  MpiRank = 2;
  scanAndReadLog("F 308 7\n");
  EXPECT_EQ(MpiBlock, 3);
  MpiRank = 0;
}

TEST(FSets160to337, BlockDischargesInBlockMode) {
  // Blocks 3 and 4 are only accepted when there are at least four processes.
  NoProcesses = 4;
  scanAndReadLog("F 308 1\nF 337 3 2 5.0\nF 337 4 9 0\n");
  NoProcesses = 1;
  // The first index is the block and the second the group, in the order of the data set.
  EXPECT_EQ(FSets.BlockGroupDischarge[3][2], 5.0);
  EXPECT_EQ(FSets.BlockGroupDischargeGiven[3][2], 1);
  EXPECT_EQ(FSets.BlockGroupDischarge[4][9], 0.0);
  // A discharge of zero is allowed here, unlike in F 237, so a separate flag has to tell a given 0
  // from no input.
  EXPECT_EQ(FSets.BlockGroupDischargeGiven[4][9], 1);
  // Neighbours in the same block and in the same group must stay unset, which would catch swapped
  // or shifted indices.
  EXPECT_EQ(FSets.BlockGroupDischargeGiven[3][1], 0);
  EXPECT_EQ(FSets.BlockGroupDischargeGiven[2][2], 0);
}

// Restores the runtime's thread count after a test that changes it.
class ThreadCount : public ::testing::Test {
 protected:
  // F 206 changes the limit for the whole process, so it has to be saved before a test scans
  // anything.
  void SetUp() override { max_ = omp_get_max_threads(); }
  void TearDown() override { omp_set_num_threads(max_); }
  int max_ = 1;
};

TEST_F(ThreadCount, LimitedToRuntimeMaximum) {
  // The request has to be above what the machine offers, so this test assumes fewer than 1000
  // threads.
  std::string log = scanAndReadLog("F 206 1000\n");
  EXPECT_EQ(log, "Max. number of threads: " + std::to_string(max_) + ", value F 206: 1000\n");
  EXPECT_EQ(FSets.NoThreads, max_);
  EXPECT_EQ(omp_get_max_threads(), max_);
  // With dynamic adjustment off, the runtime does not lower the number of threads by its own
  // choice.
  EXPECT_EQ(omp_get_dynamic(), 0);
}

TEST_F(ThreadCount, SecondDataSetCannotRaiseIt) {
  std::string log = scanAndReadLog("F 206 1\nF 206 4\n");
  // The first data set lowers the runtime's maximum to 1, and the second is measured against that:
  // its line reports a maximum of 1, and the requested 4 is cut to 1.
  EXPECT_EQ(log, "Max. number of threads: " + std::to_string(max_) +
                     ", value F 206: 1\nWarning: data set F 206 is given on line 1 and again on line 2 of control: "
                     "the values of line 2 replace those of line 1\nMax. number of threads: 1, value F 206: 4\n");
  EXPECT_EQ(FSets.NoThreads, 1);
  EXPECT_EQ(omp_get_max_threads(), 1);
}

TEST_F(ThreadCount, ZeroAndNegativeRunOneThread) {
  for (const char* text : {"F 206 0\n", "F 206 -3\n"}) {
    // The first text leaves the runtime at one thread. Without this reset, the second would find 1
    // there already and prove nothing.
    omp_set_num_threads(max_);
    scanAndReadLog(text);
    // The stored setting is 0 for both texts, although the runtime is set to one thread.
    EXPECT_EQ(FSets.NoThreads, 0) << text;
    EXPECT_EQ(omp_get_max_threads(), 1) << text;
  }
}

TEST_F(ThreadCount, NestedCouplingWarnsAfterThreads) {
  // On a machine with one thread, F 206 2 would be cut to 1, and the test needs two threads in
  // use.
  if (max_ < 2) omp_set_num_threads(2);
  std::string log = scanAndReadLog("F 206 2\nF 261 16 0.5\n");
  // Searched for and not compared whole, because the line about the thread count is in the log as
  // well.
  EXPECT_NE(log.find("Warning: The combination of F 206 and F 261 data sets in the control file will\n"
                     "give incorrect residuals\n"),
            std::string::npos);
  // Here the option is 18 and F 206 comes after F 261; no warning is expected.
  log = scanAndReadLog("F 261 18 0.5\nF 206 2\n");
  EXPECT_EQ(log.find("Warning"), std::string::npos);
}

TEST(FSets160to337Run, ThreadCountFromTheRuntime) {
  CaseDir dir;
  dir.write("control", "F 206 4\n");
  // An OpenMP program takes its thread limit from this variable when it starts, so it is set
  // before the engine runs. It stays in this process's environment afterwards.
  setenv("OMP_NUM_THREADS", "2", 1);
  auto run = test::runEngine(dir);
  // In these engine tests 1 is the status of a run whose control file was accepted.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(dir.read("rezizo.mpi1").find("Max. number of threads: 2, value F 206: 4\n"), std::string::npos);
}

TEST(FSets160to337Run, BlockDischargesNeedBlockModeOnEveryProcess) {
  CaseDir dir;
  dir.write("control", "F 337 2 1 5.0\n");
  auto run = test::runEngine(dir, 2);
  EXPECT_NE(run.exitCode, 1);
  // Each process refuses on its own; the launcher ends the other process as
  // soon as the first one exits, so only one log is sure to hold the refusal.
  int refused = 0;
  for (const char* log : {"rezizo.mpi1", "rezizo.mpi2"})
    refused += dir.read(log).find("The F 337 data set can only be used\n") != std::string::npos;
  EXPECT_GE(refused, 1);

  CaseDir ok;
  // With F 308 in front, block 2 is valid for two processes, and neither log may mention F 337.
  ok.write("control", "F 308 1\nF 337 2 1 5.0\n");
  run = test::runEngine(ok, 2);
  EXPECT_EQ(run.exitCode, 1);
  for (const char* log : {"rezizo.mpi1", "rezizo.mpi2"}) EXPECT_EQ(ok.read(log).find("F 337"), std::string::npos);

  // Block 2 does not exist in a run of one process.
  run = test::runEngine(ok, 1);
  // The run helper returns the status with its sign, so -1 is compared without the mask used in
  // the death tests.
  EXPECT_EQ(run.exitCode, -1);
  EXPECT_NE(ok.read("rezizo.mpi1").find("Error for F 337 in control: First integer larger than number of blocks\n"),
            std::string::npos);
}

}  // namespace
}  // namespace quelm
