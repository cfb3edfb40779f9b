// The momentum, pressure-correction and turbulence steps of the solver
// variants on small boxes: the step cases, the thread parts against the
// serial form, and the steps against those of the three-dimensional solver's
// inner iteration where the two solvers assemble the same equations.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "flow/discretisation/discretisation.h"
#include "flow/flow.h"
#include "flow/flow_grid.h"
#include "flow/steps/steps.h"
#include "flow/turbulence/turbulence.h"
#include "flow/variants/variants.h"
#include "model/cell_arrays.h"
#include "model/flow_state.h"
#include "support/method_choice.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::setField;

// The fields a step leaves, with the residuals of the six equations.
struct Fields {
  std::vector<double> u, v, w, p, k, eps, invAp, flux, correction;
  std::vector<double> residual;
};

class EquationSteps : public test::FlowGridTest {
 protected:
  // 5 x 3 columns of 3 cells: 45 cells, so that 2 and 4 parts cut columns.
  void build(double dz = 0.4) {
    buildGrid(BoxBlock{.nI = 5, .nJ = 3, .nK = 3, .dz = dz}, 0.02, 0.01);
    FirstSurface = 1;
    LastSurface = NoSurface;
    for (int n = 1; n <= 6; ++n) ResidualNorm[n] = 1;
    RelaxVel = 0.8;
    InvRelaxVel = 1 / RelaxVel;
    RelaxPres = 0.5;
    KSets.Relax[1] = 0.8, KSets.Relax[4] = 0.5, KSets.Relax[5] = KSets.Relax[6] = 0.7;
    RelaxK = RelaxEps = 0.7;
    Roughness = 0.05;
    for (int c = 1; c <= NoCells; ++c) Croughness[c] = Roughness;
    GSets.OmpSwitches[8] = 1;  // serial sweeps, so the solution does not depend on the parts
    Cf = viewOf(CfOwn);
    Cf_old = viewOf(Cf_oldOwn);
  }

  void flowingField() {
    setField(U, [](double x, double y, double z) { return 0.5 + 0.1 * x + 0.05 * z - 0.02 * y; });
    setField(V, [](double x, double y, double z) { return 0.05 * y - 0.03 * x + 0.01 * z; });
    setField(W, [](double x, double, double z) { return 0.01 * x * z; });
    setField(Pres, [](double x, double y, double z) { return 9810 * (1.2 - z) - 3 * x + y; });
    setField(Ck, [](double, double, double z) { return 1e-3 * (1 + z); });
    setField(Ceps, [](double, double, double z) { return 1e-4 * (1 + z); });
    for (int c = 1; c <= NoCells; ++c) CinvAp[c] = 1e-3;
    FluxesComputed = 1;
    Equation = 1;
    computeEddyViscosity(FirstCell, LastCell);
    computeFluxes(FirstSurface, LastSurface);
  }

  void TearDown() override {
    FSets.NoThreads = 0;
    Cf = viewOf(CfOwn);
    Cf_old = viewOf(Cf_oldOwn);
  }

  static std::vector<double> copy(const Vec1<double>& a, int n) { return std::vector<double>(&a[1], &a[1] + n); }

  Fields fields() {
    Fields f{copy(U, NoCells),      copy(V, NoCells),      copy(W, NoCells),       copy(Pres, NoCells),
             copy(Ck, NoCells),     copy(Ceps, NoCells),   copy(CinvAp, NoCells),  copy(Fflux, NoSurface),
             copy(CfOwn, NoCells),  {}};
    for (int n = 1; n <= 6; ++n) f.residual.push_back(MaxResidual[n]);
    return f;
  }

  // One inner iteration of the three steps in `threads` parts (0: serial),
  // from the flowing field.
  Fields innerIteration(int threads) {
    flowingField();
    FSets.NoThreads = threads;
    setPartSizes();
    for (int n = 1; n <= 6; ++n) MaxResidual[n] = 0;
    solveMomentum(1);
    Cf = viewOf(CfOwn);
    Cf_old = viewOf(Cf_oldOwn);
    solvePressureCorrection(1);
    solveTurbulence(5);
    solveTurbulence(6);
    Cf = viewOf(CfOwn);
    Cf_old = viewOf(Cf_oldOwn);
    FSets.NoThreads = 0;
    return fields();
  }

  static void expectClose(const std::vector<double>& a, const std::vector<double>& b, double rel, const char* what) {
    ASSERT_EQ(a.size(), b.size());
    double scale = 0;
    for (double x : a) scale = std::fmax(scale, std::fabs(x));
    for (size_t i = 0; i < a.size(); ++i)
      ASSERT_NEAR(b[i], a[i], rel * (scale + 1e-300)) << what << " " << i + 1;
  }

