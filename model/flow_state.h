// State of the flow solver's iteration monitor: what an inner iteration
// leaves for the convergence check, and what the check keeps between calls.
#pragma once

#include <string>

namespace quelm {

// 1: no monitor lines in this outer iteration (set by the flow solver).
inline int QuietFlag = 0;

// Flushes done in the current run of the flow solver (set to 0 at its start).
inline int FlushCount = 0;

// Continuity defect of the last pressure-correction step: the sum of the cell
// mass imbalances (kg/s), the largest imbalance of a cell and that cell.
inline double ContDefect = 0;
inline double DefMax = 0;
inline int DefMaxCell = 0;

// Largest normalised residual of the latest convergence check and of the
// check before it. Kept from one flow computation to the next.
inline double LargestResidual = 0;
inline double LargestResidualPrev = 0;

// Set when a steady flow computation reached its iteration limit with the
// largest residual above the convergence limit.
inline bool FlowEndedUnconverged = false;
// Set when a steady flow computation ended because its settled surface
// stayed away from its pressures (flow/drivers/steady_surface_schedule.h, surfaceLeftUncorrected).
inline bool SurfaceEndedUncorrected = false;
// Set, as FlowEndedUnconverged, when such a computation's residuals had
// stalled (flow/watchers/stall.h): more iterations would not help.
inline bool FlowEndedStalled = false;
// Set when the water account of a transient run parted from what the
// discharge groups brought by more than its limit (flow/watchers/water_account.h):
// the run's surface method did not keep the water, and the run does not end
// as a plain success.
inline bool WaterAccountOff = false;

// Set when a steady flow computation was stopped before converging by a stop
// that lets the run go on (the debug stop of F 183, the coupled solver's
// continuity error): the run does not end as a plain normal end.
inline bool FlowEndedStopped = false;
// The time steps of the last transient flow computation that ended their
// inner iterations above their convergence limit (flow/watchers/step_convergence.h).
inline int TransientStepsUnconverged = 0;
// The time steps of that computation.
inline int TransientStepsComputed = 0;

// Why a flow computation stopped on an error (a divergence, lost
// continuity), in a few lines: where, and what to try. The run's last
// message repeats it, so that the standard error gives the reason and not
// only the report's last line. Empty while no flow computation stopped so.
inline std::string FlowStopReason;

}  // namespace quelm
