#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "flow/flow_grid.h"
#include "flow/discretisation/sources.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::setField;
using test::boxCell;

class PressureSource : public test::FlowGridTest {
 protected:
  // The source that equation `equation` gets from a zero start.
  std::vector<double> sourceOf(int equation) {
    Equation = equation;
    Csource.fill(0);
    addPressureGradientSource(1, NoCells);
    return std::vector<double>(Csource.data(), Csource.data() + NoCells + 1);
  }
};

bool interior(const BoxBlock& b, int i, int j, int k) {
  return i > 0 && j > 0 && k > 0 && i < b.nI - 1 && j < b.nJ - 1 && k < b.nK - 1;
}

// A hydrostatic pressure with a linear surface slope, p = a x + b y - 9810 z,
// on a grid whose layers slope: every scheme built to reproduce it gives the
// force -a V and -b V to the interior cells, and the W equation there gets
// the weight of the water back, +9810 V. Scheme 5 leaves out the bottom and
// top faces and so needs level layers: on sloping ones it takes the
// hydrostatic pressure along the slope, -9810 s, as part of the gradient.
TEST_F(PressureSource, LinearPressureGivesMinusSlopeTimesVolume) {
  struct Case {
    int scheme;
    double tilt;
    bool alongSlope = false;
  };
  const Case cases[] = {{0, 0.1}, {1, 0.1}, {2, 0.1},  {3, 0.1},  {4, 0.1},  {5, 0}, {5, 0.1, true}, {6, 0.1},
                        {7, 0.1}, {9, 0.1}, {15, 0.1}, {20, 0.1}, {60, 0.1}, {4, 0}, {7, 0}};
  const double a = 300, bSlope = -200;
  const BoxBlock b{.nI = 4, .nJ = 4, .nK = 4, .dx = 2, .dy = 1.5, .dz = 0.5};
  for (const Case& k : cases) {
    SCOPED_TRACE("scheme " + std::to_string(k.scheme) + " tilt " + std::to_string(k.tilt));
    test::allocateSmallModel();
    const double sx = k.tilt, sy = -0.5 * k.tilt;
    buildGrid(b, sx, sy);
    const double gx = k.alongSlope ? a - 9810 * sx : a, gy = k.alongSlope ? bSlope - 9810 * sy : bSlope;
    setField(Pres, [&](double x, double y, double z) { return a * x + bSlope * y - 9810 * z; });
    FSets.PressureGradientScheme = k.scheme;
    const std::vector<double> su = sourceOf(1), sv = sourceOf(2), sw = sourceOf(3);
    for (int i = 0; i < b.nI; ++i)
      for (int j = 0; j < b.nJ; ++j)
        for (int l = 0; l < b.nK; ++l) {
          if (!interior(b, i, j, l)) continue;
          const int c = boxCell(b, i, j, l);
          const double V = Cvol[c];
          EXPECT_NEAR(su[c], -gx * V, 1e-6 * a * V) << "cell " << c;
          EXPECT_NEAR(sv[c], -gy * V, -1e-6 * bSlope * V) << "cell " << c;
          EXPECT_NEAR(sw[c], 9810 * V, 1e-6 * 9810 * V) << "cell " << c;
        }
  }
}

