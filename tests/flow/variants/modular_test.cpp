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
#include "flow/outer_iteration.h"
#include "flow/variants/variants.h"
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
    FlagTSC = 0;
    MpiBlock = 0;
    InnerIterMax = 0;
    for (TimeoRec& r : TimeoRecord) r = TimeoRec{};
    NoTimeoRecords = 0;
    TimeoInterval = 1;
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
    FlagTSC = k.flagTsc;
    TimeStep = k.timeStep;
    iterGlobalMax = 3;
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
    SurfaceUpdateResidual = k.limit;
    SurfaceUpdateFlag = 1;
    SurfaceMethodInterval = 10;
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
    SurfaceUpdateFlag = 1;
    SurfaceRefCell = 1;
    SurfaceRefResidual = 1;
    SurfaceRefInterval = 10;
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

// A steady run's surface moves again once the flow has answered the
// previous move (back at or below its residual, or below the convergence
// limit, so residuals at round-off do not decide it; after a move of more
// than 1 mm, down to 0.3 of the peak the move raised), or once the
// residuals have stopped falling for 100 iterations while the move was
// held.
TEST(SurfaceMoveHold, AnsweredOrStalled) {
  EXPECT_TRUE(flowAnsweredSurfaceUpdate(0.01, 0.01, 0.02, 1e-4, false, false));
  EXPECT_FALSE(flowAnsweredSurfaceUpdate(0.02, 0.01, 0.02, 1e-4, false, false));
  EXPECT_TRUE(flowAnsweredSurfaceUpdate(0.02, 0.01, 0.02, 1e-4, true, false));
  EXPECT_TRUE(flowAnsweredSurfaceUpdate(0.02, 0.01, 0.02, 1e-4, false, true));
  EXPECT_TRUE(flowAnsweredSurfaceUpdate(3e-10, 1e-10, 3e-10, 1e-4, false, false));
  EXPECT_FALSE(flowAnsweredSurfaceUpdate(0.0011, 0.001, 0.0011, 1e-4, false, false));
  // A move of 5 mm made on a converged flow (a restart's first) raised the
  // residuals to 0.3: 0.3 of that answers it, more does not.
  EXPECT_TRUE(flowAnsweredSurfaceUpdate(0.09, 5e-4, 0.3, 0.005, false, false));
  EXPECT_FALSE(flowAnsweredSurfaceUpdate(0.091, 5e-4, 0.3, 0.005, false, false));
  // A move of 0.5 mm waits for the flow to come back to its own residual.
  EXPECT_FALSE(flowAnsweredSurfaceUpdate(0.009, 0.005, 0.3, 5e-4, false, false));

  HeldSurfaceMove hold;
  EXPECT_FALSE(residualsStalledWhileHeld(hold, 0.05, 100));  // the hold begins
  EXPECT_FALSE(residualsStalledWhileHeld(hold, 0.0496, 190));
  EXPECT_FALSE(residualsStalledWhileHeld(hold, 0.0494, 199));  // a new low, 1 % below: still falling
  EXPECT_FALSE(residualsStalledWhileHeld(hold, 0.0493, 290));  // less than 1 % below: no new low
  EXPECT_TRUE(residualsStalledWhileHeld(hold, 0.0493, 299));
  EXPECT_TRUE(residualsStalledWhileHeld(hold, 0.08, 400));
}

