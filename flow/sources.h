// Gradients of cell fields and the source terms of the equation being
// assembled: the pressure gradient of the momentum equations, the time
// derivative, gravity, surface slope, wind, Coriolis force and the weight of
// suspended sediment.
//
// Every source routine adds to Cap and Csource of the current equation
// (Equation) and nothing else; none reports anything. Units follow the
// equation system: mass fluxes in kg/s, so a volume enters as 1000 x volume
// and a weight as 9810 x volume.
#pragma once

#include "common/arrays.h"
#include "model/cell_arrays.h"

namespace quelm {

// --- Gradient functions -------------------------------------------------------
//
// The field is any per-cell array (indexed by cell number). Horizontal
// differences are taken at the cell's own level: a neighbouring column's value
// is interpolated linearly to the height of the cell centre. A cell without a
// neighbour on a horizontal side borrows that side's neighbour of the bottom
// cell of its column (Cbed, Bcellt). Direction 1 is x, 2 y, 3 z; any other
// direction gives 0. They only read, from any number of threads.

// The field in nb's column at the height of c's centre, extrapolated from the
// two end cells beyond the column's first or last centre. A column of a single
// cell gives that cell's value.
double interpolateToLevel(Row<double> field, int c, int nb);

// The gradient component in field units per metre.
double computeGradientVolume(Row<double> field, int direction, int c);

// Directions 1 and 2: the level differences projected with the side faces'
// unit normals; 3: the vertical difference per cell step.
double computeGradientCurvilinear(Row<double> field, int direction, int c);

// Directions 1 and 2: the gradient times the cell volume, as area-weighted
// level differences (at the top and bottom cells of a column the j difference
// uses the cell's own neighbours); 3: the vertical difference times the top
// face's vertical area.
double computeGradientArea(Row<double> field, int direction, int c);

inline double computeGradientVolume(Vec1<double>& field, int direction, int c) {
  return computeGradientVolume(viewOf(field), direction, c);
}
inline double computeGradientCurvilinear(Vec1<double>& field, int direction, int c) {
  return computeGradientCurvilinear(viewOf(field), direction, c);
}
inline double computeGradientArea(Vec1<double>& field, int direction, int c) {
  return computeGradientArea(viewOf(field), direction, c);
}

// --- Pressure-gradient source -------------------------------------------------
//
// Subtracts the pressure force of cells first..last from Csource of the
// current equation: equation 1 the x form, 2 the y form, any other the
// vertical form. `scheme` chooses the differences (the yield-block solution
// uses 5 and 6 on its two blocks); 8 adds nothing. Writes only the cells of
// the range, so parallel parts may call it side by side.
void addPressureGradientSource(int first, int last, int scheme);

// The same with the scheme of F 114 (PressureGradientScheme).
void addPressureGradientSource(int first, int last);

// The same for FirstCell..LastCell into the source rows 0, 1 and 2 (U, V, W)
// of the coupled solver, with first-order differences, or second-order
// one-sided ones at boundaries when BoundaryPressureGradientOrder is set.
void addPressureGradientSourceFast();

// --- Source terms ---------------------------------------------------------------

// The time derivative of the current equation on first..last: implicit Euler,
// second order in time (F 208) or time-weighted (F 61), with the pseudo-time
// (F 292) and triangular-cell (F 235) variants. Parallel parts may call it
// side by side. Ends the process with exit code 1 when a time weight of 1
// would weight the old neighbour values infinitely.
void addTransientTerm(int first, int last);

// Equation 3: the weight of the water (F 181), unless a yield block is
// configured (F 236). Equations 1 and 2: the surface-slope force (F 135).
void addGravityAndSurfaceSlope(int equation, int first, int last);

// The wind-drag factor f(Ws) of F 73; the surface stress is 0.0012 f per
// unit area and direction component.
double windDragFactor(double speed);

// Wind at the water surface on the top cells of FirstCell..LastCell:
// equations 1 and 2 the surface stress, 5 and 6 fixed k and epsilon.
void addWindStress(int equation);

// The Coriolis force of the current equation (1 or 2) on FirstCell..LastCell.
void addCoriolisForce();

// The weight of the suspended sediment on FirstCell..LastCell (equation 3).
void addVolumeSource();

// Deferred correction of the convection of U, V, W, k or epsilon (Equation
// 1, 2, 3, 5, 6) on the surfaces first..last: Csource takes the difference
// between the limited higher-order face value of K 6 values 10..18 and the
// upwind value that the coefficients carry, from the current values. K 6
// values 19..100 have no limiter and stay upwind (logged once per equation).
// Serial: the two surfaces of a cell on one line both add to its source.
void addHigherOrderCorrection(int first, int last);

// --- Sources still to be built --------------------------------------------------
//
// Entry points that the flow steps already call; until a body is filled in
// it logs once that it is not built and adds nothing.

// Density-driven (baroclinic) pressure sources of the current velocity
// component.
void addDensitySources();

// Vegetation drag and porosity terms of the current equation.
void addVegetationTerms();

// Fluxes through the nested-block boundary surfaces into Cap and Csource of
// the current equation.
void addZoneInterfaceFluxes();

// After a solve: Cf of the outer-block cells relaxed towards the volume
// average of the nested cells they hold (F 261 1..9).
void coupleNestedSources();

// Nested-block coupling terms into Csource of the equation being assembled
// (F 261 above 10).
void coupleNestedSourcesF261();

}  // namespace quelm
