// The equation steps of the flow solver's inner iteration and the assembly
// rules they share. Internal to flow/: the three-dimensional solver runs them
// in the sequence of runEquationSequence, and the solver variants (modular,
// multi-level, depth-averaged) call single steps.
//
// Each step is written once over a cell or surface range. A step whose
// parallel form is switched on (NoThreads > 0 and the step family's G 50
// switch) hands that range to the thread-part helper, which cuts it into
// NoThreads parts; otherwise the step runs on the whole current range. Work
// that writes cells outside its own (a neighbour's centre coefficient, a
// column average) or that exchanges with other processes runs on the main
// thread between the regions, in the order of the serial form.
//
// The room flow/steps/ holds the steps: momentum_step.cpp, pressure_step.cpp
// with the pressure-correction coefficients (pressure_correction.cpp) and
// its source (continuity.cpp), the SIMPLE corrections
// (simple_corrections.cpp, velocity_corrections.cpp, column_corrections.cpp
// with correction_columns.h), turbulence_step.cpp, coupled_step.cpp of the
// fast solver, the rules they share (step_rules.cpp), the sequence of one
// inner iteration (inner_iteration.h) and the rules taken once per outer
// iteration (outer_iteration.h).
#pragma once

#include <algorithm>

#include "common/arrays.h"
#include "flow/flow.h"
#include "flow/flow_parts.h"
#include "flow/turbulence/turbulence.h"
#include "model/params.h"
#include "model/state.h"

