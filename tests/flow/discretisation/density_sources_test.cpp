#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/log.h"
#include "flow/discretisation/sources.h"
#include "flow/flux_grid.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

// The temperature (above 4 degrees) at which the water has relative density rho.
double temperatureOf(double rho) {
  return 4.029325 + std::pow((1 - rho / 0.9999726) / 9.297173e-6, 1 / 1.894816);
}

struct Variant {
  const char* name;
  std::function<void()> set;
  bool columnSumsToZero;
};

const std::vector<Variant>& everyVariant() {
  static const std::vector<Variant> variants = {
      {"cumulative", [] {}, true},
      {"depth-following", [] { FSets.PressureDensityVariant = 3; }, true},
      {"column mean", [] { FSets.DensitySourceMethod = 2; }, false},
      {"column mean, force ratio", [] { FSets.DensitySourceMethod = 3; }, false},
  };
  return variants;
}

class DensitySources : public FlowGrid {
 protected:
  // The box of 5 x 3 columns of 4 cells (2 m x 1.5 m x 0.5 m), level water
  // surface at z = 2, temperature transported.
  void buildBasin(int nK = 4) {
    build({.nI = 5, .nJ = 3, .nK = nK, .dx = 2, .dy = 1.5, .dz = 0.5});
    FSets.TemperatureFlag = 1;
    FSets.BuoyancyFactor = 1;
    ASSERT_TRUE(Ccomp.allocate(1, FSets.MaxCeller + 2));
  }
  static void resetVariant() { FSets.PressureDensityVariant = FSets.DensitySourceMethod = FSets.GridAlgorithm = GSets.NoInitTempPoints = 0; }
  static void setTemperature(const std::function<double(int)>& t) { forCells([&t](int c) { Ccomp[0][c] = t(c); }); }
  static void run(int equation) {
    Equation = equation;
    Csource.fill(0);
    Cap.fill(0);
    addDensitySources();
  }
  // The top cell of cell c's column.
  static int topOf(int c) {
    while (Ccellt[c] > 0) c = Ccellt[c];
    return c;
  }
};

TEST(WaterDensity, LargestAtFourDegreesAndSymmetric) {
  EXPECT_DOUBLE_EQ(waterDensity(4.029325), 0.9999726);
  EXPECT_DOUBLE_EQ(waterDensity(0), waterDensity(8.05865));
  EXPECT_LT(waterDensity(20), waterDensity(10));
}

// The buoyancy of water among water of another temperature is a weight:
// 2 m3 of water at 20 degrees among water at 10 degrees (relative densities
// 0.9996980 and 0.9982008 by hand) is pushed up by 9810 x 2 x 0.0014972 =
// 29.37 N, the same water among water at 20 degrees by nothing, and cold
// water among warm is pulled down.
TEST(WaterDensity, TemperatureBuoyancyIsAWeight) {
  EXPECT_NEAR(waterDensity(10), 0.9996980, 1e-7);
  EXPECT_NEAR(waterDensity(20), 0.9982008, 1e-7);
  EXPECT_NEAR(temperatureBuoyancy(2, 10, 20), 29.37, 0.01);
  EXPECT_EQ(temperatureBuoyancy(2, 20, 20), 0);
  EXPECT_NEAR(temperatureBuoyancy(2, 20, 10), -29.37, 0.01);
}

// The buoyancy a column's vertical pressure differences can balance: the
// mean of the face values inside the column, the one face's value at its
// ends, the cell's own in a column of one cell. A linear profile keeps its
// values inside.
TEST(WaterDensity, FaceConsistentBuoyancy) {
  struct Case {
    bool hasBelow;
    double below, own;
    bool hasAbove;
    double above, expected;
  } cases[] = {
      {true, -2, 0, true, 2, 0}, {true, -2, 0, true, 6, 1}, {false, 0, 4, true, 6, 5},
      {true, 2, 4, false, 0, 3}, {false, 0, 4, false, 0, 4},
  };
  for (const Case& k : cases)
    EXPECT_DOUBLE_EQ(faceConsistentBuoyancy(k.hasBelow, k.below, k.own, k.hasAbove, k.above), k.expected);
}

