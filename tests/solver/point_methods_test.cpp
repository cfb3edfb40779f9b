#include "solver_fixture.h"

namespace quelm::test {
namespace {

// ---- Results independent of the thread count ----

struct DeterministicCase {
  const char* name;
  int solverMethod;
  bool secondOrder;
  bool horizontal;  // solveLinearSystem2D on one layer
};
void PrintTo(const DeterministicCase& c, std::ostream* os) { *os << c.name; }

// A few cycles from the same start, not converged, so that any dependence on
// the order of the updates would show.
std::vector<double> solveWithThreads(const DeterministicCase& dc, int threads) {
  const Box box = dc.horizontal ? Box{20, 16, 1} : Box{9, 7, 6};
  allocateSolverArrays(box.cells(), {.secondOrder = dc.secondOrder});
  setBoxNeighbours(box);
  setBoxEquation(box, smoothField(box), 1.0, 1.5, 4.0, dc.secondOrder ? 0.1 : 0.0);
  SchemeFlag[1] = dc.secondOrder ? 1 : 0;
  useMethod({"", dc.solverMethod, threads});
  if (dc.horizontal)
    solveLinearSystem2D(1, box.cells(), 2);
  else
    solveLinearSystem(1, box.cells(), 2);
  return std::vector<double>(Cf.data(), Cf.data() + box.cells() + 2);
}

using DeterministicTest = SolverTestP<DeterministicCase>;

TEST_P(DeterministicTest, SameResultWithOneTwoFourAndEightThreads) {
  const std::vector<double> one = solveWithThreads(GetParam(), 1);
  EXPECT_NE(one[1], 0.0);
  for (int threads : {2, 4, 8}) EXPECT_EQ(solveWithThreads(GetParam(), threads), one) << threads << " threads";
}

INSTANTIATE_TEST_SUITE_P(
    Methods, DeterministicTest,
    ::testing::Values(DeterministicCase{"Jacobi27", 27, false, false}, DeterministicCase{"Jacobi27_13Point", 27, true, false},
                      DeterministicCase{"TwoStepJacobi29", 29, false, false},
                      DeterministicCase{"TwoStepJacobi29_13Point", 29, true, false},
                      DeterministicCase{"ColumnPartitions31", 31, false, false},
                      DeterministicCase{"ColumnPartitions31_13Point", 31, true, false},
                      DeterministicCase{"SixteenPartitions32", 32, false, false},
                      DeterministicCase{"SixteenPartitions32_13Point", 32, true, false},
                      DeterministicCase{"ColumnPartitions33", 33, false, false},
                      DeterministicCase{"HorizontalJacobi27", 27, false, true},
                      DeterministicCase{"HorizontalJacobi27_8Point", 27, true, true},
                      DeterministicCase{"HorizontalTwoStepJacobi29", 29, false, true}),
    [](const auto& info) { return info.param.name; });

// The column methods on the flat range with one thread, and on partitions
// with any number, make the same updates.
TEST_F(SolverTest, ColumnMethodsAgreeWithEachOther) {
  const std::vector<double> flat = solveWithThreads({"", 30, false, false}, 1);
  EXPECT_EQ(solveWithThreads({"", 31, false, false}, 3), flat);
  EXPECT_EQ(solveWithThreads({"", 32, false, false}, 2), flat);
}

// Jacobi steps read the neighbours outside a narrowed range at their current
// values, as the Gauss-Seidel sweep does: a range holding the cells of one
// column between two solved columns gets the same result from every method.
TEST_F(SolverTest, NeighboursOutsideTheRangeAreReadAtTheirValues) {
  const Box box{3, 1, 4};
  std::vector<double> reference;
  for (int method : {0, 27, 29, 30, 31, 32}) {
    allocateSolverArrays(box.cells());
    setBoxNeighbours(box);
    const std::vector<double> exact = smoothField(box);
    setBoxEquation(box, exact, 1.0, 1.0, 0.0);  // columns coupled only laterally
    // Cf_work holds values of some earlier solve; the outer columns are solved.
    for (int c = 1; c <= 12; ++c) Cf_work[c] = 100.0 + c, Cf[c] = exact[c];
    for (int c = 5; c <= 8; ++c) Cf[c] = 0;
    useMethod({"", method, 2});
    solveLinearSystem(5, 8, 1);  // method 0 takes the serial fallback
    if (method == 0) {
      reference.assign(Cf.data(), Cf.data() + 14);
      // Without vertical coupling one step gives the exact values.
      for (int c = 5; c <= 8; ++c) EXPECT_NEAR(Cf[c], exact[c], 1e-12);
    } else {
      for (int c = 5; c <= 8; ++c) EXPECT_NEAR(Cf[c], reference[c], 1e-12) << "method " << method << " cell " << c;
    }
  }
}

// ---- Partition ends ----

struct PartitionCase {
  const char* name;
  int solverMethod;
  int threads;
  int serialSwitch;
  int first, last;
  std::vector<int> ends;
};
void PrintTo(const PartitionCase& c, std::ostream* os) { *os << c.name; }

using PartitionTest = SolverTestP<PartitionCase>;

// Eleven columns of 5 cells (cells 1..55). An end moves up to the top cell of
// its column; the last end is the last cell of the range.
TEST_P(PartitionTest, EndsFollowTheColumns) {
  const PartitionCase& pc = GetParam();
  const Box box{11, 1, 5};
  allocateSolverArrays(box.cells());
  setBoxNeighbours(box);
  setBoxEquation(box, smoothField(box));
  useMethod({"", pc.solverMethod, pc.threads, pc.serialSwitch});
  solveLinearSystem(pc.first, pc.last, 1);
  EXPECT_EQ(std::vector<int>(PartitionEnd, PartitionEnd + pc.ends.size()), pc.ends);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PartitionTest,
    ::testing::Values(
        // Size 12.5 truncates to 12: raw ends 12, 24, 36 move to 15, 25, 40;
        // the partitions hold 3, 2, 3 and 2 columns.
        PartitionCase{"FourThreads", 31, 4, 0, 1, 50, {0, 15, 25, 40, 50}},
        PartitionCase{"FourThreadsShiftedRange", 33, 4, 0, 6, 55, {5, 20, 30, 45, 55}},
        PartitionCase{"NoThreadsOnePartition", 31, 0, 0, 1, 50, {0, 50}},
        PartitionCase{"SerialSwitchOnePartition", 31, 4, 1, 1, 50, {0, 50}},
        // Size 3.125: raw ends trunc(3.125 w); with 10 columns some are empty.
        PartitionCase{"SixteenPartitions",
                      32,
                      2,
                      0,
                      1,
                      50,
                      {0, 5, 10, 10, 15, 15, 20, 25, 25, 30, 35, 35, 40, 40, 45, 50, 50}},
        // A range that ends inside a column: the end of partition 7 would
        // move up to cell 25, past the range.
        PartitionCase{"RangeEndingInsideAColumn", 31, 8, 0, 1, 24, {0, 5, 10, 10, 15, 15, 20, 24, 24}}),
    [](const auto& info) { return info.param.name; });

// ---- The horizontal solver's method choice ----

// Methods 29, 30 and 33 take the parallel Jacobi only above 301 cells; below
// they sweep serially like any other method. Compared with the results of
// method 27 (Jacobi) and method 0 (serial Gauss-Seidel).
TEST_F(SolverTest, HorizontalJacobiNeedsMoreThan301Cells) {
  for (int cells : {301, 302}) {
    const Box box{cells, 1, 1};
    auto solve = [&](int method) {
      allocateSolverArrays(cells);
      setBoxNeighbours(box);
      setBoxEquation(box, smoothField(box));
      useMethod({"", method, 2});
      solveLinearSystem2D(1, cells, 2);
      return std::vector<double>(Cf.data(), Cf.data() + cells + 2);
    };
    const std::vector<double> jacobi = solve(27), serial = solve(0);
    ASSERT_NE(jacobi, serial);
    for (int method : {29, 30, 33}) EXPECT_EQ(solve(method), cells > 301 ? jacobi : serial) << method << " " << cells;
    EXPECT_EQ(solve(28), serial);
  }
}

// The horizontal solver converges on one layer of cells (the top and bottom
// terms take no part) by its serial and its parallel methods.
using HorizontalLayerTest = SolverTestP<std::tuple<int, bool>>;

TEST_P(HorizontalLayerTest, ConvergesToTheDiscreteSolution) {
  const auto [method, second] = GetParam();
  const Box box{20, 16, 1};
  allocateSolverArrays(box.cells(), {.secondOrder = second});
  setBoxNeighbours(box);
  const std::vector<double> exact = smoothField(box);
  setBoxEquation(box, exact, 1.0, 1.5, 0.2, second ? 0.1 : 0.0);
  SchemeFlag[1] = second ? 1 : 0;
  useMethod({"", method, 2});
  EXPECT_LT(solveUntil([&] { solveLinearSystem2D(1, box.cells(), 3); }, exact, box.cells(), 1e-12, 5000), 1e-10);
}

INSTANTIATE_TEST_SUITE_P(Methods, HorizontalLayerTest,
                         ::testing::Combine(::testing::Values(0, 27, 29), ::testing::Bool()),
                         [](const auto& info) {
                           return "Method" + std::to_string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "_8Point" : "");
                         });

}  // namespace
}  // namespace quelm::test
