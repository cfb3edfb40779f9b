// The coarse cell levels of the multigrid solver and its steps on blocks of
// box columns: the level structure and its links, the limits of the tables,
// the column-wise values of the pressure correction, the corrections of the
// transported equations (which reach the direct solution when repeated), and
// the water-level form.
#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "control/control.h"
#include "grid/column_walk.h"
#include "model/arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "model/structured_arrays.h"
#include "solver/solver.h"
#include "support/box_grid.h"
#include "support/diffusion_equation.h"
#include "support/run_case.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

constexpr double kHeldCap = 1e30;

class MultigridTest : public ::testing::Test {
 protected:
  void SetUp() override { threads_ = omp_get_max_threads(); }
  void TearDown() override {
    setControlDefaults();
    omp_set_num_threads(threads_);
  }

  // A model with F 168 = levels and room for the given grid.
  static void model(int levels, int gridI = 12, int gridJ = 12, int gridK = 6, int cells = 2000) {
    SmallModel m;
    m.gridI = gridI, m.gridJ = gridJ, m.gridK = gridK;
    m.maxCells = cells, m.maxSurfaces = 4 * cells, m.maxPoints = 3 * cells;
    m.multigridLevels = levels;
    allocateSmallModel(m);
  }

  // A computed 3D block of box columns.
  static void block(int n, int iFirst, int jFirst, int nI, int nJ, int nK) {
    ASSERT_TRUE(buildBox({.block = n, .iFirst = iFirst, .jFirst = jFirst, .nI = nI, .nJ = nJ, .nK = nK,
                          .x0 = 10.0 * n, .y0 = 10.0 * n}));
    Blocks[n].activeFlag = 1;
  }

  CaseDir dir_{"multigrid-test"};
  InDir in_{dir_};

 private:
  int threads_ = 1;
};

const Block& level(int L) { return Blocks[MultigridColumnBlock + L - 2]; }
int columnCell(int i, int j) { return GridCell[i][j][1]; }

// Every link of the levels agrees with its counterpart: a parent lists its
// children, a column cell covers its column from the bottom, neighbours on
// one level point back at each other.
void expectConsistentLinks() {
  for (int L = 2; L <= NoGridLevels; ++L) {
    const Block& b = level(L);
    for (int e = b.firstCell; e <= b.lastCell; ++e) {
      ASSERT_EQ(Ckind[e], 1);
      if (L == 2) {
        for (int f = CmgLinks[e][1]; f > 0; f = Ccellt[f]) {
          ASSERT_EQ(CmgLinks[f][0], e);
          if (Ccellt[f] == 0) {
            EXPECT_EQ(CmgLinks[e][2], f);
          }
        }
      } else {
        for (int k = 1; k <= 4; ++k) {
          if (CmgLinks[e][k] > 0) {
            ASSERT_EQ(CmgLinks[CmgLinks[e][k]][0], e) << "level " << L << " cell " << e;
          }
        }
      }
      EXPECT_EQ(Ccellt[e], 0);
      EXPECT_EQ(Ccellb[e], 0);
      if (Ccelle[e]) {
        EXPECT_EQ(Ccellw[Ccelle[e]], e);
      }
      if (Ccelln[e]) {
        EXPECT_EQ(Ccells[Ccelln[e]], e);
      }
      for (int nb : {Ccelle[e], Ccellw[e], Ccelln[e], Ccells[e]}) {
        if (nb) {
          EXPECT_TRUE(nb >= b.firstCell && nb <= b.lastCell) << "neighbour on another level";
        }
      }
    }
  }
}