// A uniform horizontal density gradient under a level surface over cells of
// equal height: the pressure 9810 rho(x) (eta - z) gives every cell the
// force -9810 gamma (eta - z_c) V. Each cell's source is that force less
// its height share of the column's force, and in the cumulative and
// depth-following variants each column's sources sum to zero. The other
// velocity component gets nothing.
TEST_F(DensitySources, UniformGradientGivesTheAnalyticForce) {
  buildBasin();
  const double eta = 2;
  struct Direction {
    const char* name;
    int equation;
    double gamma;  // d rho / dx resp. d rho / dy, 1/m
  };
  for (const Direction& d : {Direction{"x", 1, -1e-4}, Direction{"y", 2, 2e-4}}) {
    setTemperature([&d](int c) { return temperatureOf(0.999 + d.gamma * (d.equation == 1 ? Cxcenter[c] : Cycenter[c])); });
    for (const Variant& v : everyVariant()) {
      SCOPED_TRACE(std::string(d.name) + " gradient, " + v.name);
      resetVariant();
      v.set();
      run(d.equation);
      for (int c = 1; c <= NoCells; ++c) {
        if (Ccellt[c] != 0) continue;
        double columnForce = 0, height = 0, sum = 0, size = 0;
        for (int m = c; m > 0; m = Ccellb[m]) {
          columnForce += -9810 * d.gamma * (eta - Czcenter[m]) * Cvol[m];
          height += Ckdist[m];
          sum += Csource[m];
          size += std::fabs(Csource[m]);
        }
        for (int m = c; m > 0; m = Ccellb[m]) {
          const double expected = -9810 * d.gamma * (eta - Czcenter[m]) * Cvol[m] - Ckdist[m] * columnForce / height;
          EXPECT_NEAR(Csource[m], expected, 0.01 * std::fabs(expected)) << "cell " << m;
        }
        EXPECT_LE(std::fabs(sum), (v.columnSumsToZero ? 1e-12 : 1e-9) * size) << "column of " << c;
      }
      run(3 - d.equation);
      forCells([](int c) { EXPECT_NEAR(Csource[c], 0, 1e-9) << "cell " << c; });
    }
  }
}

// The cumulative variant leaves the cell differences less their column
// means in CdensGradI and, on the east surfaces, the integral of the
// difference to the east column less its column mean: gamma dx (d - D / 2)
// at depth d of the cell centre in water of depth D. Surfaces without an
// east neighbour keep theirs.
TEST_F(DensitySources, CumulativeVariantLeavesTheFluxTerms) {
  buildBasin();
  const double gamma = -1e-4, dx = 2;
  setTemperature([gamma](int c) { return temperatureOf(0.999 + gamma * Cxcenter[c]); });
  FdensCorr.fill(9);
  resetVariant();
  run(1);
  for (int c = 1; c <= NoCells; ++c) {
    const double expected = gamma * dx * (2 - Czcenter[c] - 1);
    EXPECT_NEAR(CdensGradI[c], expected, 1e-12) << "cell " << c;
    EXPECT_NEAR(CdensGradJ[c], 0, 1e-12) << "cell " << c;
    EXPECT_NEAR(FdensCorr[Csurfe[c]], Ccelle[c] > 0 ? expected : 9.0, 1e-12) << "cell " << c;
    if (Ccelln[c] > 0) {
      EXPECT_NEAR(FdensCorr[Csurfn[c]], 0, 1e-12) << "cell " << c;
    }
  }
}

// Nothing is added for a uniform temperature (any variant, also W), for
// BuoyancyFactor 0, for a column of one cell in the cumulative and
// depth-following variants, and by the cumulative variant where the side
// neighbours lie at other levels; there the density arrays keep their
// values.
TEST_F(DensitySources, CasesWithoutATerm) {
  const auto gradient = [](int c) { return temperatureOf(0.999 - 1e-4 * Cxcenter[c]); };
  struct Case {
    const char* name;
    int nK;
    std::function<void()> set;
    std::vector<const Variant*> variants;
  };
  std::vector<const Variant*> all, zeroSum;
  for (const Variant& v : everyVariant()) {
    all.push_back(&v);
    if (v.columnSumsToZero) zeroSum.push_back(&v);
  }
  const Case cases[] = {
      {"uniform temperature", 4, [] { setTemperature([](int) { return 15.0; }); }, all},
      {"buoyancy factor 0", 4, [&] { setTemperature(gradient), FSets.BuoyancyFactor = 0; }, all},
      {"one-cell columns", 1, [&] { setTemperature(gradient); }, zeroSum},
      {"sloping layers", 4,
       [&] {
         for (int p = 1; p <= NoPoints; ++p) Pz[p] += 0.01 * Px[p];
         metric();
         setTemperature(gradient);
       },
       {all.front()}},
  };
  for (const Case& k : cases) {
    buildBasin(k.nK);
    k.set();
    for (const Variant* v : k.variants) {
      SCOPED_TRACE(std::string(k.name) + ", " + v->name);
      resetVariant();
      v->set();
      CdensGradI.fill(7);
      for (int equation : {1, 2}) {
        run(equation);
        forCells([](int c) { EXPECT_NEAR(Csource[c], 0, 1e-9) << "cell " << c; });
      }
      if (std::string(k.name) == "sloping layers") forCells([](int c) { EXPECT_EQ(CdensGradI[c], 7) << "cell " << c; });
      FSets.DensitySourceMethod = 1, GSets.NoInitTempPoints = 1, TimeStep = 10;
      run(3);
      forCells([](int c) { EXPECT_EQ(Cap[c], 0) << "cell " << c; });
    }
  }
}

