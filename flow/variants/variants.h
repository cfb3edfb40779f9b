// Flow-solver variants.
#pragma once

namespace quelm {

// Letter W with F 328 = 1, and the flow of each sediment time step under the
// same flag: the outer and inner iterations of the three-dimensional solver
// with the equations solved by the steps below (momentum, pressure
// correction, k and epsilon), the grid indexes renumbered at every start and
// no water-quality components inside the iterations. Cf and Cf_old are left
// as they were found.
void watersolveModular();

// F 152 >= 1: the flow solved on the grid levels appended to the grid, from
// the coarsest to the finest in every cycle (K 1 cycles; 20 in a sediment
// time step), each coarse level's correction carried to the next finer one.
// A level build that does not fit the capacities ends the run (-1).
void solveFlowMultiLevel();

// The fields U, V, W, Pres, k and epsilon of the finest level carried to the
// levels 2..F 152: a level-2 cell takes the mean of its water column (top
// cell included), a cell of a higher level the quarter sum of its four.
void restrictToFlowLevels();

// Keeps the values of the coarse levels at the start of a cycle.
void keepFlowLevelStart();

// The correction of level n (2 or more) carried to level n - 1: each cell
// below a level-n cell moves by what that cell gained since the start of
// the cycle (keepFlowLevelStart); k and epsilon stay at least F 138 and
// 1e-15.
void prolongateFlowLevel(int n);
// F 68 = 1: SIMPLE iterations of U, V and the pressure on the depth-averaged
// layer (one cell per water column, its momentum summed down the column),
// the layer pressure copied down the columns, U and V of the
// three-dimensional cells solved under it and W from continuity (F 69
// fourth value). F 68 = 3: the layer alone, all its values copied down the
// columns with W = 0. Outside the sediment loop they run K 1 outer
// iterations; inside it (F 37 not 0) one call is one time step, which adds
// TimeStep to Time and leaves Iter to the loop. A grid without a layer block
// ends the process (-1). A divergence, a continuity defect of the layer or a
// vanishing centre coefficient sets ErrorFlag.
void solveFlowHydrostatic();
void solveFlow2DBlock();
void solveFlowGroundwaterBlock();  // letter D
void computeGroundwater();         // letter G
// Logs the range of the groundwater levels that computeGroundwater left in
// the columns of the groundwater block (no file holds them); nothing before
// the first computation.
void logGroundwaterLevels();

// Letter L: the explicit shallow-water equations on the 2D block (the last
// block, blockType 1), iterGlobalMax steps of TimeStep with the geometry
// recomputed after each (flow/variants/shallow_water.h); Time and Iter
// advance with the steps, and the three-dimensional cells of each column
// take its layer cell's depth-averaged velocity for the result. Returns 0 when
// computed; kShallowWaterNotComputed when F 311 or the 2D block is missing
// (the shared log "rezizo" says which); kShallowWaterStopped when a step
// gave a depth at or below 0 or a value that is not a number (logged with
// the step, the cell and its Courant number).
inline constexpr int kShallowWaterNotComputed = 1;
inline constexpr int kShallowWaterStopped = -1;
int solveShallowWater();

// --- Equation steps of the solver variants ----------------------------------
//
// Each step assembles its equation over the current cell and surface range
// (FirstCell..LastCell, FirstSurface..LastSurface) and solves it. With
// NoThreads > 0 the ranges are cut into NoThreads parts that the threads
// assemble side by side, unless the step's G 50 switch sends it back to one
// serial call; either way the step assembles the same equation (the column
// averaging of CinvAp, F 327, belongs to the parts alone), and the residual
// sums of the parts are added into one shared value.

// The momentum equations U, V and W (W left out when WContinuityOption is
// set) of inner iteration `inner` (1-based): one set of neighbour
// coefficients for U, reused by V and W unless their scheme differs; sources,
// transient term, neighbour sum and relaxation by RelaxVel; CinvAp = 1 / Cap
// of U; the residual of each component into MaxResidual[1..3]; the extra
// solver steps of K 5 and the solve. Leaves Equation, Cf, Cf_old (and Cf_old2)
// at the last component solved.
void solveMomentum(int inner);

// Every source of the current momentum equation (Equation 1, 2 or 3) on the
// current cell range, on the main thread, after Cap and Csource were cleared
// and the wall and pressure-gradient terms added: see addMomentumSourceTerms
// (flow/steps/steps.h), then the fixed dead-end cells (F 96) and the doubled centres
// of flagged triangular cells (F 235 = 11) and steep-bed cells (F 291).
void addMomentumSources();

// The pressure-correction step of inner iteration `inner`: fluxes from the
// new velocities, the correction equation in the array Cf points to on entry
// (its start 0), the solve, the correction's level, the SIMPLE corrections of
// fluxes, velocities and pressure, and the continuity defect (ContDefect,
// DefMax, DefMaxCell) with MaxResidual[4]. Needs CinvAp of the U equation
// just assembled. Leaves Equation at 4.
void solvePressureCorrection(int inner);

// The pressure-correction step as the modular solver runs it: that of
// solvePressureCorrection with the rules the three-dimensional solver's step
// adds: the F 36 = 6 surface update at the last inner iteration (returns 1:
// the solver returns), the kinematic surface change gathered there with
// F 36 = 50, the relaxed inverse centre coefficients of U (F 171 = 1) and the
// smoothed correction of triangular cells (F 235 = 6). previousLargest is the
// largest residual of the previous inner iteration.
int solvePressureCorrectionModular(int inner, double previousLargest);

// The k (equation 5) or epsilon (6) equation: production and wall laws as
// sources, relaxation by the K 3 factor of the equation, the residual into
// MaxResidual[equation], the multigrid step for K 5 = 10 and the solve; k is
// kept at MinKinen (F 138) or above, epsilon is not limited. Leaves Cf on Ck
// or Ceps and Cf_old on its old-time array.
void solveTurbulence(int equation);

// The horizontal momentum equations U then V of the depth-averaged
// solutions on the current range, with the neighbour coefficients of U in
// place: mode 2 on the layer block, each layer cell taking the boundary
// terms and buoyancy forces of its column; mode 3 on the three-dimensional
// cells. Wind, Coriolis and buoyancy as the options ask. A U centre
// coefficient below 1e-30 is reported in the shared log, sets ErrorFlag and
// ends the call before V. Leaves Cf on V (on its entry value after the
// stop); the caller puts Cf and Cf_old back.
void solveMomentumColumns(int mode);

}  // namespace quelm
