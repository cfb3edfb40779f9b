#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "turbulence_grid.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::boxCell;

class EddyViscosity : public test::TurbulenceGrid {
 protected:
  // Cgamma and CgammaVert of every cell.
  struct Gammas {
    std::vector<double> side, vert;
  };
  static Gammas gammas() {
    Gammas g;
    for (int c = 0; c <= NoCells; ++c) g.side.push_back(Cgamma[c]), g.vert.push_back(CgammaVert[c]);
    return g;
  }
  // Runs computeEddyViscosity on the whole grid and on two parts split at
  // `cut`, and expects the same coefficients from both.
  static void expectSameInParts(int cut, const std::function<void()>& reset) {
    reset();
    computeEddyViscosity(1, NoCells);
    const Gammas whole = gammas();
    reset();
    computeEddyViscosity(1, cut);
    computeEddyViscosity(cut + 1, NoCells);
    const Gammas parts = gammas();
    for (int c = 1; c <= NoCells; ++c) {
      EXPECT_DOUBLE_EQ(parts.side[c], whole.side[c]) << "cell " << c;
      EXPECT_DOUBLE_EQ(parts.vert[c], whole.vert[c]) << "cell " << c;
    }
  }
};

// The base value of every model with k = 0.01 and epsilon = 0.001, so that
// 90 k^2/epsilon = 9, and the corrections of steps 2, 5 and 7.
TEST_F(EddyViscosity, BaseValueByModelAndGlobalCorrections) {
  struct Case {
    const char* name;
    int model = 0;
    int equation = 1;
    double art = 0;            // F 34
    double maxGamma = 1000;    // F 88
    int f235 = 0;
    int skip = 0;              // F 121
    double artVisc = 0;        // F 14
    double vertFactor = 1, horizFactor = 1;
    double side, vert;         // expected; vert < 0: CgammaVert keeps its old value 7
  };
  const double ke = 9 + 0.001;
  const Case cases[] = {
      {.name = "k-epsilon", .side = ke, .vert = ke},
      {.name = "k-epsilon with F 34", .art = 0.5, .side = ke + 0.5, .vert = ke + 0.5},
      {.name = "limited by F 88", .maxGamma = 5, .side = 5, .vert = 5},
      {.name = "epsilon, model 0", .equation = 6, .side = ke * 0.7692, .vert = ke * 0.7692},
      {.name = "epsilon, model 2", .model = 2, .equation = 6, .side = ke * 0.7692, .vert = ke * 0.7692},
      {.name = "epsilon, model 3: no reduction", .model = 3, .equation = 6, .side = ke, .vert = ke},
      {.name = "epsilon, model 11", .model = 11, .equation = 6, .side = ke * 0.7692, .vert = ke * 0.7692},
      {.name = "RNG-type", .model = 1, .equation = 6, .side = 8.45 + 0.001, .vert = 8.45 + 0.001},
      {.name = "constant, model 4", .model = 4, .art = 0.5, .side = 0.501, .vert = 0.501},
      {.name = "model 7 without wind", .model = 7, .side = 0.001, .vert = 0.001},
      {.name = "k-omega: 1000 k/omega with F 34 and F 72", .model = 15, .art = 0.5, .maxGamma = 2e4,
       .side = 1e4 + 0.501, .vert = 1e4 + 0.501},
      {.name = "k-omega limited by F 88", .model = 16, .maxGamma = 5, .side = 5, .vert = 5},
      {.name = "relaxed, F 235 = 24", .f235 = 24, .side = 0.5 * 3 + 0.5 * ke, .vert = 0.5 * 3 + 0.5 * ke},
      {.name = "model 14 copies Cgamma", .model = 14, .side = ke, .vert = ke},
      // F 121 leaves out k's and epsilon's sources, not the vertical copy: a
      // vertical viscosity kept from the run's start parted a continued run.
      {.name = "F 121 copies Cgamma", .skip = 1, .side = ke, .vert = ke},
      {.name = "F 121 with additions and factors", .skip = 1, .artVisc = 0.002, .vertFactor = 1.02,
       .side = ke + 0.002, .vert = (ke + 0.002) * 1.02},
      {.name = "F 14 of 0.001 is not added", .artVisc = 0.001, .side = ke, .vert = ke},
      {.name = "F 14 above 0.001", .artVisc = 0.002, .side = ke + 0.002, .vert = ke + 0.002},
      {.name = "F 149 1.005 ignored", .vertFactor = 1.005, .horizFactor = 1.005, .side = ke, .vert = ke},
      {.name = "F 149 applied", .vertFactor = 1.02, .horizFactor = 0.98, .side = ke * 0.98, .vert = ke * 1.02},
  };
  buildGrid(BoxBlock{});
  Ck[1] = 0.01;
  Ceps[1] = 0.001;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FSets.TurbulenceModel = k.model;
    Equation = k.equation;
    FSets.ArtEddyVisc = k.art;
    FSets.MaxGamma = k.maxGamma;
    FSets.TriangleVariant = k.f235;
    FSets.SkipTurbSourcesFlag = k.skip;
    FSets.ArtViscosity = k.artVisc;
    FSets.ViscVertFactor = k.vertFactor;
    FSets.ViscHorizFactor = k.horizFactor;
    Cgamma[1] = 3;
    CgammaVert[1] = 7;
    computeEddyViscosity(1, 1);
    EXPECT_NEAR(Cgamma[1], k.side, 1e-12);
    EXPECT_NEAR(CgammaVert[1], k.vert < 0 ? 7 : k.vert, 1e-12);
  }
}

