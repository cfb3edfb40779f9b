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

// --- Services still to be built --------------------------------------------
//
// Entry points that the flow solver already calls; until they are built
// each logs once that it is not built and leaves Cf as it is.

// One multigrid solution of the current equation on the coarse levels.
void solveMultigrid();

// Appends the coarse cells of the multigrid levels after the fine cells.
void makeMultigridCells();

}  // namespace quelm
