#include <cmath>
#include <functional>
#include <string>

#include "flow/correction_grid.h"
#include "flow/flow.h"
#include "model/arrays.h"
#include "model/params.h"
#include "support/method_choice.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

// A box of dx 2, dy 1.5, dz 0.5 with CinvAp 1e-3 and the linear correction
// p' = a x + b y + c z. The SIMPLE velocity correction of a cell is
// -(face area / central coefficient) x the change of p' over the cell, so
// every cell, at the boundary or inside, gets
// dU = -dy dz CinvAp a dx, dV = -dx dz CinvAp b dy, dW = -dx dy CinvAp c dz.
class VelocityCorrections : public CorrectionGrid {
 protected:
  static constexpr double dx = 2, dy = 1.5, dz = 0.5, invAp = 1e-3;
  static constexpr double a = 30, b = -20, c = 50;
  static constexpr double dU = -dy * dz * invAp * a * dx;
  static constexpr double dV = -dx * dz * invAp * b * dy;
  static constexpr double dW = -dx * dy * invAp * c * dz;

  void buildLinear(int nI = 3, int nJ = 3, int nK = 3) {
    buildColumns({.nI = nI, .nJ = nJ, .nK = nK, .dx = dx, .dy = dy, .dz = dz});
    forCells([](int p) {
      CinvAp[p] = invAp;
      Cf[p] = a * Cxcenter[p] + b * Cycenter[p] + c * Czcenter[p];
      U[p] = 1, V[p] = 2, W[p] = 3;
    });
  }
};

TEST_F(VelocityCorrections, LinearCorrectionGivesEveryCellTheSameCorrection) {
  buildLinear();
  correctCellVelocities(1, NoCells);
  for (int p = 1; p <= NoCells; ++p) {
    EXPECT_NEAR(U[p], 1 + dU, 1e-12) << "cell " << p;
    EXPECT_NEAR(V[p], 2 + dV, 1e-12) << "cell " << p;
    EXPECT_NEAR(W[p], 3 + dW, 1e-12) << "cell " << p;
  }
}

