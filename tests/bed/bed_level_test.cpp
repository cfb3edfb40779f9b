// Bed-level change of a sediment step with the two bed layers: the change of
// each size from the bottom cell's balance or from settling minus pick-up,
// the layer update with its worked examples, the per-size mass balance over
// random layer states, the one-size thickness rules and the warnings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bed/bed.h"
#include "bed/bed_cells.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "support/box_grid.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::CaseDir;
using test::InDir;
using test::randomFractions;
using test::uniform;

constexpr double LevelArea = 1.7;          // Barea of every bed cell (m2)
constexpr double LevelFallVelocity = 0.01;  // m/s

// Mass (kg) of a bed volume (m3) of the fixture's sediment.
double levelBedMass(double volume) { return volume * 1000 * FSets.SedDensity * FSets.SolidFraction; }

// Bed cells 1..n on a small model, bed cell r over bottom cell r with bottom
// surface r, no neighbours, areas Area; TimeStep 1 s and the default solid
// fraction and density.
class BedLevel : public ::testing::Test {
 protected:
  void SetUp() override {
    test::allocateSmallModel();
    std::remove("rezizo.mpi1");  // the allocation's line: the tests read what the updates write
    useModel(2, 1);
  }

  static void useModel(int sizes, int bedCells) {
    test::allocateSedimentTables(sizes, FSets.NoBedLayers);
    test::placeBedCells(bedCells, LevelArea, 2);
    for (int q = 1; q <= std::min(sizes, MaxSizes); ++q) SSets.SedFallVelocity[q] = LevelFallVelocity;
  }

  static void setLayers(int r, double h1, const std::vector<double>& fa, double h0, const std::vector<double>& fb) {
    BSedDistrib[1][0][r] = h1;
    BSedDistrib[0][0][r] = h0;
    for (int q = 1; q <= GSets.NoSizes; ++q) {
      BSedDistrib[1][q][r] = fa[q - 1];
      BSedDistrib[0][q][r] = fb[q - 1];
    }
  }

  // Sets the inputs of bed cell r so that size q changes by `change` (m):
  // by pick-up alone for the flux balance; by settling for a deposit and by
  // pick-up for an erosion under deposition and pick-up.
  static void imposeChange(TwoLayerRule rule, int r, int q, double change) {
    const double flux = change * FSets.SolidFraction * LevelArea / (TimeStep * 0.001);  // kg/s into the bed
    conc[q][Bcellt[r]] = 0;
    BErosionFlux[q][r] = 0;
    if (rule == TwoLayerRule::FluxBalance)
      BErosionFlux[q][r] = flux;
    else if (flux > 0)
      conc[q][Bcellt[r]] = flux / (1000 * LevelArea * LevelFallVelocity);
    else
      BErosionFlux[q][r] = -flux;
  }

  static void update(TwoLayerRule rule, double A) {
    if (rule == TwoLayerRule::FluxBalance)
      updateBedTSC1(A);
    else
      updateBedTSC2(A);
  }

  std::string processLog() const { return dir_.exists("rezizo.mpi1") ? dir_.read("rezizo.mpi1") : ""; }

  static std::string testName() {
    return std::string("bed-level-") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }

  CaseDir dir_{testName()};
  InDir in_{dir_};
};

const char* ruleName(TwoLayerRule rule) {
  return rule == TwoLayerRule::FluxBalance ? "flux balance" : "deposition and pick-up";
}

