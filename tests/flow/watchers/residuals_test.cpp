#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "flow/flow.h"
#include "flow/flow_grid.h"
#include "model/option_codes.h"
#include "solver/solver.h"
#include "support/control_values.h"
#include "support/method_choice.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::boxCell;

// A box of 3 x 2 columns of 2 cells with an equation system whose exact
// solution is the current U.
class Residuals : public test::FlowGridTest {
 protected:
  void SetUp() override {
    FlowGridTest::SetUp();
    buildGrid(box_);
    for (double& n : ResidualNorm) n = 0;
    for (double& m : MaxResidual) m = 0;
    Equation = 1;
    ResidualNorm[1] = ResidualNorm[4] = 2;
    Cf = viewOf(U);
    for (int c = 1; c <= NoCells; ++c) U[c] = std::sin(1.3 * c) + 0.2 * c;
  }

  // Neighbour coefficients that vary from cell to cell, Cap above their
  // sum, and a Csource that makes U the exact solution. With `second` the
  // second-neighbour coefficients take part too.
  void exactSystem(bool second = false) {
    if (second) {
      for (Vec1<double>* a : {&Caee, &Caww, &Cann, &Cass, &Catt, &Cabb}) a->allocate(FSets.MaxCeller + 2);
      SchemeFlag[Equation] = 1;
    }
    for (int c = 1; c <= NoCells; ++c) {
      Cae[c] = 1 + 0.1 * c, Caw[c] = 2 - 0.05 * c, Can[c] = 0.5, Cas[c] = 0.7, Cat[c] = 0.3 * c, Cab[c] = 0.9;
      if (second) Caee[c] = 0.2, Caww[c] = 0.1, Cann[c] = 0.3, Cass[c] = 0.4, Catt[c] = 0.05, Cabb[c] = 0.15;
      Cap[c] = 10 + c;
      Csource[c] = Cap[c] * U[c] - neighbourSum(c, second);
    }
  }

  static double neighbourSum(int c, bool second) {
    double sum = Cae[c] * U[Ccelle[c]] + Caw[c] * U[Ccellw[c]] + Can[c] * U[Ccelln[c]] + Cas[c] * U[Ccells[c]] +
                 Cat[c] * U[Ccellt[c]] + Cab[c] * U[Ccellb[c]];
    if (second)
      sum += Caee[c] * U[Ccelle[Ccelle[c]]] + Caww[c] * U[Ccellw[Ccellw[c]]] + Cann[c] * U[Ccelln[Ccelln[c]]] +
             Cass[c] * U[Ccells[Ccells[c]]] + Catt[c] * U[Ccellt[Ccellt[c]]] + Cabb[c] * U[Ccellb[Ccellb[c]]];
    return sum;
  }

  double serial(int first, int last) {
    MaxResidual[Equation] = 0;
    computeResidual(first, last);
    return MaxResidual[Equation];
  }

  std::string log() const { return dir_.read("rezizo.mpi1"); }

  const BoxBlock box_{.nI = 3, .nJ = 2, .nK = 2};
};

// An exactly solved system has residual 0, in every form; a cell whose
// equation is off by d adds |d| / ResidualNorm, and its field entry is
// d / Cap. Cells with a fixed value (Cap >= 1e15, or no number) are left out
// and keep their field entry.
TEST_F(Residuals, SumsTheCellImbalances) {
  for (bool second : {false, true}) {
    SCOPED_TRACE(second ? "second order" : "first order");
    exactSystem(second);
    EXPECT_NEAR(serial(1, NoCells), 0, 1e-13);
    for (int c = 1; c <= NoCells; ++c) EXPECT_NEAR(Cu_res[c], 0, 1e-14);

    const int a = boxCell(box_, 1, 1, 0), b = boxCell(box_, 2, 0, 1), fixed = boxCell(box_, 0, 0, 0);
    Csource[a] += 3;
    Csource[b] -= 5;
    EXPECT_NEAR(serial(1, NoCells), 4, 1e-12);
    EXPECT_NEAR(Cu_res[a], 3 / Cap[a], 1e-14);
    EXPECT_NEAR(Cu_res[b], -5 / Cap[b], 1e-14);
    EXPECT_NEAR(serial(a, a), 1.5, 1e-12);

    Cu_res[fixed] = 42;
    Cap[fixed] += 1e30;
    Csource[fixed] += 1e30 * 7;
    EXPECT_NEAR(serial(1, NoCells), 4, 1e-12);
    Cap[b] = 1e15;
    EXPECT_NEAR(serial(1, NoCells), 1.5, 1e-12);
    Cap[b] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NEAR(serial(1, NoCells), 1.5, 1e-12);
    EXPECT_EQ(Cu_res[fixed], 42);
  }
}

