/*
 * Scans short control texts holding G data sets and checks what they leave in the global GSets
 * tables, or how the run ends when a data set is refused. Accepted cases pass a text to
 * scanControlText, or to scanAfter when a global such as MpiBlock must be set beforehand, and then
 * read the globals directly. Defaults are back in place for each new scan, so two scans in one
 * test do not build on each other. Tests that look at the log enter a CaseDir through InDir, since
 * rezizo.mpi1 is read from there. Refusals form a table that one parametrised test works through.
 */
#include <gtest/gtest.h>

#include <string>

#include "control/refusal_cases.h"
#include "model/params.h"
#include "model/state.h"
#include "support/control_stream.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::CaseDir;
using test::InDir;
using test::Refusal;
using test::repeat;
using test::scanAfter;
using test::scanControlText;

TEST(GDataSets, DefaultsBeforeAnyDataSet) {
  scanControlText("no values given\n");
  EXPECT_EQ(GSets.NoGridI, 300);
  EXPECT_EQ(GSets.NoGridJ, 300);
  EXPECT_EQ(GSets.NoGridK, 11);
  EXPECT_EQ(GSets.NoSizes, 1);
  // Level 1 stands at 0.0 and each further level 0.1 higher: index 2 gives (2 - 1) * 0.1 = 0.1 and
  // index 11 gives 1.0. Index 0 needs its own case, because the formula would give -0.1 there.
  for (int k = 0; k <= 11; ++k) EXPECT_DOUBLE_EQ(GSets.VerticalDistribution[k], k == 0 ? 0.0 : (k - 1) * 0.1);
  EXPECT_EQ(GSets.VerticalDistribution[12], 0.0);
  // The entries next to both ends of the range 1 to 98 are checked as well, so a default fill that
  // starts or stops one step off would show.
  EXPECT_EQ(GSets.BlockSurfaceFlag[0], 0);
  EXPECT_EQ(GSets.BlockSurfaceFlag[1], 1);
  EXPECT_EQ(GSets.BlockSurfaceFlag[98], 1);
  EXPECT_EQ(GSets.BlockSurfaceFlag[99], 0);
  EXPECT_EQ(GSets.divisionMPIGiven[1], -1);
  EXPECT_EQ(GSets.OmpSwitches[9], 0);
  EXPECT_EQ(GSets.OmpSwitches[10], 1);
  EXPECT_EQ(GSets.OmpSwitches[11], 1);
  EXPECT_DOUBLE_EQ(GSets.SurfaceRefRelax, 0.1);
  EXPECT_DOUBLE_EQ(GSets.SurfaceRefResidual, 0.01);
}

// The number of levels G 3 reads is NoGridK as read so far.
TEST(GDataSets, LevelTableFollowsGridSizeReadSoFar) {
  // G 3 comes first and so takes eleven levels, 0 to 10, into indexes 1 to 11, following the
  // default NoGridK. G 1 then lowers NoGridK to 5 without clearing the table, which is why index
  // 11 still holds 10.0.
  scanControlText("G 3 0 1 2 3 4 5 6 7 8 9 10\nG 1 10 12 5 2\n");
  EXPECT_EQ(GSets.NoGridK, 5);
  EXPECT_DOUBLE_EQ(GSets.VerticalDistribution[11], 10.0);

  // With G 1 read first, G 3 takes exactly five values, 0 2 2 5 9, and leaves the F 20 on the same
  // line to be read as the next data set.
  scanControlText("G 1 10 12 5 2\nG 3 0 2 2 5 9 F 20 4\n");
  EXPECT_EQ(GSets.NoGridI, 10);
  EXPECT_EQ(GSets.NoGridJ, 12);
  EXPECT_EQ(GSets.NoSizes, 2);
  EXPECT_DOUBLE_EQ(GSets.VerticalDistribution[3], 2.0);  // equal neighbours are accepted
  EXPECT_DOUBLE_EQ(GSets.VerticalDistribution[5], 9.0);
  // The default (6 - 1) * 0.1 = 0.5 also proves that the scan above left nothing behind: it had
  // stored 5.0 at this index.
  EXPECT_DOUBLE_EQ(GSets.VerticalDistribution[6], 0.5);  // beyond NoGridK: untouched
  EXPECT_EQ(FSets.NoRunRepetitions, 4);                  // the scan goes on after the fifth level

  // Values may run over line ends: G 1 finds its last two integers, 5 and 2, on the second line,
  // and G 30 goes on from 1 to the values on the third. G 30 fills the same table as G 3.
  scanControlText("G 1 10 12\n5 2 G 30 1\n2 3 4 5\n");
  EXPECT_DOUBLE_EQ(GSets.VerticalDistribution[1], 1.0);
  EXPECT_DOUBLE_EQ(GSets.VerticalDistribution[5], 5.0);
}