// The balance of the bottom cell: pick-up and the four side neighbours and
// the top neighbour bring sediment in, the bed-cell coefficient takes it out
// at the cell's own concentration. One size takes the top coefficient of the
// equation arrays, several sizes their own.
TEST_F(BedLevel, BalanceOfTheBottomCell) {
  for (int sizes : {1, 2}) {
    SCOPED_TRACE(sizes);
    useModel(sizes, 1);
    TimeStep = 10;
    Barea[1] = 2;
    const int c = 1;
    Ccelln[c] = 2, Ccells[c] = 3, Ccellw[c] = 4, Ccelle[c] = 5, Ccellt[c] = 6;
    Can[c] = 1, Cas[c] = 2, Caw[c] = 3, Cae[c] = 4, Cat[c] = 5;
    for (int q = 1; q <= sizes; ++q) {
      const double values[] = {0.6, 0.1, 0.2, 0.3, 0.4, 0.5};  // own, n, s, w, e, t
      for (int k = 0; k < 6; ++k) conc[q][c + k] = values[k];
      CatSize[q][c] = 7;
      BErosionFlux[q][1] = 0.5;
      BexchangeCoef[q][1] = 2;
    }
    setLayers(1, 0.01, {1.0, 0.0}, 0.5, {1.0, 0.0});
    updateBedTSC1(0.01);
    // in = 0.5 + 0.1 + 0.4 + 0.9 + 1.6 + top x 0.5, out = 2 x 0.6; the change
    // is 10 s x 0.001 x (in - out) / 0.5 / 2 m2.
    const double change = sizes == 1 ? 0.048 : 0.058;
    EXPECT_NEAR(Bedmove[1], sizes * change, 1e-15);
    for (int q = 1; q <= sizes; ++q) EXPECT_NEAR(BedchangeSize[q], 0.5 * 2 * change * 1000, 1e-10);
  }
}

// Deposition and pick-up: without sediment in the bottom cell the bed loses
// the pick-up; without pick-up it gains what settles through the bottom
// face, whose horizontal area may differ from the column's.
TEST_F(BedLevel, SettlingMinusPickup) {
  struct Case {
    const char* name;
    int sizes;
    double conc, pickup, expected;
  } cases[] = {
      // 10 s x 0.001 x 3 kg/s / 0.5 / 2 m2
      {"pick-up, one size", 1, 0, 3, -0.03},
      {"pick-up, two sizes", 2, 0, 3, -0.03},
      // 10 s x 0.02 x 1.5 m2 x 0.01 m/s / 0.5 / 2 m2
      {"settling, one size", 1, 0.02, 0, 0.003},
      {"settling, two sizes", 2, 0.02, 0, 0.003},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    useModel(k.sizes, 1);
    TimeStep = 10;
    Barea[1] = 2;
    Fareaz[1] = 1.5;
    for (int q = 1; q <= k.sizes; ++q) {
      conc[q][1] = k.conc;
      BErosionFlux[q][1] = k.pickup;
      BexchangeCoef[q][1] = 99;  // not used by this method
    }
    setLayers(1, 0.01, {1.0, 0.0}, 0.5, {1.0, 0.0});
    updateBedTSC2(0.01);
    EXPECT_NEAR(Bedmove[1], k.sizes * k.expected, 1e-15);
  }
}

// Two sizes, a full active layer of 0.01 m (0.5 and 0.5) on 0.1 m of
// inactive layer (0.3 and 0.7), changes 0.002 and 0 m.
TEST_F(BedLevel, WorkedExamples) {
  struct Case {
    TwoLayerRule rule;
    double active1, active2, inactive1, inactive2;
  } cases[] = {
      {TwoLayerRule::FluxBalance, 0.6, 0.4, 0.30392, 0.69608},
      {TwoLayerRule::DepositionPickup, 0.58333, 0.41667, 0.30556, 0.69444},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(ruleName(k.rule));
    useModel(2, 1);
    setLayers(1, 0.01, {0.5, 0.5}, 0.1, {0.3, 0.7});
    imposeChange(k.rule, 1, 1, 0.002);
    imposeChange(k.rule, 1, 2, 0.0);
    update(k.rule, 0.01);
    EXPECT_NEAR(Bedmove[1], 0.002, 1e-12);
    EXPECT_NEAR(BSedDistrib[1][0][1], 0.01, 1e-12);
    EXPECT_NEAR(BSedDistrib[0][0][1], 0.102, 1e-12);
    EXPECT_NEAR(BSedDistrib[1][1][1], k.active1, 1e-5);
    EXPECT_NEAR(BSedDistrib[1][2][1], k.active2, 1e-5);
    EXPECT_NEAR(BSedDistrib[0][1][1], k.inactive1, 1e-5);
    EXPECT_NEAR(BSedDistrib[0][2][1], k.inactive2, 1e-5);
    EXPECT_EQ(processLog(), "");
  }
}

