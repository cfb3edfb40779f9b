// The coefficients of the suspended-sediment equation on small box grids:
// the settling flux on bed/top surfaces, the sizes sharing their side
// coefficients, the side-only rewrite, and two complete cases against
// physics (the steady settling-diffusion profile and the mass of a closed
// box stepped in time).
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "control/control.h"
#include "flow/flux_grid.h"
#include "model/model.h"
#include "sediment/sediment.h"
#include "solver/solver.h"
#include "support/thread_count.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

class SedimentCoefficients : public FlowGrid {
 protected:
  void TearDown() override {
    resetArrayPointers();
    setControlDefaults();
  }
  // The box with the sediment loop's settings and `sizes` grain sizes with
  // their own equation rows.
  void build(const BoxBlock& b, int sizes = 2) {
    FlowGrid::build(b);
    Fflux.fill(0);
    Equation = 7;
    SchemeFlag[7] = 0;
    GSets.NoSizes = sizes;
    const long cells = FSets.MaxCeller + 2L;
    for (Table2<double>* t : {&CapSize, &CatSize, &CabSize, &CsourceVar}) t->allocate(sizes + 1, cells);
    conc.allocate(sizes + 1, cells);
  }
  void setGamma(double g) {
    forCells([g](int c) { Cgamma[c] = CgammaVert[c] = g; });
  }
  // The six coefficients of every cell (bed/top ones from `bottom`, `top`).
  static std::vector<double> coefficients(Row<double> bottom, Row<double> top) {
    std::vector<double> v;
    for (int c = 1; c <= NoCells; ++c) v.insert(v.end(), {Cae[c], Caw[c], Can[c], Cas[c], bottom[c], top[c]});
    return v;
  }
  static Row<double> rowOf(Vec1<double>& a) { return Row<double>(a.data(), a.size()); }
  static std::vector<double> singleCoefficients() { return coefficients(rowOf(Cab), rowOf(Cat)); }
};

