#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "export/letters.h"
#include "export/viewer_box.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

// The cells of the column above cell c, bottom first.
std::vector<int> column(int c) {
  std::vector<int> cells;
  for (; c > 0; c = Ccellt[c]) cells.push_back(c);
  return cells;
}

// One column of ten cells 0.1 m high: 1 m of water flowing at 1 m/s.
class ColumnLetters : public ::testing::Test {
 protected:
  void SetUp() override {
    test::buildViewerBox(1, 1, 10, 0.1);
    for (int c = 1; c <= NoCells; ++c) U[c] = 1;
    cells_ = column(columnFirstCell(2, 2));
    ASSERT_EQ(cells_.size(), 10u);
  }
  std::vector<int> cells_;
};

TEST_F(ColumnLetters, FlowQuantitiesOfTheColumn) {
  Broughness[Cbed[cells_[0]]] = 0.05;
  struct Case {
    char letter;
    int cell;  // index in the column, 0 the bottom cell
    double value;
  } const cases[] = {
      {'F', 0, 1 / std::sqrt(9.81)},  // 0.31928: the mean speed over sqrt(g h)
      {'F', 9, 1 / std::sqrt(9.81)},  // any cell of the column
      {'A', 4, 1e6},                  // 1 m x 1 m/s over 1e-6 m2/s
      {'D', 0, 1},
      {'V', 3, 1},
      {'u', 3, 1},
      {'i', 0, 10},  // cells from the cell up
      {'i', 9, 1},
      {'h', 0, 0.05},  // roughness over the depth above the cell
      {'h', 5, 0.05 / 0.5},
      {'B', 0, 0},  // a flat bed
      {'C', 0, 0},  // no turning
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.letter) + " at cell " + std::to_string(c.cell));
    LetterValues values;
    EXPECT_NEAR(values.atCell(c.letter, cells_[c.cell]), c.value, 1e-9 * std::max(1.0, c.value));
    EXPECT_FALSE(values.missing);
  }
  EXPECT_NEAR(LetterValues{}.atCell('F', cells_[0]), 0.31928, 5e-6);
}

// The top cell turned 90 degrees to the left of the bottom cell.
TEST_F(ColumnLetters, SecondaryCurrentAngleAndLargestK) {
  U[cells_[9]] = 0;
  V[cells_[9]] = 2;
  Ck[cells_[2]] = 0.3;
  Ck[cells_[7]] = 0.2;
  LetterValues values;
  EXPECT_NEAR(values.atCell('C', cells_[5]), 90.00265, 1e-4);
  EXPECT_DOUBLE_EQ(values.atCell('J', cells_[0]), 0.3);
  EXPECT_DOUBLE_EQ(values.atCell('J', cells_[3]), 0.2);  // from the cell up
}

// A cell number of 0 stands for no cell: its arrays hold 0.
TEST_F(ColumnLetters, NoCellGivesZeroExceptCountGrainSizeAndSlope) {
  GSets.NoSizes = 2;
  SSets.SedDiameter[1] = 0.004;
  SSets.SedDiameter[2] = 0.001;
  for (char letter : std::string("ACDEFHIJKLORVWbcdefhklmpruwxyzgSQ")) {
    LetterValues values;
    EXPECT_EQ(values.atCell(letter, 0), 0) << letter;
  }
  LetterValues values;
  EXPECT_EQ(values.atCell('i', 0), 1);
  EXPECT_EQ(values.atCell('a', 0), 0.004);
  EXPECT_NEAR(values.atCell('B', 0), 90.00265, 1e-5);
}

// Letter x weighs the temperatures (component 0) down from the top cell on
// 12-level grids only.
TEST(TemperatureGradient, WeightsOfTheTwelveLevelGrid) {
  for (int levels : {11, 12}) {
    SCOPED_TRACE(levels);
    test::buildViewerBox(1, 1, levels - 1, 0.5);
    Ccomp.reset();
    ASSERT_TRUE(Ccomp.allocate(1, FSets.MaxCeller + 2L));
    const std::vector<int> cells = column(columnFirstCell(2, 2));
    for (int c : cells) Ccomp[0][c] = 10 + Czcenter[c];
    const int t = cells.back();
    const double T0 = Ccomp[0][t], T1 = T0 - 0.5, T2 = T0 - 1, T3 = T0 - 1.5;
    const double expected = levels == 12 ? -0.222 * T0 - 0.639 * T1 + 0.444 * T2 + 0.417 * T3 : 0;
    LetterValues values;
    EXPECT_NEAR(values.atCell('x', cells[2]), expected, 1e-12);
    EXPECT_FALSE(values.missing);
  }
}

