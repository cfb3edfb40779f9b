#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "flow/correction_grid.h"
#include "flow/discretisation/discretisation.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

class ColumnCorrections : public CorrectionGrid {
 protected:
  // The cells of column (i, j) from the bottom up.
  std::vector<int> column(int i, int j = 0) const {
    std::vector<int> cells;
    for (int k = 0; k < box_.nK; ++k) cells.push_back(cell(i, j, k));
    return cells;
  }
  static double topArea(int m) { return Fareas[Csurft[m]]; }
};

// Two columns of four cells: each option against its formulas, from the
// defects D of the pressure correction.
TEST_F(ColumnCorrections, VerticalFluxOfEachOption) {
  buildColumns({.nI = 2, .nK = 4, .dx = 2, .dy = 1.5, .dz = 0.5});
  const double area = 2 * 1.5;
  const std::vector<int> col = column(0);
  const double defects[] = {3, -1, 2, -0.5};  // bottom up; they sum to 3.5
  const auto reset = [&] {
    Fflux.fill(0);
    for (int s = 1; s <= NoSurface; ++s) Fflux[s] = 10 + s;  // previous fluxes
    forCells([](int c) { W[c] = 0.01 * c, Csource[c] = 0; });
    for (int k = 0; k < 4; ++k) Csource[col[k]] = defects[k];
  };
  const double surfaceFlux = 10 + Csurft[col[3]], bedFlux = 10 + Csurfb[col[0]];

  // Options 1, 3 and 4 walk down from the top: the running sum of -D.
  for (int option : {1, 3}) {
    SCOPED_TRACE("option " + std::to_string(option));
    reset();
    std::vector<double> oldB, oldW;
    for (int m : col) oldB.push_back(Fflux[Csurfb[m]]), oldW.push_back(W[m]);
    FSets.WContinuityOption = option;
    computeVerticalFluxFromContinuity();
    double sum = 0;
    for (int k = 3; k >= 0; --k) {
      const int m = col[k];
      sum -= defects[k];
      const double fb = option == 1 ? 0.8 * oldB[k] + 0.2 * sum : sum;
      EXPECT_NEAR(Fflux[Csurfb[m]], fb, 1e-12) << "cell " << m;
      const double mean = 0.0005 * (Fflux[Csurft[m]] + Fflux[Csurfb[m]]) / area;
      EXPECT_NEAR(W[m], option == 1 ? 0.8 * oldW[k] + 0.2 * mean : mean, 1e-12) << "cell " << m;
    }
    EXPECT_EQ(Fflux[Csurft[col[3]]], surfaceFlux) << "the water surface keeps its flux";
  }

  // Options 2 and 5 walk up from the bed; the water surface and the bed
  // surface keep their fluxes.
  for (int option : {2, 5}) {
    SCOPED_TRACE("option " + std::to_string(option));
    reset();
    FSets.WContinuityOption = option;
    computeVerticalFluxFromContinuity();
    double sum = 0;
    for (int k = 0; k < 4; ++k) {
      const int m = col[k];
      if (option == 2) {
        EXPECT_NEAR(W[m], -0.001 * defects[k] / area, 1e-15);
        if (k < 3) {
          EXPECT_NEAR(Fflux[Csurft[m]], 500 * area * (-0.001 * (defects[k] + defects[k + 1]) / area), 1e-12);
        }
      } else {
        sum += defects[k];
        if (k < 3) {
          EXPECT_NEAR(Fflux[Csurft[m]], sum, 1e-12);
        }
        EXPECT_NEAR(W[m], 0.0005 * (Fflux[Csurft[m]] + Fflux[Csurfb[m]]) / area, 1e-15);
      }
    }
    EXPECT_EQ(Fflux[Csurft[col[3]]], surfaceFlux);
    EXPECT_EQ(Fflux[Csurfb[col[0]]], bedFlux);
  }
}