// One block of 100 x 20 columns on a grid only 3 levels deep: x = 101 gives
// 7 levels in blocks 2..7, which the level table must hold, and the counts
// of the fine grid stay as they were.
TEST_F(MultigridTest, AWideShallowBlockGetsSevenLevels) {
  model(1, 102, 22, 3, 7000);
  block(1, 2, 2, 100, 20, 2);
  ASSERT_EQ(NoCells, 4000);
  makeMultigridCells();
  EXPECT_EQ(NoGridLevels, 7);
  EXPECT_EQ(NoCells, 4000);
  EXPECT_EQ(NoBlocks, 1);
  ASSERT_EQ(MultigridColumnBlock, 2);
  const int cells[] = {0, 0, 2000, 500, 125, 39, 14, 4};
  for (int L = 2; L <= 7; ++L) {
    EXPECT_EQ(Blocks[L].skipFlag, L);
    EXPECT_EQ(Blocks[L].blockType, 2);
    EXPECT_EQ(Blocks[L].lastCell - Blocks[L].firstCell + 1, cells[L]) << "level " << L;
  }
  EXPECT_EQ(Blocks[2].firstCell, 4001);
  const int c = columnCell(5, 7);
  EXPECT_EQ(CmgLinks[c][1], static_cast<int>(GridZ[5][7][0]));
  EXPECT_EQ(CmgLinks[c][2], CmgLinks[c][1] + 1);
  EXPECT_EQ(Ccelle[c], columnCell(6, 7));
  EXPECT_EQ(Ccells[c], columnCell(5, 6));
  expectConsistentLinks();
}

// A block of 3 x 3 columns: the group at its north-east corner has only its
// south-west child and is linked west to the group that has a facing
// south-east child; the last level of one cell is dropped.
TEST_F(MultigridTest, CornerGroupsAndASingleCellLastLevel) {
  model(2);
  block(1, 2, 2, 3, 3, 1);
  makeMultigridCells();
  ASSERT_EQ(NoGridLevels, 3);  // ln 4 gives 4 levels; the fourth has one cell
  const Block& groups = level(3);
  ASSERT_EQ(groups.lastCell - groups.firstCell + 1, 4);
  EXPECT_EQ(Blocks[4].blockType, 0);
  const int corner = GridCell[4][4][2], west = GridCell[2][4][2], south = GridCell[4][2][2];
  EXPECT_EQ(CmgLinks[corner][1], columnCell(4, 4));
  for (int k = 2; k <= 4; ++k) EXPECT_EQ(CmgLinks[corner][k], 0);
  EXPECT_EQ(CmgLinks[west][4], columnCell(3, 4));
  EXPECT_EQ(Ccellw[corner], west);
  EXPECT_EQ(Ccells[corner], south);
  EXPECT_EQ(CmgLinks[GridCell[2][2][2]][0], 0) << "the dropped level is no parent";
  expectConsistentLinks();
}

// Two blocks apart in the index space, joined along a grid line: their
// columns are neighbours at the column level through the bed cells, and at
// every level through the joined surface pair.
TEST_F(MultigridTest, JoinedBlocksAreNeighboursOnEveryLevel) {
  model(2);
  block(1, 2, 2, 2, 2, 2);  // i 2..3
  block(2, 7, 2, 2, 2, 2);  // i 7..8
  NoBedCells = 0;
  for (int i : {2, 3, 7, 8})
    for (int j : {2, 3}) {
      ++NoBedCells;
      Bkooi[NoBedCells] = i, Bkooj[NoBedCells] = j;
      for (int c = static_cast<int>(GridZ[i][j][0]); c > 0; c = Ccellt[c]) Cbed[c] = NoBedCells;
    }
  for (int j : {2, 3})
    for (int a = static_cast<int>(GridZ[3][j][0]), b = static_cast<int>(GridZ[7][j][0]); a > 0; a = Ccellt[a], b = Ccellt[b])
      Ccelle[a] = b, Ccellw[b] = a;
  // The surface pair of the bottom cells of row j = 2.
  const int a = static_cast<int>(GridZ[3][2][0]), s = Csurfe[a];
  Fcell1[s] = a, Fcell2[s] = static_cast<int>(GridZ[7][2][0]);
  Ftype1[s] = 2, Ftype2[s] = 4;
  NoConnSurfaces = 1;
  ConnSurfPair[1][0] = s;

  makeMultigridCells();
  ASSERT_EQ(NoGridLevels, 4);
  EXPECT_EQ(Ccelle[columnCell(3, 3)], columnCell(7, 3));
  EXPECT_EQ(Ccellw[columnCell(7, 3)], columnCell(3, 3));
  EXPECT_EQ(Ccelle[GridCell[2][2][2]], GridCell[7][2][2]);
  EXPECT_EQ(Ccellw[GridCell[7][2][2]], GridCell[2][2][2]);
  EXPECT_EQ(Ccelle[GridCell[2][2][3]], GridCell[7][2][3]);
}

