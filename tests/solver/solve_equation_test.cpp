#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "solver_fixture.h"
#include "support/method_choice.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

// ---- A chain of 20 cells with fixed ends ----

constexpr double kWestValue = 1.0, kEastValue = 3.85;

// 20 cells in a row from west to east, unit conductances, no source; the end
// cells are fixed by adding 1e30 to Cap. The solution is the straight line
// between the two fixed values.
std::vector<double> makeChain() {
  allocateSolverArrays(20);
  const Box b{20, 1, 1};
  setBoxNeighbours(b);
  for (int c = 1; c <= 20; ++c) {
    Cae[c] = Ccelle[c] ? 1 : 0;
    Caw[c] = Ccellw[c] ? 1 : 0;
    Cap[c] = Cae[c] + Caw[c];
  }
  Cap[1] += 1e30, Csource[1] += 1e30 * kWestValue;
  Cap[20] += 1e30, Csource[20] += 1e30 * kEastValue;
  std::vector<double> line(22, 0.0);
  for (int c = 1; c <= 20; ++c) line[c] = kWestValue + (kEastValue - kWestValue) * (c - 1) / 19.0;
  return line;
}

using ChainTest = SolverTestP<Method>;

TEST_P(ChainTest, ReachesTheLinearProfileAndKeepsTheFixedCells) {
  useMethod(GetParam());
  KSets.SolverSweeps[1] = 5;
  const std::vector<double> line = makeChain();
  GetParam().solve();
  // One point update sets a fixed cell to its value, whatever its neighbours hold.
  EXPECT_DOUBLE_EQ(Cf[1], kWestValue);
  EXPECT_DOUBLE_EQ(Cf[20], kEastValue);
  EXPECT_LT(solveUntil(GetParam().solve, line, 20, 1e-12, 5000), 1e-10);
  EXPECT_DOUBLE_EQ(Cf[1], kWestValue);
  EXPECT_DOUBLE_EQ(Cf[20], kEastValue);
}

TEST_P(ChainTest, NoSweepsOrAnEmptyRangeChangeNothing) {
  useMethod(GetParam());
  makeChain();
  for (int c = 1; c <= 20; ++c) Cf[c] = 0.1 * c * c;
  const std::vector<double> before(Cf.data(), Cf.data() + 22);

  KSets.SolverSweeps[1] = 0;  // K 4 = 0
  GetParam().solve();
  EXPECT_EQ(std::vector<double>(Cf.data(), Cf.data() + 22), before);

  KSets.SolverSweeps[1] = 3;
  FirstCell = 11;
  LastCell = 10;
  GetParam().solve();
  EXPECT_EQ(std::vector<double>(Cf.data(), Cf.data() + 22), before);
}

INSTANTIATE_TEST_SUITE_P(Methods, ChainTest, ::testing::ValuesIn(everyPointMethod()),
                         [](const auto& info) { return info.param.name; });

// ---- A Poisson-type problem on a box ----

struct BoxCase {
  Method method;
  bool secondOrder = false;
};
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.method.name << (c.secondOrder ? " 13-point" : ""); }

std::vector<BoxCase> boxCases() {
  std::vector<BoxCase> cases;
  for (const Method& m : everyPointMethod()) {
    cases.push_back({m, false});
    cases.push_back({m, true});
  }
  cases.push_back({{"VerticalTdma", 0, 0, 0, [] { solveVerticalTDMA(); }}, false});
  return cases;
}

using PoissonBoxTest = SolverTestP<BoxCase>;

// 7 x 6 x 5 cells with unequal conductances in the three directions (and the
// second neighbours at a tenth of them in the 13-point form) converge to the
// known discrete solution.
TEST_P(PoissonBoxTest, ConvergesToTheDiscreteSolution) {
  const BoxCase& bc = GetParam();
  useMethod(bc.method);
  const Box box{7, 6, 5};
  allocateSolverArrays(box.cells(), {.secondOrder = bc.secondOrder, .tdma = true});
  setBoxNeighbours(box);
  const std::vector<double> exact = smoothField(box);
  setBoxEquation(box, exact, 1.0, 1.5, 4.0, bc.secondOrder ? 0.1 : 0.0);
  SchemeFlag[1] = bc.secondOrder ? 1 : 0;
  KSets.SolverSweeps[1] = 5;
  EXPECT_LT(solveUntil(bc.method.solve, exact, box.cells(), 1e-12, 3000), 1e-10);
  EXPECT_EQ(Cf[0], 0.0);
}

