// The three-dimensional water-flow solver.
//
// flow/ stands in rooms, each with a header of its own name that says what
// it holds: discretisation/ (the assembly of one cell equation), steps/
// (the equation steps of an inner iteration and the SIMPLE corrections),
// drivers/ (the outer iterations), watchers/ (residuals, convergence,
// reports, checks), block_coupling/ (process interfaces and nested blocks),
// turbulence/ and variants/. This header declares the solver's services;
// hooks.h, flow_parts.h and flow_variables.h serve every room.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quelm {

void watersolve();
void watersolve_fast();

// QuietFlag for this iteration or time step: 0 (monitor lines written) with
// the debug letters D and E, in the first nine iterations, every tenth up to
// 99, in the last, and every PrintInterval-th; 1 otherwise.
void setQuietFlag();

// Prepares a flow computation on the whole grid: the residual norms and the
// inflow k and epsilon of the discharge groups (from the inflow discharges,
// the wind or F 200), the working relaxation factors from K 3, the starting
// flow field while FlowFieldReady is 0, and on every call the initial
// temperature and component profiles and the cell roughness. Needs the grid
// geometry and the discharge-group surfaces. Ends the process with exit code
// -1 in MPI block mode when group 1 carries no discharge.
void setResidualNorms();

// Lays the initial temperature and component profiles once in a run, as
// setResidualNorms does, for a result written before anything is computed.
void layComponentStartValues();

// Runs `write` with the eddy-viscosity arrays holding the viscosity of the
// momentum equations, as the viewer files show it (they hold that of the
// equation solved last otherwise; the epsilon equation's is 1/1.3 of it),
// then puts the arrays back whole, so the flow does not change. The wrapper
// of the result writes that the process sets when it starts.
bool writeWithMomentumViscosity(bool (*write)());

// The relaxation factor of K 3 for equation 1..6 within its band: strictly
// between 0.001 (0.01 for k and epsilon) and 2, else the band's lower end.
double relaxationFactor(int equation);

// --- Residuals --------------------------------------------------------------
//
// The residual of a cell of the current Equation is the imbalance of its
// equation with the values in Cf (for the pressure correction, equation 4,
// its Csource); cells whose Cap is 1e15 or more hold fixed values and are
// left out. With ResFieldFlag (F 153) 1 the cell residual divided by Cap
// (equation 4: Csource) goes to the residual field of equations 1..6;
// otherwise large cell residuals are reported to the process log. A
// ResidualNorm below 1e-10 ends the process with exit code -1.

// Why the residual norms are not set, for that refusal: the inflow groups
// without a discharge, each with the F 237 line that gives it one, or the
// want of inflow faces.
std::string missingDischargeAdvice();

// The pressure correction's residual sum, from the sum of its cells'
// |Csource| (kg/s) and the net discharge of the groups (inflow minus
// outflow, kg/s). Where no cell can take in water, that net discharge stays
// in the sources however well the step has converged, and it is taken off
// (its magnitude counts, so an overshoot never looks converged). Where the
// water surface takes it in (its storage under the column volume balance
// or the kinematic levels, or an open surface), a converged step's sources
// vanish and the whole sum counts: taking the net inflow off there made a
// flood's converged steps read as large as the inflow's rise.
double continuityResidualSum(double absoluteSum, double groupBalance, bool surfaceTakesWater);

// Adds the sum of |cell residual| over cells first..last divided by
// ResidualNorm[Equation] to MaxResidual[Equation]. For the pressure
// correction with the residual field on, the sum is continuityResidualSum's.
void computeResidual(int first, int last);

// The same sum for one thread's part of a range, normalised, without the
// discharge balance; touches no MaxResidual. Safe to call from several
// threads at once on disjoint parts.
double computeResidualPart(int first, int last);

// Sets MaxResidual[Equation] to the residual of first..last, the range cut
// into NoThreads parts that the threads measure side by side.
void computeResidualInParts(int first, int last);