// With the yield block option the column starts at its lowest counted cell;
// a column without one gets no coarse cell.
TEST_F(MultigridTest, YieldCountersChooseTheCoveredCells) {
  model(1);
  block(1, 2, 2, 2, 1, 3);
  FSets.YieldBlockOption = 6;
  Cyieldcount.allocate(FSets.MaxCeller + 2);
  const int counted = static_cast<int>(GridZ[3][2][0]) + 1;
  Cyieldcount[counted] = 2;
  makeMultigridCells();
  EXPECT_EQ(columnCell(2, 2), 0);
  const int c = columnCell(3, 2);
  ASSERT_GT(c, 0);
  EXPECT_EQ(CmgLinks[c][1], counted);
  EXPECT_EQ(CmgLinks[counted - 1][0], 0);
  EXPECT_EQ(CmgLinks[static_cast<int>(GridZ[2][2][0])][0], 0);
}

// Without a computed 3D block there is nothing to build on (ln 0): no levels,
// a log line, and the multigrid step leaves the values alone.
TEST_F(MultigridTest, NoComputedBlockBuildsNoLevels) {
  model(1);
  block(1, 2, 2, 2, 2, 2);
  Blocks[1].activeFlag = 0;
  makeMultigridCells();
  EXPECT_EQ(NoGridLevels, 0);
  EXPECT_NE(dir_.read("rezizo.mpi1").find("no coarse level can be built"), std::string::npos);
  Equation = 4;
  for (int c = 1; c <= NoCells; ++c) Cap[c] = 1, Csource[c] = 1, Cf[c] = 3;
  solveMultigrid();
  for (int c = 1; c <= NoCells; ++c) ASSERT_EQ(Cf[c], 3.0);
}

// Coarse cells that reach the capacity of the cell arrays end the run with
// the four lines in the shared log and the capacity that holds them, which
// builds every level.
TEST_F(MultigridTest, CoarseCellsBeyondTheCapacityEndTheRun) {
  model(1, 12, 12, 6, 40);
  block(1, 2, 2, 4, 4, 2);  // 32 fine cells; 16, 4, 1 and 1 coarse cells
  EXPECT_EXIT(makeMultigridCells(), ::testing::ExitedWithCode(255), "");
  EXPECT_EQ(dir_.read("rezizo"),
            "Error: Number of cells in the unstructured arrays are too small\n"
            "when using the multi-grid solver, as it needs extra arrays. \n"
            "Increase the array sizes on the F 65 data set.\n"
            "Current value that needs increase: 40\n"
            "The grid and its multigrid levels fit a first value of 54 on F 65.\n");
  // The single cell of a fourth level (53) is built before it is dropped.
  model(1, 12, 12, 6, 53);
  block(1, 2, 2, 4, 4, 2);
  EXPECT_EXIT(makeMultigridCells(), ::testing::ExitedWithCode(255), "");
  model(1, 12, 12, 6, 54);
  block(1, 2, 2, 4, 4, 2);
  makeMultigridCells();
  EXPECT_EQ(NoGridLevels, 3);
  EXPECT_EQ(level(NoGridLevels).lastCell, 52);
}

std::vector<double> fieldByPosition(const std::function<double(double x, double y, int c)>& f) {
  std::vector<double> u(NoCells + 2, 0.0);
  for (int i = 0; i < static_cast<int>(GridZ.size0()); ++i)
    for (int j = 0; j < static_cast<int>(GridZ.size1()); ++j)
      for (int c = static_cast<int>(GridZ[i][j][0]); c > 0; c = Ccellt[c]) u[c] = f(i, j, c);
  return u;
}