INSTANTIATE_TEST_SUITE_P(Methods, PoissonBoxTest, ::testing::ValuesIn(boxCases()), [](const auto& info) {
  return info.param.method.name + (info.param.secondOrder ? "13Point" : "");
});

// ---- The coupled sweep of the fast flow solver ----

using CoupledTest = SolverTestP<bool>;

// Five variables share the neighbour coefficients of the box and have their
// own centre coefficients and sources; each converges to its own solution.
// Other equations are solved in Cf meanwhile.
TEST_P(CoupledTest, SolvesTheFiveVariablesOnlyForTheCoupledEquation) {
  const bool second = GetParam();
  const Box box{5, 4, 6};
  const int n = box.cells();
  allocateSolverArrays(n, {.secondOrder = second, .coupled = true});
  setBoxNeighbours(box);
  const std::vector<double> base = smoothField(box);
  setBoxEquation(box, base, 1.0, 2.0, 3.0, second ? 0.1 : 0.0);
  SchemeFlag[1] = second ? 1 : 0;
  KSets.SolverSweeps[1] = 4;
  test::useFastSolverFlag(1);

  // Row k: exact value base (k + 1) + k, centre coefficient Cap + k / 2.
  std::vector<std::vector<double>> exact(5, std::vector<double>(n + 2, 0.0));
  const std::vector<double> cap(Cap.data(), Cap.data() + n + 2), src(Csource.data(), Csource.data() + n + 2);
  for (int k = 0; k < 5; ++k) {
    for (int c = 1; c <= n; ++c) exact[k][c] = base[c] * (k + 1) + k;
    for (int c = 1; c <= n; ++c) {
      // The neighbour sum of u_k is (k + 1) times that of base plus k times
      // the sum of the coefficients; that of base is Cap base - Csource.
      const double neighbourSum = cap[c] * base[c] - src[c];
      double sumA = 0;
      for (const Vec1<double>* a : {&Cae, &Caw, &Can, &Cas, &Cat, &Cab}) sumA += (*a)[c];
      if (second)
        for (const Vec1<double>* a : {&Caee, &Caww, &Cann, &Cass, &Catt, &Cabb}) sumA += (*a)[c];
      const double apk = cap[c] + 0.5 * k;
      CsourceVar[k][c] = apk * exact[k][c] - ((k + 1) * neighbourSum + k * sumA);
      CinvApVar[k][c] = 1.0 / apk;
    }
  }

  Equation = 1;
  for (int call = 0; call < 300; ++call) solveEquation();
  for (int k = 0; k < 5; ++k)
    for (int c = 1; c <= n; ++c) ASSERT_NEAR(CfVar[k][c], exact[k][c], 1e-10) << "row " << k << " cell " << c;
  for (int c = 0; c <= n; ++c) ASSERT_EQ(Cf[c], 0.0);

  // The pressure correction (and every other equation) is solved in Cf.
  Equation = 4;
  SchemeFlag[4] = SchemeFlag[1];
  KSets.SolverSweeps[4] = 5;
  EXPECT_LT(solveUntil(solveEquation, base, n, 1e-12, 500), 1e-10);
}

// F 328 takes precedence over F 170: the modular solver's equation 1 is its
// own U equation, solved in Cf, not the coupled tables it never fills.
TEST_P(CoupledTest, ModularSolverSolvesEquationOneInCf) {
  const bool second = GetParam();
  const Box box{5, 4, 6};
  const int n = box.cells();
  allocateSolverArrays(n, {.secondOrder = second});
  setBoxNeighbours(box);
  const std::vector<double> base = smoothField(box);
  setBoxEquation(box, base, 1.0, 2.0, 3.0, second ? 0.1 : 0.0);
  SchemeFlag[1] = second ? 1 : 0;
  KSets.SolverSweeps[1] = 5;
  FSets.ModularSolverFlag = 1;
  test::useFastSolverFlag(1);
  Equation = 1;
  EXPECT_LT(solveUntil(solveEquation, base, n, 1e-12, 500), 1e-10);
}