// Wind-driven forms: model 5 takes the depth of the first surface cell of
// the range for every cell, model 7 each column's own depth; the drag law
// follows F 73, and the wind speed the time series.
TEST_F(EddyViscosity, WindDrivenModels) {
  const BoxBlock b{.nI = 2, .nK = 2};
  buildGrid(b);
  // Make the second column deeper than the first: half heights 0.5 and 1.5.
  for (int k = 0; k < 2; ++k) Ckdist[boxCell(b, 1, 0, k)] = 1.5;
  const int top1 = boxCell(b, 0, 0, 1);
  auto ustar = [](double s) { return std::sqrt(s * 0.0012 * 0.001); };
  const double w = 10, s0 = w * w * (1 + 1.9 * (1 - 5.6 / w) * (1 - 5.6 / w));
  FSets.Wind[0] = w;

  FSets.TurbulenceModel = 5;
  computeEddyViscosity(1, NoCells);
  for (int c = 1; c <= NoCells; ++c) EXPECT_DOUBLE_EQ(Cgamma[c], ustar(s0) * Ckdist[top1] * 400 * 0.5477 + 0.001);
  // A part of the range takes the same surface cell as the whole range.
  expectSameInParts(3, [] {});

  FSets.TurbulenceModel = 7;
  FSets.WindDragFormula = 3;  // the drag term is the speed itself
  computeEddyViscosity(1, NoCells);
  for (int i = 0; i < 2; ++i) {
    const double depth = i == 0 ? 2.0 : 6.0;
    for (int k = 0; k < 2; ++k)
      EXPECT_DOUBLE_EQ(Cgamma[boxCell(b, i, 0, k)], 0.11 * ustar(w) * depth * 1000 + 0.001) << i << k;
  }
  expectSameInParts(3, [] {});

  // Time series: at time 25 between entries 0 (2 m/s) and 1 (6 m/s, time 100).
  TimeiTime.allocate(4);
  TimeiWind.allocate(4, 3);
  NoTimeiSteps = 2;
  TimeiTime[0] = 0, TimeiTime[1] = 100;
  TimeiWind[0][0] = 2, TimeiWind[1][0] = 6;
  Time = 25;
  computeEddyViscosity(1, NoCells);
  EXPECT_DOUBLE_EQ(Cgamma[top1], 0.11 * ustar(3) * 2.0 * 1000 + 0.001);
  // No wind: the constant value.
  TimeiWind[0][0] = TimeiWind[1][0] = 0;
  computeEddyViscosity(1, NoCells);
  EXPECT_DOUBLE_EQ(Cgamma[top1], 0.001);
}