// A bed/top surface between two cells with no water flux: the grains settle
// at 0.01 m/s through 1 m2, a sediment flux of -10 kg/s, so the lower cell
// receives 10 kg/s from the upper one on top of the diffusion D. The top
// surface of the column carries the settling out of the upper cell too; the
// bed surface gives the lower cell nothing. Where the settling is at least
// ten times the diffusion the Peclet factor is 0 and only MinGamma remains.
TEST_F(SedimentCoefficients, SettlingFluxEntersTheLowerCell) {
  struct Case {
    const char* name;
    double gamma;  // face diffusivity, kg/(m s); dz 1 m, so D0 = gamma
    double d;
  };
  const Case cases[] = {
      {"DiffusionDominates", 100, 100 * std::pow(1 - 0.1 * 0.1, 5)},
      {"SettlingDominates", 0.5, 0.5 * 0.001 / 0.5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    build({.nK = 2});
    const int low = cell(0), up = cell(0, 0, 1);
    ASSERT_DOUBLE_EQ(Fareaz[between(low, up)], 1.0);
    setGamma(k.gamma);
    SSets.SedFallVelocity[1] = SSets.SedFallVelocity[2] = 0.01;
    computeCoefficientsSediment(1, NoSurface);
    EXPECT_NEAR(Cat[low], k.d + 10, 1e-12);
    EXPECT_NEAR(Cab[up], k.d, 1e-12);
    EXPECT_DOUBLE_EQ(Cat[up], 10);
    EXPECT_DOUBLE_EQ(Cab[low], 0);
    computeCoefficientsFractions(1, NoSurface);
    for (int g = 1; g <= 2; ++g) {
      EXPECT_NEAR(CatSize[g][low], k.d + 10, 1e-12);
      EXPECT_NEAR(CabSize[g][up], k.d, 1e-12);
    }
  }
}

// The face diffusivity of a bed/top surface: the cells' CgammaVert weighted
// by the distance of the other cell, the constant F 77 value with turbulence
// model 6, MinGamma with F 71 = 3; side surfaces use Cgamma. No diffusivity
// factor of the turbulence model enters.
TEST_F(SedimentCoefficients, FaceDiffusivityRules) {
  struct Case {
    const char* name;
    int turbulenceModel, turbDens;
    double vertical, side;  // expected face diffusivities
  };
  const Case cases[] = {
      {"CellValues", 1, 0, 0.5 * (20 + 40), 0.5 * (3 + 5)},
      {"ConstantValues", 6, 0, 0.7, 0.4},
      {"MinGammaOnBedAndTop", 0, 3, 0.001, 0.5 * (3 + 5)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    build({.nI = 2, .nK = 2});
    const int low = cell(0), up = cell(0, 0, 1), east = cell(1);
    CgammaVert[low] = 20, CgammaVert[up] = 40, Cgamma[low] = 3, Cgamma[east] = 5;
    FSets.TurbulenceModel = k.turbulenceModel, FSets.TurbDensFlag = k.turbDens;
    FSets.ConstViscVert = 0.7, FSets.ConstViscHoriz = 0.4;
    FSets.MinGamma = 0.001;
    computeCoefficientsSediment(1, NoSurface);  // no settling: A = 1
    EXPECT_DOUBLE_EQ(Cat[low], k.vertical);     // 1 m2 over 1 m
    EXPECT_DOUBLE_EQ(Cae[low], k.side);
  }
}

// Two sizes with different fall velocities share the side coefficients and
// differ in their bed/top ones, each as the single-size routine gives them
// for its fall velocity, also in a time-weighted step (the sides are scaled
// once, not once per size). Cab and Cat are left alone.
TEST_F(SedimentCoefficients, SizesShareTheSideCoefficients) {
  for (double timeWeight : {0.0, 0.4}) {
    SCOPED_TRACE("TimeWeight " + std::to_string(timeWeight));
    build({.nI = 2, .nJ = 2, .nK = 3, .dx = 2, .dy = 1.5, .dz = 0.5});
    forCells([](int c) { Cgamma[c] = 0.3 + 0.1 * c, CgammaVert[c] = 0.05 * c; });
    for (int s = 1; s <= NoSurface; ++s) Fflux[s] = std::sin(1.3 * s);
    TimeStep = 2, FSets.TimeWeight = timeWeight;
    const double fall[3] = {0, 0.01, 0.002};
    std::vector<double> single[3];
    for (int g = 1; g <= 2; ++g) {
      SSets.SedFallVelocity[1] = fall[g];
      computeCoefficientsSediment(1, NoSurface);
      single[g] = singleCoefficients();
    }
    Cab.fill(-7), Cat.fill(-7);
    SSets.SedFallVelocity[1] = fall[1], SSets.SedFallVelocity[2] = fall[2];
    computeCoefficientsFractions(1, NoSurface);
    for (int g = 1; g <= 2; ++g) EXPECT_EQ(coefficients(CabSize[g], CatSize[g]), single[g]) << "size " << g;
    const int upper = cell(1, 1, 2);
    EXPECT_NE(CabSize[1][upper], CabSize[2][upper]);
    for (int c = 1; c <= NoCells; ++c) ASSERT_TRUE(Cab[c] == -7 && Cat[c] == -7) << c;
  }
}

// The side-only rewrite takes the new side fluxes (upwind convection plus
// full diffusion, as the full routine gives the side surfaces) and leaves
// every bed/top coefficient as it was, also where a bed or top surface
// carries a flux.
TEST_F(SedimentCoefficients, HorizontalRewriteLeavesBedAndTopAlone) {
  build({.nI = 2, .nJ = 2, .nK = 2});
  forCells([](int c) { Cgamma[c] = 0.2 * c, CgammaVert[c] = 0.1 * c; });
  SSets.SedFallVelocity[1] = 0.01;
  for (int s = 1; s <= NoSurface; ++s) Fflux[s] = std::cos(0.7 * s);
  computeCoefficientsSediment(1, NoSurface);
  const std::vector<double> before = singleCoefficients();
  for (int s = 1; s <= NoSurface; ++s) Fflux[s] = 2 * std::sin(0.9 * s);
  computeCoefficientsSedimentHorizontal(1, NoSurface);
  const std::vector<double> after = singleCoefficients();
  computeCoefficientsSediment(1, NoSurface);
  const std::vector<double> full = singleCoefficients();
  for (std::size_t i = 0; i < after.size(); ++i) {
    const bool bedOrTop = i % 6 >= 4;
    EXPECT_DOUBLE_EQ(after[i], bedOrTop ? before[i] : full[i]) << "cell " << i / 6 + 1 << " slot " << i % 6;
  }
  EXPECT_NE(after, before);
}

// ---- Complete cases against physics ----

// A column with constant diffusivity, settling and no water flux, with the
// concentration of the bottom cell held: the steady profile balances
// settling and diffusion, c0 exp(-ws z / diffusivity). Two sizes with cell
// Peclet numbers ws dz / diffusivity of 0.05 and 0.1, solved by the size
// solver, and one size by the solver of the single equation.
TEST_F(SedimentCoefficients, SteadyColumnFollowsTheExponentialProfile) {
  const int levels = 20;
  const double dz = 0.05, diffusivity = 0.01, c0 = 0.002;  // m, m2/s, volume fraction
  build({.nK = levels, .dz = dz});
  setGamma(1000 * diffusivity);
  SSets.SedFallVelocity[1] = 0.01, SSets.SedFallVelocity[2] = 0.02;
  TimeStep = 1e-20;  // steady: no transient term

  auto checkProfile = [&](double ws, const std::function<void()>& solve) {
    for (int calls = 0; calls < 2000; ++calls) solve();
    for (int k = 0; k < levels; ++k) {
      const double z = Czcenter[cell(0, 0, k)] - Czcenter[cell(0)];
      const double expected = c0 * std::exp(-ws * z / diffusivity);
      EXPECT_NEAR(Cf[cell(0, 0, k)] / expected, 1.0, 0.02) << "level " << k << ", ws " << ws;
    }
  };
  auto sum = [](int c, double bottom, double top) { return Cae[c] + Caw[c] + Can[c] + Cas[c] + bottom + top; };
  const int bed = cell(0);

  computeCoefficientsFractions(1, NoSurface);
  for (int g = 1; g <= 2; ++g) {
    forCells([&](int c) { CapSize[g][c] = sum(c, CabSize[g][c], CatSize[g][c]), CsourceVar[g][c] = 0; });
    CapSize[g][bed] = 1e30, CsourceVar[g][bed] = 1e30 * c0;
    Cf = conc[g];
    checkProfile(SSets.SedFallVelocity[g], [g] { solveSedimentConc(g); });
  }

  GSets.NoSizes = 1;
  computeCoefficientsSediment(1, NoSurface);
  forCells([&](int c) { Cap[c] = sum(c, Cab[c], Cat[c]), Csource[c] = 0; });
  Cap[bed] = 1e30, Csource[bed] = 1e30 * c0;
  forCells([](int c) { conc[1][c] = 0; });
  Cf = conc[1];
  checkProfile(SSets.SedFallVelocity[1], [] { solveEquation(); });
}

// A closed box (no inflow, no outflow, a water circulation inside) with two
// settling sizes and no pick-up from the bed, stepped in time with the
// loop's centre coefficient 1000 Cvol / dt plus the neighbour sum: the
// sediment in the water and the sediment that has settled through the bed
// faces of the bottom cells add up to the mass at the start.
TEST_F(SedimentCoefficients, ClosedBoxKeepsItsSedimentMass) {
  ThreadCountGuard guard;
  omp_set_num_threads(2);
  build({.nI = 3, .nJ = 2, .nK = 3, .dx = 2, .dy = 1.5, .dz = 0.5});
  forCells([](int c) { Cgamma[c] = 0.5 + 0.1 * c, CgammaVert[c] = 0.2 + 0.05 * c; });
  // Up column (0, 0), east along the top level, down column (1, 0), west
  // along the bed level: every cell takes in as much water as it gives.
  const double q = 5;
  Fflux[between(cell(0), cell(0, 0, 1))] = q;
  Fflux[between(cell(0, 0, 1), cell(1, 0, 1))] = q;
  Fflux[between(cell(1), cell(1, 0, 1))] = -q;
  Fflux[between(cell(0), cell(1))] = -q;
  SSets.SedFallVelocity[1] = 0.004, SSets.SedFallVelocity[2] = 0.0005;
  TimeStep = 20;
  FSets.SolverMethod = 31, FSets.NoThreads = 2;
  computeCoefficientsFractions(1, NoSurface);

  for (int g = 1; g <= 2; ++g) {
    forCells([g](int c) { conc[g][c] = 1e-3 * (1 + 0.5 * std::sin(0.8 * c + g)); });
    double start = 0, settled = 0;
    forCells([&](int c) { start += Cvol[c] * conc[g][c]; });
    Cf = conc[g];
    for (int step = 0; step < 30; ++step) {
      forCells([g](int c) {
        const double transient = 1000 * Cvol[c] / TimeStep;
        CapSize[g][c] = transient + Cae[c] + Caw[c] + Can[c] + Cas[c] + CabSize[g][c] + CatSize[g][c];
        CsourceVar[g][c] = transient * conc[g][c];
      });
      for (int calls = 0; calls < 60; ++calls) solveSedimentConc(g);
      forCells([&](int c) {
        if (Ccellb[c] == 0) settled += TimeStep * SSets.SedFallVelocity[g] * std::fabs(Fareaz[Csurfb[c]]) * conc[g][c];
      });
    }
    double water = 0;
    forCells([&](int c) { water += Cvol[c] * conc[g][c]; });
    EXPECT_GT(settled, 0.05 * start) << "size " << g;
    EXPECT_NEAR((water + settled) / start, 1.0, 1e-10) << "size " << g;
  }
}

}  // namespace
}  // namespace quelm::test
