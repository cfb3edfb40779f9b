// The three-dimensional water-flow solver.
#pragma once

namespace quelm {

void watersolve();
void watersolve_fast();

// Prepares a flow computation on the whole grid: the residual norms and the
// inflow k and epsilon of the discharge groups (from the inflow discharges,
// the wind or F 200), the working relaxation factors from K 3, the starting
// flow field while FlowFieldReady is 0, and on every call the initial
// temperature and component profiles and the cell roughness. Needs the grid
// geometry and the discharge-group surfaces. Ends the process with exit code
// -1 in MPI block mode when group 1 carries no discharge.
void setResidualNorms();

}  // namespace quelm
