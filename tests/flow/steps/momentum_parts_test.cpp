// The momentum assembly in its serial form and in thread parts, with every
// source term and centre-coefficient rule switched on that the parts once
// left out: the thread count must not change the equation.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <string>
#include <vector>

#include "flow/discretisation/discretisation.h"
#include "flow/flow.h"
#include "flow/flow_grid.h"
#include "flow/steps/steps.h"
#include "flow/turbulence/turbulence.h"
#include "model/cell_arrays.h"
#include "model/flow_state.h"
#include "flow/skewed_parts.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::setField;

struct Assembly {
  std::vector<double> cap, source, invAp;
  double residual = 0;
};

class MomentumParts : public test::FlowGridTest {
 protected:
  void SetUp() override {
    FlowGridTest::SetUp();
    // Columns of 3 cells: 4 x 3 columns of 1 m, so that 4 parts cut columns.
    buildGrid(BoxBlock{.nI = 4, .nJ = 3, .nK = 3, .dz = 0.4}, 0.02, 0.01);
    old_.allocate(FSets.MaxCeller + 2);
    setField(U, [](double x, double y, double z) { return 0.5 + 0.1 * x + 0.05 * z - 0.02 * y; });
    setField(V, [](double x, double y, double z) { return 0.05 * y - 0.03 * x + 0.01 * z; });
    setField(W, [](double x, double, double z) { return 0.01 * x * z; });
    setField(Pres, [](double x, double y, double z) { return 9810 * (1.2 - z) - 3 * x + y; });
    setField(Ck, [](double, double, double z) { return 1e-3 * (1 + z); });
    setField(Ceps, [](double, double, double z) { return 1e-4 * (1 + z); });
    setField(old_, [](double x, double, double z) { return 0.4 + 0.1 * x + 0.04 * z; });
    for (int c = 1; c <= NoCells; ++c) CinvAp[c] = 1e-3;
    RelaxVel = 0.8;
    InvRelaxVel = 1 / RelaxVel;
    for (int n = 1; n <= 3; ++n) ResidualNorm[n] = 1;
    Equation = 1;
    computeEddyViscosity(FirstCell, LastCell);
    FirstSurface = 1;
    LastSurface = NoSurface;
    computeFluxes(FirstSurface, LastSurface);
  }
  void TearDown() override {
    FSets.NoThreads = 0;
    Cf = viewOf(CfOwn);
    Cf_old = viewOf(Cf_oldOwn);
  }

  // The terms that only the serial form used to add.
  void switchOnTerms() {
    FSets.Wind[0] = 6, FSets.Wind[1] = 0.8, FSets.Wind[2] = 0.6;
    FSets.CoriolisFlag = 1;
    FSets.CoriolisParameter = 1e-4;
    FSets.YieldBlockOption = 1;  // pressure gradient by scheme 5, and the block's weight
    FSets.FixedCellFlag = 1;
    Cdeadend[5] = Cdeadend[20] = 1;
    FSets.TriangleVariant = 11;
    Ctrekant[7] = Ctrekant[29] = 1;
    FSets.SteepBedSourceOption = 3;
    ASSERT_TRUE(Barea.allocated());
    for (int c : {1, 16, 34})  // bottom cells of three columns
      Barea[Cbed[c]] = 1.5 * Fareaz[Csurfb[c]];
    FSets.TransientAfterRelaxFlag = 1;
    TimeStep = 5;
  }

  // Component n assembled with `threads` parts (0: the serial form).
  Assembly assemble(int n, int threads, bool skewed = false) {
    FSets.NoThreads = threads;
    setPartSizes();
    if (skewed) skewFlowParts(threads);
    Equation = n;
    computeCoefficients(FirstSurface, LastSurface);
    Cf_old = viewOf(old_);
    assembleMomentum(n, threads > 0);
    Assembly a;
    for (int c = 1; c <= NoCells; ++c) {
      a.cap.push_back(Cap[c]);
      a.source.push_back(Csource[c]);
      a.invAp.push_back(CinvAp[c]);
    }
    a.residual = MaxResidual[n];
    equalFlowParts();
    FSets.NoThreads = 0;
    return a;
  }

  static void expectSame(const Assembly& a, const Assembly& b, const char* what) {
    SCOPED_TRACE(what);
    for (size_t i = 0; i < a.cap.size(); ++i) {
      EXPECT_NEAR(b.cap[i], a.cap[i], 1e-12 * std::fabs(a.cap[i])) << "Cap of cell " << i + 1;
      EXPECT_NEAR(b.source[i], a.source[i], 1e-12 * (std::fabs(a.source[i]) + 1)) << "Csource of cell " << i + 1;
      EXPECT_NEAR(b.invAp[i], a.invAp[i], 1e-12 * std::fabs(a.invAp[i])) << "CinvAp of cell " << i + 1;
    }
    EXPECT_NEAR(b.residual, a.residual, 1e-12 * a.residual);
  }