// The residual field of U as the flow solver keeps it: the cell residual of
// the present values divided by Cap.
void setResidualField() {
  for (int c = 1; c <= NoCells; ++c) {
    auto v = [](int n) { return n > 0 ? Cf[n] : 0.0; };
    const double r = Csource[c] + Cae[c] * v(Ccelle[c]) + Caw[c] * v(Ccellw[c]) + Can[c] * v(Ccelln[c]) +
                     Cas[c] * v(Ccells[c]) + Cat[c] * v(Ccellt[c]) + Cab[c] * v(Ccellb[c]) - Cap[c] * Cf[c];
    Cu_res[c] = r / Cap[c];
  }
}

// The solution of the fine system by Gaussian elimination.
std::vector<double> directSolution() {
  const int n = NoCells;
  std::vector<std::vector<double>> a(n, std::vector<double>(n + 1, 0.0));
  for (int c = 1; c <= n; ++c) {
    auto& row = a[c - 1];
    row[c - 1] = Cap[c];
    const std::pair<int, double> nbs[6] = {{Ccelle[c], Cae[c]}, {Ccellw[c], Caw[c]}, {Ccelln[c], Can[c]},
                                           {Ccells[c], Cas[c]}, {Ccellt[c], Cat[c]}, {Ccellb[c], Cab[c]}};
    for (const auto& [nb, g] : nbs)
      if (nb > 0) row[nb - 1] -= g;
    row[n] = Csource[c];
  }
  for (int k = 0; k < n; ++k) {
    int p = k;
    for (int r = k + 1; r < n; ++r)
      if (std::fabs(a[r][k]) > std::fabs(a[p][k])) p = r;
    std::swap(a[k], a[p]);
    for (int r = k + 1; r < n; ++r) {
      const double m = a[r][k] / a[k][k];
      for (int col = k; col <= n; ++col) a[r][col] -= m * a[k][col];
    }
  }
  std::vector<double> x(n + 2, 0.0);
  for (int k = n - 1; k >= 0; --k) {
    double s = a[k][n];
    for (int col = k + 1; col < n; ++col) s -= a[k][col] * x[col + 1];
    x[k + 1] = s / a[k][k];
  }
  return x;
}

double maxDifference(const std::vector<double>& x) {
  double e = 0;
  for (int c = 1; c <= NoCells; ++c) e = std::fmax(e, std::fabs(Cf[c] - x[c]));
  return e;
}

// A Poisson problem whose columns are uniform (no vertical walls, the same
// source on every level), so that it lives on the column level: repeated
// corrections of the U form, each from the residual field of the values
// before it, reach the direct solution of the fine system.
TEST_F(MultigridTest, RepeatedCorrectionsReachTheDirectSolution) {
  for (int levels : {1, 3}) {
    model(levels);
    block(1, 2, 2, 8, 6, 2);
    makeMultigridCells();
    ASSERT_EQ(NoGridLevels, 4);
    Equation = 1;
    const std::vector<double> source =
        fieldByPosition([](double x, double y, int) { return std::sin(0.7 * x) + 0.3 * y; });
    setDiffusionEquation(std::vector<double>(NoCells + 2, 0.0), 1.0, 1.5, 4.0, false);
    for (int c = 1; c <= NoCells; ++c) Csource[c] = source[c], Cf[c] = 0;
    const std::vector<double> exact = directSolution();
    int calls = 0;
    for (; calls < 3000 && maxDifference(exact) > 1e-10; ++calls) {
      setResidualField();
      solveMultigrid();
    }
    EXPECT_LE(maxDifference(exact), 1e-10) << "F 168 = " << levels << " after " << calls << " calls";
    std::printf("     F 168 = %d: %d calls\n", levels, calls);
  }
}

// An exact solution has no residual: the correction of every column is 0.
TEST_F(MultigridTest, AnExactSolutionGetsNoCorrection) {
  model(3);
  block(1, 2, 2, 5, 4, 3);
  makeMultigridCells();
  Equation = 1;
  const std::vector<double> exact =
      fieldByPosition([](double x, double y, int c) { return 1.0 + 0.3 * x + std::sin(0.7 * y) + 0.01 * c; });
  setDiffusionEquation(exact, 1.0, 1.5, 4.0);
  for (int c = 1; c <= NoCells; ++c) Cf[c] = exact[c];
  setResidualField();
  solveMultigrid();
  EXPECT_LT(maxDifference(exact), 1e-13);
}

