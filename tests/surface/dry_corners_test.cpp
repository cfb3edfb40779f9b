// The edge of the wet area under the column volume balance: dry corners
// rise only with the water that reaches them, no corner falls below its
// bed, and the water every limit moves is kept.
#include <gtest/gtest.h>

#include <vector>

#include "surface/dry_corners.h"

namespace quelm::test {
namespace {

// A strip of two water columns of 4 m2 across a bank: the corners of lines
// i = 0 and 1 stand in the river (bed 0), those of line 2 on the bank.
CornerGrid bankStrip(double bankBed) {
  CornerGrid g;
  g.ni = 2, g.nj = 1;
  g.bed = {0, 0, 0, 0, bankBed, bankBed};
  g.area = {0, 0, 0, 4, 0, 4};  // columns (1, 1) and (2, 1)
  return g;
}

// The water the corners hold: each counts a quarter of every water column
// around it.
double water(const CornerGrid& g) {
  double sum = 0;
  for (int ci = 1; ci <= g.ni; ++ci)
    for (int cj = 1; cj <= g.nj; ++cj)
      for (int i = ci - 1; i <= ci; ++i)
        for (int j = cj - 1; j <= cj; ++j)
          sum += 0.25 * g.area[g.index(ci, cj)] * (g.level[g.index(i, j)] - g.bed[g.index(i, j)]);
  return sum;
}

TEST(DryCorners, BankCornersTakeOnlyTheWaterThatReachesThem) {
  struct Case {
    const char* name;
    double bankBed, bankBefore, river, riverAfter, bankAfter;  // levels before and after the update
    double bankExpected;                                      // the bank's level after the limit
  } cases[] = {
      // A rise of 0.1 m lifts a dry bank at 1 m, above the river at 0.6 m:
      // it stays at its bed and its water raises the river.
      {"dry bank above the river", 1.0, 1.0, 0.5, 0.6, 1.1, 1.0},
      // A dry bank at 0.55 m under a river rising to 0.6 m wets up to it.
      {"dry bank below the risen river", 0.55, 0.55, 0.5, 0.6, 0.65, 0.6},
      // A wet bank falling below its bed stops there; the river pays.
      {"wet bank draining below its bed", 0.4, 0.45, 0.5, 0.42, 0.37, 0.4},
      // Wet corners that stay wet are not touched.
      {"wet bank", 0.2, 0.5, 0.5, 0.6, 0.6, 0.6},
  };
  for (const Case& c : cases) {
    CornerGrid g = bankStrip(c.bankBed);
    const std::vector<double> before = {c.river, c.river, c.river, c.river, c.bankBefore, c.bankBefore};
    g.level = {c.riverAfter, c.riverAfter, c.riverAfter, c.riverAfter, c.bankAfter, c.bankAfter};
    const double moved = water(g);
    limitDryCorners(g, before);
    EXPECT_NEAR(g.level[g.index(2, 0)], c.bankExpected, 1e-12) << c.name;
    EXPECT_NEAR(g.level[g.index(2, 1)], c.bankExpected, 1e-12) << c.name;
    EXPECT_NEAR(water(g), moved, 1e-12) << c.name;
    for (std::size_t k = 0; k < g.level.size(); ++k) EXPECT_GE(g.level[k], g.bed[k] - 1e-12) << c.name;
  }
}

TEST(DryCorners, TheWetEdgeStandsNoHigherThanTheWaterInside) {
  // The river corners of line 1 share the second column with the dry bank:
  // an update that left them 0.1 m above the river inside (line 0) gives
  // that water to the river, and the bank stays dry.
  CornerGrid g = bankStrip(1.0);
  const std::vector<double> before = {0.5, 0.5, 0.5, 0.5, 1.0, 1.0};
  g.level = {0.6, 0.6, 0.7, 0.7, 1.0, 1.0};
  const double moved = water(g);
  EXPECT_GT(limitDryCorners(g, before), 0);
  EXPECT_NEAR(water(g), moved, 1e-12);
  for (int j = 0; j <= 1; ++j) {
    EXPECT_LE(g.level[g.index(1, j)], g.level[g.index(0, j)] + 1e-12);
    EXPECT_GT(g.level[g.index(0, j)], 0.6);
    EXPECT_DOUBLE_EQ(g.level[g.index(2, j)], 1.0);
  }
}

TEST(DryCorners, ADryCornerWithoutWetNeighboursKeepsItsWater) {
  // One water column all of whose corners were dry: nothing can take the
  // water, so the levels stay where the update put them.
  CornerGrid g;
  g.ni = 1, g.nj = 1;
  g.bed = {1, 1, 1, 1};
  g.area = {0, 0, 0, 4};
  const std::vector<double> before = g.bed;
  g.level = {1.01, 1.01, 1.01, 1.01};
  EXPECT_EQ(limitDryCorners(g, before), 0);
  for (double level : g.level) EXPECT_DOUBLE_EQ(level, 1.01);
}

}  // namespace
}  // namespace quelm::test