// Layers parallel to a sloping water surface, the temperature a function of
// the depth below it: the depth-following variant compares equal depths and
// adds nothing; with a horizontal gradient on top the column sums stay zero.
TEST_F(DensitySources, DepthFollowingVariantOnASlopingSurface) {
  buildBasin();
  for (int p = 1; p <= NoPoints; ++p) Pz[p] += 0.02 * Px[p];
  metric();
  const auto depthBelowSurface = [](int c) { return Czcenter[topOf(c)] + Ckdist[topOf(c)] - Czcenter[c]; };
  resetVariant();
  FSets.PressureDensityVariant = 3;
  setTemperature([&](int c) { return 8 + 6 * depthBelowSurface(c); });
  run(1);
  forCells([](int c) { EXPECT_NEAR(Csource[c], 0, 1e-9) << "cell " << c; });

  setTemperature([&](int c) { return 8 + 6 * depthBelowSurface(c) + 0.5 * Cxcenter[c]; });
  run(1);
  double largest = 0;
  forCells([&largest](int c) { largest = std::max(largest, std::fabs(Csource[c])); });
  EXPECT_GT(largest, 0.1);
  for (int c = 1; c <= NoCells; ++c) {
    if (Ccellt[c] != 0) continue;
    double sum = 0, size = 0;
    for (int m = c; m > 0; m = Ccellb[m]) sum += Csource[m], size += std::fabs(Csource[m]);
    EXPECT_LE(std::fabs(sum), 1e-12 * size) << "column of " << c;
  }
}

// Without a variant for the grid (F 64 not 0, F 69 asking for none) the U
// and V equations get nothing, and the log says so once.
TEST_F(DensitySources, NoVariantForTheGridIsLoggedOnce) {
  buildBasin();
  setTemperature([](int c) { return 10.0 + Cxcenter[c]; });
  resetVariant();
  FSets.GridAlgorithm = 2;
  for (int equation : {1, 2, 1}) {
    run(equation);
    forCells([](int c) { EXPECT_EQ(Csource[c], 0); });
  }
  const std::string log = dir_.read("rezizo.mpi1");
  const std::string line = "Density differences (F 40) give no force in the U and V equations";
  ASSERT_NE(log.find(line), std::string::npos);
  EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos);
}

// The W term in a stably stratified column: K = 9.81 dt V G 1000 with the
// vertical density gradient G; the share r of W K that the source can give
// up is taken from it, the rest goes into the centre coefficient. A steady
// run's time step makes it negligible.
TEST_F(DensitySources, StratificationDampsW) {
  buildBasin(3);
  resetVariant();
  FSets.DensitySourceMethod = 1, GSets.NoInitTempPoints = 1;
  setTemperature([](int c) { return 4 + 8 * Czcenter[c]; });  // lighter above
  const auto gradient = [](int c) {
    const Row<double> t = Ccomp[0];
    const int a = Ccellt[c], b = Ccellb[c];
    if (a == 0) return -(waterDensity(t[c]) - waterDensity(t[b])) / (Ckdist[b] + Ckdist[c]);
    if (b == 0) return -(waterDensity(t[a]) - waterDensity(t[c])) / (Ckdist[a] + Ckdist[c]);
    return -(waterDensity(t[a]) - waterDensity(t[b])) / (Czcenter[a] - Czcenter[b]);
  };
  struct Case {
    const char* name;
    double w, source, r;  // r < 0: from the formula
  };
  const Case cases[] = {
      {"no source", 0.01, 0, 0},
      {"source larger than W K", 0.01, 1e9, 1},
      {"source opposing W", -0.01, 5, 0},
      {"source part of W K", 0.01, -1, -1},
  };
  TimeStep = 10;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Equation = 3;
    forCells([&k](int c) { W[c] = k.w, Csource[c] = k.source, Cap[c] = 0; });
    if (k.r < 0) forCells([&gradient](int c) { Csource[c] = 0.4 * W[c] * 9810 * 10 * Cvol[c] * gradient(c); });
    std::vector<double> before(Csource.data(), Csource.data() + NoCells + 1);
    addDensitySources();
    for (int c = 1; c <= NoCells; ++c) {
      const double K = 9810 * 10 * Cvol[c] * gradient(c);
      ASSERT_GT(K, 0);
      const double r = k.r < 0 ? 0.4 : k.r;
      EXPECT_NEAR(Csource[c], before[c] - k.w * K * r, 1e-9 * std::fabs(before[c]) + 1e-12) << "cell " << c;
      EXPECT_NEAR(Cap[c], (1 - r) * K, 1e-9 * K) << "cell " << c;
    }
  }
  TimeStep = 1e-20;
  run(3);
  forCells([](int c) { EXPECT_LT(Cap[c], 1e-12); });
}

}  // namespace
}  // namespace quelm::test