// The pressure correction takes the coarse solution as its values: after the
// call every cell of a column holds its column cell's value, with or without
// thread parts. With F 168 = 1 the group levels are neither formed nor
// solved.
TEST_F(MultigridTest, PressureCorrectionColumnsTakeTheirColumnValue) {
  struct Case {
    const char* name;
    int levels, threads;
  };
  for (const Case& k : {Case{"serial", 3, 0}, Case{"parts", 3, 2}, Case{"column level only", 1, 0}}) {
    model(k.levels);
    block(1, 2, 2, 6, 5, 3);
    makeMultigridCells();
    FSets.NoThreads = k.threads;
    omp_set_num_threads(std::max(1, k.threads));
    Equation = 4;
    setDiffusionEquation(std::vector<double>(NoCells + 2, 0.0), 1.0, 2.0, 3.0);
    for (int c = 1; c <= NoCells; ++c) Csource[c] = std::sin(0.37 * c), Cf[c] = 0;
    for (int c = level(3).firstCell; c <= level(NoGridLevels).lastCell; ++c) Cf[c] = 7, Cap[c] = 7;
    solveMultigrid();
    double largest = 0;
    for (int e = level(2).firstCell; e <= level(2).lastCell; ++e) {
      for (int f = CmgLinks[e][1]; f > 0; f = Ccellt[f]) ASSERT_EQ(Cf[f], Cf[e]) << k.name;
      largest = std::fmax(largest, std::fabs(Cf[e]));
    }
    EXPECT_GT(largest, 0.01) << k.name;
    if (k.levels == 1) {
      for (int c = level(3).firstCell; c <= level(NoGridLevels).lastCell; ++c) ASSERT_EQ(Cap[c], 7.0);
    }
  }
}

// Thread parts give the step of one part: the pressure correction's values
// and the U equation's correction agree to round-off (the parts' sums of the
// start scale are added in another grouping). Here the j couplings are 25
// times the i ones, as on cells five times as long as wide; a column level
// swept in parts (strips of whole i lines) took its j neighbours across each
// strip's edge at their old values, and the pressure correction's values
// came out 0.7 % of the largest apart.
TEST_F(MultigridTest, ThreadPartsGiveTheStepOfOnePart) {
  for (int equation : {4, 1}) {
    std::vector<double> results[2];
    for (int run = 0; run < 2; ++run) {
      model(3);
      block(1, 2, 2, 8, 6, 3);
      makeMultigridCells();
      FSets.NoThreads = run == 0 ? 0 : 3;
      omp_set_num_threads(run == 0 ? 1 : 3);
      Equation = equation;
      const std::vector<double> exact =
          fieldByPosition([](double x, double y, int c) { return std::sin(0.3 * x) + 0.2 * y + 0.01 * (c % 3); });
      setDiffusionEquation(exact, 0.2, 5.0, 40.0);
      for (int c = 1; c <= NoCells; ++c) Cf[c] = 0;
      if (equation != 4) setResidualField();
      solveMultigrid();
      results[run].assign(Cf.data() + 1, Cf.data() + NoCells + 1);
    }
    double largest = 0, difference = 0;
    for (std::size_t c = 0; c < results[0].size(); ++c) {
      largest = std::max(largest, std::fabs(results[0][c]));
      difference = std::max(difference, std::fabs(results[1][c] - results[0][c]));
    }
    EXPECT_GT(largest, 0.01) << "equation " << equation;
    EXPECT_LE(difference, 1e-12 * largest) << "equation " << equation;
  }
}

