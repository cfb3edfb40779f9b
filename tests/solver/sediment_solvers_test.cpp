// The solvers of the suspended-sediment equation of one size: the equation
// of every cell and that of the bed cells alone, their methods, the fixed
// count of passes, the independence of the thread count, and the pick-up
// from the bed.
#include <cmath>

#include "solver_fixture.h"
#include "support/run_case.h"
#include "support/thread_count.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

constexpr int kSize = 2;  // the size solved; the tables hold sizes 1 and 2

// The per-size tables of two sizes for cells 1..cells.
void allocateSizeRows(int cells) {
  GSets.NoSizes = 2;
  for (Table2<double>* t : {&CapSize, &CsourceVar, &CatSize, &CabSize}) t->allocate(3, cells + 2L);
}

// Moves the centre, source, top and bottom coefficients of the single
// equation into the rows of size `kSize` and spoils the single arrays, so a
// solve that reads the wrong ones shows.
void moveToSize(int cells) {
  for (int c = 0; c <= cells + 1; ++c) {
    CapSize[kSize][c] = Cap[c], CsourceVar[kSize][c] = Csource[c];
    CatSize[kSize][c] = Cat[c], CabSize[kSize][c] = Cab[c];
    Cap[c] = 1, Csource[c] = -5, Cat[c] = Cab[c] = 0.25;
  }
}

// The other way round: the second-order solve reads the single equation.
void spoilSizeRows(int cells) {
  for (int c = 0; c <= cells + 1; ++c)
    CapSize[kSize][c] = 1, CsourceVar[kSize][c] = -5, CatSize[kSize][c] = CabSize[kSize][c] = 0.25;
}

// The bed arrays of the pick-up: one bed cell per column of the box, 1 m2
// each, with an active layer holding all sizes.
void allocateBed(const Box& box) {
  const int bedCells = box.ni * box.nj + 1;
  Cbed.allocate(box.cells() + 2);
  Barea.allocate(bedCells);
  BSedDistrib.allocate(2, 3, bedCells);
  Bconc.allocate(3, bedCells);
  BErosionFlux.allocate(3, bedCells);
  for (int i = 0; i < box.ni; ++i)
    for (int j = 0; j < box.nj; ++j)
      for (int k = 0; k < box.nk; ++k) Cbed[box.cell(i, j, k)] = i * box.nj + j + 1;
  Barea.fill(1.0);
}

std::vector<double> values(int cells) { return std::vector<double>(Cf.data(), Cf.data() + cells + 2); }

class SedimentSolverTest : public SolverTest {
 protected:
  void SetUp() override {
    SolverTest::SetUp();
    Equation = 7;
  }
  // A box with the Poisson-type equation of a known solution in the rows of
  // the solved size (second order: in the single arrays).
  std::vector<double> setUpBox(const Box& box, bool second = false) {
    allocateSolverArrays(box.cells(), {.secondOrder = second});
    allocateSizeRows(box.cells());
    setBoxNeighbours(box);
    const std::vector<double> exact = smoothField(box);
    setBoxEquation(box, exact, 1.0, 1.5, 4.0, second ? 0.1 : 0.0);
    SchemeFlag[7] = second ? 1 : 0;
    if (second)
      spoilSizeRows(box.cells());
    else
      moveToSize(box.cells());
    return exact;
  }
};

template <class P>
class SedimentSolverTestP : public SedimentSolverTest, public ::testing::WithParamInterface<P> {};

// ---- Convergence of every method ----

struct ConvergenceCase {
  Method method;
  bool second;
  bool bedCells;  // solveBedCellConc on one layer
};
void PrintTo(const ConvergenceCase& c, std::ostream* os) { *os << c.method.name; }

using ConvergenceTest = SedimentSolverTestP<ConvergenceCase>;

// Repeated calls reach the discrete solution of the size's equation (or of
// the single 13-point equation). The bed-cell solver works on one layer of
// cells, where every cell is a bed cell.
TEST_P(ConvergenceTest, ReachesTheDiscreteSolution) {
  const ConvergenceCase& cc = GetParam();
  const Box box = cc.bedCells ? Box{12, 9, 1} : Box{6, 5, 4};
  const std::vector<double> exact = setUpBox(box, cc.second);
  ThreadCountGuard guard;
  useMethod(cc.method);
  omp_set_num_threads(2);
  auto solve = [&] {
    if (cc.bedCells)
      solveBedCellConc(kSize);
    else
      solveSedimentConc(kSize);
  };
  EXPECT_LT(solveUntil(solve, exact, box.cells(), 1e-12, 3000), 1e-10);
}