TEST(GDataSets, SizeValuesFollowNumberOfSizes) {
  // G 5 takes six integers and then one value per size. No G 1 is given, so the default of one
  // size applies and 0.7 is that single value.
  scanControlText("G 5 1 2 1 2 1 2 0.7\n");
  EXPECT_DOUBLE_EQ(GSets.G5Values[1], 0.7);
  // With zero sizes neither G 5 nor G 4 stores a value, and the unread 0.7 does not keep the scan
  // from reaching G 4. Both data sets write to the same fields: G 4 replaces G5Int1 with 3 and
  // G5Int5 with 5, while G5Int2 keeps the 2 from G 5.
  scanControlText("G 1 10 10 5 0\nG 5 1 2 1 2 1 2 0.7\nG 4 3 4 5 0.9\n");
  EXPECT_EQ(GSets.G5Int2, 2);
  EXPECT_EQ(GSets.G5Int1, 3);
  EXPECT_EQ(GSets.G5Int5, 5);
  EXPECT_DOUBLE_EQ(GSets.G5Values[1], 0.0);
  // The indexes 14 and 9 lie four beyond the grid size 10 and the 5 levels and are still accepted.
  // The refusal table has 305 against the default 300, five beyond, which is not.
  scanControlText("G 1 10 10 5 3\nG 4 0 14 9 0.1 0.2 0.3\n");
  EXPECT_DOUBLE_EQ(GSets.G5Values[3], 0.3);
}

TEST(GDataSets, BoxTablesFillInFileOrder) {
  scanControlText(
      "G 13 0 2 4 3 3 2 2\nG 13 4 5 6 7 8 9 12\n"
      "G 10 9 3 2 2 2 2 0.5\nG 11 2 301 2 301 2 12 0.25 0.75\n"
      "G 14 6 2 301 12\n");
  // Records are stored from index 1, so NoG13 is both the count and the index of the last box. The
  // seven integers are the type followed by first and last index for i, j and k; the last k of 12
  // is one above the default 11 levels and still allowed.
  ASSERT_EQ(GSets.NoG13, 2);
  EXPECT_EQ(GSets.G13Box[1].type, 0);
  EXPECT_EQ(GSets.G13Box[1].i1, 2);
  EXPECT_EQ(GSets.G13Box[1].i2, 4);
  EXPECT_EQ(GSets.G13Box[1].j1, 3);
  EXPECT_EQ(GSets.G13Box[1].j2, 3);
  EXPECT_EQ(GSets.G13Box[2].type, 4);
  EXPECT_EQ(GSets.G13Box[2].k2, 12);
  // G 10 and G 11 share one table and one counter, so the G 11 record becomes number 2 here.
  ASSERT_EQ(GSets.NoG10, 2);
  EXPECT_EQ(GSets.G10Record[1].i1, 9);  // a first index above its last is accepted
  EXPECT_EQ(GSets.G10Record[1].i2, 3);
  EXPECT_DOUBLE_EQ(GSets.G10Record[1].value1, 0.5);
  // G 10 gives only one value after its six indexes; the second is filled in as 2.0, whereas G 11
  // reads both from the file.
  EXPECT_DOUBLE_EQ(GSets.G10Record[1].value2, 2.0);
  EXPECT_DOUBLE_EQ(GSets.G10Record[2].value1, 0.25);
  EXPECT_DOUBLE_EQ(GSets.G10Record[2].value2, 0.75);
  ASSERT_EQ(GSets.NoG14, 1);
  EXPECT_EQ(GSets.G14Record[1].type, 6);
  EXPECT_EQ(GSets.G14Record[1].j, 301);
  EXPECT_EQ(GSets.G14Record[1].k, 12);
}

