// Residuals of the coupled five-variable system of the fast flow solver.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "flow/flow.h"
#include "flow/flow_grid.h"
#include "model/cell_arrays.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::boxCell;

constexpr int SlotEquation[5] = {1, 2, 3, 5, 6};

// A box of 3 x 2 columns of 2 cells whose five coupled equations are solved
// exactly by their current values.
class CoupledResiduals : public test::FlowGridTest {
 protected:
  void SetUp() override {
    FlowGridTest::SetUp();
    buildGrid(box_);
    for (Table2<double>* t : {&CfVar, &CinvApVar, &CsourceVar}) {
      t->reset();
      ASSERT_TRUE(t->allocate(5, FSets.MaxCeller + 2));
    }
    for (double& n : ResidualNorm) n = 1;
    for (double& m : MaxResidual) m = -7;
    Equation = 1;
    SchemeFlag[1] = 0;
    FSets.ResFieldFlag = 1;
    for (int c = 1; c <= NoCells; ++c) {
      Cae[c] = 1 + 0.1 * c, Caw[c] = 2 - 0.05 * c, Can[c] = 0.5, Cas[c] = 0.7, Cat[c] = 0.3 * c, Cab[c] = 0.9;
      for (int v = 0; v < 5; ++v) CfVar[v][c] = std::sin(1.3 * c + v) + 0.2 * c;
    }
    for (int c = 1; c <= NoCells; ++c)
      for (int v = 0; v < 5; ++v) {
        const double ap = 10 + c + v;
        CinvApVar[v][c] = 1 / ap;
        CsourceVar[v][c] = ap * CfVar[v][c] - neighbourSum(v, c);
      }
  }

  static double neighbourSum(int v, int c) {
    const Row<double> x = CfVar[v];
    return Cae[c] * x[Ccelle[c]] + Caw[c] * x[Ccellw[c]] + Can[c] * x[Ccelln[c]] + Cas[c] * x[Ccells[c]] +
           Cat[c] * x[Ccellt[c]] + Cab[c] * x[Ccellb[c]];
  }

  const BoxBlock box_{.nI = 3, .nJ = 2, .nK = 2};
};

// Values that satisfy their equations give 0; a value off by d from what
// its own equation gives (its source shifted by d Ap) adds |d| / norm to its slot only,
// and its field entry is d; a slot with Ap >= 1e14 is left out and keeps its
// field entry, while the other slots of the cell still count; the entry 4
// of the pressure correction is not touched.
TEST_F(CoupledResiduals, SumsTheChangeOfOnePointStep) {
  computeResidualCoupled();
  for (int e : SlotEquation) EXPECT_NEAR(MaxResidual[e], 0, 1e-13) << "equation " << e;
  EXPECT_EQ(MaxResidual[4], -7);

  const int a = boxCell(box_, 1, 1, 0), fixed = boxCell(box_, 0, 0, 1);
  const double delta = 0.25;
  ResidualNorm[2] = 4;
  CsourceVar[1][a] -= delta / CinvApVar[1][a];  // V of cell a off by delta
  CinvApVar[4][fixed] = 1e-30;  // epsilon fixed
  CsourceVar[4][fixed] += 1e30;
  Ceps_res[fixed] = 99;
  CsourceVar[3][fixed] -= 0.5 * (10 + fixed + 3);  // k off by -0.5
  computeResidualCoupled();
  EXPECT_NEAR(MaxResidual[2], delta / 4, 1e-12);
  EXPECT_NEAR(Cv_res[a], -delta, 1e-12);
  EXPECT_NEAR(MaxResidual[5], 0.5, 1e-12);
  EXPECT_NEAR(MaxResidual[6], 0, 1e-13);
  EXPECT_EQ(Ceps_res[fixed], 99);
  EXPECT_NEAR(MaxResidual[1] + MaxResidual[3], 0, 1e-13);
}

// Without the residual fields the sums are formed and no field is written;
// an empty range sets the five entries to 0.
TEST_F(CoupledResiduals, NoFieldsAndEmptyRange) {
  FSets.ResFieldFlag = 0;
  const int a = boxCell(box_, 2, 1, 1);
  CsourceVar[0][a] += 1 / CinvApVar[0][a];
  Cu_res[a] = 5;
  computeResidualCoupled();
  EXPECT_NEAR(MaxResidual[1], 1, 1e-12);
  EXPECT_EQ(Cu_res[a], 5);

  FirstCell = 4;
  LastCell = 3;
  computeResidualCoupled();
  for (int e : SlotEquation) EXPECT_EQ(MaxResidual[e], 0);
}

// A norm that is not set ends the process with the message, for the
// pressure correction too, before any residual is formed.
TEST_F(CoupledResiduals, NormNotSetEndsTheProcess) {
  for (int e : {4, 6}) {
    for (double& n : ResidualNorm) n = 1;
    ResidualNorm[e] = 0;
    EXPECT_EXIT(computeResidualCoupled(), ::testing::ExitedWithCode(-1 & 0xff), "");
    EXPECT_NE(dir_.read("rezizo.mpi1").find("Error, residual not set for equation no. " + std::to_string(e) + "\n"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace quelm::test
