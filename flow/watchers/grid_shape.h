// The shape of the grid's cells as it bears on the solver settings: how
// much longer than wide and than tall the cells are. The log states the
// largest ratios at the start of a steady flow computation with the
// relaxation that converges on such cells.
#pragma once

#include <string>

namespace quelm {

// The largest ratios over the cells: the longer horizontal side over the
// shorter one, and the longer horizontal side over the height.
struct GridShape {
  double lengthToWidth = 0;
  double lengthToHeight = 0;
};

// The shape with one more cell of sides dx, dy (horizontal) and dz (height)
// in metres; a cell with a side that is not positive adds nothing.
GridShape withCell(GridShape shape, double dx, double dy, double dz);

// Cells of at most these ratios are the near-square ones on which k and
// epsilon converge soonest relaxed 0.9; longer or flatter cells need 0.6.
inline constexpr double kNearSquareLengthToWidth = 3;
inline constexpr double kNearSquareLengthToHeight = 20;

// Whether the shape is one of near-square cells.
bool nearSquareCells(const GridShape& shape);

// The K 3 line of the recommended settings for cells of this shape: on
// near-square cells everything relaxed 0.9; on longer or flatter ones k
// and epsilon 0.6, and under a fixed surface U, V and W 0.8 (on the
// elongated shapes of the bench matrix 1.0 to 1.9 times fewer iterations
// than 0.9; under a moving surface, and on near-square cells, 0.9 serves
// as well or better). The pressure correction is relaxed pressureRelax:
// 1 under the consistent coupling (F 171 1) of the SIMPLE loop,
// kCoupledSolverPressureRelax for the fast solver under a fixed surface.
std::string recommendedRelaxationLine(const GridShape& shape, bool surfaceMoves, double pressureRelax = 1);

// The shape of the cells 1..NoCells of the present grid.
GridShape gridShape();

// The pressure relaxation of the fast solver's (F 170) K 3 line under a
// fixed surface; under a moving surface the default relaxation served better.
inline constexpr double kCoupledSolverPressureRelax = 0.3;

// The advice of the "Grid shape" line under the fast solver, which diverges
// with the unrelaxed pressure correction of the recommended lines; with a
// nested window (`window`) the relaxed lines diverged too, and the default
// relaxation is asked for, as under a moving surface.
std::string coupledSolverRelaxationAdvice(const GridShape& shape, bool surfaceMoves, bool window = false);

// The line a divergence report adds when the fast solver ran with its
// pressure correction relaxed above 0.5 (K 3 value 4), empty otherwise.
std::string coupledSolverDivergenceNote(bool fastSolver, double pressureRelax);

// Writes the largest ratios of the grid to the log with the K 3 line of the
// recommended settings that suits them, or under F 170 the advice above.
void logGridShape();

// The most cells one water column of the present grid holds.
int tallestColumnCells();

// The columns of the present grid, and those whose bottom cell has a
// neighbour on all four sides (none of them at a side wall or an end).
struct ColumnCount {
  int columns = 0;
  int awayFromWalls = 0;
};
ColumnCount countColumns();

// The note of the "Grid shape" line for k-epsilon on a layered grid whose
// every column touches a side wall or an end: the side-wall law then sets
// epsilon in every cell, the equation of epsilon computes nothing (its
// residual reads 0), and the eddy viscosity and the velocity profile are
// those of the wall, not of the bed (a channel 300 m x 4 m x 1.2 m of 12
// layers in 2 columns across: the surface speed 1.4 times the bed cell's,
// where 4 columns across give 2.4 times, as the log law does).
// Empty when some column lies away from the walls, for one cell per column
// and for other turbulence models.
std::string sideWallColumnsNote(int model, const ColumnCount& count, int columnCells);

// Why turbulence model `model` (F 24) cannot give the velocity profile of a
// grid whose columns hold up to `columnCells` cells; empty when it can.
// F 24 3 sets k and epsilon of every cell from the wall law at half the
// cell's horizontal size, the same distance at every height: over more
// than one layer the eddy viscosity comes out uniform and the velocity
// nearly so (a straight channel of 10 layers gave 0.98 to 1.04 m/s from bed
// to surface, where k-epsilon gives 0.71 to 1.21 m/s, and a slope 15 %
// too small).
std::string turbulenceModelGridRefusal(int model, int columnCells);

// Stops the run with that reason when the present grid is one the model
// cannot serve.
void refuseTurbulenceModelForGrid();

// The warnings for the convection schemes of K 6 (`scheme`[1..6]) that a
// straight channel of near-square cells did not converge with: a
// higher-order scheme on k or epsilon with their relaxation (`relaxK`,
// `relaxEps`) above 0.6 diverged within 5 outer iterations; K 6 1, 12, 13
// and 17 on k and epsilon did not converge relaxed 0.6 either, and SMART
// (12) stalled on U, V and W as well. Empty when none applies.
std::string schemeRelaxationAdvice(const int scheme[7], double relaxK, double relaxEps);

// Writes those warnings to the log.
void logSchemeAdvice();

}  // namespace quelm
