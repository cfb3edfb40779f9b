// Uniform flow down a slope in one water column with the k-epsilon model
// and the rough bed wall law, iterated to its steady state and checked
// against the log law of the wall and the parabolic eddy viscosity.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "flow/discretisation/discretisation.h"
#include "flow/watchers/grid_shape.h"
#include "support/control_values.h"
#include "turbulence_grid.h"

namespace quelm {
namespace {

using test::BoxBlock;

class ColumnEquilibrium : public test::TurbulenceGrid {
 protected:
  void SetUp() override { test::allocateSmallModel({.gridK = 24}); }

  // Solves Cap x = Cab x(below) + Cat x(above) + Csource along the column
  // (cells 1..n from the bed up) with under-relaxation `alpha`.
  static void solveColumn(Vec1<double>& x, int n, double alpha) {
    std::vector<double> a(n + 1), b(n + 1), c(n + 1), d(n + 1), p(n + 1), q(n + 1);
    for (int i = 1; i <= n; ++i) {
      const double ap = Cap[i] / alpha;
      a[i] = ap, b[i] = Cat[i], c[i] = Cab[i];
      d[i] = Csource[i] + (1 - alpha) * ap * x[i];
    }
    for (int i = 1; i <= n; ++i) {
      const double den = a[i] - c[i] * (i > 1 ? p[i - 1] : 0);
      p[i] = b[i] / den;
      q[i] = (d[i] + c[i] * (i > 1 ? q[i - 1] : 0)) / den;
    }
    x[n] = q[n];
    for (int i = n - 1; i >= 1; --i) x[i] = p[i] * x[i + 1] + q[i];
  }

