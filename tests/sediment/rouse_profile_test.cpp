// The equilibrium profile of suspended sediment over a bed that holds its
// bed concentration (F 37 = 1), against Rouse's formula
//   c(z) / c(a) = ((h - z) / z x a / (h - a))^Z,  Z = ws / (kappa u* beta),
// with u* from the computed bed shear (300 Ck of the bottom cell) and beta
// the ratio of the sediment diffusivity to the eddy viscosity (F 76, 1).
//
// The flow is that of tests/fixtures/channel-long, converged. Far down a
// uniform channel nothing changes along the flow, so the sediment's water
// fluxes are cleared: each column then settles to the balance of settling
// and turbulent diffusion under the eddy viscosity the flow computed, which
// is what Rouse's profile describes, without the tens of depths that the
// inflow would need to adapt.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "control/control.h"
#include "engined2/driver.h"
#include "flow/flow.h"
#include "model/arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "sediment/sediment.h"
#include "support/cross_sections.h"
#include "support/grid_file.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::CaseDir;
using test::InDir;

constexpr double kKappa = 0.4;

double rouse(double z, double a, double h, double Z) { return std::pow((h - z) / z * a / (h - a), Z); }

class RouseProfile : public ::testing::Test {
 protected:
  void TearDown() override { resetArrayPointers(); }

  // A wide channel (200 m long, 20 m wide, 1 m deep, 0.5 m/s, 20 x 5
  // columns of 10 layers) read with the sediment settings, its flow then
  // converged as a steady run (the sediment loop itself solves no flow:
  // F 68 = 2). The bed concentration is set here (F 111 keeps it).
  void convergedFlow() {
    dir_.write("control",
               "Wide channel\nG 1 23 8 12 1\nN 0 1 1\nS 1 0.0002 0.01\nF 64 2\nF 314 1 1\nF 237 1 10\n"
               "F 237 2 10\nF 2 U\nF 37 1\nF 68 2\nF 111 1\nF 41 1\nF 33 50 1\nF 4 0 20 0\n"
               "K 1 2000 50000\nK 4 1 1 1 200 1 1\n");
    dir_.write("unstruc", test::regeneratedGridFile(20, 5, 10, [](int i, int j) {
                 return test::GridLine{0.0, 1.0, 10.0 * i, 4.0 * j};
               }));
    prepareProcess();
    kread();
    ASSERT_GE(allocateUnstructuredArrays(), 0);
    ASSERT_TRUE(runTaskLetters());
    const int steps = KSets.iterGlobalMax;
    const double dt = TimeStep;
    FSets.FlagTSC = 0;
    TimeStep = 1e-20;
    watersolve();
    ASSERT_EQ(ErrorFlag, 0);
    FSets.FlagTSC = 1;
    TimeStep = dt;
    KSets.iterGlobalMax = steps;
    Time = 0;
    for (int s = 1; s <= NoSurface; ++s) Fflux[s] = 0;
    for (DischargeGroup& group : DischargeGroups) group.discharge = 0;
    for (int b = 1; b <= NoBedCells; ++b) Bconc[1][b] = 0.001;
  }

  CaseDir dir_;
  InDir in_{dir_};
};

// Z near 0.5 and near 1: the profile over 0.1 h to 0.6 h of the column in
// the middle of the channel, three quarters down its length, relative to
// its lowest cell there, within 5 % (it keeps within 2 %). beta is what the
// run's vertical sediment diffusivity (CgammaVert) is of the parabolic eddy
// viscosity kappa u* z (1 - z / h) that Rouse's profile assumes, over the
// same depths: the k-epsilon eddy viscosity there is 0.83 of it.
TEST_F(RouseProfile, EquilibriumFollowsRouse) {
  ASSERT_NO_FATAL_FAILURE(convergedFlow());
  double length = 0, width = 0;
  for (int c = 1; c <= NoCells; ++c) {
    length = std::max(length, Cxcenter[c] + Cidist[c]);
    width = std::max(width, Cycenter[c] + Cjdist[c]);
  }
  const std::vector<int> column = test::columnAt(0.75 * length, 0.5 * width);
  const int bottom = column.front();
  const double bed = Czcenter[bottom] - Ckdist[bottom];
  double h = 0;
  for (int c : column) h += 2 * Ckdist[c];
  const double ustar = std::sqrt(300 * Ck[bottom] / 1000);
  ASSERT_GT(ustar, 0.01);
  std::vector<int> checked;
  for (int c : column) {
    const double z = Czcenter[c] - bed;
    if (z >= 0.1 * h && z <= 0.6 * h) checked.push_back(c);
  }
  ASSERT_GE(checked.size(), 4u);

  for (double Z : {0.5, 1.0}) {
    SCOPED_TRACE(Z);
    for (int c = 0; c <= NoCells; ++c) conc[1][c] = conc_old[1][c] = 0;
    // A first guess of the fall velocity for beta 1: the eddy viscosity
    // does not depend on it.
    SSets.SedFallVelocity[1] = Z * kKappa * ustar;
    KSets.iterGlobalMax = 1;
    morphology_tsc();
    double beta = 0;
    for (int c : checked) {
      const double z = Czcenter[c] - bed;
      beta += CgammaVert[c] / (1000 * kKappa * ustar * z * (1 - z / h)) / checked.size();
    }
    EXPECT_GT(beta, 0.7);
    EXPECT_LT(beta, 1.1);
    SSets.SedFallVelocity[1] = Z * kKappa * ustar * beta;
    KSets.iterGlobalMax = 200;  // 10 000 s, tens of settling and mixing times
    morphology_tsc();
    ASSERT_EQ(ErrorFlag, 0);
    const int reference = checked.front();
    ASSERT_GT(conc[1][reference], 0);
    const double a = Czcenter[reference] - bed;
    for (int c : checked) {
      const double z = Czcenter[c] - bed;
      EXPECT_NEAR(conc[1][c] / conc[1][reference] / rouse(z, a, h, Z), 1.0, 0.05) << "z/h " << z / h;
    }
  }
}

}  // namespace
}  // namespace quelm::test
