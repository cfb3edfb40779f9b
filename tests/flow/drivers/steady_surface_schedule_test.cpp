// When a steady run's surface moves: the answered rule, the held move that
// goes ahead once the residuals stall, and the settled surface that waits
// for its flow to converge.
#include <gtest/gtest.h>

#include "flow/flow_grid.h"
#include "flow/hooks.h"
#include "flow/drivers/steady_surface_schedule.h"
#include "flow/drivers/watersolve.h"
#include "model/params.h"
#include "model/state.h"
#include "support/control_values.h"
#include "support/method_choice.h"

namespace quelm::test {
namespace {

using test::BoxBlock;

// The box of the modular solver's tests, whose surface the schedule moves.
class SteadySurfaceSchedule : public test::FlowGridTest {
 protected:
  void SetUp() override {
    test::FlowGridTest::SetUp();
    test::allocateBedModel(4);
    ASSERT_TRUE(test::buildBedColumns({BoxBlock{.nI = 4, .nJ = 2, .nK = 2}}));
    FirstCell = 1;
    LastCell = NoCells;
    FlowFieldReady = 0;
    FSets.FlagTSC = 0;
    MpiBlock = 0;
    FSets.InnerIterMax = 0;
  }

  void TearDown() override { TimeStep = 1e-20; }
};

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
TEST_F(SteadySurfaceSchedule, HeldMoveGoesAheadOnceTheResidualsStall) {
  test::useSurfaceMethod(0);
  TimeStep = 1e-20;
  MpiBlock = 0;
  KSets.SurfaceUpdateFlag = 1;
  SurfaceRefCell = 1;
  GSets.SurfaceRefResidual = 1;
  KSets.SurfaceRefInterval = 10;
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
// again while the flow is within 10 times the convergence limit, though the
// flow has answered the last move: the flow is left to converge on it, for
// at most 100 iterations. A surface still moving or off its pressures, a
// flow that the moves barely stir, and MPI block mode move as before.
TEST_F(SteadySurfaceSchedule, SettledSurfaceWaitsForTheFlowNearConvergence) {
  struct Case {
    const char* what;
    double change, departure, largest, peak;
    int block, waitedFor, moves;
  } cases[] = {
      {"settled, flow near convergence", 5e-5, 0.001, 0.003, 0.3, 0, -1, 0},
      {"settled, waited 90 iterations", 5e-5, 0.001, 0.003, 0.3, 0, 90, 0},
      {"settled, waited 100 iterations", 5e-5, 0.001, 0.003, 0.3, 0, 100, 1},
      {"settled, flow further off", 5e-5, 0.001, 0.012, 0.3, 0, -1, 1},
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
    KSets.SurfaceUpdateFlag = 1;
    FSets.SurfaceUpdateResidual = 100;
    FSets.SurfaceMethodInterval = 10;
    KSets.iterGlobalMax = 1000;
    Iter = 200;
    ResidualAtSurfaceUpdate = 0.02;  // the flow has answered the last move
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

}  // namespace
}  // namespace quelm::test
