// What the flow solver keeps between its calls.
#pragma once

namespace quelm {

// Inner iterations done in the latest outer iteration.
inline int InnerIterUsed = 0;

// Statistics over the outer iterations: sum of their largest residuals, sum
// of the inner iterations done, number of outer iterations. Reset when the
// flow field is set up afresh.
inline double LargestResidualSum = 0;
inline long InnerIterSum = 0;
inline long OuterIterCount = 0;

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

}  // namespace quelm
