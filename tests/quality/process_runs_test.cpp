// Process terms over time on a still column of water (a closed box): the
// component pass of the flow iterations, step after step, against the
// analytic solutions of a loss through the water surface and of growth and
// uptake at constant light.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "flow/discretisation/boundary.h"
#include "flow/flow.h"
#include "flow/turbulence/turbulence.h"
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
      FSets.NoComponents = components;
      TimeStep = dt;
      FSets.InnerIterMax = passes;
    });
    ASSERT_TRUE(test::buildBedColumns({b}));
    setComputationRange();
    setResidualNorms();
    boundary();
    QSets.NoWQProcesses = 0;
    Time = 0;
  }

  // One time step: the passes of the flow iterations from the concentrations
  // at its start.
  static void step() {
    for (int c = 0; c < FSets.NoComponents; ++c)
      for (int cell = 1; cell <= NoCells; ++cell) Ccomp_old[c][cell] = Ccomp[c][cell];
    Time += TimeStep;
    for (int pass = 0; pass < FSets.InnerIterMax; ++pass) solveComponentsInFlow();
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

// A loss in proportion to the component itself at a rate r per second, at
// r dt = 0.01 and 100 (dt = 10 s), on a still layer h = 1 m deep: at the
// small step each follows its analytic solution within 1 % over r t = 0.2;
// at the large one each goes straight towards the value it tends to, never
// past it, and is there within 1 % after the 20 steps: a loss through the
// water surface (1002, p1 = r h), exchange through it towards 1 (1102,
// exchange velocity p2 times the eddy viscosity = r h), a reaction of the
// component with itself (122, dC/dt = -r C^2 from C = 1), settling out
// through the bed (11, velocity -r h), and a loss through the water surface
// driven by component 1 (held at 1), not by the component itself (1012,
// dC/dt = -r C(0) until nothing is left: limited to what the cell holds).
TEST_F(StillColumn, LossesStayWithinTheirBoundsAtAnyStep) {
  const double h = 1, dt = 10;
  struct Case {
    const char* name;
    int code;
    std::function<std::vector<double>(double r)> reals;
    double start, target;
    std::function<double(double rt)> exact;
    int index1 = 0;
  };
  double gamma = 0;  // the cells' eddy viscosity, set below
  const Case cases[] = {
      {"loss through the surface", 1002, [&](double r) { return std::vector<double>{r * h}; }, 2, 0,
       [](double rt) { return 2 * std::exp(-rt); }},
      {"exchange towards 1", 1102, [&](double r) { return std::vector<double>{1, r * h / gamma}; }, 0, 1,
       [](double rt) { return 1 - std::exp(-rt); }},
      {"second-order reaction", 122, [&](double r) { return std::vector<double>{-r / kd, 0}; }, 1, 0,
       [](double rt) { return 1 / (1 + rt); }},
      {"settling", 11, [&](double r) { return std::vector<double>{-r * h}; }, 2, 0,
       [](double rt) { return 2 * std::exp(-rt); }},
      {"loss driven by another component", 1012, [&](double r) { return std::vector<double>{-r * 2 * h}; }, 2, 0,
       [](double rt) { return 2 * (1 - rt); }, 1},
  };
  for (const Case& k : cases)
    for (double rdt : {0.01, 100.0}) {
      SCOPED_TRACE(std::string(k.name) + ", r dt " + std::to_string(rdt));
      ASSERT_NO_FATAL_FAILURE(build({.nI = 2, .nJ = 2, .nK = 1, .dz = h}, 2, dt, 1));
      for (int cell = 1; cell <= NoCells; ++cell) Ck[cell] = 1e-3, Ceps[cell] = 1e-4;
      Equation = 8;
      computeEddyViscosity(1, NoCells);
      gamma = Cgamma[1];
      ASSERT_GT(gamma, 0);
      const double r = rdt / dt;
      const std::vector<double> reals = k.reals(r);
      WQProcessRecord& record = QSets.WQProcess[QSets.NoWQProcesses++];
      record = WQProcessRecord{};
      record.component = 0, record.code = k.code, record.intPar[0] = k.index1;
      for (size_t m = 0; m < reals.size(); ++m) record.realPar[m] = reals[m];
      setUniform(0, k.start);
      setUniform(1, 1);
      const double lo = std::min(k.start, k.target), hi = std::max(k.start, k.target);
      for (int n = 1; n <= 20; ++n) {
        const double before = Ccomp[0][1];
        step();
        for (int cell = 1; cell <= NoCells; ++cell) {
          const double c = Ccomp[0][cell];
          ASSERT_TRUE(c >= lo && c <= hi) << "step " << n << ", cell " << cell << ": " << c;
          ASSERT_LE(std::fabs(c - k.target), std::fabs(before - k.target)) << "step " << n;
          if (rdt < 1) {
            ASSERT_NEAR(c, k.exact(r * Time), 0.01 * std::fabs(k.exact(r * Time))) << "step " << n;
          }
        }
      }
      if (rdt > 1) {
        EXPECT_NEAR(Ccomp[0][1], k.target, 0.01 * std::fabs(k.start - k.target));
      }
      resetArrayPointers();
    }
}

}  // namespace
}  // namespace quelm::test