// Limits formed from the largest grid size G 1 accepts must not overflow.
TEST(GDataSets, LargestGridSizeKeepsLimitsExact) {
  // 2147483647 is the largest 32-bit int, so a limit computed as grid size plus one in that type
  // would overflow and could refuse an index that lies inside the grid. Zero sizes let G 5 end
  // after its six integers.
  scanControlText("G 1 2147483647 10 5 0\nG 14 1 2147483647 2 2\nG 5 0 2147483647 0 0 0 0\n");
  EXPECT_EQ(GSets.G14Record[1].i, 2147483647);
  EXPECT_EQ(GSets.G5Int2, 2147483647);
}

TEST(GDataSets, GroupAndInitialFieldRecords) {
  // The two sizes from G 1 make G 12 read two concentrations, 0.25 and 1. An all-zero G 7 still
  // counts as a record, and the fourth value of G 18, the pressure, may be negative.
  scanControlText(
      "G 1 10 10 5 2\n"
      "G 7 1 2 3 4 5 6 7 8 0.5 1.5 2.5 3.5\nG 7 0 0 0 0 0 0 0 0 0 0 0 0\n"
      "G 12 9 0.25 1\n"
      "G 18 1 2 3 4 5 6\nG 18 0.1 0.2 0.3 -1 0.5 0.6\n"
      "G 40 2 10.0 4.0 0.0 12.0\n"
      "G 41 3 1 5.0 0.2\nG 41 0 2 9 1 0 2\n"
      "G 42 1 2\nG 42 3 4\n");
  ASSERT_EQ(GSets.NoG7, 2);
  EXPECT_EQ(GSets.G7Record[1].inOutFlag, 1);
  EXPECT_EQ(GSets.G7Record[1].int8, 8);
  EXPECT_DOUBLE_EQ(GSets.G7Record[1].real4, 3.5);
  ASSERT_EQ(GSets.NoG12, 1);
  EXPECT_EQ(GSets.G12Record[1].int1, 9);
  EXPECT_DOUBLE_EQ(GSets.G12Record[1].concentration[2], 1.0);
  ASSERT_EQ(GSets.NoInitFlowValues, 2);
  EXPECT_DOUBLE_EQ(GSets.InitFlowValues[2].pressure, -1);
  EXPECT_DOUBLE_EQ(GSets.InitFlowValues[2].eps, 0.6);
  ASSERT_EQ(GSets.NoInitTempPoints, 2);
  // Temperature and concentration profiles count from 0, unlike the G 7, G 12 and G 18 tables,
  // which count from 1. The pairs 10.0 4.0 and 0.0 12.0 are points 0 and 1.
  EXPECT_DOUBLE_EQ(GSets.InitTempProfile[0][0], 10.0);
  EXPECT_DOUBLE_EQ(GSets.InitTempProfile[1][1], 12.0);
  ASSERT_EQ(GSets.NoInitConcProfiles, 2);
  // Each G 41 gives a variable, a number of points and then that many pairs: 3 1 is followed by
  // the pair 5.0 0.2, and 0 2 by the pairs 9 1 and 0 2.
  EXPECT_EQ(GSets.InitConcVariable[0], 3);
  EXPECT_EQ(GSets.NoInitConcPoints[0], 1);
  EXPECT_DOUBLE_EQ(GSets.InitConcProfile[0][0][1], 0.2);
  EXPECT_EQ(GSets.NoInitConcPoints[1], 2);
  EXPECT_DOUBLE_EQ(GSets.InitConcProfile[1][1][0], 0.0);
  EXPECT_DOUBLE_EQ(GSets.InitConcProfile[1][1][1], 2.0);
  ASSERT_EQ(GSets.NoG42, 2);
  EXPECT_EQ(GSets.G42Pair[0][0], 1);
  EXPECT_EQ(GSets.G42Pair[1][1], 4);
}

