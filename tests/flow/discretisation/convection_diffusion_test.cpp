// Steady one-dimensional convection-diffusion in a vertical column: the
// fluxes from a uniform vertical velocity, the power-law coefficients and
// the equation solver together, against closed-form solutions.
#include <cmath>
#include <string>

#include "flow/discretisation/discretisation.h"
#include "flow/flux_grid.h"
#include "solver/solver.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

class ConvectionDiffusionColumn : public FlowGrid {};

// A column of 12 cells of 1 m x 1 m x 1 m, the bottom cell held at 0 and the
// top cell at 1, water rising (or sinking) at speed w through diffusivity
// Gamma: cell Peclet number P = 1000 w / Gamma. In every inner cell the
// power-law equation a_P phi_P = a_T phi_T + a_B phi_B has the solutions
// 1 and r^n with r = a_B / a_T, so the discrete profile between the two ends
// is (r^n - 1) / (r^11 - 1). The power-law factor approximates the exact
// exponential scheme (r = e^P), so the profile also lies close to the
// closed-form solution (e^(Pe x) - 1) / (e^Pe - 1) of the differential
// equation, Pe = 11 P over the distance x between the end centres.
TEST_F(ConvectionDiffusionColumn, ReproducesThePowerLawAndExponentialProfiles) {
  constexpr int n = 12;
  for (double peclet : {0.5, 2.0, 5.0, -2.0}) {
    SCOPED_TRACE("cell Peclet number " + std::to_string(peclet));
    build({.nK = n});
    const double gamma = 0.8, w = peclet * gamma / 1000;
    forCells([=](int c) { W[c] = w, Cgamma[c] = CgammaVert[c] = gamma, Pres[c] = 4, CinvAp[c] = 0.1; });

    computeFluxes(1, NoSurface);
    for (int c = 1; c < n; ++c) ASSERT_NEAR(Fflux[between(c, c + 1)], 1000 * w, 1e-12);

    Equation = 8;  // a water-quality component
    computeCoefficients(1, NoSurface);
    for (int c = 1; c <= n; ++c) {
      Cap[c] = Cae[c] + Caw[c] + Can[c] + Cas[c] + Cat[c] + Cab[c];
      Csource[c] = 0;
    }
    Cap[1] += 1e30;
    Cap[n] += 1e30, Csource[n] += 1e30;
    Cf = viewOf(CfOwn);
    for (int c = 0; c <= n + 1; ++c) Cf[c] = 0;
    KSets.SolverSweeps[8] = 400;
    solveEquation();

    const double a = gamma * std::fmax(0.0, std::pow(1 - 0.1 * std::fabs(peclet), 5));
    const double r = (a + std::fmax(1000 * w, 0.0)) / (a + std::fmax(-1000 * w, 0.0));
    const double pe = 11 * peclet;
    for (int c = 1; c <= n; ++c) {
      const double x = (c - 1) / 11.0;
      const double discrete = (std::pow(r, c - 1) - 1) / (std::pow(r, 11) - 1);
      const double exact = std::expm1(pe * x) / std::expm1(pe);
      EXPECT_NEAR(Cf[c], discrete, 1e-10) << "cell " << c;
      EXPECT_NEAR(Cf[c], exact, 0.01) << "cell " << c;
    }
  }
}

}  // namespace
}  // namespace quelm::test
