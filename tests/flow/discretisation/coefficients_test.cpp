#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/scoped.h"
#include "flow/discretisation/coefficient_slots.h"
#include "flow/discretisation/discretisation.h"
#include "flow/flux_grid.h"
#include "flow/skewed_parts.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

class Coefficients : public FlowGrid {
 protected:
  void build(const BoxBlock& b) {
    FlowGrid::build(b);
    allocateSecondNeighbours();
    Fflux.fill(0);
  }
  // Diffusion conductance of surface s with face diffusivity g.
  static double conductance(int s, double g) { return Fareas[s] * g / (Fdist1[s] + Fdist2[s] + 1e-20); }
};

// A zero-flux inner surface has the pure diffusion conductance in both of
// its cells' slots, in both branches: the area times the face diffusivity
// (distance-weighted mean of the cells, Cgamma on side surfaces, CgammaVert
// on bed/top surfaces, at least MinGamma) over the centre distance.
TEST_F(Coefficients, ZeroFluxSurfaceHasThePureDiffusionCoefficient) {
  build({.nI = 2, .nK = 2, .dx = 2, .dy = 1.5, .dz = 0.5});
  const int side = between(1, 3), vertical = between(1, 2), low = between(2, 4);
  forCells([](int c) { Cgamma[c] = 0.01 * c, CgammaVert[c] = 0.02 * c; });
  Cgamma[2] = Cgamma[4] = 0;  // the upper side surface falls to MinGamma
  for (int scheme : {0, 1}) {
    SCOPED_TRACE("SchemeFlag " + std::to_string(scheme));
    SchemeFlag[1] = scheme;
    computeCoefficients(1, NoSurface);
    EXPECT_DOUBLE_EQ(Cae[1], 0.75 * 0.02 / 2);
    EXPECT_DOUBLE_EQ(Caw[3], Cae[1]);
    EXPECT_DOUBLE_EQ(Cat[1], 3 * 0.03 / 0.5);
    EXPECT_DOUBLE_EQ(Cab[2], Cat[1]);
    EXPECT_DOUBLE_EQ(Cae[2], 0.75 * 0.001 / 2);
    EXPECT_DOUBLE_EQ(Caw[4], Cae[2]);
    EXPECT_DOUBLE_EQ(Cae[1], conductance(side, 0.02));
    EXPECT_DOUBLE_EQ(Cat[1], conductance(vertical, 0.03));
    EXPECT_DOUBLE_EQ(Cae[2], conductance(low, 0.001));
  }
}

// The power-law factor (1 - 0.1 Pe)^5 reduces diffusion only on bed/top
// surfaces and vanishes from Pe = 10; side surfaces keep their full
// conductance. The convective part goes to the cell that the flux enters.
TEST_F(Coefficients, PecletReductionOnlyOnBedAndTopSurfaces) {
  build({.nI = 2, .nK = 2});
  forCells([](int c) { Cgamma[c] = CgammaVert[c] = 0.5; });  // conductance 0.5 on every inner surface
  const int side = between(1, 3), vertical = between(1, 2);
  for (double pe : {2.0, 10.0, 30.0}) {
    SCOPED_TRACE("Peclet number " + std::to_string(pe));
    Fflux[side] = Fflux[vertical] = 0.5 * pe;
    computeCoefficients(1, NoSurface);
    const double reduced = 0.5 * std::fmax(0.0, std::pow(1 - 0.1 * std::fmin(pe, 20.0), 5));
    EXPECT_DOUBLE_EQ(Cat[1], reduced);
    EXPECT_DOUBLE_EQ(Cab[2], reduced + 0.5 * pe);
    EXPECT_DOUBLE_EQ(Cae[1], 0.5);
    EXPECT_DOUBLE_EQ(Caw[3], 0.5 + 0.5 * pe);
  }
  EXPECT_DOUBLE_EQ(Cat[1], 0);  // Pe above 10: convection alone
  Fflux[vertical] = -15;
  computeCoefficients(1, NoSurface);
  EXPECT_DOUBLE_EQ(Cat[1], 15);
  EXPECT_DOUBLE_EQ(Cab[2], 0);
}