INSTANTIATE_TEST_SUITE_P(Forms, CoupledTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "13Point" : "7Point"; });

// ---- Yield blocks ----

struct YieldCase {
  const char* name;
  int option;      // F 236
  int equation;
  int firstCell;   // the solved cells (whole columns of 4 cells)
  int lastCell;
  int rangeFirst = 1;  // the computation range (FirstCell, LastCell)
  int rangeLast = 12;
};
void PrintTo(const YieldCase& c, std::ostream* os) { *os << c.name; }

using YieldBlockTest = SolverTestP<YieldCase>;

// Three columns of 4 cells: block 1 is the first column, block 2 (the lower
// layer) the second. Only the cells that the rule solves change, and no
// cell outside the computation range: letter D computes the lower layer
// alone, and block 1 then has no equation assembled.
TEST_P(YieldBlockTest, SolvesTheBlocksOfItsRule) {
  const YieldCase& yc = GetParam();
  const Box box{3, 1, 4};
  allocateSolverArrays(box.cells());
  Cyieldcount.allocate(box.cells() + 2);
  setBoxNeighbours(box);
  setBoxEquation(box, smoothField(box));
  Blocks[1].firstCell = 1, Blocks[1].lastCell = 4;
  Blocks[2].firstCell = 5, Blocks[2].lastCell = 8, Blocks[2].lowerLayerFlag = 1;
  FSets.YieldBlockOption = yc.option;
  Equation = yc.equation;
  // Solvers that would otherwise take the whole range: F 164 = 27 with threads.
  useMethod({"", 27, 2});
  FirstCell = yc.rangeFirst, LastCell = yc.rangeLast;
  solveEquation();
  for (int c = 1; c <= 12; ++c) {
    const bool solved = c >= yc.firstCell && c <= yc.lastCell;
    EXPECT_EQ(Cf[c] != 0.0, solved) << "cell " << c;
  }
  Blocks[1] = Block{};
  Blocks[2] = Block{};
}

INSTANTIATE_TEST_SUITE_P(Rules, YieldBlockTest,
                         ::testing::Values(YieldCase{"OneBlockEveryEquation", 1, 4, 1, 4},
                                           YieldCase{"TwoBlocksMomentum", 2, 3, 1, 8},
                                           YieldCase{"TwoBlocksPressureTakesTheRange", 2, 4, 1, 12},
                                           YieldCase{"TwoBlocksMomentumLowerLayerAlone", 2, 1, 5, 8, 5, 8},
                                           YieldCase{"OneBlockOutsideTheRange", 1, 1, 0, -1, 5, 12}),
                         [](const auto& info) { return info.param.name; });

// ---- Grids with several neighbours on a side ----