// Defects that sum to zero over a column: option 4 leaves them as they are
// and option 3 gives the bed surface no flux. Unbalanced defects are scaled
// to sum to zero, positive and negative ones each to the mean of their
// totals.
TEST_F(ColumnCorrections, BalancedDefects) {
  buildColumns({.nK = 4});
  const std::vector<int> col = column(0);
  const int bed = Csurfb[col[0]];
  const std::pair<const char*, std::vector<double>> cases[] = {
      {"balanced", {2, -1.5, 0.5, -1}},
      {"unbalanced", {3, -1, 2, -0.5}},
  };
  for (const auto& [name, defects] : cases) {
    SCOPED_TRACE(name);
    double positive = 0, negative = 0;
    for (double d : defects) (d > 0 ? positive : negative) += std::fabs(d);
    const double mean = 0.5 * (positive + negative);
    for (int option : {3, 4}) {
      for (int k = 0; k < 4; ++k) Csource[col[k]] = defects[k];
      Fflux[bed] = 7;
      FSets.WContinuityOption = option;
      computeVerticalFluxFromContinuity();
      double sum = 0;
      for (int k = 0; k < 4; ++k) {
        sum += Csource[col[k]];
        const double scale = defects[k] > 0 ? mean / positive : mean / negative;
        EXPECT_NEAR(Csource[col[k]], option == 4 ? defects[k] * scale : defects[k], 1e-9) << "option " << option;
      }
      if (option == 3 && positive == negative) {
        EXPECT_NEAR(Fflux[bed], 0, 1e-12);
      }
      if (option == 4) {
        EXPECT_NEAR(sum, 0, 1e-9);
        EXPECT_NEAR(Fflux[bed], 0.8 * 7, 1e-9);
      }
    }
  }
}

// A column of one cell is no start cell in any option, and a column whose
// top surface has no area (a collapsed cell) keeps its fluxes and W.
TEST_F(ColumnCorrections, OneCellAndCollapsedColumnsUntouched) {
  for (const int cells : {1, 3}) {
    SCOPED_TRACE(std::to_string(cells) + " cells");
    buildColumns({.nK = cells});
    if (cells > 1) Fareas[Csurft[cell(0, 0, 1)]] = 0;
    for (int option = 1; option <= 5; ++option) {
      forCells([](int c) { W[c] = 0.3, Csource[c] = 1; });
      for (int s = 1; s <= NoSurface; ++s) Fflux[s] = 5;
      FSets.WContinuityOption = option;
      computeVerticalFluxFromContinuity();
      forCells([](int c) { EXPECT_EQ(W[c], 0.3); });
      for (int s = 1; s <= NoSurface; ++s) EXPECT_EQ(Fflux[s], 5) << "option " << option;
    }
  }
}

// The depth-averaged Froude test is strict: a column whose mean speed
// squared equals 9.81 x its depth keeps its pressures; a faster one gets
// the column means of Pres and of the pressure correction in every cell.
TEST_F(ColumnCorrections, SupercriticalColumnsAveraged) {
  EXPECT_FALSE(supercriticalColumn(9.81, 9.81));
  EXPECT_TRUE(supercriticalColumn(9.81, 9.82));
  buildColumns({.nI = 3, .nK = 2});
  // Depth 2 x (2.4525 + 2.4525) = 9.81 m in every column.
  forCells([](int c) { Ckdist[c] = 2.4525, Pres[c] = 100.0 * c, Cf[c] = c; });
  const double speeds[] = {1.0, 9.81, 12.0};  // subcritical, critical, supercritical
  for (int i = 0; i < 3; ++i)
    for (int m : column(i)) U[m] = speeds[i], V[m] = 0;
  averageSupercriticalColumns();
  for (int i = 0; i < 3; ++i) {
    const std::vector<int> col = column(i);
    const double pMean = 0.5 * (100.0 * col[0] + 100.0 * col[1]), cMean = 0.5 * (col[0] + col[1]);
    for (int m : col) {
      EXPECT_DOUBLE_EQ(Pres[m], i == 2 ? pMean : 100.0 * m) << "column " << i;
      EXPECT_DOUBLE_EQ(Cf[m], i == 2 ? cMean : m) << "column " << i;
    }
  }
}