INSTANTIATE_TEST_SUITE_P(Methods, ConvergenceTest,
                         ::testing::Values(ConvergenceCase{{"Serial21", 21, 2}, false, false},
                                           ConvergenceCase{{"InPlaceBlocks", 0, 2}, false, false},
                                           ConvergenceCase{{"Partitions31", 31, 2}, false, false},
                                           ConvergenceCase{{"Partitions33SerialByG50", 33, 4, 1}, false, false},
                                           ConvergenceCase{{"SecondOrderSerial25", 25, 2}, true, false},
                                           ConvergenceCase{{"SecondOrderInPlace", 0, 2}, true, false},
                                           ConvergenceCase{{"SecondOrderMethod33InPlace", 33, 2}, true, false},
                                           ConvergenceCase{{"BedCellsSerial", 0, 8}, false, true},
                                           ConvergenceCase{{"BedCellsInPlace", 0, 24}, false, true},
                                           ConvergenceCase{{"BedCellsPartitions", 33, 3}, false, true}),
                         [](const auto& info) { return info.param.method.name; });

// ---- Exactly 5 iterations per call ----

struct PassCase {
  const char* name;
  bool bedCells;
  int solverMethod, threads;
  bool second, exchange;
  int reached;  // chain cells that hold the source value after one call
};
void PrintTo(const PassCase& c, std::ostream* os) { *os << c.name; }

using PassTest = SedimentSolverTestP<PassCase>;

// A chain of cells on one layer, each cell taking the value of its
// predecessor (the east slot points at it), the first holding 1. The chain
// runs up and down the cell numbers in turn, so each Gauss-Seidel pass
// carries the value exactly one link on, and each half-step of the lateral
// Jacobi of the partitions one link: after 5 forward and 5 backward passes
// 11 cells (partitions: 10) hold the value.
TEST_P(PassTest, FiveForwardAndFiveBackwardPasses) {
  const PassCase& pc = GetParam();
  const int cells = 30, middle = 15;
  allocateSolverArrays(cells, {.secondOrder = pc.second});
  allocateSizeRows(cells);
  std::vector<int> chain = {middle};
  for (int k = 1; k <= 10; ++k) chain.insert(chain.end(), {middle + k, middle - k});
  for (int c = 1; c <= cells; ++c) Cap[c] = 1;
  Csource[middle] = 1;
  for (std::size_t i = 1; i < chain.size(); ++i) Ccelle[chain[i]] = chain[i - 1], Cae[chain[i]] = 1;
  SchemeFlag[7] = pc.second ? 1 : 0;
  // The bed-cell solver reads the size rows with any stencil.
  if (!pc.second || pc.bedCells) moveToSize(cells);
  if (pc.exchange) {
    allocateBed({cells, 1, 1});  // no sediment in the active layer: no pick-up
    FSets.BedCellExchangeFlag = 1;
  }
  ThreadCountGuard guard;
  useMethod({"", pc.solverMethod, pc.threads});
  if (pc.bedCells)
    solveBedCellConc(kSize);
  else
    solveSedimentConc(kSize);
  int reached = 0;
  for (int c = 1; c <= cells; ++c) {
    ASSERT_TRUE(Cf[c] == 0 || Cf[c] == 1) << c;
    reached += Cf[c] == 1;
  }
  for (int i = 0; i < pc.reached; ++i) EXPECT_EQ(Cf[chain[i]], 1) << "link " << i;
  EXPECT_EQ(reached, pc.reached);
}