// A random layer state of one bed cell and the changes of its sizes.
struct LayerState {
  double A = 0.01;
  double h1 = 0, h0 = 0;
  std::vector<double> fa, fb, change;
};

// Builds random states that reach one way of the layer update, and says
// whether the layers afterwards (h1, h0) show that way was taken.
struct StateKind {
  const char* name;
  std::function<void(std::mt19937&, LayerState&)> make;
  std::function<bool(const LayerState& before, double h1, double h0)> reached;
};

// Each size loses the given share of what the active layer holds of it.
void erodeShares(std::mt19937& rng, LayerState& s, double lo, double hi) {
  for (size_t q = 0; q < s.fa.size(); ++q) s.change[q] = -uniform(rng, lo, hi) * s.h1 * s.fa[q];
}

std::vector<StateKind> stateKinds() {
  const auto start = [](std::mt19937& rng, LayerState& s, double h1, double h0) {
    const int n = std::uniform_int_distribution<int>(2, 5)(rng);
    s.A = uniform(rng, 0.005, 0.05);
    s.h1 = h1 * s.A;
    s.h0 = h0 * s.A;
    s.fa = randomFractions(rng, n);
    s.fb = randomFractions(rng, n);
    s.change.assign(n, 0.0);
  };
  return {
      {"erosion refilled from the inactive layer",
       [=](std::mt19937& rng, LayerState& s) {
         start(rng, s, 1, uniform(rng, 2, 20));
         erodeShares(rng, s, 0.05, 0.9);
       },
       [](const LayerState& b, double h1, double h0) { return h1 == b.h1 && h0 < b.h0; }},
      {"erosion refilled, one size eroded beyond what it holds",
       [=](std::mt19937& rng, LayerState& s) {
         start(rng, s, 1, uniform(rng, 2, 20));
         erodeShares(rng, s, 0.05, 0.5);
         s.change[0] = -uniform(rng, 1.2, 3) * s.h1 * s.fa[0];
       },
       [](const LayerState& b, double h1, double h0) { return h1 == b.h1 && h0 < b.h0; }},
      {"erosion of an active layer without inactive layer",
       [=](std::mt19937& rng, LayerState& s) {
         start(rng, s, uniform(rng, 0.3, 1), 0);
         s.h0 = rng() % 2 ? 0 : 1e-16;  // empty, or thinner than an empty layer
         erodeShares(rng, s, 0.05, 0.9);
       },
       [](const LayerState& b, double h1, double h0) { return h0 == 0 && h1 > 0 && h1 < b.h1; }},
      {"erosion of all sediment",
       [=](std::mt19937& rng, LayerState& s) {
         start(rng, s, uniform(rng, 0.3, 1), 0);
         erodeShares(rng, s, 1.0, 2.0);
       },
       [](const LayerState&, double h1, double h0) { return h1 == 0 && h0 == 0; }},
      {"erosion merging a thin inactive layer",
       [=](std::mt19937& rng, LayerState& s) {
         start(rng, s, 1, 0);
         erodeShares(rng, s, 0.6, 0.95);
         double net = 0;
         for (double d : s.change) net -= d;
         s.h0 = uniform(rng, 0.05, 0.9) * net;
       },
       [](const LayerState& b, double h1, double h0) { return h0 == 0 && h1 < b.h1; }},
      {"merge with one size eroded beyond what it holds",
       [=](std::mt19937& rng, LayerState& s) {
         start(rng, s, 1, 0);
         erodeShares(rng, s, 0.6, 0.95);
         s.change[1] = -uniform(rng, 1.1, 2) * s.h1 * s.fa[1];
         double net = 0;
         for (size_t q = 0; q < s.change.size(); ++q) net += std::max(s.change[q], -s.h1 * s.fa[q]);
         s.h0 = uniform(rng, 0.05, 0.9) * -net;
       },
       [](const LayerState& b, double h1, double h0) { return h0 == 0 && h1 < b.h1; }},
      {"deposition onto a full active layer",
       [=](std::mt19937& rng, LayerState& s) {
         start(rng, s, 1, uniform(rng, 1, 20));
         for (double& d : s.change) d = uniform(rng, 0, 1.5) * s.A / s.change.size();
         s.change[0] = -uniform(rng, 0, 1.5) * s.h1 * s.fa[0];  // sometimes beyond what it holds
         s.change[1] += 2 * s.h1 * s.fa[0];                     // keeps the net a deposit
       },
       [](const LayerState& b, double h1, double h0) { return h1 == b.h1 && h0 > b.h0; }},
      {"deposition onto a part-filled active layer over an inactive one",
       [=](std::mt19937& rng, LayerState& s) {
         start(rng, s, uniform(rng, 0.2, 0.9), uniform(rng, 1, 20));
         for (double& d : s.change) d = uniform(rng, 0, 1.5) * s.h1 / s.change.size();
       },
       [](const LayerState& b, double h1, double h0) { return h1 == b.h1 && h0 > b.h0; }},
      {"deposition into the active layer",
       [=](std::mt19937& rng, LayerState& s) {
         start(rng, s, uniform(rng, 0, 0.5), 0);
         for (double& d : s.change) d = uniform(rng, 0.01, 0.4) * s.A / s.change.size();
       },
       [](const LayerState& b, double h1, double h0) { return h0 == 0 && h1 > b.h1 && h1 < b.A; }},
      {"deposition overflowing the active layer",
       [=](std::mt19937& rng, LayerState& s) {
         start(rng, s, uniform(rng, 0, 1), 0);
         s.h0 = rng() % 2 ? 0 : 1e-16;
         for (double& d : s.change) d = uniform(rng, 1, 3) * s.A / s.change.size();
       },
       [](const LayerState& b, double h1, double h0) { return h1 == b.A && h0 > 0; }},
  };
}

