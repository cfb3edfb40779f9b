// Common set-up of the equation-solver tests.
#pragma once

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "control/control.h"
#include "model/arrays.h"
#include "model/model.h"
#include "model/params.h"
#include "model/records.h"
#include "model/state.h"
#include "solver/solver.h"
#include "support/solver_box.h"
#include "support/control_values.h"

namespace quelm::test {

// How an equation is solved: the options that choose the method, and the
// call that solves (solveEquation unless said otherwise).
struct Method {
  std::string name;
  int solverMethod = 0;  // F 164
  int threads = 0;       // F 206
  int serialSwitch = 0;  // G 50, element 8
  std::function<void()> solve = [] { solveEquation(); };
};

inline void PrintTo(const Method& m, std::ostream* os) { *os << m.name; }

// Sets the options of a method; the runtime gets the same number of threads,
// as the F 206 handler gives it.
inline void useMethod(const Method& m) {
  FSets.SolverMethod = m.solverMethod;
  FSets.NoThreads = m.threads;
  GSets.OmpSwitches[8] = m.serialSwitch;
  omp_set_num_threads(std::max(1, m.threads));
}

// The methods of solveEquation on a grid of single neighbours.
inline std::vector<Method> everyPointMethod() {
  std::vector<Method> m = {{"SerialGaussSeidel", 0, 0},    {"ParallelParts", 0, 2},
                           {"SerialByG50", 0, 2, 1},       {"SerialFallback21", 21, 2},
                           {"Jacobi27", 27, 2},            {"ChunkGaussSeidel28", 28, 2},
                           {"TwoStepJacobi29", 29, 2},     {"ColumnsFlat30", 30, 2},
                           {"ColumnPartitions31", 31, 2},  {"SixteenPartitions32", 32, 2},
                           {"ColumnPartitions33", 33, 2}};
  return m;
}

class SolverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    threads_ = omp_get_max_threads();
    setControlDefaults();
    resetArrayPointers();
    Equation = 1;
  }
  void TearDown() override {
    resetArrayPointers();
    setControlDefaults();
    omp_set_num_threads(threads_);
  }

 private:
  int threads_ = 1;
};

template <class P>
class SolverTestP : public SolverTest, public ::testing::WithParamInterface<P> {};

// Solves repeatedly until Cf is within `tolerance` of `exact` or `calls`
// solves were made; returns the remaining error.
inline double solveUntil(const std::function<void()>& solve, const std::vector<double>& exact, int n,
                         double tolerance, int calls) {
  double e = maxError(exact, n);
  for (int i = 0; i < calls && e > tolerance; ++i) {
    solve();
    e = maxError(exact, n);
  }
  return e;
}

}  // namespace quelm::test
