// The linear-elastic body of letter N with F 248 = 1: a column under its own
// weight carries the weight above each cell, the yield classes, the
// refusals and the monitoring report of cell 950.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bed/bed.h"
#include "flow/flow_grid.h"
#include "model/arrays.h"
#include "model/cell_arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "support/box_grid.h"
#include "support/text_lines.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;

int linesStartingWith(const std::string& text, const std::string& start) {
  int n = 0;
  for (const std::string& line : test::textLines(text)) n += line.rfind(start, 0) == 0;
  return n;
}

TEST(StressYield, RatioAndClass) {
  struct Case {
    double horizontal, vertical, ratio;
    int yieldClass;
  } cases[] = {
      {0, 0, 0, 0},           // no stress at all
      {-50, -950, 0.9, 1},    // on the lower bound
      {-1050, 50, 1.1, 1},    // on the upper bound
      {-100, -100, 0, 0},     // equal stresses
      {-300, -100, 0.5, 0},
      {-1000, 0, 1, 1},
      {100, -300, 2, 2},
  };
  for (const Case& k : cases) {
    const double r = stressYieldRatio(k.horizontal, k.vertical);
    EXPECT_NEAR(r, k.ratio, 1e-12) << k.horizontal << " " << k.vertical;
    EXPECT_EQ(stressYieldClass(k.ratio), k.yieldClass) << k.ratio;
  }
  EXPECT_NEAR(lameLambda(6.5e7, 0.25), 6.5e7 * 0.25 / (1.25 * 0.5), 1e-6);
}

// The horizontal stress of the plane-stress relation, by hand: held
// sideways it is nu times the vertical stress E / (1 - nu^2) x strain.
TEST(StressYield, PlaneStressHorizontal) {
  struct Case {
    double e, nu, horizontal, vertical, stress;
  } cases[] = {
      {6.5e7, 0.4, 0, -1e-3, -0.4 * 6.5e7 / 0.84 * 1e-3},  // held: nu x the vertical stress, not nu (1 - nu^2)
      {6.5e7, 0, 2e-4, -1e-3, 6.5e7 * 2e-4},               // no Poisson effect: E x its own strain
      {1e8, 0.5, 0, -1e-3, -0.5 * 1e8 / 0.75 * 1e-3},      // the bound of F 247 stays finite
      {1e8, 0.25, 1e-3, 1e-3, 1e8 / 0.9375 * 1.25e-3},
  };
  for (const Case& k : cases)
    EXPECT_NEAR(planeStressHorizontal(k.e, k.nu, k.horizontal, k.vertical), k.stress, 1e-9 * std::fabs(k.stress))
        << k.e << " " << k.nu;
}

// Lame's law by hand, lambda and 2 mu from E and nu: (lambda + 2 mu) x the
// strain along + lambda x the strain across (it took lambda + 4 mu along).
TEST(StressYield, LameNormalStress) {
  struct Case {
    double e, nu, along, across, stress;
  } cases[] = {
      {1e8, 0.25, 1e-3, 0, 1.2e5},        // lambda 4e7, 2 mu 8e7
      {1e8, 0.25, 0, 1e-3, 4e4},          // across only: lambda
      {1e8, 0.25, 1e-3, 1e-3, 1.6e5},     // even stretch: 2 (lambda + mu)
      {6.5e7, 0.3, -1e-3, 0, -8.75e4},    // lambda 3.75e7, 2 mu 5e7
      {6.5e7, 0, 2e-4, -1e-3, 6.5e7 * 2e-4},  // no Poisson effect: E x its own strain
  };
  for (const Case& k : cases)
    EXPECT_NEAR(lameNormalStress(lameLambda(k.e, k.nu), k.e / (1 + k.nu), k.along, k.across), k.stress,
                1e-9 * std::fabs(k.stress))
        << k.e << " " << k.nu;
}

class ElasticColumn : public test::FlowGridTest {
 protected:
  // A column of nK cells dz high, 1 m x 1 m, free at its sides and top.
  void build(int nK, double dz, int nI = 1) {
    test::SmallModel m;
    m.gridI = nI + 4, m.gridK = nK + 2;
    m.maxPoints = 4 * (nI + 1) * (nK + 1) + 100, m.maxSurfaces = 6 * nI * nK + 100, m.maxCells = nI * nK + 10;
    test::allocateSmallModel(m);
    BoxBlock b;
    b.nI = nI, b.nJ = 1, b.nK = nK, b.dz = dz;
    buildGrid(b);
    NoBedCells = nI;
    for (Table2<double>* t : {&Cforces}) {
      if (!t->allocated()) {
        ASSERT_TRUE(t->allocate(13, NoCells + 1));
      }
    }
    if (!Cyield.allocated()) {
      ASSERT_TRUE(Cyield.allocate(NoCells + 1));
      ASSERT_TRUE(Cyieldcount.allocate(NoCells + 1));
    }
    FSets.SlopeStabilityMethod = 1;
    TimeStep = 1e-20;
    top_ = nK * dz;
  }
  // The weight of the material above the centre of cell c, in Pa.
  double weightAbove(int c) const { return 9810 * (top_ - Czcenter[c]); }
  double top_ = 0;
};

