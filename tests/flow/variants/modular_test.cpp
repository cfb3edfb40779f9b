// The modular flow solver's outer iteration on a small box: how the
// counters, Time and the old-time arrays move with and without the sediment
// loop, and the time-series file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "flow/flow.h"
#include "flow/flow_grid.h"
#include "flow/hooks.h"
#include "flow/drivers/steady_surface_schedule.h"
#include "flow/variants/variants.h"
#include "flow/drivers/watersolve.h"
#include "model/cell_arrays.h"
#include "model/params.h"
#include "model/state.h"
#include "model/timeo_records.h"
#include "model/watersolve_state.h"
#include "support/method_choice.h"
#include "surface/surface.h"
#include "support/control_values.h"

namespace quelm::test {
namespace {

using test::BoxBlock;

class ModularSolver : public test::FlowGridTest {
 protected:
  void SetUp() override {
    test::FlowGridTest::SetUp();
    // The solver renumbers the columns at every start: the box with its
    // column map.
    test::allocateBedModel(4);
    ASSERT_TRUE(test::buildBedColumns({BoxBlock{.nI = 4, .nJ = 2, .nK = 2}}));
    FirstCell = 1;
    LastCell = NoCells;
    FlowFieldReady = 0;
    FSets.FlagTSC = 0;
    MpiBlock = 0;
    FSets.InnerIterMax = 0;
    for (TimeoRec& r : TimeoRecord) r = TimeoRec{};
    NoTimeoRecords = 0;
    FSets.TimeoInterval = 1;
    Cf = viewOf(CfOwn);
    Cf_old = viewOf(Cf_oldOwn);
  }

  void TearDown() override {
    TimeStep = 1e-20;
    NoTimeoRecords = 0;
    Cf = viewOf(CfOwn);
    Cf_old = viewOf(Cf_oldOwn);
  }

  static void allocateOldTime() {
    for (Vec1<double>* a : {&U_old, &V_old, &W_old, &Ck_old, &Ceps_old})
      if (!a->allocated()) {
        ASSERT_TRUE(a->allocate(U.size()));
      }
  }

  // A monitoring record from time 0 on, so that a run outside the sediment
  // loop writes a line every outer iteration.
  static void monitorFromTheStart() {
    NoTimeoRecords = 1;
    TimeoRecord[0].startTime = 0;
    TimeoRecord[0].itemCount = 1;
    TimeoRecord[0].letter[0] = 'u';
    TimeoRecord[0].cell[0] = 1;
  }