// A smooth pressure correction along a long row of columns is carried by the
// group levels at its full size: one call gives the columns nearly the
// direct solution of the lowest mode, however many levels there are. (With
// group coefficients as the plain sums of their children's, each level was
// twice as stiff as the one below and the correction came out a small
// fraction of its size.)
TEST_F(MultigridTest, GroupLevelsCarryASmoothPressureCorrectionAtItsSize) {
  for (int columns : {16, 64}) {
    model(3, columns + 4, 4, 3, 2000);
    block(1, 2, 2, columns, 1, 2);
    makeMultigridCells();
    ASSERT_GE(NoGridLevels, 5);
    Equation = 4;
    // Conductance 1 between the columns along i, no walls: a Neumann problem
    // whose source cos(pi (i - 1/2) / n) is its lowest mode, with the
    // solution source / lambda, lambda = 2 - 2 cos(pi / n), up to a constant.
    const double pi = std::acos(-1.0), lambda = 2 - 2 * std::cos(pi / columns);
    setDiffusionEquation(std::vector<double>(NoCells + 2, 0.0), 0.5, 1.0, 1.0, false);
    for (int i = 0; i < columns; ++i) {
      const double s = std::cos(pi * (i + 0.5) / columns);
      for (int c = columnFirstCell(2 + i, 2); c > 0; c = Ccellt[c]) {
        Cap[c] = Cae[c] + Caw[c] + Cat[c] + Cab[c];
        Csource[c] = 0.5 * s;
        Cf[c] = 0;
      }
    }
    solveMultigrid();
    const double exact = 2 * std::cos(pi / (2 * columns)) / lambda;
    const double got = Cf[columnFirstCell(2, 2)] - Cf[columnFirstCell(1 + columns, 2)];
    EXPECT_GT(got / exact, 0.7) << columns << " columns: " << got << " against " << exact;
    EXPECT_LT(got / exact, 1.3) << columns << " columns: " << got << " against " << exact;
  }
}

// On cells five times longer than wide (conductance along the channel 1/25
// of that across) the coarse solution of the pressure correction came out
// several times too large, a start far worse than zero from which the flow
// diverged. Whatever the cells' shape, the start must never be worse than
// zero in the energy of the fine equations, 1/2 x.Ax - b.x.
TEST_F(MultigridTest, PressureCorrectionStartIsNeverWorseThanZero) {
  struct Case {
    const char* name;
    double gi, gj;
  };
  for (const Case& k : {Case{"elongated", 0.04, 1.0}, Case{"long across", 1.0, 0.04}, Case{"square", 1.0, 1.0}}) {
    model(3, 44, 10, 6, 3000);
    block(1, 2, 2, 40, 6, 4);
    makeMultigridCells();
    ASSERT_GE(NoGridLevels, 5);
    Equation = 4;
    setDiffusionEquation(std::vector<double>(NoCells + 2, 0.0), k.gi, k.gj, 25.0, false);
    // Walls all round but at the outlet (i = 41), where the correction is
    // held at 0; a source of mixed sign like a continuity defect.
    for (int c = 1; c <= NoCells; ++c) {
      Cap[c] = Cae[c] + Caw[c] + Can[c] + Cas[c] + Cat[c] + Cab[c];
      Csource[c] = std::sin(0.37 * c) + 0.5 * std::cos(1.3 * c);
      Cf[c] = 0;
    }
    for (int j = 2; j <= 7; ++j)
      for (int c = static_cast<int>(GridZ[41][j][0]); c > 0; c = Ccellt[c]) Cap[c] += 2 * k.gi;
    solveMultigrid();
    double energy = 0;
    for (int c = 1; c <= NoCells; ++c) {
      auto v = [](int n) { return n > 0 ? Cf[n] : 0.0; };
      const double ax = Cap[c] * Cf[c] - Cae[c] * v(Ccelle[c]) - Caw[c] * v(Ccellw[c]) - Can[c] * v(Ccelln[c]) -
                        Cas[c] * v(Ccells[c]) - Cat[c] * v(Ccellt[c]) - Cab[c] * v(Ccellb[c]);
      energy += 0.5 * Cf[c] * ax - Csource[c] * Cf[c];
    }
    EXPECT_LT(energy, 0) << k.name;
  }
}