INSTANTIATE_TEST_SUITE_P(
    Methods, PassTest,
    ::testing::Values(PassCase{"Serial", false, 21, 2, false, false, 11},
                      PassCase{"SerialSecondOrder", false, 29, 2, true, false, 11},
                      PassCase{"InPlaceOneThread", false, 0, 1, false, false, 11},
                      PassCase{"InPlaceSecondOrderOneThread", false, 31, 1, true, false, 11},
                      PassCase{"BedExchangeIgnoresTheMethod", false, 31, 2, false, true, 11},
                      PassCase{"Partitions", false, 31, 2, false, false, 10},
                      PassCase{"BedCellsSerial", true, 0, 8, false, false, 11},
                      PassCase{"BedCellsPartitions", true, 33, 2, false, false, 10},
                      PassCase{"BedCellsPartitionsSecondOrder", true, 33, 2, true, false, 10}),
    [](const auto& info) { return info.param.name; });

// ---- Threads ----

// One call of the partition method from the same start, not converged, gives
// the same values with 1, 2 and 4 threads, for both solvers.
TEST_F(SedimentSolverTest, PartitionsGiveTheSameResultForEveryThreadCount) {
  for (bool bedCells : {false, true}) {
    SCOPED_TRACE(bedCells ? "bed cells" : "all cells");
    const Box box{9, 7, 6};
    std::vector<double> one;
    ThreadCountGuard guard;
    for (int threads : {1, 2, 4}) {
      setUpBox(box);
      useMethod({"", 33, threads});
      bedCells ? solveBedCellConc(kSize) : solveSedimentConc(kSize);
      if (threads == 1)
        one = values(box.cells());
      else
        EXPECT_EQ(values(box.cells()), one) << threads << " threads";
    }
    EXPECT_NE(one[1], 0.0);
  }
}

// The in-place sweeps read neighbours that other threads write, so a call's
// result depends on the timing; repeated calls with 4 threads converge to
// the serial solution: they agree with it within 1e-10.
TEST_F(SedimentSolverTest, InPlaceSweepsAgreeWithTheSerialSolution) {
  const Box box{9, 7, 6};
  ThreadCountGuard guard;
  std::vector<double> serial;
  for (int method : {21, 0}) {
    const std::vector<double> exact = setUpBox(box);
    useMethod({"", method, method == 0 ? 4 : 1});
    solveUntil([] { solveSedimentConc(kSize); }, exact, box.cells(), 1e-13, 400);
    if (method == 21) {
      serial = values(box.cells());
      continue;
    }
    for (int c = 1; c <= box.cells(); ++c) EXPECT_NEAR(Cf[c], serial[c], 1e-10) << c;
  }
}

// ---- The bed-cell solver ----

// Only the cells with no cell below change, whatever the method.
TEST_F(SedimentSolverTest, BedCellSolverChangesOnlyBedCells) {
  const Box box{5, 4, 3};
  ThreadCountGuard guard;
  for (const Method& m : {Method{"Serial", 0, 8}, Method{"InPlace", 0, 24}, Method{"Partitions", 31, 2}}) {
    SCOPED_TRACE(m.name);
    setUpBox(box);
    useMethod(m);
    omp_set_num_threads(2);
    for (int c = 1; c <= box.cells(); ++c) Cf[c] = 0.5 + 0.01 * c;
    const std::vector<double> start = values(box.cells());
    solveBedCellConc(kSize);
    for (int c = 1; c <= box.cells(); ++c) {
      if (Ccellb[c] == 0)
        EXPECT_NE(Cf[c], start[c]) << c;
      else
        EXPECT_EQ(Cf[c], start[c]) << c;
    }
  }
}

// ---- Pick-up from the bed ----

struct PickUpCase {
  const char* name;
  double thickness, fraction, bedConc;
  double pickUp;  // expected flux, kg/s
};
void PrintTo(const PickUpCase& c, std::ostream* os) { *os << c.name; }

using PickUpTest = SedimentSolverTestP<PickUpCase>;