  static void expectSameFields(const Fields& a, const Fields& b, double rel) {
    expectClose(a.u, b.u, rel, "U");
    expectClose(a.v, b.v, rel, "V");
    expectClose(a.w, b.w, rel, "W");
    expectClose(a.p, b.p, rel, "Pres");
    expectClose(a.k, b.k, rel, "k");
    expectClose(a.eps, b.eps, rel, "epsilon");
    expectClose(a.flux, b.flux, rel, "flux");
    for (int n = 0; n < 6; ++n) EXPECT_NEAR(b.residual[n], a.residual[n], rel * a.residual[n]) << "residual " << n + 1;
  }
};

// Terms and rules that the assembly takes from the options: every one must
// give the same equation in thread parts as in the serial form.
void switchOnTerms() {
  FSets.Wind[0] = 6, FSets.Wind[1] = 0.8, FSets.Wind[2] = 0.6;
  FSets.CoriolisFlag = 1;
  FSets.CoriolisParameter = 1e-4;
  FSets.YieldBlockOption = 1;  // pressure gradient per block, and the block's weight
  FSets.FixedCellFlag = 1;
  Cdeadend[5] = Cdeadend[20] = 1;
  FSets.TriangleVariant = 11;
  Ctrekant[7] = Ctrekant[29] = 1;
  FSets.SteepBedSourceOption = 3;
  for (int c : {1, 16, 34}) Barea[Cbed[c]] = 1.5 * Fareaz[Csurfb[c]];
  FSets.TransientAfterRelaxFlag = 1;
  TimeStep = 5;
  FSets.IsolatedCellDamping = 1;
  FSets.BlockCouplingMode = 5;
}

// F 104 damps the pressure correction of a cell alone in its column with at
// most one lateral neighbour: the two end columns of a row of single cells.
// The term acts, and its thread parts give the serial step.
TEST_F(EquationSteps, IsolatedCellDampingInThreadParts) {
  buildGrid(BoxBlock{.nI = 5, .nJ = 1, .nK = 1}, 0.02, 0.01);
  FirstSurface = 1;
  LastSurface = NoSurface;
  for (int n = 1; n <= 6; ++n) ResidualNorm[n] = 1;
  RelaxVel = 0.8, InvRelaxVel = 1 / RelaxVel, RelaxPres = 0.5;
  KSets.Relax[1] = 0.8, KSets.Relax[4] = 0.5, KSets.Relax[5] = KSets.Relax[6] = 0.7;
  RelaxK = RelaxEps = 0.7;
  Roughness = 0.05;
  for (int c = 1; c <= NoCells; ++c) Croughness[c] = Roughness;
  GSets.OmpSwitches[8] = 1;
  Cf = viewOf(CfOwn);
  Cf_old = viewOf(Cf_oldOwn);
  ASSERT_EQ(NoCells, 5);
  const Fields undamped = innerIteration(0);
  FSets.IsolatedCellDamping = 2;
  const Fields damped = innerIteration(0);
  EXPECT_NE(damped.p, undamped.p) << "the damping term does not act";
  for (int threads : {1, 2, 4}) {
    SCOPED_TRACE(threads);
    expectSameFields(damped, innerIteration(threads), 1e-12);
  }
}

TEST_F(EquationSteps, ThreadPartsGiveTheSerialStepsAndResiduals) {
  build();
  ASSERT_EQ(NoCells, 45);
  switchOnTerms();
  U_old.allocate(FSets.MaxCeller + 2), V_old.allocate(FSets.MaxCeller + 2), W_old.allocate(FSets.MaxCeller + 2);
  Ck_old.allocate(FSets.MaxCeller + 2), Ceps_old.allocate(FSets.MaxCeller + 2);
  setField(U_old, [](double x, double, double z) { return 0.4 + 0.1 * x + 0.04 * z; });
  setField(Ck_old, [](double, double, double z) { return 1e-3 * (1 + z); });
  setField(Ceps_old, [](double, double, double z) { return 1e-4 * (1 + z); });
  const Fields serial = innerIteration(0);
  for (int threads : {1, 2, 4, NoCells + 3}) {  // the last: every part but the last empty
    SCOPED_TRACE(threads);
    expectSameFields(serial, innerIteration(threads), 1e-12);
  }
}

// Without the options on which the two solvers differ, the steps of the
// variants compute what the inner iteration of watersolve computes.
TEST_F(EquationSteps, MomentumAndPressureCorrectionAsInWatersolve) {
  build();
  const Fields variant = innerIteration(0);
  flowingField();
  for (int n = 1; n <= 6; ++n) MaxResidual[n] = 0;
  momentumStep(1);
  pressureCorrectionStep(1, 1.0);
  const Fields built = fields();
  expectClose(variant.u, built.u, 0, "U");
  expectClose(variant.v, built.v, 0, "V");
  expectClose(variant.w, built.w, 0, "W");
  expectClose(variant.p, built.p, 0, "Pres");
  expectClose(variant.flux, built.flux, 0, "flux");
  for (int n = 0; n < 4; ++n) EXPECT_EQ(built.residual[n], variant.residual[n]) << n + 1;
}

