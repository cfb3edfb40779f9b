// The equation sequence of one inner iteration of the flow solver.
#pragma once

namespace quelm {

// Runs the equation steps of inner iteration f: momentum, pressure
// correction with the SIMPLE corrections, k and epsilon, and the water-quality
// components, as CouplingOption and TurbulenceModel select. previousLargest
// is the largest residual of the previous inner iteration. Returns 1 when the
// flow solver must return at once (the F 36 = 6 surface update ran).
int runEquationSequence(int f, double previousLargest);

}  // namespace quelm