// Over random layer states every size's volume in the two layers (thickness
// times fraction, summed over both) changes by exactly its own change: a
// size eroded beyond what the active layer holds of it takes the rest from
// the inactive layer, and only a size eroded beyond what both hold loses
// just that; the volume it lacked is what ErosionDefect gained. Bedmove is
// the unclipped sum, and a layer with sediment keeps fractions summing to 1.
TEST_F(BedLevel, EverySizeKeepsItsMassOverRandomLayerStates) {
  std::mt19937 rng(44);
  for (TwoLayerRule rule : {TwoLayerRule::FluxBalance, TwoLayerRule::DepositionPickup}) {
    for (const StateKind& kind : stateKinds()) {
      SCOPED_TRACE(std::string(ruleName(rule)) + ": " + kind.name);
      for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        LayerState s;
        kind.make(rng, s);
        const int n = static_cast<int>(s.fa.size());
        useModel(n, 1);
        setLayers(1, s.h1, s.fa, s.h0, s.fb);
        double sum = 0;
        for (int q = 1; q <= n; ++q) {
          imposeChange(rule, 1, q, s.change[q - 1]);
          sum += s.change[q - 1];
        }
        update(rule, s.A);

        const double h1 = BSedDistrib[1][0][1], h0 = BSedDistrib[0][0][1];
        ASSERT_TRUE(kind.reached(s, h1, h0)) << "h1 " << h1 << " h0 " << h0;
        EXPECT_NEAR(Bedmove[1], sum, 1e-15);
        double shortfall = 0;
        for (int q = 1; q <= n; ++q) {
          const double before = s.h1 * s.fa[q - 1] + s.h0 * s.fb[q - 1];
          const double after = h1 * BSedDistrib[1][q][1] + h0 * BSedDistrib[0][q][1];
          const double held = s.h1 * s.fa[q - 1] + s.h0 * s.fb[q - 1];
          if (held + s.change[q - 1] < 0) {
            EXPECT_NEAR(after - before, -held, 1e-12) << "clipped size " << q;
            shortfall += after - before - s.change[q - 1];
          } else {
            EXPECT_NEAR(after - before, s.change[q - 1], 1e-12) << "size " << q;
          }
        }
        EXPECT_NEAR(shortfall, -ErosionDefect / levelBedMass(LevelArea), 1e-12);
        for (int layer : {1, 0}) {
          if (BSedDistrib[layer][0][1] <= 0) continue;
          double fractions = 0;
          for (int q = 1; q <= n; ++q) fractions += BSedDistrib[layer][q][1];
          EXPECT_NEAR(fractions, 1.0, 1e-12) << "layer " << layer;
        }
        ASSERT_EQ(processLog(), "");
      }
    }
  }
}

