// The once-per-outer-iteration rules that the three-dimensional flow solver
// and its fast coupled variant share. Internal to flow/.
#pragma once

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

}  // namespace quelm
