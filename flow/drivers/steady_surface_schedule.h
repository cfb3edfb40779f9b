// When a steady run's water surface moves and when the run may end on it:
// a move waits until the flow has answered the previous one, a held move
// goes ahead once the residuals stall, a settled surface waits for its flow
// to converge, and the run converges only on a surface that has settled and
// agrees with its top-cell pressures (surface/agreement.h). Internal to
// flow/.
#pragma once

namespace quelm {

// --- State of the schedule, kept between the calls of a flow computation ---

// The largest residual of the outer iteration that last ran a surface
// update of a steady run (1e30 before the first), which the flow must have
// fallen back to before the surface moves again.
inline double ResidualAtSurfaceUpdate = 1e30;

// The largest residual of the iterations since that update (0 before the
// first): what the move stirred up, which the flow must have let fall back.
inline double ResidualPeakSinceSurfaceUpdate = 0;

// LastSurfaceChange of a flow computation before its first surface update:
// a steady run that moves its surface waits for one, whatever residuals the
// flow starts with (a restart from converged results starts below the
// limit).
constexpr double kNoSurfaceUpdateYet = 1e30;

// While a steady run's surface move is held for the flow to answer the
// previous one: the lowest largest residual since the hold began and the
// iteration that reached it; and the iteration from which a settled surface
// has waited for the flow to converge (-1: it has not). Cleared by every
// move.
struct HeldSurfaceMove {
  double lowest = 1e30;
  int since = 0;
  int settledWaitFrom = -1;
};
inline HeldSurfaceMove HeldMoveState;

// --- The settled surface -----------------------------------------------------

// Whether a steady run's surface updates come within its iteration limit:
// those of a level method (F 36 = 2 to 10 but 6) every F 105 iterations
// (the fast solver's after every iteration), and with `referenceCellCounts`
// the reference-cell update of F 36 = 0 at its G 6 cell every K 1 second
// value iterations. The fast solver leaves the reference-cell update out.
bool steadySurfaceUpdatesCome(bool referenceCellCounts);

// Whether a steady run's surface is still on its way: its updates come
// (steadySurfaceUpdatesCome) and either none has been made since the flow
// computation started (a restart included: LastSurfaceChange starts at
// kNoSurfaceUpdateYet), or the latest moved a level by more than
// kSettledSurfaceChange (for F 36 = 9 also while its point sweeps leave its
// level equation more than 1 cm from solved).
// Flow residuals below the rule say nothing of a surface that still moves.
bool steadySurfaceStillMoving(bool referenceCellCounts);

// Largest level change (m) of a surface update after which a steady run's
// surface counts as settled.
inline constexpr double kSettledSurfaceChange = 1e-4;

// The largest departure (m) of a settled surface from the level its
// top-cell pressures give it (surface/agreement.h): beyond it a steady run's
// surface does not count as settled, whatever the F 36 method.
inline constexpr double kSurfaceAgreement = 0.01;

// Whether a steady run's surface, measured at its latest update, stands
// further than kSurfaceAgreement from where its top-cell pressures put it
// (its updates coming as for steadySurfaceStillMoving).
bool steadySurfaceDisagrees(bool referenceCellCounts);

// Whether a steady run's surface has settled as the convergence check asks:
// its updates come, the latest moved no level by more than
// kSettledSurfaceChange and the surface agrees with its top-cell pressures
// within kSurfaceAgreement.
bool steadySurfaceSettled(bool referenceCellCounts);

// The watch over a settled surface that disagrees with its pressures, set
// back at the start of a flow computation.
void startUncorrectedSurfaceWatch();

// True when a steady run's flow has converged (largest residual `largest`)
// and its surface no longer moves but disagrees with its pressures
// (steadySurfaceDisagrees), and the last 20 updates have not brought it a
// tenth closer: its method does not correct that disagreement, and more
// iterations will not either.
bool surfaceLeftUncorrected(double largest);

// Surface updates over which a settled surface that disagrees with its
// pressures must come a tenth closer to them, or the run ends: a method
// that corrects the disagreement at all (the least relaxation of the
// methods moves a tenth of it per update) does so well within them.
constexpr int kUncorrectedUpdates = 20;
// A tenth closer: the departure must come below this share of the one at
// which the watch began.
constexpr double kUncorrectedProgressShare = 0.9;

// --- When the surface moves ----------------------------------------------------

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
// to kLargeMoveAnsweredShare of the largest since that move
// (`peakSinceUpdate`). A surface moved on pressures that have not yet
// answered the last move chases them round a cycle that never settles.
// Transient runs and MPI block mode (whose processes must stay in step) are
// never held.
bool flowAnsweredSurfaceUpdate(double largest, double atPreviousUpdate, double peakSinceUpdate, double lastChange,
                               bool transient, bool blockMode);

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
// The share of the peak at which a large move counts as answered. The
// residuals a move raises peak two or three iterations after it and fall
// to a sixth or a fifth of that peak by the next update F 105 = 10
// iterations on, so with a tenth a restart's large moves each waited two or
// three intervals where a fresh run's wait one; 0.3 answers them in one.
// docs/free-surface.md gives the iterations measured on the example channel.
constexpr double kLargeMoveAnsweredShare = 0.3;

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
// later by chance. From within 10 times the limit the flow's own way down is
// shorter than its way back from another move: with 4, a restart whose
// moves each waited for the flow to come back to the residual of the move
// before (two F 105 intervals where the fresh run's, made on a flow still
// settling, take one) hovered below 10 times the limit for some 200
// iterations more than its fresh run. A flow that settles slowly
// by itself (its peaks a few per cent above the residual of the move) is
// not held, and no hold lasts more than kStalledIterations: there the
// surface moving along brings the flow down faster than a surface held a
// little off its level. docs/free-surface.md gives the iterations measured
// for both (the narrowing channel of bench/steady-surface-bench.sh, the
// drawdown channel of the tests).
constexpr double kNearlyConvergedFactor = 10;
bool settledSurfaceWaitsForFlow(HeldSurfaceMove& hold, double largest, double atPreviousUpdate,
                                double peakSinceUpdate, int iter, bool settled);

// At the start of a flow computation: no move held, none answered yet, and
// LastSurfaceChange at kNoSurfaceUpdateYet.
void startSurfaceWatch();

}  // namespace quelm