// With the weight of the water in the W equation (F 181) the pressure of
// still water is hydrostatic, p = 9810 (zs - z). On layers that follow a
// humped bed under a level surface the horizontal forces of every scheme
// that adds forces vanish in every cell, at the walls, the bed and the
// surface too, in columns of three cells and of one, and the W equation gets
// the weight back in the interior (the coupled solver's forces all vanish,
// since it adds no weight). Without F 181 the cells of scheme 0 on the
// flanks of the hump are pushed sideways.
TEST_F(PressureSource, StillWaterWithWeightPushesNoCellSideways) {
  for (int layers : {3, 1})
    for (int scheme : {0, 1, 2, 3, 4, 5, 6, 7, 9, 15, 20, 60}) {
      SCOPED_TRACE("scheme " + std::to_string(scheme) + ", columns of " + std::to_string(layers));
      const BoxBlock b{.nI = 5, .nJ = 3, .nK = layers, .dx = 2, .dy = 1.5, .dz = 0.5};
      const double top = b.nK * b.dz, lengthX = b.nI * b.dx, lengthY = b.nJ * b.dy;
      test::allocateSmallModel();
      ASSERT_TRUE(test::buildBox(b));
      // Every layer squeezed towards the surface over a hump highest at the
      // middle of the box.
      for (int p = 1; p <= NoPoints; ++p) {
        const double hx = Px[p] * (lengthX - Px[p]) / (0.25 * lengthX * lengthX);
        const double hy = 0.5 + 0.5 * Py[p] / lengthY;
        Pz[p] = top - (top - Pz[p]) * (1 - 0.4 * hx * hx * hy);
      }
      metric();
      test::indexColumns();
      FirstCell = 1;
      LastCell = NoCells;
      setField(Pres, [&](double, double, double z) { return 9810 * (top - z); });
      FSets.PressureGradientScheme = scheme;
      FSets.GravityOption = 1;
      const std::vector<double> su = sourceOf(1), sv = sourceOf(2), sw = sourceOf(3);
      for (int c = 1; c <= NoCells; ++c) {
        EXPECT_NEAR(su[c], 0, 1e-9 * 9810 * Cvol[c]) << "cell " << c;
        EXPECT_NEAR(sv[c], 0, 1e-9 * 9810 * Cvol[c]) << "cell " << c;
      }
      const int middle = boxCell(b, 2, 1, layers / 2);
      EXPECT_NEAR(sw[middle], layers > 1 ? 9810 * Cvol[middle] : 0, 0.05 * 9810 * Cvol[middle]);
      if (scheme == 0) {
        // The coupled solver adds no weight: its three forces vanish together.
        CsourceVar.allocate(5, FSets.MaxCeller + 2);
        for (int row = 0; row < 3; ++row)
          for (int c = 0; c <= NoCells; ++c) CsourceVar[row][c] = 0;
        addPressureGradientSourceFast();
        for (int row = 0; row < 3; ++row)
          for (int c = 1; c <= NoCells; ++c)
            EXPECT_NEAR(CsourceVar[row][c], 0, 1e-9 * 9810 * Cvol[c]) << "row " << row;
        FSets.GravityOption = 0;
        const std::vector<double> plain = sourceOf(1);
        double largest = 0;
        for (int c = 1; c <= NoCells; ++c) largest = std::max(largest, std::fabs(plain[c]) / (9810 * Cvol[c]));
        EXPECT_GT(largest, 1e-3);
      }
      FSets.GravityOption = 0;
    }
}

TEST_F(PressureSource, SchemeEightLeavesTheSourceUnchanged) {
  buildGrid(BoxBlock{.nI = 3, .nJ = 3, .nK = 3}, 0.1, 0);
  setField(Pres, [](double x, double y, double z) { return x * x + y - 9810 * z; });
  FSets.PressureGradientScheme = 8;
  for (int equation : {1, 2, 3}) {
    Equation = equation;
    for (int c = 0; c < static_cast<int>(Csource.size()); ++c) Csource[c] = 0.5 * c - 7;
    addPressureGradientSource(1, NoCells);
    for (int c = 0; c < static_cast<int>(Csource.size()); ++c) ASSERT_EQ(Csource[c], 0.5 * c - 7);
  }
}

// A column of one cell has no vertical difference: no vertical force under
// any scheme. In a taller column the end cells take one-sided differences.
TEST_F(PressureSource, VerticalForceOfColumnEnds) {
  auto pressure = [](double, double, double z) { return -9810 * z + 400 * z * z; };
  for (int scheme = 0; scheme <= 20; ++scheme) {
    SCOPED_TRACE("scheme " + std::to_string(scheme));
    test::allocateSmallModel();
    buildGrid(BoxBlock{.nK = 1}, 0.1, 0.1);
    setField(Pres, pressure);
    FSets.PressureGradientScheme = scheme;
    EXPECT_EQ(sourceOf(3)[1], 0);
  }
  test::allocateSmallModel();
  buildGrid(BoxBlock{.nK = 3});
  setField(Pres, pressure);
  FSets.PressureGradientScheme = 0;
  const std::vector<double> sw = sourceOf(3);
  EXPECT_DOUBLE_EQ(sw[1], -(Pres[2] - Pres[1]));
  EXPECT_DOUBLE_EQ(sw[2], -0.5 * (Pres[3] - Pres[1]));
  EXPECT_DOUBLE_EQ(sw[3], -(Pres[3] - Pres[2]));
}

