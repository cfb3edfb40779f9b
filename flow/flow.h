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

// --- Residuals --------------------------------------------------------------
//
// The residual of a cell of the current Equation is the imbalance of its
// equation with the values in Cf (for the pressure correction, equation 4,
// its Csource); cells whose Cap is 1e15 or more hold fixed values and are
// left out. With ResFieldFlag (F 153) 1 the cell residual divided by Cap
// (equation 4: Csource) goes to the residual field of equations 1..6;
// otherwise large cell residuals are reported to the process log. A
// ResidualNorm below 1e-10 ends the process with exit code -1.

// Adds the sum of |cell residual| over cells first..last divided by
// ResidualNorm[Equation] to MaxResidual[Equation]. For the pressure
// correction with the residual field on, the net group discharge
// (GroupDischargeBalance) is first taken off the sum and its magnitude used.
void computeResidual(int first, int last);

// The same sum for one thread's part of a range, normalised, without the
// discharge balance; touches no MaxResidual. Safe to call from several
// threads at once on disjoint parts.
double computeResidualPart(int first, int last);

// Sets MaxResidual[Equation] to the residual of first..last, the range cut
// into NoThreads parts that the threads measure side by side.
void computeResidualInParts(int first, int last);

// --- Pressure correction ----------------------------------------------------

// Fills Cae .. Cab of the pressure-correction equation for the surfaces
// FirstSurface..LastSurface from CinvAp (and, with MultiNeighbourFlag, the
// neighbour lists of cells FirstCell..LastCell); a surface with one cell
// gets 0. Sets neither Cap nor Csource.
void computePressureCorrectionCoefficients();

// --- Continuity source of the pressure correction ----------------------------

// Forms Csource of the pressure-correction equation (equation 4) of cells
// FirstCell..LastCell as minus each cell's net mass outflow through its six
// surfaces (kg/s), then adds, in this order: the water-level storage of the
// surface solution (BedChangeContinuity > 0) and of the last surface update
// (F 36 > 0 with F 287 = 7); the column storage terms on Cap (F 284); the
// discharge groups at the cells behind their surfaces, by the first rule of
// the group that holds (cell-velocity or depth-scaled outflow, logarithmic,
// cyclic or inflow-file profile, area split, mixed outflow), on a coarse flow
// level at the coarse cells; the column sums of a depth-averaged layer; the
// hydrostatic outflow cells (F 234); and last the interface fluxes of the
// process chain (tag 4), scaled to the discharge of group 1 at the upstream
// interface and of group 2 at the downstream one. Sets GroupDischarge for the
// current Time, GroupDischargeBalance, UpstreamFlux and DownstreamFlux.
// Every process of a chain must call it at the same point; a neighbour whose
// interface line holds another number of cells ends the process with exit
// code -1. Serial.
void computeContinuitySource();

}  // namespace quelm