// Eroding all sediment leaves both layers empty: the flux balance keeps an
// active layer of size 1 only, deposition and pick-up one of no size, and
// neither writes a message.
TEST_F(BedLevel, ErodingAllSediment) {
  struct Case {
    TwoLayerRule rule;
    double size1;
  } cases[] = {{TwoLayerRule::FluxBalance, 1.0}, {TwoLayerRule::DepositionPickup, 0.0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(ruleName(k.rule));
    useModel(3, 1);
    setLayers(1, 0.006, {0.2, 0.3, 0.5}, 0, {0.1, 0.1, 0.8});
    for (int q = 1; q <= 3; ++q) imposeChange(k.rule, 1, q, -0.004);
    update(k.rule, 0.01);
    EXPECT_EQ(BSedDistrib[1][0][1], 0.0);
    EXPECT_EQ(BSedDistrib[0][0][1], 0.0);
    EXPECT_EQ(BSedDistrib[1][1][1], k.size1);
    EXPECT_EQ(BSedDistrib[1][2][1], 0.0);
    EXPECT_EQ(BSedDistrib[1][3][1], 0.0);
    // 0.012 m asked, 0.006 m there.
    EXPECT_NEAR(Bedmove[1], -0.012, 1e-15);
    EXPECT_NEAR(ErosionDefect, levelBedMass(-0.006) * LevelArea, 1e-9);
    EXPECT_EQ(processLog(), "");
  }
}

// What the layers must leave exactly as they were: a bed cell without a
// bottom cell (Bedmove 0 whatever its inputs), and a net change within 1e-9
// m, even when one size is eroded and another deposited.
TEST_F(BedLevel, LayersLeftAsTheyWere) {
  struct Case {
    const char* name;
    bool bottomCell;
    double change1, change2, bedmove;
  } cases[] = {
      {"no bottom cell", false, 0.003, 0.001, 0},
      {"net change 0.8e-9 m", true, 0.002, -0.002 + 0.8e-9, 0.8e-9},
      {"net change -0.8e-9 m", true, -0.002, 0.002 - 0.8e-9, -0.8e-9},
  };
  for (TwoLayerRule rule : {TwoLayerRule::FluxBalance, TwoLayerRule::DepositionPickup}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(ruleName(rule)) + ": " + k.name);
      useModel(2, 2);
      // A fraction too small to keep is kept while the layers stand still.
      const std::vector<double> fa = {0.3, 0.7}, fb = {1.0 - 5e-16, 5e-16};
      for (int r : {1, 2}) {
        setLayers(r, 0.01, fa, 0.2, fb);
        imposeChange(rule, r, 1, k.change1);
        imposeChange(rule, r, 2, k.change2);
      }
      if (!k.bottomCell) Bcellt[1] = 0;
      Bedmove[1] = 7;
      update(rule, 0.01);
      EXPECT_NEAR(Bedmove[1], k.bedmove, 1e-15);
      EXPECT_EQ(BSedDistrib[1][0][1], 0.01);
      EXPECT_EQ(BSedDistrib[0][0][1], 0.2);
      for (int q = 1; q <= 2; ++q) {
        EXPECT_EQ(BSedDistrib[1][q][1], fa[q - 1]);
        EXPECT_EQ(BSedDistrib[0][q][1], fb[q - 1]);
      }
      // The loop goes on past a bed cell it skips.
      if (!k.bottomCell) {
        EXPECT_NE(BSedDistrib[0][0][2], 0.2);
      }
    }
  }
}