// Differences at the sides of the grid and on low faces, with a pressure
// quadratic in x so that each rule gives its own value. The unit cells of a
// 4 x 3 x 1 box have all face areas 1, so the x force is minus dI.
TEST_F(PressureSource, BoundaryAndLowFaceRules) {
  struct Case {
    const char* name;
    int scheme;
    int i, j;
    double dI;
    bool lowWestFace = false;
  };
  // Cell centres x = 0.5, 1.5, 2.5, 3.5; P = x^2.
  const Case cases[] = {
      {"first-order west wall", 0, 0, 1, 2.25 - 0.25},
      {"second-order west wall", 3, 0, 1, 0.5 * (4 * 2.25 - 3 * 0.25 - 6.25)},
      {"second-order east wall", 3, 3, 1, 0.5 * (3 * 12.25 - 4 * 6.25 + 2.25)},
      {"central", 3, 1, 1, 0.5 * (6.25 - 0.25)},
      {"low-face rule central", 9, 1, 1, 0.5 * (6.25 - 0.25)},
      {"low west face", 9, 1, 1, 6.25 - 2.25, true},
      {"horizontal corner", 9, 0, 0, 0},
      {"horizontal corner, scheme 20", 20, 3, 2, 0},
  };
  const BoxBlock b{.nI = 4, .nJ = 3, .nK = 1};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    test::allocateSmallModel();
    buildGrid(b);
    setField(Pres, [](double x, double, double) { return x * x; });
    FSets.MinWaterDepth = 10;  // low below min(0.2 x 0.5, 1) m
    const int c = boxCell(b, k.i, k.j, 0);
    if (k.lowWestFace) Fareas[Csurfw[c]] = 0.05;  // 0.05 m high
    FSets.PressureGradientScheme = k.scheme;
    EXPECT_NEAR(sourceOf(1)[c], -k.dI, 1e-12);
    EXPECT_EQ(sourceOf(2)[c], 0);
  }
}

// Scheme 20: a cell that lost its east neighbour at a bed step takes the
// east neighbour of its column's bottom cell.
TEST_F(PressureSource, SchemeTwentyTakesTheBedNeighbour) {
  const BoxBlock b{.nI = 3, .nJ = 3, .nK = 2};
  buildGrid(b);
  for (Vec1<int>* a : {&CcellwBed, &CcelleBed, &CcellsBed, &CcellnBed}) a->allocate(FSets.MaxCeller + 2);
  setField(Pres, [](double x, double, double) { return x * x; });
  FSets.PressureGradientScheme = 20;
  const int c = boxCell(b, 0, 1, 1);
  Ccelle[c] = 0;
  EXPECT_EQ(sourceOf(1)[c], 0);  // no west and no east neighbour
  CcelleBed[c] = boxCell(b, 1, 1, 0);
  EXPECT_NEAR(sourceOf(1)[c], -(2.25 - 0.25), 1e-12);
}

// Scheme 7 blends the vertical difference towards the cell above where the
// yield ratio jumps through 1 between the cell and the one below it.
TEST_F(PressureSource, YieldRatioBlendsTheVerticalDifference) {
  const BoxBlock b{.nK = 4};
  buildGrid(b);
  setField(Pres, [](double, double, double z) { return -9810 * z + 1000 * z * z; });
  const int c = 2;
  FSets.PressureGradientScheme = 7;
  const double central = sourceOf(3)[c];
  EXPECT_NEAR(central, -0.5 * (Pres[3] - Pres[1]), 1e-9);
  Cyield.allocate(FSets.MaxCeller + 2);  // as with a yield block (F 236)
  Cyield[c] = 1.25;
  Cyield[c - 1] = 0.75;  // v = 0.5
  EXPECT_NEAR(sourceOf(3)[c], -(0.5 * (Pres[3] - Pres[2]) + 0.5 * 0.5 * (Pres[3] - Pres[1])), 1e-6);
  Cyield[c - 1] = 0.1;  // v limited to 1
  EXPECT_NEAR(sourceOf(3)[c], -(Pres[3] - Pres[2]), 1e-6);
  FSets.PressureGradientScheme = 4;  // no blend
  EXPECT_NEAR(sourceOf(3)[c], central, 1e-9);
}