namespace quelm {

// --- Steps ---------------------------------------------------------------------

// The momentum equations U, V and W of inner iteration f (W left out when
// WContinuityOption is set): coefficients, sources, relaxation, solve.
void momentumStep(int f);

// Assembles the momentum equation of velocity component n (1 U, 2 V, 3 W)
// into Cap and Csource over the current range, with CinvAp for U, and
// measures its residual into MaxResidual[n]. The neighbour coefficients must
// be in place. `parallel` runs the cell work in thread parts.
void assembleMomentum(int n, bool parallel);

// The pressure correction with the SIMPLE corrections of inner iteration f.
// previousLargest is the largest residual of the previous inner iteration.
// Returns 1 after the F 36 = 6 surface update (the solver must return).
int pressureCorrectionStep(int f, double previousLargest);

// The pressure correction of inner iteration f after the fluxes of the new
// velocities: sources, solve and SIMPLE corrections. With `solverRules` also
// the rules of the three-dimensional solver's step: the F 36 = 6 surface
// update at the last inner iteration (returns 1 at once), the kinematic
// surface change gathered there with F 36 = 50, the relaxed inverse centre
// coefficients of U for the coefficients and source with F 171 = 1, and the
// smoothed correction of triangular cells with F 235 = 6. The correction is
// solved in the array Cf points to.
int pressureCorrectionAfterFluxes(int f, double previousLargest, bool solverRules);

// The pressure correction of the fast coupled solver's inner iteration f:
// fluxes from the new velocities, the F 36 = 6 surface update (returns 1),
// the coefficients and continuity source, Cap as the neighbour sum, the
// residual into MaxResidual[4], the solve with the multigrid and block
// correction rules, and the SIMPLE corrections. No process-boundary
// pressure coupling, no SIMPLER-type variants.
int pressureCorrectionStepFast(int f, double previousLargest);

// The F 36 = 6 surface update of a time step whose inner iterations ended
// before the last (they converged): `done` inner iterations ran, the last
// with the largest residual `largest`. The levels take the fluxes the last
// correction left, so that the surface moves at every step, converged or
// not.
void moveSurfaceAfterEarlyEnd(int done, double largest);

// The continuity defect after the corrections: the sum of Csource over the
// cell range (kg/s) and the largest |Csource| with its first cell (1 when
// none is above 0).
struct ContinuityDefect {
  double sum, largest;
  int cell;
};
ContinuityDefect measureContinuityDefect();

// The coupled momentum and turbulence step of the fast solver: U, V, W, k
// and epsilon assembled in the coupled system with one set of neighbour
// coefficients (those of U), their residuals measured into MaxResidual[1],
// [2], [3], [5], [6], solved together and copied back with the lower limits
// of k and epsilon. Leaves Equation at 1 and CinvAp as 1/Ap of U.
void coupledStep();

// Pressure equation from the pseudo-velocities (SIMPLER type, F 171 = 2, 4
// and 5), the velocities from it (F 171 = 5), and the second corrector
// (F 171 = 3).
void pseudoVelocityStep(int f);
// The part of the pressure equation's change that the pseudo-velocity step
// adds to the pressure: K 3's pressure relaxation under F 171 = 4, else 1.
double pseudoPressureRelaxation();
void velocityUpdateStep();
void secondCorrectorStep(int f);

// The continuity residual (MaxResidual[4]) and defect (ContDefect, DefMax,
// DefMaxCell) of the fluxes of the present velocities and pressure, with
// the groups' discharges: for the couplings that leave the velocities
// without a pressure correction.
void measureContinuityOfVelocities();

// The k and epsilon equations of inner iteration f.
void turbulenceStep(int f);

// --- Pieces of the steps that the solver variants share (flow/variants/) ---------

// Eddy viscosity, cleared neighbour coefficients (and the coefficient check's
// marks), the fluxes once the first momentum equation has been assembled, the
// triangle-cell fluxes and the neighbour coefficients of U: in thread parts
// when `parallel`. stampBeforeCoefficients writes stamp 2 before the
// coefficients.
void prepareMomentumCoefficients(bool parallel, bool stampBeforeCoefficients);

// Equation 1's coefficients prepared as above (in thread parts when OMP
// switch 1 asks), stamped, and checked when the coefficient check is on;
// returns whether they were built in thread parts.
bool beginMomentumEquations(bool stampBeforeCoefficients);

// Cap = Csource = 0 on lo..hi, then the wall laws and the pressure gradient
// of the current momentum equation (per yield block when F 236 is set).
void addWallAndPressureTerms(int lo, int hi);

// The sources of velocity component n over the current range, on the main
// thread: process-interface pressure sources (F 316 = 1, 2), boundary
// values, vegetation, nested-block fluxes, density currents, gravity and
// surface slope, the yield block's weight, wind, temperature buoyancy,
// Coriolis, the sediment's weight and the deferred higher-order correction.
// Stamp 5 is written after the boundary values, or before the interface
// sources when stampBeforeBoundary.
void addMomentumSourceTerms(int n, bool stampBeforeBoundary);

// Doubles the centre coefficient of the flagged triangular cells (F 235 = 11)
// and of the steep-bed cells (SteepBedSourceOption) keeping the solution phi.
void doubleFlaggedCentres(Vec1<double>& phi);

// The consistent (SIMPLEC) coupling of F 171 = 1 keeps in CrelaxAp, for
// the U equation, 1 / (Cap - sum of the neighbour coefficients), Cap being
// the final relaxed centre coefficient. It is built in three passes over
// lo..hi: the centre before the neighbour sum, the neighbour sum itself
// after it, and the inverse once Cap is final. The passes do nothing for
// the other equations and coupling options.
void markCentreBeforeNeighbours(int lo, int hi, int n);
void storeNeighbourSum(int lo, int hi, int n);
void storeRelaxedInvAp(int lo, int hi, int n);

// 1 / (cap - neighbourSum): the inverse centre coefficient of the consistent
// coupling, whose velocity correction moves the neighbours with the cell.
// Without relaxation and sources the difference vanishes; it is held at no
// less than a hundredth of cap, so the coefficient stays at most a hundred
// times 1 / cap.
inline double consistentInverseCentre(double cap, double neighbourSum) {
  return 1.0 / std::max(cap - neighbourSum, 0.01 * cap);
}

// Column mean of CinvAp over the columns with a flat bottom cell (F 327),
// on the final values of every cell of a column.
void averageInvApColumns();

// After the solve of a velocity component: flagged triangular cells and
// steep-bed cells relaxed towards their previous-time value.
void relaxVelocityAfterSolve();

// Neighbour coefficients of component n recomputed by the power law when its
// scheme differs from that of the component before.
bool schemeDiffersFromPrevious(int n);

// The neighbour coefficients and the continuity source of the pressure
// correction, the sources of flagged triangular cells halved (F 235 = 7).
void assemblePressureCorrectionSources();

// The pressure-correction equation after its continuity source: the
// nested-block fluxes, the centre coefficients and residual (thread parts by
// G 50 value 8), the correction started at 0, the extra solver steps and the
// solve unless F 258 skips it. Stamps 11 to 14.
void solvePressureCorrectionEquation(int f);

// After the pressure-correction solve: the process-boundary pressures
// (F 316 = 3), debug dumps, the level of the correction, supercritical
// columns, the pause points and the SIMPLE corrections of fluxes, velocities
// and pressure, vertical fluxes from continuity, the free-surface tie of the
// top cells' pressure, the yield block's damping, the nested cells' blend and
// the continuity defect. Stamps 15 and 16.
void applyPressureCorrection(int f);

// k (5) or epsilon (6), cell work: eddy viscosity, cleared neighbour
// coefficients, production and sinks, wall laws; in thread parts when
// `parallel`.
void prepareTurbulenceCells(int equation, bool parallel, StrainRate strain = StrainRate::Compute);

// The k of the cells just before the k equation is solved, and the epsilon
// equation assembled from it: keepKOfIterationStart stores Ck;
// epsilonOnKeptK(true) puts in Ck the k the epsilon equation takes
// (epsilonEquationK of the kept and the solved k, flow/turbulence/
// epsilon_k.h) and epsilonOnKeptK(false) puts the solved k back. A kept k
// serves one epsilon equation: without a new one Ck stays as it is.
void keepKOfIterationStart();
void epsilonOnKeptK(bool on);

// The sources of k or epsilon after the production: boundary values
// (followed by stamp boundaryStamp when it is >= 0), vegetation, nested-block
// fluxes, fixed dead-end cells, wind at the surface and the deferred
// higher-order correction.
void addTurbulenceSources(int equation, int boundaryStamp);

// How the finish of a k or epsilon equation treats cells held by a wall law
// (Cap >= 1e20) and the neighbour lists of a second-order equation.
struct TurbulenceFinish {
  double relax;
  bool relaxHeldCells;
  bool listsOnce;
};

// Transient term, neighbour sum and relaxation of k or epsilon (Cf = phi),
// with the residual into MaxResidual[Equation]; thread parts by G 50 value 10.
void finishTurbulenceEquation(Vec1<double>& phi, const TurbulenceFinish& finish);

// The water-quality components (widens the range to the whole grid).
void componentStep(int f);

// --- Assembly rules shared by the steps -----------------------------------------

// Whether a step family takes its parallel form: NoThreads > 0 and its G 50
// switch not 1.
inline bool parallelForm(int switchValue) { return FSets.NoThreads > 0 && switchValue != 1; }

// Runs work(lo, hi) over the current cell range: cut into thread parts when
// `parallel`, else once over the whole range.
template <class Work>
void overCells(bool parallel, Work work) {
  if (parallel)
    inFlowParts(FirstCell, LastCell, work);
  else
    work(FirstCell, LastCell);
}

// Runs work(lo, hi) as overCells does, then measures MaxResidual[Equation]
// on the current range: each thread part measures its own cells in the same
// region and the parts' values are summed; the serial form calls
// computeResidual (with the discharge balance of the pressure correction).
template <class Work>
void overCellsMeasured(bool parallel, Work work) {
  if (parallel) {
    MaxResidual[Equation] = runCellParts([&work](int lo, int hi) {
      work(lo, hi);
      return computeResidualPart(lo, hi);
    });
  } else {
    work(FirstCell, LastCell);
    MaxResidual[Equation] = 0;
    computeResidual(FirstCell, LastCell);
  }
}

// Cap = Csource = 0 on first..last.
void clearEquation(int first, int last);

// The six neighbour coefficients (and the second-order ones for a
// second-order equation) = 0 on first..last.
void zeroNeighbourCoefficients(int first, int last, int equation);

// Cap += the neighbour coefficients of each cell of first..last: the six
// neighbours, the second neighbours for a second-order equation, and the
// multi-neighbour lists (twice for second order unless listsOnce: a cell with
// lists has no second neighbours of its own).
void addNeighbourSum(int first, int last, bool listsOnce = false);

// Velocity relaxation on first..last: Cap *= InvRelaxVel, then Csource +=
// Cap (1 - RelaxVel) phi.
void relaxVelocity(int first, int last, Vec1<double>& phi);

// Cap += 1000 Cvol for the dead-end cells (F 96) of first..last.
void fixDeadEndCells(int first, int last);

// The surface fluxes of the current surface range, in thread parts when
// `parallel`.
void assembleFluxes(bool parallel);

// The neighbour coefficients of the current equation on the current surface
// range: second-order upwind when `second` (no thread parts), else the power
// law, cut into thread parts when `parallel`.
void assembleCoefficients(bool parallel, bool second);

// The multigrid rule and the block-correction rule of the current equation.
void multigridAndBlockCorrection(int f);

// The bugtrap dump of inner iteration f when F 218 asks for it.
void bugtrapRule(int f);

// Steep-bed cells (bed-cell area over bottom area above 1.1) and cells that
// are a column on their own.
bool steepCell(int c);
bool singleCellColumn(int c);

// Net outflow of a cell from the surface fluxes (kg/s).
double netOutflow(int c);

// Cf_old (and Cf_old2 for second order in time) point at the previous-time
// values of the equation.
void pointOldValues(Vec1<double>& old, Vec1<double>& old2);

// The velocity component n (1 U, 2 V, 3 W) and its copies.
Vec1<double>& velocity(int n);
Vec1<double>& velocityOld(int n);
Vec1<double>& velocityOld2(int n);
Vec1<double>& pseudoVelocity(int n);

// The sources that every equation's options may ask for: vegetation,
// nested-block interface fluxes and density currents.
void optionalSources(int equation);

// Wind, temperature buoyancy and Coriolis sources of velocity component n.
void addExtraMomentumSources(int n);

// CinvAp = 1 / Cap on first..last; a centre coefficient below 1e-30 or above
// 1e20 ends the process through reportBadCap.
void setInverseCap(int first, int last);

// Wall-clock stamp n of the step timings.
void stamp(int n);

}  // namespace quelm
