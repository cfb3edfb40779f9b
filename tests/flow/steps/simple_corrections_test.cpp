#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "flow/correction_grid.h"
#include "flow/flow.h"
#include "model/arrays.h"
#include "model/params.h"
#include "support/method_choice.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

class Corrections : public CorrectionGrid {
 protected:
  // The pressure-correction equation as the inner iteration forms it: the
  // neighbour coefficients, and Cap their sum.
  static void formPressureCorrectionEquation() {
    computePressureCorrectionCoefficients();
    for (int c = 1; c <= NoCells; ++c) Cap[c] = Cae[c] + Caw[c] + Can[c] + Cas[c] + Cat[c] + Cab[c];
  }

  // Solves Cap p = sum of neighbour coefficients x neighbour p + Csource
  // exactly (Gaussian elimination with row pivoting), p of cell 1 held at 0:
  // the equation has a zero gradient on every boundary, so p is fixed up to
  // a constant, and with sources adding up to 0 the equation of cell 1
  // holds as well.
  static void solveExactly() {
    const int n = NoCells;
    std::vector<std::vector<double>> m(n, std::vector<double>(n + 1, 0.0));
    for (int c = 1; c <= n; ++c) {
      std::vector<double>& row = m[c - 1];
      row[c - 1] = Cap[c];
      const std::pair<const Vec1<int>*, const Vec1<double>*> sides[] = {
          {&Ccelle, &Cae}, {&Ccellw, &Caw}, {&Ccelln, &Can}, {&Ccells, &Cas}, {&Ccellt, &Cat}, {&Ccellb, &Cab}};
      for (auto [nb, a] : sides)
        if ((*nb)[c] > 0) row[(*nb)[c] - 1] -= (*a)[c];
      row[n] = Csource[c];
    }
    std::fill(m[0].begin(), m[0].end(), 0.0);
    m[0][0] = 1;
    for (int k = 0; k < n; ++k) {
      int pivot = k;
      for (int r = k + 1; r < n; ++r)
        if (std::fabs(m[r][k]) > std::fabs(m[pivot][k])) pivot = r;
      std::swap(m[k], m[pivot]);
      for (int r = 0; r < n; ++r) {
        if (r == k || m[r][k] == 0) continue;
        const double f = m[r][k] / m[k][k];
        for (int col = k; col <= n; ++col) m[r][col] -= f * m[k][col];
      }
    }
    for (int c = 1; c <= n; ++c) Cf[c] = m[c - 1][n] / m[c - 1][c - 1];
  }

  // A made-up momentum solution: fluxes through the inner surfaces that
  // balance no cell, and central coefficients that vary from cell to cell.
  static void unbalancedFlow() {
    for (int s = 1; s <= NoSurface; ++s)
      Fflux[s] = Fcell1[s] > 0 && Fcell2[s] > 0 ? 3 * std::sin(1.7 * s) + 0.4 : 0.0;
    for (int c = 1; c <= NoCells; ++c) CinvAp[c] = 1e-3 * (1.5 + std::cos(0.9 * c));
  }
};