// The coupled solver's variant fills the U, V and W source rows in one pass.
TEST_F(PressureSource, FastVariantFillsTheThreeVelocityRows) {
  const BoxBlock b{.nI = 4, .nJ = 4, .nK = 4, .dx = 2, .dy = 1.5, .dz = 0.5};
  buildGrid(b, 0.1, 0.05);
  CsourceVar.allocate(5, FSets.MaxCeller + 2);
  const double a = 300, bSlope = -200;
  setField(Pres, [&](double x, double y, double z) { return a * x + bSlope * y - 9810 * z; });
  for (int order : {0, 1}) {
    SCOPED_TRACE("F69Int5 " + std::to_string(order));
    FSets.BoundaryPressureGradientOrder = order;
    for (int row = 0; row < 3; ++row)
      for (int c = 0; c <= NoCells; ++c) CsourceVar[row][c] = 0;
    addPressureGradientSourceFast();
    // Linear pressure: exact in every cell, one-sided differences included.
    for (int c = 1; c <= NoCells; ++c) {
      const double V = Cvol[c];
      EXPECT_NEAR(CsourceVar[0][c], -a * V, 1e-6 * a * V);
      EXPECT_NEAR(CsourceVar[1][c], -bSlope * V, -1e-6 * bSlope * V);
      EXPECT_NEAR(CsourceVar[2][c], 9810 * V, 1e-6 * 9810 * V);
    }
  }
  // A quadratic pressure tells the two orders apart at the west wall.
  setField(Pres, [](double x, double, double) { return x * x; });
  const int c = boxCell(b, 0, 1, 1);
  for (int order : {0, 1}) {
    FSets.BoundaryPressureGradientOrder = order;
    CsourceVar[0][c] = 0;
    addPressureGradientSourceFast();
    const double dI = order == 0 ? 9 - 1 : 0.5 * (4 * 9 - 3 * 1 - 25);
    EXPECT_NEAR(CsourceVar[0][c], -0.5 * (Fareax[Csurfw[c]] + Fareax[Csurfe[c]]) * dI, 1e-9);
  }
}

// An interface cell of a chain takes the value beyond the join for its
// missing neighbour there: central with its own neighbour inside the block,
// one-sided towards the join where the column inside holds fewer cells and
// it has none (it got no difference at all before).
TEST(DifferenceAcrossJoin, CentralWithTheInnerNeighbourElseOneSided) {
  struct Case {
    const char* what;
    bool inner;
    int side;
    double expected;
  };
  // The cell 10, its inner neighbour 6, the value beyond the join 20.
  const Case cases[] = {
      {"east join, west neighbour", true, 1, 0.5 * (20 - 6)},
      {"west join, east neighbour", true, -1, 0.5 * (6 - 20)},
      {"east join, no neighbour inside", false, 1, 20 - 10},
      {"west join, no neighbour inside", false, -1, 10 - 20},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(differenceAcrossJoin(10, c.inner, 6, 20, c.side), c.expected) << c.what;
}

// The scheme's own force on an interface cell, scaled by the surface's
// storage, plus the join's correction is the scaled central force, for a
// surface that has risen, fallen or stayed (factor 1).
TEST(JoinForceCorrection, GivesTheCentralForceScaledAsTheCellsOwn) {
  const double own = 12, central = 30, area = 2.5;
  for (const double factor : {1.0, 1.07, 0.9}) {
    const double force = factor * area * own + joinForceCorrection(central, own, area, factor);
    EXPECT_DOUBLE_EQ(force, factor * area * central) << "storage factor " << factor;
  }
  EXPECT_EQ(joinForceCorrection(central, central, area, 1.07), 0) << "no correction where the differences agree";
}

}  // namespace
}  // namespace quelm::test