// One bed cell of 1 m2 under a column of one cell, starting at the value
// that the solve keeps, with a fall velocity of 0.01 m/s: the cell takes the
// smaller of what the bed can give plus what settles, and the potential
// pick-up, and BErosionFlux holds what was added.
TEST_P(PickUpTest, AddsTheSmallerFlux) {
  const PickUpCase& pc = GetParam();
  const Box box{1, 1, 1};
  allocateSolverArrays(1);
  allocateSizeRows(1);
  allocateBed(box);
  FSets.BedCellExchangeFlag = 1;
  SSets.SedFallVelocity[kSize] = 0.01;
  TimeStep = 100, FSets.SolidFraction = 0.6;
  BSedDistrib[1][0][1] = pc.thickness;
  BSedDistrib[1][kSize][1] = pc.fraction;
  Bconc[kSize][1] = pc.bedConc;
  BErosionFlux[kSize][1] = -99;
  const double x = 0.004;                    // the value kept
  CapSize[kSize][1] = 50;
  CsourceVar[kSize][1] = 50 * x - pc.pickUp;  // so that (source + pick-up) / Cap = x
  Cf[1] = x;
  solveSedimentConc(kSize);
  EXPECT_NEAR(Cf[1], x, 1e-15);
  EXPECT_NEAR(BErosionFlux[kSize][1], pc.pickUp, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PickUpTest,
    ::testing::Values(
        // Ample bed: the potential pick-up 0.002 x 0.5 x 0.01 x 1000.
        PickUpCase{"PotentialPickUp", 0.1, 0.5, 0.002, 0.01},
        // Empty bed: only what settles, 0.004 x 0.01 x 1000.
        PickUpCase{"LimitedToTheSettling", 0.0, 0.5, 0.1, 0.04},
        // A thin layer: 1e-4 m x 0.5 x 1000 x 0.6 / 100 plus the settling.
        PickUpCase{"LimitedByTheLayer", 1e-4, 0.5, 0.1, 3e-4 + 0.04},
        // None of the size in the layer: no pick-up.
        PickUpCase{"SizeAbsentFromTheLayer", 0.1, 0.0, 0.1, 0.0}),
    [](const auto& info) { return info.param.name; });

// On a box of several columns the pick-up enters only the bed cells: with
// an ample bed the converged solution is that of the equation whose bed
// cells take the potential pick-up as a source; the partition method and
// threads asked for make no difference, since the exchange is swept
// serially.
TEST_F(SedimentSolverTest, PickUpEntersOnlyTheBedCells) {
  const Box box{4, 3, 3};
  ThreadCountGuard guard;
  std::vector<double> reference;
  for (bool exchange : {false, true}) {
    setUpBox(box);
    allocateBed(box);
    SSets.SedFallVelocity[kSize] = 0.01, TimeStep = 100;
    for (int b = 1; b <= box.ni * box.nj; ++b) {
      BSedDistrib[1][0][b] = 1.0, BSedDistrib[1][kSize][b] = 0.5;
      Bconc[kSize][b] = 1e-4 * b;
    }
    if (exchange) {
      FSets.BedCellExchangeFlag = 1;
      useMethod({"", 31, 4});
    } else {
      for (int c = 1; c <= box.cells(); ++c)
        if (Ccellb[c] == 0) CsourceVar[kSize][c] += Bconc[kSize][Cbed[c]] * 0.5 * 0.01 * 1000;
      useMethod({"", 21, 1});
    }
    for (int calls = 0; calls < 300; ++calls) solveSedimentConc(kSize);
    if (!exchange) {
      reference = values(box.cells());
      continue;
    }
    for (int c = 1; c <= box.cells(); ++c) EXPECT_NEAR(Cf[c], reference[c], 1e-12) << c;
    for (int b = 1; b <= box.ni * box.nj; ++b) EXPECT_DOUBLE_EQ(BErosionFlux[kSize][b], Bconc[kSize][b] * 5);
  }
}

// ---- Refusals ----

// A size without equation rows, or outside the sizes, ends the process with
// a message instead of reading past the tables.
TEST_F(SedimentSolverTest, SizeWithoutEquationRowsIsRefused) {
  CaseDir dir("sediment-solver-refusal");
  InDir in(dir);
  const Box box{3, 2, 2};
  setUpBox(box);
  EXPECT_EXIT(solveSedimentConc(3), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_NE(dir.read("rezizo.mpi1").find("grain size 3 outside the sizes 1 to 2"), std::string::npos);
  CapSize = Table2<double>();
  EXPECT_EXIT(solveBedCellConc(1), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_NE(dir.read("rezizo.mpi1").find("grain size 1 has no equation arrays"), std::string::npos);
}

}  // namespace
}  // namespace quelm::test
