// The flow solver's outer iteration on a small box, and the thread parts.
#include <gtest/gtest.h>
#include <omp.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "common/scoped.h"
#include "flow/flow.h"
#include "flow/flow_parts.h"
#include "flow/flow_grid.h"
#include "flow/variants/variants.h"
#include "model/cell_arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "model/watersolve_state.h"
#include "support/thread_count.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;

// Every element of a range is handed to exactly one part, and the residual
// sums of the parts reach the total whatever the numbers of parts and threads.
TEST(FlowParts, EveryElementOnceAndTheSumWhole) {
  struct Case {
    int first, last, parts, threads;
  } cases[] = {
      {1, 10, 3, 2},   // remainder in the last part
      {1, 5, 8, 2},    // more parts than elements: part size 0, last part holds all
      {4, 20, 1, 3},   // one part, still a region; extra threads idle
      {1, 100, 4, 8},  // more threads than parts
      {7, 7, 2, 1},    // one thread holding every part
  };
  ScopedValue<int> keepParts(FSets.NoThreads, FSets.NoThreads);
  test::ThreadCountGuard keepThreads;
  for (const Case& c : cases) {
    FSets.NoThreads = c.parts;
    omp_set_num_threads(c.threads);
    const int size = (c.last - c.first + 1) / c.parts;
    std::vector<std::atomic<int>> seen(c.last + 1);
    const double total = runParts(c.first, c.last, size, [&](int lo, int hi) {
      double sum = 0;
      for (int e = lo; e <= hi; ++e) seen[e]++, sum += e;
      return sum;
    });
    double expected = 0;
    for (int e = c.first; e <= c.last; ++e) {
      EXPECT_EQ(seen[e].load(), 1) << "element " << e << " of case " << c.first << ".." << c.last;
      expected += e;
    }
    EXPECT_DOUBLE_EQ(total, expected);
  }
}

class Watersolve : public test::FlowGridTest {
 protected:
  void SetUp() override {
    test::FlowGridTest::SetUp();
    BoxBlock b;
    b.nI = 4;
    b.nJ = 2;
    b.nK = 2;
    buildGrid(b);
    FlowFieldReady = 0;
    FSets.FlagTSC = 0;
  }
};

// Without outer iterations only the end steps run: the flow flag is cleared
// and the working relaxation factors and the flux scheme are restored.
TEST_F(Watersolve, NoOuterIterationsRunsOnlyTheEndSteps) {
  KSets.iterGlobalMax = 0;
  WaterFlowFlag = 1;
  MpiBlock = 0;
  KSets.Relax[1] = 0.7;
  KSets.Relax[4] = 0.3;
  RelaxVel = 0.35;
  FSets.FluxSchemeInput = 2;
  FluxScheme = 5;
  watersolve();
  EXPECT_EQ(WaterFlowFlag, 0);
  EXPECT_DOUBLE_EQ(RelaxVel, 0.7);
  EXPECT_DOUBLE_EQ(InvRelaxVel, 1 / 0.7);
  EXPECT_DOUBLE_EQ(RelaxPres, 0.3);
  EXPECT_EQ(FluxScheme, 2);
  EXPECT_EQ(FlowFieldReady, 1);
}

// With no inner iterations every outer iteration counts 0 inner iterations,
// and a steady run leaves Time alone.
TEST_F(Watersolve, NoInnerIterations) {
  KSets.iterGlobalMax = 3;
  FSets.InnerIterMax = 0;
  Time = 12.5;
  watersolve();
  EXPECT_EQ(InnerIterUsed, 0);
  EXPECT_EQ(Iter, 3);
  EXPECT_EQ(OuterIterCount, 3);
  EXPECT_EQ(InnerIterSum, 0);
  EXPECT_DOUBLE_EQ(LargestResidualSum, 3 * 10000.0);
  EXPECT_DOUBLE_EQ(Time, 12.5);
}

// A transient run keeps the previous-time velocities and advances Time by one
// step per outer iteration.
TEST_F(Watersolve, TransientStepsKeepOldValues) {
  KSets.iterGlobalMax = 2;
  FSets.InnerIterMax = 0;
  TimeStep = 0.5;
  for (Vec1<double>* a : {&U_old, &V_old, &W_old, &Ck_old, &Ceps_old})
    if (!a->allocated()) {
      ASSERT_TRUE(a->allocate(U.size()));
    }
  for (int c = 1; c <= NoCells; ++c) U[c] = c;
  watersolve();
  EXPECT_DOUBLE_EQ(Time, 1.0);
  for (int c = 1; c <= NoCells; ++c) EXPECT_DOUBLE_EQ(U_old[c], U[c]);
}

// The three-dimensional solver and the modular one (F 328) refuse the
// generator's debug letter before they touch the grid.
TEST_F(Watersolve, DebugLetterQIsRefused) {
  FSets.DebugLetter = 'Q';
  for (void (*solver)() : {watersolve, watersolveModular}) {
    std::remove("rezizo.mpi1");
    EXPECT_EXIT(solver(), ::testing::ExitedWithCode(-5 & 0xff), "");
    std::ifstream log("rezizo.mpi1");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("Error: The F 1 Q data set in the control file is only used when generating\n"
                              "the grid. It is not used when running the program\n\n"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace quelm::test