// The components each selection corrects in a cell with neighbours on every
// side, and in a top cell for the free-surface variant.
TEST_F(VelocityCorrections, SelectionOfTheCorrectedComponents) {
  struct Case {
    const char* name;
    std::function<void()> set;
    bool u, v, w;
  };
  const Case cases[] = {
      {"defaults", [] {}, true, true, true},
      {"defaults with a steep-bed divisor", [] { FSets.SteepBedCorrDivisor = 2; }, true, true, true},
      {"F 69 third value 1", [] { FSets.BedFaceCorrection = 1; }, true, true, false},
      {"F 69 third value 1 with a steep-bed divisor", [] { FSets.BedFaceCorrection = 1, FSets.SteepBedCorrDivisor = 1; }, true, true, true},
      {"F 69 third value 2", [] { FSets.BedFaceCorrection = 2; }, false, false, false},
      {"F 157 = 50", [] { FSets.VelocityCorrectionVariant = 50; }, true, true, true},
      {"F 157 = 1", [] { FSets.VelocityCorrectionVariant = 1; }, true, true, true},
      {"F 157 = 1 with F 69 third value 1", [] { FSets.VelocityCorrectionVariant = 1, FSets.BedFaceCorrection = 1; }, true, true, false},
      {"F 157 = 11", [] { FSets.VelocityCorrectionVariant = 11; }, true, true, true},
      {"F 157 = 30 without free-surface option 11", [] { FSets.VelocityCorrectionVariant = 30; }, false, false, false},
      {"F 157 = 30 with free-surface option 11", [] { FSets.VelocityCorrectionVariant = 30, test::useSurfaceMethod(11); }, true, true, true},
      {"F 157 = 12", [] { FSets.VelocityCorrectionVariant = 12; }, false, false, false},
      {"F 157 = 40", [] { FSets.VelocityCorrectionVariant = 40; }, false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    buildLinear();
    k.set();
    correctCellVelocities(1, NoCells);
    const int inner = cell(1, 1, 1);
    EXPECT_NEAR(U[inner], k.u ? 1 + dU : 1, 1e-12);
    EXPECT_NEAR(V[inner], k.v ? 2 + dV : 2, 1e-12);
    EXPECT_NEAR(W[inner], k.w ? 3 + dW : 3, 1e-12);
    // Variant 30 corrects no top cell.
    if (FSets.VelocityCorrectionVariant == 30) {
      EXPECT_EQ(U[cell(1, 1, 2)], 1);
    }
  }
}

// The share of the standard correction that variants give in one-cell
// columns of two cells side by side, whose depth dz is 0.5 x MinWaterDepth
// (2 x MinWaterDepth for the deep case).
TEST_F(VelocityCorrections, VariantsScaleTheCorrection) {
  struct Case {
    const char* name;
    int variant;
    double minDepth, yield, share;
  };
  const Case cases[] = {
      {"variant 6, half the minimum depth", 6, 2 * dz, 1, 0.25},
      {"variant 6, twice the minimum depth", 6, 0.5 * dz, 1, 1},
      {"variant 6, no minimum depth", 6, 0, 1, 1},
      {"variant 9, yield ratio 0.5", 9, 0, 0.5, 0.125},
      {"variant 9, yield ratio 2", 9, 0, 2, 1},
      {"variant 10, a cell missing an i and a j neighbour", 10, 0, 1, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    buildLinear(2, 1, 1);
    FSets.VelocityCorrectionVariant = k.variant;
    FSets.MinWaterDepth = k.minDepth;
    Cyield.reset();
    if (k.variant == 9) {
      Cyield.allocate(Cvol.size());
      forCells([&](int p) { Cyield[p] = k.yield; });
    }
    correctCellVelocities(1, NoCells);
    for (int p = 1; p <= NoCells; ++p) EXPECT_NEAR(U[p], 1 + k.share * dU, 1e-12) << "cell " << p;
  }
  Cyield.reset();
}

// Variant 3: in a shallow column (depth / sqrt(bottom area) <= 0.1) the
// horizontal corrections are cut to 4.54 (h / ks)^(1/6) sqrt(k) and W is
// not corrected; a deeper column gets the full correction.
TEST_F(VelocityCorrections, ShallowColumnsLimitTheCorrection) {
  struct Case {
    double depth;
    bool shallow;
  };
  for (const Case& k : {Case{1, true}, Case{1.01, false}}) {
    SCOPED_TRACE("depth " + std::to_string(k.depth));
    buildColumns({.nI = 2, .nJ = 1, .nK = 1, .dx = 10, .dy = 10, .dz = k.depth});
    FSets.VelocityCorrectionVariant = 3;
    forCells([&](int p) {
      CinvAp[p] = 1, Ck[p] = 0.01, Croughness[p] = k.depth;
      Cf[p] = 1000 * Cxcenter[p] + 1000 * Czcenter[p];
      U[p] = V[p] = W[p] = 0;
    });
    correctCellVelocities(1, NoCells);
    const double full = -10 * k.depth * 1000 * 10;  // -dy dz CinvAp (dp'/dx) dx
    const double limit = 4.54 * std::sqrt(0.01);
    for (int p = 1; p <= NoCells; ++p) {
      EXPECT_NEAR(U[p], k.shallow ? -limit : full, 1e-9) << "cell " << p;
      EXPECT_EQ(V[p], 0);
      EXPECT_EQ(W[p], 0);
    }
  }
}

// Variant 5 at the corners of one-cell columns: a correction of -1 m/s on
// U = 0.5 m/s is cut to a fifth of U, so U rises by 0.1 m/s.
TEST_F(VelocityCorrections, CornerCorrectionAtMostAFifthOfTheSpeed) {
  buildColumns({.nI = 2, .nJ = 2, .nK = 1});
  FSets.VelocityCorrectionVariant = 5;
  forCells([](int p) { CinvAp[p] = 1, U[p] = 0.5, V[p] = -0.3, Cf[p] = 0; });
  Cf[cell(1, 0)] = Cf[cell(1, 1)] = -1;  // dp' = -1 over the west cells
  correctCellVelocities(1, NoCells);
  EXPECT_NEAR(U[cell(0, 0)], 0.6, 1e-12);
  EXPECT_NEAR(U[cell(1, 0)], 0.6, 1e-12);
  EXPECT_EQ(V[cell(0, 0)], -0.3);
}

}  // namespace
}  // namespace quelm::test
