// The once-per-outer-iteration rules that the three-dimensional flow solver
// and its fast coupled variant share. Internal to flow/.
#pragma once

#include "model/watersolve_state.h"

namespace quelm {

// True when `iter` is a multiple of n (|fmod(iter, n)| < 0.001); never for n 0.
bool multipleOf(int iter, int n);

// QuietFlag for this outer iteration outside the sediment loop: 0 (monitor
// lines written) with the debug letters D and E, in the first nine
// iterations, every tenth up to 99, in the last, and every PrintInterval-th.
void setQuietFlag();

// After a surface or grid update moved the grid (RemetricFlag 1): clears the
// flag and renews the geometry, the residual norms, the boundary values of
// the U equation, the surface fluxes and the coarse multigrid cells.
void refreshAfterGridMove();

// Keeps the previous-time values of the cell range (velocities, k, epsilon
// and, with F 62 = 1, the components) and advances Time by one step.
void advanceTime();

// Adds the top-cell pressure of every column to the surface sampling sums.
void sampleTopPressures();

// The largest of MaxResidual[1..6], after setting entries below 1e-90 to 0;
// `equation` (when given) gets the number of the first strictly largest
// entry, 0 when none is above 0.
double largestOfResiduals(int* equation = nullptr);

// --- Pieces of the outer iteration that watersolve and the modular solver
// share (flow/watersolve.cpp) ---------------------------------------------

// The start of a flow computation: checks the multigrid choices, refuses
// the generator's debug letter Q (-5), renews the geometry, renumbers the
// grid indexes (always when `renumberAlways`, else under the
// three-dimensional solver's conditions), the residual norms and the range,
// makes the first fluxes and clears the running totals while FlowFieldReady
// is 0, clears the yield state, empties "timeo" and restarts a transient
// run's Time outside the sediment loop, and builds the coarse multigrid
// cells. Returns the number of outer iterations of the call.
int startFlowSolution(bool renumberAlways);

// The start of outer iteration j: Iter (outside the sediment loop and the
// flow levels), the working relaxation factors, the thread-part sizes, the
// quiet flag, the next time step of a transient run and the time-series
// line.
void beginOuterIteration(int j);

// The start of inner iteration f: status text and stamp 1, the geometry
// renewed after a grid move, the yield ratio (F 236 > 1) and the sand slide
// (F 289 = 4) in the first inner iteration.
void beginInnerIteration(int f);

// The working relaxation factors from K 3: they undo the halving of a
// previous solution flush.
void loadRelaxation();

// Outer iterations of one call: 300 with flow levels (F 152), F 326 for a
// lower-layer block group, 1 inside the sediment loop, else K 1.
int outerIterationCount();

// Whether the outer iterations go on after the column balance of F 36 = 6
// moved the surface inside the last inner iteration: they do in a run that
// steps its own time (the time step ends there), not in the single
// iteration of a sediment step (the solver returns).
bool timeStepGoesOnAfterInsideUpdate();

// After the last inner iteration: the flagged triangular cell of the largest
// continuity defect counted, and dumped with debug letter D.
void countTriangleResidual(int f);

// Whether a surface move held back because the flow has not answered the
// previous one counts in NoSurfaceUpdateFailures.
enum class HeldMove { Counted, Uncounted };

// Moves the surface when the flow has answered the previous move
// (flowAnsweredSurfaceUpdate) and a settled surface is not waiting for the
// flow to converge (settledSurfaceWaitsForFlow), or when its residuals
// stalled while the move was held (residualsStalledWhileHeld); a held move
// counts as `held` says.
void moveSurfaceOnceAnswered(double largest, HeldMove held);

// The reference-cell surface update of F 36 = 0 (G 6, K 1 second value).
void updateSurfaceAtReferenceCell(double largest, HeldMove held);

// Whether a steady run's surface may move again: the flow must first have
// answered the previous move, its largest residual back at or below the one
// of the iteration that ran that move, or below the convergence limit; while
// the latest update moved a level by more than kLargeSurfaceMove
// (`lastChange`), the move is also answered once the residuals have fallen
// to kAnsweredShareOfPeak of the largest since that move
// (`peakSinceUpdate`). A surface moved on pressures that have not yet
// answered the last move chases them round a cycle that never settles.
// Transient runs and MPI block mode (whose processes must stay in step) are
// never held.
bool flowAnsweredSurfaceUpdate(double largest, double atPreviousUpdate, double peakSinceUpdate, double lastChange,
                               bool transient, bool blockMode);

// The largest residual below which the flow counts as converged, and as
// having answered a surface move.
constexpr double kFlowConvergedBelow = 0.001;

// A large move (more than kLargeSurfaceMove m at some level) has been
// answered once the residuals it raised have fallen to kAnsweredShareOfPeak
// of their peak. The residual of the move itself is no fair mark there: a
// run restarted from a converged flow makes its first move below 0.001,
// and its later moves, each stirring a flow that had settled, waited until
// it had settled again, while a fresh run, whose moves come while its flow
// is still settling, moved its surface every F 105 iterations (a restart
// took two to three times the iterations of the fresh run). The small
// moves of a surface that has nearly settled keep the residual of the move
// as their mark: a slowly settling method (F 36 = 4 on a sloped channel),
// moved whenever its residuals had fallen to a tenth, kept them above 0.001
// three times as long.
constexpr double kAnsweredShareOfPeak = 0.1;
constexpr double kLargeSurfaceMove = 1e-3;

// Notes the largest residual of an iteration of a steady run: the peak
// since the latest surface update.
void noteResidualSinceSurfaceUpdate(double largest);

// A held move goes ahead when the flow's residuals have stopped falling:
// no new low, kHeldNewLowShare below the lowest since the hold began, within
// kStalledIterations iterations. The flow may settle above the residual of
// the previous move, and a surface held for ever would never reach the
// level the flow puts it at.
constexpr int kStalledIterations = 100;
constexpr double kHeldNewLowShare = 0.01;

// Notes the largest residual of a held move's iteration `iter` in `hold`;
// true when the residuals have stalled as kStalledIterations says.
bool residualsStalledWhileHeld(HeldSurfaceMove& hold, double largest, int iter);

// A settled surface (`settled`: steadySurfaceSettled, its latest update
// moved no level by more than 0.1 mm and it agrees with its pressures) is
// not moved again, though the flow has answered the last move, while the
// largest residual is below kNearlyConvergedFactor times the convergence
// limit and the moves are what keeps it up (the last one lifted it to at
// least 1 / kAnsweredShareOfPeak times its residual before the move): the
// flow is left to converge on it, which ends the run. Every move of a
// settled surface, however small, lifts the residuals far above the limit,
// and the moves shrink by a few per cent from one update to the next, so
// each was answered as soon as the residuals came back below those of the
// move before: the flow came below the limit only where one move happened
// to be held a little longer, and the run ended 100 iterations earlier or
// later by chance. From within 4 times the limit the flow's own way down is
// shorter than its way back from another move. A flow that settles slowly
// by itself (its peaks a few per cent above the residual of the move) is
// not held, and no hold lasts more than kStalledIterations: there the
// surface moving along brings the flow down faster than a surface held a
// little off its level. docs/free-surface.md gives the iterations measured
// for both (the narrowing channel of bench/steady-surface-bench.sh, the
// drawdown channel of the tests).
constexpr double kNearlyConvergedFactor = 4;
bool settledSurfaceWaitsForFlow(HeldSurfaceMove& hold, double largest, double atPreviousUpdate,
                                double peakSinceUpdate, int iter, bool settled);

// At the start of a flow computation: no move held, none answered yet, and
// LastSurfaceChange at kNoSurfaceUpdateYet.
void startSurfaceWatch();

// The kinematic surface (F 36 = 50) gathers the flow of the last inner
// iteration also when the iterations of a time step converged before the
// last (`done` of InnerIterMax).
void gatherKinematicChangeAfterEarlyEnd(int done, double largest);

// The calls after the inner iterations of an outer iteration: results, the
// running totals and InnerIterUsed, the average line, the top-pressure
// sampling (F 143) and the surface updates by F 36 and the yield block.
// The updates of F 36 = 0 and 2..10 of a steady run wait until the flow has
// answered the previous one (flowAnsweredSurfaceUpdate).
void afterInnerIterations(int done, double largest);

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

// The structured column (i, j) of cell c, the cell of a largest residual,
// when it has a bed cell; else -1, -1.
void defectColumn(int c, int& i, int& j);

// The checks after the inner iterations of a time step of a transient run
// with the surface moving (not in MPI block mode): the first time step
// beyond the gravity-wave limit of an explicit surface method (F 36 = 11
// to 17, 50) writes a warning with the limit, the column and the step; a
// flow that stays diverging ends the run with -1 naming the method, the
// column of the largest residual and the step.
void startTransientSurfaceChecks();
void checkTransientSurfaceStep(double largest);

// After the last outer iteration: the pressure limit of F 316 = 8 and the
// results in MPI block mode, else the relaxation factors and the flux scheme
// set back.
void endOuterIterations();

}  // namespace quelm
