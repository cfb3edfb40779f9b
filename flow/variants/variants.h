// Flow-solver variants.
#pragma once

namespace quelm {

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
void solveFlowHydrostatic();
void solveFlow2DBlock();
void solveFlowGroundwaterBlock();  // letter D
void computeGroundwater();         // letter G

// Letter L: the explicit shallow-water equations on the 2D block (the last
// block, blockType 1), iterGlobalMax steps of TimeStep with the geometry
// recomputed after each (flow/variants/shallow_water.h). Returns 0 when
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
// (flow/steps.h), then the fixed dead-end cells (F 96) and the doubled centres
// of flagged triangular cells (F 235 = 11) and steep-bed cells (F 291).
void addMomentumSources();

// The pressure-correction step of inner iteration `inner`: fluxes from the
// new velocities, the correction equation in the array Cf points to on entry
// (its start 0), the solve, the correction's level, the SIMPLE corrections of
// fluxes, velocities and pressure, and the continuity defect (ContDefect,
// DefMax, DefMaxCell) with MaxResidual[4]. Needs CinvAp of the U equation
// just assembled. Leaves Equation at 4.
void solvePressureCorrection(int inner);

// The k (equation 5) or epsilon (6) equation: production and wall laws as
// sources, relaxation by the K 3 factor of the equation, the residual into
// MaxResidual[equation], the multigrid step for K 5 = 10 and the solve; k is
// kept at MinKinen (F 138) or above, epsilon is not limited. Leaves Cf on Ck
// or Ceps and Cf_old on its old-time array.
void solveTurbulence(int equation);

}  // namespace quelm
