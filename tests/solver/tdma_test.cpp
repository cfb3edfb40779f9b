#include <cmath>

#include "solver_fixture.h"

namespace quelm::test {
namespace {

// Columns of nk cells without lateral coupling, with unequal and unsymmetric
// vertical coefficients; Csource makes `exact` the solution.
std::vector<double> makeColumns(int columns, int nk, bool secondOrder = false) {
  const Box box{columns, 1, nk};
  allocateSolverArrays(box.cells(), {.secondOrder = secondOrder, .tdma = true});
  setBoxNeighbours(box);
  std::vector<double> exact(box.cells() + 2, 0.0);
  for (int c = 1; c <= box.cells(); ++c) exact[c] = std::cos(0.4 * c) + 0.1 * c;
  for (int c = 1; c <= box.cells(); ++c) {
    Cat[c] = Ccellt[c] ? 1.0 + 0.3 * std::sin(c) : 0.0;
    Cab[c] = Ccellb[c] ? 0.8 + 0.2 * std::cos(2.0 * c) : 0.0;
    Cap[c] = Cat[c] + Cab[c] + 0.05 * (c % 3);
    Csource[c] = Cap[c] * exact[c] - Cat[c] * exact[Ccellt[c]] - Cab[c] * exact[Ccellb[c]];
  }
  Equation = 6;
  return exact;
}

TEST_F(SolverTest, TdmaSolvesAColumnExactlyAndAgainChangesNothing) {
  const std::vector<double> exact = makeColumns(1, 12);
  solveVerticalTDMA();
  EXPECT_LT(maxError(exact, 12), 1e-12);
  const std::vector<double> once(Cf.data(), Cf.data() + 14);
  solveVerticalTDMA();
  EXPECT_EQ(std::vector<double>(Cf.data(), Cf.data() + 14), once);
}

// Single-cell columns with no neighbours: Cf = Csource / (Cap + 1e-20).
TEST_F(SolverTest, TdmaOfSingleCellsDividesBySlightlyMoreThanCap) {
  allocateSolverArrays(3, {.tdma = true});
  const double cap[4] = {0, 2.0, 1e-21, 0.0}, src[4] = {0, 3.0, 1e-21, 0.0};
  for (int c = 1; c <= 3; ++c) Cap[c] = cap[c], Csource[c] = src[c];
  solveVerticalTDMA();
  EXPECT_EQ(Cf[1], 3.0 / (2.0 + 1e-20));
  EXPECT_EQ(Cf[2], 1e-21 / (1e-21 + 1e-20));
  EXPECT_EQ(Cf[3], 0.0);
}

// A range that starts inside a column keeps the cell below it as a known
// value: the cells of the range get the exact solution.
TEST_F(SolverTest, TdmaRangeStartingInsideAColumnUsesTheCellBelow) {
  const std::vector<double> exact = makeColumns(1, 12);
  for (int c = 1; c <= 4; ++c) Cf[c] = exact[c];
  FirstCell = 5;
  LastCell = 12;
  solveVerticalTDMA();
  EXPECT_LT(maxError(exact, 12), 1e-12);
}

// With the second-order scheme the tridiagonal sweep covers the whole grid,
// whatever the range.
TEST_F(SolverTest, TdmaWithSecondOrderSolvesEveryCell) {
  const std::vector<double> exact = makeColumns(3, 5, true);
  SchemeFlag[6] = 1;
  FirstCell = 7;
  LastCell = 8;
  solveVerticalTDMA();
  EXPECT_LT(maxError(exact, 15), 1e-12);
}

}  // namespace
}  // namespace quelm::test