// The residuals of the coupled system of the fast solver (CfVar with the
// inverted centre coefficients CinvApVar and the sources CsourceVar, slots 0
// U, 1 V, 2 W, 3 k, 4 epsilon, the neighbour coefficients of U) on
// FirstCell..LastCell: MaxResidual[1], [2], [3], [5], [6] are set to the sum
// of |cell residual / Ap| divided by the equation's ResidualNorm; a slot
// whose Ap is 1e14 or more holds a fixed value and is left out. With
// ResFieldFlag 1 each counted residual / Ap goes to the residual field of
// its equation. First checks all six norms: one below 1e-10 ends the process
// with exit code -1.
void computeResidualCoupled();

// --- Pressure correction ----------------------------------------------------

// Fills Cae .. Cab of the pressure-correction equation for the surfaces
// FirstSurface..LastSurface from CinvAp (and, with MultiNeighbourFlag, the
// neighbour lists of cells FirstCell..LastCell); a surface with one cell
// gets 0. Sets neither Cap nor Csource.
void computePressureCorrectionCoefficients();
// The parts of computePressureCorrectionCoefficients, for a caller that runs
// the surfaces in its own thread parts (not on a grid of several neighbours
// per side): the check of the surface range (a stop when it lies outside the
// arrays) and the coefficients of the surfaces lo..hi.
void checkPressureCorrectionSurfaceRange();
void pressureCorrectionCoefficientsOfSurfaces(int lo, int hi);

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
// With ContinuityTerms::WaterBalance the storage terms (of the surface
// solution, of the last surface update and on Cap) are left out, so that the
// sources hold only the water that enters and leaves each cell: the
// kinematic surface moves its columns by that balance.
enum class ContinuityTerms { All, WaterBalance };
void computeContinuitySource(ContinuityTerms terms = ContinuityTerms::All);
// The parts of computeContinuitySource: its cells, the net outflow of the
// cells lo..hi into Csource, and the terms added after it.
void continuityCellRange(int& first, int& last);
void netOutflowOfCells(int lo, int hi);
void finishContinuitySource(ContinuityTerms terms);
// The water (kg/s) that the term of discharge group g puts into the cells of
// its faces (negative for an outflow), as computeContinuitySource adds it on
// the finest level for the current GroupDischarge; Csource is left as it was.
double groupTermOnCells(int g);

// --- SIMPLE corrections -----------------------------------------------------

// Carries the solved pressure correction p' (Cf) into the flow field: the
// fluxes of the two-sided surfaces first..last surface by the F 157 variant,
// the direction of flow of cells that receive no water (F 7 E), the cell
// velocities (correctCellVelocities), the column water-level change
// (BedChangeContinuity 1 or 2), Pres += RelaxPres p' (F 171 <= 1) and the top
// cells of free-surface option 11, on the cells first cell..last cell.
// SkipPressureSolve 100 and 101 set or add 0.2 Csource to Pres instead; other
// positive values change nothing. `innerIter` decides whether the fixes of
// cells without inflow are logged (only in the last inner iteration).
// Writes only the given ranges' fluxes and cells, except that the flow
// direction fix may write a neighbouring surface: serial only with F 7 E.
void correctVelocitiesAndPressure(int innerIter, int firstSurface, int lastSurface, int firstCell, int lastCell);

// The same corrections for FirstSurface..LastSurface and FirstCell..LastCell,
// the ranges cut into NoThreads parts that the threads correct side by side
// (serially with NoThreads 0, OmpSwitches[4] 1 or F 7 E); the top cells of
// free-surface option 11 are set after all parts, so that they read the
// corrected pressure of the cell below wherever the parts are cut.
void correctVelocitiesAndPressureInParts(int innerIter);

// The velocity step of the corrections: U, V and W of cells first..last
// corrected with the differences of p' (Cf) across each cell, by the variant
// that BedFaceCorrection, VelocityCorrectionVariant, SteepBedCorrDivisor and the surface method select.
// Writes only the velocities of the range.
void correctCellVelocities(int first, int last);

// The two optional limiters applied after the corrections, serially, on
// FirstCell..LastCell and FirstSurface..LastSurface: the pressure of an edge
// cell of a one-cell column kept within the F 136 water-surface slope of its
// closest neighbour, and (F 203 1..3) the vertical velocities and fluxes at
// horizontal surfaces limited by the horizontal speed. Does nothing with
// both off (the defaults).
void adjustEdgePressures();

