#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/log.h"
#include "flow/flow_grid.h"
#include "flow/discretisation/sources.h"
#include "model/state.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::setField;
using test::boxCell;

class Sources : public test::FlowGridTest {
 protected:
  void clearSystem() {
    Cap.fill(0);
    Csource.fill(0);
  }
};

// The time term of the middle cell of a row of three unit cells, with time
// step 2 s (M = 1000 V / dt = 500), old values 1, 2, 3 along the row, the
// current value 5, the value two steps back 1.5, and assembled coefficients
// 10 to the east and 20 to the west. Second order in time is the backward
// form (3 phi - 4 phi_n + phi_n-1) / (2 dt), from the second time step on.
TEST_F(Sources, TransientTerm) {
  struct Case {
    const char* name;
    int secondOrder = 0;       // F 208
    double weight = 0;         // F 61
    bool withOld2 = false;     // values two steps back given
    int pseudo = 0;            // F 292
    int f235 = 0;              // F 235
    bool triangular = false;   // Ctrekant of the cell
    int iter = 1;
    int equation = 1;
    int levels = 2;            // TimeLevelsHeld
    double cap, source;
  };
  const Case cases[] = {
      {.name = "implicit Euler", .cap = 500, .source = 1000},
      {.name = "F 61 0.5: old neighbours with weight 1", .weight = 0.5, .cap = 500, .source = 1000 + 10 * 3 + 20 * 1},
      {.name = "F 61 0.2", .weight = 0.2, .cap = 500, .source = 1000 + 0.25 * 50},
      {.name = "second order", .secondOrder = 1, .withOld2 = true, .cap = 750, .source = 500 * (4 - 0.75)},
      {.name = "second order without old values", .secondOrder = 1, .cap = 500, .source = 1000},
      {.name = "second order in the first time step", .secondOrder = 1, .withOld2 = true, .levels = 1, .cap = 500,
       .source = 1000},
      {.name = "second order, k equation", .secondOrder = 1, .withOld2 = true, .equation = 5, .cap = 750,
       .source = 500 * (4 - 0.75)},
      // The components keep no level two steps back: first order.
      {.name = "second order, a component", .secondOrder = 1, .withOld2 = true, .equation = 8, .cap = 500,
       .source = 1000},
      {.name = "second order with F 61", .secondOrder = 1, .weight = 0.5, .withOld2 = true, .cap = 500,
       .source = 1050},
      {.name = "negative F 208", .secondOrder = -1, .cap = 500, .source = 1000},
      {.name = "pseudo time", .pseudo = 1, .cap = 750, .source = 1000 + 250 * 5},
      {.name = "pseudo time, k equation", .pseudo = 1, .equation = 5, .cap = 750, .source = 2250},
      {.name = "triangle F 235 = 1", .f235 = 1, .triangular = true, .cap = 1000, .source = 2000},
      {.name = "F 235 = 1 on a normal cell", .f235 = 1, .cap = 500, .source = 1000},
      {.name = "triangle F 235 = 1, k equation", .f235 = 1, .triangular = true, .equation = 5, .cap = 500,
       .source = 1000},
      {.name = "triangle F 235 = 21", .f235 = 21, .triangular = true, .cap = 1000, .source = 1000 + 2500},
      {.name = "triangle F 235 = 5", .f235 = 5, .triangular = true, .cap = 500, .source = 0},
      {.name = "triangle pseudo 2", .pseudo = 2, .triangular = true, .cap = 750, .source = 2250},
      {.name = "pseudo 3 after iteration 2", .pseudo = 3, .iter = 3, .cap = 750, .source = 2250},
      {.name = "pseudo 3 at iteration 2", .pseudo = 3, .iter = 2, .cap = 500, .source = 1000},
  };
  buildGrid(BoxBlock{.nI = 3});
  Vec1<double> old2;
  old2.allocate(FSets.MaxCeller + 2);
  old2[2] = 1.5;
  TimeStep = 2;
  FSets.PseudoTimeStep = 4;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FSets.SecondOrderTimeFlag = k.secondOrder;
    FSets.TimeWeight = k.weight;
    FSets.PseudoTimeOption = k.pseudo;
    FSets.TriangleVariant = k.f235;
    Iter = k.iter;
    Equation = k.equation;
    TimeLevelsHeld = k.levels;
    Ctrekant[2] = k.triangular ? 1 : 0;
    Cf_old2 = k.withOld2 ? viewOf(old2) : Row<double>(nullptr, 0);
    for (int c = 1; c <= 3; ++c) Cf_old[c] = c;
    Cf[2] = 5;
    clearSystem();
    Cae[2] = 10;
    Caw[2] = 20;
    addTransientTerm(2, 2);
    EXPECT_DOUBLE_EQ(Cap[2], k.cap);
    EXPECT_DOUBLE_EQ(Csource[2], k.source);
    EXPECT_EQ(Cap[1], 0);
    EXPECT_EQ(Cap[3], 0);
  }
  Cf_old2 = Row<double>(nullptr, 0);
  TimeLevelsHeld = 0;
}