// Stable stratification damps the coefficient by (1 + F40 a Ri)^e with the
// Richardson number of the cell's vertical neighbours; unstable water is not
// damped; the momentum equations and the others use their own constants.
TEST_F(EddyViscosity, StratificationDamping) {
  buildGrid(BoxBlock{.nK = 3});
  Ccomp.allocate(1, FSets.MaxCeller + 2);
  auto rho = [](double t) { return 0.9999726 * (1 - 9.297173e-6 * std::pow(std::fabs(t - 4.029325), 1.894816)); };
  FSets.TurbDensFlag = 1;
  FSets.BuoyancyFactor = 2;
  fillCells(Ck, 0.01);
  fillCells(Ceps, 0.001);
  const double speed[4] = {0, 0.1, 0.2, 0.4};
  for (int c = 1; c <= 3; ++c) U[c] = speed[c];
  const double base = 9.001;
  // Richardson numbers of cells 1 to 3 (bottom, middle, top) for the
  // temperatures 10, 15, 20 from the bed up.
  const double T[4] = {0, 10, 15, 20};
  // The middle cell uses half the speed difference of its neighbours over the
  // distance between their centres (2 m), the others their one neighbour (1 m).
  const double ri[4] = {0, 1 * 9.81 * (rho(10) - rho(15)) / std::pow(0.1 + 1e-8, 2),
                        2 * 9.81 * (rho(10) - rho(20)) / std::pow(0.5 * 0.3 + 1e-8, 2),
                        1 * 9.81 * (rho(15) - rho(20)) / std::pow(0.2 + 1e-8, 2)};
  for (int equation : {1, 5}) {
    SCOPED_TRACE("equation " + std::to_string(equation));
    Equation = equation;
    const double a = equation == 1 ? FSets.DampCoefVisc : FSets.DampCoefDiff, e = equation == 1 ? FSets.DampExpVisc : FSets.DampExpDiff;
    for (int c = 1; c <= 3; ++c) Ccomp[0][c] = T[c];
    computeEddyViscosity(1, 3);
    for (int c = 1; c <= 3; ++c) {
      EXPECT_NEAR(Cgamma[c], base * std::pow(1 + 2 * a * ri[c], e), 1e-9 * base) << c;
      EXPECT_DOUBLE_EQ(CgammaVert[c], Cgamma[c]);
    }
    // Denser water above: no damping.
    for (int c = 1; c <= 3; ++c) Ccomp[0][c] = 30 - T[c] + 4;
    computeEddyViscosity(1, 3);
    for (int c = 1; c <= 3; ++c) EXPECT_DOUBLE_EQ(Cgamma[c], base) << c;
  }
  // A strongly damped cell keeps MinGamma + F 34.
  for (int c = 1; c <= 3; ++c) Ccomp[0][c] = T[c], U[c] = 0;
  FSets.ArtEddyVisc = 0.002;
  computeEddyViscosity(1, 3);
  EXPECT_DOUBLE_EQ(Cgamma[2], 0.003);
}

// Low-Reynolds-number damping of CgammaVert (models 8 and 9) below a column
// Reynolds number of 3000, from the height of each cell centre; whole
// columns or pieces of them give the same values.
TEST_F(EddyViscosity, LowReynoldsDampingNearTheBed) {
  const BoxBlock b{.nK = 4, .dz = 0.25};  // depth 1 m: Re = 1e6 x mean speed
  buildGrid(b);
  fillCells(Ck, 1e-4);
  fillCells(Ceps, 1e-5);
  const double ustarBed = std::sqrt(0.3 * 1e-4);
  for (int model : {8, 9}) {
    SCOPED_TRACE("model " + std::to_string(model));
    FSets.TurbulenceModel = model;
    fillCells(U, 0.0029);
    computeEddyViscosity(1, NoCells);
    for (int k = 0; k < 4; ++k) {
      const int c = boxCell(b, 0, 0, k);
      const double yPlus = (0.125 + 0.25 * k) * ustarBed * 1e6;
      double f;
      if (model == 8) {
        f = 1 - std::exp(-0.0002 * yPlus - 0.00065 * yPlus * yPlus);
      } else {
        const double rt = 1e-8 * 1e6 / 1e-5;
        f = std::pow(1 - std::exp(-0.03846 * yPlus), 2) * (1 + 4.1 * std::pow(rt, -0.75));
      }
      EXPECT_NEAR(CgammaVert[c], 0.001 + Cgamma[c] * f, 1e-12) << k;
    }
    expectSameInParts(2, [] {});
    fillCells(U, 0.0031);
    computeEddyViscosity(1, NoCells);
    for (int c = 1; c <= NoCells; ++c) EXPECT_DOUBLE_EQ(CgammaVert[c], Cgamma[c]);
  }
}