// --- Pressure coupling between processes ------------------------------------
//
// Each exchanges one value per interface cell with the neighbouring
// processes, in the order of UpstreamCells and DownstreamCells; every process
// of a chain must call it at the same point. A neighbour whose interface line
// holds another number of cells ends the process with exit code -1. With one
// process nothing is exchanged.

// The pressure of the neighbour's cell one line beyond each interface cell
// and its centre height (tag 45), for the pressure gradient of the interface
// cells: exchanged with both neighbours once the pressure has changed. The
// neighbour's pressure is moved to this block's level by the difference of
// the two blocks' pressures in the shared cell.
void exchangePressureBeyondInterfaces();

// Calls visit(c, side, pressure, height) for each interface cell c with a
// cell beyond it: side -1 where the cell beyond lies on its west (the
// upstream line), +1 on its east (the downstream line).
using PressureBeyondVisit = std::function<void(int, int, double, double)>;
void forEachPressureBeyondInterface(const PressureBeyondVisit& visit);

// The pressure and centre height beyond interface cell c on `side` (-1 west,
// +1 east); false where c is no interface cell of that side or has no cell
// beyond it.
bool pressureBeyondJoin(int c, int side, double& pressure, double& height);

// BlockCouplingMode 1 (tag 41): the pressure-gradient correction from the
// pressures beside the interface lines of the neighbours, added to Csource
// of the interface cells for the U (Equation 1) and V (2) equations; other
// equations exchange and add nothing.
void exchangeBoundaryPressureSource();

// BlockCouplingMode 2 (tag 44): the correction from the pressure differences
// between the interface cells of both sides, for U and V as above.
void exchangeBoundaryPressureSource2();

// BlockCouplingMode 3 (tag 44, downstream only): the pressures of the
// upstream interface cells move a fifth of the way towards the previous
// process's pressures of the same cells.
void exchangeBoundaryPressure();

// The pressure correction of a block is held at a cell of its own, so each
// block of a chain would keep a pressure level of its own and the shared
// columns' two copies would differ by a constant where the flow agrees. The
// chain takes the level of its last block instead: each process receives
// the pressures of the shared column from its downstream neighbour (tag 46),
// and every process learns every join's level difference (one Allgather).
// With `held`, this block's pressures of FirstCell..LastCell move by the
// sum of the differences from its own join to the end of the chain; without
// it (a level the surface fixes) they stay. Every process of a block-mode
// chain must call it at the same point, whatever its `held`; with one
// process or outside block mode it does nothing.
void alignChainPressureLevel(bool held);

// What process `rank` adds to its pressures to take the last block's level:
// the sum of the level differences `steps` (a process's downstream
// neighbour's pressure in the shared cells less its own, 0 for the last
// process) from its own join to the end of the chain.
double chainLevelShift(const std::vector<double>& steps, int rank);

// BlockCouplingMode 8: with PresRefJ of this process non-zero, every
// pressure of FirstCell..LastCell more than 9810 Pa above the pressure of the
// reference cell (the bottom cell of column (iFirst, PresRefJ) of block 1) is
// set back to it. No messages.
void limitPressureToReference();
// --- Convergence check --------------------------------------------------------

// Monitors the flow computation after each inner iteration `innerIter`:
// writes the monitor lines and the residual log line, and decides from the
// residuals MaxResidual[1..6] whether the computation goes on. Returns 1 when
// it must stop now (converged with results written; diverged or continuity
// lost, with MPI finished and ErrorFlag set; debug stop), else 0. A residual
// that keeps growing past 5e8 is flushed up to F 219 times instead.
int checkConvergence(int innerIter);

// Block mode (F 308) runs each of K 1's outer iterations in every process,
// so that the chain's exchanges stay in step. True, in a steady run, once
// the largest residual of every process of the chain is below the round-off
// level of kBlockRoundOffResidual: the remaining iterations would change
// nothing, and every process leaves the loop at the same iteration. A
// collective call in a chain: every process calls it at the same point.
inline constexpr double kBlockRoundOffResidual = 1e-12;
bool blockModeAtRoundOff(double largest);