// A move held on a flow whose residuals no longer fall goes ahead after 100
// iterations: the surface is never frozen while the flow sits above the
// residual of its previous move.
TEST_F(ModularSolver, HeldMoveGoesAheadOnceTheResidualsStall) {
  test::useSurfaceMethod(0);
  TimeStep = 1e-20;
  MpiBlock = 0;
  SurfaceUpdateFlag = 1;
  SurfaceRefCell = 1;
  SurfaceRefResidual = 1;
  SurfaceRefInterval = 10;
  ResidualAtSurfaceUpdate = 0.01;
  ResidualPeakSinceSurfaceUpdate = 0.02;
  LastSurfaceChange = 0.01;
  HeldMoveState = HeldSurfaceMove{};
  NoSurfaceUpdateFailures = 0;
  // The move itself is only counted here.
  static int moves = 0;
  moves = 0;
  const FlowHooks saved = flowHooks();
  FlowHooks counting = saved;
  counting.surface = [] { ++moves; };
  setFlowHooks(counting);
  int moved = -1;
  for (Iter = 10; Iter <= 200 && moved < 0; Iter += 10) {
    updateSurfaceAtReferenceCell(0.02, HeldMove::Counted);
    if (moves > 0) moved = Iter;
  }
  setFlowHooks(saved);
  EXPECT_EQ(moved, 110);
  EXPECT_EQ(moves, 1);
  EXPECT_EQ(NoSurfaceUpdateFailures, 10);
  EXPECT_EQ(ResidualAtSurfaceUpdate, 0.02);
  EXPECT_EQ(ResidualPeakSinceSurfaceUpdate, 0) << "a move starts the peak afresh";
  EXPECT_EQ(HeldMoveState.lowest, 1e30);
}

// A settled surface (its last move at most 0.1 mm, within 1 cm of its
// pressures) whose moves lift the residuals tenfold and more is not moved
// again while the flow is within 4 times the convergence limit, though the
// flow has answered the last move: the flow is left to converge on it, for
// at most 100 iterations. A surface still moving or off its pressures, a
// flow that the moves barely stir, and MPI block mode move as before.
TEST_F(ModularSolver, SettledSurfaceWaitsForTheFlowNearConvergence) {
  struct Case {
    const char* what;
    double change, departure, largest, peak;
    int block, waitedFor, moves;
  } cases[] = {
      {"settled, flow near convergence", 5e-5, 0.001, 0.003, 0.3, 0, -1, 0},
      {"settled, waited 90 iterations", 5e-5, 0.001, 0.003, 0.3, 0, 90, 0},
      {"settled, waited 100 iterations", 5e-5, 0.001, 0.003, 0.3, 0, 100, 1},
      {"settled, flow further off", 5e-5, 0.001, 0.0045, 0.3, 0, -1, 1},
      {"settled, moves barely lift the residuals", 5e-5, 0.001, 0.003, 0.006, 0, -1, 1},
      {"last move above 0.1 mm", 2e-4, 0.001, 0.003, 0.3, 0, -1, 1},
      {"off its pressures by more than 1 cm", 5e-5, -0.02, 0.003, 0.3, 0, -1, 1},
      {"MPI block mode", 5e-5, 0.001, 0.003, 0.3, 1, -1, 1},
  };
  static int moves = 0;
  const FlowHooks saved = flowHooks();
  FlowHooks counting = saved;
  counting.surface = [] { ++moves; };
  setFlowHooks(counting);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    test::useSurfaceMethod(2);
    TimeStep = 1e-20;
    MpiBlock = k.block;
    SurfaceUpdateFlag = 1;
    SurfaceUpdateResidual = 100;
    SurfaceMethodInterval = 10;
    iterGlobalMax = 1000;
    Iter = 200;
    ResidualAtSurfaceUpdate = 0.005;  // the flow has answered the last move
    ResidualPeakSinceSurfaceUpdate = k.peak;
    LastSurfaceChange = k.change;
    LastSurfaceDeparture = k.departure;
    HeldMoveState = HeldSurfaceMove{};
    // A wait that began k.waitedFor iterations ago, its residuals still falling.
    if (k.waitedFor >= 0) HeldMoveState = HeldSurfaceMove{0.0031, Iter - 10, Iter - k.waitedFor};
    moves = 0;
    afterInnerIterations(1, k.largest);
    EXPECT_EQ(moves, k.moves);
  }
  MpiBlock = 0;
  setFlowHooks(saved);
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