// Three columns: A (cells 1, 2), B (3..6) and C (7, 8). Each A and C cell
// touches two B cells; each B cell one A and one C cell. The A and C cells
// keep their B neighbours in lists, the B cells have single neighbours. In
// the 13-point form the cells of A and C see each other as second neighbours
// through B. The equation is Cap u = sum + Csource with Cap the sum of the
// coefficients plus 1, and u a known field.
class MultiGrid {
 public:
  MultiGrid(bool second, double gk) : second_(second) {
    allocateSolverArrays(8, {.secondOrder = second, .multiNeighbour = true, .listSlots = 4});
    // Single neighbours (the geometry), bottom to top in each column.
    const int e[9] = {0, 3, 5, 7, 7, 8, 8, 0, 0}, w[9] = {0, 0, 0, 1, 1, 2, 2, 3, 5};
    for (int c = 1; c <= 8; ++c) Ccelle[c] = e[c], Ccellw[c] = w[c];
    for (int c : {1, 3, 4, 5, 7}) Ccellt[c] = c + 1, Ccellb[c + 1] = c;
    const double a2 = second ? 0.2 : 0.0;
    list(CcelleNo, CcelleList, CaeList, CaeeList, 1, 3, {1.0, 1.5}, a2, Ccelle);
    list(CcelleNo, CcelleList, CaeList, CaeeList, 2, 5, {0.5, 1.0}, a2, Ccelle);
    list(CcellwNo, CcellwList, CawList, CawwList, 7, 3, {1.0, 1.5}, a2, Ccellw);
    list(CcellwNo, CcellwList, CawList, CawwList, 8, 5, {0.5, 1.0}, a2, Ccellw);
    const double we[7] = {0, 0, 0, 1.0, 1.5, 0.5, 1.0};
    for (int c = 3; c <= 6; ++c) {
      single(Cae, c, Ccelle[c], we[c]);
      single(Caw, c, Ccellw[c], we[c]);
    }
    for (int c = 1; c <= 8; ++c) {
      if (Ccellt[c]) single(Cat, c, Ccellt[c], gk);
      if (Ccellb[c]) single(Cab, c, Ccellb[c], gk);
    }
    for (int c = 1; c <= 8; ++c) exact_[c] = 1.0 + 0.5 * c + 0.1 * c * c;
    for (int c = 1; c <= 8; ++c) {
      double sum = 0, ap = 1.0;
      for (const auto& [nb, a] : matrix_[c]) sum += a * exact_[nb], ap += a;
      Cap[c] = ap;
      Csource[c] = ap * exact_[c] - sum;
    }
    MultiNeighbourFlag = 1;
    SchemeFlag[1] = second ? 1 : 0;
  }
  const std::vector<double>& exact() const { return exact_; }

 private:
  void single(Vec1<double>& a, int c, int nb, double g) {
    a[c] = g;
    matrix_[c][nb] += g;
  }
  void list(Vec1<int>& count, Table2<int>& cells, Table2<double>& coef, Table2<double>& coef2, int c, int firstNb,
            std::vector<double> g, double g2, const Vec1<int>& beyond) {
    count[c] = static_cast<int>(g.size());
    cells[c][0] = firstNb;
    for (int k = 0; k < count[c]; ++k) {
      coef[c][k] = g[k];
      matrix_[c][firstNb + k] += g[k];
      if (second_ && beyond[firstNb + k]) {
        coef2[c][k] = g2;
        matrix_[c][beyond[firstNb + k]] += g2;
      }
    }
  }
  bool second_;
  std::vector<double> exact_ = std::vector<double>(10, 0.0);
  std::map<int, double> matrix_[9];
};

struct MultiCase {
  Method method;
  bool second;
  bool horizontal;  // no vertical coefficients, solved by the horizontal solver too
};
void PrintTo(const MultiCase& c, std::ostream* os) { *os << c.method.name << (c.second ? " 13-point" : ""); }

using MultiNeighbourTest = SolverTestP<MultiCase>;

// With K 4 = 0 every call still makes its one cycle (or two Jacobi steps),
// so repeated calls converge.
TEST_P(MultiNeighbourTest, ConvergesWithTheListedNeighbours) {
  const MultiCase& mc = GetParam();
  useMethod(mc.method);
  MultiGrid grid(mc.second, mc.horizontal ? 0.0 : 2.0);
  KSets.SolverSweeps[1] = 0;
  EXPECT_LT(solveUntil(mc.method.solve, grid.exact(), 8, 1e-13, 2000), 1e-11);
}

// A call makes the cycles of its K 4 count (three per unit), in place: one
// call with K 4 = 1 leaves what three calls with K 4 = 0 leave.
TEST_F(SolverTest, MultiNeighbourSweepMakesTheCyclesOfItsCount) {
  useMethod({"SerialGaussSeidel", 0, 0});
  std::vector<double> fields[2];
  for (int run = 0; run < 2; ++run) {
    MultiGrid grid(false, 2.0);
    KSets.SolverSweeps[1] = run;
    for (int call = 0; call < (run == 0 ? 3 : 1); ++call) solveEquation();
    fields[run].assign(Cf.data() + 1, Cf.data() + 9);
  }
  EXPECT_EQ(fields[0], fields[1]);
}