// A closed basin whose pressure correction is held at 0 in one cell alone
// (the reference cell, at the top of its column): the column level keeps
// only the couplings between columns, and without that hold its solution
// was fixed only up to a constant. Its column takes the held value, and the
// start is never worse than zero. Before, the held cell's column took the
// constant the sweeps left, and in columns of many thin layers the jump to
// the held cell made the flow diverge.
TEST_F(MultigridTest, AHeldCellHoldsItsColumn) {
  model(3, 14, 10, 6, 2000);
  block(1, 2, 2, 10, 6, 4);
  makeMultigridCells();
  Equation = 4;
  setDiffusionEquation(std::vector<double>(NoCells + 2, 0.0), 1.0, 1.0, 400.0, false);
  double mean = 0;
  for (int c = 1; c <= NoCells; ++c) {
    Cap[c] = Cae[c] + Caw[c] + Can[c] + Cas[c] + Cat[c] + Cab[c];
    Csource[c] = std::sin(0.37 * c) + 0.5 * std::cos(1.3 * c) + 0.3;
    mean += Csource[c] / NoCells;
    Cf[c] = 0;
  }
  for (int c = 1; c <= NoCells; ++c) Csource[c] -= mean;
  const int first = static_cast<int>(GridZ[6][4][0]);
  int held = first;
  while (Ccellt[held] > 0) held = Ccellt[held];
  Cap[held] = kHeldCap, Csource[held] = 0;
  solveMultigrid();
  for (int c = first; c > 0; c = Ccellt[c]) EXPECT_NEAR(Cf[c], 0.0, 1e-12) << "cell " << c << " of the held column";
  double energy = 0;
  for (int c = 1; c <= NoCells; ++c) {
    if (c == held) continue;
    auto v = [](int n) { return n > 0 ? Cf[n] : 0.0; };
    const double ax = Cap[c] * Cf[c] - Cae[c] * v(Ccelle[c]) - Caw[c] * v(Ccellw[c]) - Can[c] * v(Ccelln[c]) -
                      Cas[c] * v(Ccells[c]) - Cat[c] * v(Ccellt[c]) - Cab[c] * v(Ccellb[c]);
    energy += 0.5 * Cf[c] * ax - Csource[c] * Cf[c];
  }
  EXPECT_LT(energy, 0);
}

// The water-level form works on the bed cells: the coarse solution replaces
// their values, the cells above keep theirs, and a held bed cell keeps its
// value and holds the group cells above it.
TEST_F(MultigridTest, WaterLevelFormSolvesTheBedCells) {
  model(2);
  block(1, 2, 2, 4, 4, 2);
  makeMultigridCells();
  Equation = 4;
  setDiffusionEquation(std::vector<double>(NoCells + 2, 0.0), 1.0, 1.0, 0.0);
  for (int c = 1; c <= NoCells; ++c) Csource[c] = 0.1 * c, Cf[c] = -5;
  const int held = static_cast<int>(GridZ[2][2][0]);
  Cap[held] += kHeldCap;
  Csource[held] += kHeldCap * 2.5;
  solveMultigrid2D();
  EXPECT_NEAR(Cf[held], 2.5, 1e-12);
  for (int e = level(2).firstCell; e <= level(2).lastCell; ++e) {
    const int bed = CmgLinks[e][1];
    EXPECT_EQ(Cf[bed], Cf[e]);
    EXPECT_EQ(Cf[Ccellt[bed]], -5.0);
  }
  EXPECT_GT(Cap[CmgLinks[columnCell(2, 2)][0]], 1e15);
}

// Without residual fields (F 153 = 0) a multigrid choice for U, V, W, k or
// epsilon is refused at the start of the flow computation; the pressure
// correction needs none.
TEST_F(MultigridTest, MultigridWithoutResidualFieldsIsRefused) {
  setControlDefaults();
  FSets.NoMultigridLevels = 1;
  FSets.ResFieldFlag = 0;
  KSets.SolverChoice[4] = 10;
  checkMultigridChoices();
  KSets.SolverChoice[5] = 11;
  EXPECT_EXIT(checkMultigridChoices(), ::testing::ExitedWithCode(255), "");
  EXPECT_NE(dir_.read("rezizo.mpi1").find("K 5 gives equation 5 the multigrid solution (11)"), std::string::npos);
}

}  // namespace
}  // namespace quelm::test
