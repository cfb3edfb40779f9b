#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "flow/flow.h"
#include "flow/flow_grid.h"
#include "model/flow_state.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;
using test::boxCell;

const BoxBlock Box{.nI = 2, .nJ = 2, .nK = 2};

class Checks : public test::FlowGridTest {
 protected:
  void SetUp() override {
    FlowGridTest::SetUp();
    buildGrid(Box);
    Iter = 4;
    Equation = 1;
  }
  std::string log() const { return dir_.read("rezizo.mpi1"); }
  std::string sharedLog() const { return dir_.read("rezizo"); }
  static int count(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }
};

TEST_F(Checks, GridConnectivityOfAGoodAndABrokenGrid) {
  checkGridConnectivity();
  EXPECT_EQ(sharedLog(), "") << "the cell builder's grid passes every test";

  // A top surface with a wrong third corner fails test 35 for the cell below
  // it and test 31 for the cell above it (its bottom surface).
  const int lower = boxCell(Box, 1, 1, 0), upper = boxCell(Box, 1, 1, 1);
  ASSERT_EQ(Csurfb[upper], Csurft[lower]);
  Fpoint3[Csurft[lower]] = Cpoint1[lower];
  // A north neighbour that does not name the cell back as its south one
  // fails test 2 for the cell and test 1 for the cell that names it back.
  const int c = boxCell(Box, 0, 0, 0), north = boxCell(Box, 0, 1, 0);
  Ccelln[c] = boxCell(Box, 1, 1, 0);
  checkGridConnectivity();
  EXPECT_EQ(sharedLog(), "Error 2 in grid for cell " + std::to_string(c) + "\n" +
                             "Error 1 in grid for cell " + std::to_string(north) + "\n" +
                             "Error 35 in grid for cell " + std::to_string(lower) + "\n" +
                             "Error 31 in grid for cell " + std::to_string(upper) + "\n");
}

// Cells without a neighbour on a side pass the neighbour tests: element 0 of
// the neighbour arrays is no cell.
TEST_F(Checks, BoundaryCellsPassTheNeighbourTests) {
  const int c = boxCell(Box, 0, 0, 0);
  ASSERT_EQ(Ccells[c], 0);
  ASSERT_EQ(Ccellw[c], 0);
  FirstCell = LastCell = c;
  checkGridConnectivity();
  EXPECT_EQ(sharedLog(), "");
}

TEST_F(Checks, CoefficientCheck) {
  FSets.CoefficientCheck = 1;
  initCoefficientsForCheck(FirstCell, LastCell);
  for (int c = FirstCell; c <= LastCell; ++c) Cae[c] = Caw[c] = Can[c] = Cas[c] = Cat[c] = Cab[c] = 1;
  Cae[3] = -10;      // left unset
  Cab[5] = -0.005;   // round-off: not reported
  Can[6] = -0.02;
  checkCoefficients();
  EXPECT_EQ(count(log(), "Error in setting coefficients"), 2);
  EXPECT_NE(log().find("Error in setting coefficients: Cae[3] = -10.000000 for Iter = 4\n"), std::string::npos);
  EXPECT_NE(log().find("Error in setting coefficients: Can[6] = -0.020000 for Iter = 4\n"), std::string::npos);

  // With 2 the presets only mark the arrays: nothing is tested.
  FSets.CoefficientCheck = 2;
  checkCoefficients();
  EXPECT_EQ(count(log(), "Error in setting coefficients"), 2);
}

TEST_F(Checks, InitPresetsTheSecondNeighboursOnlyWhenAsked) {
  Catt.reset();
  Cann.reset();
  ASSERT_TRUE(Catt.allocate(FSets.MaxCeller + 2));
  ASSERT_TRUE(Cann.allocate(FSets.MaxCeller + 2));
  for (auto* a : {&Cabb, &Caww, &Caee, &Cass}) {
    a->reset();
    ASSERT_TRUE(a->allocate(FSets.MaxCeller + 2));
  }
  SchemeFlag[1] = 1;
  FSets.CoefficientCheck = 1;
  initCoefficientsForCheck(2, 3);
  EXPECT_EQ(Cae[2], -10);
  EXPECT_EQ(Cab[3], -10);
  EXPECT_EQ(Cae[4], 0) << "outside the part";
  EXPECT_EQ(Catt[2], 0);
  FSets.CoefficientCheck = 2;
  initCoefficientsForCheck(2, 3);
  EXPECT_EQ(Catt[2], -10);
  EXPECT_EQ(Cann[3], -10);
}

TEST_F(Checks, PressureCorrectionDump) {
  for (int c = 1; c <= NoCells; ++c) Cap[c] = 1;
  Cf = viewOf(CfOwn);
  Cap[2] = 0.0001;   // tiny centre coefficient
  CfOwn[5] = -2e5;   // huge correction
  PressureDebugDump = 5;
  writePressureCorrectionDebug();
  EXPECT_EQ(count(log(), "Debug, Pressure-correction"), 2);
  EXPECT_NE(log().find("Debug, Pressure-correction, l=2\nCf = 0.000000, Cap = 0.000100, Csource = 0.000000\n"),
            std::string::npos);
  EXPECT_EQ(count(log(), "Neigbours+l invAp: lwsentb: "), 2);
  EXPECT_EQ(PressureDebugDump, 5) << "a repeated dump never stops the run";
  PressureDebugDump = 1;
  writePressureCorrectionDebug();
  EXPECT_EQ(PressureDebugDump, 99) << "a one-time dump stops the run at the next check";
}

TEST_F(Checks, BugtrapDumps) {
  FSets.cellno = 3;
  Equation = 2;
  Cf = viewOf(V);
  V[3] = 1.5;
  writeBugtrap(2);
  EXPECT_NE(log().find("Bugtrap, values for Iter = 4, cellno = 3, Equation = 2, InnerIter = 2\n"
                       "Cf = 1.500000, Cap = 0.000000, Csource = 0.000000\n"),
            std::string::npos);
  EXPECT_NE(log().find("Neigbours id: wsentb: 0 1 7 0 4 0\n"), std::string::npos);

  // A cell number beyond the grid is not dumped.
  FSets.cellno = NoCells + 1;
  writeBugtrap(1);
  EXPECT_NE(log().find("Bugtrap cell 9 (F 218) is not a cell of the grid 1..8: no dump\n"), std::string::npos);
  EXPECT_EQ(count(log(), "Bugtrap, values"), 1);

  writeBugtrapTriangle(3, 1);
  EXPECT_NE(log().find("\nBugtrap - trekant, Iter = 4, InnerIter = 1, Cellno = 3\n"), std::string::npos);
  EXPECT_NE(log().find("Geometry: Careas: 1.000000 1.000000 1.000000\n"), std::string::npos);
}

// A bad momentum centre coefficient ends the process with an error code
// after its report, never with the normal status.
TEST_F(Checks, BadCentreCoefficientEndsTheProcess) {
  const int c = boxCell(Box, 1, 0, 0);
  Cap[c] = 1e-31;
  EXPECT_EXIT(reportBadCap(c), ::testing::ExitedWithCode(-1 & 0xff), "");
  const std::string text = log();
  EXPECT_NE(text.find("Error 2, Cap(" + std::to_string(c) + ") = 1.000000e-31\n"), std::string::npos);
  EXPECT_NE(text.find("Bed level: 0.000000e+00\n"), std::string::npos);
  EXPECT_NE(text.find("Water level: 2.000000e+00\n"), std::string::npos);
}

}  // namespace
}  // namespace quelm::test