// The pressure-correction equation solved exactly: the corrected fluxes
// balance every cell with the inflow and outflow of the groups, and the
// pressure takes RelaxPres of the correction. So too when the corrections
// are made in thread parts, and with the flux variant of F 157 = 3.
TEST_F(Corrections, ExactlySolvedCorrectionBalancesEveryCell) {
  struct Case {
    const char* name;
    int outflowType;
    std::function<void()> set;
    bool inParts;
  };
  const Case cases[] = {
      {"defaults, fixed-value outflow", 0, [] {}, false},
      {"defaults, zero-gradient outflow", 1, [] {}, false},
      {"thread parts", 1, [] { FSets.NoThreads = 3; }, true},
      {"F 157 = 3", 0, [] { FSets.VelocityCorrectionVariant = 3; }, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    buildColumns({.nI = 4, .nJ = 3, .nK = 3, .dx = 2, .dy = 1.5, .dz = 0.4});
    k.set();
    unbalancedFlow();
    forCells([](int c) { U[c] = 0.3 + 0.01 * c; });
    setGroup(1, 1, 0, 12, westFaces());
    setGroup(2, 0, k.outflowType, 12, eastFaces());
    computeContinuitySource();
    // What the groups bring to or take from each cell.
    std::vector<double> groups(NoCells + 1);
    double imbalance = 0;
    for (int c = 1; c <= NoCells; ++c) {
      groups[c] = Csource[c] + netOutflow(c);
      imbalance = std::max(imbalance, std::fabs(Csource[c]));
    }
    ASSERT_GT(imbalance, 1);

    formPressureCorrectionEquation();
    solveExactly();
    RelaxPres = 0.3;
    forCells([](int c) { Pres[c] = 100; });
    if (k.inParts)
      correctVelocitiesAndPressureInParts(1);
    else
      correctVelocitiesAndPressure(1, 1, NoSurface, 1, NoCells);

    for (int c = 1; c <= NoCells; ++c) {
      EXPECT_NEAR(netOutflow(c), groups[c], 1e-11) << "cell " << c;
      EXPECT_NEAR(Pres[c], 100 + 0.3 * Cf[c], 1e-9) << "cell " << c;
    }
  }
}

// Which surfaces each flux variant corrects. Surfaces with one cell never;
// with F69Int3 = 1 no horizontal one; with free-surface option 11 only those
// below a cell above; the variants without a flux correction still correct
// velocities and pressure.
TEST_F(Corrections, FluxVariantsChooseTheirSurfaces) {
  enum Kind { boundary, horizontal, sideLow, sideTop };
  struct Case {
    const char* name;
    int f157, f69, f36;
    std::vector<Kind> corrected;
  };
  const Case cases[] = {
      {"defaults", 0, 0, 0, {horizontal, sideLow, sideTop}},
      {"F 157 = 4", 4, 0, 0, {horizontal, sideLow, sideTop}},
      {"F 69 third value 1", 0, 1, 0, {sideLow, sideTop}},
      {"F 157 = 3 and F 69 third value 1", 3, 1, 0, {sideLow, sideTop}},
      {"F 157 = 1, deep cells", 1, 0, 0, {horizontal, sideLow, sideTop}},
      {"F 36 = 11 with F 157 = 1", 1, 0, 11, {horizontal, sideLow}},
      {"F 36 = 11 with F 157 = 30", 30, 0, 11, {horizontal, sideLow}},
      {"F 36 = 11 with F 157 = 0", 0, 0, 11, {horizontal, sideLow, sideTop}},
      {"F 157 = 10", 10, 0, 0, {}},
      {"F 157 = 30", 30, 0, 0, {}},
      {"F 157 = 50", 50, 0, 0, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    buildColumns({.nI = 2, .nJ = 1, .nK = 2});
    FSets.VelocityCorrectionVariant = k.f157;
    FSets.BedFaceCorrection = k.f69;
    test::useSurfaceMethod(k.f36);
    forCells([](int c) { CinvAp[c] = 1e-3, Cf[c] = 10.0 * c * c; });
    for (int s = 1; s <= NoSurface; ++s) Fflux[s] = 0;
    correctVelocitiesAndPressure(1, 1, NoSurface, 1, NoCells);
    for (int s = 1; s <= NoSurface; ++s) {
      const int c1 = Fcell1[s], c2 = Fcell2[s];
      Kind kind = boundary;
      if (c1 > 0 && c2 > 0) kind = Ftype1[s] == 6 ? horizontal : Ccellt[c1] > 0 ? sideLow : sideTop;
      const bool expected = std::find(k.corrected.begin(), k.corrected.end(), kind) != k.corrected.end();
      EXPECT_EQ(Fflux[s] != 0, expected) << "surface " << s << " of kind " << kind;
    }
    EXPECT_NE(Pres[1], 0);
  }
}

// F 157 = 6 fades the flux correction out in shallow water: the plain
// correction between columns whose mean depth is MinWaterDepth or more, a
// sixteenth of it at a quarter of that depth.
TEST_F(Corrections, ShallowColumnsFadeTheFluxCorrection) {
  struct Case {
    double depth, minDepth, fraction;
  };
  for (const Case& k : {Case{1, 1, 1}, Case{2, 1, 1}, Case{0.25, 1, 1.0 / 16}, Case{0.25, 0, 1}}) {
    SCOPED_TRACE("depth " + std::to_string(k.depth) + ", minimum " + std::to_string(k.minDepth));
    double change[2];
    for (int f157 : {3, 6}) {
      buildColumns({.nI = 2, .nJ = 1, .nK = 1, .dz = k.depth});
      FSets.VelocityCorrectionVariant = f157;
      FSets.MinWaterDepth = k.minDepth;
      forCells([](int c) { CinvAp[c] = 1e-3, Cf[c] = c; });
      const int s = between(cell(0), cell(1));
      Fflux[s] = 0;
      correctVelocitiesAndPressure(1, 1, NoSurface, 1, NoCells);
      change[f157 == 6] = Fflux[s];
    }
    ASSERT_NE(change[0], 0);
    EXPECT_NEAR(change[1] / change[0], k.fraction, 1e-12);
  }
}

// F 258 = 100 and 101 set or raise the pressure by 0.2 x the source of the
// pressure-correction equation and correct nothing else; other positive
// values change nothing at all.
TEST_F(Corrections, DebugValuesSetThePressureFromTheSource) {
  struct Case {
    int value;
    double pressure;
  };
  for (const Case& k : {Case{100, 2}, Case{101, 7}, Case{5, 5}}) {
    buildColumns({.nI = 2, .nJ = 1, .nK = 1});
    FSets.SkipPressureSolve = k.value;
    forCells([](int c) { CinvAp[c] = 1e-3, Cf[c] = c, Pres[c] = 5, Csource[c] = 10, U[c] = 1; });
    const int s = between(cell(0), cell(1));
    Fflux[s] = 4;
    correctVelocitiesAndPressure(1, 1, NoSurface, 1, NoCells);
    for (int c = 1; c <= NoCells; ++c) {
      EXPECT_DOUBLE_EQ(Pres[c], k.pressure);
      EXPECT_EQ(U[c], 1);
    }
    EXPECT_EQ(Fflux[s], 4);
  }
}

// F 7 E: a cell outside the groups that no water enters gets the flux of its
// first neighbour's side reversed and cut to a hundredth, logged in the last
// inner iteration only.
TEST_F(Corrections, CellsWithoutInflowGetADirectionOfFlow) {
  buildColumns({.nI = 3, .nJ = 1, .nK = 1});
  FSets.SinkCellFix = 1;
  FSets.InnerIterMax = 2;
  Iter = 7;
  forCells([](int c) { CinvAp[c] = 0, Cf[c] = 0; });
  const int west = between(cell(0), cell(1)), east = between(cell(1), cell(2));
  for (int inner : {1, 2}) {
    Fflux[west] = -1;  // the middle cell loses water on both sides
    Fflux[east] = 1;
    correctVelocitiesAndPressure(inner, 1, NoSurface, 1, NoCells);
    EXPECT_DOUBLE_EQ(Fflux[west], 0.01);
    EXPECT_DOUBLE_EQ(Fflux[east], 1);
  }
  const std::string text = log();
  EXPECT_NE(text.find("WarningSC, Iter 7, [3,2], corrected direction of floww(2)\n"), std::string::npos);
  EXPECT_EQ(text.find("WarningSC"), text.rfind("WarningSC"));
}

// BedChangeContinuity 1: the level of each column follows the difference
// of its mean p' from its neighbours' at 1.019e-4 m per Pa, relaxed by the
// K 3 pressure-correction factor; a column without neighbours is reset.
TEST_F(Corrections, ColumnLevelsFollowThePressureCorrection) {
  buildColumns({.nI = 3, .nJ = 1, .nK = 2});
  FSets.BedChangeContinuity = 1;
  Bsurfchange.reset();
  Bsurfchange.allocate(Bcellt.size());
  KSets.Relax[4] = 0.5;
  const double mean[3] = {0, 1000, 3000};
  for (int i = 0; i < 3; ++i) {
    Cf[cell(i, 0, 0)] = mean[i] - 100;
    Cf[cell(i, 0, 1)] = mean[i] + 100;
    Bsurfchange[Cbed[cell(i)]] = 0.001;
  }
  correctVelocitiesAndPressure(1, 1, NoSurface, 1, NoCells);
  EXPECT_NEAR(Bsurfchange[Cbed[cell(0)]], 0.001 + 0.5 * (-1000 * 1.019e-4), 1e-15);
  EXPECT_NEAR(Bsurfchange[Cbed[cell(1)]], 0.001 + 0.5 * (-1000 * 1.019e-4 / 2), 1e-15);
  EXPECT_NEAR(Bsurfchange[Cbed[cell(2)]], 0.001 + 0.5 * (2000 * 1.019e-4), 1e-15);

  buildColumns({.nI = 1, .nJ = 1, .nK = 2});
  FSets.BedChangeContinuity = 1;
  Bsurfchange.reset();
  Bsurfchange.allocate(Bcellt.size());
  Bsurfchange[1] = 0.2;
  Cf[1] = 50;
  correctVelocitiesAndPressure(1, 1, NoSurface, 1, NoCells);
  EXPECT_EQ(Bsurfchange[1], 0);
}

// Free-surface option 11: a top cell takes the pressure between 0 at the
// water surface and the corrected pressure of the cell below, also when the
// thread parts cut its column.
TEST_F(Corrections, TopCellsOfFreeSurfaceOption11) {
  for (int threads : {0, 2, 3, 5}) {
    SCOPED_TRACE("threads " + std::to_string(threads));
    buildColumns({.nI = 2, .nJ = 2, .nK = 3});
    test::useSurfaceMethod(11);
    FSets.NoThreads = threads;
    RelaxPres = 1;
    forCells([](int c) { CinvAp[c] = 0, Pres[c] = 1000 * c, Cf[c] = 10 * c; });
    correctVelocitiesAndPressureInParts(1);
    for (int c = 1; c <= NoCells; ++c) {
      if (Ccellt[c] > 0) {
        EXPECT_DOUBLE_EQ(Pres[c], 1010 * c);
      } else {
        EXPECT_DOUBLE_EQ(Pres[c], 0.5 * 1010 * Ccellb[c] / 1.5) << "cell " << c;
      }
    }
  }
}

// The edge-cell limit keeps the pressure of a one-cell column with at most
// two horizontal neighbours within the F 136 slope of its closest neighbour.
TEST_F(Corrections, EdgeCellsAreKeptWithinTheSlope) {
  buildColumns({.nI = 3, .nJ = 3, .nK = 1, .dx = 2});
  const double limit = 0.01 * 9810 * 2;  // over one cell length of 2 m
  const int corner = cell(0, 0), edge = cell(1, 0), centre = cell(1, 1);
  const auto reset = [&] {
    forCells([](int c) { Pres[c] = 0; });
    Pres[corner] = 3 * limit;
    Pres[edge] = 0.5 * limit;
    Pres[centre] = 10 * limit;
  };
  reset();
  adjustEdgePressures();
  EXPECT_EQ(Pres[corner], 3 * limit);

  FSets.EdgeSlope = 0.01;
  reset();
  adjustEdgePressures();
  // The corner follows its closer neighbour (the edge cell, 0.5 limit) to
  // within the limit; the edge cell has three neighbours, the centre four.
  EXPECT_DOUBLE_EQ(Pres[corner], 1.5 * limit);
  EXPECT_DOUBLE_EQ(Pres[edge], 0.5 * limit);
  EXPECT_DOUBLE_EQ(Pres[centre], 10 * limit);
  const int within = cell(2, 0);
  EXPECT_DOUBLE_EQ(Pres[within], 0);
}

// F 203 = 1: at rest horizontally the vertical velocities at a horizontal
// surface and its flux become 0; F 203 = 3 leaves surfaces between cells
// with a height-to-length ratio of 0.01 or more alone. Side surfaces are
// never touched.
TEST_F(Corrections, VerticalVelocitiesLimitedByTheHorizontalSpeed) {
  struct Case {
    int option;
    double dz;
    bool limited;
  };
  for (const Case& k : {Case{1, 1, true}, Case{3, 1, false}, Case{3, 0.01, true}, Case{4, 1, false}}) {
    SCOPED_TRACE("F 203 = " + std::to_string(k.option) + ", dz " + std::to_string(k.dz));
    buildColumns({.nI = 2, .nJ = 1, .nK = 2, .dz = k.dz});
    FSets.BlockedFaceLimit = k.option;
    forCells([](int c) { U[c] = V[c] = 0, W[c] = 0.1; });
    for (int s = 1; s <= NoSurface; ++s) Fflux[s] = 5;
    adjustEdgePressures();
    const int lower = cell(0, 0, 0), upper = cell(0, 0, 1);
    EXPECT_EQ(W[lower], k.limited ? 0 : 0.1);
    EXPECT_EQ(Fflux[between(lower, upper)], k.limited ? 0 : 5);
    EXPECT_EQ(Fflux[between(lower, cell(1, 0, 0))], 5);
  }
}

}  // namespace
}  // namespace quelm::test