// Point Gauss-Seidel on steady diffusion along a row between two fixed
// values: the residual falls to 0 as the profile becomes linear.
TEST_F(Residuals, FallsToZeroAsTheSolverConverges) {
  Cae.fill(0), Caw.fill(0), Can.fill(0), Cas.fill(0), Cat.fill(0), Cab.fill(0);
  const int row[3] = {boxCell(box_, 0, 0, 0), boxCell(box_, 1, 0, 0), boxCell(box_, 2, 0, 0)};
  for (int c = 1; c <= NoCells; ++c) {
    Cap[c] = 1, Csource[c] = 0, U[c] = 0;  // cells off the row keep 0
  }
  Cae[row[1]] = Caw[row[1]] = 1;
  Cap[row[1]] = 2;
  Cap[row[0]] = Cap[row[2]] = 1e30;  // fixed ends: 1 and 3
  Csource[row[0]] = 1e30, Csource[row[2]] = 3e30;
  U[row[0]] = 1, U[row[2]] = 3;
  const double before = serial(1, NoCells);
  EXPECT_NEAR(before, 4 / 2.0, 1e-12);  // the middle cell: 1 + 3 - 2 x 0
  FirstCell = 1, LastCell = NoCells;
  KSets.SolverSweeps[1] = 5;
  solveEquation();
  EXPECT_NEAR(U[row[1]], 2, 1e-12);
  EXPECT_NEAR(serial(1, NoCells), 0, 1e-12);
}

// On grids with neighbour lists a listed side counts every facing cell, so
// the exact solution has residual 0 with the residual field on.
TEST_F(Residuals, CountsListedNeighbours) {
  MultiNeighbourFlag = 1;
  for (Vec1<int>* n : {&CcelleNo, &CcellwNo, &CcellsNo, &CcellnNo}) n->allocate(FSets.MaxCeller + 2);
  for (Table2<int>* l : {&CcelleList, &CcellwList, &CcellsList, &CcellnList}) l->allocate(FSets.MaxCeller + 2, GSets.NoGridK);
  for (Table2<double>* l : {&CaeList, &CawList, &CasList, &CanList}) l->allocate(FSets.MaxCeller + 2, GSets.NoGridK);
  exactSystem();
  // The bottom cell of the first column faces both cells of the next column.
  const int c = boxCell(box_, 0, 0, 0), facing = boxCell(box_, 1, 0, 0);
  ASSERT_EQ(boxCell(box_, 1, 0, 1), facing + 1);
  CcelleNo[c] = 2;
  CcelleList[c][0] = facing;
  CaeList[c][0] = 0.6, CaeList[c][1] = 0.8;
  Csource[c] += Cae[c] * U[Ccelle[c]] - 0.6 * U[facing] - 0.8 * U[facing + 1];
  Cae[c] = 0;
  for (int flag : {1, 0}) {
    FSets.ResFieldFlag = flag;
    EXPECT_NEAR(serial(1, NoCells), 0, 1e-13);
  }
  Csource[c] += 1;
  EXPECT_NEAR(serial(1, NoCells), 0.5, 1e-12);
  EXPECT_EQ(log().find("Large residual"), std::string::npos);  // no reports on such grids
}

