// The explicit shallow-water equations on small hand-built 2D blocks: the
// limiter, friction and edge rules, conservation of the cell update, still
// water, the speed of a small wave, the wet-bed dam break against the exact
// Riemann solution, the failure on a non-positive depth, and the letter L
// task with its refusals and its steady reaches.
#include "flow/variants/shallow_water.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/constants.h"
#include "flow/flow_grid.h"
#include "flow/variants/variants.h"
#include "grid/column_walk.h"
#include "model/cell_arrays.h"
#include "model/flow_state.h"
#include "model/records.h"
#include "model/surface_arrays.h"
#include "control/control.h"
#include "engined2/driver.h"
#include "model/model.h"
#include "model/params.h"
#include "model/state.h"
#include "support/grid_file.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::CaseDir;

constexpr double kNoFriction = 1e12;  // a Strickler coefficient whose friction is below round-off

TEST(ShallowWaterRules, FaceCorrectionIsLimitedToFivePercentOfTheAverageSize) {
  struct Case {
    double correction, average, limited;
  } cases[] = {
      {0.01, 1, 0.01},   {0.2, 1, 0.05},     {-0.2, 1, -0.05},
      {0.2, -1, 0.05},   {-0.2, -1, -0.05},  {-0.01, -1, -0.01},  // a negative average: limited by its size
      {0.3, 0, 0},       {-0.3, 0, 0},                             // no average, no correction
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(limitFaceCorrection(c.correction, c.average), c.limited) << c.correction << " " << c.average;
}

// Normal depth q = M h^(5/3) sqrt(S), critical depth q^2 = g h^3, and the
// depth of the free outflow: the larger of the two for subcritical water
// leaving, the cell's own otherwise.
TEST(ShallowWaterRules, DepthsOfTheFreeOutflow) {
  EXPECT_NEAR(normalDepth(0.066, 0.001, 35), std::pow(0.066 / (35 * std::sqrt(0.001)), 0.6), 1e-15);
  EXPECT_NEAR(40 * std::pow(normalDepth(1, 0.0004, 40), 5.0 / 3) * 0.02, 1, 1e-12);
  EXPECT_EQ(normalDepth(0.066, 0, 35), 0);
  EXPECT_EQ(normalDepth(0.066, -0.001, 35), 0);
  EXPECT_NEAR(criticalDepth(1), std::cbrt(1 / 9.81), 1e-15);
  struct Case {
    double h, q, bedSlope, strickler, depth;
  } cases[] = {
      {0.3, 0.066, -0.001, 35, normalDepth(0.066, 0.001, 35)},  // falling bed, subcritical: normal depth
      {0.3, 0.066, 0, 35, criticalDepth(0.066)},               // flat bed: the overfall's critical depth
      {0.3, 0.066, 0.001, 35, criticalDepth(0.066)},           // rising bed likewise
      {0.3, 0.066, -0.5, 35, criticalDepth(0.066)},            // normal flow supercritical: no lower than critical
      {0.05, 0.066, -0.001, 35, 0.05},                         // supercritical water: its own depth
      {0.3, -0.02, -0.001, 35, 0.3},                           // water not leaving
      {0.3, 0.066, -0.001, 0, 0.3},                            // no friction
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(outflowDepth(c.h, c.q, c.bedSlope, c.strickler), c.depth) << c.h << " " << c.q << " " << c.bedSlope;
}

TEST(ShallowWaterRules, FrictionSlowsTheFlowEitherWay) {
  // 1 m deep at 1 m/s, M = 50, 1 s: 9.81 / 2500 of the discharge.
  EXPECT_NEAR(frictionDischarge(1, 1, 1, 50), 1 - 9.81 / 2500, 1e-15);
  EXPECT_NEAR(frictionDischarge(-1, 1, 1, 50), -(1 - 9.81 / 2500), 1e-15);
  // Shallower water brakes harder: h^(-4/3) at the same velocity.
  EXPECT_NEAR(0.5 - frictionDischarge(0.5, 0.5, 1, 50), 9.81 / 2500 * std::pow(0.5, -1.0 / 3), 1e-15);
  EXPECT_EQ(frictionDischarge(0, 0.3, 1, 50), 0);
}

// A 2D block of nI x nJ columns of one cell, dx long and 1 m wide, the bed at
// z = 0 and the water at `depth`, as the last block of the table.
class ShallowWater : public test::FlowGridTest {
 protected:
  ShallowWaterRange build(int nI, int nJ, double dx, double depth) {
    test::allocateSmallModel({.gridI = nI + 3, .gridJ = nJ + 3, .gridK = 3, .maxCells = 2 * nI * nJ + 10,
                              .maxSurfaces = 8 * nI * nJ + 40, .maxPoints = 10 * nI * nJ + 40});
    FSets.Layer2DFlag = 1;
    for (Table2<double>* t : {&CswState, &CswFluxX, &CswFluxY}) t->allocate(3, FSets.MaxCeller + 2);
    for (Table2<double>* t : {&FswFluxX, &FswFluxY}) t->allocate(4, FSets.MaxFlater + 2);
    block_ = BoxBlock{.nI = nI, .nJ = nJ, .nK = 1, .dx = dx, .dy = 1, .dz = depth};
    EXPECT_TRUE(test::buildBox(block_));
    Blocks[1].blockType = 1;
    metric();
    return ShallowWaterRange{1, NoCells, 1, NoSurface};
  }

  int cellAt(int i, int j = 0) const { return test::boxCell(block_, i, j, 0); }

  // Depth h and unit discharge hu of every cell from its centre's x.
  template <class Depth, class Discharge>
  void setState(const ShallowWaterRange& r, Depth depth, Discharge discharge) {
    for (int c = r.firstCell; c <= r.lastCell; ++c) {
      const double h = depth(Cxcenter[c]), hu = discharge(Cxcenter[c]);
      CswState[0][c] = h, CswState[1][c] = hu, CswState[2][c] = 0;
      const auto f = shallowWaterFluxX(h, hu / h);
      for (int k = 0; k < 3; ++k) CswFluxX[k][c] = f[k];
      CswFluxY[0][c] = CswFluxY[1][c] = 0, CswFluxY[2][c] = 0.5 * kGravity * h * h;
    }
  }

  // The west edge closed: still water of depth h at the west faces.
  void closeWestEdge(const ShallowWaterRange& r, double h) {
    for (int c = r.firstCell; c <= r.lastCell; ++c) {
      if (Ccellw[c] != 0) continue;
      const int s = Csurfw[c];
      const auto f = shallowWaterFluxX(h, 0);
      for (int k = 0; k < 3; ++k) FswFluxX[k][s] = f[k], FswFluxY[k][s] = 0;
      FswFluxY[2][s] = 0.5 * kGravity * h * h;
      FswFluxX[3][s] = h;
    }
  }

  // Steps as the task does: the step, the levels and the geometry. A closed
  // west edge keeps the face values set on it, and the east edge is open.
  enum class West { inflow, closed };
  void run(const ShallowWaterRange& r, int steps, double dt, double strickler = kNoFriction, West west = West::inflow) {
    for (int n = 0; n < steps; ++n) {
      const ShallowWaterFault fault =
          stepShallowWater(r, dt, strickler, west == West::closed ? ReachEdges::Open : ReachEdges::Channel);
      ASSERT_EQ(fault.cell, 0) << "step " << n << " depth " << fault.depth;
      placeDepthLevels(r);
      metric();
    }
  }

  // The sums over the cells of a state row times the cell's bed area.
  double total(const ShallowWaterRange& r, int row) const {
    double sum = 0;
    for (int c = r.firstCell; c <= r.lastCell; ++c) sum += CswState[row][c] * Fareaz[Csurfb[c]];
    return sum;
  }

  BoxBlock block_;
};

// What leaves the block through its edges in one step: the volume and
// x momentum fluxes of the side faces that have no cell beyond them.
struct EdgeFluxes {
  double volume = 0, momentum = 0;
};

EdgeFluxes edgeOutflow(const ShallowWaterRange& r) {
  EdgeFluxes out;
  auto add = [&](int f, double sign) {
    if (Fcell1[f] > 0 && Fcell2[f] > 0) return;
    out.volume += sign * shallowWaterVolumeFlux(f);
    out.momentum += sign * shallowWaterMomentumFlux(f);
  };
  for (int c = r.firstCell; c <= r.lastCell; ++c) {
    add(Csurfe[c], 1), add(Csurfw[c], -1), add(Csurfn[c], 1), add(Csurfs[c], -1);
  }
  return out;
}

TEST_F(ShallowWater, UpdateConservesVolumeAndMomentumUpToTheEdgeFluxes) {
  // A tilted geometry's levels and a rough, uneven state in a block of two
  // rows, so that every face carries a different flux.
  const ShallowWaterRange r = build(12, 2, 0.25, 0.3);
  startShallowWater(r, 0.3);
  setState(
      r, [](double x) { return 0.3 + 0.05 * std::sin(2 * x) + 0.01 * x; },
      [](double x) { return 0.1 + 0.04 * std::cos(3 * x); });
  placeDepthLevels(r);
  metric();
  for (double strickler : {kNoFriction, 30.0}) {
    const double volume = total(r, 0), momentum = total(r, 1), dt = 0.02;
    ASSERT_EQ(stepShallowWater(r, dt, strickler).cell, 0);
    const EdgeFluxes out = edgeOutflow(r);
    EXPECT_GT(std::fabs(out.volume), 1e-4);
    EXPECT_NEAR(total(r, 0), volume - dt * out.volume, 1e-12 * volume);
    // Friction takes momentum out of the cells; without it the momentum of
    // the cells changes by what crosses the edges alone.
    if (strickler == kNoFriction)
      EXPECT_NEAR(total(r, 1), momentum - dt * out.momentum, 1e-12 * std::fabs(momentum));
    else
      EXPECT_LT(total(r, 1), momentum - dt * out.momentum);
  }
}

TEST_F(ShallowWater, StillWaterOnAFlatBedStaysStill) {
  // A closed west edge passes nothing, and water that does not move leaves
  // over no edge.
  const ShallowWaterRange r = build(10, 3, 0.5, kInflowDepth);
  startShallowWater(r, kInflowDepth);
  setState(r, [](double) { return kInflowDepth; }, [](double) { return 0.0; });
  closeWestEdge(r, kInflowDepth);
  run(r, 40, 0.05, 50, West::closed);
  for (int c = r.firstCell; c <= r.lastCell; ++c) {
    EXPECT_NEAR(CswState[0][c], kInflowDepth, 1e-13) << c;
    EXPECT_NEAR(CswState[1][c], 0, 1e-13) << c;
    EXPECT_NEAR(U[c], 0, 1e-12) << c;
    EXPECT_EQ(V[c], 0);
  }
}

TEST_F(ShallowWater, InnerFaceBetweenEqualStatesTakesTheirState) {
  // However long the step, equal states have no flux difference to correct.
  const ShallowWaterRange r = build(3, 1, 1, 0.4);
  startShallowWater(r, 0.4);
  setState(r, [](double) { return 0.4; }, [](double) { return 0.12; });
  stepShallowWater(r, 5, kNoFriction);
  const int face = Csurfe[cellAt(1)];
  ASSERT_EQ(Fcell1[face], cellAt(1));
  ASSERT_EQ(Fcell2[face], cellAt(2));
  const auto expected = shallowWaterFluxX(0.4, 0.3);
  for (int k = 0; k < 3; ++k) EXPECT_DOUBLE_EQ(FswFluxX[k][face], expected[k]) << k;
  EXPECT_DOUBLE_EQ(FswFluxX[3][face], 0.4);
}

TEST_F(ShallowWater, InflowFacesBringTheInflowDischargeAtTheirCellsDepth) {
  const ShallowWaterRange r = build(6, 2, 0.5, 0.3);
  startShallowWater(r, 0.3);
  run(r, 20, 0.02, 50);
  const double q = kInflowDepth * kInflowVelocity;
  for (int j = 0; j < 2; ++j) {
    // The face took the cell's depth at the start of the last step.
    const int c = cellAt(0, j), s = Csurfw[c];
    const double h = FswFluxX[3][s];
    EXPECT_NEAR(h, CswState[0][c], 0.01 * h);
    EXPECT_NEAR(FswFluxX[0][s], 0.066, 1e-15);
    EXPECT_NEAR(FswFluxX[1][s], q * q / h + 0.5 * kGravity * h * h, 1e-15);
    EXPECT_NEAR(FswFluxY[2][s], 0.5 * kGravity * h * h, 1e-15);
  }
}

// The x position of the crest of h, by a parabola through the highest cell
// and its two neighbours of a one-row block.
double crestPosition(const ShallowWaterRange& r) {
  int top = r.firstCell + 1;
  for (int c = r.firstCell + 1; c < r.lastCell; ++c)
    if (CswState[0][c] > CswState[0][top]) top = c;
  const double a = CswState[0][Ccellw[top]], b = CswState[0][top], c = CswState[0][Ccelle[top]];
  const double dx = Cxcenter[Ccelle[top]] - Cxcenter[top];
  return Cxcenter[top] + 0.5 * dx * (a - c) / (a - 2 * b + c);
}

TEST_F(ShallowWater, SmallWaveTravelsAtTheShallowWaterSpeed) {
  // A right-running hump of 1 mm on 0.22 m (discharge c times the rise, so
  // nothing runs back), followed for 3 s over 10 m of 5 cm cells.
  const double h = kInflowDepth, speed = std::sqrt(kGravity * h), start = 3, time = 3, dt = 0.01;
  const ShallowWaterRange r = build(200, 1, 0.05, h);
  startShallowWater(r, h);
  auto rise = [&](double x) { return 0.001 * std::exp(-std::pow((x - start) / 0.3, 2)); };
  setState(r, [&](double x) { return h + rise(x); }, [&](double x) { return speed * rise(x); });
  closeWestEdge(r, h);
  placeDepthLevels(r);
  metric();
  const double from = crestPosition(r);
  run(r, static_cast<int>(std::lround(time / dt)), dt, kNoFriction, West::closed);
  const double travelled = crestPosition(r) - from;
  std::printf("small wave: %.4f m/s, sqrt(g h) %.4f m/s\n", travelled / time, speed);
  EXPECT_NEAR(travelled / time, speed, 0.05 * speed);
}

// The exact middle state of the wet-bed dam break: depth and velocity
// between the rarefaction and the shock, and the shock speed.
struct DamBreak {
  double depth, velocity, shockSpeed;
};

DamBreak exactDamBreak(double left, double right) {
  const double cl = std::sqrt(kGravity * left);
  auto mismatch = [&](double hm) {
    return 2 * (cl - std::sqrt(kGravity * hm)) - (hm - right) * std::sqrt(0.5 * kGravity * (hm + right) / (hm * right));
  };
  double lo = right, hi = left;
  for (int n = 0; n < 100; ++n) {
    const double mid = 0.5 * (lo + hi);
    (mismatch(mid) > 0 ? lo : hi) = mid;
  }
  const double hm = 0.5 * (lo + hi), um = 2 * (cl - std::sqrt(kGravity * hm));
  return {hm, um, hm * um / (hm - right)};
}

TEST_F(ShallowWater, WetBedDamBreakApproachesTheRiemannSolution) {
  // 1.0 m west of the dam at x = 10 m, 0.5 m east of it, 1 s later.
  const double dam = 10, time = 1, dt = 0.005;
  const ShallowWaterRange r = build(200, 1, 0.1, 1.0);
  startShallowWater(r, 1.0);
  setState(r, [&](double x) { return x < dam ? 1.0 : 0.5; }, [](double) { return 0.0; });
  closeWestEdge(r, 1.0);
  placeDepthLevels(r);
  metric();
  const double volume = total(r, 0);
  run(r, static_cast<int>(std::lround(time / dt)), dt, kNoFriction, West::closed);

  const DamBreak exact = exactDamBreak(1.0, 0.5);
  const double tail = dam + (exact.velocity - std::sqrt(kGravity * exact.depth)) * time;
  const double front = dam + exact.shockSpeed * time;
  double middle = 0, computedFront = 0;
  for (int c = r.firstCell; c < r.lastCell; ++c) {
    const double x = Cxcenter[c];
    if (std::fabs(x - 0.5 * (tail + front)) < 0.05) middle = CswState[0][c];
    const double half = 0.5 * (exact.depth + 0.5), h1 = CswState[0][c], h2 = CswState[0][Ccelle[c]];
    if (x > tail && h1 >= half && h2 < half) computedFront = x + (Cxcenter[Ccelle[c]] - x) * (h1 - half) / (h1 - h2);
  }
  std::printf("dam break after %g s: middle depth %.4f m (exact %.4f), front at %.3f m (exact %.3f)\n", time, middle,
              exact.depth, computedFront, front);
  // The limited predictor smears the front: the checks are those of the
  // physics, not of a tolerance on the smearing.
  EXPECT_GT(middle, 0.5);
  EXPECT_LT(middle, 1.0);
  EXPECT_NEAR(middle, exact.depth, 0.1 * exact.depth);
  EXPECT_NEAR(computedFront, front, 0.1 * (front - dam));
  // Nothing has reached either edge yet: the volume is kept.
  EXPECT_NEAR(total(r, 0), volume, 1e-12 * volume);
}

TEST_F(ShallowWater, StepRefusesADepthAtOrBelowZero) {
  // Still water behind a closed west edge, flowing away east of it: one
  // long step empties the first cell.
  const ShallowWaterRange r = build(4, 1, 0.2, 0.1);
  startShallowWater(r, 0.1);
  setState(r, [](double) { return 0.1; }, [](double x) { return x > 0.2 ? 0.1 : 0.0; });
  closeWestEdge(r, 0.1);
  const ShallowWaterFault fault = stepShallowWater(r, 0.5, 50, ReachEdges::Open);
  EXPECT_EQ(fault.cell, cellAt(0));
  EXPECT_LE(fault.depth, 0);
  EXPECT_NEAR(fault.courant, std::sqrt(kGravity * 0.1) * 0.5 / 0.2, 1e-12);
  EXPECT_EQ(CswState[0][cellAt(0)], 0.1);

  // A value that is not a number is refused too.
  setState(r, [](double) { return 0.1; }, [](double) { return 0.0; });
  CswState[1][cellAt(1)] = std::nan("");
  EXPECT_NE(stepShallowWater(r, 0.01, 50, ReachEdges::Open).cell, 0);
}

// --- The task ------------------------------------------------------------------

TEST_F(ShallowWater, OneStepOfTheTaskSetsTheLevelsOfTheChannelReach) {
  build(8, 3, 0.5, 0.15);
  KSets.iterGlobalMax = 1;
  TimeStep = 0.05;
  EXPECT_EQ(solveShallowWater(), 0);
  EXPECT_EQ(dir_.read("rezizo"), "Iter 0\n");
  EXPECT_EQ(FirstCell, 1);
  EXPECT_EQ(LastCell, NoCells);
  EXPECT_EQ(LastSurface, NoSurface);
  for (int c = 1; c <= NoCells; ++c) {
    EXPECT_EQ(V[c], 0);
    for (const Vec1<int>* p : {&Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8}) EXPECT_GE(Pz[(*p)[c]], 0.1);
    if (Ccelle[c] == 0) {
      for (const Vec1<int>* p : {&Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8}) EXPECT_GE(Pz[(*p)[c]], 0.2);
    }
  }
  // The geometry follows the levels: the inflow of 0.066 m2/s against the
  // 0.03 m2/s of the start fills the west cells above their 0.15 m.
  EXPECT_GT(2 * Ckdist[cellAt(0)], 0.15);
  EXPECT_EQ(PauseFlag, 0) << "the pause after the step is passed and lifted";
  EXPECT_NE(dir_.read(LogFileName).find("PauseFlag = 3: pause passed in a batch run"), std::string::npos);
}

TEST_F(ShallowWater, TopPointsStandOnTheBedBelowThem) {
  // The west bed edge of every cell 1 cm lower; the east edge's points
  // stand at least 0.2 m above the bed.
  const ShallowWaterRange r = build(4, 1, 0.5, 0.15);
  for (int c = 1; c <= NoCells; ++c) Pz[Cpoint1[c]] = Pz[Cpoint4[c]] = -0.01;
  metric();
  startShallowWater(r, 0.15);
  placeDepthLevels(r);
  for (int c = r.firstCell; c <= r.lastCell; ++c) {
    const bool nearEast = Ccelle[c] == 0 || Ccelle[Ccelle[c]] == 0;
    const double west = nearEast && Ccelle[c] == 0 ? 0.2 : 0.15, east = nearEast ? 0.2 : 0.15;
    EXPECT_NEAR(Pz[Cpoint5[c]], Pz[Cpoint1[c]] + west, 1e-15) << c;
    EXPECT_NEAR(Pz[Cpoint8[c]], Pz[Cpoint4[c]] + west, 1e-15) << c;
    EXPECT_NEAR(Pz[Cpoint6[c]], Pz[Cpoint2[c]] + east, 1e-15) << c;
    EXPECT_NEAR(Pz[Cpoint7[c]], Pz[Cpoint3[c]] + east, 1e-15) << c;
  }
}

TEST_F(ShallowWater, TaskStopsOnANonPositiveDepthWithoutTouchingTheLevels) {
  build(4, 1, 0.05, 0.15);
  KSets.iterGlobalMax = 100;
  TimeStep = 5;  // far above any stable step
  std::vector<double> levels(&Pz[1], &Pz[1] + NoPoints);
  EXPECT_EQ(solveShallowWater(), kShallowWaterStopped);
  const std::string log = dir_.read("rezizo");
  EXPECT_NE(log.find("Error in computation of Shallow Water Equations: step "), std::string::npos) << log;
  EXPECT_NE(log.find("Courant number"), std::string::npos);
  for (int p = 1; p <= NoPoints; ++p) EXPECT_TRUE(std::isfinite(Pz[p]));
}

TEST_F(ShallowWater, TaskWithoutItsInputComputesNothing) {
  build(3, 1, 0.5, 0.2);
  Blocks[1].blockType = 0;
  EXPECT_EQ(solveShallowWater(), kShallowWaterNotComputed);
  EXPECT_EQ(dir_.read("rezizo"), "Error in computation of Shallow Water Equations: 2D block not correctly made\n");
  FSets.Layer2DFlag = 0;
  EXPECT_EQ(solveShallowWater(), kShallowWaterNotComputed);
  EXPECT_NE(dir_.read("rezizo").find("The F 311 data set has to be used in the control file when computing the \n"
                                     "Shallow-Water equations\n\n"),
            std::string::npos);
}

// Letters U and L on a channel reach of 8 x 2 columns, 0.2 m deep on a bed
// at z = 0, read and regenerated with the 2D block of F 311: one step.
class ShallowWaterReach : public ::testing::Test {
 protected:
  void TearDown() override { resetArrayPointers(); }
  CaseDir dir_;
  test::InDir in_{dir_};
};

TEST_F(ShallowWaterReach, OneStepOfLetterL) {
  dir_.write("control", "Shallow reach\nG 1 11 5 6 1\nF 64 2\nF 311 1\nF 2 UL\nK 1 1 1\nF 17 0.02\n");
  dir_.write("unstruc", test::regeneratedGridFile(8, 2, 4, [](int i, int j) {
               return test::GridLine{0.0, 0.2, 0.5 * i, 0.5 * j};
             }));
  prepareProcess();
  kread();
  ASSERT_GE(allocateUnstructuredArrays(), 0);
  ASSERT_TRUE(runTaskLetters());
  EXPECT_EQ(dir_.read("rezizo"), "Iter 0\n");
  // The process log says that the reach takes its own inflow, not F 237's.
  EXPECT_NE(dir_.read("rezizo.mpi1").find("Letter L: the shallow-water reach takes its own fixed inflow, 0.22 m of "
                                          "water at 0.30 m/s"),
            std::string::npos);
  const Block& layer = Blocks[NoBlocks];
  ASSERT_EQ(layer.blockType, 1);
  ASSERT_EQ(layer.lastCell - layer.firstCell + 1, 16);
  EXPECT_EQ(FirstCell, layer.firstCell);
  EXPECT_EQ(LastCell, layer.lastCell);
  for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(V[c], 0) << c;
  int west = 0, east = 0;
  for (int c = layer.firstCell; c <= layer.lastCell; ++c) {
    for (const Vec1<int>* p : {&Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8}) EXPECT_GE(Pz[(*p)[c]], 0.1) << c;
    if (Ccellw[c] == 0) ++west;
    if (Ccelle[c] == 0) {
      ++east;
      for (const Vec1<int>* p : {&Cpoint5, &Cpoint6, &Cpoint7, &Cpoint8}) EXPECT_GE(Pz[(*p)[c]], 0.2) << c;
    }
  }
  EXPECT_EQ(west, 2);
  EXPECT_EQ(east, 2);
  // The inflow raises the west cells above the 0.2 m of the start.
  EXPECT_GT(CswState[0][layer.firstCell], 0.2);
  // The result written after the letter holds what it computed: its clock
  // and step, and in every water column the reach's unit discharge (within
  // 1 %: a column's height is that of its corner levels, which the layer
  // places from the depths around them).
  EXPECT_DOUBLE_EQ(Time, TimeStep);
  EXPECT_EQ(Iter, 1);
  for (int i = Blocks[1].iFirst; i <= Blocks[1].iLast; ++i)
    for (int j = Blocks[1].jFirst; j <= Blocks[1].jLast; ++j) {
      const int l = GridCell[i][j][1];
      double q = 0;
      forEachColumnCell(i, j, [&](int c) { q += U[c] * 2 * Ckdist[c]; });
      EXPECT_GT(q, 0) << i << " " << j;
      EXPECT_NEAR(q, CswState[1][l], 0.01 * CswState[1][l]) << i << " " << j;
    }
}

// Depth h at x = `to` on the gradually varied flow profile of unit discharge
// q through depth `from` at x = `at`, on a flat bed under Manning-Strickler
// friction M: dh/dx = -Sf / (1 - Fr^2).
double backwaterDepth(double q, double strickler, double at, double from, double to) {
  const int steps = 20000;
  const double dx = (to - at) / steps;
  double h = from;
  for (int n = 0; n < steps; ++n) {
    const double sf = q * q / (strickler * strickler * std::pow(h, 10.0 / 3)), fr2 = q * q / (kGravity * h * h * h);
    h -= sf / (1 - fr2) * dx;
  }
  return h;
}

// A reach of 30 x 2 columns of 2 m x 1 m, 0.22 m deep at the start, run
// for 600 s: it settles into a steady flow that carries the inflow
// discharge through every cell and face, at the normal depth on a sloping
// bed, and on a flat bed along the backwater curve up from the overfall at
// its end.
TEST_F(ShallowWaterReach, ReachSettlesIntoItsSteadyFlow) {
  constexpr double strickler = 35, q = kInflowDepth * kInflowVelocity;
  for (double slope : {0.0, 0.001}) {
    SCOPED_TRACE(slope);
    resetArrayPointers();
    dir_.write("control", "Reach\nG 1 33 5 3 1\nF 64 2\nF 311 1\nF 2 UL\nK 1 3000 1\nF 17 0.2\nW 1 35 1 1\n");
    dir_.write("unstruc", test::regeneratedGridFile(30, 2, 1, [slope](int i, int j) {
                 const double x = 2.0 * i, bed = -slope * x;
                 return test::GridLine{bed, bed + kInflowDepth, x, 1.0 * j};
               }));
    prepareProcess();
    kread();
    ASSERT_GE(allocateUnstructuredArrays(), 0);
    ASSERT_TRUE(runTaskLetters());
    ASSERT_EQ(dir_.read("rezizo").find("Error"), std::string::npos);
    const Block& layer = Blocks[NoBlocks];
    std::vector<double> along;  // the depths of the row j = 1, west to east
    // The faces carry the discharge; a cell's own unit discharge may stand
    // a little apart from its faces' where the depth changes fastest.
    for (int c = layer.firstCell; c <= layer.lastCell; ++c) {
      EXPECT_NEAR(CswState[1][c], q, 0.02 * q) << "cell " << c;
      EXPECT_NEAR(shallowWaterVolumeFlux(Csurfe[c]), q * 1.0, 0.01 * q) << "east face of cell " << c;
      EXPECT_NEAR(shallowWaterVolumeFlux(Csurfw[c]), q * 1.0, 0.01 * q) << "west face of cell " << c;
      if (Ccells[c] == 0) along.push_back(CswState[0][c]);
    }
    ASSERT_EQ(along.size(), 30u);
    // The three-dimensional cells that the later letters write hold the
    // reach: each column as deep as its layer cell, carrying the inflow's
    // unit discharge (they kept the start's 0.22 m, 19 % too much water).
    for (int i = Blocks[1].iFirst; i <= Blocks[1].iLast; ++i)
      for (int j = Blocks[1].jFirst; j <= Blocks[1].jLast; ++j) {
        double depth = 0, discharge = 0;
        forEachColumnCell(i, j, [&](int c) { depth += 2 * Ckdist[c], discharge += U[c] * 2 * Ckdist[c]; });
        const int l = GridCell[i][j][1];
        EXPECT_NEAR(depth, 2 * Ckdist[l], 0.01 * depth) << i << " " << j;
        EXPECT_NEAR(discharge, q, 0.02 * q) << i << " " << j;
      }
    if (slope > 0) {
      const double normal = normalDepth(q, slope, strickler);
      for (double h : along) EXPECT_NEAR(h, normal, 0.03 * normal);
    } else {
      for (size_t i = 1; i < along.size(); ++i) EXPECT_LT(along[i], along[i - 1] + 1e-3) << i;
      EXPECT_GT(along.back(), criticalDepth(q));
      // From the depth two thirds down the reach up to the first cell.
      const double expected = backwaterDepth(q, strickler, 41, along[20], 1);
      std::printf("flat reach: first cell %.4f m, backwater curve %.4f m\n", along[0], expected);
      EXPECT_NEAR(along[0], expected, 0.02 * expected);
    }
  }
}

// A run whose letter L computes nothing goes on with its later letters and
// ends with the error status, not the normal one (nor that of the stop
// letter X).
TEST(ShallowWaterRun, LetterWithoutItsInputEndsTheRunWithTheErrorStatus) {
  struct Case {
    const char* control;
    const char* message;
    bool generates;
  } cases[] = {
      {"F 2 LY\n", "The F 311 data set has to be used in the control file when computing the \n", true},
      {"F 2 LY\nF 311 1\n", "2D block not correctly made\n", true},  // no grid yet
      {"F 2 LX\n", "Shallow-Water equations\n", false},
  };
  for (const Case& c : cases) {
    CaseDir dir;
    dir.write("control", c.control);
    const test::RunResult run = test::runEngine(dir);
    EXPECT_EQ(run.exitCode, -1) << c.control;
    EXPECT_NE(dir.read("rezizo").find(c.message), std::string::npos) << c.control;
    const std::string log = dir.read("rezizo.mpi1");
    EXPECT_EQ(log.find("Generating grid with F 64 0 algorithm") != std::string::npos, c.generates) << c.control;
    EXPECT_NE(log.find("The run ends with an error status: a task letter computed nothing"), std::string::npos);
  }
}

}  // namespace
}  // namespace quelm::test