// Shallow-column forms (models 10 to 13): a column much wider than deep
// takes the depth-based value v = 0.11 u*b 2h 1000 or the geometric mean
// with it; model 13 only at the edge of the water.
TEST_F(EddyViscosity, ShallowColumnForms) {
  const BoxBlock b{.nI = 3, .nJ = 3, .nK = 2, .dx = 20, .dy = 20, .dz = 0.5};  // h = 0.5, L = 20
  buildGrid(b);
  fillCells(Ck, 1e-3);
  fillCells(Ceps, 1e-4);
  for (int c = 1; c <= NoCells; ++c) Barea[Cbed[c]] = 400;
  const int edge = boxCell(b, 0, 1, 1), middle = boxCell(b, 1, 1, 1);
  const double v = 0.11 * std::sqrt(0.3 * 1e-3) * 1.0 * 1000;
  const double gamma = 90 * 1e-6 / 1e-4 + 0.001;
  struct Case {
    int model;
    double edge, middle;
  } cases[] = {
      {10, 0.001 + std::sqrt(gamma * v), 0.001 + std::sqrt(gamma * v)},
      {11, 0.001 + v, 0.001 + v},
      {12, 0.001 + v, 0.001 + v},
      {13, 0.001 + v, gamma},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("model " + std::to_string(k.model));
    FSets.TurbulenceModel = k.model;
    computeEddyViscosity(1, NoCells);
    EXPECT_NEAR(CgammaVert[edge], k.edge, 1e-12);
    EXPECT_NEAR(CgammaVert[middle], k.middle, 1e-12);
    EXPECT_NEAR(Cgamma[middle], gamma, 1e-12);
  }
  // A column as deep as wide keeps Cgamma.
  FSets.TurbulenceModel = 11;
  for (int c = 1; c <= NoCells; ++c) Ckdist[c] = 10;
  computeEddyViscosity(1, NoCells);
  EXPECT_DOUBLE_EQ(CgammaVert[edge], gamma);
}

// Yield block, bed forms and bed smoothing.
TEST_F(EddyViscosity, YieldBlockBedFormsAndBedSmoothing) {
  const BoxBlock b{.nK = 2, .dz = 0.5};
  buildGrid(b);
  fillCells(Ck, 0.01);
  fillCells(Ceps, 0.001);
  const int bed = boxCell(b, 0, 0, 0), upper = boxCell(b, 0, 0, 1), column = Cbed[bed];
  const double g = 9.001;
  Equation = 1;

  FSets.YieldBlockOption = 1;
  FSets.YieldBlockViscosity = 123;
  computeEddyViscosity(1, NoCells);
  EXPECT_DOUBLE_EQ(Cgamma[bed], 123);
  EXPECT_DOUBLE_EQ(CgammaVert[upper], 123);
  FSets.YieldBlockOption = 0;

  Bdepth[column] = 1;
  Bformheight[column] = 0.2;
  Bfroude[column] = 0.5;
  FSets.BedFormVerticalFactor = 10;  // factor 0.2 / 1 x 10 = 2 on CgammaVert
  computeEddyViscosity(1, NoCells);
  EXPECT_DOUBLE_EQ(CgammaVert[upper], 2 * g);
  EXPECT_DOUBLE_EQ(Cgamma[upper], g);
  Equation = 5;  // only the momentum equations
  computeEddyViscosity(1, NoCells);
  EXPECT_DOUBLE_EQ(CgammaVert[upper], g);
  FSets.BedFormVerticalFactor = 0;

  const double a = 1000 * 0.2 * std::sqrt(9.81) * 0.5 / (0.25 * 1 * 28.8);
  FSets.BedFormViscosity = 1;
  Equation = 1;
  computeEddyViscosity(1, NoCells);
  EXPECT_DOUBLE_EQ(CgammaVert[upper], g + a);
  EXPECT_DOUBLE_EQ(Cgamma[upper], g);
  FSets.BedFormViscosity = 2;
  Equation = 5;
  computeEddyViscosity(1, NoCells);
  EXPECT_DOUBLE_EQ(CgammaVert[upper], g + a);
  EXPECT_DOUBLE_EQ(Cgamma[upper], g + a);
  FSets.BedFormViscosity = 0;

  U[bed] = 0.3, V[bed] = 0.4;
  FSets.BedSmoothCoef = 2;
  for (int option : {2, 4}) {
    FSets.BedSmoothOption = option;
    computeEddyViscosity(1, NoCells);
    EXPECT_DOUBLE_EQ(Cgamma[bed], g + 0.5 * 2 / 1);
    EXPECT_DOUBLE_EQ(CgammaVert[bed], option == 4 ? g + 1 : g);
    EXPECT_DOUBLE_EQ(Cgamma[upper], g);
  }
}

}  // namespace
}  // namespace quelm::test
