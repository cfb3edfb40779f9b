// Equation solvers: improve the variable `Cf` of the current equation
//
//   Cap[c] Cf[c] = sum over the neighbours nb of Ca_nb[c] Cf[nb] + Csource[c]
//
// in place, over a range of cells. Every solve makes a fixed number of point
// sweeps; convergence is judged by the callers' outer iterations. A value is
// fixed by adding 1e30 to Cap and 1e30 times the value to Csource. Element 0
// of Cf and Cf_work stands for a missing neighbour and holds 0.
#pragma once

namespace quelm {

// Solves the current equation (Equation) for Cf on FirstCell..LastCell, or on
// the yield blocks, with 3 x SolverSweeps[Equation] sweeps by the method that
// the options choose (F 164, F 170, F 206, F 236, G 50).
void solveEquation();

// Symmetric point Gauss-Seidel over first..last: `sweeps` cycles of a forward
// and a backward pass in place (one cycle on multi-neighbour grids).
void sweepGaussSeidel(int first, int last, int sweeps);

// The coupled five-variable sweep of the fast flow solver: niter symmetric
// cycles over rows 0..4 (U, V, W, k, epsilon) of CfVar, sharing the
// neighbour coefficients, with the sources of CsourceVar and the reciprocal
// centre coefficients of CinvApVar.
void solveCoupledSgs(int first, int last, int niter);

// The parallel point-iterative methods of F 164 (27 to 33; other values above
// 20 fall back to serial methods) over first..last with niter cycles.
void solveLinearSystem(int first, int last, int niter);

// The tridiagonal (Thomas) solution along the water columns, lateral
// neighbours taken from the current values.
void solveVerticalTDMA();

// BlockCorrectionMode (F 98): one system of lines per block, or one across
// all blocks; other values switch the line correction off.
enum BlockCorrectionModes { BlockCorrectionPerBlock = 0, BlockCorrectionAcrossBlocks = 1 };

// The additive line correction of the current equation, called before
// solveEquation when K 5 asks for it: moves Cf of every line of cells of the
// computed 3D blocks by one value per line, from a tridiagonal system of the
// equation summed over the lines of constant j, then of constant i. Nothing
// is done with the second-order stencil, on F 137 grids or for other modes.
void applyBlockCorrection();

// The point solver of the horizontal coarse levels: east, west, north and
// south neighbours only, `count` iterations.
void solveLinearSystem2D(int first, int last, int count);

// The suspended-sediment equation of grain size a (1..NoSizes), solved for
// Cf over FirstCell..LastCell with exactly 5 iterations of a forward and a
// backward pass, whatever the residual. The size's own centre coefficient,
// source and bed/top coefficients (CapSize, CsourceVar, CatSize, CabSize)
// join the shared side coefficients; with the second-order stencil the whole
// single equation is used instead. With F 253 = 1 the bed cells also take
// the pick-up from the active bed layer, kept in BErosionFlux[a]. The method
// follows F 164: column partitions (31, 33), serial sweeps (21..29) or
// in-place sweeps on the threads' blocks of cells (otherwise).
void solveSedimentConc(int a);

// The same equation on the bed cells of FirstCell..LastCell only (the cells
// with no cell below), with their four side neighbours: 5 iterations of
// column partitions (F 164 31, 33), in-place sweeps on the threads' blocks
// (F 206 20..30) or serial sweeps. Other cells keep their values.
void solveBedCellConc(int a);

// --- Multigrid ---------------------------------------------------------------
//
// Coarse levels after the fine grid: level 2 has one cell per water column of
// the computed 3D blocks, each further level joins up to 2 x 2 cells of the
// level below. Their cells follow NoCells and their blocks NoBlocks (from
// MultigridColumnBlock); neither count changes. NoGridLevels counts the levels
// with the fine grid as level 1.

// Builds the levels anew for the present grid: the number of levels from the
// largest extent x of the computed 3D blocks (floor of ln x, plus 3, as far
// as the level tables hold), the coarse cells with their lateral neighbours,
// CmgLinks (parent in slot 0; a column cell has its first and top fine cell
// in 1 and 2, a group cell its children south-west, north-west, north-east,
// south-east in 1..4) and the level blocks (type 2, skipFlag the level). A
// last level of one cell is dropped. Without a computed 3D block no levels
// are built and the log says so. A coarse cell number reaching MaxCeller
// ends the process with exit code -1.
void makeMultigridCells();

// The rule of the flow solvers and of the grid regenerations: the levels are
// built when F 168 is above 0 and the last block is a 3D block (not a
// depth-averaged layer).
void refreshMultigridCells();

// One multigrid step of the current equation (1..6) before its point solve.
// The pressure correction (4) gets the column-wise coarse solution as its
// values; U, V, W, k and epsilon get a coarse correction from their residual
// fields added. Rebuilds the levels when the grid has changed since they were
// built.
void solveMultigrid();

// The same for the two-dimensional water-level equation on the bed cells
// (the first fine cell of each column): the coarse solution replaces the
// bed-cell values.
void solveMultigrid2D();

// The grid levels of the multi-level flow solution (F 152 = levels), built
// right after the grid generator and before the geometry: from the counts of
// the 3D grid, level 2 has one cell per column (from the corners of its
// bottom and top cells) and each level L >= 3 a cell for every 2 x 2 group of
// level L - 1 whose four cells exist; all with corner points, surfaces and
// neighbours, appended as blocks (NoBlocks grows, skipFlag the level), joined
// across the block connections. FirstCell and LastCell hold the last level's
// range. Full arrays end the building with a message in "rezizo"; the levels
// made so far stay.
void buildGridLevels(int levels);

// At the start of a flow computation: with F 168 above 0, a K 5 multigrid
// choice (10..12) for U, V, W, k or epsilon without their residual fields
// (F 153 = 1) is refused with exit code -1.
void checkMultigridChoices();

}  // namespace quelm