  static int lineCount(const std::string& file) {
    std::ifstream in(file);
    int n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
  }
};

// The outer iterations by where the solver runs: outside the sediment loop
// it counts Iter, restarts Time and writes the time series; inside it (F 37
// set) it does one outer iteration, advances Time by one step from where the
// loop left it, and leaves Iter and the time series to the loop. With no
// inner iterations the largest residual keeps its start value.
TEST_F(ModularSolver, OuterIterationsInAndOutsideTheSedimentLoop) {
  struct Case {
    const char* name;
    int flagTsc;
    double timeStep;
    int outer;           // expected outer iterations (K 1 is 3)
    double time;         // expected Time after the call, from 12.5
    int iter;            // expected Iter, from 7
    int timeoLines;      // -1: no "timeo" file
  } cases[] = {
      {"steady", 0, 1e-20, 3, 12.5, 3, 3},
      {"transient", 0, 0.5, 3, 1.5, 3, 3},
      {"sediment step", 1, 0.5, 1, 13.0, 7, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::filesystem::remove("timeo");
    FlowFieldReady = 0;
    FSets.FlagTSC = k.flagTsc;
    TimeStep = k.timeStep;
    KSets.iterGlobalMax = 3;
    Time = 12.5;
    Iter = 7;
    allocateOldTime();
    for (int c = 1; c <= NoCells; ++c) U[c] = c, U_old[c] = -1;
    monitorFromTheStart();
    watersolveModular();
    EXPECT_EQ(OuterIterCount, k.outer);
    EXPECT_EQ(InnerIterSum, 0);
    EXPECT_EQ(InnerIterUsed, 0);
    EXPECT_DOUBLE_EQ(LargestResidualSum, k.outer * 10000.0);
    EXPECT_DOUBLE_EQ(Time, k.time);
    EXPECT_EQ(Iter, k.iter);
    // The old-time values are those of the last step, or untouched when
    // the run is steady.
    for (int c = 1; c <= NoCells; ++c) ASSERT_DOUBLE_EQ(U_old[c], k.timeStep > 1e-8 ? U[c] : -1.0) << c;
    if (k.timeoLines < 0) EXPECT_FALSE(std::filesystem::exists("timeo"));
    else EXPECT_EQ(lineCount("timeo"), k.timeoLines);
  }
}

// The surface update after the inner iterations by F 36 (every F 105
// iterations) when the residual rule refuses it: counted as a failure, the
// surface left alone. A negative F 224 looks at the continuity residual
// only, however small the largest residual; F 36 = 0 and 6 have no update
// here (and count none).
TEST_F(ModularSolver, SurfaceUpdateRefusedByTheResidualRule) {
  struct Case {
    int method;
    double limit, largest, continuity;
    int failures;
  } cases[] = {
      {2, 100, 150, 0, 1},       // largest residual above F 224
      {2, -1, 1e-9, 0.01, 1},    // negative F 224: the continuity residual decides
      {6, 100, 150, 0, 0},       // F 36 = 6 updates inside the last inner iteration only
      {0, 100, 150, 0, 0},       // F 36 = 0: the reference-cell rule only
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.method * 1000 + k.limit);
    test::useSurfaceMethod(k.method);
    FSets.SurfaceUpdateResidual = k.limit;
    KSets.SurfaceUpdateFlag = 1;
    FSets.SurfaceMethodInterval = 10;
    MaxResidual[4] = k.continuity;
    Iter = 20;
    NoSurfaceUpdateFailures = 0;
    NoSurfaceUpdates = 0;
    afterInnerIterations(1, k.largest);
    EXPECT_EQ(NoSurfaceUpdateFailures, k.failures);
    EXPECT_EQ(NoSurfaceUpdates, 0);
    EXPECT_EQ(InnerIterUsed, 1);
  }
}

// The reference-cell update of F 36 = 0 holds a move until the flow has
// answered the previous one; the fast solver counts such a held move as a
// failure, the default and modular solvers do not. Other methods have no
// reference-cell update.
TEST_F(ModularSolver, HeldReferenceCellMoveCountedAsAsked) {
  struct Case {
    int method;
    HeldMove held;
    int failures;
  } cases[] = {
      {0, HeldMove::Counted, 1},
      {0, HeldMove::Uncounted, 0},
      {2, HeldMove::Counted, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.method * 10 + (k.held == HeldMove::Counted));
    test::useSurfaceMethod(k.method);
    TimeStep = 1e-20;
    MpiBlock = 0;
    KSets.SurfaceUpdateFlag = 1;
    SurfaceRefCell = 1;
    GSets.SurfaceRefResidual = 1;
    KSets.SurfaceRefInterval = 10;
    Iter = 20;
    ResidualAtSurfaceUpdate = 0.01;  // the flow has not come back below the last move's residual
    ResidualPeakSinceSurfaceUpdate = 0.1;  // nor fallen from what the move raised
    LastSurfaceChange = 0.01;
    NoSurfaceUpdateFailures = 0;
    NoSurfaceUpdates = 0;
    updateSurfaceAtReferenceCell(0.1, k.held);
    EXPECT_EQ(NoSurfaceUpdateFailures, k.failures);
    EXPECT_EQ(NoSurfaceUpdates, 0);
    EXPECT_EQ(ResidualAtSurfaceUpdate, 0.01);
  }
}

// "timeo" that cannot be created ends the run with -3 and says why.
TEST_F(ModularSolver, TimeSeriesFileThatCannotBeCreated) {
  monitorFromTheStart();
  std::filesystem::create_directory("timeo");
  EXPECT_EXIT(watersolveModular(), ::testing::ExitedWithCode(-3 & 0xff), "");
  std::ifstream log("rezizo.mpi1");
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_NE(text.str().find("cannot open file 'timeo'"), std::string::npos);
}

}  // namespace
}  // namespace quelm::test
