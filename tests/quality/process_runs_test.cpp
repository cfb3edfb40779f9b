// Process terms over time on a still column of water (a closed box): the
// component pass of the flow iterations, step after step, against the
// analytic solutions of a loss through the water surface and of growth and
// uptake at constant light.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "flow/boundary.h"
#include "flow/flow.h"
#include "grid/grid.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/state.h"
#include "model/surface_arrays.h"
#include "quality/quality.h"
#include "support/box_grid.h"
#include "support/run_case.h"
#include "quality/wq_records.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::CaseDir;
using test::InDir;
constexpr auto addRecord = test::addProcessRecord;

constexpr double kd = 1.182033e-05;

class StillColumn : public ::testing::Test {
 protected:
  void TearDown() override { resetArrayPointers(); }

  // A transient run of time step dt with `passes` passes per step on the
  // box, the water at rest.
  void build(const BoxBlock& b, int components, double dt, int passes) {
    test::allocateBedModel(b.nK + 1, [=] {
      NoComponents = components;
      TimeStep = dt;
      InnerIterMax = passes;
    });
    ASSERT_TRUE(test::buildBedColumns({b}));
    setComputationRange();
    setResidualNorms();
    boundary();
    NoWQProcesses = 0;
    Time = 0;
  }

  // One time step: the passes of the flow iterations from the concentrations
  // at its start.
  static void step() {
    for (int c = 0; c < NoComponents; ++c)
      for (int cell = 1; cell <= NoCells; ++cell) Ccomp_old[c][cell] = Ccomp[c][cell];
    Time += TimeStep;
    for (int pass = 0; pass < InnerIterMax; ++pass) solveComponentsInFlow();
  }

  static void setUniform(int c, double value) {
    for (int cell = 1; cell <= NoCells; ++cell) Ccomp[c][cell] = value;
  }

  CaseDir dir_;
  InDir in_{dir_};
};

// A loss p1 C through the water surface of a one-layer column h deep gives
// dC/dt = -p1 C / h: C decays like exp(-p1 t / h), here to within 1 % over
// t = h / p1 in steps of p1 dt / h = 0.01.
TEST_F(StillColumn, SurfaceLossDecaysExponentially) {
  const double h = 2, p1 = 1e-3, dt = 20;
  ASSERT_NO_FATAL_FAILURE(build({.nI = 2, .nJ = 2, .nK = 1, .dz = h}, 1, dt, 3));
  addRecord(0, 1002, {0}, {p1});
  setUniform(0, 5);
  for (int n = 1; n <= 100; ++n) {
    step();
    const double expected = 5 * std::exp(-p1 * Time / h);
    for (int cell = 1; cell <= NoCells; ++cell) ASSERT_NEAR(Ccomp[0][cell], expected, 0.01 * expected) << "step " << n;
  }
  EXPECT_NEAR(Ccomp[0][1], 5 * std::exp(-1.0), 0.01 * 5 * std::exp(-1.0));
}

// At constant light a growth record multiplies C by exp(r kd dt) in each
// step and an uptake record by exp(-r kd dt), whatever the number of passes
// per step: growth of component 0 by code 42 (rate 2 (1 - exp(-I / 100))
// per day at I = 200), uptake of component 2 by code 261 limited by the
// light component 1 (rate 0.5 (1 - exp(-50 / 25)) times the yield 3).
TEST_F(StillColumn, GrowthAndUptakeAtConstantLight) {
  const double dt = 3600;
  const double growth = 2 * (1 - std::exp(-2.0)), uptake = 0.5 * (1 - std::exp(-2.0)) * 3;
  for (int passes : {1, 5}) {
    SCOPED_TRACE(passes);
    ASSERT_NO_FATAL_FAILURE(build({.nI = 1, .nK = 2, .dz = 0.5}, 3, dt, passes));
    addRecord(0, 42, {}, {0, 0, 2, 100});
    addRecord(2, 261, {1}, {0.5, 25, 1e6, 1, 1, 3});
    NoTimeiSteps = 2;
    TimeiTime[0] = 0, TimeiTime[1] = 1e6;
    TimeiIrradiance[0] = TimeiIrradiance[1] = 200;
    setUniform(0, 1), setUniform(1, 50), setUniform(2, 8);
    for (int n = 1; n <= 10; ++n) {
      step();
      for (int cell = 1; cell <= NoCells; ++cell) {
        EXPECT_NEAR(Ccomp[0][cell] / Ccomp_old[0][cell], std::exp(growth * kd * dt), 1e-6) << "step " << n;
        EXPECT_NEAR(Ccomp[2][cell] / Ccomp_old[2][cell], std::exp(-uptake * kd * dt), 1e-6) << "step " << n;
        EXPECT_DOUBLE_EQ(Ccomp[1][cell], 50);
      }
    }
    resetArrayPointers();
  }
}

}  // namespace
}  // namespace quelm::test