// The modular solver's form of the pressure correction keeps the rules of the
// three-dimensional solver's step that the plain step leaves out: the
// relaxed inverse centre coefficients of U (F 171 = 1) and the smoothed
// correction of triangular cells (F 235 = 6). It then gives that step's
// field exactly, where the plain step gives another.
TEST_F(EquationSteps, ModularPressureCorrectionKeepsTheSolverRules) {
  struct Case {
    const char* name;
    void (*set)();
  } cases[] = {
      {"F 171 = 1",
       [] {
         FSets.CouplingOption = 1;
         CrelaxAp.allocate(FSets.MaxCeller + 2);
       }},
      {"F 235 = 6",
       [] {
         FSets.TriangleVariant = kTriangleSmoothedCorrection;
         Ctrekant[8] = Ctrekant[23] = 1;
         Cf_work.allocate(FSets.MaxCeller + 2);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    build();
    TimeStep = 5;
    U_old.allocate(FSets.MaxCeller + 2), V_old.allocate(FSets.MaxCeller + 2), W_old.allocate(FSets.MaxCeller + 2);
    k.set();
    auto run = [this](int form) {
      flowingField();
      for (int n = 1; n <= 6; ++n) MaxResidual[n] = 0;
      if (form == 2) {
        momentumStep(1);
        EXPECT_EQ(pressureCorrectionStep(1, 1.0), 0);
        return;
      }
      solveMomentum(1);
      Cf = viewOf(CfOwn);
      Cf_old = viewOf(Cf_oldOwn);
      if (form == 1) EXPECT_EQ(solvePressureCorrectionModular(1, 1.0), 0);
      else solvePressureCorrection(1);
    };
    run(0);
    const Fields plain = fields();
    run(1);
    const Fields modular = fields();
    run(2);
    const Fields built = fields();
    EXPECT_EQ(modular.p, built.p);
    EXPECT_EQ(modular.u, built.u);
    EXPECT_EQ(modular.flux, built.flux);
    EXPECT_NE(plain.p, built.p);
    test::allocateSmallModel();
  }
}

// CinvAp of U averaged over columns with a flat bottom cell: the parts give
// every cell of a column the column mean whichever part holds it; the serial
// form keeps each cell's own value.
TEST_F(EquationSteps, InvApColumnMeanDoesNotDependOnTheParts) {
  build(0.015);  // bottom half-height 0.0075 m under 1 m columns
  FSets.InvApAverageFlag = 1;
  FSets.WContinuityOption = 1;
  const Fields serial = innerIteration(0);
  std::vector<Fields> parts;
  for (int threads : {1, 2, 4}) parts.push_back(innerIteration(threads));
  for (const Fields& f : parts) expectClose(parts[0].invAp, f.invAp, 1e-12, "CinvAp");
  int differing = 0;
  for (int b = 1; b <= NoCells; ++b) {
    if (Ccellb[b] != 0) continue;
    for (int c = Ccellt[b]; c > 0; c = Ccellt[c]) {
      EXPECT_DOUBLE_EQ(parts[2].invAp[c - 1], parts[2].invAp[b - 1]) << "column of " << b;
      differing += serial.invAp[c - 1] != serial.invAp[b - 1];
    }
  }
  EXPECT_GT(differing, 0);
}

// F 69 fourth value: U and V are solved, W and its residual are left.
TEST_F(EquationSteps, WContinuityLeavesTheWResidualAndWAlone) {
  build();
  FSets.WContinuityOption = 1;
  flowingField();
  const std::vector<double> w = copy(W, NoCells);
  MaxResidual[3] = 0.123;
  solveMomentum(1);
  EXPECT_EQ(MaxResidual[3], 0.123);
  EXPECT_EQ(Equation, 2);
  EXPECT_EQ(copy(W, NoCells), w);
  EXPECT_GT(MaxResidual[1], 0);
}

// The neighbour coefficients the W pass leaves: those of U when V and W
// share its scheme, else those that the power-law routine gives the first
// component whose scheme differs from the one before.
TEST_F(EquationSteps, VAndWReuseTheCoefficientsOfUUnlessTheirSchemeDiffers) {
  struct Case {
    int scheme[3];
    int coefficientsOf;  // equation whose coefficients are left
  };
  const Case cases[] = {
      {{0, 0, 0}, 1},
      {{1, 1, 1}, 1},  // U's second-order coefficients serve V and W
      {{1, 0, 0}, 2},  // V recomputes by the power law, W reuses V's
      {{0, 0, 1}, 3},  // W recomputes, by the power-law routine's second-order form
  };
  auto snapshot = [] {
    std::vector<double> a;
    for (const Vec1<double>* c : {&Cae, &Caw, &Can, &Cas, &Cat, &Cab, &Caee, &Caww, &Cann, &Cass, &Catt, &Cabb})
      for (int m = 1; m <= NoCells; ++m) a.push_back((*c)[m]);
    return a;
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.scheme[0] * 100 + k.scheme[1] * 10 + k.scheme[2]);
    build();
    for (Vec1<double>* a : {&Caee, &Caww, &Cann, &Cass, &Catt, &Cabb}) a->allocate(FSets.MaxCeller + 2);
    for (int n = 1; n <= 3; ++n) SchemeFlag[n] = k.scheme[n - 1];
    flowingField();
    solveMomentum(1);
    const std::vector<double> left = snapshot();
    Equation = 1;
    assembleCoefficients(false, SchemeFlag[1] == 1);
    const std::vector<double> ofU = snapshot();
    Equation = k.coefficientsOf;
    computeCoefficients(FirstSurface, LastSurface);
    const std::vector<double> expected = k.coefficientsOf == 1 ? ofU : snapshot();
    EXPECT_EQ(left, expected);
    if (k.coefficientsOf != 1) {
      EXPECT_NE(left, ofU);
    }
    test::allocateSmallModel();
  }
}

TEST_F(EquationSteps, SkippedSolveLeavesTheCorrectionAtTheReferenceLevel) {
  build();
  flowingField();
  solveMomentum(1);
  Cf = viewOf(CfOwn);
  FSets.SkipPressureSolve = 1;
  FSets.GravityOption = 0;
  PressureDebugDump = 0;
  solvePressureCorrection(1);
  // Held at 0 in the last cell: a converged flow's pressure stays where it is.
  for (int c = 1; c <= NoCells; ++c) ASSERT_EQ(CfOwn[c], 0.0) << c;
  EXPECT_EQ(Equation, 4);
}

TEST_F(EquationSteps, StillWaterHasNoContinuityDefect) {
  build();
  for (int c = 1; c <= NoCells; ++c) CinvAp[c] = 1e-3;
  solvePressureCorrection(1);
  EXPECT_EQ(DefMaxCell, 1);
  EXPECT_EQ(DefMax, 0);
  EXPECT_EQ(ContDefect, 0);
  EXPECT_EQ(MaxResidual[4], 0);
}

// F 36 = 13: the top cell's correction is the bottom neighbour's scaled by
// the linear fall to zero at the water surface, and so is its pressure.
TEST_F(EquationSteps, FreeSurfaceTieOfTheTopCells) {
  build();
  test::useSurfaceMethod(13);
  FSets.GravityOption = 1;  // the correction keeps its solved level
  flowingField();
  solveMomentum(1);
  Cf = viewOf(CfOwn);
  solvePressureCorrection(1);
  int tops = 0;
  for (int c = 1; c <= NoCells; ++c) {
    const int b = Ccellb[c];
    if (Ccellt[c] != 0 || b == 0) continue;
    ++tops;
    const double ratio = Ckdist[c] / (Ckdist[b] + 2 * Ckdist[c]);
    EXPECT_EQ(Cap[c], 1e20);
    EXPECT_DOUBLE_EQ(Cab[c] / Cap[c], ratio);
    // The solve ends with the sweep over the top cell before the last change
    // of the cell below.
    EXPECT_NEAR(CfOwn[c], CfOwn[b] * ratio, 1e-3 * std::fabs(CfOwn[b])) << c;
    EXPECT_NEAR(Pres[c], Pres[b] * ratio, 1e-12 * std::fabs(Pres[b])) << c;
  }
  EXPECT_EQ(tops, 15);
}

// In still water k has no production: the step drives it to 0, where the
// lower limit holds it; epsilon, falling with k towards 0, is not limited.
TEST_F(EquationSteps, KEndsAtItsLowerLimitEpsilonIsNotLimited) {
  build();
  FSets.MinKinen = 1e-13;
  KSets.Relax[5] = KSets.Relax[6] = 1;
  for (int c = 1; c <= NoCells; ++c) Ck[c] = 1e-6, Ceps[c] = 1e-6;
  solveTurbulence(5);
  for (int c = 1; c <= NoCells; ++c) ASSERT_EQ(Ck[c], FSets.MinKinen) << c;
  solveTurbulence(6);
  double largest = 0;
  for (int c = 1; c <= NoCells; ++c) largest = std::fmax(largest, std::fabs(Ceps[c]));
  EXPECT_LT(largest, 1e-16);  // below the floor of the three-dimensional solver's step
  EXPECT_EQ(Cf.data(), Ceps.data());
}

}  // namespace
}  // namespace quelm::test
