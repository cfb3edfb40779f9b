// Times the point sweeps of the equation solvers on a box of 100 x 100 x 100
// cells (a Poisson-type equation) and prints the cell updates per second and
// the memory traffic they imply.
//
// Usage: solver_bench [solves per method (3)] [threads (all)]
#include <omp.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "control/control.h"
#include "model/arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "solver/solver.h"
#include "tests/support/solver_box.h"
#include "support/control_values.h"

using namespace quelm;

namespace {

struct Case {
  const char* name;
  int solverMethod;  // F 164
  bool parallel;     // F 206 = the thread count, else 0
  bool secondOrder;  // K 6 = 1
  int passesPerSolve;  // point updates of every cell per solve
  // Bytes per cell update: coefficients, source and neighbour numbers
  // streamed from memory, the value written (and read from a second array).
  double bytesPerUpdate;
  std::function<void()> solve;
};

}  // namespace

int main(int argc, char** argv) {
  const int solves = argc > 1 ? std::atoi(argv[1]) : 3;
  const int threads = argc > 2 ? std::atoi(argv[2]) : omp_get_max_threads();

  setControlDefaults();
  const test::Box box{100, 100, 100};
  const int n = box.cells();
  test::allocateSolverArrays(n, {.secondOrder = true, .tdma = true});
  test::setBoxNeighbours(box);
  const std::vector<double> exact = test::smoothField(box);
  Equation = 1;
  test::KSets.SolverSweeps[1] = 1;  // 3 symmetric cycles per solve: 6 passes

  // 7-point: 8 doubles (Cap, six neighbours, Csource) + 6 ints + value in and
  // out = 104 bytes; 13-point: 6 more doubles = 152 bytes. Jacobi and the
  // column methods read one array and write the other: the same count.
  // Tridiagonal: forward 8 doubles + 6 ints + P, Q written + value read,
  // backward P, Q read + value written = 152 bytes per cell and call.
  const auto solveEq = [] { solveEquation(); };
  const std::vector<Case> cases = {
      {"serial Gauss-Seidel 7-point", 0, false, false, 6, 104, solveEq},
      {"serial Gauss-Seidel 13-point", 0, false, true, 6, 152, solveEq},
      {"parallel parts 7-point", 0, true, false, 6, 104, solveEq},
      {"Jacobi in one region (27)", 27, true, false, 6, 104, solveEq},
      {"Gauss-Seidel on chunks (28)", 28, true, false, 6, 104, solveEq},
      {"two-step Jacobi (29)", 29, true, false, 6, 104, solveEq},
      {"columns, flat range (30)", 30, true, false, 6, 104, solveEq},
      {"column partitions (31)", 31, true, false, 6, 104, solveEq},
      {"column partitions 13-point (31)", 31, true, true, 6, 152, solveEq},
      {"sixteen partitions (32)", 32, true, false, 6, 104, solveEq},
      {"serial fallback (21)", 21, false, false, 6, 104, solveEq},
      {"vertical tridiagonal", 0, false, false, 1, 152, [] { solveVerticalTDMA(); }},
  };

  std::printf("Box of %d cells, %d threads available to the parallel methods, %d solves per method\n", n, threads,
              solves);
  std::printf("%-34s %14s %14s %12s\n", "method", "cells/s", "GB/s implied", "s per solve");
  for (const Case& c : cases) {
    test::setBoxEquation(box, exact, 1.0, 1.5, 4.0, c.secondOrder ? 0.1 : 0.0);
    SchemeFlag[1] = c.secondOrder ? 1 : 0;
    test::FSets.SolverMethod = c.solverMethod;
    test::FSets.NoThreads = c.parallel ? threads : 0;
    omp_set_num_threads(c.parallel ? threads : 1);
    for (int i = 0; i <= n; ++i) Cf[i] = 0;
    c.solve();  // warm-up: pages touched, caches filled
    const auto start = std::chrono::steady_clock::now();
    for (int s = 0; s < solves; ++s) c.solve();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double updates = static_cast<double>(n) * c.passesPerSolve * solves / seconds;
    std::printf("%-34s %14.4g %14.3f %12.4f\n", c.name, updates, updates * c.bytesPerUpdate * 1e-9,
                seconds / solves);
  }
  return 0;
}
