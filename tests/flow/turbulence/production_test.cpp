#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "flow/steps/steps.h"
#include "flow/turbulence/epsilon_k.h"
#include "turbulence_grid.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::boxCell;
using test::setField;

class Production : public test::TurbulenceGrid {
 protected:
  // 3 x 3 columns of 4 cells, 2 m x 2 m x 0.5 m: the cells of levels 1 and 2
  // of the middle column have no wall face.
  const BoxBlock box_{.nI = 3, .nJ = 3, .nK = 4, .dx = 2, .dy = 2, .dz = 0.5};
  void SetUp() override {
    TurbulenceGrid::SetUp();
    buildGrid(box_);
    fillCells(Ck, 0.01);
    fillCells(Ceps, 0.001);
  }
  int inner(int k) const { return boxCell(box_, 1, 1, k); }
  // Eddy viscosity and production of `equation` on the whole grid.
  static void assemble(int equation) {
    Equation = equation;
    computeEddyViscosity(1, NoCells);
    Cap.fill(-1);
    Csource.fill(-1);
    computeTurbProduction(1, NoCells);
  }
};

// Linear flows: the production is the eddy viscosity times the squared
// strain rate times the volume (shear a: a^2; normal strain a: 2 a^2) in the
// cells without wall faces, and 0 in every wall cell; the sinks of k and
// epsilon with Cmu 0.09, C1 1.44 and C2 1.92.
TEST_F(Production, LinearFlowsGiveEddyViscosityTimesStrainSquared) {
  const double a = 0.3;
  struct Flow {
    const char* name;
    std::function<void()> set;
    double strain2;
  } flows[] = {
      {"U = a z", [&] { setField(U, [&](double, double, double z) { return a * z; }); }, a * a},
      {"V = a x", [&] { setField(V, [&](double x, double, double) { return a * x; }); }, a * a},
      {"W = a y", [&] { setField(W, [&](double, double y, double) { return a * y; }); }, a * a},
      {"U = a x", [&] { setField(U, [&](double x, double, double) { return a * x; }); }, 2 * a * a},
  };
  const double vol = 2.0;
  const double ratio = 0.001 / 0.01;
  for (const Flow& flow : flows) {
    SCOPED_TRACE(flow.name);
    U.fill(0), V.fill(0), W.fill(0);
    flow.set();
    assemble(5);
    const double gamma = 90 * 0.01 * 0.01 / 0.001 + 0.001;
    for (int k : {1, 2}) {
      EXPECT_NEAR(Csource[inner(k)], gamma * flow.strain2 * vol, 1e-12) << k;
      EXPECT_NEAR(Cap[inner(k)], vol * 1000 * ratio, 1e-9);
    }
    for (int c = 1; c <= NoCells; ++c) {
      if (Ccellt[c] == 0 && Ccells[c] && Ccelln[c] && Ccelle[c] && Ccellw[c]) continue;  // top of the middle column
      if (c == inner(1) || c == inner(2)) continue;
      EXPECT_EQ(Csource[c], 0) << "wall cell " << c;
      EXPECT_NEAR(Cap[c], vol * 1000 * ratio, 1e-9) << "wall cell " << c;
    }

    assemble(6);
    for (int k : {1, 2}) {
      const double P = gamma * 0.7692 * flow.strain2 * vol;  // from the reduced diffusivity
      EXPECT_NEAR(Csource[inner(k)], 1.44 * ratio * 1.3 * P, 1e-12);
      EXPECT_NEAR(Cap[inner(k)], 1.92 * ratio * vol * 1000, 1e-9);
    }
  }
}