  // One assembly and solution of equation `eq` (1 U, 5 k, 6 epsilon).
  static void step(int eq, Vec1<double>& x, int n, double slope, double alpha) {
    Equation = eq;
    computeEddyViscosity(1, n);
    if (eq == 1) {
      clearSystem();
    } else {
      computeTurbProduction(1, n);
    }
    applyWallLaws(1, n);
    if (eq == 1)
      for (int c = 1; c <= n; ++c) Csource[c] += 1000 * 9.81 * slope * Cvol[c];
    computeCoefficients(1, NoSurface);
    for (int c = 1; c <= n; ++c) Cap[c] += Cae[c] + Caw[c] + Can[c] + Cas[c] + Cat[c] + Cab[c];
    solveColumn(x, n, alpha);
    if (eq != 1)
      for (int c = 1; c <= n; ++c) x[c] = std::max(x[c], 1e-10);
  }
};

// Depth 1 m in 20 layers, bed roughness 0.01 m, slope 1e-4: u* = sqrt(g h S).
// The bed shear of the wall law balances the weight component of the column,
// the bed cell holds the equilibrium k = u*^2 / sqrt(Cmu) within 5 % and its
// epsilon the wall value Cmu^0.75 k^1.5 / (kappa y). In the lower half of the
// depth the velocity follows u*/kappa ln(30 y/ks) within 4 % and the eddy
// viscosity kappa u* y (1 - y/h) within 20 %: the standard k-epsilon model
// itself gives up to about 17 % less than the parabola there, on any grid.
TEST_F(ColumnEquilibrium, LogLawAndParabolicEddyViscosityNearTheBed) {
  const int n = 20;
  const double h = 1.0, ks = 0.01, slope = 1e-4;
  buildGrid(BoxBlock{.nK = n, .dz = h / n});
  openWalls({&Csurfe, &Csurfw, &Csurfs, &Csurfn});  // a wide channel: no side walls
  fillCells(Croughness, ks);
  fillCells(U, 0.5);
  fillCells(Ck, 1e-3);
  fillCells(Ceps, 1e-4);
  for (int it = 0; it < 3000; ++it) {
    step(1, U, n, slope, 0.7);
    step(5, Ck, n, slope, 0.7);
    step(6, Ceps, n, slope, 0.7);
  }
  Equation = 1;
  computeEddyViscosity(1, n);

  const double ustar = std::sqrt(9.81 * h * slope);
  // Bed shear from the wall law equals the weight component of the column.
  clearSystem();
  applyWallLaws(1, n);
  EXPECT_NEAR(Cap[1] * U[1], 1000 * 9.81 * slope * h, 1e-6 * 1000 * 9.81 * slope * h);
  EXPECT_NEAR(Ck[1], ustar * ustar / 0.3, 0.05 * ustar * ustar / 0.3);
  const double epsWall = std::pow(0.09, 0.75) * std::pow(Ck[1], 1.5) / (0.4 * Ckdist[1]);
  EXPECT_NEAR(Ceps[1], epsWall, 1e-6 * epsWall);

  for (int c = 1; c <= n; ++c) {
    const double y = Czcenter[c];
    if (y > 0.5 * h) break;
    SCOPED_TRACE("height " + std::to_string(y));
    const double uLog = ustar / 0.4 * std::log(30 * y / ks);
    EXPECT_NEAR(U[c], uLog, 0.04 * uLog);
    const double nut = (Cgamma[c] - FSets.MinGamma) / 1000;
    const double nutParabolic = 0.4 * ustar * y * (1 - y / h);
    EXPECT_NEAR(nut, nutParabolic, 0.2 * nutParabolic);
  }
}

// Every turbulence model that transports k and a second variable develops
// the log law in the same column: the bed shear carries the weight, k at the
// bed holds its equilibrium u*^2 / sqrt(Cmu), and the velocity in the lower
// half of the depth follows u*/kappa ln(30 y/ks). A second variable that is
// not fixed at the wall, taken in the wrong units or produced with C1 close
// to C2 departs from the profile by a quarter (too little mixing) to several
// times (a plug flow under a far too large eddy viscosity). A model that
// cannot give the profile over the column's layers is refused on such a
// grid: F 24 3, with k and epsilon from the wall law at half the cell's
// horizontal size in every cell, is nearly flat there.
TEST_F(ColumnEquilibrium, EveryTransportedModelGivesTheLogLaw) {
  struct Case {
    int model;
    double second;   // start value of the second variable
    double kTol;     // relative tolerance of the bed k
    double logTol;   // relative tolerance of the log-law velocities
    double relax = 0.7;
    int iterations = 3000;
    bool refused = false;  // departs from the log law by more than logTol
  };
  const Case cases[] = {
      {0, 1e-4, 0.02, 0.04},   // k-epsilon
      // k-epsilon, Cmu 0.0845: where C2* turns negative near the bed its
      // source form needs the lower relaxation.
      {1, 1e-4, 0.02, 0.08, 0.5, 5000},
      {14, 1e-4, 0.02, 0.1},   // k-epsilon, k diffused 1.5 times
      {15, 0.5, 0.02, 0.02},   // k-omega
      {16, 0.5, 0.02, 0.02},   // k-omega
      {17, 1e-4, 0.02, 0.1},   // k-epsilon variant
      // k and epsilon from the wall law at 0.5 m in every cell
      {3, 1e-4, 0, 0.25, 0.7, 3000, true},
  };
  const int n = 20;
  const double h = 1.0, ks = 0.01, slope = 1e-4;
  const double ustar = std::sqrt(9.81 * h * slope);
  for (const Case& t : cases) {
    SCOPED_TRACE("F 24 " + std::to_string(t.model));
    test::FSets.TurbulenceModel = t.model;
    buildGrid(BoxBlock{.nK = n, .dz = h / n});
    openWalls({&Csurfe, &Csurfw, &Csurfs, &Csurfn});
    fillCells(Croughness, ks);
    fillCells(U, 0.5);
    fillCells(Ck, 1e-3);
    fillCells(Ceps, t.second);
    for (int it = 0; it < t.iterations; ++it) {
      step(1, U, n, slope, t.relax);
      step(5, Ck, n, slope, t.relax);
      step(6, Ceps, n, slope, t.relax);
    }
    Equation = 1;
    clearSystem();
    applyWallLaws(1, n);
    // The refused model's column settles more slowly: its shear is met
    // within 1e-3.
    const double shearTol = t.refused ? 1e-3 : 1e-4;
    EXPECT_NEAR(Cap[1] * U[1], 1000 * 9.81 * slope * h, shearTol * 1000 * 9.81 * slope * h);
    EXPECT_EQ(turbulenceModelGridRefusal(t.model, n).empty(), !t.refused);
    const auto uLog = [&](double y) { return ustar / 0.4 * std::log(30 * y / ks); };
    double departure = 0;  // largest relative departure from the log law
    for (int c = 1; c <= n; ++c) {
      const double y = Czcenter[c];
      if (y > 0.5 * h) break;
      departure = std::max(departure, std::fabs(U[c] - uLog(y)) / uLog(y));
      if (!t.refused) {
        EXPECT_NEAR(U[c], uLog(y), t.logTol * uLog(y)) << "height " << y;
      }
    }
    if (t.refused) {
      // Nearly flat: less than half the log law's rise from the bed cell
      // to the surface cell.
      EXPECT_GT(departure, t.logTol);
      EXPECT_LT(U[n] - U[1], 0.5 * (uLog(Czcenter[n]) - uLog(Czcenter[1])));
      continue;
    }
    const double kBed = ustar * ustar / (t.model == 1 ? std::sqrt(0.0845) : 0.3);
    EXPECT_NEAR(Ck[1], kBed, t.kTol * kBed);
  }
}

}  // namespace
}  // namespace quelm