std::vector<MultiCase> multiCases() {
  std::vector<MultiCase> cases;
  const Method horizontal{"Horizontal", 0, 0, 0, [] { solveLinearSystem2D(1, 8, 0); }};
  for (bool second : {false, true}) {
    cases.push_back({{"SerialGaussSeidel", 0, 0}, second, false});
    cases.push_back({{"ParallelParts", 0, 2}, second, false});
    cases.push_back({{"SerialFallback21", 21, 2}, second, false});
    cases.push_back({horizontal, second, true});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Methods, MultiNeighbourTest, ::testing::ValuesIn(multiCases()), [](const auto& info) {
  return info.param.method.name + (info.param.second ? "13Point" : "");
});

// ---- Refusals ----

struct SolveRefusalCase {
  const char* name;
  std::function<void()> setUp;
  std::function<void()> solve;
  const char* logText;
};
void PrintTo(const SolveRefusalCase& c, std::ostream* os) { *os << c.name; }

using RefusalTest = SolverTestP<SolveRefusalCase>;

// A solve that would read a missing array or write outside the cell arrays
// ends the process with a message instead.
TEST_P(RefusalTest, EndsWithAMessage) {
  const SolveRefusalCase& rc = GetParam();
  CaseDir dir(std::string("solver-refusal-") + rc.name);
  InDir in(dir);
  const Box box{3, 2, 2};
  allocateSolverArrays(box.cells());
  setBoxNeighbours(box);
  setBoxEquation(box, smoothField(box));
  rc.setUp();
  EXPECT_EXIT(rc.solve(), ::testing::ExitedWithCode(-1 & 0xff), "");
  EXPECT_NE(dir.read("rezizo.mpi1").find(rc.logText), std::string::npos) << dir.read("rezizo.mpi1");
}

const auto kSolve = [] { solveEquation(); };

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTest,
    ::testing::Values(
        SolveRefusalCase{"SecondOrderWithoutArrays", [] { SchemeFlag[1] = 1; }, kSolve,
                         "second-neighbour coefficients"},
        SolveRefusalCase{"ParallelSecondOrderWithoutArrays",
                         [] {
                           SchemeFlag[1] = 1;
                           FSets.SolverMethod = 31;
                         },
                         kSolve, "second-neighbour coefficients"},
        SolveRefusalCase{"MultiNeighbourWithoutLists", [] { MultiNeighbourFlag = 1; }, kSolve, "neighbour lists"},
        SolveRefusalCase{"RangeBeyondTheArrays", [] { LastCell = FSets.MaxCeller + 1; }, kSolve, "outside the cell arrays"},
        SolveRefusalCase{"RangeFromCellZero", [] { FirstCell = 0; }, kSolve, "outside the cell arrays"},
        SolveRefusalCase{"EquationBeyondTheTables", [] { Equation = EquationTableSize; }, kSolve, "no solver settings"},
        SolveRefusalCase{"NoVariable", [] { Cf = Row<double>(nullptr, 0); }, kSolve, "does not cover"},
        SolveRefusalCase{"CoupledWithoutTables", [] { test::useFastSolverFlag(1); }, kSolve, "coupled variables"},
        SolveRefusalCase{"CoupledMultiNeighbourWithoutSecondNeighbours",
                         [] {
                           allocateSolverArrays(12, {.coupled = true});
                           test::useFastSolverFlag(1);
                           MultiNeighbourFlag = 1;
                         },
                         kSolve, "second-neighbour coefficients"},
        SolveRefusalCase{"TdmaWithoutRecursionArrays", [] {}, [] { solveVerticalTDMA(); }, "F 186"},
        SolveRefusalCase{"HorizontalBeyondTheArrays", [] {}, [] { solveLinearSystem2D(5, FSets.MaxCeller + 1, 1); },
                         "outside the cell arrays"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quelm::test