// The triangular cell in the middle of a 3 x 3 box, each code with its two
// slanted-side fluxes, and the larger shapes reaching into the neighbours.
TEST_F(ColumnCorrections, TriangularCellFluxesRelaxed) {
  build({.nI = 3, .nJ = 3});
  const int c = cell(1, 1), e = cell(2, 1), w = cell(0, 1), n = cell(1, 2), s = cell(1, 0);
  const auto flux = [](int s) -> double& { return Fflux[s]; };
  struct Case {
    const char* name;
    int code;
    double r;
    std::function<void()> set;
    std::vector<std::pair<int, double>> expected;  // surface, flux
  };
  const double q = 4;
  const Case cases[] = {
      {"code 1, equal fluxes, r = 1", 1, 1, [&] { flux(Csurfn[c]) = flux(Csurfe[c]) = q; },
       {{Csurfn[c], 0}, {Csurfe[c], 0}}},
      {"code 1, equal fluxes, r = 0.8", 1, 0.8, [&] { flux(Csurfn[c]) = flux(Csurfe[c]) = q; },
       {{Csurfn[c], 0.2 * q}, {Csurfe[c], 0.2 * q}}},
      {"code 1: opposite sizes, r = 1", 1, 1, [&] { flux(Csurfn[c]) = 3, flux(Csurfe[c]) = 1; },
       {{Csurfn[c], 1}, {Csurfe[c], -1}}},
      {"code 2: equal sizes, r = 1", 2, 1, [&] { flux(Csurfn[c]) = 3, flux(Csurfw[c]) = 1; },
       {{Csurfn[c], 2}, {Csurfw[c], 2}}},
      {"code 3: opposite sizes, r = 0.5", 3, 0.5, [&] { flux(Csurfs[c]) = 3, flux(Csurfw[c]) = 1; },
       {{Csurfs[c], 0.5 * 3 + 0.5}, {Csurfw[c], 0.5 * 1 - 0.5}}},
      {"code 4: equal sizes, r = 1", 4, 1, [&] { flux(Csurfs[c]) = -3, flux(Csurfe[c]) = 1; },
       {{Csurfs[c], -1}, {Csurfe[c], -1}}},
      {"code 5 with F 235 = 9", 5, 1,
       [&] { FSets.TriangleVariant = 9, flux(Csurfn[c]) = 6, flux(Csurfe[c]) = 1, flux(Csurfn[e]) = 2; },
       {{Csurfn[c], 0.3333 * 3}, {Csurfe[c], -0.3333 * 3}, {Csurfn[e], -0.3333 * 3}}},
      {"code 16 with F 235 = 9", 16, 0.5,
       [&] { FSets.TriangleVariant = 9, flux(Csurfn[w]) = 2, flux(Csurfw[n]) = 4, flux(Csurfn[c]) = 1, flux(Csurfw[c]) = 1; },
       {{Csurfn[w], 1 + 1.5}, {Csurfw[n], 2 + 1.5}, {Csurfn[c], 0.5 - 1.5}, {Csurfw[c], 0.5 - 1.5}}},
      {"code 22 with F 235 = 9", 22, 1,
       [&] { FSets.TriangleVariant = 9, flux(Csurfs[e]) = 1, flux(Csurfe[s]) = 3; },
       {{Csurfs[e], 2}, {Csurfe[s], 2}, {Csurfe[c], -2}, {Csurfs[c], -2}}},
      // The larger shapes need F 235 above 8 and a solver method below 20.
      {"code 5 with F 235 = 8", 5, 1, [&] { FSets.TriangleVariant = 8, flux(Csurfn[c]) = 6; }, {{Csurfn[c], 6}}},
      {"code 5 with solver method 20", 5, 1, [&] { FSets.TriangleVariant = 9, FSets.SolverMethod = 20, flux(Csurfn[c]) = 6; },
       {{Csurfn[c], 6}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Fflux.fill(0);
    Ctrekant.fill(0);
    FSets.TriangleVariant = 8, FSets.SolverMethod = 0;
    Ctrekant[c] = k.code;
    FSets.TriangleFluxRelaxation = k.r;
    k.set();
    setTriangleSurfaceValues(1, NoCells);
    for (const auto& [surface, value] : k.expected) EXPECT_NEAR(Fflux[surface], value, 1e-12) << "surface " << surface;
  }

  // A shape that reaches past the box edge is left alone; outside the range
  // nothing changes.
  Fflux.fill(1);
  Ctrekant.fill(0);
  FSets.TriangleVariant = 9, FSets.SolverMethod = 0, FSets.TriangleFluxRelaxation = 1;
  Ctrekant[cell(2, 1)] = 5;  // has no east neighbour
  Ctrekant[c] = 1;
  setTriangleSurfaceValues(1, c - 1);
  for (int sf = 1; sf <= NoSurface; ++sf) EXPECT_EQ(Fflux[sf], 1) << "surface " << sf;
  setTriangleSurfaceValues(c + 1, NoCells);
  for (int sf = 1; sf <= NoSurface; ++sf) EXPECT_EQ(Fflux[sf], 1) << "surface " << sf;
}

}  // namespace
}  // namespace quelm::test