TEST(GDataSets, FreeSurfaceReference) {
  scanControlText("G 6 7 8 2 1e-5 0.5\n");
  EXPECT_EQ(GSets.SurfaceRefCellGiven, 7);
  EXPECT_EQ(GSets.SurfaceRefCell2Given, 8);
  EXPECT_EQ(GSets.SurfaceRefGroup1, 2);
  EXPECT_DOUBLE_EQ(GSets.SurfaceRefRelax, 1e-5);
  EXPECT_DOUBLE_EQ(GSets.SurfaceRefResidual, 0.5);
  // G 62 has a second group as its fourth value, which moves the relaxation and the residual one
  // place back compared with G 6.
  scanControlText("G 62 7 8 2 3 0.2 0.05\n");
  EXPECT_EQ(GSets.SurfaceRefGroup2, 3);
  EXPECT_DOUBLE_EQ(GSets.SurfaceRefResidual, 0.05);
}

TEST(GDataSets, BlockGroupsAndSurfaceFlags) {
  // The leading count says how many entries follow, and they are stored from index 1. G 26
  // overwrites only the first two flags, so index 3 and those up to 98 keep their default of 1.
  scanControlText("G 25 3 1 1 2\nG 26 2 0 1\n");
  EXPECT_EQ(GSets.NoBlockGroupEntriesGiven, 3);
  EXPECT_EQ(GSets.BlockGroupGiven[1], 1);
  EXPECT_EQ(GSets.BlockGroupGiven[2], 1);
  EXPECT_EQ(GSets.BlockGroupGiven[3], 2);
  EXPECT_EQ(GSets.BlockGroupGiven[4], 0);
  EXPECT_EQ(GSets.NoBlockSurfaceFlag, 2);
  EXPECT_EQ(GSets.BlockSurfaceFlag[1], 0);
  EXPECT_EQ(GSets.BlockSurfaceFlag[2], 1);
  EXPECT_EQ(GSets.BlockSurfaceFlag[3], 1);
  EXPECT_EQ(GSets.BlockSurfaceFlag[98], 1);
}

TEST(GDataSets, ProcessDivisionInBlockMode) {
  // MpiBlock sets how many integers G 27 reads, three here. Equal neighbours such as 10 10 pass; a
  // falling pair such as 10 5 is refused in the table below.
  scanAfter([] { MpiBlock = 3; }, "G 27 2 10 10\n");
  EXPECT_EQ(GSets.divisionMPIGiven[1], 2);
  EXPECT_EQ(GSets.divisionMPIGiven[2], 10);
  EXPECT_EQ(GSets.divisionMPIGiven[3], 10);
  // The second process of such a run reads only two of the values.
  scanAfter([] { MpiBlock = 2; }, "G 27 2 10 20\n");
  EXPECT_EQ(GSets.divisionMPIGiven[2], 10);
  EXPECT_EQ(GSets.divisionMPIGiven[3], 0);
}

