#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "control/refusal_cases.h"
#include "control/value_table.h"
#include "control/value_table_rows.h"
#include "model/params.h"
#include "support/control_stream.h"
#include "support/run_case.h"

namespace quelm {
namespace {

using test::CaseDir;
using test::InDir;
using test::Refusal;
using test::repeat;
using test::scanControlText;

std::string title() { return std::string(TSets.Title + 1); }

TEST(KDataSets, DefaultsAndStoredValues) {
  scanControlText("no values given\n");
  const double relax[7] = {0, 0.8, 0.8, 0.8, 0.2, 0.5, 0.5};
  for (int e = 1; e <= 6; ++e) EXPECT_DOUBLE_EQ(KSets.Relax[e], relax[e]);
  EXPECT_EQ(KSets.SolverSweeps[4], 5);
  EXPECT_EQ(KSets.SolverSweeps[EquationTableSize - 1], 1);  // sediment and component equations
  EXPECT_EQ(KSets.SurfaceUpdateFlag, 1);

  scanControlText("K 1 500\nK 2\n1 0\nK 3 1 1 1 0.5 0.01 0.3\nK 4 200 0 1 2 3 4\nK 5 20 1 2 3 10 11\nK 6 100 1 10 18 0 0\n");
  EXPECT_EQ(KSets.iterGlobalMax, 500);
  EXPECT_EQ(KSets.SurfaceRefInterval, 50000);  // only one value given
  EXPECT_EQ(KSets.K2Int1, 1);
  EXPECT_EQ(KSets.SurfaceUpdateFlag, 0);
  EXPECT_DOUBLE_EQ(KSets.Relax[4], 0.5);
  EXPECT_DOUBLE_EQ(KSets.Relax[6], 0.3);
  EXPECT_EQ(KSets.SolverSweeps[1], 200);
  EXPECT_EQ(KSets.SolverChoice[6], 11);
  EXPECT_EQ(SchemeFlag[4], 18);
  EXPECT_EQ(SchemeFlag[7], 0);  // beyond equation 6: untouched
}

// Each record of the value table has a place of its own, storage of its
// own when it has any (a value that two data sets set has one record in
// each, of the same name and default), a default its range accepts (or,
// marked so, one input cannot give: "not given"), and positions 1, 2, ... in
// its data set.
TEST(ValueTable, RecordsDistinctWithAcceptedDefaults) {
  std::set<std::tuple<char, int, int>> places;
  std::map<const void*, const control::ValueField*> stores;
  std::tuple<char, int> dataSet{0, 0};
  int nextPosition = 1;
  for (const control::ValueField& f : control::valueFields()) {
    SCOPED_TRACE(f.name);
    EXPECT_TRUE(places.insert({f.letter, f.number, f.position}).second);
    // A number read into a list or a record by a rule, and letters their
    // handler stores, have no storage; the storage matches the type.
    const void* store = f.type == control::ValueType::Int    ? static_cast<const void*>(f.intValue)
                        : f.type == control::ValueType::Real ? static_cast<const void*>(f.realValue)
                                                             : static_cast<const void*>(f.charValue);
    const int stores_count = (f.intValue != nullptr) + (f.realValue != nullptr) + (f.charValue != nullptr);
    EXPECT_EQ(stores_count, store != nullptr ? 1 : 0);
    if (store != nullptr) {
      const auto [earlier, first] = stores.insert({store, &f});
      if (!first) {
        EXPECT_STREQ(earlier->second->name, f.name);
        EXPECT_EQ(earlier->second->defaultValue, f.defaultValue);
      }
    }
    // The bound kNoLimit leaves its end open (a real default may lie beyond it).
    const bool accepted = (f.lo == -control::kNoLimit || f.defaultValue >= f.lo) &&
                          (f.hi == control::kNoLimit || f.defaultValue <= f.hi);
    if (f.type == control::ValueType::Int || f.type == control::ValueType::Real) {
      EXPECT_EQ(accepted, !f.defaultIsNone);
    }
    EXPECT_GT(std::strlen(f.what), 0u);
    if (std::tuple<char, int>{f.letter, f.number} != dataSet) nextPosition = 1;
    dataSet = {f.letter, f.number};
    EXPECT_EQ(f.position, nextPosition++);
  }
}

TEST(KDataSetsDeath, KeysWithoutHandlerAreRefused) {
  CaseDir dir("kptw-k-key-0");
  InDir in(dir);
  EXPECT_EXIT(scanControlText("K 1 500\nK 0 2\n"), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_EQ(dir.read("rezizo.mpi1"),
            "Error in control file: data set K 0 does not exist\n"
            "Line 2 of control: \"K 0 2\"; allowed for K 0: 1 to 6\n");
}

TEST(PDataSets, OutputOptions) {
  scanControlText(
      "G 1 10 20 5 2\nP 2 2 3 4 5 6\nP 3 1 21 6 2\nP 4 Z\nP 6 1 2\nP 7\n\tq\n"
      "P 9 3\nP 10 4\nP 11 2\nP 12 1 3 5 10000 7\nP 13 2 0\nP 14 0\nP 15 7\nP 16 -1 11 1 21\n");
  EXPECT_DOUBLE_EQ(PSets.P2Real5, 6);
  EXPECT_EQ(PSets.PlotJ, 21);
  EXPECT_EQ(PSets.PlotLevel, 6);
  EXPECT_EQ(PSets.PlotSize, 2);
  EXPECT_EQ(Plot2DLetter, 'Z');
  EXPECT_EQ(PSets.P6Given, 1);
  EXPECT_EQ(PSets.P7Char1, 'q');  // the white space after the key is skipped
  EXPECT_EQ(PSets.NumberedOutput, 3);
  EXPECT_EQ(PSets.ResultInterval, 4);
  EXPECT_EQ(PSets.MonitorType, 2);
  ASSERT_EQ(PSets.NoP12Values, 3);
  EXPECT_EQ(PSets.P12Values[2], 10000);
  EXPECT_EQ(PSets.P12Values[3], 7);
  EXPECT_EQ(PSets.NoP13Values, 0);
  EXPECT_EQ(PSets.DebugResultIter, 7);
  EXPECT_EQ(PSets.P16Int4, 21);
}

// A character data set at the end of its line takes the next data set's
// letter, which is then not recognised.
TEST(PDataSets, CharacterAtLineEndSwallowsNextLetter) {
  scanControlText("P 4\nF 20 3\n");
  EXPECT_EQ(Plot2DLetter, 'F');
  EXPECT_EQ(FSets.NoRunRepetitions, 1);
}

TEST(TDataSet, Title) {
  const std::string seventy = " " + std::string(34, 'a') + std::string(35, 'b');
  scanControlText("T" + seventy + "\n");
  EXPECT_EQ(title(), seventy.substr(0, 68) + " ");

  // The rest of a longer line goes back to the scanner.
  scanControlText("T" + std::string(69, 'x') + "F 20 4\n");
  EXPECT_EQ(title(), std::string(68, 'x') + " ");
  EXPECT_EQ(FSets.NoRunRepetitions, 4);

  // A shorter title ends with a blank; the tail of the earlier one stays.
  scanControlText("T long title here\nT short\n");
  EXPECT_EQ(title(), " short itle here ");

  scanControlText("T\n");
  EXPECT_EQ(title(), " ");
  scanControlText("T");
  EXPECT_EQ(title(), " ");

  // A capital T in a comment starts a title; a tab ends it.
  scanControlText("T first\nsee The manual\tx\n");
  EXPECT_EQ(title(), "he manual ");
}

TEST(WDataSets, FrictionLevelAndLists) {
  scanControlText("no values given\n");
  EXPECT_EQ(WSets.W1Given, 0);
  EXPECT_DOUBLE_EQ(WSets.StricklerCoef, 50);

  scanControlText(
      "W 1 30 1e-3 -50\nW 2 3 2 2 5\nG 1 5 10 4 1\nW 4 1 0 5 2 10 1 4\nW 4 3 -1 4 1 5 1 10\n"
      "W 6 0 0\nW 6 5 10\nW 7 2 4 10 0.5 3.0\n");
  EXPECT_EQ(WSets.W1Given, 1);
  EXPECT_DOUBLE_EQ(WSets.StricklerCoef, 30);
  EXPECT_DOUBLE_EQ(WSets.InitWaterLevel, -50);
  ASSERT_EQ(WSets.NoW2Values, 3);
  EXPECT_EQ(WSets.W2Values[2], 2);
  EXPECT_EQ(WSets.W2Values[3], 5);
  ASSERT_EQ(WSets.MWallNo, 2);
  EXPECT_EQ(WSets.MWall[1].node, 5);
  EXPECT_EQ(WSets.MWall[1].end1, 10);
  EXPECT_EQ(WSets.MWall[1].end2, 4);
  EXPECT_EQ(WSets.MWall[2].posneg, -1);
  ASSERT_EQ(NoMovePointCount, 2);
  EXPECT_EQ(NoMovePointI[2], 5);
  EXPECT_EQ(NoMovePointJ[2], 10);
  ASSERT_EQ(WSets.NoAttractors, 1);
  EXPECT_EQ(WSets.Attractor[1].type, 2);  // the first integer is the type
  EXPECT_EQ(WSets.Attractor[1].i, 4);
  EXPECT_EQ(WSets.Attractor[1].j, 10);
  EXPECT_DOUBLE_EQ(WSets.Attractor[1].decay, 3.0);
}

// Limits use G 1 as read so far: a later G 1 neither helps nor re-tests.
TEST(WDataSets, LimitsUseGridSizesReadSoFar) {
  scanControlText("W 6 300 300\nG 1 10 10 5 1\n");
  EXPECT_EQ(NoMovePointI[1], 300);
  scanControlText("G 1 400 10 5 1\nW 6 400 10\nP 3 1 11 6 1\n");
  EXPECT_EQ(NoMovePointI[1], 400);
  EXPECT_EQ(PSets.PlotLevel, 6);
}

class KptwRefusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(KptwRefusals, EndsWithTextAndCode) { test::expectRefusal(GetParam()); }

const std::string w4 = "Input error for W 4 in control\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, KptwRefusals,
    ::testing::Values(
        Refusal{"k2_flag_2", "K 2 0 2\n", -1, "Input error for K 2 in control"},
        Refusal{"k3_factor_6", "K 3 0.8 0.8 0.8 6 0.5 0.5\n", -1, "Input error for K 3 in control"},
        // An over-relaxation diverged on a straight channel; 0.001 moved an
        // equation too little to run.
        Refusal{"k3_factor_above_1", "K 3 1.5 0.8 0.8 0.2 0.5 0.5\n", -1, "Input error for K 3 in control"},
        Refusal{"k3_factor_0_001", "K 3 0.8 0.8 0.8 0.2 0.001 0.5\n", -1, "Input error for K 3 in control"},
        Refusal{"k3_value_missing", "K 3 0.8 0.8\nF 20 2\n", -1, "Input error for K 3 in control"},
        Refusal{"k4_sweeps_201", "K 4 1 1 1 201 1 1\n", -1, "Input error for K 4 in control"},
        Refusal{"k5_choice_21", "K 5 0 0 0 0 0 21\n", -1, "Input error for K 5 in control"},
        Refusal{"k6_scheme_negative", "K 6 -1 0 0 0 0 0\n", -1, "Input error for K 6 in control"},
        Refusal{"p_key_negative", "P -2\n", -1, "Error in rezizo file: data set P -2 does not exist\n\n"},
        Refusal{"p3_level_0", "P 3 1 2 0 1\n", -1, "Input error for P 3 in control"},
        Refusal{"p3_size_past_sizes_read", "P 3 1 2 2 2\nG 1 10 10 5 2\n", -1, "Input error for P 3 in control"},
        Refusal{"p6_reversed", "P 6 2 1\n", -1, "Input error for P 6 in control"},
        Refusal{"p6_one_value", "P 6 2\nF 20 2\n", -1, "Input error for P 6 in control"},
        Refusal{"p12_first_0", "P 12 0 3\n", -1, "Error 1 reading P 12 data set\n"},
        Refusal{"p12_count_51", "P 12 1 51\n", -1, "Error 1 reading P 12 data set\n"},
        Refusal{"p12_value_10001", "P 12 1 3 5 10001 7\n", -1, "Error 2 reading P 12 data set\n"},
        Refusal{"p13_value_missing", "P 13 1 2 5\nF 20 2\n", -1, "Error 2 reading P 13 data set\n"},
        Refusal{"p14_negative", "P 14 -0.5\n", -1, "Error reading P 14 data set\n"},
        Refusal{"p15_negative", "P 15 -1\n", -1, "Error reading P 15 data set\n"},
        Refusal{"p16_three_values", "P 16 0 1 1\nF 20 2\n", -1, "Error reading P 16 data set\n"},
        Refusal{"p16_j_past_grid", "P 16 -1 301 1 302\n", -1, "Error reading P 16 data set\n"},
        Refusal{"w1_strickler_half", "W 1 0.5 1 1\n", -1, "Input error for W 1 in control"},
        Refusal{"w1_level_above_1e4", "W 1 50 1 10001\n", -1, "Input error for W 1 in control"},
        Refusal{"w2_falling", "W 2 3 2 5 3\n", -1, "Input error for W 2 in control"},
        Refusal{"w2_value_0", "W 2 3 0 5 6\n", -1, "Input error for W 2 in control"},
        Refusal{"w2_count_past_table", "W 2 300 1\n", -1, "Input error for W 2 in control"},
        Refusal{"w2_count_negative", "W 2 -1 1\n", -1, "Input error for W 2 in control"},
        Refusal{"w4_dir_4", "W 4 4 0 5 2 10 1 4\n", -1, w4 + "MWall(1).dir = 4\n"},
        Refusal{"w4_posneg_2", "W 4 1 0 5 2 10 1 4\nW 4 1 2 5 2 10 1 4\n", -1, w4 + "MWall(2).posneg = 2\n"},
        Refusal{"w4_range_before_node", "W 4 1 0 500 5 4 1 4\n", -1, w4 + "A-MWall(1)\n"},
        Refusal{"w4_node_past_k", "G 1 10 10 5 1\nW 4 3 0 6 1 4 1 4\n", -1, w4 + "A-MWall(1).node = 6\n"},
        Refusal{"w4_range_past_k", "G 1 10 10 5 1\nW 4 1 0 5 2 10 1 6\n", -1, w4 + "B-MWall(1)\n"},
        Refusal{"w4_thirtieth", repeat("W 4 1 0 5 2 10 1 4\n", 30), -1, w4 + "MWallNo = 30, too large\n"},
        Refusal{"w6_i_past_grid", "G 1 10 10 5 1\nW 6 0 0\nW 6 11 0\n", -1,
                "Input error for W 6 in control: point no. 2 outside the grid\n"},
        Refusal{"w6_twenty_thousandth", repeat("W 6 0 0", 20000), -1, "Error, too many W 6 data sets\n"},
        Refusal{"w7_type_4", "W 7 4 1 1 0.5 3.0\n", -1, "Integer error, for data set W 7, 1\n"},
        Refusal{"w7_two_hundredth", repeat("W 7 0 1 1 0.5 3.0\n", 200), -1, "Error, too many W 7 data sets\n"}),
    test::refusalName);

}  // namespace
}  // namespace quelm