// With F 293 = 1, appends the residuals of the outer iteration just ended to
// `vexlin`: one line for every outer iteration, reported in the log or not.
void appendResidualFileLine();

// The structured column (i, j) of cell c, the cell of a largest residual,
// when it has a bed cell; else -1, -1.
void defectColumn(int c, int& i, int& j);

// --- Discharge through the groups' faces -------------------------------------

// What discharge group `group` carries: the discharge it is given (m3/s),
// what passes through its listed faces by the velocities of the cells beside
// them (m3/s, into the grid for an inflow group, out of it for an outflow
// group), its listed faces and those of them that are not a boundary face of
// one cell of the grid, and whether the run imposes its discharge (an
// outflow group that follows the cell velocities or the depths does not).
struct GroupCarriage {
  int group = 0;
  bool inflow = true;
  bool imposed = true;
  double given = 0;
  double through = 0;
  long faces = 0;
  long strayFaces = 0;
  // Over a chain of processes: the processes whose blocks hold faces of the
  // group ("1", "2, 3"), empty when none does (its kind is then unknown).
  std::string processes;
};

struct DischargeGroup;

// Whether the run imposes group d's discharge: not for an outflow group
// whose outflow follows the cell velocities or the depths (F 36 with its
// outflow surfaces and F 180), which passes what the flow brings.
bool dischargeImposed(const DischargeGroup& d);

// Largest difference, relative to the given discharge, between what a group
// carries through its faces and what it is given.
inline constexpr double kGroupDischargeTolerance = 0.01;
// A share of its discharge by which a group's faces differ from what it is
// given that the group's line in the log names (rounding lies far below).
inline constexpr double kGroupDischargeNoted = 1e-4;

// A group carries its discharge when it has faces, all of them boundary
// faces of the grid, and, where the run imposes its discharge, passes it
// within kGroupDischargeTolerance.
bool carriesItsDischarge(const GroupCarriage& r);

// Every group given a discharge (GroupDischarge above 0), in group order.
std::vector<GroupCarriage> groupCarriages();

// Whether every group given a discharge carries it ("Solution converged"
// requires it). A process of a chain sees only its part of a group: true.
bool groupsCarryTheirDischarge();

// A transient run reports what the groups carried over its last time step:
// recordGroupCarriagesBeforeSurfaceMove() takes it before every surface
// update of a step (the update regenerates the grid, whose new cells hold no
// fluxes of the step), recordGroupCarriagesOfStep() at the end of a step
// that had none. The figure is what the faces let into or out of the grid,
// not what the cells beside them pass on: under a moving surface those
// cells store part of it. forgetGroupCarriagesOfStep() when a flow
// computation starts. Nothing outside a transient run.
void forgetGroupCarriagesOfStep();
void recordGroupCarriagesBeforeSurfaceMove();
void recordGroupCarriagesOfStep();

// Every group given a discharge on any process of a block-mode chain, over
// the whole chain: its kind and given discharge from the processes that
// hold its faces (the sum of what each gives it), its faces and what passes
// through them summed over those processes. Every process of the chain must
// call it at the same point (it gathers from all of them). Outside a chain,
// and with several processes not in block mode, groupCarriages().
std::vector<GroupCarriage> chainGroupCarriages();

// Whether every group of `carriages` carries its discharge; true with
// several processes not in block mode, each of which computes the whole
// grid alone.
bool groupsCarryTheirDischarge(const std::vector<GroupCarriage>& carriages);

// One log line per group given a discharge: given, through its faces (in a
// transient run over its last time step, which a line says). In a chain
// each log lists the groups whose faces its block holds, then every
// group of the chain (`chain`, from chainGroupCarriages).
void logGroupCarriage(const std::vector<GroupCarriage>& chain);

// The discharges of the groups with faces in this grid, for the message of
// a mass defect: what the inflow groups bring in and the outflow groups
// take out, each group named, and, where the two differ in a single
// process whose outflow does not follow the flow, what to change. One line.
std::string groupBalanceText();

// --- What the user sees of a flow computation --------------------------------

// The largest normalised residual below which the flow counts as converged,
// and as having answered a surface move.
inline constexpr double kFlowConvergedBelow = 0.001;