// The pressure correction is measured by its source alone; the serial form
// takes the net group discharge off the sum and counts its magnitude, the
// part form does not take it off.
TEST_F(Residuals, PressureCorrectionMeasuresTheSource) {
  Equation = 4;
  Cf = viewOf(CfOwn);
  for (int c = 1; c <= NoCells; ++c) Csource[c] = c % 2 ? 1.5 : -0.5;  // |sum| 12
  for (int c = 1; c <= NoCells; ++c) Cap[c] = 1e30;                      // counts anyway
  GroupDischargeBalance = 4;
  EXPECT_NEAR(serial(1, NoCells), (12 - 4) / 2.0, 1e-12);
  EXPECT_EQ(Cpres_res[2], -0.5);
  GroupDischargeBalance = 20;  // more than the sum: not a negative residual
  EXPECT_NEAR(serial(1, NoCells), 4, 1e-12);
  EXPECT_NEAR(serial(1, 0), 10, 1e-12);  // an empty range
  EXPECT_NEAR(computeResidualPart(1, NoCells), 6, 1e-12);
  EXPECT_EQ(computeResidualPart(1, 0), 0);
  FSets.ResFieldFlag = 0;
  EXPECT_NEAR(serial(1, NoCells), 6, 1e-12);
}

// The net group discharge is taken off only where no cell can take the
// water in; where the water surface stores it (F 36 = 5, 6, 50 in time) or
// passes it (an open surface), a flood's converged step has sources of 0
// and its residual must read 0, not the net inflow.
TEST(ContinuityResidual, TakesTheNetDischargeOffOnlyWhereNoSurfaceTakesIt) {
  struct Case {
    double sum, balance;
    bool surface;
    double expected;
  };
  for (const Case k : {Case{12, 4, false, 8}, Case{12, 20, false, 8}, Case{12, -4, false, 16},
                       Case{0, 2000, false, 2000}, Case{0, 2000, true, 0}, Case{88, 2000, true, 88},
                       Case{12, 4, true, 12}}) {
    SCOPED_TRACE(std::to_string(k.sum) + " " + std::to_string(k.balance) + " " + std::to_string(k.surface));
    EXPECT_DOUBLE_EQ(continuityResidualSum(k.sum, k.balance, k.surface), k.expected);
  }
}

// Through the measure of a step: a converged flood step under the column
// volume balance's storage, the inflow 2 kg/s above the outflow, reads the
// cells' sum; the same run with its levels held reads the net discharge.
TEST_F(Residuals, AFloodStepUnderTheSurfaceStorageReadsItsCells) {
  Equation = 4;
  Cf = viewOf(CfOwn);
  for (int c = 1; c <= NoCells; ++c) Csource[c] = c == 1 ? 0.01 : 0;
  GroupDischargeBalance = 2;
  useSurfaceMethod(5);
  TimeStep = 1;
  KSets.SurfaceUpdateFlag = kSurfaceUpdated;
  EXPECT_NEAR(serial(1, NoCells), 0.01 / 2, 1e-12);
  KSets.SurfaceUpdateFlag = 0;
  EXPECT_NEAR(serial(1, NoCells), (2 - 0.01) / 2, 1e-12);
}

// The parallel sum over NoThreads parts equals the serial sum.
TEST_F(Residuals, PartsAddUpToTheSerialSum) {
  exactSystem();
  for (int c = 1; c <= NoCells; ++c) Csource[c] += std::cos(2.1 * c);
  for (int equation : {1, 4}) {
    Equation = equation;
    const double whole = serial(1, NoCells);
    for (int threads : {1, 2, 3, 5, 40}) {
      FSets.NoThreads = threads;
      MaxResidual[equation] = -1;
      computeResidualInParts(1, NoCells);
      EXPECT_NEAR(MaxResidual[equation], whole, 1e-12 * whole) << equation << " " << threads;
    }
    EXPECT_NEAR(computeResidualPart(1, 5) + computeResidualPart(6, NoCells), whole, 1e-12 * whole);
  }
}

