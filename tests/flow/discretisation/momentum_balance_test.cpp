// Small transient momentum computations assembled from the source terms and
// solved by the equation solver, checked against what physics says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "flow/flow_grid.h"
#include "flow/discretisation/sources.h"
#include "solver/solver.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::setField;

class MomentumBalance : public test::FlowGridTest {
 protected:
  void SetUp() override {
    FlowGridTest::SetUp();
    for (Vec1<double>* a : {&oldU_, &oldV_, &oldW_}) a->allocate(FSets.MaxCeller + 2);
  }
  void TearDown() override {
    Cf = viewOf(CfOwn);
    Cf_old = viewOf(Cf_oldOwn);
  }

  // One time step of a momentum equation without transport: the sources
  // that `sources` adds, the time term, and a solve into `variable`.
  template <class Sources>
  void step(int equation, Vec1<double>& variable, Vec1<double>& old, Sources sources) {
    Equation = equation;
    Cap.fill(0);
    Csource.fill(0);
    Cf = viewOf(variable);
    Cf_old = viewOf(old);
    sources();
    addTransientTerm(FirstCell, LastCell);
    solveEquation();
    std::copy(variable.data(), variable.data() + variable.size(), old.data());
  }

  Vec1<double> oldU_, oldV_, oldW_;
};

// A column at rest under hydrostatic pressure stays at rest; without the
// pressure it falls freely with g.
TEST_F(MomentumBalance, HydrostaticColumnRestsAndFreeColumnFalls) {
  buildGrid(BoxBlock{.nK = 4, .dz = 0.75}, 0.05, 0);
  FSets.GravityOption = 2;
  FSets.PressureGradientScheme = 0;
  TimeStep = 0.1;
  const int steps = 20;
  for (bool hydrostatic : {true, false}) {
    SCOPED_TRACE(hydrostatic ? "hydrostatic" : "no pressure");
    setField(Pres, [&](double, double, double z) { return hydrostatic ? 9810 * (3 - z) : 0; });
    W.fill(0);
    oldW_.fill(0);
    for (int n = 0; n < steps; ++n)
      step(3, W, oldW_, [] {
        addPressureGradientSource(FirstCell, LastCell);
        addGravityAndSurfaceSlope(3, FirstCell, LastCell);
      });
    for (int c = 1; c <= NoCells; ++c) EXPECT_NEAR(W[c], hydrostatic ? 0 : -9.81 * steps * TimeStep, 1e-9) << c;
  }
}

// A pressure gradient in y with the Coriolis force: the geostrophic current
// u = -(dp/dy) / (rho f) is a steady state, and water started at rest
// oscillates about it with the inertial period 2 pi / f, reaching twice the
// geostrophic speed after half a period.
TEST_F(MomentumBalance, GeostrophicBalanceAndInertialOscillation) {
  buildGrid(BoxBlock{.nI = 3, .nJ = 3, .nK = 2, .dx = 50, .dy = 50});
  const double f = 1e-4, dpdy = 0.01, uGeo = -dpdy / (1000 * f);
  setField(Pres, [&](double, double y, double) { return dpdy * y; });
  FSets.CoriolisParameter = f;
  FSets.PressureGradientScheme = 0;
  TimeStep = 100;
  auto run = [&](int steps, double& largestDeviation) {
    largestDeviation = 0;
    for (int n = 0; n < steps; ++n) {
      for (int equation : {1, 2}) {
        step(equation, equation == 1 ? U : V, equation == 1 ? oldU_ : oldV_, [] {
          addPressureGradientSource(FirstCell, LastCell);
          addCoriolisForce();
        });
      }
      for (int c = 1; c <= NoCells; ++c) largestDeviation = std::max(largestDeviation, std::hypot(U[c] - uGeo, V[c]));
    }
  };

  double deviation;
  U.fill(uGeo);
  oldU_.fill(uGeo);
  V.fill(0);
  oldV_.fill(0);
  run(50, deviation);
  EXPECT_LT(deviation, 1e-12);

  U.fill(0);
  oldU_.fill(0);
  const int halfPeriod = static_cast<int>(std::lround(std::numbers::pi / (f * TimeStep)));
  run(halfPeriod, deviation);
  for (int c = 1; c <= NoCells; ++c) {
    EXPECT_NEAR(U[c], 2 * uGeo, 0.02 * std::fabs(uGeo)) << c;
    EXPECT_NEAR(V[c], 0, 0.02 * std::fabs(uGeo)) << c;
  }
  // The oscillation neither grows nor decays beyond the step's own error.
  EXPECT_LT(deviation, 1.02 * std::fabs(uGeo));
}

}  // namespace
}  // namespace quelm::test