// G 24: entries from 0; an N entry without F 37 = 3 is logged and kept.
TEST(GDataSets, OutputVariables) {
  CaseDir dir;
  InDir in(dir);
  scanControlText("G 1 10 10 5 2\nG 24 3 A 3 1         B 5 2 N 1 0\n");
  ASSERT_EQ(GSets.NoOutputVariablesGiven, 3);
  EXPECT_EQ(GSets.OutputVariableGiven[0].letter, 'A');
  EXPECT_EQ(GSets.OutputVariableGiven[0].level, 3);
  EXPECT_EQ(GSets.OutputVariableGiven[1].letter, 'B');  // nine blanks are skipped
  EXPECT_EQ(GSets.OutputVariableGiven[1].size, 2);
  EXPECT_EQ(GSets.OutputVariableGiven[2].letter, 'N');
  EXPECT_EQ(dir.read("rezizo.mpi1"),
            "Error in G 24 data set. The N variable can not be used when the F 37 data set is not 3\n");

  CaseDir dir2;
  InDir in2(dir2);
  // FlagTSC is set directly in place of an F 37 data set in the text. The fresh directory matters,
  // because the first scan has already left a log in the other one.
  scanAfter([] { FSets.FlagTSC = 3; }, "G 24 1 N 1 0\n");
  EXPECT_EQ(GSets.OutputVariableGiven[0].letter, 'N');
  EXPECT_FALSE(dir2.exists("rezizo.mpi1"));
  // After ten blanks the tenth character is the letter itself.
  scanControlText("G 24 1          4 1\n");
  EXPECT_EQ(GSets.OutputVariableGiven[0].letter, ' ');
  EXPECT_EQ(GSets.OutputVariableGiven[0].level, 4);
}

// G 50 logs each bad switch and goes on; a short data set logs the missing
// elements with what they hold.
TEST(GDataSets, ThreadSwitchesAreLoggedNotRefused) {
  CaseDir dir;
  InDir in(dir);
  // The fifth switch is 3, reported as no. 4 because the message counts from 0. It is stored all
  // the same, and index 10 lies beyond the ten values given and keeps its default.
  scanControlText("G 50 1 0 2 0 3 0 0 0 0 1\n");
  EXPECT_EQ(GSets.OmpSwitches[0], 1);
  EXPECT_EQ(GSets.OmpSwitches[2], 2);
  EXPECT_EQ(GSets.OmpSwitches[4], 3);
  EXPECT_EQ(GSets.OmpSwitches[9], 1);
  EXPECT_EQ(GSets.OmpSwitches[10], 1);
  test::expectRefusalLog(dir, "Error for G 50 data set in control file\nInteger no. 4 = 3\n");
}

TEST(GDataSets, ShortThreadSwitchLineEndsTheRunNormally) {
  CaseDir dir;
  // The file ends after three of the ten switches, so elements 3 to 9 are missing and give seven
  // messages, each showing 0.
  dir.write("control", "F 2 H\nG 50 1 0 2");
  auto run = test::runEngine(dir);
  EXPECT_EQ(run.exitCode, 1);
  std::string expected;
  for (int n = 3; n <= 9; ++n)
    expected += "Error for G 50 data set in control file\nInteger no. " + std::to_string(n) + " = 0\n";
  EXPECT_NE(dir.read("rezizo.mpi1").find(expected), std::string::npos);
}

// Each Refusal holds a case name, the control text, the exit code and the expected message,
// optionally followed by a function that sets globals such as MpiBlock or FSets.MaxCeller for that
// case.
class GRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(GRefusals, EndsWithTextAndCode) { test::expectRefusal(GetParam()); }

const std::string g5 = "Input error for G 5 in control\n";
// Shared by the tables that take 19 records. Ten G 10 and G 11 pairs make twenty records in the
// common table, and as the twentieth is a G 11, that name appears in the message.
const std::string many19 = "Data sets must not exceed 19\n";