// A boundary surface gives its cell only the convective part of flux that
// enters through it (power-law), and nothing in the second-order branch.
TEST_F(Coefficients, BoundarySurfaceHasOnlyItsInflow) {
  build({.nK = 2});
  forCells([](int c) { Cgamma[c] = CgammaVert[c] = 0.5; });
  Fflux[Csurfb[1]] = 3;   // entering cell 1 from below
  Fflux[Csurft[2]] = -2;  // entering cell 2 from above
  Fflux[Csurfe[1]] = -4;  // leaving cell 1 to the east
  computeCoefficients(1, NoSurface);
  EXPECT_DOUBLE_EQ(Cab[1], 3);
  EXPECT_DOUBLE_EQ(Cat[2], 2);
  EXPECT_DOUBLE_EQ(Cae[1], 4);
  Fflux[Csurfe[1]] = 4;
  computeCoefficients(1, NoSurface);
  EXPECT_DOUBLE_EQ(Cae[1], 0);

  SchemeFlag[1] = 1;
  computeCoefficients(1, NoSurface);
  EXPECT_EQ(Cab[1], 0);
  EXPECT_EQ(Cat[2], 0);
}

// The diffusivity factor by turbulence model and equation scales diffusion,
// not convection; model 6 takes the constant diffusivities.
TEST_F(Coefficients, DiffusivityFactorByModelAndEquation) {
  build({.nI = 2, .nK = 2});
  forCells([](int c) { Cgamma[c] = CgammaVert[c] = 0.5; });
  Fflux[between(1, 3)] = 0.7;
  struct Case {
    int model, equation;
    double factor;
  };
  const Case cases[] = {{0, 5, 1},   {1, 3, 1},   {1, 4, 1.3900472616068946}, {1, 9, 1.3900472616068946},
                        {15, 4, 0.5}, {16, 6, 0.5}, {15, 3, 1},  {14, 5, 1.5}, {14, 6, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE("model " + std::to_string(k.model) + ", equation " + std::to_string(k.equation));
    FSets.TurbulenceModel = k.model;
    Equation = k.equation;
    computeCoefficients(1, NoSurface);
    EXPECT_DOUBLE_EQ(Cae[1], k.factor * 0.5);
    EXPECT_DOUBLE_EQ(Caw[3], k.factor * 0.5 + 0.7);
  }
  FSets.TurbulenceModel = 6;
  Equation = 1;
  FSets.ConstViscHoriz = 2, FSets.ConstViscVert = 3;
  computeCoefficients(1, NoSurface);
  EXPECT_DOUBLE_EQ(Cae[1], 2);
  EXPECT_DOUBLE_EQ(Cat[1], 3);
  FSets.TurbDensFlag = 3;  // bed/top surfaces at MinGamma
  computeCoefficients(1, NoSurface);
  EXPECT_DOUBLE_EQ(Cat[1], 0.001);
  EXPECT_DOUBLE_EQ(Cae[1], 2);
}

// k and epsilon of the coupled solver take U's coefficients: their
// diffusivity over U's is 1/1.3 for epsilon under the models that reduce it,
// and each equation's own factor over U's.
TEST_F(Coefficients, TurbulenceDiffusionRatioByModel) {
  struct Case {
    int model, equation;
    double ratio;
  };
  const Case cases[] = {{0, 5, 1},   {0, 6, 0.7692}, {2, 6, 0.7692}, {8, 6, 0.7692}, {13, 6, 0.7692},
                        {3, 6, 1},   {1, 5, 1.3900472616068946},      {1, 6, 1.3900472616068946},
                        {14, 5, 1.5}, {14, 6, 1},                        {15, 5, 0.5},   {16, 6, 0.5}};
  for (const Case& k : cases) {
    SCOPED_TRACE("model " + std::to_string(k.model) + ", equation " + std::to_string(k.equation));
    EXPECT_DOUBLE_EQ(coefficients::turbulenceDiffusionRatio(k.model, k.equation), k.ratio);
  }
}

// The deferred correction to `ratio` times the diffusivity adds to each cell
// the change of its neighbour terms sum a_nb (phi_nb - phi_P) that the
// coefficients of the scaled diffusivity give, in both branches and with a
// bed/top Peclet number that the power law reduces: so the corrected
// equation converges to the one with the scaled diffusivity.
TEST_F(Coefficients, DiffusionRatioCorrectionIsTheChangeOfTheNeighbourTerms) {
  build({.nI = 2, .nJ = 2, .nK = 2, .dz = 0.5});
  Fflux[between(1, 2)] = 0.4;
  Fflux[between(1, 3)] = -0.7;
  Vec1<double>& phi = Ck;
  forCells([&phi](int c) { phi[c] = 0.3 * c * c; });
  FirstSurface = 1, LastSurface = NoSurface;
  const auto neighbourTerms = [&phi] {
    std::vector<double> r(NoCells + 1, 0.0);
    for (int c = 1; c <= NoCells; ++c) {
      const std::pair<const Vec1<double>*, int> nb[] = {{&Cae, Ccelle[c]}, {&Caw, Ccellw[c]}, {&Can, Ccelln[c]},
                                                        {&Cas, Ccells[c]}, {&Cat, Ccellt[c]}, {&Cab, Ccellb[c]}};
      for (const auto& [a, n] : nb)
        if (n != 0) r[c] += (*a)[c] * (phi[n] - phi[c]);
    }
    return r;
  };
  for (int scheme : {0, 1}) {
    for (double ratio : {0.7692, 1.39}) {
      SCOPED_TRACE("SchemeFlag " + std::to_string(scheme) + ", ratio " + std::to_string(ratio));
      SchemeFlag[1] = scheme;
      forCells([](int c) { Cgamma[c] = 0.1 * c, CgammaVert[c] = 0.05 * c; });
      computeCoefficients(1, NoSurface);
      const std::vector<double> before = neighbourTerms();
      std::vector<double> source(NoCells + 2, 0.0);
      addDiffusionRatioCorrection(ratio, phi, Row<double>(source.data(), source.size()), scheme == 1);
      forCells([ratio](int c) { Cgamma[c] *= ratio, CgammaVert[c] *= ratio; });
      computeCoefficients(1, NoSurface);
      const std::vector<double> after = neighbourTerms();
      for (int c = 1; c <= NoCells; ++c) EXPECT_NEAR(source[c], after[c] - before[c], 1e-12) << "cell " << c;
    }
  }
}

// In a transient run with TimeWeight the six coefficients of every cell are
// scaled by 1 - TimeWeight, also of cells outside the range; the
// second-order branch is not scaled.
TEST_F(Coefficients, TimeWeightingScalesEveryCell) {
  build({.nI = 3});
  forCells([](int c) { Cgamma[c] = 0.5; });
  Fflux[between(1, 2)] = 1;
  computeCoefficients(1, NoSurface);
  const double steadyE = Cae[1], steadyW = Caw[2];
  Cas[3] = 8;

  TimeStep = 1, FSets.TimeWeight = 0.5;
  computeCoefficients(between(1, 2), between(1, 2));
  EXPECT_DOUBLE_EQ(Cae[1], 0.5 * steadyE);
  EXPECT_DOUBLE_EQ(Caw[2], 0.5 * steadyW);
  EXPECT_DOUBLE_EQ(Cas[3], 4);

  SchemeFlag[1] = 1;
  computeCoefficients(1, NoSurface);
  EXPECT_DOUBLE_EQ(Cae[1], 0.5);
}

// Second-order upwind on a uniform grid, flux M through the surface between
// the second and third cell of a line, in each direction and sense: the
// downstream cell's slot towards the upstream cell gains 1.5 M, its
// second-neighbour slot holds -0.5 M, and the upstream cell's slot towards
// the far-upstream cell gains 0.5 M.
TEST_F(Coefficients, SecondOrderWeightsOnAUniformGrid) {
  struct Line {
    const char* name;
    BoxBlock box;
    Vec1<double>*forward, *backward, *secondForward, *secondBackward;  // slots towards rising and falling index
  };
  const Line lines[] = {
      {"i", {.nI = 4}, &Cae, &Caw, &Caee, &Caww},
      {"j", {.nJ = 4}, &Can, &Cas, &Cann, &Cass},
      {"k", {.nK = 4}, &Cat, &Cab, &Catt, &Cabb},
  };
  for (const Line& line : lines) {
    for (double flux : {2.0, -2.0}) {
      SCOPED_TRACE(std::string(line.name) + (flux > 0 ? " forward" : " backward"));
      build(line.box);
      SchemeFlag[1] = 1;
      forCells([](int c) { Cgamma[c] = CgammaVert[c] = 0.5; });
      const int s = between(2, 3);
      computeCoefficients(1, NoSurface);
      std::vector<std::vector<double>> before;
      for (Vec1<double>* a : {line.forward, line.backward, line.secondForward, line.secondBackward})
        before.emplace_back(a->data(), a->data() + 6);
      Fflux[s] = flux;
      computeCoefficients(1, NoSurface);
      auto gain = [&](int which, Vec1<double>* a, int c) { return (*a)[c] - before[which][c]; };
      const int up = flux > 0 ? 2 : 3, down = flux > 0 ? 3 : 2;
      Vec1<double>* towardsUp = flux > 0 ? line.backward : line.forward;
      Vec1<double>* secondTowardsUp = flux > 0 ? line.secondBackward : line.secondForward;
      const int iUp = flux > 0 ? 1 : 0, iSecond = flux > 0 ? 3 : 2;
      EXPECT_DOUBLE_EQ(gain(iUp, towardsUp, down), 1.5 * 2);
      EXPECT_DOUBLE_EQ((*secondTowardsUp)[down], -0.5 * 2);
      EXPECT_DOUBLE_EQ(gain(iUp, towardsUp, up), 0.5 * 2);
      // Nothing else changes.
      EXPECT_DOUBLE_EQ(gain(1 - iUp, flux > 0 ? line.forward : line.backward, down), 0);
      EXPECT_DOUBLE_EQ(gain(1 - iUp, flux > 0 ? line.forward : line.backward, up), 0);
      EXPECT_DOUBLE_EQ((*secondTowardsUp)[up], before[iSecond][up]);
    }
  }
}

// A joined surface whose side codes are not opposite has no far-upstream
// cell along its own direction; it keeps first-order upwind convection.
TEST_F(Coefficients, SecondOrderKeepsConvectionOnRotatedJoins) {
  build({.nI = 3});
  SchemeFlag[1] = 1;
  forCells([](int c) { Cgamma[c] = 0.5; });
  const int s = between(1, 2);
  Ftype1[s] = 1;  // the surface is the south side of cell 1 and the west side of cell 2
  Fflux[s] = 2;
  computeCoefficients(1, NoSurface);
  EXPECT_DOUBLE_EQ(Caw[2], 0.5 + 2);
  EXPECT_DOUBLE_EQ(Cas[1], 0.5);
  EXPECT_DOUBLE_EQ(Caww[2], 0);
}

// Side friction by option, from the mean horizontal speed of the two cells;
// options 2 and 4 only next to a cell whose bottom coefficient is zero,
// options 3 and 4 scaled by bed-form height over depth. Bed/top surfaces
// get none.
TEST_F(Coefficients, SideFrictionByOption) {
  build({.nI = 2, .nK = 2});
  forCells([](int c) { U[c] = 0.3, V[c] = 0.4; });
  FSets.SideFrictionCoeff = 0.01;  // R = 1000 x area 1 x 0.01 x speed 0.5 = 5
  Cab[2] = Cab[4] = 1;       // cells 1 and 3 lie on the bed
  Cbed[1] = Cbed[2] = 1, Cbed[3] = Cbed[4] = 2;
  Bformheight[1] = 0.2, Bformheight[2] = 0.4, Bdepth[1] = 2, Bdepth[2] = 4;  // ratio 0.05
  const int bedPair = between(1, 3), upperPair = between(2, 4), vertical = between(1, 2);
  struct Case {
    int option;
    double onBed, above;
  };
  for (const Case& k : {Case{1, 5, 5}, Case{2, 5, 0}, Case{3, 0.25, 0.25}, Case{4, 0.25, 0}, Case{5, 0, 0}}) {
    SCOPED_TRACE("option " + std::to_string(k.option));
    FSets.SideFrictionOption = k.option;
    EXPECT_NEAR(computeSurfaceFriction(bedPair, 1, 3), k.onBed, 1e-12);
    EXPECT_NEAR(computeSurfaceFriction(upperPair, 2, 4), k.above, 1e-12);
    EXPECT_EQ(computeSurfaceFriction(vertical, 1, 2), 0);
  }
  FSets.SideFrictionOption = 1;
  Fflux[upperPair] = 1;
  computeCoefficients(1, NoSurface);
  EXPECT_NEAR(Caw[4], conductance(upperPair, 0.001) + 5 + 1, 1e-12);
}

// Richardson-number damping of bed/top surfaces: stable stratification
// (lighter water above) with sheared flow damps diffusion, more with a larger
// BuoyancyFactor; unstable stratification, DampingSplit 0 or no temperature
// give no damping.
TEST_F(Coefficients, StratificationDamping) {
  build({.nK = 2});
  const int s = between(1, 2);
  EXPECT_EQ(computeStratificationDamping(s, 1, 2), 1) << "no temperature";
  FSets.NoComponents = 1;
  Ccomp.allocate(1, FSets.MaxCeller + 2);
  U[2] = 0.2;
  FSets.BuoyancyFactor = 1, FSets.DampingSplit = 1;
  Ccomp[0][1] = 4, Ccomp[0][2] = 20;
  const double stable = computeStratificationDamping(s, 1, 2);
  EXPECT_LT(stable, 1);
  EXPECT_GT(stable, 0);
  FSets.BuoyancyFactor = 5;
  EXPECT_LT(computeStratificationDamping(s, 1, 2), stable);
  FSets.DampingSplit = 0;
  EXPECT_EQ(computeStratificationDamping(s, 1, 2), 1);
  FSets.DampingSplit = 1;
  Ccomp[0][1] = 20, Ccomp[0][2] = 4;
  EXPECT_EQ(computeStratificationDamping(s, 1, 2), 1) << "unstable";

  // The damping multiplies the bed/top conductance when TurbDensFlag > 0.
  Ccomp[0][1] = 4, Ccomp[0][2] = 20;
  const double factor = computeStratificationDamping(s, 1, 2);
  forCells([](int c) { CgammaVert[c] = 0.5; });
  FSets.TurbDensFlag = 1;
  computeCoefficients(1, NoSurface);
  EXPECT_DOUBLE_EQ(Cat[1], 0.5 * factor);
}

// Thread parts give the coefficients of one serial call.
TEST_F(Coefficients, PartsGiveTheSerialCoefficients) {
  build({.nI = 5, .nJ = 3, .nK = 4});
  forCells([](int c) {
    Cgamma[c] = 0.1 + 0.01 * c, CgammaVert[c] = 0.05 + 0.02 * (c % 5);
    U[c] = std::sin(c), V[c] = std::cos(c);
  });
  for (int s = 1; s <= NoSurface; ++s) Fflux[s] = std::sin(3.0 * s);
  const std::vector<Vec1<double>*> slots = {&Cae, &Caw, &Can, &Cas, &Cat, &Cab, &Caee, &Caww, &Cann, &Cass, &Catt, &Cabb};
  for (int scheme : {0, 1}) {
    SCOPED_TRACE("SchemeFlag " + std::to_string(scheme));
    SchemeFlag[1] = scheme;
    FSets.SideFrictionOption = 1, FSets.SideFrictionCoeff = 0.01;
    computeCoefficients(1, NoSurface);
    std::vector<std::vector<double>> serial;
    for (Vec1<double>* a : slots) serial.emplace_back(a->data(), a->data() + NoCells + 1);
    for (const bool skewed : {false, true}) {
      SCOPED_TRACE(skewed ? "skewed parts" : "equal parts");
      for (Vec1<double>* a : slots) a->fill(0);
      {
        ScopedValue<int> parts(FSets.NoThreads, 3);
        if (skewed) test::skewFlowParts(3);
        computeCoefficientsInParts(1, NoSurface);
        test::equalFlowParts();
      }
      for (std::size_t a = 0; a < slots.size(); ++a)
        for (int c = 1; c <= NoCells; ++c) EXPECT_NEAR((*slots[a])[c], serial[a][c], 1e-12) << a << " " << c;
    }
  }
}

}  // namespace
}  // namespace quelm::test
