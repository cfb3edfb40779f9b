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

// --- Convergence check --------------------------------------------------------

// Monitors the flow computation after each inner iteration `innerIter`:
// writes the monitor lines and the residual log line, and decides from the
// residuals MaxResidual[1..6] whether the computation goes on. Returns 1 when
// it must stop now (converged with results written; diverged or continuity
// lost, with MPI finished and ErrorFlag set; debug stop), else 0. A residual
// that keeps growing past 5e8 is flushed up to F 219 times instead.
int checkConvergence(int innerIter);

// Writes the diagnostics of a diverged computation at the cell DefMaxCell and
// the viewer files that show where it went wrong.
void reportDivergence();

// --- Time-series output -------------------------------------------------------

// True when a flow solver writes its time-series line in this outer
// iteration: monitoring records exist, the solver runs outside the sediment
// loop, the first record has started and Iter is a multiple of the F 53
// interval, or 2.
bool timeSeriesDue();

// Empties "timeo" at the start of a flow computation when monitoring records
// exist outside the sediment loop.
void startTimeSeries();

// Appends one line to "timeo": the time and the values of the monitoring
// record that applies at Time.
void writeTimeSeries();

// --- Coefficient and grid checks, debug dumps ---------------------------------

// Presets the momentum neighbour coefficients of cells first..last to -10
// (with F 223 = 2 and a second-order U scheme the second neighbours too), so
// that a coefficient the assembly leaves unset shows. Safe on disjoint parts
// from several threads.
void initCoefficientsForCheck(int first, int last);

// With F 223 = 1, logs every momentum neighbour coefficient of the computed
// range that is below -0.01.
void checkCoefficients();

// Tests the neighbour, surface and corner links of every cell of the computed
// range and writes each failed test to the shared log "rezizo".
void checkGridConnectivity();

// Dumps the equation, neighbours and surfaces of the F 218 cell to the process
// log.
void writeBugtrap(int innerIter);

// Dumps every cell of the pressure-correction equation with |Cf| > 100000 or
// Cap < 0.001; with F 183 = 1 the next convergence check then stops the run.
void writePressureCorrectionDebug();

// Dumps the geometry and neighbourhood of a triangular cell.
void writeBugtrapTriangle(int cell, int innerIter);

// Reports a momentum centre coefficient out of range at `cell` and ends the
// process with an error code.
[[noreturn]] void reportBadCap(int cell);

}  // namespace quelm
