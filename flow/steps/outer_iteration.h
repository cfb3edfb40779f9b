// The once-per-outer-iteration rules that the three-dimensional flow solver
// and its fast coupled variant share. Internal to flow/.
#pragma once

#include "common/constants.h"  // multipleOf, which the outer iterations test

namespace quelm {

// QuietFlag for this outer iteration (setQuietFlag), outside the sediment
// loop only: that loop sets it once per time step.
void setIterationQuietFlag();

// When the water surface moves within the outer iterations (K 2 = 1): every
// F 105-th iteration after iteration 0, or with EveryFlowIteration in every
// iteration of a flow computation outside the sediment loop as well.
enum class SurfaceUpdateSchedule { Interval, EveryFlowIteration };

// Whether the surface update is due in this outer iteration.
bool surfaceUpdateDue(SurfaceUpdateSchedule schedule);

// Whether the results are written after this outer iteration: every P 10-th
// iteration (counted from the next), and every one after P 15's.
bool resultsDue();

// After a surface or grid update moved the grid (RemetricFlag 1): clears the
// flag and renews the geometry, the residual norms, the boundary values of
// the U equation, the surface fluxes and the coarse multigrid cells.
void refreshAfterGridMove();

// Keeps the previous-time values of the cell range (velocities, k, epsilon
// and, with F 62 = 1, the components) and advances Time by one step.
// The clock of a transient flow computation at its start: the time the
// results it continues (letter R) were written at, said in the log, so that
// its time series and vegetation data go on from there; 0 otherwise. The
// results' time is taken once. Under a method that moves the surface from
// its reference column (F 36 2 to 10) a continued run takes its last surface
// update at the results' time and the one before it an update interval (F 105
// steps) earlier, as the run that wrote them had them.
void startTransientClock();
// The part of it that takes the results' time: `run` names the run in the
// log ("transient run", "sediment run"). Leaves Time as it is when no
// results written at a time above 0 were read.
void goOnFromResultTime(const char* run);
void advanceTime();

// Adds the top-cell pressure of every column to the surface sampling sums.
void sampleTopPressures();

// The largest of MaxResidual[1..6], after setting entries below 1e-90 to 0;
// `equation` (when given) gets the number of the first strictly largest
// entry, 0 when none is above 0.
double largestOfResiduals(int* equation = nullptr);

}  // namespace quelm
