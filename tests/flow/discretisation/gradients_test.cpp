#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "flow/flow_grid.h"
#include "flow/discretisation/sources.h"

namespace quelm {
namespace {

using test::BoxBlock;
using test::setField;
using test::boxCell;

class Gradients : public test::FlowGridTest {};

// A linear field on a grid whose layers slope in both directions: the level
// differences remove the slope, so every gradient form is exact in every
// cell, also where a neighbour column is extrapolated or a side is open.
TEST_F(Gradients, LinearFieldIsExactOnSlopingLayers) {
  const BoxBlock b{.nI = 4, .nJ = 3, .nK = 4, .dx = 1.0, .dy = 2.0, .dz = 0.5};
  buildGrid(b, 0.1, 0.05);
  const double a = 2, g = -3, h = 5;
  setField(Pres, [&](double x, double y, double z) { return 1 + a * x + g * y + h * z; });
  const double cellVolume = b.dx * b.dy * b.dz;

  for (int c = 1; c <= NoCells; ++c) {
    SCOPED_TRACE("cell " + std::to_string(c));
    ASSERT_NEAR(Cvol[c], cellVolume, 1e-12);
    EXPECT_NEAR(computeGradientVolume(Pres, 1, c), a, 1e-9);
    EXPECT_NEAR(computeGradientVolume(Pres, 2, c), g, 1e-9);
    EXPECT_NEAR(computeGradientVolume(Pres, 3, c), h, 1e-9);
    // Per cell step: the i step is dx, the j step dy, the vertical step dz.
    EXPECT_NEAR(computeGradientCurvilinear(Pres, 1, c), a * b.dx, 1e-9);
    EXPECT_NEAR(computeGradientCurvilinear(Pres, 2, c), g * b.dy, 1e-9);
    EXPECT_NEAR(computeGradientCurvilinear(Pres, 3, c), h * b.dz, 1e-9);
    EXPECT_NEAR(computeGradientArea(Pres, 1, c), a * cellVolume, 1e-9);
    EXPECT_NEAR(computeGradientArea(Pres, 3, c), h * cellVolume, 1e-9);
    // At the top and bottom of a column the j difference is taken between
    // the cell's own neighbours, which lie higher or lower on the slope.
    const bool columnEnd = Ccellt[c] == 0 || Ccellb[c] == 0;
    const double jSlope = columnEnd ? g + h * 0.05 : g;
    EXPECT_NEAR(computeGradientArea(Pres, 2, c), jSlope * cellVolume, 1e-9);
    for (int direction : {0, 4, -1}) {
      EXPECT_EQ(computeGradientVolume(Pres, direction, c), 0);
      EXPECT_EQ(computeGradientCurvilinear(Pres, direction, c), 0);
      EXPECT_EQ(computeGradientArea(Pres, direction, c), 0);
    }
  }
}

TEST_F(Gradients, InterpolationToTheCellLevel) {
  const BoxBlock b{.nI = 2, .nJ = 1, .nK = 3};
  buildGrid(b, 0.25, 0);
  setField(Pres, [](double x, double, double z) { return x * x + 10 * z * z; });
  const int c = boxCell(b, 0, 0, 1), e = boxCell(b, 1, 0, 1);
  // The east column is 0.25 higher: c's centre lies a quarter of the way
  // from e's lower neighbour to e.
  const double expected = 0.75 * Pres[e] + 0.25 * Pres[e - 1];
  EXPECT_NEAR(interpolateToLevel(viewOf(Pres), c, e), expected, 1e-12);
  EXPECT_NEAR(interpolateToLevel(viewOf(Pres), e, c), 0.75 * Pres[c] + 0.25 * Pres[c + 1], 1e-12);
  // Starting from any cell of the column gives the same value.
  EXPECT_NEAR(interpolateToLevel(viewOf(Pres), c, e + 1), expected, 1e-12);
  EXPECT_NEAR(interpolateToLevel(viewOf(Pres), c, e - 1), expected, 1e-12);

  // At equal heights the neighbour's own value, whatever the field.
  test::allocateSmallModel();
  buildGrid(b);
  setField(Pres, [](double x, double, double z) { return x * x + 10 * z * z; });
  EXPECT_EQ(interpolateToLevel(viewOf(Pres), boxCell(b, 0, 0, 2), boxCell(b, 1, 0, 2)), Pres[boxCell(b, 1, 0, 2)]);
}

// A column of three cells beside a shallower column whose cells meet only
// the lower ones (a step in the bed): the top cell has no east neighbour at
// its level and borrows the east neighbour of its column's bottom cell.
TEST_F(Gradients, CellAboveABedStepBorrowsTheBottomCellsNeighbour) {
  struct Case {
    int eastCells;
    double eastValueAtTop;  // field 2 x + 5 z seen at the top cell's height
  };
  const Case cases[] = {
      {2, 2 * 1.5 + 5 * 2.5},  // extrapolated from the two east cells: exact
      {1, 2 * 1.5 + 5 * 0.5},  // a single east cell gives its own value
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.eastCells) + " east cells");
    test::allocateSmallModel();
    const BoxBlock west{.block = 1, .iFirst = 2, .nK = 3};
    const BoxBlock east{.block = 2, .iFirst = 3, .nK = k.eastCells, .x0 = 1};
    ASSERT_TRUE(test::buildBox(west));
    ASSERT_TRUE(test::buildBox(east));
    metric();
    test::indexColumns();
    for (int level = 0; level < k.eastCells; ++level) {
      Ccelle[boxCell(west, 0, 0, level)] = boxCell(east, 0, 0, level);
      Ccellw[boxCell(east, 0, 0, level)] = boxCell(west, 0, 0, level);
    }
    setField(Pres, [](double x, double, double z) { return 2 * x + 5 * z; });
    const int top = boxCell(west, 0, 0, 2);
    ASSERT_EQ(Ccelle[top], 0);
    EXPECT_NEAR(interpolateToLevel(viewOf(Pres), top, boxCell(east, 0, 0, 0)), k.eastValueAtTop, 1e-12);
    EXPECT_NEAR(computeGradientVolume(Pres, 1, top), k.eastValueAtTop - Pres[top], 1e-12);
    EXPECT_NEAR(computeGradientArea(Pres, 1, top), k.eastValueAtTop - Pres[top], 1e-12);
  }
}

TEST_F(Gradients, NoSideNeighboursGiveNoHorizontalGradient) {
  buildGrid(BoxBlock{.nK = 3}, 0.1, 0.1);
  setField(Pres, [](double x, double y, double z) { return 7 * x - 3 * y + z; });
  for (int c = 1; c <= NoCells; ++c) {
    for (int direction : {1, 2}) {
      EXPECT_EQ(computeGradientVolume(Pres, direction, c), 0);
      EXPECT_EQ(computeGradientCurvilinear(Pres, direction, c), 0);
      EXPECT_EQ(computeGradientArea(Pres, direction, c), 0);
    }
    EXPECT_NEAR(computeGradientVolume(Pres, 3, c), 1, 1e-12);
  }
}

}  // namespace
}  // namespace quelm