// The backward second-order form is exact for a quadratic in time: with
// phi = t^2 at t = 0, 1, 2 (dt = 1, M = 1) it gives the derivative 4 at
// t = 2, where implicit Euler gives 3.
TEST_F(Sources, SecondOrderTimeTermExactForQuadratic) {
  const TimeTerm t = secondOrderBackwardTerm(1, 1, 0);
  EXPECT_DOUBLE_EQ(t.centre * 4 - t.source, 4);
  const TimeTerm e = implicitEulerTerm(1, 1);
  EXPECT_DOUBLE_EQ(e.centre * 4 - e.source, 3);
}

// F 61 = 1 would weight the old neighbour values by 1 / 0: refused.
TEST_F(Sources, TimeWeightOfOneIsRefused) {
  buildGrid(BoxBlock{.nI = 3});
  TimeStep = 1;
  FSets.TimeWeight = 1;
  EXPECT_EXIT(addTransientTerm(1, 3), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_NE(dir_.read("rezizo.mpi1").find("Error for F 61 in control\n"), std::string::npos);
}

// Gravity on W in a column of cells 1, 7 and 19 m3 high (levels 0, 1, 8, 27).
TEST_F(Sources, GravityOptions) {
  ASSERT_TRUE(test::buildBox(BoxBlock{.nK = 3}));
  for (int p = 1; p <= NoPoints; ++p) Pz[p] = Pz[p] * Pz[p] * Pz[p];
  metric();
  FirstCell = 1;
  LastCell = NoCells;
  struct Case {
    int option, yieldBlock;
    double bottom, middle, top;
  };
  const Case cases[] = {
      {1, 0, -4905 * 8, -9810 * 7, -4905 * 26},
      {2, 0, -9810 * 1, -9810 * 7, -9810 * 19},
      {3, 0, -4905 * 8, -2452.5 * 34, -4905 * 26},
      {0, 0, 0, 0, 0},
      {4, 0, 0, 0, 0},
      {2, 1, 0, 0, 0},  // a yield block carries its own weight
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("F 181 " + std::to_string(k.option) + ", F 236 " + std::to_string(k.yieldBlock));
    FSets.GravityOption = k.option;
    FSets.YieldBlockOption = k.yieldBlock;
    clearSystem();
    addGravityAndSurfaceSlope(3, 1, 3);
    EXPECT_NEAR(Csource[1], k.bottom, 1e-9);
    EXPECT_NEAR(Csource[2], k.middle, 1e-9);
    EXPECT_NEAR(Csource[3], k.top, 1e-9);
    clearSystem();
    addGravityAndSurfaceSlope(1, 1, 3);
    EXPECT_EQ(Csource[2], 0);
  }
  // A column of one cell rests on the bed under every option: no pressure
  // difference inside it could hold a weight up.
  test::allocateSmallModel();
  buildGrid(BoxBlock{.nK = 1, .dz = 3});
  FSets.YieldBlockOption = 0;
  for (int option : {1, 2, 3}) {
    FSets.GravityOption = option;
    clearSystem();
    addGravityAndSurfaceSlope(3, 1, 1);
    EXPECT_EQ(Csource[1], 0);
  }
}

// The surface-slope force 9810 nz n / (nx + ny) from the top face of each
// column, given to every cell of the column.
TEST_F(Sources, SurfaceSlopeForce) {
  struct Case {
    const char* name;
    double sx, sy;
    double shareX, shareY;  // n / (nx + ny) for equations 1 and 2
  };
  const Case cases[] = {
      {"sloping", 0.1, 0.05, 2.0 / 3, 1.0 / 3},
      {"level", 0, 0, 0, 0},
      // Components that cancel would divide by nothing: no force.
      {"diagonal", 0.1, -0.1, 0, 0},
      {"nearly diagonal", 0.1, -0.1 + 1e-9, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    test::allocateSmallModel();
    buildGrid(BoxBlock{.nI = 2, .nJ = 2, .nK = 3}, k.sx, k.sy);
    FSets.SurfaceSlopeForceFlag = 1;
    const double nz = 1 / std::sqrt(1 + k.sx * k.sx + k.sy * k.sy);
    for (int equation : {1, 2}) {
      clearSystem();
      addGravityAndSurfaceSlope(equation, 1, NoCells);
      const double share = equation == 1 ? k.shareX : k.shareY;
      for (int c = 1; c <= NoCells; ++c) EXPECT_NEAR(Csource[c], Cvol[c] * 9810 * nz * share, 1e-9) << c;
      for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(Cap[c], 0);
    }
  }
  FSets.SurfaceSlopeForceFlag = 0;
  clearSystem();
  addGravityAndSurfaceSlope(1, 1, NoCells);
  for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(Csource[c], 0);
}

TEST_F(Sources, WindDragFactor) {
  struct Case {
    int formula;
    double speed, f, tolerance;
  };
  const Case cases[] = {
      {0, 5.6, 31.36, 1e-12},     {0, 10, 136.784, 1e-9},      {0, 3, 9, 1e-12},
      {2, 5.6, 37.11, 0.005},     {2, 1 - 1e-12, 1.25, 1e-9},  {2, 1, 0.5, 1e-12},
      {2, 15 - 1e-12, 435.71, 0.005}, {2, 15, 585, 1e-9},      {1, 2, 4.4, 1e-12},
      {3, 7, 7, 0},               {9, 7, 7, 0},
  };
  for (const Case& k : cases) {
    FSets.WindDragFormula = k.formula;
    EXPECT_NEAR(windDragFactor(k.speed), k.f, k.tolerance) << "formula " << k.formula << " speed " << k.speed;
  }
}

// Wind on a 2 x 1 x 2 box of unit cells: only the top cells feel it.
TEST_F(Sources, WindStress) {
  buildGrid(BoxBlock{.nI = 2, .nK = 2});
  FSets.Wind[0] = 10;
  FSets.Wind[1] = 0.6;
  FSets.Wind[2] = -0.8;
  FSets.WindDragFormula = 0;
  const double f = 136.784, kw = 1.99998e-6 * f;
  struct Case {
    int equation;
    double cap, value;  // value: Csource of a top cell, or the fixed value
  };
  const Case cases[] = {
      {1, 0, 0.6 * 0.0012 * f},
      {2, 0, -0.8 * 0.0012 * f},
      {3, 0, 0},
      {4, 0, 0},
      {5, 1e30, kw},
      {6, 1e30, 0.164317 * 2.5 * std::pow(kw, 1.5) / 0.5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("equation " + std::to_string(k.equation));
    clearSystem();
    addWindStress(k.equation);
    for (int c = 1; c <= NoCells; ++c) {
      const bool top = Ccellt[c] == 0;
      EXPECT_EQ(Cap[c], top ? k.cap : 0);
      const double source = k.cap > 0 ? Csource[c] / Cap[c] : Csource[c];
      if (top)
        EXPECT_NEAR(source, k.value, 1e-9 * std::fabs(k.value));
      else
        EXPECT_EQ(Csource[c], 0);
    }
  }

  // From the time series: entries at 0, 100 and 200 s with speed 5 and the
  // x components 1, 0, 1.
  NoTimeiSteps = 3;
  TimeiTime.allocate(4);
  TimeiWind.allocate(4, 3);
  const double times[3] = {0, 100, 200}, xs[3] = {1, 0, 1};
  for (int e = 0; e < 3; ++e) {
    TimeiTime[e] = times[e];
    TimeiWind[e][0] = 5;
    TimeiWind[e][1] = xs[e];
  }
  struct At {
    double time, x;
  };
  const At at[] = {{50, 0.5}, {100, 0}, {175, 0.75}, {300, 1}, {-50, 1}};
  const int top = boxCell(BoxBlock{.nI = 2, .nK = 2}, 0, 0, 1);
  for (const At& a : at) {
    Time = a.time;
    clearSystem();
    addWindStress(1);
    EXPECT_NEAR(Csource[top], a.x * 0.0012 * 25, 1e-12) << "time " << a.time;
  }
  NoTimeiSteps = 1;  // one entry holds throughout
  TimeiWind[0][1] = 0.25;
  clearSystem();
  addWindStress(1);
  EXPECT_NEAR(Csource[top], 0.25 * 0.0012 * 25, 1e-12);
  NoTimeiSteps = 0;
  Time = 0;
}

TEST_F(Sources, CoriolisForce) {
  buildGrid(BoxBlock{.nK = 2});
  U.fill(0.3);
  V.fill(-0.2);
  struct Case {
    double f, damping;
    int equation;
    double source, cap;  // per unit volume, cell 1 (V 1 m3, Ckdist 0.5)
  };
  const Case cases[] = {
      {0, 0, 1, 0, 0},
      {0, 0, 2, 0, 0},
      {1e-4, 0, 1, 1000 * 1e-4 * -0.2, 0},
      {1e-4, 0, 2, -1000 * 1e-4 * 0.3, 0},
      {1e-4, 2, 1, 1000 * 1e-4 * -0.2, 2 * std::fabs(1000 * 1e-4 * -0.2 - 300)},
      {1e-4, 2, 2, -1000 * 1e-4 * 0.3, 2 * std::fabs(1000 * 1e-4 * 0.3 - 300)},
      {1e-4, 2, 3, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("f " + std::to_string(k.f) + " F 80 " + std::to_string(k.damping) + " equation " +
                 std::to_string(k.equation));
    FSets.CoriolisParameter = k.f;
    FSets.CoriolisDamping = k.damping;
    Equation = k.equation;
    clearSystem();
    addCoriolisForce();
    for (int c = 1; c <= NoCells; ++c) {
      EXPECT_NEAR(Csource[c], k.source, 1e-12);
      EXPECT_NEAR(Cap[c], k.cap, 1e-9);
    }
  }
}

TEST_F(Sources, SedimentWeight) {
  buildGrid(BoxBlock{.nI = 2, .nK = 2, .dz = 0.5});
  for (int c = 1; c <= NoCells; ++c) conc[0][c] = 0.002 * c;
  FSets.ConcBuoyancyFactor = 0.5;
  clearSystem();
  addVolumeSource();
  for (int c = 1; c <= NoCells; ++c) {
    EXPECT_NEAR(Csource[c], -0.002 * c * 0.5 * 9810 * 2.65 * 0.5, 1e-9);
    EXPECT_EQ(Cap[c], 0);
  }
}

}  // namespace
}  // namespace quelm::test