// One size: only the thicknesses follow the change, the fractions are never
// touched and nothing is written, whatever the fractions hold. Erosion
// beyond all sediment of the two layers leaves them empty and books the
// rest in ErosionDefect.
TEST_F(BedLevel, OneSizeThicknessRules) {
  struct Case {
    const char* name;
    double h1, h0, change;
    double h1After, h0After, unplaced;
  } cases[] = {
      {"erosion from the inactive layer", 0.01, 0.05, -0.02, 0.01, 0.03, 0},
      {"erosion without inactive layer", 0.01, 0, -0.004, 0.006, 0, 0},
      {"erosion of all sediment without inactive layer", 0.01, 0, -0.015, 0, 0, -0.005},
      {"erosion through a thin inactive layer", 0.01, 0.002, -0.005, 0.007, 0, 0},
      {"erosion beyond both layers", 0.01, 0.002, -0.02, 0, 0, -0.008},
      {"deposition onto the inactive layer", 0.01, 0.05, 0.003, 0.01, 0.053, 0},
      {"deposition into the active layer", 0.004, 0, 0.003, 0.007, 0, 0},
      {"deposition overflowing the active layer", 0.008, 0, 0.005, 0.01, 0.003, 0},
      {"net change within 1e-9 m", 0.008, 0, 0.9e-9, 0.008, 0, 0},
      {"net change within -1e-9 m", 0.008, 0, -0.9e-9, 0.008, 0, 0},
  };
  for (TwoLayerRule rule : {TwoLayerRule::FluxBalance, TwoLayerRule::DepositionPickup}) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(ruleName(rule)) + ": " + k.name);
      useModel(1, 1);
      setLayers(1, k.h1, {0.7}, k.h0, {1.4});
      imposeChange(rule, 1, 1, k.change);
      update(rule, 0.01);
      EXPECT_NEAR(Bedmove[1], k.change, 1e-15);
      EXPECT_NEAR(BedchangeSize[1], FSets.SolidFraction * LevelArea * k.change * 1000, 1e-12);
      EXPECT_NEAR(BSedDistrib[1][0][1], k.h1After, 1e-15);
      EXPECT_NEAR(BSedDistrib[0][0][1], k.h0After, 1e-15);
      EXPECT_NEAR(ErosionDefect, levelBedMass(k.unplaced) * LevelArea, 1e-9);
      EXPECT_EQ(BSedDistrib[1][1][1], 0.7);
      EXPECT_EQ(BSedDistrib[0][1][1], 1.4);
    }
  }
  EXPECT_EQ(processLog(), "");
}

// A column of zero area gives a finite change: no bed change without flux.
TEST_F(BedLevel, ZeroAreaGivesNoInfinity) {
  for (TwoLayerRule rule : {TwoLayerRule::FluxBalance, TwoLayerRule::DepositionPickup}) {
    for (int sizes : {1, 3}) {
      SCOPED_TRACE(std::string(ruleName(rule)) + ", sizes " + std::to_string(sizes));
      useModel(sizes, 1);
      Barea[1] = 0;
      Fareaz[1] = 0;
      setLayers(1, 0.01, std::vector<double>(sizes, 1.0 / sizes), 0.1, std::vector<double>(sizes, 1.0 / sizes));
      update(rule, 0.01);
      EXPECT_EQ(Bedmove[1], 0.0);
      EXPECT_EQ(BSedDistrib[1][0][1], 0.01);
      EXPECT_EQ(BSedDistrib[0][0][1], 0.1);
      EXPECT_EQ(ErosionDefect, 0.0);
    }
  }
}

// The three writers' lines, each naming the bed cell by its column and
// showing Bedmove and the inactive thickness as they stand.
TEST_F(BedLevel, WriterTexts) {
  Bkooi[1] = 12;
  Bkooj[1] = 5;
  Bedmove[1] = -0.25;
  setLayers(1, 0.01, {1.25, -0.25}, 0.5, {0.5, 0.5});
  warnErosionBelowFixedBed(1, -0.125, -0.0625);
  warnSumFractions(1, 1.5, 0.75);
  const double volumes[] = {0, 0.0125, 0.0};
  reportFractionError(9, 1, 33, 1, volumes, 0.002, 0.001, 1.5);
  EXPECT_EQ(processLog(),
            "Warning, erosion -0.125000 below fixed bed at i,j=12 5\n"
            "Bedmove = -0.250000, bedmove = -0.062500, InactiveThickness = 0.500000\n"
            "Warning, SumG = 1.500000 at i,j=12 5\n"
            "Bedmove = -0.250000, bedmove = 0.750000, InactiveThickness = 0.500000\n"
            "TSC error, fractions: Iter=9, b=1, c=33, l=1, i=12, j=5\n"
            "BSedDistrib[l=1,b=1] = 1.250000 0.010000 0.500000 0.500000\n"
            "bedmove = 0.002, thick2=0.001, SumG=1.5, midA[1]=0.0125\n");
}