// Letter a: the grain size at fraction F 265 of the active bed layer, with
// sizes numbered coarsest first.
TEST(GrainSizeAtFraction, Cases) {
  test::buildViewerBox(1, 1, 1);
  const int b = Cbed[1];
  BSedDistrib.reset();
  ASSERT_TRUE(BSedDistrib.allocate(FSets.NoBedLayers + 1L, 4, b + 1L));
  struct Case {
    const char* name;
    std::vector<double> fractions;  // sizes 1..n
    double F;
    double expected;
  } const cases[] = {
      {"one size", {1.0}, 0.5, 0.008},
      {"two halves at 0.5: the mean", {0.5, 0.5}, 0.5, 0.006},
      {"half the finest size beyond F", {0.1, 0.1, 0.8}, 0.3, 0.001},
      {"F never passed: the coarsest", {0.5, 0.5}, 0.999, 0.008},
      {"between mid-points", {0.2, 0.3, 0.5}, 0.6, 0.0},
  };
  SSets.SedDiameter[1] = 0.008;
  SSets.SedDiameter[2] = 0.004;
  SSets.SedDiameter[3] = 0.001;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GSets.NoSizes = static_cast<int>(c.fractions.size());
    for (int s = 1; s <= GSets.NoSizes; ++s) BSedDistrib[PlotLayer][s][b] = c.fractions[s - 1];
    FSets.DxxFraction = c.F;
    double expected = c.expected;
    if (expected == 0) {
      // Cumulative mid-points from the finest: size 3 at 0.25, size 2 at
      // 0.65; F = 0.6 lies 0.05 / 0.4 of the way back towards size 3.
      expected = SSets.SedDiameter[2] + 0.05 / 0.4 * (SSets.SedDiameter[3] - SSets.SedDiameter[2]);
    }
    LetterValues values;
    EXPECT_NEAR(values.atCell('a', 1), expected, 1e-15);
  }
}

// A letter whose array this run does not keep is 0 and reported as missing.
TEST(UnallocatedLetters, GiveZeroAndSayItIsMissing) {
  test::buildViewerBox(1, 1, 2);
  Cporosity.reset();
  Cyield.reset();
  Cforces.reset();
  BSolidFraction.reset();
  Ccomp.reset();
  Ck_res.reset();
  for (int c = 0; c <= NoCells + 1; ++c) Ck[c] = 1;
  for (char letter : std::string("PGTNqKx")) {
    LetterValues values;
    GSets.NoGridK = letter == 'x' ? 12 : 3;  // x reads component 0 on 12-level grids
    EXPECT_EQ(values.atCell(letter, 1), 0) << letter;
    EXPECT_TRUE(values.missing) << letter;
  }
  LetterValues values;
  EXPECT_EQ(values.atCell('k', 1), 1);
  EXPECT_FALSE(values.missing);
  // Grid letters read planes that exist only under options.
  EXPECT_EQ(values.atGridPoint('M', 2, 2), 0);
  EXPECT_TRUE(values.missing);
}

TEST(CellAtLevel, CountsFromTheBottom) {
  test::buildViewerBox(1, 1, 3);
  const std::vector<int> cells = column(columnFirstCell(2, 2));
  EXPECT_EQ(cellAtLevel(2, 2, 0), cells[0]);
  EXPECT_EQ(cellAtLevel(2, 2, 1), cells[0]);
  EXPECT_EQ(cellAtLevel(2, 2, 3), cells[2]);
  EXPECT_EQ(cellAtLevel(2, 2, 5), cells[2]);
  EXPECT_EQ(cellAtLevel(3, 2, 2), 0);  // no cells there
}

}  // namespace
}  // namespace quelm::test