// Without the residual field, cells above the report threshold are written
// to the process log: T = ResidualNorm x ResPrintFactor / NoCells, at least
// 0.01; the momentum, k and epsilon equations also report above 10000.
TEST_F(Residuals, ReportsLargeResiduals) {
  struct Case {
    int equation;
    double factor, error;
    bool reported;
  };
  const Case cases[] = {
      {1, 0, 0.02, true},        {1, 0, 0.005, false},   {1, 1e12, 20000, true}, {1, 1e12, 9000, false},
      {1, 120, 30, true},        {1, 120, 10, false},    {4, 0, 0.02, true},     {4, 1e12, 20000, false},
      {4, 120, 30, true},
  };
  FSets.ResFieldFlag = 0;
  exactSystem();
  const int c = boxCell(box_, 1, 0, 1);
  const double source = Csource[c];
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.equation << " " << k.factor << " " << k.error);
    dir_.write("rezizo.mpi1", "");
    Equation = k.equation;
    FSets.ResPrintFactor = k.factor;  // 120 gives T = 20
    if (k.equation == 4)
      for (int m = 1; m <= NoCells; ++m) Csource[m] = 0;
    Csource[c] = (k.equation == 4 ? 0 : source) + k.error;
    serial(1, NoCells);
    const std::string text = log();
    char line[128];
    std::snprintf(line, sizeof line, "Large residual for f(%d,%d) : %lg, value: %lf\n", c, k.equation, k.error,
                  Cf[c]);
    EXPECT_EQ(text.find(line) != std::string::npos, k.reported) << text;
    EXPECT_EQ(text.find("Source, ap, anb"), std::string::npos);
  }
}

// With DebugLetter E a report dumps the cell's neighbourhood.
TEST_F(Residuals, ReportDumpsTheNeighbourhood) {
  FSets.ResFieldFlag = 0;
  FSets.ResPrintFactor = 0;
  FSets.DebugLetter = 'E';
  exactSystem();
  const int c = boxCell(box_, 1, 0, 0);
  Csource[c] += 1;
  serial(1, NoCells);
  const std::string text = log();
  const char* lines[] = {"Large residual for f(", "Source, ap, anb = ", "Vol, Ckdist, areas: 1 0.5 1 1 1 1\n",
                         "InvAp: ", "Fluxes: ", "X-velocities: ", "Y-velocities: ", "Z-velocities: ", "kinen: ",
                         "epsilon: ", "gamma: ", "Pressure: ", "TurbDensFlag: 0, TurbulenceModel 0, MinGamma 0.001",
                         "Eps-data central: ", "Eps-data west: ", "Eps-data east: ", "Eps-data north: ",
                         "Eps-data south: "};
  size_t at = 0;
  for (const char* l : lines) {
    at = text.find(l, at);
    ASSERT_NE(at, std::string::npos) << l << "\n" << text;
  }
  EXPECT_EQ(text.substr(text.size() - 2), "\n\n");
  EXPECT_EQ(text.find("anbb"), std::string::npos);
}

// A residual norm that is not set ends the process with an error code.
TEST_F(Residuals, NormNotSetStops) {
  exactSystem();
  Equation = 5;
  Cf = viewOf(Ck);
  EXPECT_EXIT(serial(1, NoCells), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_NE(log().find("Error, residual not set for Equation no. 5\n"
                       "This error often occur when inflow discharges are not set.\n\n"),
            std::string::npos);
  EXPECT_EXIT(computeResidualInParts(1, NoCells), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_NE(log().find("Error residual not set\nThis error often occurs when the inflow discharge is not set\n\n"),
            std::string::npos);
}

}  // namespace
}  // namespace quelm::test
