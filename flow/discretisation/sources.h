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
#include "model/option_codes.h"
#include "model/params.h"

namespace quelm {

// Whether the W equation carries the weight of the water (F 181 = 1 to 3
// without a yield block). The pressure then holds its hydrostatic part,
// which differs between neighbouring cells at different heights in still
// water: the horizontal forces and the side fluxes take the piezometric
// pressure instead.
inline bool weightInVerticalMomentum() {
  return gravityInVerticalMomentum() && FSets.YieldBlockOption == kYieldBlockOff;
}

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
// uses 5 and 6 on its two blocks); 8 adds nothing. Where the W equation
// carries the weight of the water, the x and y forms of every scheme take
// the piezometric pressure. Writes only the cells of the range, so parallel
// parts may call it side by side.
void addPressureGradientSource(int first, int last, int scheme);

// The same with the scheme of F 114 (PressureGradientScheme).
void addPressureGradientSource(int first, int last);

// The difference along i across an interface cell of a chain whose value
// `own` lacks its neighbour across the join (side +1 east, -1 west), which
// `beyondValue` stands for: central with the cell's inner neighbour
// (`inner`, value `innerValue`), else one-sided towards the join, as one
// block takes it.
double differenceAcrossJoin(double own, bool inner, double innerValue, double beyondValue, int side);

// The force (N) that turns the pressure force of a chain's interface cell
// from the difference `own` its scheme took to the difference `central`
// across the join, over the cell's mean face area `area` (m2) along the
// difference. It carries the factor by which the surface's storage scales
// the cell's own force (surfaceStorageForceFactor), so that the cell feels
// the scaled central force one block gives it, not the scaled `own` force
// plus an unscaled change: over a steep bed at the join, where the two
// differ most, a chain under a moving surface parted from one block.
double joinForceCorrection(double central, double own, double area, double storageFactor);

// The same for FirstCell..LastCell into the source rows 0, 1 and 2 (U, V, W)
// of the coupled solver, with first-order differences, or second-order
// one-sided ones at boundaries when BoundaryPressureGradientOrder is set.
void addPressureGradientSourceFast();

// Stops the run (status -1, the reason in the log) when the W equation
// carries the weight of the water but the scheme of F 114 adds no pressure
// force (8): nothing would hold the water up. For the flow solvers that take
// F 114; the fast one has its own forces.
void refusePressureSchemeWithoutForce();

// --- Source terms ---------------------------------------------------------------

// The time term of one cell's equation: `centre` goes to Cap, `source` to
// Csource. M = 1000 Cvol / dt; old and old2 the values one and two steps
// back.
struct TimeTerm {
  double centre, source;
};
TimeTerm implicitEulerTerm(double M, double old);
TimeTerm secondOrderBackwardTerm(double M, double old, double old2);

// Whether the current equation holds its values two steps back (the
// velocities from their second time step on, F 208).
bool secondTimeLevelHeld();

// The time derivative of the current equation on first..last: implicit Euler,
// second order in time (F 208; the first-order term where the values two
// steps back are not known) or time-weighted (F 61), with the pseudo-time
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

// --- Density-driven sources ------------------------------------------------------
//
// With the temperature transported (TemperatureFlag, Ccomp row 0) and
// BuoyancyFactor (F 40) above 0: the baroclinic forces of the horizontal
// density differences in the U and V equations and a stratification term in
// the W equation. Serial.

// Relative water density (to 1000 kg/m3) at temperature t in degrees
// Celsius; largest, 0.9999726, at 4.029325.
double waterDensity(double t);

// The upward force (N) on `volume` m3 of water at temperature t among water
// of reference temperature ref: the weight of the water displaced less its
// own, g times the mass difference; negative for water heavier than the
// reference.
double temperatureBuoyancy(double volume, double ref, double t);

// The buoyancy per volume of a cell as the vertical pressure differences
// can balance it: the mean of the values at its faces to the cells below
// and above (each the mean of the two cells), the one face's value where
// the column ends on one side. The pressure differences of a column's cells
// run between neighbouring centres, so a still, stratified column holds
// this force exactly, where its own value leaves the end cells with a rest
// that alternates down the column.
double faceConsistentBuoyancy(bool hasBelow, double below, double own, bool hasAbove, double above);

// Adds the density terms of the current Equation (1 U, 2 V, 3 W; others
// nothing) on FirstCell..LastCell. U and V: the depth-following variant
// (PressureDensityVariant 3), the column-mean variant (DensitySourceMethod 2 or 3) or the
// cumulative variant (DensitySourceMethod 0 or 1 on grids of GridAlgorithm
// 0, which also fills CdensGradI, CdensGradJ and FdensCorr for the face
// fluxes); each cell loses its height share of a column force, so the
// column as a whole gets none in the cumulative and depth-following
// variants. W (DensitySourceMethod above 0 with a G 40 profile): damping of
// the vertical velocity in stable stratification.
void addDensitySources();

// The difference of a quantity across a cell from its minus to its plus
// side: half the difference of the two sides when both exist, one-sided
// against the cell's own value when one exists, 0 without either.
double sideDifference(bool hasMinus, bool hasPlus, double minus, double centre, double plus);

// The baroclinic force (N) of a cell: 9810 x half the summed areas of its
// w and e surfaces (in the direction of the equation) times the density
// integral difference dI, plus the same with its s and n surfaces and dJ.
double baroclinicForce(double areaW, double areaE, double areaS, double areaN, double dI, double dJ);

// The W equation's damping K (kg/s) of a cell of volume `volume` in a
// vertical density gradient `gradient` (1/m, positive when the water above
// is lighter); 0 for an unstable or neutral gradient.
double stratificationDamping(double gradient, double volume, double timeStep);

// --- Vegetation terms ------------------------------------------------------------
//
// With VegetationOption (F 115) above 0. The first call of the process reads
// the "vegdata" file (profiles of a vegetation parameter per column and time
// step, sizes from F 201) and ends the process on a bad file. Every call sets
// Cporosity of every cell of the grid's columns to the parameter at its
// centre for the current Time, then adds the drag to the equation of
// velocity component Equation (1, 2, 3; none for the others) on cells
// 1..NoCells (see vegetation.h). Serial.
void addVegetationTerms();

// --- Nested-block coupling ------------------------------------------------------

// Donor inflow of the nested-block boundary records into Cap and Csource of
// the current equation (nothing with F 126 > 0): the weights and fluxes are
// renewed for equations 1, 4, 5 and 8; the velocities, k, epsilon and the
// sediment sizes (F 37) take the upwind inflow of the donors; the pressure
// correction balances each nested block's outflow against its inflow
// (F 280).
void addZoneInterfaceFluxes();

// The donor inflow of the nested-block boundary records for a water-quality
// component, whose values per cell `component` holds: the water that enters
// a nested block brings the donors' concentration with it, as it brings
// their velocity (the weights are renewed under equation 8).
void addComponentZoneInflow(Row<const double> component);

// The fluxes through the nested-block boundaries: none through a record's
// own surface, which takes its flow from the coupling; the record's flux
// (NestBoundFlux) through the coarse surface joined to it, so that the
// coarse grid gives and takes what the nested block takes and gives.
void imposeNestedExchange();

// After the velocity correction: each record takes the corrected flux of
// its coarse partner surface as its own, and its own surface carries none.
// The pressure correction moved the partner's flux for both cells of the
// joint; putting the record's earlier flux back would leave the two cells
// with equal and opposite water defects, which the components carried
// through the window would take as sources.
void keepCorrectedNestedExchange();

// The water balance of the cells (the gains the surface update stores)
// takes the flux of each record's coarse partner surface into its nested
// cell as well: the record's own surface carries none, so without it the
// coarse grid would give and take water that the window never receives or
// gives. The partner's flux, not the record's: the velocity correction
// moves the partner's after the record's was set (by 0.011 of the 0.011
// m3/s the window stored in the first second of a wave).
void addNestedBoundaryInflow();

// The water balance of the cells reads one flux, the mean of the two, on
// both surfaces of every pair that joins two cells across a block edge:
// each cell lists its own surface of the pair, and the two carry different
// fluxes where the surface has moved the corners of a nested block's
// outline apart from the coarse corners at the same place (their faces then
// differ in area). Without it the window's edge made or lost 0.4 % of the
// water a wave brought.
void evenJoinedSurfaceFluxes();

// After a solve: Cf of the cells of the coarser blocks relaxed towards the
// volume mean of the nested cells they hold and their own value for the
// rest of their volume (F 261 1..9). Uses Cap and Csource as scratch.
void coupleNestedSources();

// The fine solution as extra terms of the parent cells' equations while
// they are assembled (F 261 11..19).
void coupleNestedSourcesF261();

}  // namespace quelm