// A missing neighbour makes that face value the cell's own: at an open east
// boundary the i difference is half the cell's step, and the sinks of the
// other models and options.
TEST_F(Production, OpenBoundaryAndModelSinks) {
  const double a = 0.3;
  setField(U, [&](double x, double, double) { return a * x; });
  openWalls({&Csurfe});
  const int east = boxCell(box_, 2, 1, 1);
  assemble(5);
  const double gamma = 9.001;
  EXPECT_NEAR(Csource[east], gamma * 2 * (a / 2) * (a / 2) * 2.0, 1e-12);

  struct Case {
    const char* name;
    int model, equation;
    double cap, sourcePerP;  // per cell of 2 m3, with e/k = 0.1
  } cases[] = {
      {"model 16, k", 16, 5, 0.001 * 2 * 1000 * 0.09, 1},
      {"model 15, k: the same sink", 15, 5, 0.001 * 2 * 1000 * 0.09, 1},
      {"model 15, omega", 15, 6, 0.001 * 2 * 1000 * 0.072, 0.52 * 0.1},
      {"model 14, epsilon: C1 1.44 without the 1.3", 14, 6, 1.92 * 0.1 * 2 * 1000, 1.44 * 0.1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FSets.TurbulenceModel = k.model;
    assemble(k.equation);
    const double P = Cgamma[inner(1)] * 2 * a * a * 2.0;
    EXPECT_NEAR(Cap[inner(1)], k.cap, 1e-9);
    EXPECT_NEAR(Csource[inner(1)], P * k.sourcePerP, 1e-12);
  }

  // RNG-type epsilon: C2 from eta = strain x k / epsilon; 1.68 in wall cells.
  FSets.TurbulenceModel = 1;
  assemble(6);
  const double eta = std::sqrt(2 * a * a) * 0.01 / 0.001, eta3 = eta * eta * eta;
  const double c2 = 1.68 + 0.0845 * eta3 * (1 - eta / 4.38) / (1 + 0.012 * eta3);
  const double P = Cgamma[inner(1)] * 2 * a * a * 2.0;
  EXPECT_NEAR(Cap[inner(1)], c2 * 1000 * 0.001 * 2 / 0.01, 1e-9);
  EXPECT_NEAR(Csource[inner(1)], P * 1.42 * 0.1, 1e-12);
  EXPECT_NEAR(Cap[1], 1.68 * 1000 * 0.001 * 2 / 0.01, 1e-9);

  // Beyond eta 4.38 the strain term turns negative, beyond about 5.4 C2*
  // itself: a negative C2* is a source and the centre coefficient 0, never
  // negative (the epsilon equation diverged in 2 to 6 outer iterations when
  // a negative C2* went into Cap).
  EXPECT_EQ(rngC2Correction(0), 0);
  EXPECT_NEAR(rngC2Correction(1), 0.0845 * (1 - 1 / 4.38) / 1.012, 1e-15);
  EXPECT_NEAR(rngC2Correction(4.38), 0, 1e-15);
  EXPECT_NEAR(rngC2Correction(6), 0.0845 * 216 * (1 - 6 / 4.38) / (1 + 0.012 * 216), 1e-15);
  EXPECT_LT(1.68 + rngC2Correction(6), 0);
  const double kSteep = 6 * 0.001 / std::sqrt(2 * a * a);  // eta = 6
  fillCells(Ck, kSteep);
  assemble(6);
  const double sink = 1000 * 0.001 / kSteep * 2.0;
  const double Psteep = Cgamma[inner(1)] * 2 * a * a * 2.0;
  EXPECT_EQ(Cap[inner(1)], 0);
  EXPECT_NEAR(Csource[inner(1)], Psteep * 1.42 * 0.001 / kSteep - (1.68 + rngC2Correction(6)) * sink * 0.001, 1e-9);
}

// Models 2 to 7 write nothing; F 121 writes the production and no sink (Cap
// 0); the product form of F 272 and no production for its other values.
TEST_F(Production, ModelsWithoutTransportAndOptions) {
  const double a = 0.3, b = 0.1;
  setField(U, [&](double x, double, double z) { return a * z + b * x; });
  const double gamma = 9.001, vol = 2.0;
  const double plus = 2 * b * b + a * a, minus = 2 * b * b - a * a;

  FSets.TurbulenceModel = 2;
  assemble(5);
  EXPECT_EQ(Cap[inner(1)], -1);
  EXPECT_EQ(Csource[inner(1)], -1);
  FSets.TurbulenceModel = 0;

  FSets.SkipTurbSourcesFlag = 1;
  assemble(6);
  EXPECT_EQ(Cap[inner(1)], 0);
  EXPECT_NEAR(Csource[inner(1)], gamma * 0.7692 * plus * vol, 1e-12);
  FSets.SkipTurbSourcesFlag = 0;

  FSets.ProductionForm = 1;
  assemble(5);
  EXPECT_NEAR(Csource[inner(1)], gamma * std::sqrt(std::fabs(plus * minus)) * vol, 1e-12);
  FSets.ProductionForm = 2;
  assemble(5);
  EXPECT_EQ(Csource[inner(1)], 0);
  EXPECT_NEAR(Cap[inner(1)], vol * 100, 1e-9);
}

// The epsilon equation may take the strain part kept by the k equation:
// with the velocities unchanged and a new k (so a new eddy viscosity), its
// sources and sinks are those of a fresh computation, in both forms and
// when k kept it in two parts.
TEST_F(Production, EpsilonReusesTheStrainKeptByK) {
  setField(U, [](double x, double, double z) { return 0.3 * z + 0.05 * x * z; });
  setField(V, [](double x, double y, double) { return 0.1 * x - 0.02 * y * y; });
  for (int form : {0, 1}) {
    SCOPED_TRACE("form " + std::to_string(form));
    FSets.ProductionForm = form;
    fillCells(Ck, 0.01);
    Equation = 5;
    computeEddyViscosity(1, NoCells);
    computeTurbProduction(1, NoCells / 2, StrainRate::ComputeAndKeep);
    computeTurbProduction(NoCells / 2 + 1, NoCells, StrainRate::ComputeAndKeep);
    fillCells(Ck, 0.02);
    assemble(6);
    const std::vector<double> source(Csource.data(), Csource.data() + NoCells + 1),
        centre(Cap.data(), Cap.data() + NoCells + 1);
    Csource.fill(-1);
    Cap.fill(-1);
    computeTurbProduction(1, NoCells, StrainRate::Reuse);
    for (int c = 1; c <= NoCells; ++c) {
      EXPECT_EQ(Csource[c], source[c]) << "cell " << c;
      EXPECT_EQ(Cap[c], centre[c]) << "cell " << c;
    }
    EXPECT_GT(source[inner(2)], 0);
  }
}

// The k of the epsilon equation: the k its iteration started with, held
// within a factor 2 of the k just solved.
TEST(EpsilonEquationK, StartKHeldNearTheSolvedK) {
  const struct {
    double start, solved, expected;
  } cases[] = {
      {0.01, 0.01, 0.01},      // converged: the same k
      {0.01, 0.015, 0.01},     // within the bound: the start's k
      {0.02, 0.011, 0.02},     //
      {0.01, 0.05, 0.025},     // k rose fivefold: half the solved k
      {0.1, 0.02, 0.04},       // k fell fivefold: twice the solved k
      {1e-20, 1e-20, 1e-20},   // the floor of k
      {1e-20, 0.001, 0.0005},  // a start far below the flow
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(epsilonEquationK(c.start, c.solved), c.expected) << c.start << " " << c.solved;
}

// The epsilon equation is assembled whole (eddy viscosity, production and
// sink) from the kept k, as if Ck were it, and the solved k comes back
// unchanged; the k equation is not touched, and a kept k serves one epsilon
// equation.
TEST_F(Production, EpsilonAssembledFromTheKeptK) {
  setField(U, [](double, double, double z) { return 0.3 * z; });
  const int c = inner(2);
  struct Terms {
    double source, sink, gamma;
  };
  auto terms = [&](int equation) {
    assemble(equation);
    return Terms{Csource[c], Cap[c], Cgamma[c]};
  };
  fillCells(Ck, 0.012);
  const Terms atStart = terms(6);
  fillCells(Ck, 0.015);
  const Terms atSolved = terms(6), kTerms = terms(5);
  ASSERT_GT(atStart.source, 0);
  ASSERT_NE(atStart.sink, atSolved.sink);

  fillCells(Ck, 0.012);  // k as the iteration found it
  keepKOfIterationStart();
  fillCells(Ck, 0.015);  // the k its k equation solved for
  Ck[inner(1)] = 0.06;   // fivefold in one cell: held at twice its start
  epsilonOnKeptK(true);
  const Terms lent = terms(6);
  EXPECT_DOUBLE_EQ(lent.source, atStart.source);
  EXPECT_DOUBLE_EQ(lent.sink, atStart.sink);
  EXPECT_DOUBLE_EQ(lent.gamma, atStart.gamma);
  EXPECT_EQ(Ck[inner(1)], 0.03);
  epsilonOnKeptK(false);
  EXPECT_EQ(Ck[c], 0.015);
  EXPECT_EQ(Ck[inner(1)], 0.06);
  Ck[inner(1)] = 0.015;
  const Terms k = terms(5);
  EXPECT_EQ(k.sink, kTerms.sink);
  EXPECT_EQ(k.source, kTerms.source);
  // No new kept k: the epsilon equation takes Ck.
  epsilonOnKeptK(true);
  EXPECT_EQ(terms(6).sink, atSolved.sink);
  epsilonOnKeptK(false);
  EXPECT_EQ(Ck[c], 0.015);
}

// The coupled solver: production of form 0 into the k source, wall cells
// keep theirs, sinks with the fixed constants, and the epsilon source 1.44
// times the production of the unreduced eddy viscosity, as the segregated
// epsilon equation has it, for every model; the RNG-type model scales the k source by 0.719 after the epsilon
// source took the whole production.
TEST_F(Production, CoupledSolverTerms) {
  CsourceVar.allocate(5, FSets.MaxCeller + 2);
  CinvApVar.allocate(5, FSets.MaxCeller + 2);
  const double a = 0.3;
  setField(U, [&](double, double, double z) { return a * z; });
  FSets.ProductionForm = 1;  // not read by the coupled form
  for (int model : {0, 1}) {
    SCOPED_TRACE("model " + std::to_string(model));
    FSets.TurbulenceModel = model;
    Equation = 5;
    computeEddyViscosity(1, NoCells);
    for (int c = 1; c <= NoCells; ++c) CsourceVar[3][c] = 7;
    computeTurbProductionCoupled();
    const double P = Cgamma[inner(1)] * a * a * 2.0, r = 0.1;
    EXPECT_NEAR(CsourceVar[3][inner(1)], P * (model == 1 ? 0.719 : 1), 1e-12);
    EXPECT_NEAR(CsourceVar[4][inner(1)], P * r * 1.44, 1e-12);
    EXPECT_NEAR(CinvApVar[3][inner(1)], 2.0 * 1000 * r, 1e-9);
    EXPECT_NEAR(CinvApVar[4][inner(1)], r * 2.0 * 1920, 1e-9);
    EXPECT_NEAR(CsourceVar[3][1], 7 * (model == 1 ? 0.719 : 1), 1e-12);
    EXPECT_NEAR(CsourceVar[4][1], 7 * r * 1.44, 1e-12);
  }
  for (int model : {8, 13}) EXPECT_EQ(coupledEpsilonProductionFactor(model), 1.44) << model;
  for (int model : {14, 17, 20}) EXPECT_EQ(coupledEpsilonProductionFactor(model), 1.44) << model;
  FSets.TurbulenceModel = 4;
  CsourceVar[3][1] = 5;
  computeTurbProductionCoupled();
  EXPECT_EQ(CsourceVar[3][1], 5);
}

}  // namespace
}  // namespace quelm::test
