// The rules of the level change from the pressures, one case each: the
// relaxed pressure-head correction, the Froude floor, the slope limit, the
// sampled column pressure, the critical-flow pressure of a side and the
// mean pressure of columns.
#include <gtest/gtest.h>

#include <cmath>

#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/state.h"
#include "support/box_grid.h"
#include "surface/surface_internal.h"

namespace quelm {
namespace {

TEST(PressureLevelChange, MovesTowardsTheReferenceHead) {
  struct Case {
    double p, pressureRef, z, levelRef, expected;
    const char* what;
  } cases[] = {
      {5000, 5000, 11.5, 11.5, 0, "at the reference pressure and level the corner stays"},
      {5000, 5000, 11.4, 11.5, 0.01, "0.1 m below the reference level at its pressure rises 0.01 m"},
      {5000 + 981, 5000, 11.5, 11.5, 0.1 * 981 * kHeadPerPascal, "0.1 m of head more rises a tenth of it"},
      {5000 - 981, 5000, 11.6, 11.5, -0.1 * (0.1 + 981 * kHeadPerPascal), "head and level both above sink"},
  };
  for (const Case& k : cases)
    EXPECT_NEAR(pressureLevelChange(0.1, k.p, k.pressureRef, k.z, k.levelRef), k.expected, 1e-12) << k.what;
}

TEST(FroudeLimitedChange, KeepsTheDepthOfTheLimitingFroudeNumber) {
  // 0.05 m deep under 1 m/s with F 132 = 1: at least 1 / 9.81 m deep after.
  const double change = froudeLimitedChange(0.001, 0.6, 0.8, 1.0, 0.05);
  EXPECT_NEAR(0.05 + change, 1 / 9.81, 1e-12);
  EXPECT_NEAR(0.05 + change, 0.102, 0.0005);
  // A deep corner keeps its own change.
  EXPECT_EQ(froudeLimitedChange(-0.02, 0.6, 0.8, 1.0, 2.0), -0.02);
}

TEST(SlopeLimitedChange, StaysInsideTheBoundsOrKeepsTheLevel) {
  struct Case {
    double change, z, upper, lower, expected;
    const char* what;
  } cases[] = {
      {0.05, 10.0, 10.02, 9.9, 0.02, "cut at the upper bound"},
      {-0.3, 10.0, 10.2, 9.9, -0.1, "cut at the lower bound"},
      {0.05, 10.0, 10.2, 9.9, 0.05, "inside the band"},
      {0.05, 10.0, 9.95, 10.05, 0, "crossing bounds keep the level"},
  };
  for (const Case& k : cases)
    EXPECT_NEAR(slopeLimitedChange(k.change, k.z, {k.upper, k.lower}), k.expected, 1e-12) << k.what;
}

// Samples (counter, pressure) summed as the flow solver sums them.
PressureSamples samples(std::initializer_list<std::pair<int, double>> list) {
  PressureSamples s{0, 0, 0, 0, 0};
  for (auto [n, p] : list) {
    s.count += 1;
    s.sum += p;
    s.sumIter += n;
    s.sumIter2 += n * n;
    s.sumIterPres += n * p;
  }
  return s;
}

TEST(SampledColumnPressure, MeanOrLineThroughTheSamples) {
  // One sample stands as it is, in either mode.
  EXPECT_EQ(sampledColumnPressure(samples({{1, 700}}), 1, 5), 700);
  EXPECT_EQ(sampledColumnPressure(samples({{1, 700}}), 2, 5), 700);
  // Two samples: the line through them extended to the counter.
  EXPECT_NEAR(sampledColumnPressure(samples({{1, 100}, {2, 110}}), 1, 4), 130, 1e-9);
  EXPECT_NEAR(sampledColumnPressure(samples({{1, 100}, {2, 110}}), 2, 4), 105, 1e-9);
  // A noisy straight line is found again by the least squares.
  EXPECT_NEAR(sampledColumnPressure(samples({{1, 101}, {2, 109}, {3, 121}, {4, 129}}), 1, 10), 115 + 9.6 * 7.5, 1e-9);
  // No samples: no pressure.
  EXPECT_EQ(sampledColumnPressure(samples({}), 1, 3), 0);
}

TEST(CriticalSidePressure, StandsForTheCriticalEnergyLevel) {
  // Bed 10 m, 2 m/s over the side: energy level 10 + 1.5 x 4 / 9.81; less
  // the velocity head of 1 m/s, against reference level 10.5 at 2000 Pa.
  const double p = criticalSidePressure(10, 2, 1, 0, 2000, 10.5);
  EXPECT_NEAR(p, 2000 + 9810 * (10 + 6 / 9.81 - 1 / 19.62 - 10.5), 1e-9);
}

// The mean pressure of each given cell and the cells below it, summed; no
// cell (0, or a number beyond the cells) adds nothing.
TEST(AverageColumnPressure, SumsTheMeansBelowTheGivenCells) {
  ASSERT_TRUE(test::buildRestartBox());
  const int top = topCellOf(1), middle = Ccellt[1];
  ASSERT_EQ(Ccellt[middle], top) << "a column of three cells";
  const int other = topCellOf(top + 1);
  for (int c = 1; c <= NoCells; ++c) Pres[c] = 100.0 * c;
  const double columnMean = (Pres[1] + Pres[middle] + Pres[top]) / 3;
  const double otherMean = (Pres[bottomCellOf(other)] + Pres[Ccellb[other]] + Pres[other]) / 3;
  EXPECT_DOUBLE_EQ(averageColumnPressure(top, 0, 0, 0), columnMean);
  EXPECT_DOUBLE_EQ(averageColumnPressure(top, 0, other, middle), columnMean + otherMean + (Pres[1] + Pres[middle]) / 2);
  EXPECT_EQ(averageColumnPressure(0, NoCells + 1, -1, 0), 0);
}

}  // namespace
}  // namespace quelm