// Fractions of an inactive layer that do not sum to 1 refill the active
// layer wrongly: the sum warning comes first, then the report of the size
// whose active fraction passed 1, with the refill thickness of the call.
TEST_F(BedLevel, WarningsOfAnUpdate) {
  Iter = 7;
  setLayers(1, 0.01, {0.5, 0.5}, 0.1, {4.0, 0.5});
  imposeChange(TwoLayerRule::FluxBalance, 1, 1, -0.002);
  imposeChange(TwoLayerRule::FluxBalance, 1, 2, 0.0);
  updateBedTSC1(0.01);
  EXPECT_EQ(processLog(),
            "Warning, SumG = 1.700000 at i,j=2 2\n"
            "Bedmove = -0.002000, bedmove = -0.002000, InactiveThickness = 0.098000\n"
            "TSC error, fractions: Iter=7, b=1, c=1, l=1, i=2, j=2\n"
            "BSedDistrib[l=1,b=1] = 1.100000 0.010000 4.000000 0.098000\n"
            "bedmove = -0.002, thick2=0.002, SumG=1.7, midA[1]=0.003\n");
}

// Fifty sizes, the most the control file allows, fill the per-size scratch
// and keep every size's mass; more sizes than the tables hold stop the
// process before anything is written.
TEST_F(BedLevel, SizeCountAgainstTheTables) {
  useModel(MaxSizes, 1);
  const std::vector<double> even(MaxSizes, 1.0 / MaxSizes);
  setLayers(1, 0.01, even, 0.1, even);
  for (int q = 1; q <= MaxSizes; ++q) imposeChange(TwoLayerRule::FluxBalance, 1, q, q % 2 ? 1e-4 : -1e-4 / 3);
  updateBedTSC1(0.01);
  for (int q = 1; q <= MaxSizes; ++q) {
    const double after = 0.01 * BSedDistrib[1][q][1] + BSedDistrib[0][0][1] * BSedDistrib[0][q][1];
    EXPECT_NEAR(after - 0.11 / MaxSizes, q % 2 ? 1e-4 : -1e-4 / 3, 1e-12) << q;
  }

  struct Case {
    const char* name;
    int allocated, sizes;
  } cases[] = {{"more than the scratch", MaxSizes + 1, MaxSizes + 1}, {"more than the tables", 2, 3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (TwoLayerRule rule : {TwoLayerRule::FluxBalance, TwoLayerRule::DepositionPickup}) {
      useModel(k.allocated, 1);
      GSets.NoSizes = k.sizes;
      Bedmove[1] = 7;
      EXPECT_EXIT(update(rule, 0.01), ::testing::ExitedWithCode(-1 & 0xff), "");
      EXPECT_EQ(Bedmove[1], 7.0);
    }
  }
  EXPECT_NE(processLog().find("Error in the bed-level update (F 37 = 2): the tables do not hold 3 sediment sizes\n"),
            std::string::npos);
}

TEST(ActiveLayerThickness, GivenOrTheLargestGrain) {
  GSets.NoSizes = 3;
  SSets.SedDiameter[1] = 0.002, SSets.SedDiameter[2] = 0.008, SSets.SedDiameter[3] = 0.001;
  FSets.ActiveLayerThickness = 0.05;
  EXPECT_EQ(activeLayerThickness(), 0.05);
  FSets.ActiveLayerThickness = -1;
  EXPECT_EQ(activeLayerThickness(), 0.008);
  GSets.NoSizes = 1;
  SSets.SedDiameter[1] = SSets.SedDiameter[2] = SSets.SedDiameter[3] = 0;
}

}  // namespace
}  // namespace quelm::test