// The vertical stress below the top cell is the weight of the material
// above the cell centre, in compression, whatever E and nu, and the
// horizontal stress of the column, held from moving sideways, nu times it
// (it was nu (1 - nu^2) times it, below what any elastic relation gives);
// the converged displacements do not change with more iterations.
TEST_F(ElasticColumn, ColumnCarriesTheWeightAboveEachCell) {
  struct Case {
    double e, nu;
  } cases[] = {{6.5e7, 0.4}, {3e8, 0.2}, {6.5e7, 0.5}, {6.5e7, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE("E " + std::to_string(k.e) + " nu " + std::to_string(k.nu));
    build(8, 0.5);
    FSets.ElasticModulus = k.e, FSets.PoissonRatio = k.nu;
    KSets.iterGlobalMax = 200;
    computeForces();
    std::vector<double> w(W.data(), W.data() + NoCells + 1);
    for (int c = 1; c <= NoCells; ++c) {
      if (Ccellt[c] == 0) continue;  // the top cell's gradient is one-sided
      EXPECT_LT(Cforces[2][c], 0) << "compression in cell " << c;
      EXPECT_NEAR(-Cforces[2][c], weightAbove(c), 0.02 * weightAbove(c)) << "cell " << c;
      EXPECT_NEAR(Cforces[0][c], k.nu * Cforces[2][c], 1e-9 * weightAbove(c)) << "cell " << c;
      EXPECT_NEAR(Cyield[c], (1 - k.nu) / (1 + k.nu), 1e-9) << "cell " << c;
      EXPECT_NEAR(U[c], 0, 1e-12);
      EXPECT_NEAR(V[c], 0, 1e-12);
    }
    KSets.iterGlobalMax = 400;
    computeForces();
    for (int c = 1; c <= NoCells; ++c) EXPECT_NEAR(W[c], w[c], 1e-9 * std::fabs(w[c]) + 1e-15) << "cell " << c;
  }
}

// Form 4 takes the stresses of the displacements by Lame's law: a column
// held from moving sideways carries nu / (1 - nu) of its vertical stress
// across (yield ratio 1 - 2 nu) and, its vertical displacements solved with
// the confined modulus lambda + 2 mu, the weight above each cell (with the
// stiffness form's E / (1 - nu^2) it carried (1 - nu)^2 / (1 - 2 nu) times
// the weight, 1.225 at nu 0.3).
TEST_F(ElasticColumn, FormFourFollowsLamesLaw) {
  for (double nu : {0.3, 0.2, 0.0}) {
    SCOPED_TRACE("nu " + std::to_string(nu));
    build(8, 0.5);
    FSets.ElasticModulus = 6.5e7, FSets.PoissonRatio = nu;
    FSets.ElasticForm = 4;
    KSets.iterGlobalMax = 200;
    computeForces();
    for (int c = 1; c <= NoCells; ++c) {
      if (Ccellt[c] == 0 || Ccellb[c] == 0) continue;  // one-sided gradients at the ends
      EXPECT_NEAR(-Cforces[2][c], weightAbove(c), 0.01 * weightAbove(c)) << "cell " << c;
      EXPECT_NEAR(Cforces[0][c], nu / (1 - nu) * Cforces[2][c], 1e-9 * weightAbove(c)) << "cell " << c;
      EXPECT_NEAR(Cyield[c], 1 - 2 * nu, 1e-9) << "cell " << c;
    }
  }
  FSets.ElasticForm = 9;
}

// K 1 = 0 only clears the displacements and the first three stress rows.
TEST_F(ElasticColumn, NoIterationOnlyClears) {
  build(3, 0.5);
  for (int c = 1; c <= NoCells; ++c) {
    U[c] = V[c] = W[c] = 1;
    for (int row = 0; row < 13; ++row) Cforces[row][c] = 7;
    Cyield[c] = 5, Cyieldcount[c] = 2;
  }
  KSets.iterGlobalMax = 0;
  computeForces();
  for (int c = 1; c <= NoCells; ++c) {
    EXPECT_EQ(U[c] + V[c] + W[c], 0);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(Cforces[row][c], 0);
    for (int row = 3; row < 13; ++row) EXPECT_EQ(Cforces[row][c], 7);
    EXPECT_EQ(Cyield[c], 5);
    EXPECT_EQ(Cyieldcount[c], 2);
  }
}

// The monitoring lines of cell 950 appear once per iteration in form 9 on a
// grid of at least 950 cells, never in another form.
TEST_F(ElasticColumn, MonitoringCellReport) {
  struct Case {
    int form, iterations, lines;
  } cases[] = {{9, 2, 2}, {4, 2, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE("F 259 " + std::to_string(k.form));
    build(10, 0.2, 96);
    ASSERT_GE(NoCells, 950);
    std::remove("rezizo");
    FSets.ElasticForm = k.form;
    KSets.iterGlobalMax = k.iterations;
    computeForces();
    const std::string log = dir_.read("rezizo");
    EXPECT_EQ(linesStartingWith(log, "Forces cell 950 (Newton): "), k.lines);
    EXPECT_EQ(linesStartingWith(log, "Stresses cell 950 (Pa): "), k.lines);
  }
  FSets.ElasticForm = 9;
}

// A block 10 m wide and 10 m high of 1 m cells, free at its sides and top,
// settles under its own weight by gamma z (H - z / 2) / E' at height z, E'
// = E / (1 - nu^2) in the forms of the stiffness coefficients (9 and any
// other value), the confined modulus E (1 - nu) / ((1 + nu) (1 - 2 nu)) in
// form 4, the shear modulus E / (1 + nu) in form 5: bounded, and
// within 4 % of the hand value at the top cell. Form 2, whose coefficients
// need a stress flux a body at rest does not have, is refused; form 4 with
// nu = 0.4, whose horizontal displacements grow each iteration, ends the run
// with the reason (it gave 3.6e5 m after 30 iterations and 8.8e73 m after
// 200, ending as normal).
TEST_F(ElasticColumn, EveryFormBoundedOrRefused) {
  constexpr double kE = 6.5e7, kHeight = 10, kGamma = 9810;
  struct Case {
    int form;
    double nu, modulus;
  } cases[] = {
      {9, 0.4, kE / (1 - 0.4 * 0.4)}, {1, 0.4, kE / (1 - 0.4 * 0.4)},
      {4, 0.3, kE * 0.7 / (1.3 * 0.4)}, {5, 0.4, kE / (1 + 0.4)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("F 259 " + std::to_string(k.form));
    build(10, 1.0, 10);
    FSets.ElasticModulus = kE, FSets.PoissonRatio = k.nu;
    FSets.ElasticForm = k.form;
    KSets.iterGlobalMax = 200;
    computeForces();
    const double z = kHeight - 0.5;  // the top cells' centres
    const double hand = kGamma * z * (kHeight - z / 2) / k.modulus;
    double lowest = 0;
    for (int c = 1; c <= NoCells; ++c) {
      ASSERT_TRUE(std::isfinite(W[c]) && std::isfinite(U[c])) << "cell " << c;
      EXPECT_LT(std::fabs(U[c]), 0.1 * hand) << "cell " << c;
      lowest = std::min(lowest, W[c]);
    }
    EXPECT_NEAR(-lowest, hand, 0.04 * hand);
  }
  FSets.ElasticForm = 2;
  EXPECT_EXIT(computeForces(), ::testing::ExitedWithCode(255), "");
  EXPECT_NE(dir_.read("rezizo.mpi1").find("F 259 2 builds the displacement coefficients from the stress flux"),
            std::string::npos);
  FSets.ElasticForm = 4;
  FSets.PoissonRatio = 0.4;
  EXPECT_EXIT(computeForces(), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_NE(dir_.read("rezizo.mpi1").find("Error for letter N: the displacements diverged at iteration "),
            std::string::npos);
  FSets.ElasticForm = 9;
}

// Form 4 with a Poisson ratio of 0.5 would make Lame's lambda infinite.
TEST_F(ElasticColumn, FormFourRefusesPoissonRatioOneHalf) {
  build(2, 0.5);
  FSets.ElasticForm = 4;
  FSets.PoissonRatio = 0.5;
  KSets.iterGlobalMax = 1;
  EXPECT_EXIT(computeForces(), ::testing::ExitedWithCode(255), "");
  EXPECT_NE(dir_.read("rezizo.mpi1").find("F 259 4 needs a Poisson ratio below 0.5"), std::string::npos);
}

}  // namespace
}  // namespace quelm::test
