// The checks of a transient run whose surface moves, after the inner
// iterations of each time step. Internal to flow/.
#pragma once

namespace quelm {

// A transient run whose surface moves ends (-1) when the largest residual
// at the end of its time steps stays above this bound for this many steps
// in a row: its flow no longer settles within a step and the surface moves
// on a field that is not a solution.
inline constexpr double kDivergingStepResidual = 1000;
inline constexpr int kDivergingSteps = 100;

// Counts a time step that ended with residual `largest` in `stepsAbove`
// (set back to 0 by one at or below the bound) and tells whether the run
// has now diverged.
bool transientFlowDiverging(double largest, int& stepsAbove);

// The checks after the inner iterations of a time step of a transient run
// with the surface moving (not in MPI block mode): the first time step
// beyond the gravity-wave limit of an explicit surface method (F 36 = 11
// to 17, 50) writes a warning with the limit, the column and the step; a
// flow that stays diverging ends the run with -1 naming the method, the
// column of the largest residual and the step.
void startTransientSurfaceChecks();
void checkTransientSurfaceStep(double largest);

// Whether F 36 = 11 was warned, before its first time step, that it starts
// from still water into a reach whose groups carry water, a start no time
// step was found to carry.
bool blockLevelsStartedStill();

}  // namespace quelm