  Vec1<double> old_;
};

TEST_F(MomentumParts, OneAndFourPartsAssembleTheSerialEquation) {
  switchOnTerms();
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const Assembly serial = assemble(n, 0);
    const Assembly one = assemble(n, 1), four = assemble(n, 4), skewed = assemble(n, 4, true);
    expectSame(serial, one, "one part");
    expectSame(serial, four, "four parts");
    expectSame(serial, skewed, "four parts cut far from equal");
  }
}

// The momentum set-up (eddy viscosity, fluxes, neighbour coefficients) in
// thread parts, where the cells' and the surfaces' passes share a region:
// every value is the serial one, bit for bit, in any number of parts.
TEST_F(MomentumParts, SetUpInPartsIsTheSerialOne) {
  struct SetUp {
    std::vector<double> gamma, flux, cae, caw, can, cas, cat, cab;
  };
  auto prepare = [](int threads, bool skewed) {
    FSets.NoThreads = threads;
    setPartSizes();
    if (skewed) skewFlowParts(threads);
    Equation = 1;
    FluxesComputed = 1;
    for (int s = 1; s <= NoSurface; ++s) Fflux[s] = -1;
    prepareMomentumCoefficients(threads > 0, false);
    SetUp out;
    for (int c = 1; c <= NoCells; ++c) {
      out.gamma.push_back(Cgamma[c]);
      out.cae.push_back(Cae[c]), out.caw.push_back(Caw[c]), out.can.push_back(Can[c]);
      out.cas.push_back(Cas[c]), out.cat.push_back(Cat[c]), out.cab.push_back(Cab[c]);
    }
    for (int s = 1; s <= NoSurface; ++s) out.flux.push_back(Fflux[s]);
    equalFlowParts();
    FSets.NoThreads = 0;
    return out;
  };
  for (int c = 1; c <= NoCells; ++c) CinvAp[c] = 1e-3 * (1 + 0.2 * std::sin(c));
  omp_set_num_threads(3);
  const SetUp serial = prepare(0, false);
  for (const auto& [threads, skewed] : {std::pair{1, false}, {2, false}, {3, false}, {4, false}, {5, false}, {4, true}}) {
    SCOPED_TRACE(std::to_string(threads) + (skewed ? " skewed" : "") + " parts");
    const SetUp p = prepare(threads, skewed);
    EXPECT_EQ(p.gamma, serial.gamma);
    EXPECT_EQ(p.flux, serial.flux);
    EXPECT_EQ(p.cae, serial.cae);
    EXPECT_EQ(p.caw, serial.caw);
    EXPECT_EQ(p.can, serial.can);
    EXPECT_EQ(p.cas, serial.cas);
    EXPECT_EQ(p.cat, serial.cat);
    EXPECT_EQ(p.cab, serial.cab);
  }
  omp_set_num_threads(1);
}

// The terms change the equation: without them the serial assembly differs.
TEST_F(MomentumParts, TheTermsTakePart) {
  const Assembly plain = assemble(3, 0);
  switchOnTerms();
  const Assembly full = assemble(3, 0);
  int changed = 0;
  for (size_t i = 0; i < plain.cap.size(); ++i)
    changed += plain.cap[i] != full.cap[i] || plain.source[i] != full.source[i];
  EXPECT_EQ(changed, static_cast<int>(plain.cap.size()));
}

// The inverse centre coefficient of the consistent coupling (F 171 1),
// 1 / (Ap - sum of the neighbour coefficients), by hand: a steady interior
// cell whose centre is only its neighbours' sum relaxed by 0.9 gets 10
// times the plain 1 / Ap; a source counts in full; without relaxation the
// difference vanishes and the floor of Ap / 100 holds it.
TEST(ConsistentCoupling, InverseCentreByHand) {
  struct Case {
    double cap, neighbourSum, expected;
  } cases[] = {
      {10.0, 9.0, 1.0},      // Ap = 9 / 0.9
      {12.0, 9.0, 1 / 3.0},  // Ap = (1.8 + 9) / 0.9: a source of 1.8
      {10.0, 10.0, 10.0},    // relaxation 1 and no source: floored
  };
  for (const Case& c : cases)
    EXPECT_NEAR(consistentInverseCentre(c.cap, c.neighbourSum), c.expected, 1e-12) << c.cap << " " << c.neighbourSum;
}

}  // namespace
}  // namespace quelm::test