// Many cases sit just past a limit, so they pin the limit as well as the message. Entry numbers
// follow each data set's own counting: in G 24 2 A 11 1 B 12 1 level 11 passes and 12 fails,
// reported as variable no. 1 since entries count from 0, while in G 25 3 1 21 1 the 21 is integer
// no. 3 because the leading count is no. 1. The G13 text repeats without line ends, so a number
// may be followed directly by the next G.
INSTANTIATE_TEST_SUITE_P(
    Cases, GRefusals,
    ::testing::Values(
        Refusal{"g1_grid_too_small", "G 1 3 10 5 1\n", -1, "Input error for G 1 in control"},
        Refusal{"g1_one_level", "G 1 10 10 1 1\n", -1, "Input error for G 1 in control"},
        Refusal{"g1_sizes_above_50", "G 1 10 10 5 51\n", -1, "Input error for G 1 in control"},
        Refusal{"g1_read_in_part", "G 1 13 6 x\n", -1, "Input error for G 1 in control"},
        Refusal{"g1_three_values", "G 1 13 6 5\nF 20 2\n", -1, "Input error for G 1 in control"},
        Refusal{"g2_window_past_grid", "G 1 10 10 5 1\nG 2 2 11 2 5\n", -1, "Input error for G 2 in control"},
        Refusal{"g2_window_reversed", "G 2 2 5 6 5\n", -1, "Input error for G 2 in control"},
        Refusal{"g3_first_level_negative", "G 3 -0.1 0 1\n", -1, "Input error for G 3 in control"},
        Refusal{"g3_falling_level", "G 1 10 10 3 1\nG 3 0 2 1\n", -1, "Input error for G 3 in control"},
        Refusal{"g3_too_few_levels", "G 1 10 10 3 1\nG 3 0 2\nF 20 2\n", -1, "Input error for G 3 in control"},
        Refusal{"g30_falling_level", "G 1 10 10 3 1\nG 30 0 2 1\n", -1, "Input error for G 30 in control"},
        Refusal{"g3_more_levels_than_table", "G 1 10 10 1000 1\nG 3 0 1\n", -1, "Input error for G 3 in control"},
        Refusal{"g4_index_past_grid", "G 4 305 0 0 0.5\n", -1, "Input error for G 4 in control"},
        Refusal{"g4_more_sizes_than_table", "G 1 10 10 5 20\nG 4 1 1 1\n", -1, "Input error for G 4 in control"},
        Refusal{"g5_first_index", "G 5 -1 0 1 1 1 1\n", -1, g5 + "Wrong first indexes"},
        Refusal{"g5_second_index", "G 5 1 1 1 305 1 1\n", -1, g5 + "Wrong second indexes"},
        Refusal{"g5_indexes_reversed", "G 5 1 0 1 1 1 1\n", -1, g5 + "Wrong match beween indexes"},
        Refusal{"g5_more_sizes_than_table", "G 1 10 10 5 20\nG 5 1 1 1 1 1 1\n", -1,
                g5 + "Too many sediment sizes: 20, at most 19\n"},
        Refusal{"g9_outside_grid", "G 9 0\n", -1, "Error for G 9 in control"},
        Refusal{"g10_first_index_below_2", "G 10 1 5 2 5 2 5 1.0\n", -1, "Input error for G 10 in control"},
        Refusal{"g11_last_k_past_grid", "G 11 2 5 2 5 2 13 1.0 2.0\n", -1, "Input error for G 11 in control"},
        Refusal{"g10_g11_twentieth", repeat("G 10 2 2 2 2 2 2 1\nG 11 2 2 2 2 2 2 1 1\n", 10), -1,
                "Input error for G 11 in control\n" + many19},
        Refusal{"g13_first_index_below_2", "G 13 0 1 4 3 3 2 2\n", -1, "Input error for G 13 in control"},
        Refusal{"g13_type_5", "G 13 5 2 4 3 3 2 2\n", -1, "Input error for G 13 in control"},
        Refusal{"g13_five_hundredth", repeat("G13 0 2 2 2 2 2 2", 500), -1,
                "Input error for G 13 in control\nData sets must not exceed 499\n"},
        Refusal{"g14_type_0", "G 14 0 2 2 2\n", -1, "Input error for G 14 in control"},
        Refusal{"g14_thirtieth", repeat("G 14 1 2 2 2\n", 30), -1,
                "Input error for G 14 in control\nData sets must not exceed 29\n"},
        Refusal{"g6_relax_0", "G 6 1 0 0 0 0.01\n", -1, "Input error for G 6 in control\n"},
        Refusal{"g6_cell_past_capacity", "G 6 101 0 0 0.1 0.01\n", -1, "Input error for G 6 in control\n",
                [] { FSets.MaxCeller = 100; }},
        Refusal{"g62_five_values", "G 62 1 0 0 0 0.1\n", -1,
                "Input error for G 62 in control. Have you provided 6 parameters?\n"},
        Refusal{"g62_negative_group", "G 62 1 0 0 -1 0.1 0.01\n", -1,
                "Input error for one of the values on the G 62 data set in the in control file\n"},
        Refusal{"g7_twentieth", repeat("G 7 0 0 0 0 0 0 0 0 0 0 0 0\n", 20), -1,
                "Input error for G 7 in control\n" + many19},
        Refusal{"g12_group_10", "G 12 10 0.5\n", -1, "Input error for G 12, first parameter, in control"},
        Refusal{"g12_concentration_above_1", "G 12 1 1.5\n", -1, "Input error for G 12, concentration, in control"},
        Refusal{"g12_twentieth", repeat("G 12 1 0.5\n", 20), -1, "Input error for G 12 in control\n" + many19},
        Refusal{"g18_twentieth", repeat("G 18 0 0 0 0 0 0\n", 20), -2, "Increase array for G 18 and recompile\n"},
        Refusal{"g24_negative_count", "G 24 -1\n", -1, "The G 24 data set has to include a positive integer first\n"},
        Refusal{"g24_300_entries", "G 24 300\n", -1, "Too many points in G 24 data set\n"},
        Refusal{"g24_level_past_grid", "G 24 2 A 11 1 B 12 1\n", -1, "Error in G 24 data set, variable no. 1\n"},
        Refusal{"g24_entries_on_next_line", "G 24 1\nA 3 1\n", -1, "Error in G 24 data set, variable no. 0\n"},
        Refusal{"g25_count_0", "G 25 0\n", -1, "Error first integer on G 25 data set\n"},
        Refusal{"g25_count_100", "G 25 100\n", -1, "Error first integer on G 25 data set\n"},
        Refusal{"g25_group_21", "G 25 3 1 21 1\n", -1, "Error for integer no. 3 on G 25 data set\n"},
        Refusal{"g26_count_91", "G 26 91\n", -1, "Error first integer on G 26 data set\n"},
        Refusal{"g26_flag_11", "G 26 2 0 11\n", -1, "Error after reading 3 integer in the G 26 data set\n"},
        Refusal{"g27_without_block_mode", "G 27 2\n", -1,
                "Error for G 27 data set in control file. The F 308 data set\n"
                "must be present in the control file and have an integer above 1\n\n"},
        Refusal{"g27_past_table", "G 27 2\n", -1,
                "Error for MPI parameters: recompile with increased divisionMPI array\n\n", [] { MpiBlock = 1000; }},
        Refusal{"g27_two_of_three", "G 27 2 10\n", -1,
                "Error for G 27 data set: only 2 integers are present.Required number of integers are 3\n\n",
                [] { MpiBlock = 3; }},
        Refusal{"g27_falling", "G 27 2 10 5\n", -1,
                "Error in G 27 data set: integers have to be givein in rising order\n\n", [] { MpiBlock = 3; }},
        Refusal{"g40_count_50", "G 40 50\n", -1, "Input error for G 40 in control"},
        Refusal{"g41_no_points", "G 41 1 0\n", -1, "Input error for G 41 in control"},
        Refusal{"g41_eleventh", repeat("G 41 0 1 1 1\n", 11), -1,
                "Input error for G 41 in control - too many data sets"},
        Refusal{"g42_twenty_first", repeat("G 42 1 1\n", 21), -1, "Too many G 42 data sets\n"}),
    test::refusalName);

}  // namespace
}  // namespace quelm::test