// How a flow computation ended: converged (largest residual below
// kFlowConvergedBelow and the surface settled), at its iteration limit above
// it or with the surface still moving (`surfaceMoving`), a transient run
// (which steps through time instead of converging), or stopped on an error.
// GroupsShort: the residuals are below kFlowConvergedBelow but a discharge
// group does not carry its discharge (groupsCarryTheirDischarge).
enum class FlowEnd { Converged, Unconverged, SurfaceMoving, Transient, Stopped, GroupsShort };
FlowEnd flowEndState(bool transient, bool error, double largest, bool surfaceMoving = false);

// Before a flow computation: its first residual line names the columns again.
void beginFlowReport();

// The residual line of an outer iteration ("Iter: n, Resid: ..." with the
// six equations' residuals), with the column names before the first one;
// on process 1 with a terminal as standard output also a progress line.
void logResidualLine();

// Watches the largest residual `largest` of steady outer iteration `iter`
// for a stall (no fall by a tenth in many iterations) and says in the log
// when the residuals stall and when they fall again; the end of the
// computation says it too.
void watchResidualStall(int iter, double largest);

// Why a steady run whose flow's residuals are below kFlowConvergedBelow is
// not converged on its moving surface: the tests of the settled surface
// that fail (no update yet, a level still moving, the surface off its
// top-cell pressures), each with where and by how much. Empty when the
// surface passes them or does not move. `referenceCellCounts` as for
// steadySurfaceStillMoving (flow/drivers/steady_surface_schedule.h).
std::string surfaceHoldText(bool referenceCellCounts = true);

// Called with the largest residual of a steady outer iteration that did not
// converge: when the flow's residuals are below kFlowConvergedBelow and the
// surface holds the run (surfaceHoldText), the log says so, once for each
// test that holds it in a flow computation.
void noteSurfaceHoldsRun(int iter, double largest);

// For a steady run whose settled surface stands off its pressures and whose
// method does not correct it: ": F 36 = ... ; try one of them" naming the
// methods measured to converge where the run's method ended so, or empty
// when none has been measured.
std::string uncorrectedSurfaceRemedy();

// After a flow computation: the last iteration, its residuals and how the
// computation ended; a warning (and FlowEndedUnconverged) when a steady
// computation reached its iteration limit unconverged.
void endFlowReport();

// Writes the diagnostics of a diverged computation at the cell DefMaxCell and
// the viewer files that show where it went wrong.
void reportDivergence();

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

// --- Grid regeneration after a change of the water or bed levels -----------

// Who moved the levels: the free-surface update, the reference-level
// correction that replaces it (F 116), a bed-change step, or the per-block
// surface update (F 36 = 1, 11..19), which runs every iteration and so logs
// no line per regeneration.
// SurfaceLowerLayer rebuilds the groundwater block under block 1 alone (the
// per-block update while that block is the one computed); every other origin
// regenerates the whole grid.
enum class RegridOrigin { Surface, Surface2DLL, BedChange, SurfaceBlock, SurfaceLowerLayer };
enum class RegridMoment { Before, After };

// Writes the results with "Written from surface, before grid update" (or
// after, or from surface2DLL or bedchange) as origin text when
// DebugResultIter (P 15) is not 0 and Iter has passed it.
void writeRegridResults(RegridOrigin origin, RegridMoment moment);

// Rebuilds the grid from the moved structured levels (Unstructure), with the
// flow levels of F 152 after a bed change, its geometry, the computation
// range, the columns and the carried-over cell values (updateGridIndexes),
// the fluxes of the new grid (after a surface update with their
// pressure-weighted term, after a bed change without it), and the
// multigrid cells of F 168; then the results of P 15 "after grid update". A
// generator that reports a failure ends the run (exit -3 when its arrays
// could not be allocated, else -1) instead of going on with a partial grid.
// After a surface update, a level that is not a number, beyond 1e6 m or
// further below the bed than the deepest water of the grid ends the run
// (exit -1) with a line naming the method and the grid point.
// The caller keeps the old values it needs first. Every process of a chain
// calls it at the same point.
void regenerateGridAfter(RegridOrigin origin);

}  // namespace quelm
